/*
 * Window-free logic for the system editor: row labels and number texts for its grids, the marking
 * and explaining of invalid right-hand sides, and the storing of the title, equations, reals and
 * notes into the TDynSys record. Each store sets Modified only when the value really changes. It
 * also finds the parameters in use and assembles the save-time checks. Text from the window
 * arrives as UTF-8; the title and notes are converted to the OEM code page before they are stored,
 * while equations are stored as given. Text comparisons trim both sides, so a change in blanks
 * alone leaves Modified untouched, yet the new text is still stored.
 */
#include "editor/editlogic.h"

#include <algorithm>

#include "platform/codepage866.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// X, Y1..Y25, C1..C30: the editor accepts every Y, whatever the number of equations.
const TNameTable& EditorVars()
{
    return StandardVarTable(MaxEquations);
}

}  // namespace

std::string EqRowLabel(int row)
{
    // Row 3 gives "Y3'" padded to 4, then "=", that is "Y3' ="; row 12 already fills the width and
    // gives "Y12'=".
    return PadStr("Y" + IntStr(row) + "'", 4) + "=";
}

std::string InitialRowLabel(int row)
{
    // "Y1(X0)" has 6 characters and gets one blank before "="; "Y10(X0)" has 7 and gets none.
    return PadStr("Y" + IntStr(row) + "(X0)", 7) + "=";
}

std::string ParamRowLabel(int row)
{
    // Row 1 gives " C1 =" and row 10 gives " C10=".
    return " " + PadStr("C" + IntStr(row), 3) + "=";
}

std::string EditorRealText(double value)
{
    return RealStr(value, 18, 10);
}

std::string EqMarker(std::string_view eq)
{
    // A blank right-hand side is never marked; only a non-blank one that fails the check gets "?".
    return !TrimStr(eq).empty() && !ExprIsValid(eq, EditorVars()) ? "?" : " ";
}

TEqProblem EqProblem(std::string_view eq)
{
    if (TrimStr(eq).empty())
        return {};
    // The tree is freed at once; only the code and the byte position are kept.
    TExprResult checked = CheckExpr(eq, EditorVars());
    FreeExprTree(checked.Tree);
    return {checked.Code, checked.Position};
}

void StoreTitle(TDynSys& sys, std::string_view utf8)
{
    const std::string title = platform::Utf8ToOem(utf8);
    // Compared in the converted form with both sides trimmed, so a change made only to blanks
    // stores the new text without setting Modified.
    if (TrimStr(title) != TrimStr(sys.Title))
        sys.Modified = true;
    sys.Title = title;
}

void StoreEq(TDynSys& sys, int row, std::string_view text)
{
    // `row` indexes Eq directly, since right-hand sides are numbered from 1.
    Str255& eq = sys.Eq[static_cast<std::size_t>(row)];
    if (TrimStr(eq) != TrimStr(text))
        sys.Modified = true;
    eq = text;
}

TTypedReal ReadTypedReal(std::string_view text)
{
    TTypedReal typed;
    // A blank text is a valid zero, shown as "0".
    if (TrimStr(text).empty()) {
        typed.Valid = true;
        typed.Shown = "0";
        return typed;
    }
    // The trailing-blank rule refuses "1.5 " even though the number would parse. A refused text
    // keeps Valid false, Value 0 and an empty Shown.
    if (text.back() == ' ' || !StrToReal(text, typed.Value)) {
        typed.Value = 0;
        return typed;
    }
    typed.Valid = true;
    // Shown is the value reformatted, not the text typed, so "1e2" comes back in the editor's
    // 18-character form with 10 decimals.
    typed.Shown = EditorRealText(typed.Value);
    return typed;
}

void StoreReal(TDynSys& sys, double& field, const TTypedReal& typed)
{
    // An exact comparison of doubles: storing the same value again leaves Modified untouched.
    if (field != typed.Value)
        sys.Modified = true;
    field = typed.Value;
}

int LastFilledEq(const std::vector<std::string>& eqs)
{
    // Scans backwards and returns a 1-based number: {"a", "", "  "} gives 1, and an empty vector
    // gives 0.
    for (int i = static_cast<int>(eqs.size()); i > 0; --i)
        if (!TrimStr(eqs[static_cast<std::size_t>(i - 1)]).empty())
            return i;
    return 0;
}

std::array<bool, MaxParams> ParamsInUse(const TDynSys& sys, int n)
{
    std::array<bool, MaxParams> used{};
    // The max makes Eq[1] be examined even when n is 0.
    for (int j = 1; j <= std::max(n, 1); ++j) {
        TExprResult parsed = CheckExpr(sys.Eq[static_cast<std::size_t>(j)], EditorVars());
        // A right-hand side that fails the check marks no parameter.
        if (parsed.Code != ExprOk)
            continue;
        for (int i = 1; i <= MaxParams; ++i) {
            bool& mark = used[static_cast<std::size_t>(i - 1)];
            // The || skips the tree search for a parameter that is already marked; a mark, once
            // set, stays set.
            mark = mark || ExprUsesName(parsed.Tree.get(), "C" + IntStr(i), EditorVars());
        }
        FreeExprTree(parsed.Tree);
    }
    return used;
}

int FilledNoteLines(const std::vector<std::string>& utf8Lines)
{
    int filled = 0;
    for (const std::string& line : utf8Lines)
        filled += TrimStr(line).empty() ? 0 : 1;
    return filled;
}

void StoreNotes(TDynSys& sys, const std::vector<std::string>& utf8Lines)
{
    // j counts non-empty lines, including those past MaxNotes, so with more than MaxNotes lines
    // the clearing loop below does nothing.
    int j = 0;
    for (const std::string& utf8 : utf8Lines) {
        const Str255 line = platform::Utf8ToOem(utf8);
        if (TrimStr(line).empty())
            continue;
        if (++j > MaxNotes)
            continue;
        Str255& note = sys.Notes[static_cast<std::size_t>(j)];
        if (TrimStr(note) != TrimStr(line))
            sys.Modified = true;
        note = line;
    }
    // Empties the notes after the last one stored; only clearing a note that held text sets
    // Modified.
    for (int k = j + 1; k <= MaxNotes; ++k) {
        Str255& note = sys.Notes[static_cast<std::size_t>(k)];
        if (!TrimStr(note).empty())
            sys.Modified = true;
        note.clear();
    }
}

std::vector<TSaveStep> SaveSteps(TDynSys& sys, const std::vector<std::string>& eqTexts)
{
    // The length test runs first, in row order, before CheckDynSys. A 300-byte row 4 stops the
    // save with the tail " (300 > 255): " followed by EquationField(4).
    for (std::size_t k = 1; k <= eqTexts.size(); ++k)
        if (const std::size_t length = eqTexts[k - 1].size(); length > Str255::MaxLength)
            return {{TSaveStep::skErrorStop, std::string(TooLongText),
                     " (" + std::to_string(length) + " > " + std::to_string(Str255::MaxLength) +
                         "): " + EquationField(int(k))}};
    std::vector<TSaveStep> steps;
    std::int16_t kind = dfNone, line = 0;
    // CheckDynSys reports one finding as a kind and a line; it also sets EqCount, which the test
    // below reads.
    CheckDynSys(sys, kind, line);
    if (kind != dfNone) {
        if (sys.EqCount == 0)
            return {{TSaveStep::skErrorStop, "Уравнения системы не заданы", ""}};
        if (kind == dfEquationAfterEmpty)
            steps.push_back({TSaveStep::skError, "Пустая правая часть в выражении для Y",
                             IntStr(line - 1) + "'"});
        if (kind == dfYBeyondCount)
            steps.push_back(
                {TSaveStep::skError, "Неверная переменная в выражении для Y", IntStr(line) + "'"});
        // A right-hand side the checker refuses is named in the question with the reason.
        steps.push_back({TSaveStep::skQuestion, "Система содержит ошибки! Все равно записать?", "",
                         kind == dfBadExpression ? int(line) : 0});
    }
    // These two questions are asked whether or not CheckDynSys found anything.
    if (TrimStr(sys.Title).empty())
        steps.push_back({TSaveStep::skQuestion, "Не задано название! Все равно записать?", ""});
    if (sys.X0 == sys.X1)
        steps.push_back({TSaveStep::skQuestion,
                         "Не задан непустой интервал для решения! Все равно записать?", ""});
    return steps;
}

}  // namespace dovev
