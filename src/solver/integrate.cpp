#include "solver/integrate.h"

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
#include <memory>
#include <new>
#include <vector>

#include "solver/compiledsys.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr double DefaultRelTol = 1e-8;
constexpr double AbsPerRelTol = 1e-3;
constexpr int DefaultOutputPoints = 2000;
// Steps allowed between two output points before "too much work".
constexpr long MaxStepsPerOutput = 100000;
// The implicit Runge-Kutta of order 5 solves its stages to a thousandth of
// the local error: with the usual tenth the Newton error swamps the method's
// own at tight tolerances (the harmonic oscillator drifted by 1e-2 at 1e-10).
constexpr double DirkNewtonTolerance = 1e-3;
// Its stages start from the variable-order predictor (the interpolant of the
// last step, of lower degree for the later stages) rather than from the last
// solution: from there the Newton iteration passed stages that were never
// solved, and the harmonic oscillator lost a quarter of its amplitude over
// 100 periods at 1e-8.
constexpr int DirkPredictor = 2;
// The Newton matrix, and the finite-difference Jacobian in it, are made anew
// for every step: a Jacobian kept from an earlier state (one taken across a
// discontinuity, say, where it holds 1/sqrt(eps)) lets tiny corrections pass
// for convergence, and the dry-friction oscillator ran off to Y1 = 300.
constexpr int DirkSetupEverySteps = 1;

// --- the right-hand side as SUNDIALS calls it -------------------------------

struct TRhsCall {
    const TRhs* Rhs;
    int FaultEquation = 0;  // the last value that left the reals, until a step succeeds
    double FaultX = 0;
};

int RhsForSundials(sunrealtype x, N_Vector y, N_Vector dy, void* data)
{
    auto* call = static_cast<TRhsCall*>(data);
    const int bad =
        call->Rhs->Function(call->Rhs->Context, x, N_VGetArrayPointer(y), N_VGetArrayPointer(dy));
    if (bad == 0)
        return 0;
    call->FaultEquation = bad;
    call->FaultX = x;
    return -1;  // the run stops where a value first leaves the reals
}

// SUNDIALS would print its own error texts on stderr; ours are reported instead.
void QuietErrors(int, const char*, const char*, char*, void*) {}

// --- the three methods ------------------------------------------------------

struct TSundials {
    SUNContext Context = nullptr;
    N_Vector Y = nullptr;
    SUNMatrix Matrix = nullptr;
    SUNLinearSolver Linear = nullptr;
    void* Memory = nullptr;
    void (*FreeMemory)(void**) = nullptr;

    TSundials() = default;
    TSundials(const TSundials&) = delete;
    TSundials& operator=(const TSundials&) = delete;
    ~TSundials()
    {
        if (Memory && FreeMemory)
            FreeMemory(&Memory);
        if (Linear)
            SUNLinSolFree(Linear);
        if (Matrix)
            SUNMatDestroy(Matrix);
        if (Y)
            N_VDestroy(Y);
        if (Context)
            SUNContext_Free(&Context);
    }
};

void FreeCvode(void** memory)
{
    CVodeFree(memory);
}

bool MakeDenseSolver(TSundials& s, int n)
{
    s.Matrix = SUNDenseMatrix(n, n, s.Context);
    s.Linear = s.Matrix ? SUNLinSol_Dense(s.Y, s.Matrix, s.Context) : nullptr;
    return s.Linear != nullptr;
}

// SUNDIALS wants the first step signed like X1 - X0; a system's default
// line gives only its size, so a backward run refused to start.
double DirectedInitialStep(const TSolveOptions& o)
{
    return o.X1 < o.X0 ? -o.InitialStep : o.InitialStep;
}

// Sets up `s.Memory` for the method; false when SUNDIALS refuses.
bool CreateErk(TSundials& s, const TSolveOptions& o, TRhsCall& call)
{
    s.Memory = ERKStepCreate(RhsForSundials, o.X0, s.Y, s.Context);
    s.FreeMemory = ERKStepFree;
    return s.Memory && ERKStepSetTableNum(s.Memory, ARKODE_DORMAND_PRINCE_7_4_5) == 0 &&
           ERKStepSStolerances(s.Memory, o.RelTol, o.RelTol * AbsPerRelTol) == 0 &&
           ERKStepSetUserData(s.Memory, &call) == 0 &&
           ERKStepSetErrHandlerFn(s.Memory, QuietErrors, nullptr) == 0 &&
           ERKStepSetMaxNumSteps(s.Memory, MaxStepsPerOutput) == 0 &&
           ERKStepSetInitStep(s.Memory, DirectedInitialStep(o)) == 0 &&
           ERKStepSetStopTime(s.Memory, o.X1) == 0;
}

bool CreateBdf(TSundials& s, const TSolveOptions& o, TRhsCall& call, int n)
{
    s.Memory = CVodeCreate(CV_BDF, s.Context);
    s.FreeMemory = FreeCvode;
    return s.Memory && CVodeInit(s.Memory, RhsForSundials, o.X0, s.Y) == 0 &&
           CVodeSStolerances(s.Memory, o.RelTol, o.RelTol * AbsPerRelTol) == 0 &&
           CVodeSetUserData(s.Memory, &call) == 0 &&
           CVodeSetErrHandlerFn(s.Memory, QuietErrors, nullptr) == 0 &&
           CVodeSetMaxNumSteps(s.Memory, MaxStepsPerOutput) == 0 &&
           CVodeSetInitStep(s.Memory, DirectedInitialStep(o)) == 0 &&
           CVodeSetStopTime(s.Memory, o.X1) == 0 && MakeDenseSolver(s, n) &&
           CVodeSetLinearSolver(s.Memory, s.Linear, s.Matrix) == 0;
}

bool CreateDirk(TSundials& s, const TSolveOptions& o, TRhsCall& call, int n)
{
    s.Memory = ARKStepCreate(nullptr, RhsForSundials, o.X0, s.Y, s.Context);
    s.FreeMemory = ARKStepFree;
    return s.Memory && ARKStepSStolerances(s.Memory, o.RelTol, o.RelTol * AbsPerRelTol) == 0 &&
           ARKStepSetOrder(s.Memory, 5) == 0 &&
           ARKStepSetNonlinConvCoef(s.Memory, DirkNewtonTolerance) == 0 &&
           ARKStepSetPredictorMethod(s.Memory, DirkPredictor) == 0 &&
           // The stage derivatives come from the stage equations that Newton
           // solved, not from f at the stage value: on a stiff component f
           // multiplies the Newton error by h*lambda, which drowned the error
           // estimate of Robertson's Y2 (it went negative, then the error test
           // failed for good).
           ARKStepSetDeduceImplicitRhs(s.Memory, SUNTRUE) == 0 &&
           ARKStepSetUserData(s.Memory, &call) == 0 &&
           ARKStepSetErrHandlerFn(s.Memory, QuietErrors, nullptr) == 0 &&
           ARKStepSetMaxNumSteps(s.Memory, MaxStepsPerOutput) == 0 &&
           ARKStepSetInitStep(s.Memory, DirectedInitialStep(o)) == 0 &&
           ARKStepSetStopTime(s.Memory, o.X1) == 0 && MakeDenseSolver(s, n) &&
           ARKStepSetLinearSolver(s.Memory, s.Linear, s.Matrix) == 0 &&
           ARKStepSetLSetupFrequency(s.Memory, DirkSetupEverySteps) == 0 &&
           ARKStepSetJacEvalFrequency(s.Memory, DirkSetupEverySteps) == 0;
}

// Advances to `to` with a step that ends there, so that the point is one the
// integrator reached with an accepted step and not a value interpolated (or
// extrapolated) between its steps: the interpolant of a stiff component is
// far less accurate than the step (Robertson's Y2 went wrong by 1e3 times the
// tolerance between exact step ends). The flag of SUNDIALS, negative on failure.
int Advance(const TSundials& s, int method, double to, double& reached)
{
    sunrealtype t = reached;
    int flag = 0;
    switch (method) {
    case 0:
        flag = ERKStepSetStopTime(s.Memory, to);
        if (flag == 0)
            flag = ERKStepEvolve(s.Memory, to, s.Y, &t, ARK_NORMAL);
        break;
    case 1:
        flag = CVodeSetStopTime(s.Memory, to);
        if (flag == 0)
            flag = CVode(s.Memory, to, s.Y, &t, CV_NORMAL);
        break;
    default:
        flag = ARKStepSetStopTime(s.Memory, to);
        if (flag == 0)
            flag = ARKStepEvolve(s.Memory, to, s.Y, &t, ARK_NORMAL);
        break;
    }
    reached = t;
    return flag;
}

double CurrentX(const TSundials& s, int method, double fallback)
{
    sunrealtype t = fallback;
    if (method == 0)
        ERKStepGetCurrentTime(s.Memory, &t);
    else if (method == 1)
        CVodeGetCurrentTime(s.Memory, &t);
    else
        ARKStepGetCurrentTime(s.Memory, &t);
    return t;
}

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

// --- the output grid --------------------------------------------------------

// X0 + k*h towards X1, for k = 1, 2, ...; X1 itself ends it. A point closer
// to X1 than a millionth of the step is taken as X1.
class TOutputGrid {
public:
    TOutputGrid(double x0, double x1, double step)
        : x0_(x0), x1_(x1), step_(x1 >= x0 ? step : -step)
    {}
    bool Done() const { return done_; }
    double Next()
    {
        ++k_;
        const double x = x0_ + static_cast<double>(k_) * step_;
        if ((x1_ - x) / step_ > 1e-6)
            return x;
        done_ = true;
        return x1_;
    }

private:
    double x0_, x1_, step_;
    long long k_ = 0;
    bool done_ = false;
};

std::string_view CheckOptions(const TSolveOptions& o, int n, std::size_t y0Size)
{
    if (n < 1 || n > MaxEquations || y0Size < static_cast<std::size_t>(n))
        return "неверное число уравнений";
    if (!std::isfinite(o.X0) || !std::isfinite(o.X1) || !std::isfinite(o.X1 - o.X0))
        return "неверный интервал";
    if (!(o.RelTol > 0) || !std::isfinite(o.RelTol))
        return "неверная точность";
    if (o.X1 != o.X0 && (!(o.OutputStep > 0) || !std::isfinite(o.OutputStep)))
        return "неверный шаг вывода";
    if (!(o.InitialStep >= 0) || !std::isfinite(o.InitialStep))
        return "неверный начальный шаг";
    if (o.Method < 0 || o.Method > 2)
        return "неверный метод";
    return "";
}

// The output step, enlarged when the one asked for would give more than
// MaxOutputSteps points (a plot cannot use them, and a run asked for billions
// never ended or ran out of memory), or points closer than the rounding of X
// can keep apart.
double BoundedOutputStep(const TSolveOptions& o)
{
    const double span = std::fabs(o.X1 - o.X0);
    const double resolution =
        16 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(o.X0), std::fabs(o.X1));
    return std::max({o.OutputStep, span / static_cast<double>(MaxOutputSteps), resolution});
}

// A run that breaks down at `stopX` closer to a point than the tolerance can
// tell apart (relative to the distance covered) has the singularity at that
// very point as far as the integration can know: a solution blowing up there
// has no value to print (Y1' = Y1^2 printed 2.9e9 at X = 1 for infinity).
bool StopsAtThePoint(double pointX, double stopX, const TSolveOptions& o)
{
    return std::fabs(stopX - pointX) <= o.RelTol * std::fabs(pointX - o.X0);
}

int CompiledRhs(void* context, double x, const double* y, double* dy)
{
    return static_cast<TCompiledSystem*>(context)->Evaluate(x, y, dy);
}

// The integration proper; `reached` follows the last X computed, for the
// caller's report of an allocation failure.
TSolveOutcome Run(const TRhs& rhs, std::span<const double> y0, const TSolveOptions& options,
                  const TPointSink& sink, double& reached)
{
    const int n = rhs.EqCount;
    if (const std::string_view bad = CheckOptions(options, n, y0.size()); !bad.empty())
        return MakeSolveOutcome(TSolveOutcome::soBadInput, 0, options.X0, bad);

    TSundials s;
    TRhsCall call{&rhs};
    if (SUNContext_Create(nullptr, &s.Context) != 0 || !(s.Y = N_VNew_Serial(n, s.Context)))
        return MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, options.X0, "");
    std::copy_n(y0.begin(), n, N_VGetArrayPointer(s.Y));
    const std::span<const double> y(N_VGetArrayPointer(s.Y), static_cast<std::size_t>(n));

    // The starting point must itself be computable.
    std::vector<double> dy(static_cast<std::size_t>(n));
    if (const int bad = rhs.Function(rhs.Context, options.X0, y.data(), dy.data()); bad != 0)
        return MakeSolveOutcome(TSolveOutcome::soDomainError, bad, options.X0, "");
    if (!sink(options.X0, y))
        return MakeSolveOutcome(TSolveOutcome::soStopped, 0, options.X0, "");
    if (options.X1 == options.X0)
        return MakeSolveOutcome(TSolveOutcome::soDone, 0, options.X0, "");

    const bool created = options.Method == 0   ? CreateErk(s, options, call)
                         : options.Method == 1 ? CreateBdf(s, options, call, n)
                                               : CreateDirk(s, options, call, n);
    if (!created)
        return MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, options.X0, "");

    TOutputGrid grid(options.X0, options.X1, BoundedOutputStep(options));
    // The last point reached, sent once the integrator has gone on past it.
    std::vector<double> held(static_cast<std::size_t>(n));
    double heldX = options.X0;
    bool holding = false;
    while (!grid.Done()) {
        const double to = grid.Next();
        const int flag = Advance(s, options.Method, to, reached);
        if (flag < 0) {
            const TSolveOutcome failed =
                call.FaultEquation != 0
                    ? MakeSolveOutcome(TSolveOutcome::soDomainError, call.FaultEquation,
                                       call.FaultX, "")
                    : MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0,
                                       CurrentX(s, options.Method, reached), FailureDetail(flag));
            if (holding && !StopsAtThePoint(heldX, failed.XReached, options))
                sink(heldX, held);
            return failed;
        }
        call.FaultEquation = 0;
        if (holding && !sink(heldX, held))
            return MakeSolveOutcome(TSolveOutcome::soStopped, 0, heldX, "");
        std::copy(y.begin(), y.end(), held.begin());
        heldX = to;
        holding = true;
    }
    if (holding && !sink(heldX, held))
        return MakeSolveOutcome(TSolveOutcome::soStopped, 0, heldX, "");
    return MakeSolveOutcome(TSolveOutcome::soDone, 0, options.X1, "");
}

}  // namespace

TSolveOptions DefaultSolveOptions(const TDynSys& sys)
{
    TSolveOptions o;
    o.X0 = sys.X0;
    o.X1 = sys.X1;
    o.InitialStep = sys.Dflt1 > 0 ? sys.Dflt1 : 0;
    o.RelTol = sys.Dflt2 > 0 ? sys.Dflt2 : DefaultRelTol;
    o.OutputStep = sys.Dflt3 > 0 ? sys.Dflt3 : std::fabs(sys.X1 - sys.X0) / DefaultOutputPoints;
    o.Method = sys.Dflt6 >= 0 && sys.Dflt6 <= 2 ? sys.Dflt6 : 0;
    if (!TrimStr(sys.Dflt4.view()).empty() && !TrimStr(sys.Dflt5.view()).empty()) {
        o.AxisX = sys.Dflt4.str();
        o.AxisY = sys.Dflt5.str();
    } else if (sys.EqCount <= 1) {
        o.AxisX = "X";
        o.AxisY = "Y1";
    } else {
        o.AxisX = "Y1";
        o.AxisY = "Y2";
    }
    return o;
}

TSolveOutcome MakeSolveOutcome(TSolveOutcome::TKind kind, int equation, double x,
                               std::string_view detail)
{
    TSolveOutcome outcome;
    outcome.Kind = kind;
    outcome.Equation = equation;
    outcome.XReached = x;
    outcome.Detail = detail;
    outcome.Message =
        SolveMessage(outcome, [](std::string_view text) { return std::string(text); });
    return outcome;
}

std::string_view SolveFaultText(TSolveOutcome::TKind kind)
{
    switch (kind) {
    case TSolveOutcome::soDone:
        return "";
    case TSolveOutcome::soDomainError:
        return "значение вышло за пределы действительных чисел";
    case TSolveOutcome::soIntegratorFailure:
        return "интегратор не может продолжить";
    case TSolveOutcome::soStopped:
        return "интегрирование остановлено";
    case TSolveOutcome::soBadInput:
        return "интегрирование невозможно";
    }
    return "";
}

std::string SolveMessage(std::string_view faultText, int equation, double x,
                         std::string_view detail)
{
    std::string text;
    if (equation > 0)
        text += "Y" + IntStr(equation) + "': ";
    text += faultText;
    if (!detail.empty()) {
        text += ": ";
        text += detail;
    }
    text += ", X = " + ShortestRealText(x);
    return text;
}

std::string SolveMessage(const TSolveOutcome& outcome, const TTranslateFn& translate)
{
    if (outcome.Kind == TSolveOutcome::soDone)
        return "";
    const std::string detail = outcome.Detail.empty() ? std::string() : translate(outcome.Detail);
    return SolveMessage(translate(SolveFaultText(outcome.Kind)), outcome.Equation, outcome.XReached,
                        detail);
}

std::string OutputStepNotice(const TSolveOutcome& outcome, const TTranslateFn& translate)
{
    if (!outcome.OutputStepEnlarged)
        return "";
    return translate(OutputStepEnlargedText) + " " + ShortestRealText(outcome.OutputStep);
}

TSolveOutcome IntegrateRhs(const TRhs& rhs, std::span<const double> y0,
                           const TSolveOptions& options, const TPointSink& sink)
{
    double reached = options.X0;
    TSolveOutcome outcome;
    try {
        outcome = Run(rhs, y0, options, sink, reached);
    } catch (const std::bad_alloc&) {
        // The points went to the sink, which may keep them: a run too long for
        // the memory left ends like any other failure, at the last X reached.
        outcome = MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, reached, OutOfMemoryText);
    }
    if (outcome.Kind != TSolveOutcome::soBadInput && options.X1 != options.X0) {
        outcome.OutputStep = BoundedOutputStep(options);
        outcome.OutputStepEnlarged = outcome.OutputStep != options.OutputStep;
    }
    return outcome;
}

TSolveOutcome Integrate(const TDynSys& sys, const TSolveOptions& options, const TPointSink& sink)
{
    try {
        std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
        if (!compiled)
            return MakeSolveOutcome(TSolveOutcome::soBadInput, 0, options.X0,
                                    ReadResultText(rcCheckFailed));
        const TRhs rhs{compiled->EqCount(), CompiledRhs, &*compiled};
        const std::vector<double> y0(sys.Y0.items.begin(),
                                     sys.Y0.items.begin() + compiled->EqCount());
        return IntegrateRhs(rhs, y0, options, sink);
    } catch (const std::bad_alloc&) {
        return MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, options.X0, OutOfMemoryText);
    }
}

}  // namespace dovev
