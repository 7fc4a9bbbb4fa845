#pragma once
// What the section page of the graph window offers before the user types anything: a plane
// through the middle of the last variable's range on the trajectory shown (for Lorenz's
// system Y3 = 24 or so, near the classic Y3 = 27), crossed upwards, after a transient of a
// tenth of the file's interval and up to its end, as the trajectory on the plot; the crossings
// drawn on Y1 and Y2, and the return map of Y1.

#include <span>
#include <string>

#include "sysdesc/dynsys.h"

namespace dovev {

struct TSectionSetup {
    int Variable = 0;   // 0-based: the plane is Y(Variable+1) = Value
    std::string Value;  // "25", as the expression checker reads numbers
    double Skip = 0;    // the transient
    double Span = 0;    // looked at after it; not above 0 when the file's interval is empty
    int Across = 0, Up = 0, Mapped = 0;  // 0-based variables: the two axes, the return map
};

// `rows`: X, Y1..Yn for each point of the trajectory shown, empty when there is none (then
// the plane goes through the initial value).
TSectionSetup DefaultSectionSetup(const TDynSys& sys, std::span<const double> rows);

// The number with the fewest significant digits within a twentieth of (hi - lo) of the middle
// of lo .. hi, so that the plane has a short name and still cuts the range near its middle.
double RoundedMiddle(double lo, double hi);

}  // namespace dovev
