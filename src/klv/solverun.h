#pragma once
// One integration on a thread of its own: the window stays responsive, takes the points
// as they come, and may stop the run at any time.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "solver/integrate.h"
#include "sysdesc/dynsys.h"

namespace dovev {

class TSolveRun {
public:
    // Starts at once; `sys` holds the initial values and parameters to use.
    TSolveRun(const TDynSys& sys, const TSolveOptions& options);
    // The same around any work that sends `width` numbers a point to the sink
    // (the tests give work that fails). An exception that leaves the work ends
    // the run with a message: it never reaches the thread's end, which would
    // end the program.
    using TWork = std::function<TSolveOutcome(const TPointSink& sink)>;
    TSolveRun(int width, TWork work);
    ~TSolveRun();  // stops the run and waits for its thread
    TSolveRun(const TSolveRun&) = delete;
    TSolveRun& operator=(const TSolveRun&) = delete;

    void Stop() { stop_ = true; }
    // Appends the points computed since the last call to `rows` (X, Y1..Yn each) and tells
    // whether the run has ended; once it has, every point has been handed over. When `rows`
    // cannot grow for want of memory, the run is stopped and ends with that message.
    bool Take(std::vector<double>& rows);
    // How the run ended; empty while it runs.
    std::optional<TSolveOutcome> Outcome() const;
    int Width() const { return width_; }  // numbers per point

private:
    int width_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<double> pending_;
    std::optional<TSolveOutcome> outcome_;
    std::optional<TSolveOutcome> takeFailure_;  // the window's side ran out of memory
    double lastX_ = 0;                          // of the last point sent, for a failure's X
    std::thread thread_;
};

// The message of an outcome with each of its Russian pieces through the language table.
std::string TranslatedSolveMessage(const TSolveOutcome& outcome);

}  // namespace dovev
