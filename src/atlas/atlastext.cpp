#include "atlas/atlastext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "localisation/translate.h"

namespace dovev {

namespace {

constexpr std::string_view NotComputedMark = "not computed: ";

// The record up to its reason for not computing, and the reason.
std::pair<std::string_view, std::string_view> SplitReason(std::string_view method)
{
    const std::size_t at = method.find(NotComputedMark);
    if (at == std::string_view::npos)
        return {method, {}};
    return {method.substr(0, at), method.substr(at + NotComputedMark.size())};
}

// The blank-separated words of the record's head.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find(' ', i), text.size());
        if (end > i)
            words.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return words;
}

std::optional<double> NumberOfText(std::string_view text)
{
    if (text == "inf")
        return INFINITY;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || stop != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A number of the record as a reader wants it: a few digits, not every one kept.
std::string Rounded(std::string_view text, int digits)
{
    const std::optional<double> value = NumberOfText(text);
    if (!value || !std::isfinite(*value))
        return std::string(text);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, *value);
    return buffer;
}

// The items of a comma-separated list of a method's text ("errors=0.1,0.02~0,0.3").
std::vector<std::string_view> ListItems(std::string_view list)
{
    std::vector<std::string_view> items;
    std::size_t i = 0;
    while (i <= list.size()) {
        const std::size_t end = std::min(list.find(',', i), list.size());
        items.push_back(list.substr(i, end - i));
        i = end + 1;
    }
    return items;
}

std::string RoundedList(std::string_view list, int digits)
{
    std::string out;
    for (const std::string_view item : ListItems(list))
        out += (out.empty() ? "" : ", ") + Rounded(item, digits);
    return out;
}

// What the words before the settings name.
std::string MethodTitle(std::string_view name)
{
    if (name == "qr spectrum")
        return TranslateMsg("старший показатель спектра (QR по уравнениям в вариациях)");
    if (name == "qr variational")
        return TranslateMsg("спектр показателей (QR по уравнениям в вариациях)");
    if (name == "benettin two-trajectory")
        return TranslateMsg("по двум близким траекториям (метод Бенеттина)");
    return std::string(name);
}

std::string IntegrationMethodText(std::string_view code)
{
    if (code == "0")
        return TranslateMsg("явный Рунге-Кутты");
    if (code == "1")
        return "BDF";
    if (code == "2")
        return "DIRK";
    return std::string(code);
}

// One setting as a reader wants it; the error estimates go to a line of their own.
struct TSettingText {
    std::string Text;
    bool IsError = false;
};

TSettingText SettingText(std::string_view key, std::string_view value)
{
    const auto setting = [&](const char* russian, std::string shown) {
        return TSettingText{TranslateMsg(russian) + " " + shown, false};
    };
    if (key == "rtol")
        return setting("допуск", Rounded(value, 6));
    if (key == "method")
        return setting("метод интегрирования", IntegrationMethodText(value));
    if (key == "transient")
        return setting("переходный участок", Rounded(value, 6));
    if (key == "time")
        return setting("время измерения", Rounded(value, 6));
    if (key == "every")
        return setting("перенормировка через", Rounded(value, 6));
    if (key == "d0")
        return setting("начальное расстояние", Rounded(value, 6));
    if (key == "integrator" && value == "extrapolation")
        return {TranslateMsg("экстраполяционный интегратор"), false};
    if (key == "time-direction")
        return {TranslateMsg("показатель 0 направления X добавлен"), false};
    if (key == "error")
        return {TranslateMsg("погрешность") + " ± " + Rounded(value, 2), true};
    if (key == "errors")
        return {TranslateMsg("погрешности") + " ± " + RoundedList(value, 2), true};
    if (key == "dimension-error")
        return {TranslateMsg("погрешность размерности") + " ± " + Rounded(value, 2), true};
    return {std::string(key) + "=" + std::string(value), false};
}

// The reasons the atlas records in its own words; any other (the solver's message) is
// translated as a message.
std::string ReasonText(std::string_view reason)
{
    static constexpr std::array<std::pair<std::string_view, const char*>, 5> Known = {{
        {"no interval to measure", "нет интервала для измерения"},
        {"the trajectories met or parted for good", "траектории слились или разошлись насовсем"},
        {"the interval is below the resolution of X", "интервал меньше разрешения X"},
        {"the default orbit failed", "траектория по умолчанию не построена"},
        {"no interval to look at", "нет интервала для измерения"},
    }};
    for (const auto& [english, russian] : Known)
        if (reason == english)
            return TranslateMsg(russian);
    return TranslateMsg(reason);
}

}  // namespace

std::string_view AttractorKindRussian(TAttractorKind kind)
{
    switch (kind) {
    case TAttractorKind::akNotComputed:
        return "";
    case TAttractorKind::akFixedPoint:
        return "неподвижная точка";
    case TAttractorKind::akLimitCycle:
        return "предельный цикл";
    case TAttractorKind::akClosedOrbit:
        return "замкнутая орбита";
    case TAttractorKind::akQuasiPeriodic:
        return "квазипериодический";
    case TAttractorKind::akChaotic:
        return "хаотический";
    case TAttractorKind::akUnbounded:
        return "неограниченный";
    case TAttractorKind::akFailed:
        return "сбой";
    }
    return "";
}

std::string AttractorKindText(TAttractorKind kind)
{
    const std::string_view russian = AttractorKindRussian(kind);
    return russian.empty() ? std::string() : TranslateMsg(russian);
}

std::optional<std::string> MethodField(std::string_view method, std::string_view key)
{
    for (const std::string_view word : Words(SplitReason(method).first)) {
        const std::size_t eq = word.find('=');
        if (eq != std::string_view::npos && word.substr(0, eq) == key)
            return std::string(word.substr(eq + 1));
    }
    return std::nullopt;
}

std::optional<double> MethodNumber(std::string_view method, std::string_view key)
{
    const std::optional<std::string> text = MethodField(method, key);
    return text ? NumberOfText(*text) : std::nullopt;
}

std::vector<std::string> MethodDescription(std::string_view method)
{
    const auto [head, reason] = SplitReason(method);
    std::string name, settings, errors;
    for (const std::string_view word : Words(head)) {
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos) {
            if (settings.empty() && errors.empty())
                name += (name.empty() ? "" : " ") + std::string(word);
            continue;
        }
        const TSettingText text = SettingText(word.substr(0, eq), word.substr(eq + 1));
        std::string& line = text.IsError ? errors : settings;
        line += (line.empty() ? "" : "; ") + text.Text;
    }
    std::vector<std::string> lines;
    for (std::string line : {MethodTitle(name), settings, errors})
        if (!line.empty())
            lines.push_back(std::move(line));
    if (!reason.empty())
        lines.push_back(TranslateMsg("Не вычислено:") + " " + ReasonText(reason));
    return lines;
}

namespace {

// How far λ1 must be from zero to be off it: its error and the run's resolution 1/T, as the
// kind was decided (and a thousandth of the spectrum's largest |exponent|).
std::optional<double> Lambda1Margin(const TAtlasRow& row)
{
    const double error = MethodNumber(row.Lambda1Method, "error").value_or(0);
    if (!std::isfinite(error))
        return std::nullopt;
    const double time = MethodNumber(row.Lambda1Method, "time").value_or(0);
    double scale = 0;
    if (row.Spectrum)
        for (const double value : *row.Spectrum)
            scale = std::max(scale, std::fabs(value));
    return ExponentZeroMargin(error, scale, time);
}

// How many exponents of the row's spectrum are zero within their errors ("errors=" of the
// spectrum's method, "~0" marking one that decays to zero): each adds a neutral direction to
// the dimension of a fixed point reached along a family of equilibria, or like a power of X.
int ZeroExponents(const TAtlasRow& row)
{
    const std::optional<std::string> errors = MethodField(row.SpectrumMethod, "errors");
    if (!row.Spectrum || !errors)
        return 0;
    double scale = 0;
    for (const double value : *row.Spectrum)
        scale = std::max(scale, std::fabs(value));
    const double time = MethodNumber(row.Lambda1Method, "time").value_or(0);
    const std::vector<std::string_view> items = ListItems(*errors);
    int zeros = 0;
    for (std::size_t k = 0; k < row.Spectrum->size() && k < items.size(); ++k) {
        const std::string error(items[k]);
        if (error.ends_with("~0")) {
            ++zeros;
            continue;
        }
        char* end = nullptr;
        const double bound = std::strtod(error.c_str(), &end);
        if (end != error.c_str() &&
            std::fabs((*row.Spectrum)[k]) <= ExponentZeroMargin(bound, scale, time))
            ++zeros;
    }
    return zeros;
}

// The sign λ1 must have for the kind, and the range its dimension must lie in.
struct TKindExpects {
    TAttractorKind Kind;
    int Lambda1Sign;  // -1 below zero or zero, 0 zero, 1 above zero
    double MinDimension, MaxDimension;
};

constexpr std::array<TKindExpects, 5> Expectations = {{
    {TAttractorKind::akFixedPoint, -1, 0, 0},
    {TAttractorKind::akLimitCycle, 0, 1, 1},
    {TAttractorKind::akClosedOrbit, 0, 1, INFINITY},
    {TAttractorKind::akQuasiPeriodic, 0, 2, INFINITY},
    {TAttractorKind::akChaotic, 1, 2, INFINITY},
}};

}  // namespace

std::vector<std::string> RowContradictions(const TAtlasRow& row)
{
    const auto expects = std::find_if(Expectations.begin(), Expectations.end(),
                                      [&row](const TKindExpects& e) { return e.Kind == row.Kind; });
    if (expects == Expectations.end())
        return {};
    const std::string but = AttractorKindText(row.Kind) + ", " + TranslateMsg("но");
    std::vector<std::string> found;
    const std::optional<double> margin = Lambda1Margin(row);
    if (row.Lambda1 && margin) {
        const double lambda = *row.Lambda1;
        if (lambda > *margin && expects->Lambda1Sign <= 0)
            found.push_back(but + " λ1 > 0");
        else if (lambda < -*margin && expects->Lambda1Sign == 0)
            found.push_back(but + " λ1 < 0");
        else if (lambda <= *margin && expects->Lambda1Sign > 0)
            found.push_back(but + (lambda < -*margin ? " λ1 < 0" : " λ1 ≈ 0"));
    }
    if (row.Dimension) {
        // A non-autonomous system's point not yet reached is a curve along the direction of X;
        // a periodic response or a chaotic set takes that direction as its own zero exponent.
        const bool alongX = row.Kind == TAttractorKind::akFixedPoint &&
                            MethodField(row.SpectrumMethod, "time-direction");
        // A fixed point's neutral directions (zero exponents) count in its dimension too.
        const double extra = row.Kind == TAttractorKind::akFixedPoint
                                 ? std::max(alongX ? 1 : 0, ZeroExponents(row))
                                 : 0;
        const double error = MethodNumber(row.SpectrumMethod, "dimension-error").value_or(0);
        const double low = expects->MinDimension + extra, high = expects->MaxDimension + extra;
        char bound[16];
        if (*row.Dimension + error < low) {
            std::snprintf(bound, sizeof bound, " < %g", low);
            found.push_back(but + " " + TranslateMsg("размерность") + bound);
        } else if (*row.Dimension - error > high) {
            std::snprintf(bound, sizeof bound, " > %g", high);
            found.push_back(but + " " + TranslateMsg("размерность") + bound);
        }
    }
    return found;
}

}  // namespace dovev
