#pragma once
// One integration kept alive between calls: made once over a right-hand side,
// started with Reset, driven with AdvanceTo as far as the caller wants, and
// started again from another point with SUNDIALS' own re-initialisation
// (nothing is allocated anew). The analyses that run thousands of short
// integrations (sections, orbit diagrams, Lyapunov exponents) and a plot
// whose parameters change while it runs stand on it; Integrate is a loop over
// it.
//
// Methods: an explicit Runge-Kutta 5(4) (Dormand-Prince, ARKODE), BDF
// (CVODE), a diagonally implicit Runge-Kutta of order 5 (ARKODE); the
// implicit ones solve with a dense Jacobian, the caller's when given, by
// finite differences otherwise.
//
// AdvanceTo(x) ends with a step that ends at x (the state at x is one the
// integrator reached, not interpolated), at a root on the way (its state is
// interpolated within the step that crossed it), when the stop token is
// raised (checked at every evaluation of the right-hand side, so a stop
// answers within one evaluation) or on a failure. The state is then that of
// the X returned; after a stop or a failure, the end of the last step
// accepted (for the Runge-Kutta methods given no stop token that can stop,
// the X where that AdvanceTo began).

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "solver/compiledsys.h"
#include "solver/integrate.h"

namespace dovev {

// A compiled system as a plain right-hand side (it must outlive the result).
TRhs RhsOf(TCompiledSystem& sys);

// dfdy := the Jacobian of the right-hand side at (x, y), row-major n×n
// (dfdy[i*n + j] = dY(i+1)'/dY(j+1)); returns 0, or the 1-based number of an
// equation whose derivative left the reals.
using TJacobianFn = std::function<int(double x, const double* y, double* dfdy)>;

// The most equations an integrator takes: a catalogue system's orbit with its
// n tangent vectors (the variational equations of the Lyapunov spectrum,
// n + n*n of them), which a plain right-hand side may carry. A compiled
// system never has more than MaxEquations.
constexpr int MaxIntegratorEquations = MaxEquations * (MaxEquations + 1);

// The absolute tolerance of every integrator, as a share of the relative one.
constexpr double AbsTolPerRelTol = 1e-3;

struct TIntegratorOptions {
    TMethod Method = TMethod::Erk;
    double RelTol = 1e-8;    // the absolute tolerance is RelTol * AbsTolPerRelTol
    double InitialStep = 0;  // 0: the integrator's own estimate; the size only
    // Steps in one stretch of an AdvanceTo; it goes on (up to ten stretches) while each covers
    // at least a quarter of the way still left, else ends with "too much work".
    long MaxSteps = 100'000;
    TJacobianFn Jacobian = {};  // empty: finite differences
};

// The direction of a crossing, as X grows (whichever way the integration
// runs): Up where the expression rises through the value.
enum class TCrossing { Down = -1, Both = 0, Up = 1 };

// An event: Expr crosses Value in the given direction.
struct TRoot {
    TCompiledExpr Expr;
    double Value = 0;
    TCrossing Direction = TCrossing::Both;
};

struct TAdvance {
    enum TKind { Reached, Root, Stopped, Failed };
    TKind Kind = Reached;
    double X = 0;  // the integrator's X now (the state is TIntegrator::Y())
    // For Root, the roots found at X (indices into SetRoots' list).
    std::vector<int> Roots;
    // Stopped: soStopped; Failed: soDomainError, soIntegratorFailure or
    // soBadInput, with the solver's usual messages; soDone otherwise.
    TSolveOutcome Outcome;
};

class TIntegrator {
public:
    // Over a compiled system, which it keeps a copy of (SetParameter changes
    // that copy); or over any right-hand side, which must outlive it.
    TIntegrator(const TCompiledSystem& sys, const TIntegratorOptions& options);
    TIntegrator(const TRhs& rhs, const TIntegratorOptions& options);
    ~TIntegrator();
    TIntegrator(TIntegrator&&) noexcept;
    TIntegrator& operator=(TIntegrator&&) noexcept;

    int EqCount() const;

    // Starts anew at (x0, y0). Reached when the right-hand side can be
    // computed there; Failed otherwise (a domain error at x0, options out of
    // range, SUNDIALS refusing), and AdvanceTo then fails until a good Reset.
    TAdvance Reset(double x0, std::span<const double> y0);

    // As Reset, but the first step is as long as the one the run before would
    // have taken next, rather than estimated afresh and grown from there:
    // for a run that starts again on the same flow from a state the caller
    // moved (the tangent vectors orthonormalised between two pieces of the
    // Lyapunov spectrum). The error test still holds every step to the
    // tolerance. Without a good run before, and for BDF (which starts again
    // at order one), it is Reset.
    TAdvance Restart(double x0, std::span<const double> y0);

    // Events located by the integrator from now on; an empty list removes them.
    // Set after the run has stepped, they restart it from where it is (as a
    // parameter change does).
    void SetRoots(std::vector<TRoot> roots);

    // C1..C30 of a compiled system and of the roots' expressions; the
    // integration goes on from where it is with the new value. False for an
    // integrator over a plain right-hand side, or an index out of range.
    bool SetParameter(int index, double value);

    // Goes on to x, which must lie the same way from the start as the first
    // x after Reset (a run goes one way).
    TAdvance AdvanceTo(double x, std::stop_token stop = {});

    double X() const;
    std::span<const double> Y() const;

    // Evaluations of the right-hand side since it was made (the finite
    // differences of the Jacobian included).
    long RhsEvaluations() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Why a start of `eqCount` equations at x0 from `y0Size` values with these options is refused
// (the solver's fixed Russian detail), or empty when it is not.
std::string_view StartProblem(int eqCount, std::size_t y0Size, double x0,
                              const TIntegratorOptions& options);

// Analyses that print a measured number (a period, Lyapunov exponents) integrate at least this
// tightly, whatever the file's own tolerance: their digits depend on it.
constexpr double AnalysisRelTol = 1e-10;

// The method, tolerance and first step the file's default lines give `sys`: a run, a section
// and an orbit diagram integrate with these unless told otherwise.
TIntegratorOptions FileIntegratorOptions(const TDynSys& sys);

// The integrator an analysis of `sys` runs by default, in the window and on the command line
// alike: the file's method and initial step, its tolerance tightened to AnalysisRelTol.
TIntegratorOptions AnalysisIntegratorOptions(const TDynSys& sys);

}  // namespace dovev
