// The integration thread of the graph window: whatever its work throws ends
// the run with a message for the window, never the program.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "klv/solverun.h"

using namespace dovev;

namespace {

// Three points on the line Y1 = 2X, then `fail`.
template <typename Fail>
TSolveRun::TWork ThreePointsThen(Fail fail)
{
    return [fail](const TPointSink& sink) {
        for (const double x : {0.0, 0.5, 1.0}) {
            const double y[] = {2 * x};
            sink(x, y);
        }
        fail();
        return TSolveOutcome{};
    };
}

std::vector<double> TakeAll(TSolveRun& run)
{
    std::vector<double> rows;
    while (!run.Take(rows)) {
    }
    return rows;
}

}  // namespace

TEST(KlvSolveRun, AnExceptionOfTheWorkEndsTheRunWithAMessage)
{
    struct Case {
        const char* Name;
        TSolveRun::TWork Work;
        std::string_view Detail;
    };
    const Case cases[] = {
        {"out of memory", ThreePointsThen([] { throw std::bad_alloc(); }), OutOfMemoryText},
        {"anything else", ThreePointsThen([] { throw std::runtime_error("boom"); }),
         InternalErrorText},
    };
    for (const Case& c : cases) {
        TSolveRun run(2, c.Work);
        const std::vector<double> rows = TakeAll(run);
        EXPECT_EQ(rows, (std::vector<double>{0, 0, 0.5, 1, 1, 2})) << c.Name;
        const std::optional<TSolveOutcome> outcome = run.Outcome();
        ASSERT_TRUE(outcome.has_value()) << c.Name;
        EXPECT_EQ(outcome->Kind, TSolveOutcome::soIntegratorFailure) << c.Name;
        EXPECT_EQ(outcome->XReached, 1) << c.Name;
        EXPECT_EQ(outcome->Message, std::string("интегратор не может продолжить: ") +
                                        std::string(c.Detail) + ", X = 1")
            << c.Name;
    }
}
