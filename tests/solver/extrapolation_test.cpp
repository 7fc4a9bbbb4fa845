#include "solver/extrapolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "solver/compiledsys.h"
#include "testsys.h"

namespace dovev {
namespace {

// A compiled system with its own integrator: the right-hand side must outlive it.
struct TRun {
    TCompiledSystem Sys;
    TExtrapolationIntegrator Integ;
    TRun(const TDynSys& sys, const TIntegratorOptions& options)
        : Sys(*TCompiledSystem::Compile(sys)), Integ(RhsOf(Sys), options)
    {}
};

TIntegratorOptions Tolerance(double tol, long maxSteps = 100'000)
{
    TIntegratorOptions options;
    options.RelTol = tol;
    options.MaxSteps = maxSteps;
    return options;
}

// Exact solutions at several tolerances. The tolerance bounds each step's
// error and the errors add up over the interval: the budget is 20 tolerances
// per unit of X, in the size of the solution.
TEST(Extrapolation, MatchesExactSolutionsToTheTolerance)
{
    using std::exp, std::sin, std::cos;
    const struct {
        const char* Name;
        TDynSys Sys;
        double X1;
        std::function<std::vector<double>(double)> Exact;
    } cases[] = {
        {"decay", test::MakeSystem({"-Y1"}, 0, 1, {1}), 10,
         [](double x) { return std::vector{exp(-x)}; }},
        {"oscillator, 5 periods", test::MakeSystem({"Y2", "-Y1"}, 0, 1, {1, 0}),
         10 * std::numbers::pi,
         [](double x) {
             return std::vector{cos(x), -sin(x)};
         }},
        {"depends on X", test::MakeSystem({"COS(X)*Y1"}, 0, 1, {1}), 12,
         [](double x) { return std::vector{exp(sin(x))}; }},
        // Y' = Y^2 from 1/2 toward its pole at X = 2, where Y = 1/(2 - X) grows tenfold.
        {"toward a pole", test::MakeSystem({"SQR(Y1)"}, 0, 1, {0.5}), 1.9,
         [](double x) { return std::vector{1 / (2 - x)}; }},
    };
    for (const double tol : {1e-6, 1e-9, 1e-12})
        for (const auto& c : cases) {
            TRun run(c.Sys, Tolerance(tol));
            const std::vector<double> y0 = c.Exact(0);
            ASSERT_EQ(run.Integ.Reset(0, y0).Kind, TAdvance::Reached) << c.Name;
            // Stopping at points on the way must not spoil the run.
            for (const double x : {c.X1 / 3, c.X1 / 2, c.X1}) {
                const TAdvance a = run.Integ.AdvanceTo(x);
                ASSERT_EQ(a.Kind, TAdvance::Reached) << c.Name << " " << a.Outcome.Message;
                ASSERT_EQ(run.Integ.X(), x) << c.Name;
                const std::vector<double> exact = c.Exact(x);
                for (std::size_t i = 0; i < exact.size(); ++i) {
                    const double budget =
                        20 * tol * std::max(1.0, x) * std::max(1.0, std::abs(exact[i]));
                    EXPECT_NEAR(run.Integ.Y()[i], exact[i], budget)
                        << c.Name << " tol " << tol << " X " << x << " Y" << i + 1;
                }
            }
        }
}

// The steps it takes are long ones of high order: the whole point of the method.
TEST(Extrapolation, TakesFewEvaluationsAtATightTolerance)
{
    TRun run(test::MakeSystem({"Y2", "-Y1"}, 0, 1, {1, 0}), Tolerance(1e-10));
    ASSERT_EQ(run.Integ.Reset(0, std::vector{1.0, 0.0}).Kind, TAdvance::Reached);
    ASSERT_EQ(run.Integ.AdvanceTo(100).Kind, TAdvance::Reached);
    EXPECT_NEAR(run.Integ.Y()[0], std::cos(100.0), 1e-7);
    // Dormand-Prince 5(4) takes about 130 steps of 6 evaluations per unit of X here.
    EXPECT_LT(run.Integ.RhsEvaluations(), 100 * 200);
}

TEST(Extrapolation, RestartKeepsTheStepAndResetForgetsIt)
{
    const TDynSys sys = test::MakeSystem({"Y2", "-Y1"}, 0, 1, {1, 0});
    const auto evaluationsOfTheSecondPiece = [&](bool restart) {
        TRun run(sys, Tolerance(1e-10));
        EXPECT_EQ(run.Integ.Reset(0, std::vector{1.0, 0.0}).Kind, TAdvance::Reached);
        EXPECT_EQ(run.Integ.AdvanceTo(10).Kind, TAdvance::Reached);
        const std::vector<double> y(run.Integ.Y().begin(), run.Integ.Y().end());
        const long before = run.Integ.RhsEvaluations();
        const TAdvance started = restart ? run.Integ.Restart(10, y) : run.Integ.Reset(10, y);
        EXPECT_EQ(started.Kind, TAdvance::Reached);
        EXPECT_EQ(run.Integ.AdvanceTo(11).Kind, TAdvance::Reached);
        EXPECT_NEAR(run.Integ.Y()[0], std::cos(11.0), 1e-8);
        return run.Integ.RhsEvaluations() - before;
    };
    EXPECT_LT(evaluationsOfTheSecondPiece(true), evaluationsOfTheSecondPiece(false));

    // Without a run before, Restart is Reset.
    TRun fresh(sys, Tolerance(1e-10));
    ASSERT_EQ(fresh.Integ.Restart(0, std::vector{1.0, 0.0}).Kind, TAdvance::Reached);
    ASSERT_EQ(fresh.Integ.AdvanceTo(1).Kind, TAdvance::Reached);
    EXPECT_NEAR(fresh.Integ.Y()[0], std::cos(1.0), 1e-9);
}

TEST(Extrapolation, ReportsFailuresWithTheSolversMessages)
{
    const struct {
        const char* Name;
        TDynSys Sys;
        double X1;
        long MaxSteps;
        TSolveOutcome::TKind Kind;
        int Equation;
        const char* Detail;
        double StopsBefore;  // the run ends at X below this
    } cases[] = {
        // Y1 = 1 - X reaches 0 at X = 1, where LN(Y1) leaves the reals: the midpoint rule
        // overshoots into Y1 < 0, shorter steps creep up to X = 1 and shrink to nothing.
        {"LN(1 - X)", test::MakeSystem({"-1", "LN(Y1)"}, 0, 1, {1, 0}), 2, 100'000,
         TSolveOutcome::soDomainError, 2, "", 1},
        // Y' = Y^2 from 1: a pole at X = 1 with every value finite on the way.
        {"a pole", test::MakeSystem({"SQR(Y1)"}, 0, 1, {1}), 2, 100'000,
         TSolveOutcome::soIntegratorFailure, 0, "шаг стал слишком мал", 1 + 1e-9},
        {"too many steps", test::MakeSystem({"Y2", "-Y1"}, 0, 1, {1, 0}), 1000, 5,
         TSolveOutcome::soIntegratorFailure, 0, "слишком много шагов", 1000},
    };
    for (const auto& c : cases) {
        TRun run(c.Sys, Tolerance(1e-10, c.MaxSteps));
        const std::vector<double> y0(c.Sys.Y0.begin(), c.Sys.Y0.begin() + c.Sys.EqCount);
        ASSERT_EQ(run.Integ.Reset(0, y0).Kind, TAdvance::Reached) << c.Name;
        const TAdvance a = run.Integ.AdvanceTo(c.X1);
        EXPECT_EQ(a.Kind, TAdvance::Failed) << c.Name;
        EXPECT_EQ(a.Outcome.Kind, c.Kind) << c.Name << " " << a.Outcome.Message;
        EXPECT_EQ(a.Outcome.Equation, c.Equation) << c.Name;
        EXPECT_EQ(a.Outcome.Detail, std::string_view(c.Detail)) << c.Name;
        EXPECT_LT(a.X, c.StopsBefore) << c.Name;
        EXPECT_EQ(a.X, run.Integ.X()) << c.Name;
        // The state is the end of the last step accepted: finite, on the solution.
        for (const double v : run.Integ.Y())
            EXPECT_TRUE(std::isfinite(v)) << c.Name;
        // A failed run goes on only after a Reset.
        EXPECT_EQ(run.Integ.AdvanceTo(c.X1).Outcome.Kind, TSolveOutcome::soBadInput) << c.Name;
    }
}

TEST(Extrapolation, RefusesBadStartsAndABackwardRun)
{
    const TDynSys sys = test::MakeSystem({"LN(Y1)"}, 0, 1, {1});
    {
        TRun run(sys, Tolerance(0));
        const TAdvance a = run.Integ.Reset(0, std::vector{1.0});
        EXPECT_EQ(a.Outcome.Kind, TSolveOutcome::soBadInput);
        EXPECT_EQ(a.Outcome.Detail, "неверная точность");
    }
    TRun run(sys, Tolerance(1e-8));
    const TAdvance outside = run.Integ.Reset(0, std::vector{-1.0});
    EXPECT_EQ(outside.Outcome.Kind, TSolveOutcome::soDomainError);
    EXPECT_EQ(outside.Outcome.Equation, 1);
    EXPECT_EQ(run.Integ.AdvanceTo(1).Outcome.Kind, TSolveOutcome::soBadInput);
    ASSERT_EQ(run.Integ.Reset(1, std::vector{1.0}).Kind, TAdvance::Reached);
    const TAdvance back = run.Integ.AdvanceTo(0.5);
    EXPECT_EQ(back.Outcome.Kind, TSolveOutcome::soBadInput);
    EXPECT_EQ(back.Outcome.Detail, "неверный интервал");
}

// Counts the evaluations and raises the stop at the given one.
struct TStopAt {
    long Count = 0, At = 0;
    std::stop_source* Stop = nullptr;
};

int CosineStoppingAt(void* context, double x, const double*, double* dy)
{
    auto& s = *static_cast<TStopAt*>(context);
    if (++s.Count == s.At)
        s.Stop->request_stop();
    dy[0] = std::cos(x);
    return 0;
}

TEST(Extrapolation, AStopAnswersWithinARowAtTheLastAcceptedPoint)
{
    std::stop_source stop;
    TStopAt counted{.At = 500, .Stop = &stop};
    TExtrapolationIntegrator integ(TRhs{1, CosineStoppingAt, &counted}, Tolerance(1e-10));
    ASSERT_EQ(integ.Reset(0, std::vector{0.0}).Kind, TAdvance::Reached);
    const TAdvance a = integ.AdvanceTo(1000, stop.get_token());
    EXPECT_EQ(a.Kind, TAdvance::Stopped);
    EXPECT_EQ(a.Outcome.Kind, TSolveOutcome::soStopped);
    // A row takes at most 2 * MaxRows - 1 evaluations.
    EXPECT_LT(counted.Count, counted.At + 2 * TExtrapolationIntegrator::MaxRows);
    EXPECT_GT(integ.X(), 0);
    EXPECT_LT(integ.X(), 1000);
    EXPECT_NEAR(integ.Y()[0], std::sin(integ.X()), 1e-8);

    // A stop raised before the call answers at once.
    const long before = counted.Count;
    EXPECT_EQ(integ.AdvanceTo(2000, stop.get_token()).Kind, TAdvance::Stopped);
    EXPECT_EQ(counted.Count, before);
}

}  // namespace
}  // namespace dovev
