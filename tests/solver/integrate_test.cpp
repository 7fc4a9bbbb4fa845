#include "solver/integrate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "testsys.h"

namespace dovev {
namespace {

struct Point {
    double X;
    std::vector<double> Y;
};

struct TRun {
    TSolveOutcome Outcome;
    std::vector<Point> Points;
};

TRun Solve(const TDynSys& sys, const TSolveOptions& options, std::size_t stopAfter = 0)
{
    TRun run;
    run.Outcome = Integrate(sys, options, [&](double x, std::span<const double> y) {
        run.Points.push_back({x, {y.begin(), y.end()}});
        return stopAfter == 0 || run.Points.size() < stopAfter;
    });
    return run;
}

struct ExactCase {
    const char* Name;
    TDynSys Sys;
    std::function<double(int, double)> Exact;  // Y_i(x), i from 1
};

std::vector<ExactCase> ExactCases()
{
    return {
        {"decay", test::MakeSystem({"-C1*Y1"}, 0, 10, {1}, {0.5}),
         [](int, double x) { return std::exp(-0.5 * x); }},
        {"oscillator", test::MakeSystem({"Y2", "-C1*Y1"}, 0, 10, {1, 0}, {4}),
         [](int i, double x) { return i == 1 ? std::cos(2 * x) : -2 * std::sin(2 * x); }},
        // eigenvalues -1 and -3
        {"linear", test::MakeSystem({"-2*Y1+Y2", "Y1-2*Y2"}, 0, 5, {1, 0}),
         [](int i, double x) { return (std::exp(-x) + (i == 1 ? 1 : -1) * std::exp(-3 * x)) / 2; }},
    };
}

TEST(Integrate, MatchesExactSolutionsWithEachMethod)
{
    for (const ExactCase& c : ExactCases()) {
        for (int method = 0; method <= 2; ++method) {
            TSolveOptions options = DefaultSolveOptions(c.Sys);
            options.Method = method;
            options.RelTol = 1e-10;
            options.OutputStep = 0.25;
            const TRun run = Solve(c.Sys, options);
            ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDone) << c.Name << " " << method;
            ASSERT_EQ(run.Points.size(), std::size_t(c.Sys.X1 / 0.25) + 1) << c.Name;
            double worst = 0;
            for (const Point& p : run.Points)
                for (int i = 1; i <= int(p.Y.size()); ++i)
                    worst = std::max(worst, std::fabs(p.Y[i - 1] - c.Exact(i, p.X)));
            EXPECT_LT(worst, 1e-7) << c.Name << " with method " << method;
        }
    }
}

TEST(Integrate, RobertsonMatchesTheReferenceAt40)
{
    TDynSys sys = test::MakeSystem(
        {"-0.04*Y1+1E4*Y2*Y3", "0.04*Y1-1E4*Y2*Y3-3E7*SQR(Y2)", "3E7*SQR(Y2)"}, 0, 40, {1, 0, 0});
    TSolveOptions options = DefaultSolveOptions(sys);
    options.Method = 1;
    options.RelTol = 1e-8;
    options.OutputStep = 4;
    const TRun run = Solve(sys, options);
    ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDone) << run.Outcome.Message;
    const Point& last = run.Points.back();
    EXPECT_EQ(last.X, 40);
    EXPECT_NEAR(last.Y[0], 7.158271e-01, 1e-6);
    EXPECT_NEAR(last.Y[1], 9.185535e-06, 1e-11);
    EXPECT_NEAR(last.Y[2], 2.841637e-01, 1e-6);
}

TEST(Integrate, OutputsEveryStepAndEndsExactlyAtX1)
{
    TDynSys sys = test::MakeSystem({"1"}, 0, 1, {0});
    TSolveOptions options = DefaultSolveOptions(sys);
    options.OutputStep = 0.3;
    TRun run = Solve(sys, options);
    ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDone);
    std::vector<double> xs;
    for (const Point& p : run.Points)
        xs.push_back(p.X);
    EXPECT_EQ(xs, (std::vector<double>{0, 0.3, 0.6, 0.3 * 3, 1}));
    EXPECT_NEAR(run.Points.back().Y[0], 1, 1e-12);

    // Backwards, and a last step that falls on X1 within rounding.
    sys.X0 = 1;
    sys.X1 = 0;
    options = DefaultSolveOptions(sys);
    options.OutputStep = 0.1;
    run = Solve(sys, options);
    ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDone);
    ASSERT_EQ(run.Points.size(), 11u);
    EXPECT_EQ(run.Points.back().X, 0);
    EXPECT_NEAR(run.Points.back().Y[0], -1, 1e-12);
}

TEST(Integrate, NeverEvaluatesOutsideTheInterval)
{
    // SQRT(1-X) leaves the reals beyond X = 1, so a step past X1 would stop the run.
    TDynSys sys = test::MakeSystem({"SQRT(1-X)"}, 0, 1, {0});
    for (int method = 0; method <= 2; ++method) {
        TSolveOptions options = DefaultSolveOptions(sys);
        options.Method = method;
        options.OutputStep = 0.3;
        const TRun run = Solve(sys, options);
        EXPECT_EQ(run.Outcome.Kind, TSolveOutcome::soDone) << method << run.Outcome.Message;
        EXPECT_NEAR(run.Points.back().Y[0], 2.0 / 3, 1e-6) << method;
    }
}

TEST(Integrate, DomainErrorStopsWithTheEquationAndXAndKeepsEarlierPoints)
{
    // Y2' = LN(1-X) is fine until X = 1.
    TDynSys sys = test::MakeSystem({"1", "LN(1-X)"}, 0, 2, {0, 0});
    for (int method = 0; method <= 2; ++method) {
        TSolveOptions options = DefaultSolveOptions(sys);
        options.Method = method;
        options.OutputStep = 0.1;
        const TRun run = Solve(sys, options);
        ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDomainError) << method;
        EXPECT_EQ(run.Outcome.Equation, 2);
        EXPECT_GE(run.Outcome.XReached, 1 - 1e-6);
        EXPECT_LE(run.Outcome.XReached, 1.1);
        EXPECT_NE(run.Outcome.Message.find("Y2'"), std::string::npos) << run.Outcome.Message;
        ASSERT_GE(run.Points.size(), 10u);  // 0 .. 0.9 were computed
        EXPECT_LT(run.Points.back().X, 1.0);
    }

    // A system that cannot even start.
    const TRun atStart =
        Solve(test::MakeSystem({"1/X"}, 0, 1, {0}), {0, 1, 0, 1e-8, 0.1, 0, "", ""});
    EXPECT_EQ(atStart.Outcome.Kind, TSolveOutcome::soDomainError);
    EXPECT_EQ(atStart.Outcome.Equation, 1);
    EXPECT_EQ(atStart.Outcome.XReached, 0);
    EXPECT_TRUE(atStart.Points.empty());
}

TEST(Integrate, BlowUpStopsAtTheSingularity)
{
    // Y' = Y^2 from 1 grows like 1/(1-X): the run ends at X = 1, whichever
    // way it ends (the value overflows, or the step shrinks to nothing).
    TDynSys sys = test::MakeSystem({"SQR(Y1)"}, 0, 2, {1});
    for (int method = 0; method <= 2; ++method) {
        TSolveOptions options = DefaultSolveOptions(sys);
        options.Method = method;
        const TRun run = Solve(sys, options);
        EXPECT_TRUE(run.Outcome.Kind == TSolveOutcome::soIntegratorFailure ||
                    run.Outcome.Kind == TSolveOutcome::soDomainError)
            << method;
        EXPECT_NEAR(run.Outcome.XReached, 1, 1e-3) << method << run.Outcome.Message;
        EXPECT_FALSE(run.Outcome.Message.empty());
        EXPECT_LE(run.Points.back().X, 1.0);
    }
}

TEST(Integrate, TooMuchWorkIsAnIntegratorFailure)
{
    // A hundred million oscillations between two output points.
    TDynSys sys = test::MakeSystem({"COS(X)"}, 0, 1e9, {0});
    for (int method = 0; method <= 1; ++method) {
        TSolveOptions options = DefaultSolveOptions(sys);
        options.Method = method;
        options.OutputStep = 1e9;
        const TRun run = Solve(sys, options);
        ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soIntegratorFailure) << method;
        EXPECT_EQ(run.Outcome.Equation, 0);
        EXPECT_GT(run.Outcome.XReached, 0);
        EXPECT_LT(run.Outcome.XReached, 1e9);
        EXPECT_NE(run.Outcome.Message.find("слишком много шагов"), std::string::npos)
            << run.Outcome.Message;
        EXPECT_EQ(run.Points.size(), 1u);  // X0 only
    }
}

TEST(Integrate, TheSinkStopsTheRun)
{
    TDynSys sys = test::MakeSystem({"Y2", "-Y1"}, 0, 10, {1, 0});
    const TRun run = Solve(sys, DefaultSolveOptions(sys), 5);
    EXPECT_EQ(run.Outcome.Kind, TSolveOutcome::soStopped);
    EXPECT_EQ(run.Points.size(), 5u);
    EXPECT_DOUBLE_EQ(run.Outcome.XReached, run.Points.back().X);
}

TEST(Integrate, RefusesOptionsOutOfRange)
{
    TDynSys sys = test::MakeSystem({"Y1"}, 0, 1, {1});
    const auto refused = [&](auto change) {
        TSolveOptions options = DefaultSolveOptions(sys);
        change(options);
        return Solve(sys, options).Outcome.Kind == TSolveOutcome::soBadInput;
    };
    EXPECT_FALSE(refused([](TSolveOptions&) {}));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.Method = 3; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.RelTol = 0; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.OutputStep = -1; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.InitialStep = NAN; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.X1 = INFINITY; }));
    EXPECT_EQ(Solve(test::MakeSystem({"Y1+"}, 0, 1, {1}), DefaultSolveOptions(sys)).Outcome.Kind,
              TSolveOutcome::soBadInput);
}

TEST(DefaultSolveOptions, TakesEachDefaultLineThatIsSet)
{
    TDynSys sys = test::MakeSystem({"Y2", "-Y1", "Y3"}, 1, 21, {0, 0, 0});
    TSolveOptions o = DefaultSolveOptions(sys);
    EXPECT_EQ(o.X0, 1);
    EXPECT_EQ(o.X1, 21);
    EXPECT_EQ(o.InitialStep, 0);
    EXPECT_EQ(o.RelTol, 1e-8);
    EXPECT_EQ(o.OutputStep, 0.01);
    EXPECT_EQ(o.Method, 0);
    EXPECT_EQ(o.AxisX, "Y1");
    EXPECT_EQ(o.AxisY, "Y2");

    sys.Dflt1 = 1e-4;
    sys.Dflt2 = 1e-6;
    sys.Dflt3 = 0.5;
    sys.Dflt4 = "X";
    sys.Dflt5 = "Y3*2";
    sys.Dflt6 = 2;
    o = DefaultSolveOptions(sys);
    EXPECT_EQ(o.InitialStep, 1e-4);
    EXPECT_EQ(o.RelTol, 1e-6);
    EXPECT_EQ(o.OutputStep, 0.5);
    EXPECT_EQ(o.Method, 2);
    EXPECT_EQ(o.AxisX, "X");
    EXPECT_EQ(o.AxisY, "Y3*2");

    const TDynSys one = test::MakeSystem({"Y1"}, 0, 1, {1});
    o = DefaultSolveOptions(one);
    EXPECT_EQ(o.AxisX, "X");
    EXPECT_EQ(o.AxisY, "Y1");
}

}  // namespace
}  // namespace dovev
