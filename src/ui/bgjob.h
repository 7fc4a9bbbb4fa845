#pragma once
// Long work off the window thread, one way for every window: a search walk, an integration, a
// batch conversion, and whatever comes next. The work is a function of a stop token and a
// progress object, run on a worker thread; what it adds to the progress reaches the window
// thread in batches, at most one queued wake-up in flight and at most one batch per interval,
// so that a million results never flood the event queue. An exception the work throws (out of
// memory, most often) is carried back to the window thread and ends there as a message, never
// as std::terminate. The worker never touches a widget: everything it hands over is called on
// the thread that made the job.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace dovev {

// What every job shares whatever its results are: the thread, the stop request, the end and
// its exception, and the wake-up of the window thread.
class TJobCore : public QObject {
    Q_OBJECT
public:
    // The longest the window thread waits between two batches while the work runs.
    static constexpr int BatchIntervalMs = 40;

    explicit TJobCore(QObject* parent = nullptr);
    ~TJobCore() override;  // stops the work and waits for its thread; nothing is delivered
    TJobCore(const TJobCore&) = delete;
    TJobCore& operator=(const TJobCore&) = delete;

    // Started and its end not yet reported on the window thread.
    bool Running() const { return running_; }
    // Asks the work to stop; returns at once. The end is reported as usual, stopped.
    void Stop();
    // Blocks until the work has ended, then delivers what is left and reports the end, all
    // before it returns (closing a window, tests). Does nothing when not running. Not for a
    // work that waits for an answer from the window thread: that one would wait for ever.
    void Wait();
    // Stops the work, waits for its thread and drops what it sent, reporting nothing: a window
    // that closes wants neither its batches nor its end.
    void Abandon() noexcept;

    // On the window thread, once per run, after the last batch: how the work ended.
    std::function<void(bool stopped)> OnFinished;
    // Instead of OnFinished when the work threw, or the window's own handling of a batch did
    // (the work is stopped then). Empty: the guard's error box shows the exception.
    std::function<void(std::exception_ptr error)> OnFailed;

protected:
    void StartWork(std::function<void(std::stop_token)> work);
    // Ends the thread without a report; the typed job calls it before its queue goes.
    void Halt() noexcept;
    // Called by the worker with mutex_ held after it queued something: wakes the window thread
    // unless a wake-up is on its way already.
    void Queued();
    // With mutex_ held: moves what the worker queued to the window thread's side.
    virtual void TakeQueued() = 0;
    // On the window thread: hands what TakeQueued moved to the window.
    virtual void HandOver() = 0;
    // With mutex_ held: forgets everything queued, on either side.
    virtual void DropQueued() noexcept = 0;

    std::mutex mutex_;

private:
    // Posted by name: Qt makes the event itself, so the worker shares no closure of its own
    // with the window thread.
    Q_INVOKABLE void Wake();
    void Deliver();
    void PostWake() noexcept;

    // Shared with the worker, under mutex_.
    bool wakePosted_ = false;
    bool ended_ = false;
    bool stopped_ = false;
    std::exception_ptr error_;
    // The window thread's own.
    bool running_ = false;
    std::exception_ptr handOverError_;
    QTimer batchTimer_;
    QElapsedTimer sinceBatch_;
    std::jthread thread_;  // last: joined before the rest goes
};

template <typename TItem>
class TBackgroundJob;

// The worker's side of a job: what the work hands to the window. Adding costs a locked append.
template <typename TItem>
class TProgress {
public:
    void Add(TItem item)
    {
        const std::lock_guard lock(job_.mutex_);
        job_.queue_.push_back(std::move(item));
        job_.Queued();
    }
    // Several at once under one lock, for work whose results come in groups.
    template <typename TIt>
    void Add(TIt first, TIt last)
    {
        const std::lock_guard lock(job_.mutex_);
        job_.queue_.insert(job_.queue_.end(), first, last);
        job_.Queued();
    }

private:
    friend class TBackgroundJob<TItem>;
    explicit TProgress(TBackgroundJob<TItem>& job) : job_(job) {}
    TBackgroundJob<TItem>& job_;
};

template <typename TItem>
class TBackgroundJob : public TJobCore {
public:
    using TWork = std::function<void(std::stop_token stop, TProgress<TItem>& progress)>;

    using TJobCore::TJobCore;
    ~TBackgroundJob() override { Halt(); }

    // On the window thread, in the order the work added them; never empty.
    std::function<void(std::vector<TItem> batch)> OnBatch;

    // Runs `work` on a worker thread. A job runs one work at a time: starting while running is
    // a programming error.
    void Start(TWork work)
    {
        if (Running())
            throw std::logic_error("a background job started while it runs");
        StartWork([this, work = std::move(work)](std::stop_token stop) {
            TProgress<TItem> progress(*this);
            work(std::move(stop), progress);
        });
    }

private:
    friend class TProgress<TItem>;
    void TakeQueued() override
    {
        // The window thread empties ready_ before it takes again: a swap, no copy.
        ready_.swap(queue_);
        queue_.clear();
    }
    void HandOver() override
    {
        std::vector<TItem> batch = std::exchange(ready_, {});
        if (!batch.empty() && OnBatch)
            OnBatch(std::move(batch));
    }

    void DropQueued() noexcept override
    {
        queue_.clear();
        ready_.clear();
    }

    std::vector<TItem> queue_;  // the worker's, under mutex_
    std::vector<TItem> ready_;  // the window thread's
};

}  // namespace dovev
