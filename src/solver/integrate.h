#pragma once
// Integration of a system from X0 to X1 with the methods of TIntegrator
// (integrator.h), the one object underneath. Points go to a sink at X0, X0 + h, X0 + 2h, ... and
// at X1 exactly; the integrator never steps outside [X0, X1] (X1 < X0 runs
// backwards).
//
// Every point sent is the end of an accepted step (the integrator stops on
// each output point rather than interpolating between its steps), and a run
// that fails sends no point it cannot vouch for: a point is held back until
// the integrator has gone on past it, and dropped when the run breaks down
// closer to it than the tolerance can tell apart (a solution that blows up
// at that very X). The tolerance bounds the error of each step; over an
// interval the errors add up, roughly in proportion to its length.

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "sysdesc/dynsys.h"

namespace dovev {

// A run keeps or sends at most this many output steps (plus X0): a finer
// output step is enlarged to |X1 - X0| / MaxOutputSteps, and the outcome says so.
constexpr long MaxOutputSteps = 1'000'000;

// The three methods; Dflt6 and the choices of the command line and the plot
// window number them 0, 1, 2 in this order.
enum class TMethod { Erk = 0, Bdf = 1, Dirk = 2 };
std::optional<TMethod> MethodFromNumber(long number);  // empty out of 0..2

struct TSolveOptions {
    double X0 = 0, X1 = 0;
    double InitialStep = 0;  // 0: the integrator's own estimate; its size only, the
                             // direction is that of X0 -> X1
    double RelTol = 1e-8;    // the absolute tolerance is RelTol * 1e-3
    double OutputStep = 0;   // distance in X between points sent to the sink
    TMethod Method = TMethod::Erk;
};

// The options a system asks for: its interval and the meaning of its
// default lines (Dflt1 initial step, Dflt2 tolerance, Dflt3 output step,
// Dflt6 method), each taken when it is set; otherwise tolerance 1e-8, output
// step (X1 - X0)/2000, the explicit method.
TSolveOptions DefaultSolveOptions(const TDynSys& sys);

struct TSolveOutcome {
    enum TKind {
        soDone,               // X1 reached
        soDomainError,        // a value left the reals: Equation, XReached
        soIntegratorFailure,  // too much work, step too small ...: XReached
        soStopped,            // the sink or the stop token asked to stop
        soBadInput,           // options out of range or a system that does not compile
    };
    TKind Kind = soDone;
    int Equation = 0;         // 1-based, for soDomainError
    double XReached = 0;      // the last X computed: where the run stopped
    std::string_view Detail;  // what went wrong, a fixed Russian text ("" when nothing to add)
    std::string Message;      // empty for soDone; otherwise the whole message, in Russian
    double OutputStep = 0;    // the output step the run used
    bool OutputStepEnlarged = false;  // it had to be enlarged (MaxOutputSteps)
};

// An outcome of that kind, its Message made from the other fields.
TSolveOutcome MakeSolveOutcome(TSolveOutcome::TKind kind, int equation, double x,
                               std::string_view detail);

// The fixed text of each kind (Russian; the windows pass it through the
// language table), and a whole message with the equation and X appended.
std::string_view SolveFaultText(TSolveOutcome::TKind kind);
std::string SolveMessage(std::string_view faultText, int equation, double x,
                         std::string_view detail);

// The same texts with each fixed Russian piece passed through `translate`
// (the equation and the numbers are never translated): the message of an
// outcome, "" for soDone; and the notice of an enlarged output step, "" when
// the step was kept.
using TTranslateFn = std::function<std::string(std::string_view russian)>;
std::string SolveMessage(const TSolveOutcome& outcome, const TTranslateFn& translate);
std::string OutputStepNotice(const TSolveOutcome& outcome, const TTranslateFn& translate);
inline constexpr std::string_view OutputStepEnlargedText =
    "Слишком много точек: шаг вывода увеличен до";
inline constexpr std::string_view OutOfMemoryText = "недостаточно памяти";
inline constexpr std::string_view InternalErrorText = "внутренняя ошибка";

// Returns false to stop the integration.
using TPointSink = std::function<bool(double x, std::span<const double> y)>;

// A stop asked through `stop` ends the run within one evaluation of the
// right-hand side; the point last held back is still sent (it is the end of
// an accepted step), and the outcome is soStopped at its X.
TSolveOutcome Integrate(const TDynSys& sys, const TSolveOptions& options, const TPointSink& sink,
                        std::stop_token stop = {});

// A right-hand side given as a plain function: dy := Y'(x, y); returns 0, or
// the 1-based number of an equation whose value left the reals.
struct TRhs {
    int EqCount = 0;
    int (*Function)(void* context, double x, const double* y, double* dy) = nullptr;
    void* Context = nullptr;
};

// The same integrator over any right-hand side, from `y0` at options.X0.
TSolveOutcome IntegrateRhs(const TRhs& rhs, std::span<const double> y0,
                           const TSolveOptions& options, const TPointSink& sink,
                           std::stop_token stop = {});

}  // namespace dovev
