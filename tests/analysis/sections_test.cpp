// Poincaré sections against exact crossings and a run at a much tighter
// tolerance; the section texts; stopping and partial results.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stop_token>

#include "analysis/sections.h"
#include "analysis_systems.h"

using namespace dovev;
using test::EqnRecord;

namespace {

constexpr double Pi = std::numbers::pi;

TRoot Section(const TDynSys& sys, const char* text, TCrossing direction = TCrossing::Both)
{
    TSectionText parsed = ParseSection(text, sys, direction);
    EXPECT_TRUE(parsed.Root) << text << ": " << parsed.Problem << " " << parsed.Code;
    return std::move(*parsed.Root);
}

TSectionRun Crossings(const TDynSys& sys, const TRoot& root, std::vector<double> y0,
                      TSectionOptions options, TIntegratorOptions integrator = {})
{
    TIntegrator integ(*TCompiledSystem::Compile(sys), integrator);
    return PoincareSection(integ, y0, root, options);
}

}  // namespace

// Y1 = cos X crosses 0 going down at pi/2 + 2k pi and up at 3 pi/2 + 2k pi,
// with Y2 = -sin X there; by every method, after a transient of 2 (which
// drops the crossing at pi/2).
TEST(PoincareSection, HarmonicOscillatorCrossesAtExactTimes)
{
    const TDynSys sys = EqnRecord({"Y2", "-Y1"});
    struct Case {
        TCrossing direction;
        double first, every;
    };
    const Case cases[] = {
        {TCrossing::Down, 5 * Pi / 2, 2 * Pi},
        {TCrossing::Up, 3 * Pi / 2, 2 * Pi},
        {TCrossing::Both, 3 * Pi / 2, Pi},
    };
    for (const TMethod method : {TMethod::Erk, TMethod::Bdf, TMethod::Dirk})
        for (const Case& c : cases) {
            const TSectionRun run = Crossings(sys, Section(sys, "Y1=0", c.direction), {1, 0},
                                              {.X0 = 0, .Skip = 2, .Span = 40, .Count = 5},
                                              {.Method = method, .RelTol = 1e-10});
            const std::string what = "method " + std::to_string(int(method)) + " direction " +
                                     std::to_string(int(c.direction));
            ASSERT_EQ(run.Kind, TSectionRun::Done) << what;
            ASSERT_EQ(run.Points.size(), 5u) << what;
            for (std::size_t k = 0; k < run.Points.size(); ++k) {
                const double x = c.first + double(k) * c.every;
                EXPECT_NEAR(run.Points[k].X, x, 1e-7) << what << " crossing " << k;
                EXPECT_NEAR(run.Points[k].Y[0], 0, 1e-7) << what;
                EXPECT_NEAR(run.Points[k].Y[1], -std::sin(x), 1e-7) << what;
            }
            EXPECT_DOUBLE_EQ(run.XReached, run.Points.back().X) << what;
        }
}

// Lorenz's crossings of Y3 = 27 upwards at 1e-9 against the same at 1e-13:
// a second run whose error is ten thousand times smaller.
TEST(PoincareSection, LorenzCrossingsAgreeWithATighterRun)
{
    const TDynSys sys =
        EqnRecord({"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}, {10, 28, 8.0 / 3.0});
    const TRoot root = Section(sys, "Y3=27", TCrossing::Up);
    const TSectionOptions options{.X0 = 0, .Skip = 1, .Span = 6};
    const TSectionRun run = Crossings(sys, root, {1, 1, 1}, options, {.RelTol = 1e-9});
    const TSectionRun fine = Crossings(sys, root, {1, 1, 1}, options, {.RelTol = 1e-13});
    ASSERT_EQ(run.Kind, TSectionRun::Done);
    ASSERT_EQ(fine.Kind, TSectionRun::Done);
    ASSERT_GE(run.Points.size(), 5u);
    ASSERT_EQ(run.Points.size(), fine.Points.size());
    for (std::size_t k = 0; k < run.Points.size(); ++k) {
        EXPECT_NEAR(run.Points[k].X, fine.Points[k].X, 1e-5) << k;
        EXPECT_NEAR(run.Points[k].Y[2], 27, 1e-8) << k;
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(run.Points[k].Y[std::size_t(i)], fine.Points[k].Y[std::size_t(i)], 1e-4)
                << k;
        // Up: Y3' = Y1 Y2 - 8/3 Y3 is positive there.
        EXPECT_GT(run.Points[k].Y[0] * run.Points[k].Y[1] - 8.0 / 3.0 * 27, 0) << k;
    }
}

TEST(PoincareSection, ASectionNeverCrossedGivesNoPoints)
{
    const TDynSys sys = EqnRecord({"Y2", "-Y1"});
    const TSectionRun run =
        Crossings(sys, Section(sys, "Y1=2"), {1, 0}, {.X0 = 0, .Skip = 0, .Span = 30});
    EXPECT_EQ(run.Kind, TSectionRun::Done);
    EXPECT_TRUE(run.Points.empty());
    EXPECT_DOUBLE_EQ(run.XReached, 30);
}

// Both sides of "=" are expressions of X, Y and C; the root is their
// difference. Texts that are no section are refused with the reason.
TEST(PoincareSection, ReadsSectionTexts)
{
    const TDynSys sys = EqnRecord({"Y2", "-Y1"}, {0.5});
    struct Good {
        const char* text;
        double x, y1, y2, difference;
    };
    const Good good[] = {
        {"Y1=0", 0, 3, 4, 3},      {"Y1+Y2=0", 0, 3, 4, 7},  {"Y1=C1*Y2", 0, 3, 4, 1},
        {"2*X=Y1^2", 1, 3, 4, -7}, {"(Y1>0)=1", 0, 3, 4, 0},
    };
    for (const Good& g : good) {
        TSectionText parsed = ParseSection(g.text, sys, TCrossing::Up);
        ASSERT_TRUE(parsed.Root) << g.text;
        const std::vector<double> y{g.y1, g.y2};
        EXPECT_DOUBLE_EQ(parsed.Root->Expr.Evaluate(g.x, y).value() - parsed.Root->Value,
                         g.difference)
            << g.text;
        EXPECT_EQ(parsed.Root->Direction, TCrossing::Up);
    }
    struct Bad {
        const char* text;
        int code, position;  // the checker's; ExprOk: not a section
    };
    const Bad bad[] = {
        {"Y1", ExprOk, 0},          {"Y1>0", ExprOk, 0},
        {"", ExprBadElement, 0},    {"Y3=1", ExprUnknownVariable, 3},
        {"Y1=", ExprBadElement, 3}, {"Y1=1=2", ExprUnfinished, 5},
    };
    for (const Bad& b : bad) {
        const TSectionText parsed = ParseSection(b.text, sys, TCrossing::Both);
        EXPECT_FALSE(parsed.Root) << b.text;
        EXPECT_EQ(parsed.Code, b.code) << b.text;
        if (b.code != ExprOk)
            EXPECT_EQ(parsed.Position, b.position) << b.text;
        else
            EXPECT_FALSE(parsed.Problem.empty()) << b.text;
    }
}

// Maxima of Y1 = cos X: at 2 k pi, of value 1 (the start itself is not one).
TEST(PoincareSection, MaximaAreWhereTheSlopeFallsThroughZero)
{
    const TDynSys sys = EqnRecord({"Y2", "-Y1"});
    const std::optional<TRoot> maxima = MaximaSection(sys, 1);
    ASSERT_TRUE(maxima);
    const TSectionRun run =
        Crossings(sys, *maxima, {1, 0}, {.X0 = 0, .Skip = 0, .Span = 20}, {.RelTol = 1e-10});
    ASSERT_EQ(run.Points.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(run.Points[k].X, 2 * Pi * double(k + 1), 1e-7);
        EXPECT_NEAR(run.Points[k].Y[0], 1, 1e-9);
    }
    EXPECT_FALSE(MaximaSection(sys, 0));
    EXPECT_FALSE(MaximaSection(sys, 3));
}

// A background job sees each crossing as it comes, and ends the run with
// its sink or its token; what was found stays.
TEST(PoincareSection, StopsOnRequestWithThePointsFound)
{
    const TDynSys sys = EqnRecord({"Y2", "-Y1"});
    TIntegrator integ(*TCompiledSystem::Compile(sys), {});
    const TRoot root = Section(sys, "Y1=0");
    const std::vector<double> y0{1, 0};
    const TSectionOptions options{.X0 = 0, .Skip = 0, .Span = 100};

    std::vector<double> seen, fractions;
    TSectionRun run = PoincareSection(
        integ, y0, root, options,
        [&](const TSectionPoint& p) {
            seen.push_back(p.X);
            return seen.size() < 3;
        },
        [&](double f) { fractions.push_back(f); });
    EXPECT_EQ(run.Kind, TSectionRun::Stopped);
    EXPECT_EQ(run.Points.size(), 3u);
    EXPECT_EQ(seen.size(), 3u);
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_LE(fractions.back(), 1.0);

    std::stop_source source;
    run = PoincareSection(
        integ, y0, root, options,
        [&](const TSectionPoint&) {
            source.request_stop();
            return true;
        },
        {}, source.get_token());
    EXPECT_EQ(run.Kind, TSectionRun::Stopped);
    EXPECT_EQ(run.Points.size(), 1u);

    // The same integrator is good for another whole run.
    run = PoincareSection(integ, y0, root, options);
    EXPECT_EQ(run.Kind, TSectionRun::Done);
    EXPECT_EQ(run.Points.size(), 32u);  // pi/2 + k pi below 100
}

TEST(PoincareSection, FailuresAndBadOptionsAreReported)
{
    const TDynSys sys = EqnRecord({"Y1^2", "1"});
    const TSectionOptions options{.X0 = 0, .Skip = 0, .Span = 5};
    // Y1 = 1/(1 - X) leaves the reals at X = 1, after crossing Y1 = 2 at 1/2.
    const TSectionRun run = Crossings(sys, Section(sys, "Y1=2"), {1, 0}, options);
    EXPECT_EQ(run.Kind, TSectionRun::Failed);
    EXPECT_FALSE(run.Outcome.Message.empty());
    ASSERT_EQ(run.Points.size(), 1u);
    EXPECT_NEAR(run.Points[0].X, 0.5, 1e-6);
    EXPECT_LE(run.XReached, 1.0);

    for (const TSectionOptions& bad :
         {TSectionOptions{.Skip = -1, .Span = 1}, TSectionOptions{.Skip = 0, .Span = 0},
          TSectionOptions{.Span = 1, .Count = 0}}) {
        const TSectionRun refused = Crossings(sys, Section(sys, "Y1=2"), {1, 0}, bad);
        EXPECT_EQ(refused.Kind, TSectionRun::Failed);
        EXPECT_FALSE(refused.Problem.empty());
    }
}

TEST(PoincareSection, ReturnMapPairsSuccessiveValues)
{
    const std::vector<TSectionPoint> points{{0, {1, 10}}, {1, {2, 20}}, {2, {3, 30}}};
    const std::vector<TReturnPair> map = ReturnMap(points, 1);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].Now, 10);
    EXPECT_EQ(map[0].Next, 20);
    EXPECT_EQ(map[1].Now, 20);
    EXPECT_EQ(map[1].Next, 30);
    EXPECT_TRUE(ReturnMap(std::span(points).first(1), 0).empty());
}
