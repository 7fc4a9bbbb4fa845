#pragma once
// The equilibria of a system in a box: the points where every Y' vanishes,
// with the eigenvalues of the Jacobian there and the kind of point they make.

#include <complex>
#include <optional>
#include <stop_token>
#include <string>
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
    NonIsolated,    // a point of a curve or surface of equilibria (see TEquilibria)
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
    // Newton's method has converged at Y when, for every k, its full step
    // changes Yk by at most Tolerance * (|Yk| + floor_k) and |Yk'| is at most
    // Tolerance * sum_j |dYk'/dYj| (|Yj| + floor_j): as much as Yk' changes
    // when the point moves by that part of its own size. floor_k, the
    // resolution of a coordinate at zero, is ZeroFloor times the box's width
    // in Yk, at most ZeroFloor.
    double Tolerance = 1e-9;
    double ZeroFloor = 1e-12;
    // Two points are one when they differ by at most DuplicateTol * max |Yk|
    // + DuplicateFloor * min(the box's width in Yk, 1) in every variable
    // (near zero a point is only as good as the Jacobian: at a multiple root
    // a difference quotient's error moves it); a point may lie outside the
    // box by Margin of its width.
    double DuplicateTol = 1e-6;
    double DuplicateFloor = 1e-9;
    double Margin = 1e-6;
    // An eigenvalue, real part or imaginary part counts as zero when it is at
    // most ZeroTol times the largest |eigenvalue|, or within how far the
    // Jacobian moves over the point's own uncertainty (Tolerance * (|Yk| +
    // floor_k)); two eigenvalues count as one repeated when they differ by at
    // most RepeatTol times the largest |eigenvalue| or by that much.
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

// Boxes beyond these bounds are refused: their values' products and squares
// would leave the doubles, and the starting points of a box narrower than a
// few thousand roundings of its ends would not be distinct.
constexpr double MaxBoxEnd = 1e150;
constexpr double MinBoxWidth = 1e-150;
constexpr double MinBoxWidthShare = 1e-12;

// What is wrong with `box` for a search of equilibria (BoxProblem and the
// bounds above), or "".
std::string EquilibriumBoxProblem(const TBox& box, int eqCount);

// Damped Newton iterations (a backtracking line search on the sum of the
// squared scaled Yk') from many starting points in `box`; the points where
// the iteration has converged (see TEquilibriumOptions::Tolerance) are
// merged when they coincide, kept when inside the box, then classified by
// the eigenvalues of `jacobian`. A box that reaches from its point nearest
// zero a million times that point's size (and 1) or more gets half of its
// starting points in copies of itself shrunk towards that point, a million
// times at each step, so that equilibria of ordinary size are reached from
// a box of astronomical size.
// Throws std::invalid_argument for a box that does not fit the system or
// that EquilibriumBoxProblem refuses.
TEquilibria FindEquilibria(const TCompiledSystem& sys, TJacobianFn jacobian, const TBox& box,
                           const TEquilibriumOptions& options = {}, std::stop_token stop = {});

// The type and manifold dimensions of `point` from its eigenvalues; `zeroBand`
// is an absolute size below which an eigenvalue, a real part or a difference
// of two eigenvalues also counts as zero.
void ClassifyEquilibrium(TEquilibrium& point, double zeroTol, double repeatTol,
                         double zeroBand = 0);

}  // namespace dovev
