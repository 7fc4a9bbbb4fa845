#include "analysis/period.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"

namespace dovev {

namespace {

// Orbits that close after more returns to the section than this are taken
// for no orbit at all.
constexpr int MaxLoops = 64;

// The tolerance of the second run, which checks the first, is this many times tighter.
constexpr double TighterBy = 10;

double MaxNorm(std::span<const double> v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::abs(x));
    return m;
}

double Distance(std::span<const double> a, std::span<const double> b)
{
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

// The plane Y(k+1) = value, crossed the way `slope` goes.
TRoot CoordinatePlane(int eqCount, int k, double value, double slope)
{
    TExprNode variable;
    variable.Kind = TNodeKind::nkVar;
    variable.Index = static_cast<std::uint8_t>(k + 2);  // X, Y1, Y2, ... in the table
    TExprProgram program(eqCount);
    program.Add(&variable);
    return {TCompiledExpr(std::move(program)), value, slope > 0 ? TCrossing::Up : TCrossing::Down};
}

std::string OptionsProblem(const TPeriodOptions& o)
{
    if (!std::isfinite(o.X0))
        return "the start X0 must be finite";
    if (!(o.Skip >= 0) || !std::isfinite(o.Skip))
        return "the transient must be 0 or more";
    if (!(o.Window > 0) || !std::isfinite(o.Window) || !std::isfinite(o.X0 + o.Skip + 2 * o.Window))
        return "the window must be above 0 and finite";
    if (!(o.RestTol > 0) || !(o.StateTol > 0) || !(o.PeriodTol > 0))
        return "the thresholds must be above 0";
    if (o.Cycles < 2 || o.Samples < 2)
        return "at least two cycles and two samples are needed";
    return "";
}

// The window asked for, in units of the trajectory's own time scale, before a fixed point is
// said when the motion there is not yet below the rest threshold.
constexpr double RestWindowTimescales = 10;

// Why the fixed point found at (`x`, `point`) is not one the window could tell from motion
// (see period.h), or "".
std::string RestWindowProblem(TCompiledSystem& sys, double x, std::span<const double> point,
                              const TPeriodOptions& o)
{
    const std::size_t n = point.size();
    std::vector<double> f0(n), f1(n), moved(point.begin(), point.end());
    if (sys.Evaluate(x, point, f0) != 0)
        return "";
    const double speed = MaxNorm(f0), size = std::max(1.0, MaxNorm(point));
    if (speed == 0)
        return "";  // exactly at rest
    // Y'' = J Y' + dY'/dX, each by one difference.
    const double dy = std::sqrt(std::numeric_limits<double>::epsilon()) * size;
    for (std::size_t i = 0; i < n; ++i)
        moved[i] += dy * f0[i] / speed;
    std::vector<double> accel(n, 0.0);
    if (sys.Evaluate(x, moved, f1) != 0)
        return "";
    for (std::size_t i = 0; i < n; ++i)
        accel[i] = (f1[i] - f0[i]) / dy * speed;
    const double dx =
        std::sqrt(std::numeric_limits<double>::epsilon()) * std::max(1.0, std::abs(x));
    if (sys.Evaluate(x + dx, point, f1) != 0)
        return "";
    for (std::size_t i = 0; i < n; ++i)
        accel[i] += (f1[i] - f0[i]) / dx;
    // Without acceleration (a steady drift) the time to move by its own size.
    const double a = MaxNorm(accel);
    const double timescale = a > 0 ? std::min(speed / a, size / speed) : size / speed;
    if (speed * timescale <= 2 * o.RestTol * size)
        return "";
    return "a window of " + ShortestRealText(o.Window) +
           " is too short to tell rest from motion here (the motion changes over about " +
           ShortestRealText(timescale) + " of X): look at least " +
           ShortestRealText(RestWindowTimescales * timescale);
}

// A fixed point found where the window could not tell rest from motion becomes a failure that
// says how long a window is needed.
void RefuseRestSeenTooBriefly(const TCompiledSystem& sys, const TPeriodOptions& options,
                              TAttractor& found)
{
    TCompiledSystem probe = sys;
    std::string problem = RestWindowProblem(probe, found.PointX, found.Point, options);
    if (problem.empty())
        return;
    found.Kind = TAttractor::Failed;
    found.Problem = std::move(problem);
    found.Outcome = MakeSolveOutcome(TSolveOutcome::soBadInput, 0, found.PointX, "");
}

struct TReturn {
    double X;
    std::vector<double> Y;
};

class TWatcher {
public:
    TWatcher(const TCompiledSystem& sys, const TPeriodOptions& options, const TProgressFn& progress,
             std::stop_token stop)
        : sys_(sys), o_(options), integ_(sys, options.Integrator), progress_(progress), stop_(stop)
    {}

    TAttractor Run(std::span<const double> y0)
    {
        TAdvance step = integ_.Reset(o_.X0, y0);
        if (step.Kind != TAdvance::Failed && o_.Skip > 0)
            step = integ_.AdvanceTo(o_.X0 + o_.Skip, stop_);
        if (step.Kind != TAdvance::Reached)
            return Ended(step);
        for (int window = 1; window <= 2; ++window) {
            const std::vector<double> start(integ_.Y().begin(), integ_.Y().end());
            std::vector<double> slope(start.size());
            if (const int bad = sys_.Evaluate(integ_.X(), start, slope); bad != 0) {
                TAttractor result;
                result.Kind = TAttractor::Failed;
                result.Outcome =
                    MakeSolveOutcome(TSolveOutcome::soDomainError, bad, integ_.X(), "");
                return result;
            }
            const double scale = std::max(1.0, MaxNorm(start));
            const bool still = MaxNorm(slope) * o_.Window <= o_.RestTol * scale;
            std::optional<TAttractor> found = Watch(start, slope, !still, window);
            if (found)
                return *found;
            if (!still)
                break;  // a section was watched: nothing more to learn
        }
        TAttractor result;
        result.Kind = TAttractor::Neither;
        return result;
    }

private:
    TCompiledSystem sys_;
    const TPeriodOptions& o_;
    TIntegrator integ_;
    const TProgressFn& progress_;
    std::stop_token stop_;

    TAttractor Ended(const TAdvance& step)
    {
        TAttractor result;
        result.Kind = step.Kind == TAdvance::Stopped ? TAttractor::Stopped : TAttractor::Failed;
        result.Outcome = step.Outcome;
        return result;
    }

    TAttractor TooManyReturns(double x) const
    {
        TAttractor result;
        result.Kind = TAttractor::Failed;
        result.Problem = "no verdict within " + std::to_string(o_.MaxReturns) +
                         " returns to the section, at X = " + ShortestRealText(x) +
                         ": look at a shorter stretch";
        result.Outcome = MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, x, "");
        return result;
    }

    // One window from the state now; the verdict, or empty for "neither"
    // (or "look again" after a still start).
    std::optional<TAttractor> Watch(const std::vector<double>& start,
                                    const std::vector<double>& slope, bool withSection, int window)
    {
        const int n = static_cast<int>(start.size());
        const double x0 = integ_.X();
        std::vector<TReturn> returns;
        if (withSection) {
            int k = 0;
            for (int i = 1; i < n; ++i)
                if (std::abs(slope[std::size_t(i)]) > std::abs(slope[std::size_t(k)]))
                    k = i;
            integ_.SetRoots({CoordinatePlane(n, k, start[std::size_t(k)], slope[std::size_t(k)])});
            returns.push_back({x0, start});  // the start lies on the section
        }
        std::vector<double> lo = start, hi = start;
        std::vector<std::vector<double>> lateSamples;
        std::vector<double> dy(start.size());
        double lateSpeed = 0;
        const auto widen = [&](std::span<const double> y) {
            for (int i = 0; i < n; ++i) {
                lo[std::size_t(i)] = std::min(lo[std::size_t(i)], y[std::size_t(i)]);
                hi[std::size_t(i)] = std::max(hi[std::size_t(i)], y[std::size_t(i)]);
            }
        };
        const auto extent = [&] {
            double e = 0;
            for (int i = 0; i < n; ++i)
                e = std::max(e, hi[std::size_t(i)] - lo[std::size_t(i)]);
            return e;
        };

        for (int s = 1; s <= o_.Samples; ++s) {
            const double target =
                s == o_.Samples ? x0 + o_.Window : x0 + o_.Window * s / o_.Samples;
            while (integ_.X() < target) {
                const TAdvance step = integ_.AdvanceTo(target, stop_);
                if (step.Kind == TAdvance::Stopped || step.Kind == TAdvance::Failed) {
                    integ_.SetRoots({});
                    return Ended(step);
                }
                if (step.Kind != TAdvance::Root)
                    continue;
                if (static_cast<long>(returns.size()) >= o_.MaxReturns) {
                    integ_.SetRoots({});
                    return TooManyReturns(step.X);
                }
                returns.push_back({step.X, {integ_.Y().begin(), integ_.Y().end()}});
                widen(returns.back().Y);
                if (std::optional<TAttractor> cycle = Cycle(returns, extent())) {
                    integ_.SetRoots({});
                    return cycle;
                }
            }
            const std::span<const double> y = integ_.Y();
            widen(y);
            if (2 * s > o_.Samples) {
                lateSamples.emplace_back(y.begin(), y.end());
                if (sys_.Evaluate(integ_.X(), y, dy) != 0)
                    lateSpeed = INFINITY;  // not defined there: not at rest
                else
                    lateSpeed = std::max(lateSpeed, MaxNorm(dy));
            }
            if (progress_)
                progress_((window - 1 + double(s) / o_.Samples) / 2);
        }
        integ_.SetRoots({});

        // At rest over the last half of the window?
        std::vector<double> restLo = lateSamples.front(), restHi = restLo;
        double size = 0, spread = 0;
        for (const std::vector<double>& y : lateSamples)
            for (int i = 0; i < n; ++i) {
                restLo[std::size_t(i)] = std::min(restLo[std::size_t(i)], y[std::size_t(i)]);
                restHi[std::size_t(i)] = std::max(restHi[std::size_t(i)], y[std::size_t(i)]);
                size = std::max(size, std::abs(y[std::size_t(i)]));
            }
        for (int i = 0; i < n; ++i)
            spread = std::max(spread, restHi[std::size_t(i)] - restLo[std::size_t(i)]);
        const double bound = o_.RestTol * std::max(1.0, size);
        if (spread <= bound && lateSpeed * (o_.Window / 2) <= bound) {
            TAttractor result;
            result.Kind = TAttractor::FixedPoint;
            result.Point = lateSamples.back();
            result.PointX = integ_.X();
            return result;
        }
        return std::nullopt;
    }

    // A cycle of p returns, repeated over Cycles periods, ending at the last
    // return; the smallest such p.
    std::optional<TAttractor> Cycle(const std::vector<TReturn>& returns, double extent) const
    {
        const int j = static_cast<int>(returns.size()) - 1;
        for (int p = 1; p <= MaxLoops && o_.Cycles * p <= j; ++p) {
            bool repeats = true;
            double shortest = INFINITY, longest = 0;
            for (int i = j; repeats && i > j - o_.Cycles * p + p - 1 && i >= p; --i) {
                const TReturn& now = returns[std::size_t(i)];
                const TReturn& before = returns[std::size_t(i - p)];
                repeats = Distance(now.Y, before.Y) <= o_.StateTol * extent;
                const double period = now.X - before.X;
                shortest = std::min(shortest, period);
                longest = std::max(longest, period);
            }
            const double period = returns[std::size_t(j)].X - returns[std::size_t(j - p)].X;
            if (!repeats || !(longest - shortest <= o_.PeriodTol * period))
                continue;
            TAttractor result;
            result.Kind = TAttractor::Periodic;
            result.Period = period;
            result.PeriodError = std::max(longest - shortest, 10 * o_.Integrator.RelTol * period) +
                                 ConvergenceTail(returns, p);
            result.Loops = p;
            result.Point = returns[std::size_t(j)].Y;
            result.PointX = returns[std::size_t(j)].X;
            return result;
        }
        return std::nullopt;
    }

    // How far the last period may still be from its limit when the periods
    // close in on it geometrically, as on a cycle approached slowly: with the
    // last two changes d and q*d between whole periods (0 < q < 1), the
    // changes still to come add up to |d| q / (1 - q) (Aitken's estimate of
    // the limit); 0 when they do not shrink that way.
    static double ConvergenceTail(const std::vector<TReturn>& returns, int p)
    {
        const std::size_t j = returns.size() - 1, step = std::size_t(p);
        if (j < 3 * step)
            return 0;
        const auto periodAt = [&](std::size_t i) { return returns[i].X - returns[i - step].X; };
        const double last = periodAt(j) - periodAt(j - step);
        const double before = periodAt(j - step) - periodAt(j - 2 * step);
        const double q = last / before;
        return q > 0 && q < 1 ? std::abs(last) * q / (1 - q) : 0;
    }
};

}  // namespace

std::string_view AttractorKindName(TAttractor::TKind kind)
{
    switch (kind) {
    case TAttractor::FixedPoint:
        return "fixed point";
    case TAttractor::Periodic:
        return "periodic";
    case TAttractor::Neither:
        return "neither";
    case TAttractor::Stopped:
        return "stopped";
    case TAttractor::Failed:
        return "failed";
    }
    return "failed";
}

TAttractor AttractingSet(const TCompiledSystem& sys, std::span<const double> y0,
                         const TPeriodOptions& options, const TProgressFn& progress,
                         std::stop_token stop)
{
    if (std::string problem = OptionsProblem(options);
        !problem.empty() || y0.size() != std::size_t(sys.EqCount())) {
        TAttractor result;
        result.Kind = TAttractor::Failed;
        result.Problem =
            problem.empty() ? "the start needs one value for each variable" : std::move(problem);
        result.Outcome = MakeSolveOutcome(TSolveOutcome::soBadInput, 0, options.X0, "");
        return result;
    }
    // The whole run again at a tenth of the tolerance: on a neutral orbit (a
    // centre, a conserved quantity) the integration error of the transient
    // moves the orbit to a neighbour with another period, and the change
    // between the two runs bounds what is left of that in the second.
    const auto part = [&progress](double from, double to) -> TProgressFn {
        if (!progress)
            return {};
        return [&progress, from, to](double fraction) { progress(from + (to - from) * fraction); };
    };
    TAttractor first = TWatcher(sys, options, part(0, 0.4), stop).Run(y0);
    if (first.Kind == TAttractor::FixedPoint)
        RefuseRestSeenTooBriefly(sys, options, first);
    if (first.Kind != TAttractor::Periodic)
        return first;
    TPeriodOptions tighter = options;
    tighter.Integrator.RelTol /= TighterBy;
    TAttractor second = TWatcher(sys, tighter, part(0.4, 1), stop).Run(y0);
    if (second.Kind == TAttractor::Stopped)
        return second;
    if (second.Kind != TAttractor::Periodic || second.Loops != first.Loops)
        return first;
    second.PeriodError += std::abs(second.Period - first.Period);
    return second;
}

std::optional<TPeriodOptions> DefaultPeriodOptions(const TDynSys& sys, std::optional<double> skip,
                                                   std::optional<double> window)
{
    const double interval = sys.X1 - sys.X0;
    const bool usable = interval > 0 && std::isfinite(interval);
    if (!usable && (!skip || !window))
        return std::nullopt;
    TPeriodOptions options;
    options.X0 = sys.X0;
    options.Skip = skip.value_or(interval);
    options.Window = window.value_or(interval);
    options.Integrator = AnalysisIntegratorOptions(sys);
    return options;
}

}  // namespace dovev
