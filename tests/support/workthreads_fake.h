#pragma once
// A thread starter that starts so many threads and then fails as the system does when a process
// or memory limit is reached.

#include <memory>
#include <system_error>

#include "analysis/workthreads.h"

namespace dovev::test {

inline TThreadStarter StartsAtMost(int threads)
{
    auto left = std::make_shared<int>(threads);
    return [left](std::function<void()> body) {
        if (*left <= 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "thread limit of the test");
        --*left;
        return std::jthread(std::move(body));
    };
}

}  // namespace dovev::test
