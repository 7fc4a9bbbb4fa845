#pragma once
// The system record and its .EQN file (code page 866 text, CR LF lines).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sysdesc/exprcheck.h"
#include "sysdesc/shortstr.h"

namespace dovev {

constexpr int MaxEquations = 25;
constexpr int MaxParams = 30;
constexpr int MaxNotes = 10;

struct TDynSys {
    bool Modified = false;
    ShortString<80> Title;
    std::uint8_t EqCount = 0;
    Array1<Str255, MaxEquations> Eq;
    double X0 = 0;
    Array1<double, MaxEquations> Y0;
    double X1 = 0;
    Array1<double, MaxParams> C;
    Array1<Str255, MaxNotes> Notes;
    bool HasDflt = false;
    double Dflt1 = 0, Dflt2 = 0, Dflt3 = 0;
    std::int16_t Dflt6 = 0;
    Str255 Dflt4, Dflt5;
};

// Kinds reported by CheckDynSys.
enum DynSysFault : std::int16_t {
    dfNone = 0,
    dfNoEquations = 1,
    dfBadExpression = 2,
    dfEquationAfterEmpty = 3,
    dfYBeyondCount = 4,
};

// Result codes of ReadEqnFile.
enum ReadEqnCode : std::uint8_t {
    rcOk = 0,
    rcCannotOpen = 1,
    rcBadCount = 2,
    rcBadEquations = 3,
    rcBadInitial = 4,
    rcBadParams = 5,
    rcBadTail = 6,
    rcNotAFile = 7,    // a directory, FIFO or device: never opened, as reading it could block
    rcTooLarge = 8,    // larger than MaxEqnFileSize: refused before it is read
    rcCannotRead = 9,  // it exists but cannot be read (no permission to read it)
    rcCheckFailed = 10,
};

// No system file comes near this: 25 right-hand sides and 10 notes of 255 bytes and 57
// numbers are some 10 KB. Anything larger is refused unread.
constexpr std::uintmax_t MaxEqnFileSize = std::uintmax_t(4) << 20;

// What a read that stopped at a text too long for its field found, for a message that
// names it (TooLongMessage). Code 3 comes with it.
struct TEqnReadDetail {
    int Equation = 0;        // the right-hand side, 1..25; 0 when no text was too long
    std::size_t Length = 0;  // its length in bytes
    // With code 2: the count of equations the file gives when it is a number out of 1..25.
    std::optional<std::int64_t> Count;
};

// Result codes of WriteEqnFile.
enum WriteEqnCode : std::uint8_t {
    wcOk = 0,
    wcExists = 1,
    wcNoEquations = 2,
    wcCannotCreate = 3,
};

// The trees CheckDynSys builds of Eq[1..EqCount] with MakeVarTable(EqCount),
// kept for a caller that looks into the right-hand sides next (the search),
// so that each is parsed once. Kept only when every one of them is valid.
struct TEqnTrees {
    std::array<TExprTree, MaxEquations> Eq;  // Eq[0] is the tree of Y1'
    bool Kept = false;
};

void ClearDynSys(TDynSys& sys);
void CheckDynSys(TDynSys& sys, std::int16_t& kind, std::int16_t& line, TEqnTrees* trees = nullptr);

// `fileName` is a path in the operating system's encoding; ".EQN" is appended
// when it has no extension. Only a regular file of at most MaxEqnFileSize bytes is read.
// The count of equations must be 1..25 and a right-hand side must fit its 255 bytes: a
// longer line is code 3, never a cut text (`detail` says which and how long).
void ReadEqnFile(std::string_view fileName, TDynSys& sys, std::uint8_t& code,
                 TEqnReadDetail* detail = nullptr);
void WriteEqnFile(std::string_view fileName, const TDynSys& sys, std::uint8_t& code);

// The same reader and writer over bytes in memory.
std::uint8_t ReadEqnBytes(std::string_view bytes, TDynSys& sys, TEqnTrees* trees = nullptr,
                          TEqnReadDetail* detail = nullptr);
std::string EqnFileBytes(const TDynSys& sys);

// Pieces of the file for writers of other layouts (the importers): one
// line with its CR LF, and the lines from the equation count through
// `paramCount` parameter values. A CR or LF inside `line` (a title or a file name
// typed or found so) becomes a blank: it would split the line and shift every line after it.
void AppendEqnLine(std::string& out, std::string_view line);
void AppendEqnBody(std::string& out, const TDynSys& sys, int paramCount);

// The 22-character real of the file: " 1.00000000000000E+001".
std::string EqnRealStr(double value);
// The text shown for a read result (empty for codes without a text).
std::string_view ReadResultText(int code);

// No right-hand side reads X (one with an error in it does not count).
bool IsAutonomous(const TDynSys& sys);

// A text that does not fit its field is an error, never a cut: the message names the field
// and the lengths, "Y3': " + `text` + " (262 > 255)". `text` is TooLongText, translated by a
// caller that shows it.
inline constexpr std::string_view TooLongText = "текст длиннее допустимого";
std::string TooLongMessage(std::string_view field, std::size_t length, std::size_t limit,
                           std::string_view text = TooLongText);
// The name of right-hand side `k` in such a message: "Y3'".
std::string EquationField(int k);
// Added to code 2 when the count is a number out of range: "... от 1 до 25 (250)".
inline constexpr std::string_view CountRangeText = "число уравнений должно быть от 1 до 25";
// The read result's text followed by what `detail` adds: "неверные уравнения: Y3': ...".
// `translate`, when given, turns each fixed Russian text into the user's language.
std::string ReadResultMessage(int code, const TEqnReadDetail& detail,
                              std::string (*translate)(std::string_view) = nullptr);

}  // namespace dovev
