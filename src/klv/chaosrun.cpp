/*
 * Derives the options of the period search and of the Lyapunov spectrum from a system's interval
 * X0..X1 and its default solve options. Both go through IntegratorOf, which tightens the
 * tolerance. Each builder rejects an empty or non-finite interval and gives a Russian message
 * through `error`.
 */
#include "klv/chaosrun.h"

#include <algorithm>
#include <cmath>

#include "solver/integrate.h"

namespace dovev {

namespace {

// The period and the spectrum are good to the integration's tolerance: at least ChaosRelTol.
TIntegratorOptions IntegratorOf(const TDynSys& sys)
{
    TIntegratorOptions options = PanelIntegratorOptions(sys);
    // The tolerance is only ever tightened: a default of 1e-6 becomes 1e-10, while 1e-12 stays.
    options.RelTol = std::min(options.RelTol, ChaosRelTol);
    return options;
}

}  // namespace

TIntegratorOptions PanelIntegratorOptions(const TDynSys& sys)
{
    // Only the method, tolerance and first step are copied; every other integrator setting keeps
    // its default.
    const TSolveOptions defaults = DefaultSolveOptions(sys);
    TIntegratorOptions options;
    options.Method = defaults.Method;
    options.RelTol = defaults.RelTol;
    options.InitialStep = defaults.InitialStep;
    return options;
}

std::optional<TPeriodOptions> WindowPeriodOptions(const TDynSys& sys, std::string& error)
{
    const double interval = sys.X1 - sys.X0;
    // Written as !(interval > 0) so that a NaN interval is rejected as well as zero or negative
    // ones.
    if (!(interval > 0) || !std::isfinite(interval)) {
        error = "Интервал X0 .. X1 пуст";
        return std::nullopt;
    }
    TPeriodOptions options;
    options.X0 = sys.X0;
    // X0 = 0 and X1 = 100 give a transient over 0..100, then a look at 100..200.
    options.Skip = interval;
    options.Window = interval;
    options.Integrator = IntegratorOf(sys);
    return options;
}

std::optional<TSpectrumOptions> WindowSpectrumOptions(const TDynSys& sys, std::string& error)
{
    const double interval = sys.X1 - sys.X0;
    // X0 = 0 and X1 = 100 give a skip of 10 and 90 to measure; with a step of 1 that is 90
    // intervals.
    const double skip = interval / 10;
    const double measured = interval - skip;
    TSpectrumOptions options;
    if (!(interval > 0) || !std::isfinite(interval) || !(measured >= options.Every)) {
        error = "Измеряемое время короче одного шага перенормировки";
        return std::nullopt;
    }
    const double intervals = std::floor(measured / options.Every);
    // The negated test also rejects a NaN count.
    if (!(intervals <= MaxSpectrumIntervals)) {
        error = "Слишком много шагов перенормировки (больше 10^7)";
        return std::nullopt;
    }
    options.X0 = sys.X0;
    options.Skip = skip;
    options.Intervals = static_cast<long>(intervals);
    options.Integrator = IntegratorOf(sys);
    return options;
}

}  // namespace dovev
