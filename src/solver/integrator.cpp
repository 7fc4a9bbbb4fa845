#include "solver/integrator.h"

#include <arkode/arkode_arkstep.h>
#include <arkode/arkode_erkstep.h>
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "solver/workbudget.h"

namespace dovev {

namespace {

// The implicit Runge-Kutta of order 5 solves its stages to a thousandth of
// the local error: with the usual tenth the Newton error swamps the method's
// own at tight tolerances (the harmonic oscillator drifted by 1e-2 at 1e-10).
constexpr double DirkNewtonTolerance = 1e-3;
// Stretches of MaxSteps steps one AdvanceTo may take (GoOnWhileGaining).
constexpr int MaxStepStretches = 10;
// Its stages start from the variable-order predictor (the interpolant of the
// last step, of lower degree for the later stages) rather than from the last
// solution: from there the Newton iteration passed stages that were never
// solved, and the harmonic oscillator lost a quarter of its amplitude over
// 100 periods at 1e-8.
constexpr int DirkPredictor = 2;
// The Newton matrix, and the Jacobian in it, are made anew for every step: a
// Jacobian kept from an earlier state (one taken across a discontinuity, say,
// where it holds 1/sqrt(eps)) lets tiny corrections pass for convergence, and
// the dry-friction oscillator ran off to Y1 = 300.
constexpr int DirkSetupEverySteps = 1;

// Double roots passed over within one AdvanceTo (StepPastCloseRoots) before
// the refusal stands.
constexpr int MaxCloseRootRescues = 100;

// SUNDIALS would print its own error texts on stderr; ours are reported instead.
void QuietErrors(int, const char*, const char*, char*, void*) {}

// The flags of ARKODE and CVODE agree on these codes.
std::string_view FailureDetail(int flag)
{
    switch (flag) {
    case CV_TOO_MUCH_WORK:
        return "слишком много шагов";
    case CV_TOO_MUCH_ACC:
        return "точность недостижима";
    case CV_ERR_FAILURE:
    case CV_CONV_FAILURE:
        return "шаг стал слишком мал";
    default:
        return "";
    }
}

}  // namespace

TRhs RhsOf(TCompiledSystem& sys)
{
    return {sys.EqCount(),
            [](void* context, double x, const double* y, double* dy) {
                return static_cast<TCompiledSystem*>(context)->Evaluate(x, y, dy);
            },
            &sys};
}

std::optional<TMethod> MethodFromNumber(long number)
{
    if (number < 0 || number > 2)
        return std::nullopt;
    return static_cast<TMethod>(number);
}

struct TIntegrator::TImpl {
    TRhs Rhs;
    std::optional<TCompiledSystem> Own;  // the system Rhs computes, when it is ours
    TIntegratorOptions Options;
    std::vector<TRoot> Roots;

    SUNContext Context = nullptr;
    N_Vector Y = nullptr;
    SUNMatrix Matrix = nullptr;
    SUNLinearSolver Linear = nullptr;
    void* Memory = nullptr;

    bool Ready = false;           // a good Reset, and nothing broken since
    bool Stepped = false;         // SUNDIALS has gone some way since it was made
    bool SteppedForward = true;   // and which
    bool DirectionKnown = false;  // the first AdvanceTo after Reset sets it
    bool Forward = true;
    bool RootsChanged = false;  // SetRoots since the last hand-over to SUNDIALS
    // SUNDIALS has stepped since its memory was made or re-initialised. Its
    // root finding takes the values of the roots at the start of the run in
    // its first step only: roots installed after that were compared with
    // values never computed, and a section put in place after a transient
    // reported a crossing at X = 0 with the state of X = 2.
    bool Advanced = false;
    bool ParameterChanged = false;  // restart from where it is before going on
    // The size of the first step after a Restart, 0 when SUNDIALS estimates it.
    double CarriedStep = 0;
    bool FirstStepSet = false;           // SUNDIALS holds a first step of ours
    bool FirstStepForFarTarget = false;  // that step is FirstStepNearby's, not the caller's
    double X = 0;

    // Set by the callbacks during one AdvanceTo.
    std::stop_token Stop;
    bool Stopped = false;
    int FaultEquation = 0;  // an equation whose value left the reals
    double FaultX = 0;
    bool RootFault = false;  // a root's expression left the reals
    long Evaluations = 0;
    // The end of the last step accepted, for the Runge-Kutta methods: after a
    // failed step ARKODE tells the X of its last stage instead, and has no
    // state to match it. Kept only while a stop can come, as ARKODE then
    // evaluates the right-hand side once more each step (the explicit
    // method's first stage is no longer the last one of the step before):
    // otherwise the X where AdvanceTo began stands for it.
    double LastX = 0;
    std::vector<double> LastY;
    bool TrackingSteps = false;
    std::vector<double> JacobianRows;  // n×n, row-major, as the caller fills it

    TImpl(const TRhs& rhs, const TIntegratorOptions& options) : Rhs(rhs), Options(options) {}
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;
    ~TImpl()
    {
        FreeMemory();
        if (Linear)
            SUNLinSolFree(Linear);
        if (Matrix)
            SUNMatDestroy(Matrix);
        if (Y)
            N_VDestroy(Y);
        if (Context)
            SUNContext_Free(&Context);
    }

    int N() const { return Rhs.EqCount; }

    void FreeMemory()
    {
        if (!Memory)
            return;
        if (Options.Method == TMethod::Bdf)
            CVodeFree(&Memory);
        else if (Options.Method == TMethod::Erk)
            ERKStepFree(&Memory);
        else
            ARKStepFree(&Memory);
        Memory = nullptr;
    }

    static int RhsCallback(sunrealtype x, N_Vector y, N_Vector dy, void* data)
    {
        auto* self = static_cast<TImpl*>(data);
        // An unrecoverable error makes SUNDIALS return at once: a stop
        // answers within one evaluation rather than at the next output point.
        if (self->Stop.stop_requested()) {
            self->Stopped = true;
            return -1;
        }
        ++self->Evaluations;
        ChargeWork();
        const int bad =
            self->Rhs.Function(self->Rhs.Context, x, N_VGetArrayPointer(y), N_VGetArrayPointer(dy));
        if (bad == 0)
            return 0;
        self->FaultEquation = bad;
        self->FaultX = x;
        return -1;  // the run stops where a value first leaves the reals
    }

    static int StepDone(sunrealtype x, N_Vector y, void* data)
    {
        auto* self = static_cast<TImpl*>(data);
        self->LastX = x;
        const double* values = N_VGetArrayPointer(y);
        std::copy(values, values + self->N(), self->LastY.begin());
        return 0;
    }

    static int JacobianCallback(sunrealtype x, N_Vector y, N_Vector, SUNMatrix jac, void* data,
                                N_Vector, N_Vector, N_Vector)
    {
        auto* self = static_cast<TImpl*>(data);
        if (self->Stop.stop_requested()) {
            self->Stopped = true;
            return -1;
        }
        const int n = self->N();
        const int bad = self->Options.Jacobian(x, N_VGetArrayPointer(y), self->JacobianRows.data());
        if (bad != 0) {
            self->FaultEquation = bad;
            self->FaultX = x;
            return -1;
        }
        // SUNDIALS' dense matrix is stored by columns.
        for (int j = 0; j < n; ++j) {
            sunrealtype* column = SM_COLUMN_D(jac, j);
            for (int i = 0; i < n; ++i)
                column[i] = self->JacobianRows[std::size_t(i * n + j)];
        }
        return 0;
    }

    static int RootCallback(sunrealtype x, N_Vector y, sunrealtype* g, void* data)
    {
        auto* self = static_cast<TImpl*>(data);
        const std::span<const double> state(N_VGetArrayPointer(y), std::size_t(self->N()));
        for (std::size_t i = 0; i < self->Roots.size(); ++i) {
            const std::optional<double> value = self->Roots[i].Expr.Evaluate(x, state);
            if (!value) {
                self->RootFault = true;
                self->FaultX = x;
                return -1;
            }
            g[i] = *value - self->Roots[i].Value;
        }
        return 0;
    }

    bool MakeDenseSolver()
    {
        // A run that turns back makes SUNDIALS' memory anew; the solver of the
        // memory freed before it goes too.
        if (Linear)
            SUNLinSolFree(std::exchange(Linear, nullptr));
        if (Matrix)
            SUNMatDestroy(std::exchange(Matrix, nullptr));
        Matrix = SUNDenseMatrix(N(), N(), Context);
        Linear = Matrix ? SUNLinSol_Dense(Y, Matrix, Context) : nullptr;
        return Linear != nullptr;
    }

    // SUNDIALS' memory for the method, from (x0, Y); false when it refuses.
    bool Create(double x0)
    {
        const double tol = Options.RelTol, absTol = Options.RelTol * AbsTolPerRelTol;
        const bool jacobian = static_cast<bool>(Options.Jacobian);
        if (jacobian)
            JacobianRows.assign(std::size_t(N()) * std::size_t(N()), 0.0);
        switch (Options.Method) {
        case TMethod::Erk:
            Memory = ERKStepCreate(RhsCallback, x0, Y, Context);
            return Memory && ERKStepSetTableNum(Memory, ARKODE_DORMAND_PRINCE_7_4_5) == 0 &&
                   ERKStepSStolerances(Memory, tol, absTol) == 0 &&
                   ERKStepSetUserData(Memory, this) == 0 &&
                   ERKStepSetErrHandlerFn(Memory, QuietErrors, nullptr) == 0 &&
                   ERKStepSetMaxNumSteps(Memory, Options.MaxSteps) == 0;
        case TMethod::Bdf:
            Memory = CVodeCreate(CV_BDF, Context);
            return Memory && CVodeInit(Memory, RhsCallback, x0, Y) == 0 &&
                   CVodeSStolerances(Memory, tol, absTol) == 0 &&
                   CVodeSetUserData(Memory, this) == 0 &&
                   CVodeSetErrHandlerFn(Memory, QuietErrors, nullptr) == 0 &&
                   CVodeSetMaxNumSteps(Memory, Options.MaxSteps) == 0 && MakeDenseSolver() &&
                   CVodeSetLinearSolver(Memory, Linear, Matrix) == 0 &&
                   (!jacobian || CVodeSetJacFn(Memory, JacobianCallback) == 0);
        case TMethod::Dirk:
            Memory = ARKStepCreate(nullptr, RhsCallback, x0, Y, Context);
            return Memory && ARKStepSStolerances(Memory, tol, absTol) == 0 &&
                   ARKStepSetOrder(Memory, 5) == 0 &&
                   ARKStepSetNonlinConvCoef(Memory, DirkNewtonTolerance) == 0 &&
                   ARKStepSetPredictorMethod(Memory, DirkPredictor) == 0 &&
                   // The stage derivatives come from the stage equations that
                   // Newton solved, not from f at the stage value: on a stiff
                   // component f multiplies the Newton error by h*lambda, which
                   // drowned the error estimate of Robertson's Y2 (it went
                   // negative, then the error test failed for good).
                   ARKStepSetDeduceImplicitRhs(Memory, SUNTRUE) == 0 &&
                   ARKStepSetUserData(Memory, this) == 0 &&
                   ARKStepSetErrHandlerFn(Memory, QuietErrors, nullptr) == 0 &&
                   ARKStepSetMaxNumSteps(Memory, Options.MaxSteps) == 0 && MakeDenseSolver() &&
                   ARKStepSetLinearSolver(Memory, Linear, Matrix) == 0 &&
                   ARKStepSetLSetupFrequency(Memory, DirkSetupEverySteps) == 0 &&
                   ARKStepSetJacEvalFrequency(Memory, DirkSetupEverySteps) == 0 &&
                   (!jacobian || ARKStepSetJacFn(Memory, JacobianCallback) == 0);
        }
        return false;
    }

    bool ReInit(double x0)
    {
        switch (Options.Method) {
        case TMethod::Erk:
            return ERKStepReInit(Memory, RhsCallback, x0, Y) == 0;
        case TMethod::Bdf:
            return CVodeReInit(Memory, x0, Y) == 0;
        case TMethod::Dirk:
            return ARKStepReInit(Memory, nullptr, RhsCallback, x0, Y) == 0;
        }
        return false;
    }

    // The roots and their directions as SUNDIALS wants them: it reads a
    // direction along the integration, ours is along X.
    bool InstallRoots(bool on = true)
    {
        const int count = on ? static_cast<int>(Roots.size()) : 0;
        std::vector<int> directions;
        for (const TRoot& root : Roots)
            directions.push_back(static_cast<int>(root.Direction) * (Forward ? 1 : -1));
        int flag = 0;
        switch (Options.Method) {
        case TMethod::Erk:
            flag = ERKStepRootInit(Memory, count, count ? RootCallback : nullptr);
            if (flag == 0 && count)
                flag = ERKStepSetRootDirection(Memory, directions.data());
            if (flag == 0 && count)
                flag = ERKStepSetNoInactiveRootWarn(Memory);
            break;
        case TMethod::Bdf:
            flag = CVodeRootInit(Memory, count, count ? RootCallback : nullptr);
            if (flag == 0 && count)
                flag = CVodeSetRootDirection(Memory, directions.data());
            if (flag == 0 && count)
                flag = CVodeSetNoInactiveRootWarn(Memory);
            break;
        case TMethod::Dirk:
            flag = ARKStepRootInit(Memory, count, count ? RootCallback : nullptr);
            if (flag == 0 && count)
                flag = ARKStepSetRootDirection(Memory, directions.data());
            if (flag == 0 && count)
                flag = ARKStepSetNoInactiveRootWarn(Memory);
            break;
        }
        RootsChanged = false;
        return flag == 0;
    }

    bool TrackSteps(bool track)
    {
        if (track == TrackingSteps || Options.Method == TMethod::Bdf)
            return true;
        TrackingSteps = track;
        return Options.Method == TMethod::Erk
                   ? ERKStepSetPostprocessStepFn(Memory, track ? StepDone : nullptr) == 0
                   : ARKStepSetPostprocessStepFn(Memory, track ? StepDone : nullptr) == 0;
    }

    bool SetInitialStep(double step)
    {
        switch (Options.Method) {
        case TMethod::Erk:
            return ERKStepSetInitStep(Memory, step) == 0;
        case TMethod::Bdf:
            return CVodeSetInitStep(Memory, step) == 0;
        case TMethod::Dirk:
            return ARKStepSetInitStep(Memory, step) == 0;
        }
        return false;
    }

    // The size of the step a Runge-Kutta method would take next; 0 when it
    // has none, and for BDF, which starts again at order one: the step it had
    // reached at a higher order is too long for that: the harmonic oscillator
    // took more evaluations from it than from an estimate.
    double NextStep() const
    {
        if (!Memory || Options.Method == TMethod::Bdf)
            return 0;
        sunrealtype h = 0;
        const int flag = Options.Method == TMethod::Erk ? ERKStepGetCurrentStep(Memory, &h)
                                                        : ARKStepGetCurrentStep(Memory, &h);
        return flag == 0 && std::isfinite(h) ? std::abs(h) : 0;
    }

    // The X up to which SUNDIALS has integrated (beyond X after a root).
    double CurrentX() const
    {
        sunrealtype t = X;
        if (Options.Method == TMethod::Erk)
            ERKStepGetCurrentTime(Memory, &t);
        else if (Options.Method == TMethod::Bdf)
            CVodeGetCurrentTime(Memory, &t);
        else
            ARKStepGetCurrentTime(Memory, &t);
        return t;
    }

    // Y := the state at t, within the last step; false when t lies outside.
    bool StateAt(double t)
    {
        switch (Options.Method) {
        case TMethod::Erk:
            return ERKStepGetDky(Memory, t, 0, Y) == 0;
        case TMethod::Bdf:
            return CVodeGetDky(Memory, t, 0, Y) == 0;
        case TMethod::Dirk:
            return ARKStepGetDky(Memory, t, 0, Y) == 0;
        }
        return false;
    }

    // Advances with a step that ends at `to` (unless `to` lies within the
    // step already taken); the SUNDIALS flag, negative on failure.
    // On to `to`, or one internal step towards it.
    int Evolve(double to, double& reached, bool oneStep = false)
    {
        const bool within = Forward ? to <= CurrentX() : to >= CurrentX();
        sunrealtype t = reached;
        int flag = 0;
        switch (Options.Method) {
        case TMethod::Erk:
            flag = within ? 0 : ERKStepSetStopTime(Memory, to);
            if (flag == 0)
                flag = ERKStepEvolve(Memory, to, Y, &t, oneStep ? ARK_ONE_STEP : ARK_NORMAL);
            break;
        case TMethod::Bdf:
            flag = within ? 0 : CVodeSetStopTime(Memory, to);
            if (flag == 0)
                flag = CVode(Memory, to, Y, &t, oneStep ? CV_ONE_STEP : CV_NORMAL);
            break;
        case TMethod::Dirk:
            flag = within ? 0 : ARKStepSetStopTime(Memory, to);
            if (flag == 0)
                flag = ARKStepEvolve(Memory, to, Y, &t, oneStep ? ARK_ONE_STEP : ARK_NORMAL);
            break;
        }
        reached = t;
        return flag;
    }

    // A crossing so slow that the expression is exactly zero at a root and
    // just past it (an orbit closing in on a rest point on the section, the
    // last crossings of a damped oscillation): SUNDIALS will not go on from
    // there ("root found at and very near t"). One internal step with the
    // roots off takes the run past that double root, and it goes on to `to`
    // with them; only crossings within that one step are passed over.
    int StepPastCloseRoots(double to, double& reached)
    {
        if (!InstallRoots(false))
            return CV_ILL_INPUT;
        int flag = Evolve(to, reached, true);
        if (flag < 0)
            return flag;
        if (!InstallRoots())
            return CV_ILL_INPUT;
        return reached == to ? flag : Evolve(to, reached);
    }

    // SUNDIALS estimates a first step from the way to `to` as well as from the solution: its
    // shortest is a hundred roundings of X at `to`, and a target so far off that this exceeds
    // the solution's own scale of change makes it try a step of the geometric mean of the two,
    // where the solution leaves the reals (X = 1.5e140 on the way to 1e297, reported as a value
    // of Y1' that is not a number). Such a start gets that scale as its first step: the
    // solution's change over it is a tenth of its size, and error control goes on from there.
    // False when SUNDIALS refuses the step.
    bool FirstStepNearby(double to)
    {
        if (FirstStepSet && !FirstStepForFarTarget)
            return true;  // the caller's
        const std::size_t n = static_cast<std::size_t>(N());
        std::vector<double> slope(n);
        const double* y = N_VGetArrayPointer(Y);
        ++Evaluations;
        ChargeWork();
        double scale = INFINITY;
        if (Rhs.Function(Rhs.Context, X, y, slope.data()) == 0) {
            const double absTol = Options.RelTol * AbsTolPerRelTol;
            for (std::size_t i = 0; i < n; ++i)
                if (slope[i] != 0)
                    scale = std::min(scale, (0.1 * std::abs(y[i]) + absTol) / std::abs(slope[i]));
        }
        const double shortest =
            100 * std::numeric_limits<double>::epsilon() * std::max(std::abs(X), std::abs(to));
        const bool far = std::isfinite(scale) && shortest > scale;
        if (!far && !FirstStepForFarTarget)
            return true;
        FirstStepSet = FirstStepForFarTarget = far;
        return SetInitialStep(far ? (Forward ? scale : -scale) : 0);
    }

    // MaxSteps bounds one stretch of an AdvanceTo: it goes on past the cap as long as the
    // stretch just taken covered at least a quarter of the way still left, so that at that pace
    // the end is a few stretches off. So a long interval at a tight tolerance is not refused
    // for its length (a slow cycle at 1e-10 ran out of steps after 780 of its 1000 units),
    // while a run that makes less headway (a stiff system on the explicit method, a span far
    // beyond the system's steps) ends after its first stretch, as before. `flag` is that of the
    // first stretch.
    int GoOnWhileGaining(double to, double& reached, int flag)
    {
        double from = X;
        for (int stretch = 1; flag == CV_TOO_MUCH_WORK && stretch < MaxStepStretches; ++stretch) {
            if (!(4 * std::abs(reached - from) >= std::abs(to - reached)))
                break;
            from = LastX = reached;
            const double* y = N_VGetArrayPointer(Y);
            std::copy(y, y + N(), LastY.begin());
            flag = Evolve(to, reached);
        }
        return flag;
    }

    std::vector<int> RootsFound()
    {
        std::vector<int> found(Roots.size());
        if (Options.Method == TMethod::Erk)
            ERKStepGetRootInfo(Memory, found.data());
        else if (Options.Method == TMethod::Bdf)
            CVodeGetRootInfo(Memory, found.data());
        else
            ARKStepGetRootInfo(Memory, found.data());
        std::vector<int> indices;
        for (std::size_t i = 0; i < found.size(); ++i)
            if (found[i] != 0)
                indices.push_back(static_cast<int>(i));
        return indices;
    }

    TAdvance Failed(TSolveOutcome::TKind kind, int equation, double x, std::string_view detail)
    {
        TAdvance result;
        result.Kind = kind == TSolveOutcome::soStopped ? TAdvance::Stopped : TAdvance::Failed;
        result.X = X;
        result.Outcome = MakeSolveOutcome(kind, equation, x, detail);
        return result;
    }

    TAdvance Fine(TAdvance::TKind kind)
    {
        TAdvance result;
        result.Kind = kind;
        result.X = X;
        return result;
    }
};

TIntegrator::TIntegrator(const TCompiledSystem& sys, const TIntegratorOptions& options)
    : impl_(std::make_unique<TImpl>(TRhs{}, options))
{
    impl_->Own.emplace(sys);
    impl_->Rhs = RhsOf(*impl_->Own);
}

TIntegrator::TIntegrator(const TRhs& rhs, const TIntegratorOptions& options)
    : impl_(std::make_unique<TImpl>(rhs, options))
{}

TIntegrator::~TIntegrator() = default;
TIntegrator::TIntegrator(TIntegrator&&) noexcept = default;
TIntegrator& TIntegrator::operator=(TIntegrator&&) noexcept = default;

int TIntegrator::EqCount() const
{
    return impl_->N();
}

std::string_view StartProblem(int eqCount, std::size_t y0Size, double x0,
                              const TIntegratorOptions& options)
{
    if (eqCount < 1 || eqCount > MaxIntegratorEquations || y0Size < std::size_t(eqCount))
        return "неверное число уравнений";
    if (!std::isfinite(x0))
        return "неверный интервал";
    if (!(options.RelTol > 0) || !std::isfinite(options.RelTol))
        return "неверная точность";
    if (!(options.InitialStep >= 0) || !std::isfinite(options.InitialStep))
        return "неверный начальный шаг";
    if (!MethodFromNumber(static_cast<long>(options.Method)) || !(options.MaxSteps > 0))
        return "неверный метод";
    return {};
}

TAdvance TIntegrator::Reset(double x0, std::span<const double> y0)
{
    TImpl& s = *impl_;
    s.Ready = false;
    const int n = s.N();
    if (const std::string_view bad = StartProblem(n, y0.size(), x0, s.Options); !bad.empty())
        return s.Failed(TSolveOutcome::soBadInput, 0, x0, bad);

    // The starting point must itself be computable.
    std::vector<double> dy(static_cast<std::size_t>(n));
    ++s.Evaluations;
    if (const int eq = s.Rhs.Function(s.Rhs.Context, x0, y0.data(), dy.data()); eq != 0)
        return s.Failed(TSolveOutcome::soDomainError, eq, x0, "");

    if (!s.Context && SUNContext_Create(nullptr, &s.Context) != 0)
        return s.Failed(TSolveOutcome::soIntegratorFailure, 0, x0, "");
    if (!s.Y && !(s.Y = N_VNew_Serial(n, s.Context)))
        return s.Failed(TSolveOutcome::soIntegratorFailure, 0, x0, "");
    std::copy_n(y0.begin(), n, N_VGetArrayPointer(s.Y));
    s.X = x0;
    // Made once; every later start reuses SUNDIALS' memory.
    const bool started = s.Memory ? s.ReInit(x0) : s.Create(x0);
    if (!started)
        return s.Failed(TSolveOutcome::soIntegratorFailure, 0, x0, "");
    s.CarriedStep = 0;
    s.DirectionKnown = false;
    s.ParameterChanged = false;
    s.Advanced = false;
    s.RootsChanged = s.RootsChanged || !s.Roots.empty();
    s.Ready = true;
    return s.Fine(TAdvance::Reached);
}

TAdvance TIntegrator::Restart(double x0, std::span<const double> y0)
{
    TImpl& s = *impl_;
    const double step = s.Ready && s.Advanced ? s.NextStep() : 0;
    TAdvance result = Reset(x0, y0);
    if (result.Kind == TAdvance::Reached)
        s.CarriedStep = step;
    return result;
}

void TIntegrator::SetRoots(std::vector<TRoot> roots)
{
    impl_->Roots = std::move(roots);
    impl_->RootsChanged = true;
}

bool TIntegrator::SetParameter(int index, double value)
{
    TImpl& s = *impl_;
    if (!s.Own || index < 1 || index > MaxParams)
        return false;
    s.Own->SetParameter(index, value);
    for (TRoot& root : s.Roots)
        root.Expr.SetParameter(index, value);
    s.ParameterChanged = true;
    return true;
}

TAdvance TIntegrator::AdvanceTo(double x, std::stop_token stop)
{
    TImpl& s = *impl_;
    if (!s.Ready)
        return s.Failed(TSolveOutcome::soBadInput, 0, s.X, "");
    if (!std::isfinite(x) || (s.DirectionKnown && x != s.X && (x > s.X) != s.Forward))
        return s.Failed(TSolveOutcome::soBadInput, 0, s.X, "неверный интервал");
    if (stop.stop_requested())
        return s.Failed(TSolveOutcome::soStopped, 0, s.X, "");
    if (x == s.X)
        return s.Fine(TAdvance::Reached);
    if (!s.DirectionKnown) {
        s.Forward = x > s.X;
        s.DirectionKnown = true;
        // ARKODE keeps the sign of its last step through a re-initialisation,
        // and then refuses a stop time the other way: only a run that turns
        // back makes it anew.
        if (s.Options.Method != TMethod::Bdf && s.Stepped && s.SteppedForward != s.Forward) {
            s.FreeMemory();
            s.TrackingSteps = false;
            s.FirstStepSet = false;
            if (!s.Create(s.X))
                return s.Failed(TSolveOutcome::soIntegratorFailure, 0, s.X, "");
            s.Advanced = false;
        }
        s.Stepped = true;
        s.SteppedForward = s.Forward;
        // SUNDIALS wants the first step signed like the way it goes; it keeps
        // one given before through a re-initialisation, so a run that wants
        // its own estimate again says so.
        const double first = s.CarriedStep > 0 ? s.CarriedStep : s.Options.InitialStep;
        s.CarriedStep = 0;
        if ((first > 0 || s.FirstStepSet) && !s.SetInitialStep(s.Forward ? first : -first))
            return s.Failed(TSolveOutcome::soIntegratorFailure, 0, s.X, "");
        s.FirstStepSet = first > 0;
        s.FirstStepForFarTarget = false;
        // The roots' directions depend on the way it goes.
        s.RootsChanged = s.RootsChanged || !s.Roots.empty();
    }
    if (s.ParameterChanged || (s.RootsChanged && s.Advanced)) {
        // Another right-hand side from here on: the history of the steps
        // taken with the old one is of no use. New roots need a fresh start
        // too (above).
        if (!s.ReInit(s.X))
            return s.Failed(TSolveOutcome::soIntegratorFailure, 0, s.X, "");
        s.ParameterChanged = false;
        s.Advanced = false;
        s.RootsChanged = s.RootsChanged || !s.Roots.empty();
    }
    if (s.RootsChanged && !s.InstallRoots())
        return s.Failed(TSolveOutcome::soIntegratorFailure, 0, s.X, "");
    if (!s.TrackSteps(stop.stop_possible()))
        return s.Failed(TSolveOutcome::soIntegratorFailure, 0, s.X, "");
    if (!s.Advanced && !s.FirstStepNearby(x))
        return s.Failed(TSolveOutcome::soIntegratorFailure, 0, s.X, "");

    s.Stop = std::move(stop);
    s.Stopped = false;
    s.FaultEquation = 0;
    s.RootFault = false;
    s.LastX = s.X;
    const std::span<const double> y = Y();
    s.LastY.assign(y.begin(), y.end());
    double reached = s.X;
    s.Advanced = true;
    int flag = s.Evolve(x, reached);
    for (int rescue = 0; rescue < MaxCloseRootRescues && flag == CV_ILL_INPUT && !s.Roots.empty() &&
                         !s.Stopped && s.FaultEquation == 0 && !s.RootFault;
         ++rescue)
        flag = s.StepPastCloseRoots(x, reached);
    flag = s.GoOnWhileGaining(x, reached, flag);
    s.Stop = {};
    if (flag >= 0) {
        s.X = reached;
        if (flag == CV_ROOT_RETURN) {
            TAdvance result = s.Fine(TAdvance::Root);
            result.Roots = s.RootsFound();
            return result;
        }
        return s.Fine(TAdvance::Reached);
    }
    // The state goes back to the end of the last step accepted.
    const double last = s.CurrentX();
    if (s.Options.Method != TMethod::Bdf) {
        s.X = s.LastX;
        std::copy(s.LastY.begin(), s.LastY.end(), N_VGetArrayPointer(s.Y));
    } else if (s.StateAt(last)) {
        s.X = last;  // CVODE is back where it was before the failed step
    }
    if (s.Stopped)
        return s.Failed(TSolveOutcome::soStopped, 0, s.X, "");
    s.Ready = false;  // a Reset starts it again
    if (s.FaultEquation != 0)
        return s.Failed(TSolveOutcome::soDomainError, s.FaultEquation, s.FaultX, "");
    if (s.RootFault)
        return s.Failed(TSolveOutcome::soDomainError, 0, s.FaultX, "");
    return s.Failed(TSolveOutcome::soIntegratorFailure, 0, last, FailureDetail(flag));
}

double TIntegrator::X() const
{
    return impl_->X;
}

std::span<const double> TIntegrator::Y() const
{
    if (!impl_->Y)
        return {};
    return {N_VGetArrayPointer(impl_->Y), std::size_t(impl_->N())};
}

long TIntegrator::RhsEvaluations() const
{
    return impl_->Evaluations;
}

TIntegratorOptions FileIntegratorOptions(const TDynSys& sys)
{
    const TSolveOptions defaults = DefaultSolveOptions(sys);
    TIntegratorOptions options;
    options.Method = defaults.Method;
    options.RelTol = defaults.RelTol;
    options.InitialStep = defaults.InitialStep;
    return options;
}

TIntegratorOptions AnalysisIntegratorOptions(const TDynSys& sys)
{
    TIntegratorOptions options = FileIntegratorOptions(sys);
    options.RelTol = std::min(options.RelTol, AnalysisRelTol);
    return options;
}

}  // namespace dovev
