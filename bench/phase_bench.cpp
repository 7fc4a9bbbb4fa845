// The layers of a phase plane as the graph window computes them after every zoom or pan, on a
// plot area of 640 x 560 pixels: the work that must stay short for the picture to follow.

#include <benchmark/benchmark.h>

#include "failing.h"
#include "klv/phaselayers.h"
#include "sysdesc/dynsys.h"

using namespace dovev;

namespace {

TPhaseRequest Request(const char* bytes, bool separatrices)
{
    TPhaseRequest request;
    if (ReadEqnBytes(bytes, request.Sys) != rcOk)
        request.Sys.EqCount = 0;  // the run then fails: no plane fits
    request.RangeI = {-3, 3};
    request.RangeJ = {-3, 3};
    request.Separatrices = separatrices;
    request.FieldCountI = 18;  // one arrow per 36 pixels
    request.FieldCountJ = 16;
    request.NullclineCellsI = 213;  // one cell per 3 pixels
    request.NullclineCellsJ = 187;
    return request;
}

void Run(benchmark::State& state, const TPhaseRequest& request, std::size_t equilibria,
         std::size_t branches)
{
    for (auto _ : state) {
        const TPhaseLayers layers = ComputePhaseLayers(request);
        if (!layers.Problem.empty() || layers.Equilibria.size() != equilibria ||
            layers.Separatrices.size() != branches) {
            bench::Fail(state, "the layers are not those of the system");
            return;
        }
        benchmark::DoNotOptimize(layers.Field.data());
    }
}

// Van der Pol: field, nullclines and the one equilibrium (an unstable focus).
void BM_VanDerPolLayers(benchmark::State& state)
{
    Run(state,
        Request("Van der Pol\r\n2\r\nY2\r\nC1*(1-Y1^2)*Y2-Y1\r\n0\r\n20\r\n2\r\n0\r\n1\r\n1\r\n",
                false),
        1, 0);
}
BENCHMARK(BM_VanDerPolLayers)->Unit(benchmark::kMillisecond);

// The damped double well: three equilibria and the four separatrices of its saddle.
void BM_DoubleWellLayers(benchmark::State& state)
{
    Run(state,
        Request("Double well\r\n2\r\nY2\r\nC1*Y1-C2*Y1^3-C3*Y2\r\n0\r\n30\r\n0.1\r\n0\r\n3\r\n1\r\n"
                "1\r\n0.25\r\n",
                true),
        3, 4);
}
BENCHMARK(BM_DoubleWellLayers)->Unit(benchmark::kMillisecond);

}  // namespace

DOVEV_BENCHMARK_MAIN()
