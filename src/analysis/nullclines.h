#pragma once
// The nullclines of a plane: the curves Yi' = 0 and Yj' = 0 over a
// rectangle of Yi × Yj, as polylines.

#include <array>
#include <vector>

#include "analysis/region.h"
#include "solver/compiledsys.h"

namespace dovev {

struct TPolyline {
    std::vector<TPlanePoint> Points;
    bool Closed = false;  // the last point joins the first (not repeated)
};

struct TNullcline {
    int Equation = 0;                 // 0-based: the curve where Y(Equation+1)' = 0
    std::vector<TPolyline> Branches;  // every connected piece found
};

// Marching squares on a grid of cellsI × cellsJ cells: the sign of Yk' at
// the grid points says which cell edges the curve crosses, each crossing is
// placed by bisection along its edge, and the pieces of the cells are joined
// into polylines. A cell with a corner where the system is not defined gives
// nothing, and so does an edge whose change of sign is a jump (a pole, as of
// 1/Y1 at Y1 = 0, or a step) rather than a zero; a cell with all four edges
// crossed is resolved by the value at its centre.
// Returns the nullclines of Y(I+1)' and Y(J+1)', in that order. Throws
// std::invalid_argument for a plane that does not fit the system or cell
// counts below 1.
std::array<TNullcline, 2> Nullclines(const TCompiledSystem& sys, const TPlane& plane, int cellsI,
                                     int cellsJ);

}  // namespace dovev
