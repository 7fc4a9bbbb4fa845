/*
 * A signal handler stores the signal's number in one shared atomic and restores default handling.
 * A watcher thread polls that atomic every 10 ms and raises the stop source, so the handler
 * touches nothing but the atomic.
 */
#include "cli/interrupt.h"

#include <chrono>

namespace dovev::cli {

namespace {

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal)
{
    caught = signal;
    // The next one is not caught: a command that does not stop can still be ended.
    std::signal(signal, SIG_DFL);
}

}  // namespace

TInterruptStop::TInterruptStop()
{
    // Cleared so that a signal caught under an earlier instance does not stop this one.
    caught = 0;
    previousInt_ = std::signal(SIGINT, OnStopSignal);
    previousTerm_ = std::signal(SIGTERM, OnStopSignal);
    watcher_ = std::jthread([this](std::stop_token done) {
        while (!done.stop_requested()) {
            if (caught != 0) {
                source_.request_stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

TInterruptStop::~TInterruptStop()
{
    watcher_.request_stop();
    watcher_.join();
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
}

int TInterruptStop::Signal() const
{
    return caught;
}

}  // namespace dovev::cli
