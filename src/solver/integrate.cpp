#include "solver/integrate.h"

#include <arkode/arkode_arkstep.h>
#include <arkode/arkode_erkstep.h>
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <cmath>
#include <memory>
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
           ERKStepSetInitStep(s.Memory, o.InitialStep) == 0 &&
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
           CVodeSetInitStep(s.Memory, o.InitialStep) == 0 &&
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
           ARKStepSetUserData(s.Memory, &call) == 0 &&
           ARKStepSetErrHandlerFn(s.Memory, QuietErrors, nullptr) == 0 &&
           ARKStepSetMaxNumSteps(s.Memory, MaxStepsPerOutput) == 0 &&
           ARKStepSetInitStep(s.Memory, o.InitialStep) == 0 &&
           ARKStepSetStopTime(s.Memory, o.X1) == 0 && MakeDenseSolver(s, n) &&
           ARKStepSetLinearSolver(s.Memory, s.Linear, s.Matrix) == 0;
}

// Advances to `to`; the flag of SUNDIALS (negative on failure).
int Advance(const TSundials& s, int method, double to, double& reached)
{
    sunrealtype t = reached;
    int flag = 0;
    switch (method) {
    case 0:
        flag = ERKStepEvolve(s.Memory, to, s.Y, &t, ARK_NORMAL);
        break;
    case 1:
        flag = CVode(s.Memory, to, s.Y, &t, CV_NORMAL);
        break;
    default:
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

TSolveOutcome Outcome(TSolveOutcome::TKind kind, int equation, double x, std::string_view detail)
{
    TSolveOutcome outcome;
    outcome.Kind = kind;
    outcome.Equation = equation;
    outcome.XReached = x;
    if (kind != TSolveOutcome::soDone)
        outcome.Message = SolveMessage(SolveFaultText(kind), equation, x, detail);
    return outcome;
}

std::string_view CheckOptions(const TSolveOptions& o, int n, std::size_t y0Size)
{
    if (n < 1 || n > MaxEquations || y0Size < static_cast<std::size_t>(n))
        return "неверное число уравнений";
    if (!std::isfinite(o.X0) || !std::isfinite(o.X1))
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

int CompiledRhs(void* context, double x, const double* y, double* dy)
{
    return static_cast<TCompiledSystem*>(context)->Evaluate(x, y, dy);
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

TSolveOutcome IntegrateRhs(const TRhs& rhs, std::span<const double> y0,
                           const TSolveOptions& options, const TPointSink& sink)
{
    const int n = rhs.EqCount;
    if (const std::string_view bad = CheckOptions(options, n, y0.size()); !bad.empty())
        return Outcome(TSolveOutcome::soBadInput, 0, options.X0, bad);

    TSundials s;
    TRhsCall call{&rhs};
    if (SUNContext_Create(nullptr, &s.Context) != 0 || !(s.Y = N_VNew_Serial(n, s.Context)))
        return Outcome(TSolveOutcome::soIntegratorFailure, 0, options.X0, "");
    std::copy_n(y0.begin(), n, N_VGetArrayPointer(s.Y));
    const std::span<const double> y(N_VGetArrayPointer(s.Y), static_cast<std::size_t>(n));

    // The starting point must itself be computable.
    std::vector<double> dy(static_cast<std::size_t>(n));
    if (const int bad = rhs.Function(rhs.Context, options.X0, y.data(), dy.data()); bad != 0)
        return Outcome(TSolveOutcome::soDomainError, bad, options.X0, "");
    if (!sink(options.X0, y))
        return Outcome(TSolveOutcome::soStopped, 0, options.X0, "");
    if (options.X1 == options.X0)
        return Outcome(TSolveOutcome::soDone, 0, options.X0, "");

    const bool created = options.Method == 0   ? CreateErk(s, options, call)
                         : options.Method == 1 ? CreateBdf(s, options, call, n)
                                               : CreateDirk(s, options, call, n);
    if (!created)
        return Outcome(TSolveOutcome::soIntegratorFailure, 0, options.X0, "");

    TOutputGrid grid(options.X0, options.X1, options.OutputStep);
    double reached = options.X0;
    while (!grid.Done()) {
        const double to = grid.Next();
        const int flag = Advance(s, options.Method, to, reached);
        if (flag < 0) {
            if (call.FaultEquation != 0)
                return Outcome(TSolveOutcome::soDomainError, call.FaultEquation, call.FaultX, "");
            return Outcome(TSolveOutcome::soIntegratorFailure, 0,
                           CurrentX(s, options.Method, reached), FailureDetail(flag));
        }
        call.FaultEquation = 0;
        if (!sink(to, y))
            return Outcome(TSolveOutcome::soStopped, 0, to, "");
    }
    return Outcome(TSolveOutcome::soDone, 0, options.X1, "");
}

TSolveOutcome Integrate(const TDynSys& sys, const TSolveOptions& options, const TPointSink& sink)
{
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    if (!compiled)
        return Outcome(TSolveOutcome::soBadInput, 0, options.X0, ReadResultText(rcCheckFailed));
    const TRhs rhs{compiled->EqCount(), CompiledRhs, &*compiled};
    std::vector<double> y0(sys.Y0.items.begin(), sys.Y0.items.begin() + compiled->EqCount());
    return IntegrateRhs(rhs, y0, options, sink);
}

}  // namespace dovev
