// The integration work of the graph window: whatever it throws ends the run
// with a message for the window, never the program.

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <span>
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

// Runs `run` here, as the window's job runs it on its worker, and what the window makes of how it
// ended: the outcome, or the exception named at the last point received.
std::optional<TSolveOutcome> RunAll(const TSolveRun& run, std::vector<double>& rows)
{
    try {
        return run({}, [&rows](std::span<const double> row) {
            rows.insert(rows.end(), row.begin(), row.end());
        });
    } catch (...) {
        return FailedSolveOutcome(std::current_exception(),
                                  rows.empty() ? 0 : rows[rows.size() - std::size_t(run.Width())]);
    }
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
        const TSolveRun run(2, c.Work);
        std::vector<double> rows;
        const std::optional<TSolveOutcome> outcome = RunAll(run, rows);
        EXPECT_EQ(rows, (std::vector<double>{0, 0, 0.5, 1, 1, 2})) << c.Name;
        ASSERT_TRUE(outcome.has_value()) << c.Name;
        EXPECT_EQ(outcome->Kind, TSolveOutcome::soIntegratorFailure) << c.Name;
        EXPECT_EQ(outcome->XReached, 1) << c.Name;
        EXPECT_EQ(outcome->Message, std::string("интегратор не может продолжить: ") +
                                        std::string(c.Detail) + ", X = 1")
            << c.Name;
    }
}

// The window's messages are sentences: the first letter a capital, the rest as the solver wrote.
TEST(KlvSolveRun, TheWindowsMessageBeginsWithACapital)
{
    const struct {
        TSolveOutcome Outcome;
        const char* Expected;
    } cases[] = {
        {MakeSolveOutcome(TSolveOutcome::soStopped, 0, 2.5, ""),
         "Интегрирование остановлено, X = 2.5"},
        {MakeSolveOutcome(TSolveOutcome::soDomainError, 2, 1, ""),
         "Y2': значение вышло за пределы действительных чисел, X = 1"},
        {FailedSolveOutcome(std::make_exception_ptr(std::bad_alloc()), 3),
         "Интегратор не может продолжить: недостаточно памяти, X = 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslatedSolveMessage(c.Outcome), c.Expected);
}
