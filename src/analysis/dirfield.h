#pragma once
// The direction field of a plane: the vectors (Yi', Yj') on a grid.

#include <vector>

#include "analysis/region.h"
#include "solver/compiledsys.h"

namespace dovev {

struct TFieldVector {
    TPlanePoint At;
    double Di = 0, Dj = 0;  // Yi', Yj'
    double Magnitude = 0;   // hypot(Di, Dj)
    bool Defined = true;    // false: the system is not defined here (Di, Dj, Magnitude NaN)
};

// The vectors at the centres of countI × countJ equal cells of the
// rectangle (so that no arrow starts on its border), row by row from the
// lowest Yj, each row from the lowest Yi. Throws std::invalid_argument for a
// plane that does not fit the system or counts below 1.
std::vector<TFieldVector> DirectionField(const TCompiledSystem& sys, const TPlane& plane,
                                         int countI, int countJ);

}  // namespace dovev
