#pragma once
// The separatrices of a saddle: its one-dimensional stable and unstable
// manifolds, traced by integrating from points a small offset away along the
// eigenvectors, forward in X along an unstable direction and backward along
// a stable one.

#include <stop_token>
#include <vector>

#include "analysis/diffjacobian.h"
#include "analysis/equilibria.h"
#include "analysis/region.h"
#include "solver/compiledsys.h"

namespace dovev {

struct TSeparatrixOptions {
    double Offset = 1e-4;  // the distance of the starting points from the saddle
    double Span = 30;      // the length in X of each integration
    double Step = 0.02;    // the distance in X between the points kept
    double RelTol = 1e-8;  // of the integrator
    TBox Bounds;           // the branch ends once it leaves this box; empty: no bound
    double X = 0;          // the independent variable at the start
};

struct TSeparatrix {
    bool Stable = false;            // a branch of the stable manifold (traced backward in X)
    int Side = 1;                   // +1 or -1: which way along the eigenvector it starts
    std::vector<double> Direction;  // the unit eigenvector
    // The states along the branch, the saddle first, eqCount numbers each.
    std::vector<double> States;
};

// Every branch of the one-dimensional manifolds of `point` (a real eigenvalue
// that is the only one with the sign of its real part): two for each, none
// when the point is not a saddle or a saddle-focus. A branch ends at the end
// of its span, when it leaves the bounds, at a failure of the integration
// (where the system is not defined) or when `stop` is asked.
std::vector<TSeparatrix> Separatrices(const TCompiledSystem& sys, const TJacobianFn& jacobian,
                                      const TEquilibrium& point,
                                      const TSeparatrixOptions& options = {},
                                      std::stop_token stop = {});

}  // namespace dovev
