/*
 * Holds the thirteen searchable fields and eight operations, and turns what the conditions window
 * or the command line supplies into stored conditions. FieldKind and OpAllowed decide first
 * whether an operation fits a field; StoreCond then parses the operand by the field's kind into
 * the matching form of TSearchValue. SetCondFromText first turns command-line words for yes/no and
 * dates into a TOperandEntry, then hands it to StoreCond, so both paths share the same checks.
 * StoreConds applies StoreCond row by row and stops at the first refusal.
 */
#include "search/searchcond.h"

#include <QDate>
#include <charconv>

#include "platform/codepage866.h"
#include "sysdesc/textutil.h"

namespace dovev {

const Array1<TSearchFieldDef, SearchFieldCount> SearchFields{{{
    {"Система допустима (Д/Н)", fkYesNo},
    {"Порядок системы", fkInteger},
    {"Автономная система (Д/Н)", fkYesNo},
    {"Имя файла", fkText},
    {"Название системы", fkText},
    {"Примечания", fkText},
    {"Количество констант Ci", fkInteger},
    {"Какая-нибудь из констант Ci", fkReal},
    {"Правая часть-полином по Yi (Д/Н)", fkYesNo},
    {"Порядок правой части-полинома по Yi", fkInteger},
    {"Дата изменения файла", fkDate},
    {"Метод для жесткой системы (Д/Н)", fkYesNo},
    {"Эквив.одному ур-нию порядка>1(Д/Н)", fkYesNo},
}}};

const std::array<std::string_view, SearchOpCount> SearchOps{
    "=  (равно)",     "/= (не равно)",  ">  (больше)",      "<  (меньше)",
    ">= (не меньше)", "<= (не больше)", "!$ (не содержит)", "$  (содержит)",
};

TFieldKind FieldKind(int field)
{
    if (field < 1 || field > SearchFieldCount)
        return fkNone;
    // SearchFields is indexed by the field number itself, so field 1 reads the first entry and
    // field 13 the last.
    return SearchFields[static_cast<std::size_t>(field)].Kind;
}

bool OpAllowed(TFieldKind kind, int op)
{
    switch (kind) {
    case fkInteger:
    case fkReal:
    case fkDate:
        return op >= soEqual && op <= soLessEq;
    case fkYesNo:
        return op == soEqual || op == soNotEqual;
    case fkNone:
    case fkText:
        // A row without a field is not restricted, so any of the eight codes passes here.
        return op >= soEqual && op <= soContains;
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

void InitCondArr(TCondArr& conds)
{
    for (TSearchCond& cond : conds)
        cond = TSearchCond{};
}

bool CondIsEmpty(const TCondArr& conds)
{
    for (const TSearchCond& cond : conds)
        if (cond.Field != 0)
            return false;
    return true;
}

double DateValue(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return 0;
    // Counting from 1899-12-30 makes 1899-12-31 day 1 and 1900-01-01 day 2. An invalid day such as
    // February 30 returns 0 above, which is the "no date" value.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

bool ValidDate(double date)
{
    return date >= DateValue(1990, 1, 1) && date <= DateValue(2099, 12, 31);
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return !text.empty();
}

// "YYYY-MM-DD" and nothing else.
bool ParseIsoDate(std::string_view text, double& date)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!AllDigits(y) || !AllDigits(m) || !AllDigits(d))
        return false;
    int year = 0, month = 0, day = 0;
    std::from_chars(y.data(), y.data() + y.size(), year);
    std::from_chars(m.data(), m.data() + m.size(), month);
    std::from_chars(d.data(), d.data() + d.size(), day);
    date = DateValue(year, month, day);
    // A day that does not exist, such as "2023-02-30", gives DateValue 0 and is refused.
    return date != 0;
}

// "yes" is item 0 of the Yes/No list, "no" item 1.
bool ParseYesNo(std::string_view text, int& item)
{
    const std::string upper = UpStr(text);
    // UpStr makes the match ignore case, so "Yes" and "yes" both give item 0. Any other text gives
    // -1 and is refused.
    item = upper == "YES" ? 0 : upper == "NO" ? 1 : -1;
    return item >= 0;
}

bool LeavesRowUnused(TFieldKind kind, const std::string& trimmedText, const TOperandEntry& entry)
{
    switch (kind) {
    case fkYesNo:
        return entry.YesNo < 0;
    case fkDate:
        // A date row never becomes unused here; only an empty text in SetCondFromText clears one.
        return false;
    default:
        return trimmedText.empty();
    }
}

}  // namespace

bool ParseIntOperand(std::string_view text, std::int32_t& value)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    // A lone sign leaves an empty text, which AllDigits refuses.
    if (!AllDigits(text))
        return false;
    std::int64_t magnitude = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (res.ec != std::errc())
        return false;
    // Parsing the magnitude in 64 bits lets "-2147483648" pass while "2147483648" fails the range
    // check. Digits too long even for 64 bits already fail in from_chars.
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

bool ParseRealOperand(std::string_view text, double& value, std::int32_t& decimals)
{
    double parsed = 0;
    // Any result other than npos from ParseDecimalReal refuses the text, and nothing is written.
    if (ParseDecimalReal(text, parsed) != std::string_view::npos)
        return false;
    value = parsed;
    const std::size_t point = text.find('.');
    decimals =
        point == std::string_view::npos ? 0 : static_cast<std::int32_t>(text.size() - point - 1);
    return true;
}

Str255 TextOperand(std::string_view utf8)
{
    return Str255(platform::Utf8ToOem(utf8));
}

TCondCheck StoreCond(TSearchCond& cond, int op, const TOperandEntry& entry)
{
    const TFieldKind kind = FieldKind(cond.Field);
    if (!OpAllowed(kind, op))
        return ccBadOp;
    // The operation is stored before the unused-row check, so a row cleared to Field 0 still keeps
    // the operation that was chosen.
    cond.Op = op;
    // Cut only once in code page 866: a Cyrillic letter takes two bytes in UTF-8.
    const std::string text(TrimView(entry.Text));
    if (LeavesRowUnused(kind, text, entry)) {
        cond.Field = 0;
        return ccOk;
    }
    TSearchValue& value = cond.Value;
    switch (kind) {
    case fkText:
        value.Text = TextOperand(text);
        return ccOk;
    case fkInteger:
        // On failure the parsers leave the earlier value and Decimals untouched.
        return ParseIntOperand(text, value.Int) ? ccOk : ccBadValue;
    case fkReal:
        return ParseRealOperand(text, value.Real, cond.Decimals) ? ccOk : ccBadValue;
    case fkYesNo:
        value.YesNo = entry.YesNo == 0;
        return ccOk;
    case fkDate:
        if (ValidDate(entry.Date))
            value.Date = entry.Date;
        return ccOk;
    case fkNone:
        break;
    }
    return ccOk;
}

TCondFault StoreConds(TCondArr& conds, const std::array<int, 4>& ops,
                      const std::array<TOperandEntry, 4>& entries)
{
    for (int row = 1; row <= 4; ++row) {
        const std::size_t i = std::size_t(row - 1);
        // conds is addressed by row number 1..4, while ops and entries are addressed from 0.
        const TCondCheck check = StoreCond(conds[std::size_t(row)], ops[i], entries[i]);
        if (check != ccOk)
            return {row, check};
    }
    return {};
}

TCondCheck SetCondFromText(TSearchCond& cond, int field, int op, std::string_view text)
{
    const TFieldKind kind = FieldKind(field);
    if (!OpAllowed(kind, op))
        return ccBadOp;
    // Field is set before the operand is understood, so a refused yes/no or date text leaves the
    // row holding this field and op.
    cond.Field = field;
    TOperandEntry entry;
    entry.Text = TrimView(text);
    bool understood = true;
    if (entry.Text.empty())
        cond.Field = 0;  // unused whatever the kind
    else if (kind == fkYesNo)
        understood = ParseYesNo(entry.Text, entry.YesNo);
    else if (kind == fkDate)
        understood = ParseIsoDate(entry.Text, entry.Date) && ValidDate(entry.Date);
    if (!understood) {
        cond.Op = op;
        return ccBadValue;
    }
    // When the text is empty, Field is already 0, so StoreCond sees fkNone and marks the row
    // unused.
    return StoreCond(cond, op, entry);
}

}  // namespace dovev
