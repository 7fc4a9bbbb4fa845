#pragma once
// The equilibria of a system in a box: the points where every Y' vanishes,
// with the eigenvalues of the Jacobian there and the kind of point they make.

#include <complex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "analysis/diffjacobian.h"
#include "analysis/region.h"
#include "solver/compiledsys.h"

namespace dovev {

enum class TEquilibriumType {
    StableNode,     // every eigenvalue real and negative
    UnstableNode,   // every eigenvalue real and positive
    StableFocus,    // every real part negative, a complex pair among them
    UnstableFocus,  // every real part positive, a complex pair among them
    Saddle,         // real parts of both signs, all eigenvalues real
    SaddleFocus,    // real parts of both signs, a complex pair among them
    Centre,         // every eigenvalue purely imaginary (of the linear part)
    NonHyperbolic,  // some, not all, eigenvalues purely imaginary, none zero
    Degenerate,     // a zero eigenvalue; with two variables also a repeated one
    Undetermined,   // the Jacobian is not defined at the point
};

// "stable node", "saddle-focus", ...
std::string_view EquilibriumTypeName(TEquilibriumType type);
// The type of a name EquilibriumTypeName gives (such as the atlas file keeps); empty for any
// other text.
std::optional<TEquilibriumType> EquilibriumTypeOfName(std::string_view name);

struct TEquilibrium {
    std::vector<double> Y;
    double Residual = 0;  // max |Yk'| at Y
    // Sorted by real part, then the positive imaginary part of a pair first.
    std::vector<std::complex<double>> Eigenvalues;
    TEquilibriumType Type = TEquilibriumType::Undetermined;
    // Eigenvalues with negative, positive and (near) zero real parts: the
    // dimensions of the stable, unstable and centre manifolds.
    int StableDim = 0, UnstableDim = 0, CentreDim = 0;
    // False for a point of a curve or surface of equilibria (see TEquilibria).
    bool Isolated = true;
};

struct TEquilibriumOptions {
    // Starting points of Newton's method, spread over the box by a Halton
    // sequence. 0: 1000 for up to three variables, 1000 more for each
    // further one, at most 10000.
    int Seeds = 0;
    double X = 0;  // the independent variable, for a non-autonomous system
    int MaxIterations = 100;
    // A point is an equilibrium when |Yk'| <= ResidualTol * scale_k for every
    // k, scale_k being the median of |Yk'| over the starting points (the size
    // of Yk' in the box).
    double ResidualTol = 1e-9;
    // Two points are one when they differ by at most this part of the box's
    // width in every variable; a point may lie outside the box by Margin of
    // its width.
    double DuplicateTol = 1e-6;
    double Margin = 1e-6;
    // An eigenvalue, real part or imaginary part counts as zero when it is at
    // most ZeroTol times the largest |eigenvalue|; two eigenvalues count as
    // one repeated when they differ by at most RepeatTol times it.
    double ZeroTol = 1e-6;
    double RepeatTol = 1e-4;
    // Points of a curve or surface of equilibria kept, spread over it.
    int MaxRepresentatives = 5;
};

struct TEquilibria {
    // Isolated points and representatives of non-isolated ones, in
    // lexicographic order of their coordinates.
    std::vector<TEquilibrium> Points;
    // Equilibria that are not isolated were met (a singular Jacobian along a
    // curve or surface of them): Points holds only a few of them.
    bool NonIsolated = false;
    int NonIsolatedFound = 0;  // distinct points of them that Newton's method reached
    int Seeds = 0;             // starting points used
    int Converged = 0;         // starting points whose iteration reached an equilibrium
    bool Stopped = false;      // the stop token asked: Points holds what was found so far
};

// Damped Newton iterations (a backtracking line search on the sum of the
// squared scaled Yk') from many starting points in `box`; the converged
// points are checked by their residual, merged when they coincide, kept when
// inside the box, then classified by the eigenvalues of `jacobian`.
// Throws std::invalid_argument for a box that does not fit the system.
TEquilibria FindEquilibria(const TCompiledSystem& sys, TJacobianFn jacobian, const TBox& box,
                           const TEquilibriumOptions& options = {}, std::stop_token stop = {});

// The type and manifold dimensions of `point` from its eigenvalues.
void ClassifyEquilibrium(TEquilibrium& point, double zeroTol, double repeatTol);

}  // namespace dovev
