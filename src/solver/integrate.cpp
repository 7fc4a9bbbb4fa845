#include "solver/integrate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "solver/compiledsys.h"
#include "solver/integrator.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr double DefaultRelTol = 1e-8;
constexpr int DefaultOutputPoints = 2000;

// --- the output grid --------------------------------------------------------

// X0 + k*h towards X1, for k = 1, 2, ...; X1 itself ends it. A point closer
// to X1 than a millionth of the step is taken as X1.
// The double nearest to `x` written with 15 significant digits. X0 + k*h in
// binary lands beside the decimal point the user means (3 * 0.05 is
// 0.15000000000000002), and every printed X carried that tail; 15 digits move
// X by less than one part in 10^15, far below any tolerance, and keep points
// at least the grid's resolution apart in order.
double NearestShortDecimal(double x)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 15);
    double rounded = x;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

class TOutputGrid {
public:
    TOutputGrid(double x0, double x1, double step)
        : x0_(x0), x1_(x1), step_(x1 >= x0 ? step : -step)
    {}
    bool Done() const { return done_; }
    double Next()
    {
        ++k_;
        const double x = NearestShortDecimal(x0_ + static_cast<double>(k_) * step_);
        if ((x1_ - x) / step_ > 1e-6)
            return x;
        done_ = true;
        return x1_;
    }

private:
    double x0_, x1_, step_;
    long long k_ = 0;
    bool done_ = false;
};

std::string_view CheckOptions(const TSolveOptions& o, int n, std::size_t y0Size)
{
    if (n < 1 || n > MaxEquations || y0Size < static_cast<std::size_t>(n))
        return "неверное число уравнений";
    if (!std::isfinite(o.X0) || !std::isfinite(o.X1) || !std::isfinite(o.X1 - o.X0))
        return "неверный интервал";
    if (!(o.RelTol > 0) || !std::isfinite(o.RelTol))
        return "неверная точность";
    if (o.X1 != o.X0 && (!(o.OutputStep > 0) || !std::isfinite(o.OutputStep)))
        return "неверный шаг вывода";
    if (!(o.InitialStep >= 0) || !std::isfinite(o.InitialStep))
        return "неверный начальный шаг";
    if (!MethodFromNumber(static_cast<long>(o.Method)))
        return "неверный метод";
    return "";
}

// The output step, enlarged when the one asked for would give more than
// MaxOutputSteps points (a plot cannot use them, and a run asked for billions
// never ended or ran out of memory), or points closer than the rounding of X
// can keep apart.
double BoundedOutputStep(const TSolveOptions& o)
{
    const double span = std::fabs(o.X1 - o.X0);
    const double resolution =
        16 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(o.X0), std::fabs(o.X1));
    return std::max({o.OutputStep, span / static_cast<double>(MaxOutputSteps), resolution});
}

// A run that breaks down at `stopX` closer to a point than the tolerance can
// tell apart (relative to the distance covered) has the singularity at that
// very point as far as the integration can know: a solution blowing up there
// has no value to print (Y1' = Y1^2 printed 2.9e9 at X = 1 for infinity).
bool StopsAtThePoint(double pointX, double stopX, const TSolveOptions& o)
{
    return std::fabs(stopX - pointX) <= o.RelTol * std::fabs(pointX - o.X0);
}

// The integration proper; `reached` follows the last X computed, for the
// caller's report of an allocation failure.
TSolveOutcome Run(const TRhs& rhs, std::span<const double> y0, const TSolveOptions& options,
                  const TPointSink& sink, const std::stop_token& stop, double& reached)
{
    const int n = rhs.EqCount;
    if (const std::string_view bad = CheckOptions(options, n, y0.size()); !bad.empty())
        return MakeSolveOutcome(TSolveOutcome::soBadInput, 0, options.X0, bad);

    TIntegrator integrator(
        rhs,
        {.Method = options.Method, .RelTol = options.RelTol, .InitialStep = options.InitialStep});
    if (const TAdvance start = integrator.Reset(options.X0, y0); start.Kind != TAdvance::Reached)
        return start.Outcome;
    if (!sink(options.X0, integrator.Y()))
        return MakeSolveOutcome(TSolveOutcome::soStopped, 0, options.X0, "");
    if (options.X1 == options.X0)
        return MakeSolveOutcome(TSolveOutcome::soDone, 0, options.X0, "");

    TOutputGrid grid(options.X0, options.X1, BoundedOutputStep(options));
    // The last point reached, sent once the integrator has gone on past it.
    std::vector<double> held(static_cast<std::size_t>(n));
    double heldX = options.X0;
    bool holding = false;
    while (!grid.Done()) {
        const double to = grid.Next();
        const TAdvance step = integrator.AdvanceTo(to, stop);
        reached = step.X;
        if (step.Kind == TAdvance::Stopped) {
            // Not a breakdown: the point held is as good as any sent.
            if (holding)
                sink(heldX, held);
            return MakeSolveOutcome(TSolveOutcome::soStopped, 0, heldX, "");
        }
        if (step.Kind != TAdvance::Reached) {
            if (holding && !StopsAtThePoint(heldX, step.Outcome.XReached, options))
                sink(heldX, held);
            return step.Outcome;
        }
        if (holding && !sink(heldX, held))
            return MakeSolveOutcome(TSolveOutcome::soStopped, 0, heldX, "");
        const std::span<const double> y = integrator.Y();
        std::copy(y.begin(), y.end(), held.begin());
        heldX = to;
        holding = true;
    }
    if (holding && !sink(heldX, held))
        return MakeSolveOutcome(TSolveOutcome::soStopped, 0, heldX, "");
    return MakeSolveOutcome(TSolveOutcome::soDone, 0, options.X1, "");
}

}  // namespace

TSolveOptions DefaultSolveOptions(const TDynSys& sys)
{
    TSolveOptions o;
    o.X0 = sys.X0;
    o.X1 = sys.X1;
    o.InitialStep = sys.Dflt1 > 0 ? sys.Dflt1 : 0;
    o.RelTol = sys.Dflt2 > 0 ? sys.Dflt2 : DefaultRelTol;
    o.OutputStep = sys.Dflt3 > 0 ? sys.Dflt3 : std::fabs(sys.X1 - sys.X0) / DefaultOutputPoints;
    o.Method = MethodFromNumber(sys.Dflt6).value_or(TMethod::Erk);
    return o;
}

TSolveOutcome MakeSolveOutcome(TSolveOutcome::TKind kind, int equation, double x,
                               std::string_view detail)
{
    TSolveOutcome outcome;
    outcome.Kind = kind;
    outcome.Equation = equation;
    outcome.XReached = x;
    outcome.Detail = detail;
    outcome.Message =
        SolveMessage(outcome, [](std::string_view text) { return std::string(text); });
    return outcome;
}

std::string_view SolveFaultText(TSolveOutcome::TKind kind)
{
    switch (kind) {
    case TSolveOutcome::soDone:
        return "";
    case TSolveOutcome::soDomainError:
        return "значение вышло за пределы действительных чисел";
    case TSolveOutcome::soIntegratorFailure:
        return "интегратор не может продолжить";
    case TSolveOutcome::soStopped:
        return "интегрирование остановлено";
    case TSolveOutcome::soBadInput:
        return "интегрирование невозможно";
    }
    return "";
}

std::string SolveMessage(std::string_view faultText, int equation, double x,
                         std::string_view detail)
{
    std::string text;
    if (equation > 0)
        text += "Y" + IntStr(equation) + "': ";
    text += faultText;
    if (!detail.empty()) {
        text += ": ";
        text += detail;
    }
    text += ", X = " + ShortestRealText(x);
    return text;
}

std::string SolveMessage(const TSolveOutcome& outcome, const TTranslateFn& translate)
{
    if (outcome.Kind == TSolveOutcome::soDone)
        return "";
    const std::string detail = outcome.Detail.empty() ? std::string() : translate(outcome.Detail);
    return SolveMessage(translate(SolveFaultText(outcome.Kind)), outcome.Equation, outcome.XReached,
                        detail);
}

std::string OutputStepNotice(const TSolveOutcome& outcome, const TTranslateFn& translate)
{
    if (!outcome.OutputStepEnlarged)
        return "";
    return translate(OutputStepEnlargedText) + " " + ShortestRealText(outcome.OutputStep);
}

TSolveOutcome IntegrateRhs(const TRhs& rhs, std::span<const double> y0,
                           const TSolveOptions& options, const TPointSink& sink,
                           std::stop_token stop)
{
    double reached = options.X0;
    TSolveOutcome outcome;
    try {
        outcome = Run(rhs, y0, options, sink, stop, reached);
    } catch (const std::bad_alloc&) {
        // The points went to the sink, which may keep them: a run too long for
        // the memory left ends like any other failure, at the last X reached.
        outcome = MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, reached, OutOfMemoryText);
    }
    if (outcome.Kind != TSolveOutcome::soBadInput && options.X1 != options.X0) {
        outcome.OutputStep = BoundedOutputStep(options);
        outcome.OutputStepEnlarged = outcome.OutputStep != options.OutputStep;
    }
    return outcome;
}

TSolveOutcome Integrate(const TDynSys& sys, const TSolveOptions& options, const TPointSink& sink,
                        std::stop_token stop)
{
    try {
        std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
        if (!compiled)
            return MakeSolveOutcome(TSolveOutcome::soBadInput, 0, options.X0,
                                    ReadResultText(rcCheckFailed));
        const TRhs rhs = RhsOf(*compiled);
        const std::vector<double> y0(sys.Y0.items.begin(),
                                     sys.Y0.items.begin() + compiled->EqCount());
        return IntegrateRhs(rhs, y0, options, sink, std::move(stop));
    } catch (const std::bad_alloc&) {
        return MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, options.X0, OutOfMemoryText);
    }
}

}  // namespace dovev
