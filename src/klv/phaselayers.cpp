/*
 * Computes, for one request, the layers drawn over a phase plane of two variables.
 * ComputePhaseLayers compiles the system and checks the plane, then builds the direction field,
 * the nullclines, the equilibria and the separatrices of the saddles, in that order. Between
 * stages it checks the stop token and returns whatever is filled so far with Stopped set.
 * Separatrices start from the equilibria found, so asking for them alone still runs the
 * equilibrium search. The remaining functions turn equilibrium types and eigenvalues into the
 * texts and marker kinds the window shows.
 */
#include "klv/phaselayers.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/diffjacobian.h"
#include "analysis/region.h"
#include "localisation/translate.h"
#include "solver/compiledsys.h"
#include "sysdesc/exprprint.h"

namespace dovev {

namespace {

// A separatrix starts this part of the smaller side of the view away from its saddle: far
// enough for the integration to leave the saddle soon, near enough for the linear part to
// hold there.
constexpr double OffsetShare = 1e-4;
// A branch may run this many widths of the view beyond it before it ends: one that leaves
// the view and comes back (a homoclinic loop cut by the border) is drawn whole.
constexpr double BoundsWidths = 1;
// The number of steps over a branch's span: Step = Span / SeparatrixPoints.
constexpr int SeparatrixPoints = 3000;

// Formats an eigenvalue at six significant digits: one number when the rounded imaginary part is
// exactly 0, otherwise the real part, a sign, the size of the imaginary part and "i"; (-0.5,
// -1.9400001) gives -0.5, "-" and 1.94.
std::string ComplexText(std::complex<double> lambda)
{
    const auto number = [](double value) {
        // A magnitude below 1e-12 prints as 0, so a numerical residue does not show as a tiny
        // number.
        return ShortestRealText(std::abs(value) < 1e-12 ? 0 : value);
    };
    // Six significant digits are what a reader compares; the library keeps the full values.
    const auto round = [](double value) {
        if (value == 0 || !std::isfinite(value))
            return value;
        // Rounds to six significant digits: for 1.23456789, floor(log10) is 0 and scale is 1e5,
        // giving 1.23457; for 12345.678, scale is 10, giving 12345.7.
        const double scale = std::pow(10.0, 5 - std::floor(std::log10(std::abs(value))));
        return std::round(value * scale) / scale;
    };
    const double re = round(lambda.real()), im = round(lambda.imag());
    if (im == 0)
        return number(re);
    return number(re) + (im < 0 ? "-" : "+") + number(std::abs(im)) + "i";
}

}  // namespace

TPlane PlaneOf(const TPhaseRequest& request)
{
    TPlane plane;
    plane.I = request.I;
    plane.J = request.J;
    plane.RangeI = request.RangeI;
    plane.RangeJ = request.RangeJ;
    plane.State.assign(request.Sys.Y0.begin(), request.Sys.Y0.begin() + request.Sys.EqCount);
    plane.X = request.X;
    return plane;
}

// BoxAround builds the box from the initial values, then the two plane variables are narrowed to
// the view.
TBox EquilibriumBox(const TPhaseRequest& request)
{
    TBox box = BoxAround(
        std::span<const double>(request.Sys.Y0.begin(), std::size_t(request.Sys.EqCount)));
    box[std::size_t(request.I)] = request.RangeI;
    box[std::size_t(request.J)] = request.RangeJ;
    return box;
}

TPhaseLayers ComputePhaseLayers(const TPhaseRequest& request, std::stop_token stop)
{
    TPhaseLayers out;
    // Set first so that even an early return with a Problem answers the right request.
    out.Generation = request.Generation;
    std::optional<TCompiledSystem> sys = TCompiledSystem::Compile(request.Sys);
    const TPlane plane = PlaneOf(request);
    if (!sys) {
        out.Problem = TranslateMsg("Уравнения не компилируются");
        return out;
    }
    // PlaneProblem checks the plane against the compiled equation count; a non-empty text ends the
    // computation with every layer empty.
    if (const std::string problem = PlaneProblem(plane, sys->EqCount()); !problem.empty()) {
        out.Problem = problem;
        return out;
    }
    if (request.Field) {
        out.Field = DirectionField(*sys, plane, request.FieldCountI, request.FieldCountJ);
        // MaxSpeed stays 0 when no vector is defined and finite, and the panel then draws no speed
        // scaling.
        for (const TFieldVector& v : out.Field)
            if (v.Defined && std::isfinite(v.Magnitude))
                out.MaxSpeed = std::max(out.MaxSpeed, v.Magnitude);
    }
    if (stop.stop_requested()) {
        out.Stopped = true;
        return out;
    }
    if (request.Nullclines) {
        out.Nullclines = Nullclines(*sys, plane, request.NullclineCellsI, request.NullclineCellsJ);
        out.HasNullclines = true;
    }
    // Separatrices need the equilibria, so either flag runs the search below.
    if (!request.Equilibria && !request.Separatrices)
        return out;
    if (stop.stop_requested()) {
        out.Stopped = true;
        return out;
    }
    // The exact Jacobian where the equations can be differentiated, as on the command line.
    TJacobianFn jacobian = ExactJacobian(request.Sys);
    // An empty ExactJacobian falls back to DifferenceJacobian on the compiled system.
    if (!jacobian)
        jacobian = DifferenceJacobian(*sys);
    TEquilibriumOptions options;
    options.X = request.X;
    const TEquilibria found =
        FindEquilibria(*sys, jacobian, EquilibriumBox(request), options, stop);
    out.NonIsolated = found.NonIsolated;
    out.Stopped = found.Stopped;
    out.Equilibria = found.Points;
    // A stopped search gives no separatrices at all.
    if (!request.Separatrices || out.Stopped)
        return out;
    const double width = request.RangeI.Width(), height = request.RangeJ.Width();
    TSeparatrixOptions separatrix;
    separatrix.X = request.X;
    // For a view 4 wide and 2 high the offset is 1e-4 * 2 = 2e-4.
    separatrix.Offset = OffsetShare * std::min(width, height);
    separatrix.Bounds = EquilibriumBox(request);
    // The bounds reach one view width beyond each side: a range [0, 4] becomes [-4, 8].
    separatrix.Bounds[std::size_t(request.I)] = {request.RangeI.Lo - BoundsWidths * width,
                                                 request.RangeI.Hi + BoundsWidths * width};
    separatrix.Bounds[std::size_t(request.J)] = {request.RangeJ.Lo - BoundsWidths * height,
                                                 request.RangeJ.Hi + BoundsWidths * height};
    // The span in X: the slowest rate of the saddle's linear part sets how long a branch takes
    // to leave it; the step keeps SeparatrixPoints points over the span.
    for (std::size_t e = 0; e < out.Equilibria.size(); ++e) {
        const TEquilibrium& point = out.Equilibria[e];
        // The slowest rate counts only real, nonzero eigenvalues; a point with none, such as a
        // focus or centre, is skipped.
        double slowest = HUGE_VAL;
        for (const auto& lambda : point.Eigenvalues)
            if (lambda.imag() == 0 && lambda.real() != 0)
                slowest = std::min(slowest, std::abs(lambda.real()));
        if (!std::isfinite(slowest))
            continue;
        // Span = 30 / slowest, held to [1, 1e4]: slowest 0.5 gives span 60 and step 0.02; slowest
        // 100 gives 0.3, raised to 1.
        separatrix.Span = std::clamp(30 / slowest, 1.0, 1e4);
        separatrix.Step = separatrix.Span / SeparatrixPoints;
        for (const TSeparatrix& branch : Separatrices(*sys, jacobian, point, separatrix, stop)) {
            TPhaseLayers::TBranch drawn;
            drawn.Stable = branch.Stable;
            drawn.Saddle = e;
            const std::size_t n = std::size_t(sys->EqCount());
            for (std::size_t p = 0; p + n <= branch.States.size(); p += n)
                drawn.Points.push_back({branch.States[p + std::size_t(request.I)],
                                        branch.States[p + std::size_t(request.J)]});
            out.Separatrices.push_back(std::move(drawn));
        }
        // Stop is checked after each equilibrium; the branches gathered so far stay in the result
        // with Stopped set.
        if (stop.stop_requested()) {
            out.Stopped = true;
            return out;
        }
    }
    return out;
}

std::string EquilibriumKindText(TEquilibriumType type)
{
    switch (type) {
    case TEquilibriumType::StableNode:
        return TranslateMsg("устойчивый узел");
    case TEquilibriumType::UnstableNode:
        return TranslateMsg("неустойчивый узел");
    case TEquilibriumType::StableFocus:
        return TranslateMsg("устойчивый фокус");
    case TEquilibriumType::UnstableFocus:
        return TranslateMsg("неустойчивый фокус");
    case TEquilibriumType::Saddle:
        return TranslateMsg("седло");
    case TEquilibriumType::SaddleFocus:
        return TranslateMsg("седло-фокус");
    case TEquilibriumType::Centre:
        return TranslateMsg("центр");
    case TEquilibriumType::NonHyperbolic:
        return TranslateMsg("негиперболическая точка");
    case TEquilibriumType::Degenerate:
        return TranslateMsg("вырожденная точка");
    case TEquilibriumType::NonIsolated:
        return TranslateMsg("неизолированная точка");
    case TEquilibriumType::Undetermined:
        break;
    }
    // Reached by Undetermined and by any value the switch does not list.
    return TranslateMsg("тип не определён");
}

std::string EigenvaluesText(const TEquilibrium& point)
{
    std::string text;
    for (const auto& lambda : point.Eigenvalues)
        text += (text.empty() ? "" : "; ") + ComplexText(lambda);
    return text;
}

// Stable nodes and foci are filled, unstable ones open, saddles and saddle-foci crosses; every
// other type falls to Other.
TMarkerKind MarkerKindOf(TEquilibriumType type)
{
    switch (type) {
    case TEquilibriumType::StableNode:
    case TEquilibriumType::StableFocus:
        return TMarkerKind::Filled;
    case TEquilibriumType::UnstableNode:
    case TEquilibriumType::UnstableFocus:
        return TMarkerKind::Open;
    case TEquilibriumType::Saddle:
    case TEquilibriumType::SaddleFocus:
        return TMarkerKind::Cross;
    default:
        return TMarkerKind::Other;
    }
}

}  // namespace dovev
