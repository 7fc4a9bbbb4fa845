// Orbit diagrams at the size of a picture: Rössler's system (a = b = 0.2)
// over 1000 values of c from 2.5 to 6, each integrated through a transient
// of 500 and on to 200 downward crossings of Y1 = 0. Targets: two threads
// at least 1.8 times as fast as one (on a machine whose two cores are free),
// and the time per value within 1.5 times that of a single run of the same
// length as `dovev-cli poincare` makes it (a new integrator, one section
// run), timed over ten values spread over the range. A run with a failed
// value or a short column fails the program.
//
//   build/bin/bench_sections --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "analysis/orbitdiagram.h"
#include "analysis/sections.h"
#include "failing.h"
#include "sysdesc/dynsys.h"

using namespace dovev;

namespace {

using bench::Fail;

constexpr int Values = 1000;
constexpr long Crossings = 200;
constexpr double Transient = 500;
constexpr double Span = 2000;  // room for 200 turns of about 6

const char* const Rossler = "Rossler\r\n3\r\n-Y2-Y3\r\nY1+C1*Y2\r\nC2+Y3*(Y1-C3)\r\n"
                            "0\r\n100\r\n1\r\n1\r\n1\r\n3\r\n0.2\r\n0.2\r\n5.7\r\n";

TDynSys RosslerSystem()
{
    TDynSys sys;
    if (ReadEqnBytes(Rossler, sys) != rcOk)
        throw std::runtime_error("benchmark system does not read");
    return sys;
}

TOrbitOptions DiagramOptions(int threads)
{
    TOrbitOptions options;
    options.Sweep = {.Parameter = 3, .From = 2.5, .To = 6, .Steps = Values};
    options.Run = {.X0 = 0, .Skip = Transient, .Span = Span, .Count = Crossings};
    options.Y0 = {1, 1, 1};
    options.Threads = threads;
    return options;
}

void BM_RosslerOrbitDiagram(benchmark::State& state)
{
    const TDynSys sys = RosslerSystem();
    const TCompiledSystem compiled = *TCompiledSystem::Compile(sys);
    const TRoot section = *ParseSection("Y1=0", sys, TCrossing::Down).Root;
    const TOrbitOptions options = DiagramOptions(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const TOrbitDiagram diagram = OrbitDiagram(compiled, section, options);
        if (diagram.Columns.size() != std::size_t(Values) || diagram.Failed != 0)
            Fail(state, "values failed or missing");
        for (const TOrbitColumn& column : diagram.Columns)
            if (long(column.Run.Points.size()) != Crossings) {
                Fail(state, "a column is short of crossings");
                break;
            }
    }
    state.counters["per_value"] = benchmark::Counter(
        Values, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RosslerOrbitDiagram)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// One value as `poincare` runs it, over every hundredth value of the sweep.
void BM_RosslerPoincareRun(benchmark::State& state)
{
    TDynSys sys = RosslerSystem();
    const std::vector<double> values = SweepValues(DiagramOptions(1).Sweep);
    const std::vector<double> y0{1, 1, 1};
    const TSectionOptions options{.X0 = 0, .Skip = Transient, .Span = Span, .Count = Crossings};
    for (auto _ : state) {
        for (std::size_t i = 0; i < values.size(); i += 100) {
            sys.C[3] = values[i];
            const TCompiledSystem compiled = *TCompiledSystem::Compile(sys);
            const TRoot section = *ParseSection("Y1=0", sys, TCrossing::Down).Root;
            TIntegrator integ(compiled, {});
            const TSectionRun run = PoincareSection(integ, y0, section, options);
            if (run.Kind != TSectionRun::Done || long(run.Points.size()) != Crossings)
                Fail(state, "a run failed or is short of crossings");
        }
    }
    state.counters["per_value"] = benchmark::Counter(
        10, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RosslerPoincareRun)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

DOVEV_BENCHMARK_MAIN()
