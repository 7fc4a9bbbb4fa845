#pragma once
// An explicit extrapolation integrator (Gragg-Bulirsch-Stoer) for smooth,
// non-stiff systems at tight tolerances: each step of length H is taken by
// the explicit midpoint rule with 2, 4, 6, ... substeps, and the results,
// whose errors run in even powers of the substep, are extrapolated to
// substep zero (Aitken-Neville). Row j of the tableau costs 2j - 1
// evaluations and its corner is of order 2j; the difference of the two
// highest columns estimates the error, which is held to the tolerance in the
// same weighted root-mean-square norm as TIntegrator's (absolute tolerance
// RelTol * 1e-3). The step and the number of rows (the order) follow the
// work per unit of X. On Lorenz's flow with its tangent vectors the order
// settles near 13 at tolerance 1e-6 and near 17 at 1e-12, and at 1e-9 a unit
// of X takes about 620 evaluations, half of what Dormand-Prince 5(4) takes,
// with a handful of operations of its own around each and nothing allocated.
//
// It serves the runs that integrate one smooth flow over and over with no
// events, such as the Lyapunov spectrum's orbit with its tangent vectors. It
// goes forward only and has no roots; the interface is TIntegrator's for
// those runs, with the same outcomes and messages: AdvanceTo(x) ends with a
// step that ends at x, at a stop (checked before each row of the tableau,
// that is every 2j - 1 evaluations), or on a failure, and the state is then
// the end of the last step accepted.
//
// A value leaving the reals inside a step (the midpoint rule overshooting
// into a region where the right-hand side is not defined) rejects the step
// and tries a quarter of it; it is reported when the steps then shrink to
// nothing on the way.

#include <span>
#include <stop_token>
#include <vector>

#include "solver/integrate.h"
#include "solver/integrator.h"

namespace dovev {

class TExtrapolationIntegrator {
public:
    // Of the options it uses RelTol, InitialStep and MaxSteps; the right-hand
    // side must outlive it.
    TExtrapolationIntegrator(const TRhs& rhs, const TIntegratorOptions& options);

    int EqCount() const { return rhs_.EqCount; }

    // Starts anew at (x0, y0), with the first step estimated (or the one the
    // options give). Failed when the right-hand side cannot be computed there
    // or the options are out of range; AdvanceTo then fails until a good Reset.
    TAdvance Reset(double x0, std::span<const double> y0);

    // As Reset, but with the step and the order the run before had reached:
    // for a run that goes on along the same flow from a state the caller has
    // moved. Without a run before it is Reset.
    TAdvance Restart(double x0, std::span<const double> y0);

    // Goes on to x >= X().
    TAdvance AdvanceTo(double x, std::stop_token stop = {});

    double X() const { return x_; }
    std::span<const double> Y() const { return y_; }

    long RhsEvaluations() const { return evaluations_; }
    long Steps() const { return steps_; }
    long RejectedSteps() const { return rejected_; }

    // The most rows of the tableau: order 2 * MaxRows.
    static constexpr int MaxRows = 12;

private:
    enum class TStepResult { Accepted, Rejected, Fault, Stopped };

    TAdvance Start(double x0, std::span<const double> y0, bool keepStep);
    TStepResult Step(double h, double& next, std::stop_token& stop);
    bool Row(int j, double h);  // false when the right-hand side fails on the way
    double ErrorNorm(const double* high, const double* low) const;
    double FirstStep() const;
    TAdvance Failed(TSolveOutcome::TKind kind, int equation, double x, std::string_view detail);
    TAdvance Reached() const;
    TAdvance StepTooSmall();

    TRhs rhs_;
    TIntegratorOptions options_;
    std::size_t n_;
    double absTol_;
    bool ready_ = false;
    double x_ = 0;
    std::vector<double> y_, f0_;  // the state and Y' there
    // Row j of the tableau at [j * n, (j + 1) * n); the midpoint rule's two
    // last values and its evaluations.
    std::vector<double> table_, z0_, z1_, f_;
    double h_ = 0;  // the next step
    int rows_ = 0;  // the rows the next step aims to accept at
    bool rejectedBefore_ = false;
    int faultEquation_ = 0;  // the last fault within this AdvanceTo, and where
    double faultX_ = 0;
    long evaluations_ = 0, steps_ = 0, rejected_ = 0;
};

}  // namespace dovev
