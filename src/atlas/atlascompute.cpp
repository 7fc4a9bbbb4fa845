#include "atlas/atlascompute.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "analysis/diffjacobian.h"
#include "analysis/equilibria.h"
#include "analysis/period.h"
#include "klv/plotdata.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "solver/compiledsys.h"
#include "solver/jacobian.h"
#include "solver/lyapunov.h"
#include "solver/lyapunovspectrum.h"
#include "solver/workbudget.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/pathtext.h"

#ifndef DOVEV_VERSION
#define DOVEV_VERSION "unknown"
#endif

namespace dovev {

std::string SystemFilePath(const std::string& root, const std::string& relPath)
{
    std::string path = root;
    if (!path.empty() && path.back() != PathSeparator)
        path += PathSeparator;
    for (const char c : relPath)
        path += c == '/' ? PathSeparator : c;
    return path;
}

namespace {

void Fail(TAtlasRow& row, std::string note)
{
    row.Kind = TAttractorKind::akFailed;
    row.Note = std::move(note);
}

std::string Number(double value)
{
    return ShortestRealText(value);
}

// The reader's code for a file that could not be read at all.
std::uint8_t ReadCodeOf(platform::ReadFailure why)
{
    switch (why) {
    case platform::ReadFailure::CannotRead:
        return rcCannotRead;
    case platform::ReadFailure::NotAFile:
        return rcNotAFile;
    case platform::ReadFailure::TooLarge:
        return rcTooLarge;
    default:
        return rcCannotOpen;
    }
}

// The default orbit: the file's interval with the file's solver settings, each point also put
// on the default axes for the thumbnail.
TOrbit RunOrbit(const TDynSys& sys, TPortrait& portrait, std::stop_token stop)
{
    TOrbit orbit;
    const int n = sys.EqCount;
    orbit.Min.assign(n, INFINITY);
    orbit.Max.assign(n, -INFINITY);
    orbit.LateMin.assign(n, INFINITY);
    orbit.LateMax.assign(n, -INFINITY);
    const double late = sys.X0 + (sys.X1 - sys.X0) / 2;
    const TAxisTexts texts = DefaultAxes(sys);
    TAxes::TError axisError;
    std::optional<TAxes> axes = TAxes::Compile(texts.X, texts.Y, sys, axisError);
    portrait.TitleX = texts.X;
    portrait.TitleY = texts.Y;
    const TSolveOptions options = DefaultSolveOptions(sys);
    orbit.Outcome = Integrate(
        sys, options,
        [&](double x, std::span<const double> y) {
            for (int k = 0; k < n; ++k) {
                orbit.Min[k] = std::min(orbit.Min[k], y[k]);
                orbit.Max[k] = std::max(orbit.Max[k], y[k]);
                if (x >= late) {
                    orbit.LateMin[k] = std::min(orbit.LateMin[k], y[k]);
                    orbit.LateMax[k] = std::max(orbit.LateMax[k], y[k]);
                }
            }
            orbit.Last.assign(y.begin(), y.begin() + n);
            ++orbit.Points;
            if (axes) {
                const TPointD point = axes->At(x, y);
                portrait.X.push_back(point.X);
                portrait.Y.push_back(point.Y);
            }
            return true;
        },
        stop);
    return orbit;
}

// The box of the orbit, widened; around Y0 when the orbit has no point.
TBox OrbitBox(const TDynSys& sys, const TOrbit& orbit, double growth)
{
    TBox box;
    for (int k = 0; k < sys.EqCount; ++k) {
        double lo = orbit.Min[k], hi = orbit.Max[k];
        if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
            lo = hi = sys.Y0[static_cast<std::size_t>(k + 1)];
        const double widen = std::max(1.0, growth * (hi - lo));
        box.push_back({lo - widen, hi + widen});
    }
    return box;
}

void FindRowEquilibria(const TDynSys& sys, const TCompiledSystem& compiled, const TOrbit& orbit,
                       const TAtlasOptions& options, TAtlasRow& row, std::stop_token stop)
{
    TEquilibriumOptions eq;
    eq.Seeds = options.EquilibriumSeeds;
    eq.X = sys.X0;
    row.EquilibriaMethod = "newton seeds=" + std::to_string(options.EquilibriumSeeds) +
                           " box=orbit+" + Number(options.BoxGrowth) + "*width";
    try {
        TJacobianFn jacobian = ExactJacobian(sys);
        if (!jacobian) {
            jacobian = DifferenceJacobian(compiled);
            row.EquilibriaMethod += " jacobian=differences";
        }
        const TEquilibria found =
            FindEquilibria(compiled, jacobian, OrbitBox(sys, orbit, options.BoxGrowth), eq, stop);
        if (found.Stopped)
            return;
        row.EquilibriumCount = static_cast<int>(found.Points.size());
        for (const TEquilibrium& point : found.Points)
            row.EquilibriumTypes.emplace_back(EquilibriumTypeName(point.Type));
        if (found.NonIsolated)
            row.EquilibriaMethod += " non-isolated";
    } catch (const std::exception& error) {
        row.EquilibriumCount.reset();
        row.EquilibriumTypes.clear();
        row.EquilibriaMethod += std::string(" failed: ") + error.what();
    }
}

// The run over which the exponents are measured: a tenth of the file's interval as transient,
// then a fixed number of renormalisations a hundredth of the rest apart, or one unit of X when
// that is less. The time measured is thus not tied to the file's interval, which is often
// too short for an error estimate that tells a small positive exponent from zero. No interval
// to measure leaves it with no renormalisation (`Intervals` 0).
TSpectrumOptions ExponentRun(const TDynSys& sys, const TAtlasOptions& options)
{
    TSpectrumOptions run;
    const double span = sys.X1 - sys.X0;
    run.X0 = sys.X0;
    run.Skip = span / 10;
    run.Every = std::min(1.0, (span - run.Skip) / 100);
    run.Intervals = span > 0 && std::isfinite(span) ? options.LyapunovIntervals : 0;
    run.Integrator = FileIntegratorOptions(sys);
    run.Integrator.RelTol = std::min(run.Integrator.RelTol, options.LyapunovRelTol);
    return run;
}

std::string RunText(const TSpectrumOptions& run)
{
    return "rtol=" + Number(run.Integrator.RelTol) +
           " method=" + std::to_string(static_cast<int>(run.Integrator.Method)) +
           " transient=" + Number(run.Skip) +
           " time=" + Number(static_cast<double>(run.Intervals) * run.Every) +
           " every=" + Number(run.Every);
}

// An error estimate may be infinite (a tail of one estimate); the row's texts say "inf".
std::string ErrorText(double error)
{
    return std::isfinite(error) ? Number(error) : std::string("inf");
}

// The exponent 0 of the direction of X is counted for a non-autonomous system.
constexpr std::string_view TimeDirectionText = "time-direction=0";

void LargestExponent(const TDynSys& sys, const TCompiledSystem& compiled,
                     const TAtlasOptions& options, TAtlasRow& row, std::stop_token stop)
{
    const TSpectrumOptions run = ExponentRun(sys, options);
    const TLyapunovOptions lyapunov = LargestExponentOptions(run);
    row.Lambda1Method =
        "benettin two-trajectory " + RunText(run) + " d0=" + Number(lyapunov.Distance);
    if (run.Intervals < 1) {
        row.Lambda1Method += " not computed: no interval to measure";
        return;
    }
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    const TLyapunovResult result = LargestLyapunovExponent(compiled, y0, lyapunov, stop);
    if (result.Kind == TLyapunovResult::Done && std::isfinite(result.Exponent)) {
        row.Lambda1 = result.Exponent;
        if (!IsAutonomous(sys)) {
            row.Lambda1 = std::max(0.0, result.Exponent);
            row.Lambda1Method += " " + std::string(TimeDirectionText);
        }
        return;
    }
    row.Lambda1Method += result.Kind == TLyapunovResult::Degenerate
                             ? " not computed: the trajectories met or parted for good"
                         : result.Kind == TLyapunovResult::BelowRounding
                             ? " not computed: the interval is below the resolution of X"
                             : " not computed: " + result.Outcome.Message;
}

// The largest |Yk| of a state, and of the orbit's box.
double LargestSize(std::span<const double> y)
{
    double size = 0;
    for (const double v : y)
        size = std::max(size, std::fabs(v));
    return size;
}

// A solution is taken as unbounded when it ran away from the size of its initial values (at
// least 1): either the default orbit broke down (the solver gave up or a value overflowed)
// at its largest so far and beyond BreakdownGrowth times that size (the points seen stop
// short of the blow-up itself, Y' = Y^2 shows 1000 at the last output point before it), or
// the orbit ended beyond BlowUpGrowth times that size and still beyond a tenth of its largest.
// The attractors of the catalogue lie within a few thousand times their start.
constexpr double BlowUpGrowth = 1e6;
constexpr double BreakdownGrowth = 100;

bool RanAway(const TDynSys& sys, const TOrbit& orbit)
{
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    const double start = std::max(1.0, LargestSize(y0));
    double reached = 0;
    for (std::size_t k = 0; k < orbit.Min.size(); ++k)
        if (std::isfinite(orbit.Min[k]) && std::isfinite(orbit.Max[k]))
            reached = std::max({reached, std::fabs(orbit.Min[k]), std::fabs(orbit.Max[k])});
    const double last = LargestSize(orbit.Last);
    if (orbit.Outcome.Kind == TSolveOutcome::soDomainError ||
        orbit.Outcome.Kind == TSolveOutcome::soIntegratorFailure)
        return last >= reached && last > BreakdownGrowth * start;
    return orbit.Outcome.Kind == TSolveOutcome::soDone && reached > BlowUpGrowth * start &&
           last > 0.1 * reached;
}

// How far an exponent must be from zero to count as not zero: its error estimate (three standard
// errors of its batch means; an estimate decaying to zero is 0 within it) and a thousandth of the
// largest |exponent| of the spectrum, which is the resolution the run length gives (the
// neutral exponent of a flow settles to about that within the runs the atlas can afford).
constexpr double ErrorsApart = 1;

// A largest exponent above zero but within its error of it is either a weakly chaotic set or a
// regular motion's estimate not yet settled (Hindmarsh and Rose's bursting neuron: λ1 about
// 0.012 against an error of 0.014 over 2000 units). Its error falls like one over the square
// root of the time measured and a regular motion's estimate like the time itself, so the run is
// made this many times longer once to tell them apart.
constexpr long UndecidedRunGrowth = 4;

enum class TSign { Negative, Zero, Positive };

TSign SignOf(const TSpectrumFinding& spectrum, std::size_t k)
{
    double scale = 0;
    for (const double value : spectrum.Exponents)
        scale = std::max(scale, std::fabs(value));
    const double margin =
        ExponentZeroMargin(ErrorsApart * spectrum.Errors[k], scale, spectrum.Time);
    const double value = spectrum.Exponents[k];
    return value > margin ? TSign::Positive : value < -margin ? TSign::Negative : TSign::Zero;
}

// Whether every exponent but that of the direction of X is negative, or decays to zero from
// below: solutions closing in on one another, if only like a power of X (sin X / X).
bool ContractsAlongY(const TSpectrumFinding& spectrum)
{
    for (std::size_t k = 0; k < spectrum.Exponents.size(); ++k)
        if (int(k) != spectrum.TimeDirection && SignOf(spectrum, k) != TSign::Negative &&
            !(k < spectrum.DecayFrom.size() && spectrum.DecayFrom[k] < 0))
            return false;
    return true;
}

// The extent of each Yk over a stretch of X.
struct TStretch {
    std::vector<double> Min, Max;
    explicit TStretch(std::size_t n) : Min(n, INFINITY), Max(n, -INFINITY) {}
    TStretch(std::vector<double> min, std::vector<double> max)
        : Min(std::move(min)), Max(std::move(max))
    {}
    void Add(std::span<const double> y)
    {
        for (std::size_t k = 0; k < Min.size(); ++k) {
            Min[k] = std::min(Min[k], y[k]);
            Max[k] = std::max(Max[k], y[k]);
        }
    }
    double Size(std::size_t k) const { return std::max(std::fabs(Min[k]), std::fabs(Max[k])); }
    double Range(std::size_t k) const { return Max[k] - Min[k]; }
    bool Seen() const { return !Min.empty() && Min[0] <= Max[0]; }
};

// The default orbit continued beyond X1 over three more of its intervals. With the second half
// of the file's interval this makes three stretches each twice as long as the one before and
// ending twice as far from X0: [X0+s/2, X0+s], [X0+s, X0+2s], [X0+2s, X0+4s] for the interval s.
struct TContinuation {
    std::vector<TStretch> Stretches;  // the three, when the run got through
    std::string Problem;              // why it did not
};

TContinuation ContinueOrbit(const TDynSys& sys, const TOrbit& orbit, std::stop_token stop)
{
    TContinuation found;
    const std::size_t n = static_cast<std::size_t>(sys.EqCount);
    const double span = sys.X1 - sys.X0;
    if (orbit.Last.size() != n || !(span > 0) || !std::isfinite(sys.X1 + 3 * span)) {
        found.Problem = "no interval";
        return found;
    }
    TDynSys from = sys;
    from.X0 = sys.X1;
    from.X1 = sys.X1 + 3 * span;
    for (std::size_t k = 0; k < n; ++k)
        from.Y0[k + 1] = orbit.Last[k];
    TStretch second(n), third(n);
    const double split = sys.X1 + span;
    const TSolveOutcome outcome = Integrate(
        from, DefaultSolveOptions(from),
        [&](double x, std::span<const double> y) {
            (x <= split ? second : third).Add(y);
            return true;
        },
        stop);
    if (outcome.Kind != TSolveOutcome::soDone || !second.Seen() || !third.Seen()) {
        found.Problem = outcome.Kind == TSolveOutcome::soDone ? "no points" : outcome.Message;
        return found;
    }
    found.Stretches = {TStretch(orbit.LateMin, orbit.LateMax), std::move(second), std::move(third)};
    return found;
}

// A solution that grows without bound but too slowly to break the run (a power of X, as a
// polynomial solution of a linear equation, or the distance of a body falling at its terminal
// velocity): some Yk whose largest size grows by at least GrowthPerDoubling from each stretch of
// the continuation to the next, and ends beyond the size of the initial values (at least 1).
// Growth like X^p multiplies it by 2^p, so this takes p >= 0.6; a bounded orbit would have to
// be still on its way out after four times the file's interval, which the catalogue's
// intervals, chosen to show where the orbits go, do not leave room for.
constexpr double GrowthPerDoubling = 1.5;

std::vector<std::size_t> GrowingVariables(const TDynSys& sys, const TContinuation& run)
{
    std::vector<std::size_t> growing;
    if (run.Stretches.size() != 3)
        return growing;
    const std::vector<double> y0(sys.Y0.begin() + 1, sys.Y0.begin() + 1 + sys.EqCount);
    const double start = std::max(1.0, LargestSize(y0));
    const auto& [first, second, third] =
        std::tie(run.Stretches[0], run.Stretches[1], run.Stretches[2]);
    for (std::size_t k = 0; k < first.Min.size(); ++k)
        if (second.Size(k) >= GrowthPerDoubling * first.Size(k) &&
            third.Size(k) >= GrowthPerDoubling * second.Size(k) && third.Size(k) > start)
            growing.push_back(k);
    return growing;
}

// A solution closing in on a point too slowly for the sections to see it at rest (a weakly
// damped spiral whose exponents are below what the spectrum resolves, or an amplitude that
// decays like a power of X, as Bessel's functions): the range of every Yk shrinks to zero over
// the stretches of the continuation, or is already within RangeAtRest of its size. The ranges
// of successive stretches starting at X0+s/2, X0+s and X0+2s shrink by q and then q^2 under a
// decay like exp(-a X), by the same 2^-p twice under one like X^-p: the first ratio must be at
// most ShrinkRatio and the second at most the first times RatioSlack. A range settling at a
// cycle's, torus's or chaotic set's own range R shrinks by less the second time ((R + D c) /
// (R + D b) exceeds (R + D b) / (R + D a) once R is more than a small part of D), and a set
// already reached keeps its range.
constexpr double ShrinkRatio = 0.9;
constexpr double RatioSlack = 1.05;
constexpr double RangeAtRest = 1e-9;

bool ClosingInOnAPoint(const TContinuation& run)
{
    if (run.Stretches.size() != 3)
        return false;
    const auto& [first, second, third] =
        std::tie(run.Stretches[0], run.Stretches[1], run.Stretches[2]);
    for (std::size_t k = 0; k < first.Min.size(); ++k) {
        if (third.Range(k) <= RangeAtRest * std::max(1.0, third.Size(k)))
            continue;
        const double q = second.Range(k) / first.Range(k);
        if (!(q <= ShrinkRatio) || !(third.Range(k) <= RatioSlack * q * second.Range(k)))
            return false;
    }
    return true;
}

std::string VariableList(const std::vector<std::size_t>& variables)
{
    std::string text;
    for (const std::size_t k : variables)
        text += (text.empty() ? "Y" : ",Y") + std::to_string(k + 1);
    return text;
}

}  // namespace

std::string AtlasSettingsText(const TAtlasOptions& options)
{
    // The revision of the computation itself: raised when a change of this file changes what a
    // row holds, so that rows computed before are stale.
    constexpr int Revision = 7;
    return "rev=" + std::to_string(Revision) + " thumb=" + std::to_string(options.ThumbWidth) +
           "x" + std::to_string(options.ThumbHeight) + " box=" + Number(options.BoxGrowth) +
           " seeds=" + std::to_string(options.EquilibriumSeeds) +
           " lyap-rtol=" + Number(options.LyapunovRelTol) +
           " lyap-intervals=" + std::to_string(options.LyapunovIntervals) +
           " undecided-growth=" + std::to_string(UndecidedRunGrowth) +
           " period-window=" + Number(options.PeriodWindow) +
           " work=" + std::to_string(options.WorkLimit);
}

std::string AtlasProgramVersion()
{
    return DOVEV_VERSION;
}

namespace {

// Whether the largest exponent is above zero but within its error of it (see UndecidedRunGrowth).
bool LargestUndecided(const TLyapunovSpectrum& result)
{
    double scale = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < result.Exponents.size(); ++k) {
        scale = std::max(scale, std::fabs(result.Exponents[k]));
        if (result.Exponents[k] > result.Exponents[largest])
            largest = k;
    }
    if (result.Exponents.empty() || result.Decaying[largest] || result.Exponents[largest] <= 0)
        return false;
    return result.Exponents[largest] <=
           ExponentZeroMargin(ErrorsApart * result.Errors[largest], scale, result.Time);
}

}  // namespace

TSpectrumFinding ComputeLyapunovSpectrum(const TDynSys& sys, const TCompiledSystem& compiled,
                                         const TAtlasOptions& options, TAtlasRow& row,
                                         std::stop_token stop)
{
    TSpectrumOptions run = ExponentRun(sys, options);
    row.Spectrum.reset();
    row.Dimension.reset();
    row.SpectrumMethod = "qr variational " + RunText(run);
    const auto without = [&](const std::string& why) {
        row.SpectrumMethod += " not computed: " + why;
        LargestExponent(sys, compiled, options, row, stop);
        return TSpectrumFinding{};
    };
    if (run.Intervals < 1)
        return without("no interval to measure");
    // A stiff system (one whose file asks for an implicit method) is left to the two
    // trajectories: its n tangent vectors at the atlas's tolerance take minutes where the rest of
    // the catalogue takes seconds, and a budget in seconds would make the atlas depend on the
    // machine.
    if (run.Integrator.Method != TMethod::Erk)
        return without("a stiff system (implicit method)");
    row.SpectrumMethod += " integrator=extrapolation";
    const std::optional<TCompiledJacobian> jacobian = CompileJacobian(sys);
    if (!jacobian)
        return without("the equations have no exact derivatives");
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    TLyapunovSpectrum result = LyapunovSpectrum(compiled, *jacobian, y0, run, stop);
    if (result.Kind == TLyapunovSpectrum::Done && LargestUndecided(result)) {
        run.Intervals *= UndecidedRunGrowth;
        row.SpectrumMethod = "qr variational " + RunText(run) + " integrator=extrapolation";
        result = LyapunovSpectrum(compiled, *jacobian, y0, run, stop);
    }
    if (result.Kind == TLyapunovSpectrum::Stopped)
        return {};
    const bool finite = std::all_of(result.Exponents.begin(), result.Exponents.end(),
                                    [](double value) { return std::isfinite(value); }) &&
                        std::isfinite(result.Dimension);
    if (result.Kind != TLyapunovSpectrum::Done || !finite || result.Exponents.empty())
        return without(
            result.Kind == TLyapunovSpectrum::Failed ? result.Outcome.Message
            : result.Kind == TLyapunovSpectrum::BelowRounding
                ? std::string("the interval is below the resolution of X")
                : std::string("the tangent vectors outgrew the numbers or fell into their "
                              "rounding"));

    // Largest first, each with its own error, even where the run has not quite sorted them.
    std::vector<std::size_t> order(result.Exponents.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return result.Exponents[a] > result.Exponents[b];
    });
    TSpectrumFinding found;
    found.Time = result.Time;
    std::vector<TRunEstimate> estimates;
    for (const std::size_t k : order) {
        estimates.push_back({result.Exponents[k], result.Errors[k], result.Decaying[k]});
        const double measured = result.History.back().Exponents[k];
        found.DecayFrom.push_back(result.Decaying[k] ? (measured < 0 ? -1 : 1) : 0);
    }
    // A non-autonomous system is a flow in (X, Y1..Yn): the direction of X, which neither
    // grows nor shrinks, adds the exponent 0 exactly (its Jacobian is block-triangular), and
    // the dimension is that of the set in that space. With it, a driven oscillator's torus
    // and its locked cycle are told as those of an autonomous flow.
    if (!IsAutonomous(sys)) {
        const auto at = std::find_if(estimates.begin(), estimates.end(),
                                     [](const TRunEstimate& e) { return e.Value < 0; });
        found.TimeDirection = static_cast<int>(at - estimates.begin());
        found.DecayFrom.insert(found.DecayFrom.begin() + found.TimeDirection, 0);
        estimates.insert(at, TRunEstimate{});
        row.SpectrumMethod += " " + std::string(TimeDirectionText);
    }
    std::string errors;
    for (const TRunEstimate& e : estimates) {
        found.Exponents.push_back(e.Value);
        found.Errors.push_back(e.Error);
        errors += (errors.empty() ? "" : ",") + ErrorText(e.Error) + (e.Decaying ? "~0" : "");
    }
    const TDimensionEstimate dimension = KaplanYorkeEstimate(estimates);
    row.Spectrum = found.Exponents;
    row.Dimension = dimension.Value;
    row.SpectrumMethod += " errors=" + errors + " dimension-error=" + ErrorText(dimension.Error) +
                          " batches=" + std::to_string(SpectrumBatches);
    row.Lambda1 = found.Exponents.front();
    row.Lambda1Method = "qr spectrum " + RunText(run) +
                        " integrator=extrapolation error=" + ErrorText(found.Errors.front());
    return found;
}

namespace {

// Whether nearby orbits neither approach nor leave a periodic one: its second exponent is zero
// too (the first is the direction along the orbit). Empty without a spectrum.
std::optional<bool> NeighboursStayNear(const TSpectrumFinding& spectrum)
{
    if (spectrum.Exponents.size() < 2)
        return std::nullopt;
    // Not negative: along a periodic orbit that the orbit keeps returning to, an estimate a
    // little above zero is a neutral direction's noise (a conservative lattice's), not orbits
    // winding onto it.
    return SignOf(spectrum, 1) != TSign::Negative;
}

// A periodic orbit: a limit cycle when it is isolated, a closed orbit when it is one of a family
// (a conservative system's), isolation unchecked without a spectrum.
void PeriodicOrbit(const TSpectrumFinding& spectrum, TAtlasRow& row)
{
    const std::optional<bool> neutral = NeighboursStayNear(spectrum);
    row.Kind =
        neutral.value_or(false) ? TAttractorKind::akClosedOrbit : TAttractorKind::akLimitCycle;
    if (!neutral)
        row.KindMethod += " (isolation not checked: no spectrum)";
}

}  // namespace

// The kind, decided in this order:
// - the default orbit broke down: unbounded when it ran away first (RanAway), otherwise failed
//   with the solver's message; a completed orbit that ran away is unbounded too;
// - the default orbit continued over three more intervals (ContinueOrbit): unbounded when a
//   variable keeps growing (GrowingVariables, named in the row's method);
// - after the file's whole interval as transient (integrated again at the spectrum's tolerance),
//   the returns to a section over PeriodWindow intervals (analysis/period.h, its own thresholds
//   and error): a fixed point, or a periodic orbit with the period found;
// - neither: a fixed point when the continuation closes in on a point (ClosingInOnAPoint);
// - otherwise by the spectrum, each exponent's sign told by SignOf: the largest positive is
//   chaos; the largest and the second zero is a quasi-periodic torus (of order 3 or more, the
//   direction of X counted for a non-autonomous system) or, in the plane, a closed orbit; the
//   largest alone zero a limit cycle whose returns had not settled within the window (no period
//   given), unless that zero is the direction of X of a non-autonomous system whose exponents of
//   Y are all negative or decay to zero from below (ContractsAlongY): then, as the largest
//   negative, a fixed point not yet reached; likewise a fixed point when that zero lies along
//   non-isolated equilibria (the row's types) and the other exponents are negative. Without a
//   spectrum the kind stays not computed, with the reason.
// A periodic orbit is a limit cycle when its second exponent is negative, so that nearby orbits
// wind onto it, and a closed orbit otherwise (zero, or above zero within noise): nearby orbits
// are closed too, as around a centre or on a level set of a conserved quantity.
void ClassifyAttractingSet(const TDynSys& sys, const TCompiledSystem& compiled, const TOrbit& orbit,
                           const TSpectrumFinding& spectrum, const TAtlasOptions& options,
                           TAtlasRow& row, std::stop_token stop)
{
    row.Period.reset();
    row.KindMethod.clear();
    const std::string growth =
        "growth>" + Number(BlowUpGrowth) + " breakdown>" + Number(BreakdownGrowth);
    if (RanAway(sys, orbit)) {
        row.Kind = TAttractorKind::akUnbounded;
        row.KindMethod =
            "default orbit " + growth +
            (orbit.Outcome.Kind == TSolveOutcome::soDone ? std::string()
                                                         : ": " + orbit.Outcome.Message);
        return;
    }
    if (orbit.Outcome.Kind != TSolveOutcome::soDone) {
        Fail(row, orbit.Outcome.Message);
        return;
    }
    const TContinuation continued = ContinueOrbit(sys, orbit, stop);
    if (stop.stop_requested()) {
        row.Kind = TAttractorKind::akNotComputed;
        return;
    }
    const std::string stretches =
        " continued=3*interval growth-per-doubling>=" + Number(GrowthPerDoubling) +
        " shrink<=" + Number(ShrinkRatio) + " ratio-slack=" + Number(RatioSlack) +
        (continued.Problem.empty() ? std::string()
                                   : " (continuation failed: " + continued.Problem + ")");
    const std::vector<std::size_t> growing = GrowingVariables(sys, continued);
    if (!growing.empty()) {
        row.Kind = TAttractorKind::akUnbounded;
        row.KindMethod = "default orbit " + growth + stretches + " grows=" + VariableList(growing);
        return;
    }
    const double span = sys.X1 - sys.X0;
    const TSpectrumOptions run = ExponentRun(sys, options);
    // The file's interval as transient again, integrated as the period is measured, so that the
    // period's error counts the drift of a neutral orbit over it.
    TPeriodOptions period;
    period.X0 = sys.X0;
    period.Skip = span;
    period.Window = options.PeriodWindow * span;
    period.Integrator = run.Integrator;
    row.KindMethod = "sections rtol=" + Number(period.Integrator.RelTol) +
                     " transient=" + Number(span) + " window=" + Number(period.Window) +
                     " state-tol=" + Number(period.StateTol) +
                     " period-tol=" + Number(period.PeriodTol) +
                     " cycles=" + std::to_string(period.Cycles) + " " + growth + stretches;
    if (!(period.Window > 0) || !std::isfinite(period.Window) ||
        orbit.Last.size() != static_cast<std::size_t>(sys.EqCount)) {
        row.Kind = TAttractorKind::akNotComputed;
        row.KindMethod += " not computed: no interval to look at";
        return;
    }
    const std::vector<double> start(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    const TAttractor found = AttractingSet(compiled, start, period, {}, stop);
    switch (found.Kind) {
    case TAttractor::Stopped:
        row.Kind = TAttractorKind::akNotComputed;
        return;
    case TAttractor::Failed:
        // The default orbit itself went well: a system defined only up to its X1 (a singular
        // point just beyond) is still told by its spectrum.
        row.KindMethod += " (sections beyond the interval failed: " +
                          (found.Problem.empty() ? found.Outcome.Message : found.Problem) + ")";
        break;
    case TAttractor::FixedPoint:
        row.Kind = TAttractorKind::akFixedPoint;
        return;
    case TAttractor::Periodic:
        row.Period = found.Period;
        row.KindMethod +=
            " period-error=" + Number(found.PeriodError) + " loops=" + std::to_string(found.Loops);
        PeriodicOrbit(spectrum, row);
        return;
    case TAttractor::Neither:
        break;
    }
    if (ClosingInOnAPoint(continued)) {
        row.Kind = TAttractorKind::akFixedPoint;
        row.KindMethod += " (ranges shrinking: closing in on a point, not settled within the "
                          "window)";
        return;
    }
    if (spectrum.Exponents.empty()) {
        row.Kind = TAttractorKind::akNotComputed;
        row.KindMethod += " not computed: neither fixed nor periodic, and no spectrum to tell";
        return;
    }
    const std::string signs = " by spectrum errors-apart=" + Number(ErrorsApart) +
                              " scale-resolution=" + Number(ExponentScaleResolution);
    row.KindMethod += signs;
    switch (SignOf(spectrum, 0)) {
    case TSign::Positive:
        row.Kind = TAttractorKind::akChaotic;
        return;
    case TSign::Negative:
        row.Kind = TAttractorKind::akFixedPoint;
        row.KindMethod += " (not settled within the window)";
        return;
    case TSign::Zero:
        break;
    }
    // The zero is only the direction of X while every exponent of Y is negative: the solutions
    // close in on one another, following the drive, as they would on a fixed point; no period
    // was found, so the drive is not periodic or the response has not yet settled.
    if (spectrum.TimeDirection >= 0 && ContractsAlongY(spectrum)) {
        row.Kind = TAttractorKind::akFixedPoint;
        row.KindMethod += " (every exponent of Y negative, not settled within the window)";
        return;
    }
    // Likewise when the equilibria are not isolated and every other exponent is negative: the
    // zero is the direction along the curve or surface of them, and the solutions close in on
    // one of its points (a ring of couplings Yi' = Y(i+1) - Yi on the point of its mean).
    if (spectrum.TimeDirection < 0 && SignOf(spectrum, 1) == TSign::Negative &&
        std::count(row.EquilibriumTypes.begin(), row.EquilibriumTypes.end(),
                   EquilibriumTypeName(TEquilibriumType::NonIsolated)) > 0) {
        row.Kind = TAttractorKind::akFixedPoint;
        row.KindMethod += " (the zero exponent lies along non-isolated equilibria, the others "
                          "negative: closing in on one of them)";
        return;
    }
    // A torus needs a third dimension: in the plane two zero exponents are a closed orbit of a
    // conservative system.
    const bool secondZero = NeighboursStayNear(spectrum).value_or(false);
    if (spectrum.Exponents.size() >= 3 && secondZero) {
        row.Kind = TAttractorKind::akQuasiPeriodic;
    } else {
        row.Kind = secondZero ? TAttractorKind::akClosedOrbit : TAttractorKind::akLimitCycle;
        row.KindMethod += " (returns not settled within the window: no period)";
    }
}

namespace {

// AnalyseSystem without its bound on the work: `stop` is the bound's token.
TAtlasRow AnalyseRow(const std::string& root, const std::string& relPath,
                     const TAtlasOptions& options, const std::string& thumbDir,
                     const TThumbnailWriter& thumbnail, std::stop_token stop)
{
    TAtlasRow row;
    row.Path = relPath;
    row.Version = AtlasProgramVersion();
    row.Settings = AtlasSettingsText(options);
    try {
        platform::ReadFailure why = platform::ReadFailure::None;
        const std::optional<std::string> bytes =
            platform::ReadFileBytes(SystemFilePath(root, relPath), MaxEqnFileSize, &why);
        if (!bytes) {
            Fail(row, std::string(ReadResultText(ReadCodeOf(why))));
            return row;
        }
        row.Hash = HashBytes(*bytes);
        TDynSys sys;
        TEqnReadDetail detail;
        const std::uint8_t code = ReadEqnBytes(*bytes, sys, nullptr, &detail);
        if (code != rcOk && code != rcBadTail) {
            Fail(row, ReadResultMessage(code, detail));
            return row;
        }
        row.Title = platform::OemToUtf8(std::string(sys.Title));
        row.Order = sys.EqCount;
        const std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
        if (!compiled) {
            Fail(row, "Ошибка в правых частях уравнений");
            return row;
        }
        TPortrait portrait;
        const TOrbit orbit = RunOrbit(sys, portrait, stop);
        if (stop.stop_requested())
            return row;
        if (thumbnail && !thumbDir.empty() && !portrait.X.empty()) {
            const std::string name = ThumbnailNameOf(relPath);
            if (thumbnail(portrait, options.ThumbWidth, options.ThumbHeight,
                          SystemFilePath(thumbDir, name)))
                row.Thumbnail = name;
        }
        FindRowEquilibria(sys, *compiled, orbit, options, row, stop);
        if (orbit.Outcome.Kind != TSolveOutcome::soDone) {
            ClassifyAttractingSet(sys, *compiled, orbit, {}, options, row, stop);
            row.Lambda1Method = "not computed: the default orbit failed";
            return row;
        }
        const TSpectrumFinding spectrum =
            ComputeLyapunovSpectrum(sys, *compiled, options, row, stop);
        if (stop.stop_requested())
            return row;
        ClassifyAttractingSet(sys, *compiled, orbit, spectrum, options, row, stop);
    } catch (const std::exception& error) {
        Fail(row, error.what());
    } catch (...) {
        Fail(row, "internal error");
    }
    return row;
}

}  // namespace

TAtlasRow AnalyseSystem(const std::string& root, const std::string& relPath,
                        const TAtlasOptions& options, const std::string& thumbDir,
                        const TThumbnailWriter& thumbnail, std::stop_token stop)
{
    TWorkBudget budget(options.WorkLimit, stop);
    TAtlasRow row;
    {
        const TWorkScope charged(budget);
        row = AnalyseRow(root, relPath, options, thumbDir, thumbnail, budget.Token());
    }
    // Whatever the analyses found before the bound is not the whole row.
    if (budget.Exceeded() && !stop.stop_requested())
        Fail(row, "the work bound was reached: " + std::to_string(budget.Limit()) +
                      " evaluations of the right-hand sides");
    return row;
}

std::vector<std::string> CatalogueSystems(const std::string& root,
                                          std::vector<std::string>* unreadable)
{
    std::vector<std::string> found;
    // Folders by their relative path; a symbolic link to a folder is not followed, so that a
    // link back up cannot make the walk endless.
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string rel = pending.back();
        pending.pop_back();
        const platform::DirListing listing = platform::ListDirectory(SystemFilePath(root, rel));
        if (!listing.ok && unreadable)
            unreadable->push_back(rel);
        for (const platform::DirEntry& entry : listing.entries) {
            const std::string path = rel.empty() ? entry.name : rel + "/" + entry.name;
            if (entry.isDir && !entry.isSymlink)
                pending.push_back(path);
            else if (entry.isFile && platform::HasExtensionCI(entry.name, "EQN"))
                found.push_back(path);
        }
    }
    std::sort(found.begin(), found.end());
    if (unreadable)
        std::sort(unreadable->begin(), unreadable->end());
    return found;
}

bool RowIsCurrent(const TAtlasRow& row, const std::string& hash, const std::string& settings,
                  const std::string& thumbDir)
{
    return !hash.empty() && row.Hash == hash && row.Settings == settings &&
           row.Version == AtlasProgramVersion() &&
           (row.Thumbnail.empty() || platform::FileExists(SystemFilePath(thumbDir, row.Thumbnail)));
}

namespace {

// Moves the old rows whose file lies in one of the `unreadable` folders into `rows`, in the
// order of their paths.
void KeepRowsOfUnreadFolders(const std::vector<std::string>& unreadable,
                             std::map<std::string, TAtlasRow>& oldRows,
                             std::vector<TAtlasRow>& rows)
{
    if (unreadable.empty())
        return;
    const auto inUnreadable = [&unreadable](const std::string& path) {
        return std::any_of(unreadable.begin(), unreadable.end(), [&path](const std::string& dir) {
            return dir.empty() || path.starts_with(dir + "/");
        });
    };
    for (auto it = oldRows.begin(); it != oldRows.end();) {
        if (inUnreadable(it->first)) {
            rows.push_back(std::move(it->second));
            it = oldRows.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(rows.begin(), rows.end(),
              [](const TAtlasRow& a, const TAtlasRow& b) { return a.Path < b.Path; });
}

std::string FileHash(const std::string& root, const std::string& relPath)
{
    const std::optional<std::string> bytes =
        platform::ReadFileBytes(SystemFilePath(root, relPath), MaxEqnFileSize);
    return bytes ? HashBytes(*bytes) : std::string();
}

}  // namespace

TAtlasStatus AtlasStatus(const std::string& root, const std::string& atlasPath,
                         const TAtlasOptions& options)
{
    TAtlasStatus status;
    const TAtlasRead read = ReadAtlasFile(atlasPath, &status.Missing);
    if (!read.Ok)
        status.Error = read.Error;
    const std::vector<std::string> systems = CatalogueSystems(root);
    status.Systems = static_cast<int>(systems.size());
    std::map<std::string, const TAtlasRow*> byPath;
    for (const TAtlasRow& row : read.Rows)
        byPath[row.Path] = &row;
    const std::string settings = AtlasSettingsText(options);
    const std::string thumbDir = ThumbnailDirOf(atlasPath);
    for (const std::string& path : systems) {
        const auto it = byPath.find(path);
        if (it == byPath.end()) {
            ++status.Absent;
            continue;
        }
        if (RowIsCurrent(*it->second, FileHash(root, path), settings, thumbDir))
            ++status.Current;
        byPath.erase(it);
    }
    status.Extra = static_cast<int>(byPath.size());
    return status;
}

TAtlasUpdate UpdateAtlas(const std::string& root, const std::string& atlasPath,
                         const TAtlasOptions& options, int threads,
                         const TThumbnailWriter& thumbnail, const TAtlasProgressFn& progress,
                         std::stop_token stop, TAnalyseFn analyse,
                         const TThreadStarter& startThread)
{
    TAtlasUpdate update;
    // Asked before any work: hours of computing must not end in "cannot write".
    update.Error = AtlasWriteProblem(atlasPath);
    if (!update.Error.empty())
        return update;
    const TAtlasRead old =
        LinkLeadsOut(atlasPath) ? TAtlasRead{true, {}, false, {}} : ReadAtlasFile(atlasPath);
    if (old.Newer) {
        update.Error = atlasPath + ": " + old.Error + "; not overwritten";
        return update;
    }
    // A damaged file is computed afresh as a whole: the atlas is derived data.
    if (!old.Ok)
        update.Discarded = atlasPath + ": " + old.Error;
    const std::string thumbDir = ThumbnailDirOf(atlasPath);
    PrepareThumbnailDir(thumbDir);
    if (!analyse)
        analyse = [&](const std::string& relPath, std::stop_token token) {
            return AnalyseSystem(root, relPath, options, thumbDir, thumbnail, token);
        };

    std::map<std::string, TAtlasRow> oldRows;
    for (const TAtlasRow& row : old.Rows)
        oldRows.emplace(row.Path, row);

    const std::vector<std::string> systems = CatalogueSystems(root, &update.Unreadable);
    const std::string settings = AtlasSettingsText(options);
    std::vector<std::optional<TAtlasRow>> rows(systems.size());
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const auto it = oldRows.find(systems[i]);
        if (it != oldRows.end() &&
            RowIsCurrent(it->second, FileHash(root, systems[i]), settings, thumbDir)) {
            rows[i] = it->second;
            ++update.Reused;
        } else {
            todo.push_back(i);
        }
    }

    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    int done = 0;
    const auto work = [&] {
        for (;;) {
            if (stop.stop_requested())
                return;
            const std::size_t k = next.fetch_add(1);
            if (k >= todo.size())
                return;
            const std::size_t i = todo[k];
            TAtlasRow row;
            try {
                row = analyse(systems[i], stop);
            } catch (const std::exception& error) {
                row = TAtlasRow{};
                row.Path = systems[i];
                row.Version = AtlasProgramVersion();
                row.Settings = settings;
                Fail(row, error.what());
            }
            // A row cut short by a stop is not a result: the old one stays.
            if (stop.stop_requested())
                return;
            const std::lock_guard lock(mutex);
            const bool failed = row.Kind == TAttractorKind::akFailed;
            update.Failed += failed ? 1 : 0;
            ++update.Computed;
            rows[i] = std::move(row);
            ++done;
            if (progress)
                progress({done, static_cast<int>(todo.size()), systems[i], failed});
        }
    };
    update.ThreadsAsked = std::clamp(threads, 1, std::max(1, static_cast<int>(todo.size())));
    update.Threads = RunOnThreads(update.ThreadsAsked, work, startThread);
    update.Stopped = stop.stop_requested() && done < static_cast<int>(todo.size());

    for (std::size_t i = 0; i < systems.size(); ++i) {
        if (!rows[i]) {
            const auto it = oldRows.find(systems[i]);
            if (it != oldRows.end())
                rows[i] = it->second;
        }
        if (rows[i]) {
            oldRows.erase(systems[i]);
            update.Rows.push_back(std::move(*rows[i]));
        }
    }
    // The rows of systems in folders that could not be read stay: nothing says they are gone.
    KeepRowsOfUnreadFolders(update.Unreadable, oldRows, update.Rows);
    // The pictures of systems that are gone go with them.
    for (const auto& [path, row] : oldRows) {
        ++update.Removed;
        if (IsThumbnailName(row.Thumbnail))
            platform::DeleteFileAt(SystemFilePath(thumbDir, row.Thumbnail));
    }
    update.Written = WriteAtlasFile(atlasPath, update.Rows);
    if (!update.Written)
        update.Error = "cannot write " + atlasPath;
    return update;
}

}  // namespace dovev
