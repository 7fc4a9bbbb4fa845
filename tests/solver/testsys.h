/*
 * Builds a solvable TDynSys from plain lists: ClearDynSys sets the defaults first, then equations,
 * initial values and constants fill slots from index 1 upward, and EqCount becomes the number of
 * equations given.
 */
#pragma once
// Systems for the solver tests, built in memory.

#include <initializer_list>
#include <string>

#include "sysdesc/dynsys.h"

namespace dovev::test {

inline TDynSys MakeSystem(std::initializer_list<std::string> equations, double x0, double x1,
                          std::initializer_list<double> y0, std::initializer_list<double> c = {})
{
    TDynSys sys;
    ClearDynSys(sys);
    int i = 0;
    for (const std::string& eq : equations)
        sys.Eq[static_cast<std::size_t>(++i)] = eq;
    sys.EqCount = static_cast<std::uint8_t>(i);
    sys.X0 = x0;
    sys.X1 = x1;
    // Y0 and C slots beyond the given lists keep the values ClearDynSys gave them.
    i = 0;
    for (double y : y0)
        sys.Y0[static_cast<std::size_t>(++i)] = y;
    i = 0;
    for (double value : c)
        sys.C[static_cast<std::size_t>(++i)] = value;
    return sys;
}

}  // namespace dovev::test
