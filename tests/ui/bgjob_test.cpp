// The background job: batches on the window thread in order, the end reported once, a stop
// request or the job's end stopping the work, and the work's exception ending as one box.

#include "ui/bgjob.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "ui/scripteddialogs.h"

namespace {

using namespace dovev;

// Turns the window thread's event loop until `done` holds; false when it did not within a
// bound generous enough for any loaded machine.
template <typename Pred>
bool ProcessUntil(Pred done)
{
    const QDeadlineTimer deadline(10'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A work that adds numbers until it is asked to stop.
void CountUntilStopped(std::stop_token stop, TProgress<int>& progress)
{
    for (int i = 0; !stop.stop_requested(); ++i) {
        progress.Add(i);
        QThread::msleep(1);
    }
}

class BackgroundJobTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpNewJob(); }
    void SetUpNewJob()
    {
        job_ = std::make_unique<TBackgroundJob<int>>();
        job_->OnBatch = [this](std::vector<int> batch) {
            received_.insert(received_.end(), batch.begin(), batch.end());
            ++batches_;
        };
        job_->OnFinished = [this](bool stopped) {
            ++ends_;
            stopped_ = stopped;
        };
    }
    bool Ended() const { return ends_ > 0 || dialogs_.Shown.size() > 0; }

    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    std::unique_ptr<TBackgroundJob<int>> job_;
    std::vector<int> received_;
    int batches_ = 0;
    int ends_ = 0;
    std::optional<bool> stopped_;
};

TEST_F(BackgroundJobTest, BatchesArriveInOrderFewAndBeforeTheEnd)
{
    constexpr int Count = 200'000;
    bool batchAfterEnd = false;
    job_->OnBatch = [&](std::vector<int> batch) {
        batchAfterEnd = batchAfterEnd || ends_ > 0;
        EXPECT_FALSE(batch.empty());
        received_.insert(received_.end(), batch.begin(), batch.end());
        ++batches_;
    };
    QElapsedTimer clock;
    clock.start();
    job_->Start([](std::stop_token, TProgress<int>& progress) {
        for (int i = 0; i < Count; ++i)
            progress.Add(i);
    });
    EXPECT_TRUE(job_->Running());
    ASSERT_TRUE(ProcessUntil([&] { return ends_ > 0; }));
    const qint64 elapsed = clock.elapsed();

    std::vector<int> expected(Count);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(received_, expected);
    EXPECT_FALSE(batchAfterEnd);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(stopped_, false);
    EXPECT_FALSE(job_->Running());
    // Coalesced: a batch per interval at most (a timer may fire a little early), plus the
    // first and the last, never one per item.
    EXPECT_LE(batches_, elapsed / (TJobCore::BatchIntervalMs / 2) + 2) << elapsed << " ms";
    QCoreApplication::processEvents();
    EXPECT_EQ(ends_, 1) << "the end is reported once";
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(BackgroundJobTest, AStopRequestEndsTheWorkAndIsReportedAsStopped)
{
    job_->Start(CountUntilStopped);
    ASSERT_TRUE(ProcessUntil([&] { return !received_.empty(); }));
    job_->Stop();  // returns at once; the end comes through the event loop
    ASSERT_TRUE(ProcessUntil([&] { return ends_ > 0; })) << "the work did not stop";
    EXPECT_EQ(stopped_, true);
    for (std::size_t i = 0; i < received_.size(); ++i)
        ASSERT_EQ(received_[i], int(i));
}

TEST_F(BackgroundJobTest, WaitDeliversEverythingAndTheEndBeforeItReturns)
{
    job_->Start([](std::stop_token, TProgress<int>& progress) {
        const std::vector<int> some{1, 2, 3};
        for (int i = 0; i < 1000; ++i)
            progress.Add(some.begin(), some.end());
    });
    job_->Wait();  // no event loop turns here
    EXPECT_EQ(received_.size(), 3000u);
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(job_->Running());
    QCoreApplication::processEvents();  // the wake-ups still queued find nothing to do
    EXPECT_EQ(received_.size(), 3000u);
    EXPECT_EQ(ends_, 1);

    // Started again, it runs again.
    job_->Start([](std::stop_token, TProgress<int>& progress) { progress.Add(7); });
    EXPECT_THROW(job_->Start([](std::stop_token, TProgress<int>&) {}), std::logic_error);
    job_->Wait();
    EXPECT_EQ(received_.back(), 7);
    EXPECT_EQ(ends_, 2);
}

TEST_F(BackgroundJobTest, AnExceptionOfTheWorkReachesTheWindowThreadAsOneErrorBox)
{
    struct Case {
        const char* Name;
        std::function<void()> Fail;
        QString Text;
    };
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); },
         QString::fromStdString(std::bad_alloc().what())},
        {"with a message", [] { throw std::runtime_error("диск недоступен"); }, "диск недоступен"},
        {"not an exception class", [] { throw 42; }, "Непредвиденная ошибка"},
    };
    for (const Case& c : cases) {
        dialogs_.Shown.clear();
        received_.clear();
        ends_ = 0;
        job_->Start([&c](std::stop_token, TProgress<int>& progress) {
            progress.Add(1);
            progress.Add(2);
            c.Fail();
        });
        ASSERT_TRUE(ProcessUntil([&] { return Ended(); })) << c.Name;
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << c.Name;
        EXPECT_EQ(dialogs_.Shown[0].Type, mtError) << c.Name;
        EXPECT_EQ(dialogs_.Shown[0].Text, c.Text) << c.Name;
        EXPECT_EQ(received_, (std::vector<int>{1, 2})) << "what came before the failure stays";
        EXPECT_EQ(ends_, 0) << c.Name << ": a failure is no finish";
        EXPECT_FALSE(job_->Running());
    }

    // A window with a handling of its own gets the exception instead of the box.
    std::exception_ptr failure;
    job_->OnFailed = [&](std::exception_ptr error) { failure = error; };
    dialogs_.Shown.clear();
    job_->Start([](std::stop_token, TProgress<int>&) { throw std::runtime_error("no"); });
    job_->Wait();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(BackgroundJobTest, AFailureToTakeABatchStopsTheWorkAndIsReportedOnce)
{
    job_->OnBatch = [](std::vector<int>) { throw std::bad_alloc(); };
    job_->Start(CountUntilStopped);  // stops only when asked
    ASSERT_TRUE(ProcessUntil([&] { return !job_->Running(); }));
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    EXPECT_EQ(ends_, 0);
}

// Both ways a closing window drops its job: destroying it, or abandoning it.
TEST_F(BackgroundJobTest, DestroyingOrAbandoningARunningJobStopsItsWorkAndReportsNothing)
{
    const struct {
        const char* Name;
        std::function<void(std::unique_ptr<TBackgroundJob<int>>&)> Drop;
    } ways[] = {
        {"destroyed", [](auto& job) { job.reset(); }},
        {"abandoned", [](auto& job) { job->Abandon(); }},
    };
    for (const auto& way : ways) {
        if (!job_)
            SetUpNewJob();
        received_.clear();
        std::atomic<bool> workEnded{false};
        job_->Start([&](std::stop_token stop, TProgress<int>& progress) {
            CountUntilStopped(stop, progress);
            workEnded = true;
        });
        ASSERT_TRUE(ProcessUntil([&] { return !received_.empty(); })) << way.Name;
        way.Drop(job_);  // joins: the work has ended when this returns
        EXPECT_TRUE(workEnded) << way.Name;
        const std::size_t before = received_.size();
        QCoreApplication::processEvents();
        QThread::msleep(2 * TJobCore::BatchIntervalMs);
        QCoreApplication::processEvents();
        EXPECT_EQ(received_.size(), before) << way.Name << ": nothing more arrives";
        EXPECT_EQ(ends_, 0) << way.Name;
        EXPECT_TRUE(dialogs_.Shown.empty()) << way.Name;
        if (job_) {
            EXPECT_FALSE(job_->Running()) << way.Name;
        }
    }
}

TEST_F(BackgroundJobTest, TheWindowThreadTurnsWhileTheWorkRuns)
{
    job_->Start(CountUntilStopped);
    // The window's own timers fire and its handlers run meanwhile; one of them stops the work.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (++ticks == 5)
            job_->Stop();
    });
    tick.start(20);
    ASSERT_TRUE(ProcessUntil([&] { return ends_ > 0; }));
    EXPECT_GE(ticks, 5);
    EXPECT_GT(batches_, 0);
    EXPECT_EQ(stopped_, true);
}

}  // namespace
