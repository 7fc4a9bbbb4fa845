/*
 * Samples the system's rates at the centres of a countI × countJ grid over the plane. The other
 * coordinates stay fixed at the values FillPlaneState gives them. Each point stores (Yi', Yj') and
 * their length, or NaN where Evaluate fails.
 */
#include "analysis/dirfield.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace dovev {

std::vector<TFieldVector> DirectionField(const TCompiledSystem& sys, const TPlane& plane,
                                         int countI, int countJ)
{
    const int n = sys.EqCount();
    if (const std::string problem = PlaneProblem(plane, n); !problem.empty())
        throw std::invalid_argument(problem);
    if (countI < 1 || countJ < 1)
        throw std::invalid_argument("the grid needs at least one point each way");
    // Evaluate runs on this copy, not on the caller's const system.
    TCompiledSystem local(sys);
    std::vector<double> state, rates(static_cast<std::size_t>(n));
    FillPlaneState(plane, n, state);
    const auto i = static_cast<std::size_t>(plane.I), j = static_cast<std::size_t>(plane.J);
    std::vector<TFieldVector> field;
    field.reserve(static_cast<std::size_t>(countI) * static_cast<std::size_t>(countJ));
    for (int b = 0; b < countJ; ++b) {
        for (int a = 0; a < countI; ++a) {
            TFieldVector v;
            // The +0.5 puts each sample at a cell centre: with Lo 0, width 2 and countI 4, a=0
            // gives 0.25 and a=3 gives 1.75.
            v.At.Yi = plane.RangeI.Lo + plane.RangeI.Width() * (a + 0.5) / countI;
            v.At.Yj = plane.RangeJ.Lo + plane.RangeJ.Width() * (b + 0.5) / countJ;
            // Only entries i and j change between points.
            state[i] = v.At.Yi;
            state[j] = v.At.Yj;
            if (local.Evaluate(plane.X, state.data(), rates.data()) == 0) {
                v.Di = rates[i];
                v.Dj = rates[j];
                v.Magnitude = std::hypot(v.Di, v.Dj);
            } else {
                v.Defined = false;
                v.Di = v.Dj = v.Magnitude = std::numeric_limits<double>::quiet_NaN();
            }
            field.push_back(v);
        }
    }
    return field;
}

}  // namespace dovev
