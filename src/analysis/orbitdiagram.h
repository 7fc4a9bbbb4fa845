#pragma once
// Orbit (bifurcation) diagrams: one parameter swept over a range, and for
// each of its values the crossings of a section (or the maxima of one
// variable, MaximaSection) recorded after a transient, as in sections.h.
// The values run on several threads, each with an integrator of its own;
// each value's column goes to the caller as soon as it is done, and a stop
// ends every thread within one evaluation of the right-hand side.
//
// Each value starts from the given initial state, or, when asked to follow
// a branch (Continue), from the end state of the value before it. A chain of
// that kind is sequential by nature; it is split among the threads in
// contiguous blocks of values, one block per thread asked for, each followed
// in sweep order from its first value (which starts from the initial state),
// the blocks taken in turn by the threads that run. So a sweep on T threads
// follows T pieces of branch, however many of them the system started; where several attractors
// live side by side, a piece may start on another one than the value before
// it ended on. One thread follows the whole sweep as one chain. Without
// Continue, the values are handed out one at a time to whichever thread is
// free.

#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/sections.h"
#include "analysis/workthreads.h"
#include "solver/compiledsys.h"
#include "solver/integrator.h"

namespace dovev {

enum class TSweepScale { Linear, Log };

// Values swept: From, ..., To in Steps values (Steps >= 1; one value is From),
// evenly spaced, or for Log evenly in the logarithm (From and To above 0).
struct TSweep {
    int Parameter = 1;  // C1..C30
    double From = 0, To = 1;
    int Steps = 1;
    TSweepScale Scale = TSweepScale::Linear;
};

// The values of a sweep, in order; "" or what is wrong with it (in English).
std::string SweepProblem(const TSweep& sweep);
std::vector<double> SweepValues(const TSweep& sweep);

// At most this many values in one sweep.
constexpr int MaxSweepSteps = 1'000'000;

// The transient an orbit diagram skips unless told otherwise, in the window and on the command
// line alike: this share of the file's interval, the rest of it looked at.
constexpr double OrbitTransientShare = 0.5;

struct TOrbitOptions {
    TSweep Sweep;
    TSectionOptions Run;     // X0, the transient, the span, crossings per value
    std::vector<double> Y0;  // the initial state
    bool Continue = false;   // follow a branch: start from the last value's end state
    int Threads = 0;         // 0: one per core
    TIntegratorOptions Integrator;
    TThreadStarter StartThread;  // empty: the system's (workthreads.h)
};

// One value's result.
struct TOrbitColumn {
    int Index = 0;  // 0-based place in the sweep
    double Value = 0;
    TSectionRun Run;  // its crossings, and whether the value failed
};

// Called with each column when it is done, one call at a time, from the
// working threads (a window hands it over to its own thread).
using TColumnSink = std::function<void(TOrbitColumn&& column)>;

struct TOrbitDiagram {
    std::vector<TOrbitColumn> Columns;  // those done, in sweep order
    bool Stopped = false;               // the stop token was raised before the end
    int Failed = 0;                     // columns whose run failed
    std::string Problem;                // bad options: nothing was run; in English
    int Threads = 0;       // the threads that ran: fewer than asked when some could not be started
    int ThreadsAsked = 0;  // Threads of the options (one per core for 0), at most one per value
};

// The crossings of `section` (a section, or MaximaSection); `sys` and
// `section` are copied for every thread. Without a sink the columns are kept
// in the result; with one they go to the sink only.
TOrbitDiagram OrbitDiagram(const TCompiledSystem& sys, const TRoot& section,
                           const TOrbitOptions& options, const TColumnSink& sink = {},
                           std::stop_token stop = {});

// The points as comma-separated text, one line a crossing: the header
// "`parameter`,X,Y1,...,Yn", and the value swept followed by the crossing's
// X and Y1..Yn, numbers in the shortest form that reads back.
std::string OrbitCsvHeader(std::string_view parameter, int eqCount);
std::string OrbitCsvRows(const TOrbitColumn& column);

}  // namespace dovev
