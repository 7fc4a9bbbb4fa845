#pragma once
// Work shared among threads: the calling thread and up to count - 1 more, each running the same
// body, which takes its share from whatever the threads share (a counter of items, say). A
// thread the system will not start (a process limit, a memory cap) is done without: the work
// goes on on those that started, at least the calling one, so that it never depends on how many
// there are.

#include <functional>
#include <thread>

namespace dovev {

// Starts a thread running `body`; throws std::system_error when the system cannot (as
// std::jthread does). Tests give one that fails on purpose.
using TThreadStarter = std::function<std::jthread(std::function<void()> body)>;

// The system's own: a std::jthread.
std::jthread StartSystemThread(std::function<void()> body);

// Runs `body` on the calling thread and on up to `count` - 1 threads started by `start` (the
// system's when empty), and returns when every one is done; the number of threads that ran it.
// Once a start fails no more are tried.
int RunOnThreads(int count, const std::function<void()>& body, const TThreadStarter& start = {});

}  // namespace dovev
