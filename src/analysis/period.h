#pragma once
// The kind of set a trajectory settles on: a fixed point, a periodic orbit
// (with its period), or neither (chaotic, quasi-periodic, or not settled
// within the time looked at).
//
// After the transient, the state y* there is taken as the start of a
// section: the plane Yk = y*_k of the variable that moves fastest at y*,
// crossed the way it moves. The trajectory is followed over a window, its
// returns to that plane located by the integrator's root finding, and
// samples taken at even steps of X to measure its extent E (the largest
// range of one variable). Then:
//
// - a fixed point: over the last half of the window the samples spread by at
//   most RestTol * max(1, |y|), and at each of them the speed times that half
//   window is within the same bound (so a fast oscillation between samples
//   cannot pass for rest);
// - periodic with p loops: the returns repeat every p of them (p = 1 .. 64,
//   the smallest that fits) over Cycles periods in a row: each return lies
//   within StateTol * E of the one p returns before it, and the times between
//   them agree within PeriodTol of the period. The period is the last of
//   them, between two located crossings; its error is the spread of those
//   times (at least ten times the relative tolerance), plus the changes
//   still to come when the periods close in geometrically (a cycle
//   approached slowly);
//   then the whole run is made again at a tenth of the tolerance, and its
//   period is the one given, the change from the first added to its error
//   (on a neutral orbit the integration error of the transient moves the
//   orbit to a neighbour of another period);
// - neither otherwise.
//
// A fixed point is only said when the window was long enough to tell: the trajectory's own
// time scale there, T = |Y'| / |Y''| (how long its velocity takes to change by itself, 1/|λ|
// near an equilibrium), puts the equilibrium about |Y'| * T away; when that is beyond the rest
// threshold, the window was too short to see the motion (a millionth of van der Pol's period
// looks like rest), and the run fails, asking for a window of ten times T.
//
// When the state at the end of the transient hardly moves (its speed times
// the window within RestTol of its size) but the window shows it is not at
// rest, a second window from the end of the first one is looked at with the
// section through its end state.

#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/sections.h"
#include "solver/compiledsys.h"
#include "solver/integrator.h"

namespace dovev {

struct TPeriodOptions {
    double X0 = 0;
    double Skip = 0;    // the transient, >= 0
    double Window = 0;  // > 0: the longest looked at after the transient
    double RestTol = 1e-6;
    double StateTol = 1e-6;
    double PeriodTol = 1e-6;
    int Cycles = 3;      // periods in a row that must agree, >= 2
    int Samples = 1000;  // samples over a window
    // Returns to the section looked at, at most: a window longer than they fill (a chaotic
    // motion over a span of 1e300) ends as Failed, with what to change in Problem.
    long MaxReturns = 20'000;
    TIntegratorOptions Integrator;
};

struct TAttractor {
    enum TKind {
        FixedPoint,
        Periodic,
        Neither,
        Stopped,  // the stop token was raised
        Failed,   // the integration failed (Outcome) or the options are bad (Problem)
    };
    TKind Kind = Neither;
    double Period = 0;       // Periodic
    double PeriodError = 0;  // Periodic: the period is within this of the truth
    int Loops = 0;           // Periodic: returns to the section in one period
    // FixedPoint: the state at the end; Periodic: the last return to the
    // section, at PointX.
    std::vector<double> Point;
    double PointX = 0;
    TSolveOutcome Outcome;
    std::string Problem;  // in English
};

// "fixed point", "periodic", "neither", "stopped", "failed".
std::string_view AttractorKindName(TAttractor::TKind kind);

TAttractor AttractingSet(const TCompiledSystem& sys, std::span<const double> y0,
                         const TPeriodOptions& options, const TProgressFn& progress = {},
                         std::stop_token stop = {});

// How the kind of the attracting set of `sys` is looked for by default, in the window and on the
// command line alike: the interval X0 .. X1 as transient (or `skip`), then as much again (or
// `window`) looked at, integrated as AnalysisIntegratorOptions says. Nothing when the interval
// is empty and neither is given.
std::optional<TPeriodOptions> DefaultPeriodOptions(const TDynSys& sys,
                                                   std::optional<double> skip = {},
                                                   std::optional<double> window = {});

}  // namespace dovev
