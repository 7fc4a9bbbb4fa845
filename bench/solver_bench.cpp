// The compiled right-hand sides against the same right-hand sides in C++,
// alone and inside the integrator. Target: evaluation at most 3x, Lorenz
// integrated 0..100 at tolerance 1e-9 at most 1.5x. Then the exact Jacobian
// against the forward-difference one the stiff methods would otherwise
// build from n evaluations of the compiled right-hand side. And many short
// runs (as an orbit diagram or a Lyapunov estimate makes them) from a
// persistent integrator restarted with Reset, against a new integrator for each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "failing.h"
#include "solver/compiledsys.h"
#include "solver/integrate.h"
#include "solver/integrator.h"
#include "solver/jacobian.h"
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
        const TSolveOutcome outcome =
            Integrate(sys, options, [&](double, std::span<const double> y) {
                sum += y[0];
                return true;
            });
        if (outcome.Kind != TSolveOutcome::soDone)
            bench::Fail(state, outcome.Message.c_str());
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
        const TSolveOutcome outcome =
            IntegrateRhs(rhs, y0, options, [&](double, std::span<const double> y) {
                sum += y[0];
                return true;
            });
        if (outcome.Kind != TSolveOutcome::soDone)
            bench::Fail(state, outcome.Message.c_str());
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
            bench::Fail(state, outcome.Message.c_str());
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

// --- Jacobians ---------------------------------------------------------------

// Lorenz from the systems above; the two stiff chemistry problems from the
// bundled catalogue, at their initial values.
TDynSys JacobianSystem(const std::string& name)
{
    if (name == "Lorenz")
        return bench::LorenzSystem();
    TDynSys sys;
    std::uint8_t code = rcCannotOpen;
    ReadEqnFile(std::string(DOVEV_SOURCE_DIR) + "/resources/catalogue-en/Chemistry/" + name +
                    ".EQN",
                sys, code);
    if (code != rcOk)
        sys.EqCount = 0;  // nothing compiles: the benchmark reports the error
    return sys;
}

std::vector<double> InitialValues(const TDynSys& sys)
{
    std::vector<double> y;
    for (int i = 1; i <= sys.EqCount; ++i)
        y.push_back(sys.Y0[static_cast<std::size_t>(i)] + 0.01);  // no variable exactly 0
    return y;
}

void BM_JacobianExact(benchmark::State& state, const std::string& name)
{
    const TDynSys sys = JacobianSystem(name);
    auto jac = CompileJacobian(sys);
    if (!jac) {
        bench::Fail(state, "the system does not compile");
        return;
    }
    const std::vector<double> y = InitialValues(sys);
    std::vector<double> dfdy(y.size() * y.size());
    for (auto _ : state) {
        if (jac->Run(sys.X0, y.data(), dfdy.data()) != 0) {
            bench::Fail(state, "the Jacobian left the reals");
            return;
        }
        benchmark::DoNotOptimize(dfdy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_JacobianExact, Lorenz, std::string("Lorenz"));
BENCHMARK_CAPTURE(BM_JacobianExact, Robertson, std::string("ROBERTSN"));
BENCHMARK_CAPTURE(BM_JacobianExact, Hires, std::string("HIRES"));

// Column j = (f(y + d e_j) - f(y)) / d, d = sqrt(eps) * max(|y_j|, 1e-5),
// with f(y) at hand as the integrator has it: n evaluations. The counter
// MaxError is the largest difference from the exact Jacobian, relative to
// the largest entry of its row.
void BM_JacobianDifferences(benchmark::State& state, const std::string& name)
{
    const TDynSys sys = JacobianSystem(name);
    auto rhs = TCompiledSystem::Compile(sys);
    auto jac = CompileJacobian(sys);
    if (!rhs || !jac) {
        bench::Fail(state, "the system does not compile");
        return;
    }
    const std::size_t n = static_cast<std::size_t>(sys.EqCount);
    const std::vector<double> y = InitialValues(sys);
    std::vector<double> f0(n), f(n), shifted(y), dfdy(n * n), exact(n * n);
    if (rhs->Evaluate(sys.X0, y.data(), f0.data()) != 0 ||
        jac->Run(sys.X0, y.data(), exact.data()) != 0) {
        bench::Fail(state, "the right-hand side left the reals");
        return;
    }
    const double root = std::sqrt(std::numeric_limits<double>::epsilon());
    for (auto _ : state) {
        for (std::size_t j = 0; j < n; ++j) {
            const double d = root * std::max(std::fabs(y[j]), 1e-5);
            shifted[j] = y[j] + d;
            if (rhs->Evaluate(sys.X0, shifted.data(), f.data()) != 0) {
                bench::Fail(state, "the right-hand side left the reals");
                return;
            }
            shifted[j] = y[j];
            for (std::size_t i = 0; i < n; ++i)
                dfdy[i * n + j] = (f[i] - f0[i]) / d;
        }
        benchmark::DoNotOptimize(dfdy.data());
        benchmark::ClobberMemory();
    }
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double rowScale = 0;
        for (std::size_t j = 0; j < n; ++j)
            rowScale = std::max(rowScale, std::fabs(exact[i * n + j]));
        for (std::size_t j = 0; j < n; ++j)
            if (rowScale > 0)
                worst = std::max(worst, std::fabs(dfdy[i * n + j] - exact[i * n + j]) / rowScale);
    }
    state.counters["MaxError"] = worst;
}
BENCHMARK_CAPTURE(BM_JacobianDifferences, Lorenz, std::string("Lorenz"));
BENCHMARK_CAPTURE(BM_JacobianDifferences, Robertson, std::string("ROBERTSN"));
BENCHMARK_CAPTURE(BM_JacobianDifferences, Hires, std::string("HIRES"));

// A stiff run from X0 to X1 of the file with an implicit method (range 0: 1 BDF, 2 DIRK) at
// tolerance 1e-8, its Newton matrices from the exact Jacobian (range 1 = 1) or from difference
// quotients (0). Counter Rhs: evaluations of the right-hand side, those of the quotients included.
void BM_StiffRun(benchmark::State& state, const std::string& name)
{
    const TDynSys sys = JacobianSystem(name);
    const auto rhs = TCompiledSystem::Compile(sys);
    const auto compiled = CompileJacobian(sys);
    if (!rhs || !compiled) {
        bench::Fail(state, "the system does not compile");
        return;
    }
    TIntegratorOptions options;
    options.Method = static_cast<TMethod>(state.range(0));
    options.RelTol = 1e-8;
    options.MaxSteps = 1'000'000;
    if (state.range(1) == 1) {
        auto jacobian = std::make_shared<std::decay_t<decltype(*compiled)>>(*compiled);
        options.Jacobian = [jacobian](double x, const double* y, double* dfdy) {
            return jacobian->Run(x, y, dfdy);
        };
    }
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    long evaluations = 0;
    for (auto _ : state) {
        TIntegrator integrator(*rhs, options);
        integrator.Reset(sys.X0, y0);
        const TAdvance end = integrator.AdvanceTo(sys.X1);
        if (end.Kind != TAdvance::Reached) {
            bench::Fail(state, end.Outcome.Message.c_str());
            return;
        }
        evaluations = integrator.RhsEvaluations();
        benchmark::DoNotOptimize(integrator.Y().data());
    }
    state.counters["Rhs"] = double(evaluations);
}
BENCHMARK_CAPTURE(BM_StiffRun, Robertson, std::string("ROBERTSN"))
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StiffRun, Hires, std::string("HIRES"))
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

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
                bench::Fail(state, "a short run failed");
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

DOVEV_BENCHMARK_MAIN()
