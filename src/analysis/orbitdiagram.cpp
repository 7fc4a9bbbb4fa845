/*
 * Builds orbit diagrams: it checks a sweep, lists its parameter values, runs a section for each
 * value on worker threads, and writes columns as CSV text. OrbitDiagram checks the options, picks
 * a thread count and starts the workers through RunOnThreads; each worker owns an integrator and a
 * copy of the section, and takes work from a shared atomic counter. TSweepWork holds what the
 * workers share, and its mutex guards the result, the delivered count, the first error and every
 * sink call. A caller's stop and a throwing worker both raise one internal stop source, so all
 * workers end; afterwards the first error is rethrown, or the kept columns are sorted by index.
 */
#include "analysis/orbitdiagram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "sysdesc/dynsys.h"
#include "sysdesc/exprprint.h"

namespace dovev {

std::string SweepProblem(const TSweep& sweep)
{
    if (sweep.Parameter < 1 || sweep.Parameter > MaxParams)
        return "the parameter must be one of C1 to C30";
    if (sweep.Steps < 1 || sweep.Steps > MaxSweepSteps)
        return "the number of values must be from 1 to " + std::to_string(MaxSweepSteps);
    if (!std::isfinite(sweep.From) || !std::isfinite(sweep.To))
        return "the ends of the range must be finite";
    // The Log values use pow(To / From, t), so both ends must be positive for the ratio to have a
    // real power.
    if (sweep.Scale == TSweepScale::Log && !(sweep.From > 0 && sweep.To > 0))
        return "a logarithmic sweep needs both ends above 0";
    // Two finite ends can still overflow when subtracted, e.g. From = -1e308 and To = 1e308 give
    // an infinite width, which would make every linear value infinite.
    if (!std::isfinite(sweep.To - sweep.From))
        return "the range is too wide";
    return "";
}

std::vector<double> SweepValues(const TSweep& sweep)
{
    std::vector<double> values;
    if (!SweepProblem(sweep).empty())
        return values;
    const int n = sweep.Steps;
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        // The last value is To itself, not the sum of the steps before it.
        if (i == n - 1 && n > 1) {
            values.push_back(sweep.To);
            break;
        }
        // E.g. n = 5 and i = 2 give t = 0.5: Linear 0..1 gives 0.5, Log 1..100 gives 1 * 100^0.5 =
        // 10; with n = 1, t = 0 and the only value is From.
        const double t = n == 1 ? 0.0 : double(i) / (n - 1);
        values.push_back(sweep.Scale == TSweepScale::Linear
                             ? sweep.From + (sweep.To - sweep.From) * t
                             : sweep.From * std::pow(sweep.To / sweep.From, t));
    }
    return values;
}

namespace {

// What the threads share.
struct TSweepWork {
    TSweepWork(const TOrbitOptions& options, const std::vector<double>& values,
               const TColumnSink& sink, std::stop_token stop)
        : Options(options), Values(values), Sink(sink), Stop(std::move(stop))
    {}
    // These references point at locals of OrbitDiagram, which outlive every worker because
    // RunOnThreads returns only after the threads end.
    const TOrbitOptions& Options;
    const std::vector<double>& Values;
    const TColumnSink& Sink;
    std::stop_token Stop;

    std::mutex Mutex;  // over what follows, and the sink's calls
    TOrbitDiagram Result;
    int Delivered = 0;
    std::exception_ptr Error;

    // One value on this thread's integrator, from `y0`; false when stopped
    // (the column is then dropped: it is not whole).
    bool RunValue(TIntegrator& integ, TRoot& root, int index, std::span<const double> y0,
                  std::vector<double>& endState)
    {
        const int p = Options.Sweep.Parameter;
        const double value = Values[std::size_t(index)];
        // The section's own expression gets the value too, so crossings are found with the same
        // parameter the integrator uses.
        integ.SetParameter(p, value);
        root.Expr.SetParameter(p, value);
        TOrbitColumn column;
        column.Index = index;
        column.Value = value;
        column.Run = PoincareSection(integ, y0, root, Options.Run, {}, {}, Stop);
        // A stopped column is not counted in Delivered, which makes the result report Stopped.
        if (column.Run.Kind == TSectionRun::Stopped)
            return false;
        const bool failed = column.Run.Kind == TSectionRun::Failed;
        // A failed value leaves no state worth following: the next one
        // starts afresh.
        if (failed)
            endState.assign(Options.Y0.begin(), Options.Y0.end());
        else
            endState.assign(integ.Y().begin(), integ.Y().end());
        // The lock is taken only after the integration so values run in parallel; holding it
        // through the sink call gives the sink one call at a time.
        const std::lock_guard lock(Mutex);
        Result.Failed += failed ? 1 : 0;
        ++Delivered;
        if (Sink)
            Sink(std::move(column));
        else
            Result.Columns.push_back(std::move(column));
        return true;
    }
};

}  // namespace

TOrbitDiagram OrbitDiagram(const TCompiledSystem& sys, const TRoot& section,
                           const TOrbitOptions& options, const TColumnSink& sink,
                           std::stop_token stop)
{
    TOrbitDiagram empty;
    if (std::string problem = SweepProblem(options.Sweep); !problem.empty()) {
        empty.Problem = std::move(problem);
        return empty;
    }
    if (options.Y0.size() != std::size_t(sys.EqCount())) {
        empty.Problem = "the initial state needs one value for each variable";
        return empty;
    }
    const std::vector<double> values = SweepValues(options.Sweep);
    const int count = static_cast<int>(values.size());
    int threads = options.Threads > 0 ? options.Threads
                                      : static_cast<int>(std::thread::hardware_concurrency());
    // Never more threads than values; count is at least 1 here because the sweep passed
    // SweepProblem.
    threads = std::clamp(threads, 1, count);

    // A stop from the caller, or a thread that threw, ends every thread.
    std::stop_source halt;
    const std::stop_callback forward(stop, [&halt] { halt.request_stop(); });
    TSweepWork work(options, values, sink, halt.get_token());
    std::atomic<int> next{0};

    // Without Continue `next` counts values, with it the blocks of values, one per thread asked
    // for: a thread that could not be started leaves its block to the others.
    const auto thread = [&] {
        try {
            TIntegrator integ(sys, options.Integrator);
            TRoot root = section;
            std::vector<double> state, endState;
            if (options.Continue) {
                // Here `next` hands out block numbers; e.g. count 10 and 3 threads give blocks
                // [0,3), [3,6) and [6,10).
                for (int block; (block = next.fetch_add(1)) < threads;) {
                    const int first = int(long(count) * block / threads);
                    const int last = int(long(count) * (block + 1) / threads);
                    // Each block starts from the initial state, not from where the block before it
                    // ended.
                    state = options.Y0;
                    for (int i = first; i < last; ++i) {
                        if (!work.RunValue(integ, root, i, state, endState))
                            return;
                        // The end state of this value becomes the start of the next one in the
                        // block.
                        state.swap(endState);
                    }
                }
                return;
            }
            for (int i; (i = next.fetch_add(1)) < count;)
                if (!work.RunValue(integ, root, i, options.Y0, endState))
                    return;
        } catch (...) {
            // Only the first exception is kept; later ones are dropped once a stop has been
            // requested.
            const std::lock_guard lock(work.Mutex);
            if (!work.Error)
                work.Error = std::current_exception();
            halt.request_stop();
        }
    };
    const int ran = RunOnThreads(threads, thread, options.StartThread);
    if (work.Error)
        std::rethrow_exception(work.Error);

    TOrbitDiagram result = std::move(work.Result);
    result.Threads = ran;
    result.ThreadsAsked = threads;
    result.Stopped = work.Delivered < count;
    // Threads finish values out of order, so sorting restores sweep order; with a sink, Columns is
    // empty and nothing is sorted.
    std::sort(result.Columns.begin(), result.Columns.end(),
              [](const TOrbitColumn& a, const TOrbitColumn& b) { return a.Index < b.Index; });
    return result;
}

std::string OrbitCsvHeader(std::string_view parameter, int eqCount)
{
    return std::string(parameter) + ',' + SectionCsvHeader(eqCount) + '\n';
}

std::string OrbitCsvRows(const TOrbitColumn& column)
{
    // The parameter text is made once and put before every crossing's row; a column without
    // crossings gives an empty string.
    const std::string value = ShortestRealText(column.Value) + ',';
    std::string text;
    for (const TSectionPoint& point : column.Run.Points)
        text += value + SectionCsvRow(point) + '\n';
    return text;
}

}  // namespace dovev
