/*
 * Checks the regions an analysis is given and builds default ones. Each check returns an English
 * message for the first problem it finds, or an empty string when there is none, so callers test
 * for emptiness. BoxProblem and PlaneProblem reuse IntervalProblem for each axis and put the
 * variable's name in front of its message. BoxAround makes a box from a state, and FillPlaneState
 * copies a plane's stored values into a state vector.
 */
#include "analysis/region.h"

#include <algorithm>
#include <cmath>

namespace dovev {

TBox BoxAround(std::span<const double> values)
{
    TBox box;
    box.reserve(values.size());
    for (const double v : values) {
        // Example: v = 3 gives half = 30 and the interval [-27, 33]; v = 0.2 gives half = 10 and
        // [-9.8, 10.2]. The floor of 1 means a value of 0 still gets a box 20 wide rather than an
        // empty one.
        const double half = 10 * std::max(1.0, std::abs(v));
        box.push_back({v - half, v + half});
    }
    return box;
}

std::string IntervalProblem(const TInterval& range)
{
    if (!std::isfinite(range.Lo) || !std::isfinite(range.Hi))
        return "the ends must be finite";
    // Lo == Hi is refused here, so every interval that passes has a width above zero.
    if (!(range.Lo < range.Hi))
        return "the lower end must be below the upper one";
    // Both ends can be finite while their difference overflows. For example, Lo = -1e308 and Hi =
    // 1e308 give an infinite width.
    if (!std::isfinite(range.Width()))
        return "the interval is too wide";
    return "";
}

std::string BoxProblem(const TBox& box, int eqCount)
{
    // The size is checked first, so the loop below only runs over a box that holds one interval
    // per variable.
    if (static_cast<int>(box.size()) != eqCount)
        return "the box needs one interval for each of the " + std::to_string(eqCount) +
               " variables";
    for (std::size_t k = 0; k < box.size(); ++k)
        if (const std::string problem = IntervalProblem(box[k]); !problem.empty())
            return "Y" + std::to_string(k + 1) + ": " + problem;
    return "";
}

std::string PlaneProblem(const TPlane& plane, int eqCount)
{
    if (eqCount < 2)
        return "a plane needs a system of at least two equations";
    if (plane.I < 0 || plane.I >= eqCount || plane.J < 0 || plane.J >= eqCount)
        return "the axes must be variables of the system";
    if (plane.I == plane.J)
        return "the two axes must be different variables";
    // An empty State is allowed and stands for all zeros; any other length must match eqCount
    // exactly.
    if (!plane.State.empty() && static_cast<int>(plane.State.size()) != eqCount)
        return "the state needs one value for each variable";
    for (double value : plane.State)
        if (!std::isfinite(value))
            return "the values of the other variables must be finite";
    if (!std::isfinite(plane.X))
        return "X must be finite";
    if (std::string problem = IntervalProblem(plane.RangeI); !problem.empty())
        return "Y" + std::to_string(plane.I + 1) + ": " + problem;
    if (std::string problem = IntervalProblem(plane.RangeJ); !problem.empty())
        return "Y" + std::to_string(plane.J + 1) + ": " + problem;
    return "";
}

void FillPlaneState(const TPlane& plane, int eqCount, std::vector<double>& state)
{
    state.assign(static_cast<std::size_t>(eqCount), 0.0);
    // When State is given, it replaces the zeros entirely, so `state` takes its length; that is
    // eqCount only if PlaneProblem passed.
    if (!plane.State.empty())
        state.assign(plane.State.begin(), plane.State.end());
}

}  // namespace dovev
