/*
 * Writes a system read from an .EQN file as .ODE text: a title comment, one derivative line per
 * equation, INIT lines, PARAM lines for the parameters used, an options line and the notes as
 * comments. ExportOdeFile reads and checks the source through ReadExportSource, OdeBytes builds
 * the whole text in memory, and WriteNewFile writes it in one step, so a rejected source creates
 * no target.
 */
#include "exchange/odeexport.h"

#include <charconv>
#include <cmath>

#include "exchange/exchangeio.h"
#include "exchange/exchangemsgs.h"
#include "exchange/odeexpr.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/numtext.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

#ifdef _WIN32
constexpr std::string_view LineEnd = "\r\n";
#else
constexpr std::string_view LineEnd = "\n";
#endif

// The interval values: short when whole, long otherwise.
std::string IntervalStr(double value)
{
    // Example: 10 gives "10"; 0.25 is not whole and gives "2.50000000000000E-01".
    return std::abs(value - std::trunc(value)) < 1e-10 ? ShortRealStr(value) : LongRealStr(value);
}

void AppendLine(std::string& out, std::string_view line)
{
    out += line;
    out += LineEnd;
}

// A right-hand side as the format's tool reads it. The source was read with
// its check, so every equation parses.
std::string OdeEquation(std::string_view eq, const TNameTable& vars)
{
    const TExprResult checked = CheckExpr(eq, vars);
    // When the check gives no tree, the text is written unchanged.
    return checked.Tree ? EqnExprToOde(checked.Tree.get(), vars) : std::string(eq);
}

std::string OdeBytes(const TDynSys& sys)
{
    const TNameTable& vars = StandardVarTable(sys.EqCount);
    std::string out;
    AppendLine(out, "#" + OemToAnsiStr(sys.Title));
    // The arrays are indexed from 1, so k runs from 1 to EqCount, giving lines like "Y1' = ...".
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        AppendLine(out, "Y" + IntStr(int(k)) + "' = " + OdeEquation(sys.Eq[k], vars));
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        AppendLine(out, "INIT Y" + IntStr(int(k)) + "=" + LongRealStr(sys.Y0[k]));
    const TUsedParams used = UsedParams(sys, vars);
    // Only parameters the equations use get a PARAM line.
    for (std::size_t k = 1; k <= MaxParams; ++k)
        if (used[k])
            AppendLine(out, "PARAM c" + IntStr(int(k)) + "=" + LongRealStr(sys.C[k]));
    // The format integrates from T0 for TOTAL units of time.
    std::string options = "@TOTAL=" + IntervalStr(sys.X1 - sys.X0);
    if (sys.X0 != 0)
        options += ",T0=" + IntervalStr(sys.X0);
    AppendLine(out, options);
    for (const Str255& note : sys.Notes)
        if (!note.empty())
            AppendLine(out, "#" + OemToAnsiStr(note));
    return out;
}

}  // namespace

std::string LongRealStr(double value)
{
    // Example: 1.5 formats as "1.50000000000000e+00", and the exponent letter becomes "E".
    std::string text = CharsOf(value, std::chars_format::scientific, 14);
    if (const std::size_t e = text.find('e'); e != std::string::npos)
        text[e] = 'E';
    return text;
}

std::string ShortRealStr(double value)
{
    const std::string text = TrimTrailingZeros(CharsOf(value, std::chars_format::fixed, 5));
    // A tiny negative such as -0.000001 formats as "-0.00000" and trims to "-0", which is written
    // as "0".
    return text == "-0" ? "0" : text;
}

int ExportOdeFile(const std::string& sourceName, const std::string& targetName, std::string* detail)
{
    // Cleared first, so a success never leaves an old message behind.
    if (detail)
        detail->clear();
    TDynSys sys;
    if (const int code = ReadExportSource(sourceName, sys, detail); code != exOk)
        return code;
    if (!WriteNewFile(DefaultExt(targetName, "ODE"), OdeBytes(sys)))
        return exCannotCreate;
    return exOk;
}

}  // namespace dovev
