// The compiled right-hand sides against the same right-hand sides in C++,
// alone and inside the integrator. Target: evaluation at most 3x, Lorenz
// integrated 0..100 at tolerance 1e-9 at most 1.5x. And many short runs (as
// an orbit diagram or a Lyapunov estimate makes them) from a persistent
// integrator restarted with Reset, against a new integrator for each.

#include <benchmark/benchmark.h>

#include <vector>

#include "solver/compiledsys.h"
#include "solver/integrate.h"
#include "solver/integrator.h"
#include "solver_systems.h"

using namespace dovev;

namespace {

// Inputs that change from call to call, so that nothing is computed once.
template <typename Rhs>
void EvaluateLoop(benchmark::State& state, int n, Rhs rhs)
{
    std::vector<double> y(static_cast<std::size_t>(n), 1.0);
    std::vector<double> dy(static_cast<std::size_t>(n));
    double x = 0;
    for (auto _ : state) {
        y[0] += 1e-9;
        x += 1e-9;
        benchmark::DoNotOptimize(rhs(x, y.data(), dy.data()));
        benchmark::ClobberMemory();
    }
}

// Through a function pointer, as the integrator calls every right-hand side.
int (*volatile lorenzCpp)(void*, double, const double*, double*) = bench::LorenzCpp;
int (*volatile lorenz96Cpp)(void*, double, const double*, double*) = bench::Lorenz96Cpp;

void BM_LorenzRhsCompiled(benchmark::State& state)
{
    auto compiled = TCompiledSystem::Compile(bench::LorenzSystem());
    EvaluateLoop(state, 3, [&](double x, const double* y, double* dy) {
        return compiled->Evaluate(x, y, dy);
    });
}
BENCHMARK(BM_LorenzRhsCompiled);

void BM_LorenzRhsCpp(benchmark::State& state)
{
    bench::TLorenzParams p{10, 28, 8.0 / 3};
    auto fn = lorenzCpp;
    EvaluateLoop(state, 3, [&](double x, const double* y, double* dy) { return fn(&p, x, y, dy); });
}
BENCHMARK(BM_LorenzRhsCpp);

void BM_Lorenz96RhsCompiled(benchmark::State& state)
{
    auto compiled = TCompiledSystem::Compile(bench::Lorenz96System());
    EvaluateLoop(state, bench::Lorenz96Size, [&](double x, const double* y, double* dy) {
        return compiled->Evaluate(x, y, dy);
    });
}
BENCHMARK(BM_Lorenz96RhsCompiled);

void BM_Lorenz96RhsCpp(benchmark::State& state)
{
    double forcing = 8;
    auto fn = lorenz96Cpp;
    EvaluateLoop(state, bench::Lorenz96Size,
                 [&](double x, const double* y, double* dy) { return fn(&forcing, x, y, dy); });
}
BENCHMARK(BM_Lorenz96RhsCpp);

TSolveOptions LorenzOptions(const TDynSys& sys)
{
    TSolveOptions options = DefaultSolveOptions(sys);
    options.RelTol = 1e-9;
    return options;
}

void BM_LorenzIntegrateCompiled(benchmark::State& state)
{
    const TDynSys sys = bench::LorenzSystem();
    const TSolveOptions options = LorenzOptions(sys);
    for (auto _ : state) {
        double sum = 0;
        Integrate(sys, options, [&](double, std::span<const double> y) {
            sum += y[0];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LorenzIntegrateCompiled)->Unit(benchmark::kMillisecond);

void BM_LorenzIntegrateCpp(benchmark::State& state)
{
    const TDynSys sys = bench::LorenzSystem();
    const TSolveOptions options = LorenzOptions(sys);
    bench::TLorenzParams p{sys.C[1], sys.C[2], sys.C[3]};
    const TRhs rhs{3, bench::LorenzCpp, &p};
    const std::vector<double> y0{sys.Y0[1], sys.Y0[2], sys.Y0[3]};
    for (auto _ : state) {
        double sum = 0;
        IntegrateRhs(rhs, y0, options, [&](double, std::span<const double> y) {
            sum += y[0];
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LorenzIntegrateCpp)->Unit(benchmark::kMillisecond);

// Each method on a non-stiff and a stiff system at tolerance 1e-8: the
// harmonic oscillator over 100 periods, and Robertson's chemical kinetics to
// X = 40 (2000 output points each). The argument is the method.
void IntegrateWithMethod(benchmark::State& state, const TDynSys& sys)
{
    TSolveOptions options = DefaultSolveOptions(sys);
    options.Method = static_cast<TMethod>(state.range(0));
    options.RelTol = 1e-8;
    for (auto _ : state) {
        double sum = 0;
        const TSolveOutcome outcome =
            Integrate(sys, options, [&](double, std::span<const double> y) {
                sum += y[0];
                return true;
            });
        if (outcome.Kind != TSolveOutcome::soDone)
            state.SkipWithError(outcome.Message.c_str());
        benchmark::DoNotOptimize(sum);
    }
}

void BM_OscillatorIntegrate(benchmark::State& state)
{
    IntegrateWithMethod(state, bench::OscillatorSystem());
}
BENCHMARK(BM_OscillatorIntegrate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RobertsonIntegrate(benchmark::State& state)
{
    IntegrateWithMethod(state, bench::RobertsonSystem());
}
BENCHMARK(BM_RobertsonIntegrate)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

// 1000 runs of the Lorenz system over 0.05 from points along its attractor
// (argument: the method); each run either restarts one integrator with
// Reset (SUNDIALS' ReInit) or makes a new one.
constexpr int ShortRuns = 1000;
constexpr double ShortSpan = 0.05;

template <typename RunFn>
void ShortRunsLoop(benchmark::State& state, RunFn run)
{
    const std::vector<double> start{1, 1, 20};
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < ShortRuns; ++k) {
            // Starts that differ from run to run, so that no step is reused.
            std::vector<double> y0 = start;
            y0[0] += 1e-3 * k;
            const std::span<const double> y = run(y0);
            if (y.empty()) {
                state.SkipWithError("a short run failed");
                return;
            }
            sum += y[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * ShortRuns);
}

TIntegratorOptions ShortRunOptions(const benchmark::State& state)
{
    return {.Method = static_cast<TMethod>(state.range(0)), .RelTol = 1e-9};
}

void BM_LorenzShortRunsReset(benchmark::State& state)
{
    const std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(bench::LorenzSystem());
    TIntegrator integ(*compiled, ShortRunOptions(state));
    ShortRunsLoop(state, [&](const std::vector<double>& y0) -> std::span<const double> {
        if (integ.Reset(0, y0).Kind != TAdvance::Reached ||
            integ.AdvanceTo(ShortSpan).Kind != TAdvance::Reached)
            return {};
        return integ.Y();
    });
}
BENCHMARK(BM_LorenzShortRunsReset)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_LorenzShortRunsRebuild(benchmark::State& state)
{
    const std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(bench::LorenzSystem());
    std::optional<TIntegrator> integ;
    ShortRunsLoop(state, [&](const std::vector<double>& y0) -> std::span<const double> {
        integ.emplace(*compiled, ShortRunOptions(state));
        if (integ->Reset(0, y0).Kind != TAdvance::Reached ||
            integ->AdvanceTo(ShortSpan).Kind != TAdvance::Reached)
            return {};
        return integ->Y();
    });
}
BENCHMARK(BM_LorenzShortRunsRebuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
