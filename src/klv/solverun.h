#pragma once
// One integration as the work of the graph window's background job: it runs on whatever thread
// calls it, hands every point on as it comes, and ends at the next point once a stop is asked
// for. The thread, the batches and the carrying back of an exception are the job's.

#include <exception>
#include <functional>
#include <span>
#include <stop_token>

#include "solver/integrate.h"
#include "sysdesc/dynsys.h"

namespace dovev {

class TSolveRun {
public:
    // `sys` holds the initial values and parameters to use.
    TSolveRun(const TDynSys& sys, const TSolveOptions& options);
    // The same around any work that sends `width` numbers a point to the sink (the tests give
    // work that fails).
    using TWork = std::function<TSolveOutcome(const TPointSink& sink)>;
    TSolveRun(int width, TWork work);

    // Receives each point as one row: X, Y1..Yn.
    using TRowSink = std::function<void(std::span<const double> row)>;
    // Runs the integration to its end, or to the first point after `stop` was asked for. An
    // exception of the work leaves here; FailedSolveOutcome names it.
    TSolveOutcome operator()(std::stop_token stop, const TRowSink& rows) const;
    int Width() const { return width_; }  // numbers per point

private:
    int width_;
    TWork work_;
};

// How a run ended that threw `error` after its last point at `lastX`: the integrator could not
// go on, for want of memory or for an internal error.
TSolveOutcome FailedSolveOutcome(std::exception_ptr error, double lastX);

// The message of an outcome with each of its Russian pieces through the language table.
std::string TranslatedSolveMessage(const TSolveOutcome& outcome);

// Why an analysis failed: its own `problem` with its options when it names one, otherwise the
// integrator's message, translated.
std::string AnalysisFailureText(const std::string& problem, const TSolveOutcome& outcome);

}  // namespace dovev
