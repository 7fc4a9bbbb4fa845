#include "analysis/workthreads.h"

#include <system_error>
#include <vector>

namespace dovev {

std::jthread StartSystemThread(std::function<void()> body)
{
    return std::jthread(std::move(body));
}

int RunOnThreads(int count, const std::function<void()>& body, const TThreadStarter& start)
{
    const TThreadStarter& starter = start ? start : TThreadStarter(StartSystemThread);
    std::vector<std::jthread> pool;
    for (int t = 1; t < count; ++t) {
        try {
            pool.push_back(starter(body));
        } catch (const std::system_error&) {
            break;  // a process or memory limit: the threads already running share the work
        }
    }
    body();
    const int ran = static_cast<int>(pool.size()) + 1;
    pool.clear();  // joined here
    return ran;
}

}  // namespace dovev
