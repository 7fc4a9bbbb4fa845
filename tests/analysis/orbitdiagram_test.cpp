// Orbit diagrams: Rössler's period doublings, following a branch, columns
// handed over as they finish, stopping, the swept values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "analysis/orbitdiagram.h"
#include "analysis_systems.h"
#include "distinct.h"
#include "workthreads_fake.h"

using namespace dovev;
using test::DistinctValues;
using test::EqnRecord;

namespace {

const TOrbitColumn* ColumnAt(const TOrbitDiagram& diagram, double value)
{
    for (const TOrbitColumn& column : diagram.Columns)
        if (std::abs(column.Value - value) < 1e-9)
            return &column;
    return nullptr;
}

}  // namespace

// Rössler's system with a = b = 0.2 against c: one maximum of Y1 per period
// at c = 2.5, two at 3.5, four at 4.0 (between the doublings near 2.83,
// 3.84 and 4.12), a band at 5.7. The same on two threads as values come,
// and followed as one branch on one.
TEST(OrbitDiagram, RosslerDoublesItsPeriod)
{
    const TDynSys sys = EqnRecord({"-Y2-Y3", "Y1+C1*Y2", "C2+Y3*(Y1-C3)"}, {0.2, 0.2, 5.7});
    const TCompiledSystem compiled = *TCompiledSystem::Compile(sys);
    const std::optional<TRoot> maxima = MaximaSection(sys, 1);
    ASSERT_TRUE(maxima);
    TOrbitOptions options;
    options.Sweep = {.Parameter = 3, .From = 2.5, .To = 5.7, .Steps = 33};
    options.Run = {.X0 = 0, .Skip = 500, .Span = 1000, .Count = 32};
    options.Y0 = {1, 1, 1};
    struct Run {
        int threads;
        bool follow;
    };
    for (const Run run : {Run{2, false}, Run{1, true}}) {
        options.Threads = run.threads;
        options.Continue = run.follow;
        const TOrbitDiagram diagram = OrbitDiagram(compiled, *maxima, options);
        const std::string what =
            std::to_string(run.threads) + " threads" + (run.follow ? ", following" : "");
        ASSERT_EQ(diagram.Columns.size(), 33u) << what;
        EXPECT_EQ(diagram.Failed, 0) << what;
        EXPECT_FALSE(diagram.Stopped) << what;
        EXPECT_EQ(diagram.Threads, run.threads) << what;
        for (std::size_t i = 0; i < diagram.Columns.size(); ++i)
            EXPECT_EQ(diagram.Columns[i].Index, int(i)) << what;
        const struct {
            double c;
            int period;
        } expected[] = {{2.5, 1}, {3.5, 2}, {4.0, 4}};
        for (const auto& e : expected) {
            const TOrbitColumn* column = ColumnAt(diagram, e.c);
            ASSERT_NE(column, nullptr) << what << " c = " << e.c;
            ASSERT_EQ(column->Run.Points.size(), 32u) << what << " c = " << e.c;
            std::vector<double> peaks;
            for (const TSectionPoint& p : column->Run.Points)
                peaks.push_back(p.Y[0]);
            EXPECT_EQ(DistinctValues(peaks, 1e-4), e.period) << what << " c = " << e.c;
        }
        const TOrbitColumn* chaos = ColumnAt(diagram, 5.7);
        ASSERT_NE(chaos, nullptr);
        std::vector<double> peaks;
        for (const TSectionPoint& p : chaos->Run.Points)
            peaks.push_back(p.Y[0]);
        EXPECT_GE(DistinctValues(peaks, 1e-4), 25) << what;
    }
}

// Y1' = C1 + Y1 - Y1^3 has two stable states for |C1| < 0.385; Y2, Y3 turn
// round the unit circle so that the section Y3 = 0 samples Y1 once a turn.
// From Y1 = 1, every C1 above -0.385 settles on the upper state; followed
// from C1 = -0.6 (the lower state alone), the sweep stays on the lower one
// up to 0.3. On two threads the second block starts afresh, from Y1 = 1.
TEST(OrbitDiagram, ContinuingFollowsTheBranch)
{
    const TDynSys sys = EqnRecord({"C1+Y1-Y1^3", "Y3", "-Y2"});
    const TCompiledSystem compiled = *TCompiledSystem::Compile(sys);
    const TSectionText section = ParseSection("Y3=0", sys, TCrossing::Down);
    ASSERT_TRUE(section.Root);
    TOrbitOptions options;
    options.Sweep = {.Parameter = 1, .From = -0.6, .To = 0.3, .Steps = 10};
    options.Run = {.X0 = 0, .Skip = 30, .Span = 20, .Count = 2};
    options.Y0 = {1, 1, 0};
    const auto signs = [&](bool follow, int threads) {
        options.Continue = follow;
        options.Threads = threads;
        const TOrbitDiagram diagram = OrbitDiagram(compiled, *section.Root, options);
        std::string s;
        for (const TOrbitColumn& column : diagram.Columns)
            s += column.Run.Points.size() == 2 && column.Run.Points[1].Y[0] > 0 ? '+' : '-';
        return s;
    };
    // C1 = -0.6, -0.5, -0.4 lie below -0.385.
    EXPECT_EQ(signs(false, 1), "---+++++++");
    EXPECT_EQ(signs(false, 2), "---+++++++");
    EXPECT_EQ(signs(true, 1), "----------");
    EXPECT_EQ(signs(true, 2), "-----+++++");
}

// Every column reaches the sink once, as it finishes; a stop from the sink
// ends the sweep early and says so.
TEST(OrbitDiagram, HandsOverColumnsAndStops)
{
    const TDynSys sys = EqnRecord({"Y2", "-C1*Y1"}, {1});
    const TCompiledSystem compiled = *TCompiledSystem::Compile(sys);
    const TSectionText section = ParseSection("Y1=0", sys, TCrossing::Up);
    ASSERT_TRUE(section.Root);
    TOrbitOptions options;
    options.Sweep = {.Parameter = 1, .From = 1, .To = 100, .Steps = 3, .Scale = TSweepScale::Log};
    options.Run = {.X0 = 0, .Skip = 0, .Span = 100, .Count = 3};
    options.Y0 = {1, 0};
    options.Threads = 2;
    std::set<int> seen;
    TOrbitDiagram diagram =
        OrbitDiagram(compiled, *section.Root, options, [&](TOrbitColumn&& column) {
            EXPECT_TRUE(seen.insert(column.Index).second);
            // Y1 = cos(w X), w = sqrt(C1): up through 0 at 3 pi / (2 w).
            const double w = std::sqrt(column.Value);
            ASSERT_EQ(column.Run.Points.size(), 3u);
            EXPECT_NEAR(column.Run.Points[0].X, 1.5 * std::numbers::pi / w, 1e-6);
        });
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(diagram.Columns.empty());  // they went to the sink
    EXPECT_FALSE(diagram.Stopped);

    options.Sweep.Steps = 200;
    options.Threads = 2;
    std::stop_source source;
    int delivered = 0;
    diagram = OrbitDiagram(
        compiled, *section.Root, options,
        [&](TOrbitColumn&&) {
            if (++delivered == 5)
                source.request_stop();
        },
        source.get_token());
    EXPECT_TRUE(diagram.Stopped);
    EXPECT_GE(delivered, 5);
    EXPECT_LT(delivered, 200);
}

TEST(OrbitDiagram, SweepsItsValues)
{
    std::vector<double> values =
        SweepValues({.From = 1, .To = 100, .Steps = 3, .Scale = TSweepScale::Log});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_DOUBLE_EQ(values[0], 1);
    EXPECT_NEAR(values[1], 10, 1e-12);
    EXPECT_EQ(values[2], 100);
    values = SweepValues({.From = 0.1, .To = 0.7, .Steps = 7});
    ASSERT_EQ(values.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(values[i], 0.1 * double(i + 1), 1e-15);
    EXPECT_EQ(values.back(), 0.7);
    EXPECT_EQ(SweepValues({.From = 2, .To = 3, .Steps = 1}), std::vector<double>{2});
    for (const TSweep& bad : {TSweep{.Parameter = 0}, TSweep{.Parameter = 31}, TSweep{.Steps = 0},
                              TSweep{.From = -1, .To = 1, .Steps = 2, .Scale = TSweepScale::Log},
                              TSweep{.From = 0, .To = INFINITY, .Steps = 2}}) {
        EXPECT_FALSE(SweepProblem(bad).empty());
        EXPECT_TRUE(SweepValues(bad).empty());
    }
}

// A thread the system will not start leaves its values (or its block of the branch) to those
// that did start: the diagram is the one the threads asked for would draw.
TEST(OrbitDiagram, GoesOnWhenThreadsCannotBeStarted)
{
    const TDynSys sys = EqnRecord({"Y2", "-C1*Y1"}, {1});
    const TCompiledSystem compiled = *TCompiledSystem::Compile(sys);
    const std::optional<TRoot> maxima = MaximaSection(sys, 1);
    ASSERT_TRUE(maxima);
    TOrbitOptions options;
    options.Sweep = {.Parameter = 1, .From = 1, .To = 4, .Steps = 12};
    options.Run = {.X0 = 0, .Skip = 1, .Span = 20, .Count = 3};
    options.Y0 = {1, 0};
    options.Threads = 4;
    for (const bool follow : {false, true}) {
        options.Continue = follow;
        options.StartThread = {};
        const TOrbitDiagram whole = OrbitDiagram(compiled, *maxima, options);
        options.StartThread = test::StartsAtMost(1);
        const TOrbitDiagram cut = OrbitDiagram(compiled, *maxima, options);
        EXPECT_EQ(cut.Threads, 2) << follow;
        EXPECT_EQ(cut.ThreadsAsked, 4) << follow;
        EXPECT_FALSE(cut.Stopped) << follow;
        ASSERT_EQ(cut.Columns.size(), whole.Columns.size()) << follow;
        for (std::size_t i = 0; i < cut.Columns.size(); ++i) {
            const std::vector<TSectionPoint>& got = cut.Columns[i].Run.Points;
            const std::vector<TSectionPoint>& want = whole.Columns[i].Run.Points;
            ASSERT_EQ(got.size(), want.size()) << follow << " column " << i;
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k].X, want[k].X, 1e-9) << follow << " column " << i;
        }
    }
}
