#pragma once
// The Jacobian an analysis works with, as a plain function, so that the
// exact symbolic one and the difference one below are interchangeable.

#include <vector>

#include "solver/compiledsys.h"
#include "solver/integrator.h"
#include "solver/jacobian.h"

namespace dovev {

// The analyses take the integrator's TJacobianFn: dfdy := ∂(Y1'..Yn')/∂(Y1..Yn)
// at (x, y), row-major n×n. A function of this type may keep scratch state:
// one per thread.

// Central differences of the compiled right-hand sides. The step of Y_k is
// cbrt(eps) * max(|y_k|, typical_k) (typical_k = 1 when not given), the
// step that balances the truncation error (h²) against the rounding error
// (eps/h); near a place where the right-hand side is not defined on one
// side, a one-sided difference is taken. The result keeps its own copy of
// the system. Errors are around 1e-10 of the derivatives' size for smooth
// right-hand sides of moderate size (exact up to rounding for polynomials
// of degree two and less), which is what the analyses' tolerances allow for.
TJacobianFn DifferenceJacobian(const TCompiledSystem& sys, std::vector<double> typical = {});

// The exact Jacobian, differentiated symbolically from the system's equations
// and compiled; empty when its program does not compile (then the caller
// falls back to DifferenceJacobian). The result keeps its own copy.
TJacobianFn ExactJacobian(const TDynSys& sys);

}  // namespace dovev
