// The phase-plane analyses at the sizes a plot window asks for. Targets:
// the direction field on 40 × 30 points and both nullclines of van der Pol's
// oscillator on 128 × 96 cells (a 1024 × 768 picture in 8-pixel cells)
// together under 20 ms; the equilibria of the Lorenz system from 1000 seeds
// under 50 ms. A run whose results are wrong is reported as an error, and
// the program then exits with status 1.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "analysis/dirfield.h"
#include "analysis/equilibria.h"
#include "analysis/nullclines.h"
#include "failing.h"
#include "sysdesc/dynsys.h"

using namespace dovev;

namespace {

using bench::Fail;

TCompiledSystem Compiled(const std::string& eqn)
{
    TDynSys sys;
    if (ReadEqnBytes(eqn, sys) != rcOk)
        throw std::runtime_error("benchmark system does not read");
    return *TCompiledSystem::Compile(sys);
}

// x'' - mu (1 - x²) x' + x = 0 with mu = 1.
const char* const VanDerPol = "van der Pol\r\n2\r\nY2\r\nC1*(1-Y1^2)*Y2-Y1\r\n0\r\n20\r\n"
                              "2\r\n0\r\n1\r\n1\r\n";
const char* const Lorenz = "Lorenz\r\n3\r\n10*(Y2-Y1)\r\nY1*(28-Y3)-Y2\r\nY1*Y2-8/3*Y3\r\n"
                           "0\r\n100\r\n0\r\n1\r\n0\r\n0\r\n";

void BM_VanDerPolFieldAndNullclines(benchmark::State& state)
{
    const TCompiledSystem sys = Compiled(VanDerPol);
    TPlane plane;
    plane.RangeI = {-3, 3};
    plane.RangeJ = {-4, 4};
    for (auto _ : state) {
        const std::vector<TFieldVector> field = DirectionField(sys, plane, 40, 30);
        const auto nullclines = Nullclines(sys, plane, 128, 96);
        benchmark::DoNotOptimize(field.data());
        // Y2 = 0, and Y2 = Y1 / (1 - Y1²) in three pieces split by its poles.
        if (field.size() != 40 * 30 || nullclines[0].Branches.size() != 1 ||
            nullclines[1].Branches.size() != 3)
            Fail(state, "wrong field or nullclines");
    }
}
BENCHMARK(BM_VanDerPolFieldAndNullclines)->Unit(benchmark::kMillisecond);

void BM_LorenzEquilibria(benchmark::State& state)
{
    const TCompiledSystem sys = Compiled(Lorenz);
    const TBox box{{-20, 20}, {-25, 25}, {-5, 40}};
    TEquilibriumOptions options;
    options.Seeds = 1000;
    for (auto _ : state) {
        const TEquilibria found = FindEquilibria(sys, DifferenceJacobian(sys), box, options);
        if (found.Points.size() != 3 || found.Points[1].Type != TEquilibriumType::Saddle ||
            found.Points[0].Type != TEquilibriumType::SaddleFocus)
            Fail(state, "not the three equilibria");
    }
}
BENCHMARK(BM_LorenzEquilibria)->Unit(benchmark::kMillisecond);

}  // namespace

DOVEV_BENCHMARK_MAIN()
