// The full Lyapunov spectrum of Lorenz's system (σ = 10, ρ = 28, β = 8/3):
// T = 4000 after a transient of 100, an orthonormalisation every unit of X,
// tolerance 1e-9. Target: under 200 ms. Against the same method written by
// hand in C++ on the same integrator (lorenz_spectrum_cpp.h). A result off
// the published spectrum (0.9056, 0, -14.5723; sum -13.6667) fails the
// benchmark.
//   build/bin/bench_spectrum

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "failing.h"
#include "lorenz_spectrum_cpp.h"
#include "solver/compiledsys.h"
#include "solver/jacobian.h"
#include "solver/lyapunovspectrum.h"
#include "solver_systems.h"

using namespace dovev;

namespace {

constexpr double Skip = 100, Every = 1, RelTol = 1e-9;
constexpr long Intervals = 4000;

bool Plausible(double first, double sum)
{
    return std::abs(sum + (10 + 1 + 8.0 / 3)) < 1e-3 && std::abs(first - 0.9056) < 0.05;
}

void BM_LorenzSpectrum(benchmark::State& state)
{
    const TDynSys lorenz = bench::LorenzSystem();
    const std::optional<TCompiledSystem> sys = TCompiledSystem::Compile(lorenz);
    const std::optional<TCompiledJacobian> jacobian = CompileJacobian(lorenz);
    if (!sys || !jacobian)
        return bench::Fail(state, "Lorenz's system does not compile");
    TSpectrumOptions options;
    options.Skip = Skip;
    options.Every = Every;
    options.Intervals = Intervals;
    options.Integrator.RelTol = RelTol;
    const std::vector<double> y0(lorenz.Y0.begin(), lorenz.Y0.begin() + 3);
    for (auto _ : state) {
        const TLyapunovSpectrum r = LyapunovSpectrum(*sys, *jacobian, y0, options);
        if (r.Kind != TLyapunovSpectrum::Done)
            return bench::Fail(state, "the spectrum failed");
        if (!Plausible(r.Exponents[0], r.Sum))
            return bench::Fail(state, "the spectrum is off the published one");
        state.counters["lambda1"] = r.Exponents[0];
        state.counters["lambda3"] = r.Exponents[2];
    }
}
BENCHMARK(BM_LorenzSpectrum)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LorenzSpectrumCpp(benchmark::State& state)
{
    for (auto _ : state) {
        const TDynSys lorenz = bench::LorenzSystem();
        const bench::TLorenzSpectrumCpp r = bench::LorenzSpectrumCpp(
            {lorenz.C[1], lorenz.C[2], lorenz.C[3]}, {lorenz.Y0[1], lorenz.Y0[2], lorenz.Y0[3]},
            Skip, Every, Intervals, RelTol);
        if (!r.Ok)
            return bench::Fail(state, "the hand-written spectrum failed");
        if (!Plausible(r.Exponents[0], r.Exponents[0] + r.Exponents[1] + r.Exponents[2]))
            return bench::Fail(state, "the hand-written spectrum is off the published one");
        state.counters["lambda1"] = r.Exponents[0];
        state.counters["lambda3"] = r.Exponents[2];
    }
}
BENCHMARK(BM_LorenzSpectrumCpp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

DOVEV_BENCHMARK_MAIN();
