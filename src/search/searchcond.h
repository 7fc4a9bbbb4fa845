#pragma once
// The search condition model: the thirteen searchable fields, the eight
// operations, the four conditions of a search, and the checks a condition
// must pass before it is stored (shared by the conditions window and the
// command line).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sysdesc/shortstr.h"

namespace dovev {

enum TFieldKind : std::int32_t {
    fkNone = 0,
    fkText = 1,
    fkInteger = 2,
    fkReal = 3,
    fkYesNo = 4,
    fkDate = 5,
};

// Field numbers, as the field lists number them.
enum TSearchField : std::int32_t {
    sfValid = 1,
    sfOrder = 2,
    sfAutonomous = 3,
    sfFileName = 4,
    sfTitle = 5,
    sfNotes = 6,
    sfParamCount = 7,
    sfAnyParam = 8,
    sfPolynomial = 9,
    sfPolyDegree = 10,
    sfFileDate = 11,
    sfStiffMethod = 12,
    sfHigherOrder = 13,
};
constexpr int SearchFieldCount = 13;

// Operation codes, as the operation lists number them.
enum TSearchOp : std::int32_t {
    soEqual = 0,
    soNotEqual = 1,
    soGreater = 2,
    soLess = 3,
    soGreaterEq = 4,
    soLessEq = 5,
    soNotContains = 6,
    soContains = 7,
};
constexpr int SearchOpCount = 8;

struct TSearchFieldDef {
    std::string_view Name;  // the list text, UTF-8
    TFieldKind Kind;
};

extern const Array1<TSearchFieldDef, SearchFieldCount> SearchFields;
extern const std::array<std::string_view, SearchOpCount> SearchOps;  // list texts, UTF-8

// fkNone for a number outside 1..13.
TFieldKind FieldKind(int field);
// Which operations a kind of field allows: numbers and dates 0..5, yes/no 0
// and 1, text (and a row without a field) all eight.
bool OpAllowed(TFieldKind kind, int op);

// The operand in each of its forms. Only the form that the field's kind asks
// for is meaningful; the forms are kept apart so that a form left over from
// an earlier field can never be read as another type.
struct TSearchValue {
    Str255 Text;  // code page 866
    std::int32_t Int = 0;
    double Real = 0;
    bool YesNo = false;
    double Date = 0;  // days since 1899-12-30; 0 = no date
};

struct TSearchCond {
    std::int32_t Field = 0;  // 0 = unused row
    std::int32_t Op = 0;
    TSearchValue Value;
    std::int32_t Decimals = 0;  // digits typed after "." of a real operand
};

using TCondArr = Array1<TSearchCond, 4>;

void InitCondArr(TCondArr& conds);
bool CondIsEmpty(const TCondArr& conds);

// The search's part of the catalogue state: the conditions of the program run, which the
// conditions window edits and the search uses, and whether find-next has a chosen result of
// the last search to go back to.
struct TSearchState {
    TCondArr Conds;
    bool FindNextEnabled = false;
};

// Date-time values: days since 1899-12-30, the time of day as the fraction.
// DateValue gives 0 for a day that does not exist.
double DateValue(int year, int month, int day);
// 1990-01-01 <= date <= 2099-12-31.
bool ValidDate(double date);

// Operand texts (already trimmed) as the search button stores them.
// An integer: optional sign and digits, within 32 bits.
bool ParseIntOperand(std::string_view text, std::int32_t& value);
// A real: optional sign, digits, optional "." and digits, optional exponent;
// `decimals` counts the characters after the first ".".
bool ParseRealOperand(std::string_view text, double& value, std::int32_t& decimals);
// UTF-8 to code page 866 (through 1251), at most 255 bytes.
Str255 TextOperand(std::string_view utf8);

enum TCondCheck : std::int32_t {
    ccOk = 0,
    ccBadOp = 1,     // the operation is not allowed for the field
    ccBadValue = 2,  // the operand does not parse as the field's kind needs
};

// The operand as a row of the conditions window holds it: the text box for
// text and number fields, the Yes/No list, the date edit.
struct TOperandEntry {
    std::string Text;
    int YesNo = -1;   // 0 "Да", 1 "Нет", -1 nothing chosen
    double Date = 0;  // 0 = no date
};

// Stores the operation and the operand into `cond`, whose Field is already
// chosen, the way the search button does: the operation is checked first
// (nothing stored when it is refused), then stored; an empty text or no
// Yes/No choice leaves the row unused (Field 0); then the operand is parsed
// by the field's kind. A date that is not valid leaves the stored date as it
// was, and the row stays in use.
TCondCheck StoreCond(TSearchCond& cond, int op, const TOperandEntry& entry);

// The first row that StoreCond refuses, in row order; rows before it are
// stored, rows after it are left alone. Row 0 when all four are stored.
struct TCondFault {
    int Row = 0;
    TCondCheck Check = ccOk;
};
TCondFault StoreConds(TCondArr& conds, const std::array<int, 4>& ops,
                      const std::array<TOperandEntry, 4>& entries);

// The same from a text for every kind (the command line): field, operation
// and operand. The Yes/No texts are "yes"/"no", a date is "YYYY-MM-DD"
// (1990-01-01 to 2099-12-31); an empty text leaves the row unused whatever
// the kind.
TCondCheck SetCondFromText(TSearchCond& cond, int field, int op, std::string_view text);

}  // namespace dovev
