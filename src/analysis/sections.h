#pragma once
// Poincaré sections: the points where a trajectory crosses a surface
// Expr = Value of the state space, in a chosen direction, each located by the
// integrator's own root finding (within the step that crossed it, to the
// integration's tolerance) and never by interpolating between output points;
// and the return map of one coordinate built from them.
//
// A run goes from X0 through a transient of Skip (crossings there are not
// recorded) on to at most X0 + Skip + Span, and ends earlier once Count
// crossings are recorded. Each crossing goes to the caller's sink as soon as
// it is found and a progress function hears how far the run has come, so a
// background job can show partial results and stop the run with its token.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "solver/compiledsys.h"
#include "solver/integrator.h"
#include "sysdesc/dynsys.h"

namespace dovev {

// A section as the user writes it: "Y3=27", "Y1+Y2=0", "Y1=C1*Y2" (any
// expression of X, Y1..Yn, C1..C30 on either side of one "=" at the top
// level). The root is LEFT - RIGHT crossing 0, so Up means the left side
// rising through the right one. Its parameters are those of `sys`: a caller
// that changes a parameter of the integrator changes the root's too.
struct TSectionText {
    std::optional<TRoot> Root;  // empty when the text is refused
    // The checker's error code and 1-based position (ExprErrorText), or
    // ExprOk with Problem saying what is wrong with a text that is an
    // expression but no section, in English.
    std::int16_t Code = ExprOk;
    std::int16_t Position = 0;
    std::string Problem;
};
TSectionText ParseSection(std::string_view text, const TDynSys& sys, TCrossing direction);

// The local maxima of Yk (k 1-based): Yk' (the system's own right-hand side)
// falling through 0. Empty when k is out of range or the equation does not
// compile.
std::optional<TRoot> MaximaSection(const TDynSys& sys, int k);

struct TSectionPoint {
    double X = 0;
    std::vector<double> Y;
};

// More crossings than this are never kept by one run (a bound on memory for
// a surface the trajectory grazes at every step).
constexpr long MaxSectionPoints = 1'000'000;

struct TSectionOptions {
    double X0 = 0;
    double Skip = 0;                // transient, >= 0: crossings before X0 + Skip are not recorded
    double Span = 0;                // > 0: the run ends at X0 + Skip + Span at the latest
    long Count = MaxSectionPoints;  // the run ends once this many are recorded (1..Max)
};

struct TSectionRun {
    enum TKind {
        Done,     // Count crossings recorded, or the end of the span reached
        Stopped,  // the stop token or the sink asked to stop
        Failed,   // the integration failed (Outcome says why) or the options are bad
    };
    TKind Kind = Done;
    std::vector<TSectionPoint> Points;  // in the order of X; those before a stop or failure
    double XReached = 0;                // where the run ended
    TSolveOutcome Outcome;              // Failed: the solver's message
    std::string Problem;                // Failed on bad options: what is wrong, in English
};

// Called for each crossing as it is recorded; false stops the run.
using TSectionSink = std::function<bool(const TSectionPoint& point)>;
// Called now and then (some hundred times a run) with the part of the run
// done, 0..1.
using TProgressFn = std::function<void(double fraction)>;

// Crossings of `section` by the trajectory from (options.X0, y0), on `integ`,
// which is Reset here and left with its roots removed. Its parameters are
// those it holds: the section's expression gets them too.
TSectionRun PoincareSection(TIntegrator& integ, std::span<const double> y0, const TRoot& section,
                            const TSectionOptions& options, const TSectionSink& sink = {},
                            const TProgressFn& progress = {}, std::stop_token stop = {});

// (s_k, s_k+1) for the coordinate `k` (0-based) of successive points.
struct TReturnPair {
    double Now = 0, Next = 0;
};
std::vector<TReturnPair> ReturnMap(std::span<const TSectionPoint> points, int k);

// The crossings as CSV, as dovev-cli poincare prints them and the graph window saves them:
// the header "X,Y1,...,Yn" and a row per crossing, numbers in shortest round-trip form.
std::string SectionCsvHeader(int eqCount);
std::string SectionCsvRow(const TSectionPoint& point);

}  // namespace dovev
