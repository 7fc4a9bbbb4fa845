// Work shared among threads when the system starts fewer of them than asked.

#include <gtest/gtest.h>

#include <atomic>
#include <system_error>

#include "analysis/workthreads.h"
#include "workthreads_fake.h"

using namespace dovev;

TEST(RunOnThreads, GoesOnWithTheThreadsThatStarted)
{
    struct Case {
        int asked, startable, ran;
    };
    // Each case expects ran = min(asked, startable + 1): with 4 asked and 2 startable, 3 threads
    // run the body; 10 startable still gives only the 4 asked.
    const Case cases[] = {{1, 0, 1}, {4, 0, 1}, {4, 2, 3}, {4, 3, 4}, {4, 10, 4}};
    for (const Case& c : cases) {
        // Atomic because the bodies may run on several threads at once.
        std::atomic<int> bodies{0};
        const int ran = RunOnThreads(
            c.asked, [&] { ++bodies; }, test::StartsAtMost(c.startable));
        EXPECT_EQ(ran, c.ran) << c.asked << " asked, " << c.startable << " startable";
        EXPECT_EQ(bodies, c.ran) << c.asked << " asked, " << c.startable << " startable";
    }
}
