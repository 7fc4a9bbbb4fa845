// dovev-cli lyapunov: the largest Lyapunov exponent of a system, estimated by
// Benettin's method with two trajectories. A reference trajectory and a copy
// displaced by d0 are integrated side by side with the same settings (one at
// a time, as a doubled system may exceed the solver's 25 equations); after
// every renormalisation interval tau the distance d between them is
// measured, log(d/d0) is summed, and the copy is pulled back along the same
// direction to the distance d0. The exponent is the sum over the time
// measured. A transient is integrated first so that the measurement starts
// on the attractor.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "commands.h"
#include "solver/compiledsys.h"
#include "solver/integrate.h"
#include "sysdesc/dynsys.h"

namespace dovev::cli {

namespace {

struct TLyapunovSettings {
    double Skip = -1;  // transient; < 0: a tenth of the interval
    double Time = -1;  // time measured; < 0: the rest of the interval
    double Every = 1;  // renormalisation interval tau
    double Distance = 1e-6;
    double RelTol = 1e-10;
};

// Each renormalisation interval integrates two trajectories: ten million of
// them are hours of work, and far more than an estimate needs.
constexpr double MaxIntervals = 1e7;

std::optional<std::vector<double>> Advance(const TRhs& rhs, std::vector<double> y, double from,
                                           double to, const TSolveOptions& base,
                                           TSolveOutcome& outcome)
{
    TSolveOptions options = base;
    options.X0 = from;
    options.X1 = to;
    options.OutputStep = to - from;
    options.InitialStep = 0;
    outcome = IntegrateRhs(rhs, y, options, [&](double, std::span<const double> point) {
        y.assign(point.begin(), point.end());
        return true;
    });
    if (outcome.Kind != TSolveOutcome::soDone)
        return std::nullopt;
    return y;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (b[i] - a[i]) * (b[i] - a[i]);
    return std::sqrt(sum);
}

}  // namespace

int RunLyapunov(const Args& args, std::ostream& out, std::ostream& err)
{
    TLyapunovSettings settings;
    std::optional<double> skip, time, every;
    const std::array<TNumberOption, 3> options{{
        {"--skip", TNumberKind::NonNegative, &skip},
        {"--time", TNumberKind::Positive, &time},
        {"--every", TNumberKind::Positive, &every},
    }};
    std::vector<std::string> files;
    if (const std::string problem = ParseNumberOptions(args, options, files); !problem.empty())
        return Usage(err, "lyapunov: " + problem);
    if (files.size() != 1)
        return Usage(err, "lyapunov needs one FILE");
    const std::string& file = files.front();
    settings.Skip = skip.value_or(settings.Skip);
    settings.Time = time.value_or(settings.Time);
    settings.Every = every.value_or(settings.Every);

    TDynSys sys;
    if (!ReadSystemArg(file, sys, err))
        return 1;
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    if (!compiled) {
        err << "dovev-cli: " << file << ": the equations do not compile\n";
        return 1;
    }
    const int n = sys.EqCount;
    const double span = sys.X1 - sys.X0;
    const double skipped = settings.Skip >= 0 ? settings.Skip : span / 10;
    const double measured = settings.Time > 0 ? settings.Time : span - skipped;
    if (!(span > 0) || !std::isfinite(span) || !(measured >= settings.Every)) {
        err << "dovev-cli: " << file << ": the time measured is shorter than one interval\n";
        return 1;
    }
    const double intervals = std::floor(measured / settings.Every);
    if (!(intervals <= MaxIntervals)) {
        err << "dovev-cli: " << file << ": " << measured << " / " << settings.Every
            << " is more than 10^7 renormalisation intervals\n";
        return 1;
    }
    const long steps = static_cast<long>(intervals);

    const TRhs single{n,
                      [](void* c, double x, const double* y, double* dy) {
                          return static_cast<TCompiledSystem*>(c)->Evaluate(x, y, dy);
                      },
                      &*compiled};
    TSolveOptions base = DefaultSolveOptions(sys);
    base.RelTol = std::min(base.RelTol, settings.RelTol);

    TSolveOutcome outcome;
    std::vector<double> y(sys.Y0.begin(), sys.Y0.begin() + n);
    double x = sys.X0;
    if (skipped > 0) {
        auto settled = Advance(single, y, x, x + skipped, base, outcome);
        if (!settled) {
            err << "dovev-cli: " << file << ": " << SolveMessage(outcome, Tr) << "\n";
            return 1;
        }
        y = *settled;
        x += skipped;
    }
    // The first displacement along the diagonal, scaled to the state's size.
    double scale = 0;
    for (double v : y)
        scale = std::max(scale, std::abs(v));
    const double d0 = settings.Distance * std::max(1.0, scale);
    std::vector<double> copy(y);
    for (double& v : copy)
        v += d0 / std::sqrt(double(n));
    double sum = 0;
    for (long k = 0; k < steps; ++k) {
        if (!(x + settings.Every > x)) {  // X so large that the interval is lost in rounding
            err << "dovev-cli: " << file << ": --every is below the resolution of X at " << x
                << "\n";
            return 1;
        }
        auto ref = Advance(single, y, x, x + settings.Every, base, outcome);
        auto moved =
            ref ? Advance(single, copy, x, x + settings.Every, base, outcome) : std::nullopt;
        if (!moved) {
            err << "dovev-cli: " << file << ": " << SolveMessage(outcome, Tr) << "\n";
            return 1;
        }
        y = *ref;
        x += settings.Every;
        const double d = Distance(y, *moved);
        if (!(d > 0) || !std::isfinite(d)) {
            err << "dovev-cli: " << file << ": the two trajectories met or parted for good\n";
            return 1;
        }
        sum += std::log(d / d0);
        for (int i = 0; i < n; ++i)
            copy[i] = y[i] + ((*moved)[i] - y[i]) * d0 / d;
    }
    out.precision(6);
    out << file << '\t' << sum / (double(steps) * settings.Every) << '\t'
        << double(steps) * settings.Every << '\n';
    return 0;
}

}  // namespace dovev::cli
