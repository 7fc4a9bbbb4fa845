#include "ui/bgjob.h"

#include "ui/guard.h"

namespace dovev {

TJobCore::TJobCore(QObject* parent) : QObject(parent)
{
    batchTimer_.setSingleShot(true);
    connect(&batchTimer_, &QTimer::timeout, this, [this] { Deliver(); });
}

TJobCore::~TJobCore()
{
    Halt();
}

void TJobCore::Halt() noexcept
{
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void TJobCore::Abandon() noexcept
{
    Halt();
    batchTimer_.stop();
    running_ = false;
    const std::lock_guard lock(mutex_);
    DropQueued();
}

void TJobCore::Stop()
{
    thread_.request_stop();
}

void TJobCore::StartWork(std::function<void(std::stop_token)> work)
{
    Halt();  // the thread of a run already reported: joined long ago, or at once
    {
        const std::lock_guard lock(mutex_);
        wakePosted_ = ended_ = stopped_ = false;
        error_ = nullptr;
    }
    handOverError_ = nullptr;
    running_ = true;
    sinceBatch_.start();
    thread_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
        std::exception_ptr error;
        try {
            work(stop);
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
            stopped_ = stop.stop_requested();
            error_ = error;
        }
        // The end always wakes the window thread, even with a wake-up for a batch on its way:
        // that one may wait for the interval, the end does not.
        PostWake();
    });
}

void TJobCore::Queued()
{
    if (wakePosted_)
        return;
    wakePosted_ = true;
    PostWake();
}

void TJobCore::PostWake() noexcept
{
    try {
        QMetaObject::invokeMethod(this, "Wake", Qt::QueuedConnection);
    } catch (...) {
        // No memory for the event: the batch timer or the end's own wake-up brings it later.
    }
}

void TJobCore::Wake()
{
    if (!running_)
        return;  // a wake-up that Wait() overtook
    bool ended = false;
    {
        const std::lock_guard lock(mutex_);
        ended = ended_;
    }
    const qint64 left = BatchIntervalMs - sinceBatch_.elapsed();
    if (!ended && left > 0) {
        if (!batchTimer_.isActive())
            batchTimer_.start(int(left));
        return;
    }
    Deliver();
}

void TJobCore::Deliver()
{
    if (!running_)
        return;
    batchTimer_.stop();
    bool ended = false;
    bool stopped = false;
    std::exception_ptr error;
    {
        const std::lock_guard lock(mutex_);
        wakePosted_ = false;
        ended = ended_;
        stopped = stopped_;
        error = error_;
        TakeQueued();
    }
    sinceBatch_.restart();
    try {
        HandOver();
    } catch (...) {
        // The window could not take the batch (no memory for the curve, say): the work is of
        // no use any more, and the failure is reported as the work's own would be.
        if (!handOverError_)
            handOverError_ = std::current_exception();
        thread_.request_stop();
    }
    if (!ended)
        return;
    if (thread_.joinable())
        thread_.join();  // it has ended: this returns at once
    running_ = false;
    if (!error)
        error = handOverError_;
    if (error) {
        if (OnFailed)
            GuardedCall([&] { OnFailed(error); });
        else
            ShowEscapedException(error);
        return;
    }
    if (OnFinished)
        GuardedCall([&] { OnFinished(stopped); });
}

void TJobCore::Wait()
{
    if (!running_)
        return;
    if (thread_.joinable())
        thread_.join();
    Deliver();
}

}  // namespace dovev
