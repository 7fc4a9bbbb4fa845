#pragma once
// The regions an analysis looks at: a box in the state space (one interval
// per Y variable) and a rectangle of the plane of two Y variables, with the
// values the other variables keep there.

#include <span>
#include <string>
#include <vector>

namespace dovev {

struct TInterval {
    double Lo = 0, Hi = 0;
    double Width() const { return Hi - Lo; }
};

// One interval per Y variable, Y1 first.
using TBox = std::vector<TInterval>;

// Around the values of a state, one interval for each: v ± 10·max(1, |v|),
// a start that finds what lies round the state on the scale of its values
// (where nothing else says how far an analysis should look).
TBox BoxAround(std::span<const double> values);

// "" when the interval is finite with Lo < Hi and a finite width, else what is wrong.
std::string IntervalProblem(const TInterval& range);
// "" when the box has one good interval for each of `eqCount` variables.
std::string BoxProblem(const TBox& box, int eqCount);

// The plane of Y(I+1) (across) and Y(J+1) (up), over a rectangle.
struct TPlane {
    int I = 0, J = 1;  // 0-based variable numbers, different
    TInterval RangeI, RangeJ;
    // The values of every Y variable; those of the two axes are ignored.
    // Empty: all zero.
    std::vector<double> State;
    double X = 0;  // the independent variable, for a non-autonomous system
};

struct TPlanePoint {
    double Yi = 0, Yj = 0;
};

// "" when the plane fits a system of `eqCount` equations, else what is wrong.
std::string PlaneProblem(const TPlane& plane, int eqCount);

// The state at a point of the plane: `plane.State` (or zeros) with the two
// axis variables set. `state` must hold eqCount values.
void FillPlaneState(const TPlane& plane, int eqCount, std::vector<double>& state);

}  // namespace dovev
