#include "solver/lyapunov.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dovev {

namespace {

double Distance(std::span<const double> a, std::span<const double> b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (b[i] - a[i]) * (b[i] - a[i]);
    return std::sqrt(sum);
}

TLyapunovResult Ended(const TAdvance& advance)
{
    TLyapunovResult result;
    result.Kind =
        advance.Kind == TAdvance::Stopped ? TLyapunovResult::Stopped : TLyapunovResult::Failed;
    result.X = advance.X;
    result.Outcome = advance.Outcome;
    return result;
}

}  // namespace

TLyapunovResult LargestLyapunovExponent(const TCompiledSystem& sys, std::span<const double> y0,
                                        const TLyapunovOptions& options, std::stop_token stop)
{
    const int n = sys.EqCount();
    TIntegrator reference(sys, options.Integrator);
    TIntegrator moved(sys, options.Integrator);
    double x = options.X0;
    if (const TAdvance start = reference.Reset(x, y0); start.Kind != TAdvance::Reached)
        return Ended(start);
    if (options.Skip > 0) {
        const TAdvance settled = reference.AdvanceTo(x + options.Skip, stop);
        if (settled.Kind != TAdvance::Reached)
            return Ended(settled);
        x = settled.X;
    }
    // The displacement is scaled to the state's size at the start of each interval: a fixed one
    // drowned in the integration error of a state that grew (Y' = 0.5 Y from 1 gave 87).
    const auto displacement = [&options](std::span<const double> state) {
        double scale = 0;
        for (const double v : state)
            scale = std::max(scale, std::abs(v));
        return options.Distance * std::max(1.0, scale);
    };
    std::span<const double> y = reference.Y();
    double d0 = displacement(y);
    // The first displacement along the diagonal.
    std::vector<double> copy(y.begin(), y.end());
    for (double& v : copy)
        v += d0 / std::sqrt(double(n));

    std::vector<double> here(copy.size());
    double sum = 0;
    for (long k = 0; k < options.Intervals; ++k) {
        const double next = x + options.Every;
        if (!(next > x)) {
            TLyapunovResult result;
            result.Kind = TLyapunovResult::BelowRounding;
            result.X = x;
            return result;
        }
        // Both trajectories start each interval afresh from their points, so that they take
        // steps alike and their distance measures the flow rather than two different step
        // histories: with the reference running on alone, the small exponent of a conservative
        // flow fell with the time measured (0.037, 0.019, 0.010 over 250, 1000, 4000).
        here.assign(reference.Y().begin(), reference.Y().end());
        if (const TAdvance r = reference.Reset(x, here); r.Kind != TAdvance::Reached)
            return Ended(r);
        if (const TAdvance r = reference.AdvanceTo(next, stop); r.Kind != TAdvance::Reached)
            return Ended(r);
        TAdvance r = moved.Reset(x, copy);
        if (r.Kind == TAdvance::Reached)
            r = moved.AdvanceTo(next, stop);
        if (r.Kind != TAdvance::Reached)
            return Ended(r);
        x = next;
        const std::span<const double> a = reference.Y(), b = moved.Y();
        const double d = Distance(a, b);
        if (!(d > 0) || !std::isfinite(d)) {
            TLyapunovResult result;
            result.Kind = TLyapunovResult::Degenerate;
            result.X = x;
            return result;
        }
        sum += std::log(d / d0);
        const double next0 = displacement(a);
        for (int i = 0; i < n; ++i)
            copy[std::size_t(i)] =
                a[std::size_t(i)] + (b[std::size_t(i)] - a[std::size_t(i)]) * next0 / d;
        d0 = next0;
    }
    TLyapunovResult result;
    result.Time = double(options.Intervals) * options.Every;
    result.Exponent = sum / result.Time;
    result.X = x;
    return result;
}

}  // namespace dovev
