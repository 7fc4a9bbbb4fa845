/*
 * Converts between a TDynSys and the side panel's texts. It decides which parameters to list, how
 * numbers print and read back, and how an edited panel becomes a system. ApplyPanel works on a
 * copy and overwrites X0, X1, the initial values, the listed parameters, the method and the
 * tolerance. It stops at the first bad text, so the caller's system is never half-changed.
 */
#include "klv/klvpanel.h"

#include <algorithm>
#include <cmath>

#include "klv/livevalues.h"
#include "localisation/translate.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/textutil.h"

namespace dovev {

std::vector<int> ShownParameters(const TDynSys& sys)
{
    const std::vector<int> used = UsedParameters(sys);
    std::vector<int> shown;
    // A parameter is listed when it is nonzero or an equation uses it; e.g. a C3 of 0 used in Y1's
    // equation and a C7 of 2 used nowhere both appear.
    for (int k = 1; k <= MaxParams; ++k)
        if (sys.C[std::size_t(k)] != 0 || std::find(used.begin(), used.end(), k) != used.end())
            shown.push_back(k);
    return shown;
}

std::string PanelNumber(double value)
{
    return ShortestRealText(value);
}

bool ReadPanelNumber(const std::string& name, const std::string& text, double& value,
                     std::string& error)
{
    if (StrToReal(TrimStr(text), value))
        return true;
    error = TranslateMsg("Неверное число") + ": " + name + " = \"" + text + "\"";
    return false;
}

const std::array<const char*, 3> MethodNames{
    "0 - явный Рунге-Кутта 5(4)",
    "1 - BDF",
    "2 - неявный Рунге-Кутта",
};

std::optional<TDynSys> ApplyPanel(const TDynSys& sys, const TPanelTexts& texts, std::string& error)
{
    TDynSys out = sys;
    if (!ReadPanelNumber("X0", texts.X0, out.X0, error) ||
        !ReadPanelNumber("X1", texts.X1, out.X1, error))
        return std::nullopt;
    // Texts beyond EqCount are ignored; Y0 is 1-based, so text i goes to Y0[i + 1].
    for (std::size_t i = 0; i < texts.Y0.size() && i < std::size_t(sys.EqCount); ++i)
        if (!ReadPanelNumber("Y" + IntStr(int(i + 1)), texts.Y0[i], out.Y0[i + 1], error))
            return std::nullopt;
    for (const auto& [k, text] : texts.C)
        if (k >= 1 && k <= MaxParams &&
            !ReadPanelNumber("C" + IntStr(k), text, out.C[std::size_t(k)], error))
            return std::nullopt;
    // A method number outside 0..2 is not an error: the system's own Dflt6 is kept.
    if (texts.Method && *texts.Method >= 0 && *texts.Method < int(MethodNames.size()))
        out.Dflt6 = static_cast<std::int16_t>(*texts.Method);
    if (texts.Tolerance) {
        double tolerance = 0;
        // !(tolerance > 0) also rejects NaN, and isfinite rejects infinity, so only a finite
        // positive number passes.
        if (!StrToReal(TrimStr(*texts.Tolerance), tolerance) || !(tolerance > 0) ||
            !std::isfinite(tolerance)) {
            error = TranslateMsg("Точность должна быть положительным числом") + ": \"" +
                    *texts.Tolerance + "\"";
            return std::nullopt;
        }
        out.Dflt2 = tolerance;
    }
    return out;
}

}  // namespace dovev
