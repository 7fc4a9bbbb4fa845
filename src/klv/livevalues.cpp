/*
 * Models the values the graph window's sliders move and saves them back to the file. LiveValues
 * lists Y1..Yn and each parameter that UsedParameters finds in the parsed right-hand sides;
 * TLiveValue::Of reads or writes that slot of a TDynSys. Ranges come from DefaultRange, MakeRange
 * or RangeHolding. SliderValue and SliderPosition map between positions 0..SliderSteps and values,
 * linearly or by ratio when Log() holds, rounding each value so that it survives the file's number
 * field. SaveLiveValues rereads the file, checks the equations and that each value can be stored
 * exactly, and then replaces only the live values.
 */
#include "klv/livevalues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/eqnsave.h"
#include "platform/files.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

std::string TLiveValue::Name() const
{
    return (Kind == lvInitial ? "Y" : "C") + IntStr(Number);
}

double TLiveValue::Of(const TDynSys& sys) const
{
    // Number indexes the 1-based arrays directly, so it must lie within EqCount for Y and
    // MaxParams for C.
    return Kind == lvInitial ? sys.Y0[std::size_t(Number)] : sys.C[std::size_t(Number)];
}

double& TLiveValue::Of(TDynSys& sys) const
{
    return Kind == lvInitial ? sys.Y0[std::size_t(Number)] : sys.C[std::size_t(Number)];
}

std::vector<int> UsedParameters(const TDynSys& sys)
{
    const TNameTable& vars = StandardVarTable(sys.EqCount);
    std::vector<TExprTree> trees;
    // Each equation is parsed against the standard variable table for EqCount equations, and every
    // tree is searched for each name C1..C(MaxParams), so the result is ascending with no repeats.
    for (int i = 1; i <= sys.EqCount; ++i)
        trees.push_back(CheckExpr(sys.Eq[std::size_t(i)], vars).Tree);
    std::vector<int> used;
    for (int k = 1; k <= MaxParams; ++k) {
        const std::string name = "C" + IntStr(k);
        if (std::any_of(trees.begin(), trees.end(), [&](const TExprTree& tree) {
                return ExprUsesName(tree.get(), name, vars);
            }))
            used.push_back(k);
    }
    return used;
}

std::vector<TLiveValue> LiveValues(const TDynSys& sys)
{
    std::vector<TLiveValue> values;
    for (int i = 1; i <= sys.EqCount; ++i)
        values.push_back({TLiveValue::lvInitial, i});
    for (const int k : UsedParameters(sys))
        values.push_back({TLiveValue::lvParameter, k});
    return values;
}

double RoundToDigits(double value, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return value;
    std::array<char, 64> buf{};
    // Prints in scientific form with digits - 1 places after the point and reads the text back, so
    // the rounding is decimal; e.g. 0.123456789 at 6 digits prints 1.23457e-01 and reads back as
    // 0.123457.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::scientific, std::clamp(digits, 1, 15) - 1);
    double rounded = value;
    std::from_chars(buf.data(), res.ptr, rounded);
    return rounded;
}

TSliderRange DefaultRange(double value)
{
    if (value == 0 || !std::isfinite(value))
        return {-1, 1};
    // E.g. 2 gives 1 .. 3; for -2, a is -1 and b is -3, so min and max put the ends in order as -3
    // .. -1.
    const double a = RoundToDigits(value * 0.5, 6), b = RoundToDigits(value * 1.5, 6);
    return {std::min(a, b), std::max(a, b)};
}

std::optional<TSliderRange> MakeRange(double lo, double hi)
{
    // The last check rejects ends whose difference overflows, e.g. -1e308 and 1e308.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(lo < hi) || !std::isfinite(hi - lo))
        return std::nullopt;
    return TSliderRange{lo, hi};
}

TSliderRange RangeHolding(const TSliderRange& range, double value)
{
    if (!std::isfinite(value))
        return range;
    return {std::min(range.Lo, value), std::max(range.Hi, value)};
}

namespace {

// The significant digits that keep a value of magnitude `value` within a fraction of `step`.
int DigitsFor(double value, double step)
{
    if (value == 0 || !(step > 0))
        return 15;
    // E.g. value 123.4 with step 0.05: 2 - (-2) + 2 = 6 digits, so the value is rounded to 0.001,
    // fifty times finer than the step.
    const double digits =
        std::floor(std::log10(std::fabs(value))) - std::floor(std::log10(step)) + 2;
    return int(std::clamp(digits, 1.0, 15.0));
}

}  // namespace

double SliderValue(const TSliderRange& range, int position)
{
    // The two ends return Lo and Hi unrounded, so the slider's extremes never lose digits.
    position = std::clamp(position, 0, SliderSteps);
    if (position == 0)
        return range.Lo;
    if (position == SliderSteps)
        return range.Hi;
    const double t = double(position) / SliderSteps;
    if (range.Log()) {
        // Log scale: value = Lo * (Hi/Lo)^t, and the step near it is about value * ratio /
        // SliderSteps; e.g. on 0.01 .. 100, ratio = ln 10000 ≈ 9.21, so at t = 0.5 the value is 1
        // and the step is about 0.0092.
        const double ratio = std::log(range.Hi / range.Lo);
        const double value = range.Lo * std::exp(ratio * t);
        return RoundToDigits(value, DigitsFor(value, value * ratio / SliderSteps));
    }
    const double step = (range.Hi - range.Lo) / SliderSteps;
    const double value = range.Lo + (range.Hi - range.Lo) * t;
    // Near zero the position's own step decides, not the tiny value's digits.
    if (std::fabs(value) < step / 2)
        return 0;
    return RoundToDigits(value, DigitsFor(value, step));
}

int SliderPosition(const TSliderRange& range, double value)
{
    // The tests are written as negations so that a NaN value goes to position 0 instead of
    // reaching the logarithm.
    if (!(value > range.Lo))
        return 0;
    if (!(value < range.Hi))
        return SliderSteps;
    const double t = range.Log() ? std::log(value / range.Lo) / std::log(range.Hi / range.Lo)
                                 : (value - range.Lo) / (range.Hi - range.Lo);
    // Inverts SliderValue's mapping and rounds to the nearest position, so a value SliderValue
    // gave returns to its own position.
    return std::clamp(int(std::lround(t * SliderSteps)), 0, SliderSteps);
}

bool StoredExactly(double value)
{
    if (!std::isfinite(value))
        return false;
    double back = 0;
    // Zero parameters are written as "0"; every other number in the 22-character field.
    return value == 0 || (StrToReal(TrimStr(EqnRealStr(value)), back) && back == value);
}

std::string UnstorableMessage(const TDynSys& shown, const std::vector<TLiveValue>& values)
{
    for (const TLiveValue& value : values)
        if (!StoredExactly(value.Of(shown)))
            return TranslateMsg("Значение нельзя записать в файл точно, там 15 значащих цифр") +
                   ": " + value.Name() + " = " + ShortestRealText(value.Of(shown));
    return {};
}

bool SaveLiveValues(const std::string& path, const TDynSys& shown,
                    const std::vector<TLiveValue>& values, std::string& error,
                    const std::function<bool()>& rewriteAgreed)
{
    const std::string file = DefaultExt(path, "EQN");  // as the window read it
    const std::string name = NameOfPath(file);
    error = UnstorableMessage(shown, values);
    if (!error.empty())
        return false;
    // Read once: the record checked and the bytes compared are the same file.
    const std::optional<std::string> bytes = platform::ReadFileBytes(file, MaxEqnFileSize);
    TDynSys onDisk;
    // A file that reads only in part would lose its unread rest when written again.
    if (!bytes || ReadEqnBytes(*bytes, onDisk) != rcOk) {
        error = TranslateMsg("Ошибка при чтении файла ") + name;
        return false;
    }
    // Only the equation texts are compared; all other fields keep what the file holds, because
    // only the live values are copied in below.
    bool same = onDisk.EqCount == shown.EqCount;
    for (int i = 1; same && i <= onDisk.EqCount; ++i)
        same = onDisk.Eq[std::size_t(i)] == shown.Eq[std::size_t(i)];
    if (!same) {
        error = TranslateMsg("Уравнения в файле изменились; значения не записаны") + ": " + name;
        return false;
    }
    // If writing the record again would not reproduce the file's exact bytes, saving would change
    // more than the values. It goes on only when rewriteAgreed returns true; a refusal returns
    // false with an empty error, so the caller shows nothing.
    if (*bytes != EqnFileBytes(onDisk) && !(rewriteAgreed && rewriteAgreed())) {
        error.clear();
        return false;
    }
    // onDisk keeps everything as read except the Y0 and C slots named in values, which take the
    // shown numbers.
    for (const TLiveValue& value : values)
        value.Of(onDisk) = value.Of(shown);
    if (!ReplaceEqnFile(file, onDisk, platform::kTmpEdit)) {
        error = TranslateMsg("Ошибка при сохранении системы ") + name;
        return false;
    }
    return true;
}

}  // namespace dovev
