#include "odeexport.h"

#include <array>
#include <charconv>
#include <cmath>

#include "exchangeio.h"
#include "exchangemsgs.h"
#include "replaceword.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

#ifdef _WIN32
constexpr std::string_view LineEnd = "\r\n";
#else
constexpr std::string_view LineEnd = "\n";
#endif

std::string CharsOf(double value, std::chars_format format, int precision)
{
    std::array<char, 400> buf{};  // room for the fixed form of the largest double
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, format, precision);
    return std::string(buf.data(), res.ptr);
}

// The interval values: short when whole, long otherwise.
std::string IntervalStr(double value)
{
    return std::abs(value - std::trunc(value)) < 1e-10 ? ShortRealStr(value) : LongRealStr(value);
}

void AppendLine(std::string& out, std::string_view line)
{
    out += line;
    out += LineEnd;
}

std::string OdeBytes(const TDynSys& sys)
{
    std::string out;
    AppendLine(out, "#" + OemToAnsiStr(sys.Title));
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        AppendLine(out, "Y" + IntStr(int(k)) + "' = " + ReplaceWord(sys.Eq[k], "X", "t"));
    for (std::size_t k = 1; k <= sys.EqCount; ++k)
        AppendLine(out, "INIT Y" + IntStr(int(k)) + "=" + LongRealStr(sys.Y0[k]));
    // Usage is judged on the stored equations: after "X" became "t" no
    // equation that uses X would parse, and its parameters would be lost.
    const TUsedParams used = UsedParams(sys, StandardVarTable(sys.EqCount));
    for (std::size_t k = 1; k <= MaxParams; ++k)
        if (used[k])
            AppendLine(out, "PARAM c" + IntStr(int(k)) + "=" + LongRealStr(sys.C[k]));
    std::string options = "@TOTAL=" + IntervalStr(sys.X1);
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
    std::string text = CharsOf(value, std::chars_format::scientific, 14);
    if (const std::size_t e = text.find('e'); e != std::string::npos)
        text[e] = 'E';
    return text;
}

std::string ShortRealStr(double value)
{
    std::string text = CharsOf(value, std::chars_format::fixed, 5);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

int ExportOdeFile(const std::string& sourceName, const std::string& targetName)
{
    TDynSys sys;
    if (const int code = ReadExportSource(sourceName, sys); code != exOk)
        return code;
    if (!WriteNewFile(DefaultExt(targetName, "ODE"), OdeBytes(sys)))
        return exCannotCreate;
    return exOk;
}

}  // namespace dovev
