/*
 * Turns the orbit page's texts and the panel's system into a setup the worker can run, and maps
 * finished columns onto the plot and into text. MakeOrbitSetup checks the sweep, then the section,
 * then the transient, and only then compiles the system, so the first refused field is the one
 * reported through TOrbitProblem. The axis helpers and AppendOrbitDots share OrbitX, so dots, axis
 * range and axis name use one scale.
 */
#include "klv/orbitrun.h"

#include <algorithm>
#include <cmath>

#include "klv/klvpanel.h"
#include "localisation/translate.h"
#include "solver/integrator.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// Fills the whole problem and returns false, so a check can refuse and leave in one statement; the
// position stays 0 unless a place in the section's text is known.
bool Refuse(TOrbitProblem& problem, std::string text, TOrbitField field, int position = 0)
{
    problem = {std::move(text), field, position};
    return false;
}

bool ReadSweep(const TOrbitTexts& texts, TSweep& sweep, TOrbitProblem& problem)
{
    sweep.Parameter = texts.Parameter;
    sweep.Steps = texts.Steps;
    sweep.Scale = texts.Log ? TSweepScale::Log : TSweepScale::Linear;
    // A wrong end is named by its field's caption: the parameter is the same at both.
    const std::string from = TranslateMsg("от"), to = TranslateMsg("до");
    std::string error;
    if (!ReadPanelNumber(from, texts.From, sweep.From, error))
        return Refuse(problem, error, TOrbitField::From);
    if (!ReadPanelNumber(to, texts.To, sweep.To, error))
        return Refuse(problem, error, TOrbitField::To);
    // An accepted sweep returns here; the checks below only decide which field to blame for
    // SweepProblem's refusal.
    if (SweepProblem(sweep).empty())
        return true;
    if (!std::isfinite(sweep.From))
        return Refuse(problem,
                      TranslateMsg("Неверное число") + ": " + from + " = \"" + texts.From + "\"",
                      TOrbitField::From);
    // The difference is checked too: From = -1e308 and To = 1e308 are each finite, but To - From
    // overflows to infinity and is blamed on To.
    if (!std::isfinite(sweep.To) || !std::isfinite(sweep.To - sweep.From))
        return Refuse(problem,
                      TranslateMsg("Неверное число") + ": " + to + " = \"" + texts.To + "\"",
                      TOrbitField::To);
    // On a log scale the refusal is worded as an end not above 0 and points at From when From is
    // not positive: From = -1, To = 10 puts the cursor in From, From = 2, To = 0 in To.
    if (sweep.Scale == TSweepScale::Log)
        return Refuse(problem,
                      TranslateMsg("Для логарифмической шкалы оба конца должны быть больше 0"),
                      sweep.From > 0 ? TOrbitField::To : TOrbitField::From);
    // The page's own fields keep the parameter and the count in range.
    return Refuse(problem, SweepProblem(sweep), TOrbitField::None);
}

std::optional<TRoot> ReadSection(const TDynSys& sys, const TOrbitTexts& texts,
                                 TOrbitProblem& problem)
{
    if (texts.Maxima) {
        std::optional<TRoot> maxima = MaximaSection(sys, texts.Variable);
        // The refusal's false is not needed here; the empty optional returned below is what tells
        // the caller.
        if (!maxima)
            Refuse(problem, TranslateMsg("Уравнения не компилируются"), TOrbitField::None);
        return maxima;
    }
    TSectionText parsed = ParseSection(texts.Section, sys, texts.Direction);
    if (parsed.Root)
        return std::move(parsed.Root);
    const std::string section = TranslateMsg("Сечение") + ": ";
    // A syntax error names its position in the section's text; text that parses but gives no root
    // gets the expected form instead.
    if (parsed.Code != ExprOk)
        Refuse(problem, section + ExprErrorMessage(parsed.Code, parsed.Position),
               TOrbitField::Section, parsed.Position);
    else
        Refuse(problem,
               section + TranslateMsg("записывается как ВЫРАЖЕНИЕ=ЗНАЧЕНИЕ, например Y3=27"),
               TOrbitField::Section);
    return std::nullopt;
}

}  // namespace

std::optional<TOrbitSetup> MakeOrbitSetup(const TDynSys& sys, const TOrbitTexts& texts,
                                          TOrbitProblem& problem)
{
    TSweep sweep;
    if (!ReadSweep(texts, sweep, problem))
        return std::nullopt;
    std::optional<TRoot> root = ReadSection(sys, texts, problem);
    if (!root)
        return std::nullopt;
    double transient = 0;
    std::string error;
    if (!ReadPanelNumber(TranslateMsg("Переходный участок"), texts.Transient, transient, error)) {
        Refuse(problem, error, TOrbitField::Transient);
        return std::nullopt;
    }
    // Something must be left to look at after the transient.
    const double span = sys.X1 - sys.X0 - transient;
    // Written as negations so that NaN fails every test. With X0 = 0 and X1 = 100, a transient of
    // 30 leaves a span of 70, while a transient of 100 leaves 0 and is refused.
    if (!(transient >= 0) || !(span > 0) || !std::isfinite(span)) {
        Refuse(problem,
               TranslateMsg("Переходный участок должен быть от 0 до длины интервала X0 .. X1"),
               TOrbitField::Transient);
        return std::nullopt;
    }
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    if (!compiled) {
        Refuse(problem, TranslateMsg("Уравнения не компилируются"), TOrbitField::None);
        return std::nullopt;
    }
    TOrbitOptions options;
    options.Sweep = sweep;
    options.Run.X0 = sys.X0;
    options.Run.Skip = transient;
    options.Run.Span = span;
    options.Run.Count = texts.Count;
    // Only the first EqCount initial values go to the worker.
    options.Y0.assign(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    options.Continue = texts.Follow;
    options.Threads = texts.Threads;
    options.Integrator = FileIntegratorOptions(sys);
    return TOrbitSetup{std::move(*compiled), std::move(*root), std::move(options)};
}

std::string OrbitAxisName(const TSweep& sweep)
{
    // The axis name carries "lg " for a log scale; the CSV header at 264 uses the bare "C" name.
    const std::string name = "C" + IntStr(sweep.Parameter);
    return sweep.Scale == TSweepScale::Log ? "lg " + name : name;
}

namespace {

// Where a value of the sweep stands on the horizontal axis.
double OrbitX(const TSweep& sweep, double value)
{
    return sweep.Scale == TSweepScale::Log ? std::log10(value) : value;
}

}  // namespace

std::pair<double, double> OrbitAxisRange(const TSweep& sweep)
{
    const double from = OrbitX(sweep, sweep.From), to = OrbitX(sweep, sweep.To);
    // A descending sweep still gives an ascending axis: a log sweep from 10 to 1 maps to 1 and 0,
    // so the range is 0 .. 1.
    double lo = std::min(from, to), hi = std::max(from, to);
    if (hi == lo)
        WidenRange(lo, hi);
    return {lo, hi};
}

void AppendOrbitDots(const TOrbitColumn& column, const TSweep& sweep, int variable,
                     std::vector<TPointD>& dots)
{
    // Every crossing of the column shares one x; `variable` is 1-based, so variable 2 reads Y[1].
    const double x = OrbitX(sweep, column.Value);
    for (const TSectionPoint& point : column.Run.Points)
        dots.push_back({x, point.Y[std::size_t(variable - 1)]});
}

std::string OrbitCsv(const TSweep& sweep, int eqCount, std::span<const TOrbitColumn> columns)
{
    std::string text = OrbitCsvHeader("C" + IntStr(sweep.Parameter), eqCount);
    // Rows follow the order of `columns`, which the page keeps in sweep order.
    for (const TOrbitColumn& column : columns)
        text += OrbitCsvRows(column);
    return text;
}

}  // namespace dovev
