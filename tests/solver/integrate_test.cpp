#include "solver/integrate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "sysdesc/exprprint.h"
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
            options.Method = static_cast<TMethod>(method);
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
    options.Method = TMethod::Bdf;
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
    // The decimals of the grid (0.9), not their binary sums (0.3 * 3 = 0.8999999999999999).
    EXPECT_EQ(xs, (std::vector<double>{0, 0.3, 0.6, 0.9, 1}));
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
        options.Method = static_cast<TMethod>(method);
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
        options.Method = static_cast<TMethod>(method);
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
        Solve(test::MakeSystem({"1/X"}, 0, 1, {0}), {0, 1, 0, 1e-8, 0.1, TMethod::Erk});
    EXPECT_EQ(atStart.Outcome.Kind, TSolveOutcome::soDomainError);
    EXPECT_EQ(atStart.Outcome.Equation, 1);
    EXPECT_EQ(atStart.Outcome.XReached, 0);
    EXPECT_TRUE(atStart.Points.empty());
}

TEST(Integrate, BlowUpStopsAtTheSingularityAndPrintsNoPointOfIt)
{
    // Y' = Y^2 from 1 grows like 1/(1-X): the run ends at X = 1, whichever
    // way it ends (the value overflows, or the step shrinks to nothing), and
    // the points sent all lie before it, where the solution is finite: X = 1
    // itself once came out as 2.9e9, a value no step had computed.
    TDynSys sys = test::MakeSystem({"SQR(Y1)"}, 0, 2, {1});
    for (int method = 0; method <= 2; ++method) {
        for (const double tol : {1e-6, 1e-8, 1e-10}) {
            TSolveOptions options = DefaultSolveOptions(sys);
            options.Method = static_cast<TMethod>(method);
            options.RelTol = tol;
            const TRun run = Solve(sys, options);
            EXPECT_TRUE(run.Outcome.Kind == TSolveOutcome::soIntegratorFailure ||
                        run.Outcome.Kind == TSolveOutcome::soDomainError)
                << method;
            EXPECT_NEAR(run.Outcome.XReached, 1, 1e-3) << method << run.Outcome.Message;
            EXPECT_FALSE(run.Outcome.Message.empty());
            ASSERT_GT(run.Points.size(), 900u) << method << " " << tol;
            EXPECT_LT(run.Points.back().X, 1.0)
                << method << " " << tol << ": " << run.Points.back().Y[0];
            // The last point sent, at most 1e-3 before the singularity, is still right.
            const Point& last = run.Points.back();
            EXPECT_NEAR(last.Y[0] * (1 - last.X), 1, 1e-3) << method << " " << tol;
        }
    }
}

TEST(Integrate, TooMuchWorkIsAnIntegratorFailure)
{
    // A hundred million oscillations between two output points.
    TDynSys sys = test::MakeSystem({"COS(X)"}, 0, 1e9, {0});
    for (int method = 0; method <= 1; ++method) {
        TSolveOptions options = DefaultSolveOptions(sys);
        options.Method = static_cast<TMethod>(method);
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
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.Method = static_cast<TMethod>(3); }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.RelTol = 0; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.OutputStep = -1; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.InitialStep = NAN; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) { o.X1 = INFINITY; }));
    EXPECT_TRUE(refused([](TSolveOptions& o) {
        o.X0 = -1e308;
        o.X1 = 1e308;  // a width that overflows
    }));
    EXPECT_EQ(Solve(test::MakeSystem({"Y1+"}, 0, 1, {1}), DefaultSolveOptions(sys)).Outcome.Kind,
              TSolveOutcome::soBadInput);
}

// --- reference cases × methods -----------------------------------------------

// A system, the points where its solution is known, and how close each
// method must come there: or else the run must stop with a message.
struct ReferenceCase {
    const char* Name;
    TDynSys Sys;
    double OutputStep;
    std::vector<int> Methods;
    double MustReach;  // a run that stops must have come this far
    // Y1..Yn at x, where a reference is known.
    std::function<std::optional<std::vector<double>>(double x)> Reference;
    // The error allowed in Y_i at x, against the reference value `ref`.
    std::function<double(double x, double ref)> Allowed;
    // Holds at every point sent (true when there is nothing to check).
    std::function<bool(const Point&)> Invariant = [](const Point&) { return true; };
};

constexpr double CaseTolerance = 1e-8;

// The tolerance bounds each step's error: over an interval the errors add up,
// so a non-stiff case is allowed 20 tolerances per unit of X.
double GrowingBudget(double x, double)
{
    return 20 * CaseTolerance * std::max(1.0, std::fabs(x));
}

// A stiff case damps its errors: 10 tolerances in the solver's own weighting
// (relative, with the absolute tolerance a thousandth of it).
double WeightedBudget(double, double ref)
{
    return 10 * (CaseTolerance * std::fabs(ref) + CaseTolerance * 1e-3);
}

// Dry friction, Y1'' = -Y1 - 0.5*sign(Y1'), from rest at Y1 = 1.8: half a turn
// about +0.5 to Y1 = -0.8, half a turn about -0.5 to Y1 = -0.2, then the
// block sticks, as |Y1| < 0.5 cannot overcome the friction.
std::optional<std::vector<double>> DryFriction(double x)
{
    constexpr double pi = std::numbers::pi;
    if (x <= pi)
        return std::vector{0.5 + 1.3 * std::cos(x), -1.3 * std::sin(x)};
    if (x <= 2 * pi)
        return std::vector{-0.5 - 0.3 * std::cos(x - pi), 0.3 * std::sin(x - pi)};
    return std::vector{-0.2, 0.0};
}

// Robertson's kinetics at X = 40, 1750 and 1e5, by Radau IIA at relative
// tolerance 1e-12 (absolute 1e-20, Y2 1e-24) with the exact Jacobian, from
// another library; at X = 40 they agree with the published values
// 0.7158270687193, 9.185534764e-6, 0.2841637457 to the last digit given.
std::optional<std::vector<double>> Robertson(double x)
{
    if (x == 40)
        return std::vector{7.158270687193947e-01, 9.185534764556690e-06, 2.841637457458424e-01};
    if (x == 1750)
        return std::vector{2.706548760773695e-01, 1.475421021879097e-06, 7.293436485016082e-01};
    if (x == 1e5)
        return std::vector{1.786592114209985e-02, 7.274751468436488e-08, 9.821340061103845e-01};
    return std::nullopt;
}

std::vector<ReferenceCase> ReferenceCases()
{
    const auto robertson = [](double x1) {
        return test::MakeSystem(
            {"-0.04*Y1+1E4*Y2*Y3", "0.04*Y1-1E4*Y2*Y3-3E7*SQR(Y2)", "3E7*SQR(Y2)"}, 0, x1,
            {1, 0, 0});
    };
    const auto positiveY2 = [](const Point& p) { return p.X == 0 || p.Y[1] > 0; };
    return {
        // 100 periods: the implicit Runge-Kutta ended with amplitude 0.76.
        {"oscillator",
         test::MakeSystem({"Y2", "-Y1"}, 0, 200 * std::numbers::pi, {1, 0}),
         std::numbers::pi / 10,
         {0, 1, 2},
         200 * std::numbers::pi,
         [](double x) {
             return std::vector{std::cos(x), -std::sin(x)};
         },
         GrowingBudget},
        // The implicit Runge-Kutta ended at Y1 = 300 with success. Once the
        // block sticks, a method may give up (the sign flips at every step).
        {"dry friction",
         test::MakeSystem({"Y2", "-Y1-0.5*IF(Y2>0,1,IF(Y2<0,-1,0))"}, 0, 20, {1.8, 0}),
         0.01,
         {0, 1, 2},
         6.28,
         DryFriction,
         GrowingBudget},
        {"Robertson to 40", robertson(40), 4, {0, 1, 2}, 40, Robertson, WeightedBudget, positiveY2},
        // The implicit Runge-Kutta gave Y2 < 0 from X = 1550 on; an explicit
        // method needs some 10^8 steps for this stiff run, so it is left out.
        {"Robertson to 1e5",
         robertson(1e5),
         50,
         {1, 2},
         1e5,
         Robertson,
         WeightedBudget,
         positiveY2},
    };
}

TEST(Integrate, EachMethodAgreesWithTheReferenceOrStopsWithAMessage)
{
    for (const ReferenceCase& c : ReferenceCases()) {
        for (const int method : c.Methods) {
            TSolveOptions options = DefaultSolveOptions(c.Sys);
            options.Method = static_cast<TMethod>(method);
            options.RelTol = CaseTolerance;
            options.OutputStep = c.OutputStep;
            const TRun run = Solve(c.Sys, options);
            const std::string label = std::string(c.Name) + ", method " + std::to_string(method);
            if (run.Outcome.Kind != TSolveOutcome::soDone) {
                EXPECT_EQ(run.Outcome.Kind, TSolveOutcome::soIntegratorFailure) << label;
                EXPECT_FALSE(run.Outcome.Message.empty()) << label;
            }
            ASSERT_FALSE(run.Points.empty()) << label;
            EXPECT_GE(run.Points.back().X, c.MustReach) << label << ": " << run.Outcome.Message;
            int compared = 0;
            double worst = 0;  // the largest error as a share of the allowed one
            for (const Point& p : run.Points) {
                EXPECT_TRUE(c.Invariant(p)) << label << " at X = " << p.X;
                const std::optional<std::vector<double>> ref = c.Reference(p.X);
                if (!ref)
                    continue;
                ++compared;
                for (std::size_t i = 0; i < ref->size(); ++i)
                    worst =
                        std::max(worst, std::fabs(p.Y[i] - (*ref)[i]) / c.Allowed(p.X, (*ref)[i]));
            }
            EXPECT_GT(compared, 0) << label;
            EXPECT_LE(worst, 1) << label;
        }
    }
}

TEST(Integrate, RunsBackwardFromAnInitialStepGivenAsItsSize)
{
    // The default line gives the first step as a positive size; every method
    // once refused it at X0 when X1 < X0.
    for (const ExactCase& c : ExactCases()) {
        TDynSys sys = c.Sys;
        std::swap(sys.X0, sys.X1);
        for (int i = 1; i <= sys.EqCount; ++i)
            sys.Y0[std::size_t(i)] = c.Exact(i, sys.X0);
        sys.Dflt1 = 1e-3;
        for (int method = 0; method <= 2; ++method) {
            TSolveOptions options = DefaultSolveOptions(sys);
            ASSERT_EQ(options.InitialStep, 1e-3);
            options.Method = static_cast<TMethod>(method);
            options.RelTol = 1e-10;
            const TRun run = Solve(sys, options);
            ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDone)
                << c.Name << " " << method << ": " << run.Outcome.Message;
            EXPECT_EQ(run.Points.back().X, sys.X1);
            for (int i = 1; i <= sys.EqCount; ++i)
                EXPECT_NEAR(run.Points.back().Y[std::size_t(i - 1)], c.Exact(i, sys.X1), 1e-7)
                    << c.Name << " " << method;
        }
    }
}

TEST(Integrate, OutputPointsAreTheDecimalsOfTheGrid)
{
    // 3 * 0.05 in binary is 0.15000000000000002: the points are the decimals the grid names,
    // so that a table or a plot's file shows 0.15.
    const TDynSys sys = test::MakeSystem({"-Y1"}, 0, 1, {1});
    TSolveOptions options = DefaultSolveOptions(sys);
    options.OutputStep = 0.05;
    const TRun run = Solve(sys, options);
    ASSERT_EQ(run.Outcome.Kind, TSolveOutcome::soDone) << run.Outcome.Message;
    ASSERT_EQ(run.Points.size(), 21u);
    for (std::size_t k = 0; k < run.Points.size(); ++k) {
        EXPECT_LE(ShortestRealText(run.Points[k].X).size(), 4u)
            << ShortestRealText(run.Points[k].X);
        EXPECT_NEAR(run.Points[k].X, 0.05 * double(k), 1e-15);
        EXPECT_NEAR(run.Points[k].Y[0], std::exp(-run.Points[k].X), 1e-7);
    }
}

TEST(Integrate, EnlargesAnOutputStepThatAsksForTooManyPoints)
{
    // A step of 1e-300 asked for 1e300 points: the run never ended, and the
    // window that kept them ran out of memory.
    TDynSys sys = test::MakeSystem({"1"}, 0, 2, {0});
    TSolveOptions options = DefaultSolveOptions(sys);
    options.OutputStep = 1e-300;
    std::size_t points = 0;
    double lastX = -1, lastY = -1;
    const TSolveOutcome outcome = Integrate(sys, options, [&](double x, std::span<const double> y) {
        ++points;
        lastX = x;
        lastY = y[0];
        return true;
    });
    ASSERT_EQ(outcome.Kind, TSolveOutcome::soDone) << outcome.Message;
    EXPECT_TRUE(outcome.OutputStepEnlarged);
    EXPECT_EQ(outcome.OutputStep, 2.0 / MaxOutputSteps);
    EXPECT_EQ(points, std::size_t(MaxOutputSteps) + 1);
    EXPECT_EQ(lastX, 2);
    EXPECT_NEAR(lastY, 2, 1e-12);
    const auto same = [](std::string_view text) { return std::string(text); };
    EXPECT_EQ(OutputStepNotice(outcome, same), std::string(OutputStepEnlargedText) + " " + "2e-06");

    // A step that keeps to the bound stays as it was, and says nothing.
    options.OutputStep = 0.5;
    const TSolveOutcome kept =
        Integrate(sys, options, [](double, std::span<const double>) { return true; });
    EXPECT_FALSE(kept.OutputStepEnlarged);
    EXPECT_EQ(kept.OutputStep, 0.5);
    EXPECT_EQ(OutputStepNotice(kept, same), "");
}

TEST(SolveMessage, TranslatesTheFixedPiecesOnly)
{
    TSolveOutcome outcome;
    outcome.Kind = TSolveOutcome::soIntegratorFailure;
    outcome.XReached = 0.25;
    outcome.Detail = "слишком много шагов";
    const auto bracket = [](std::string_view text) { return "[" + std::string(text) + "]"; };
    EXPECT_EQ(SolveMessage(outcome, bracket),
              "[интегратор не может продолжить]: [слишком много шагов], X = 0.25");
    outcome.Kind = TSolveOutcome::soDomainError;
    outcome.Equation = 3;
    outcome.Detail = "";
    EXPECT_EQ(SolveMessage(outcome, bracket),
              "Y3': [значение вышло за пределы действительных чисел], X = 0.25");
    outcome.Kind = TSolveOutcome::soDone;
    EXPECT_EQ(SolveMessage(outcome, bracket), "");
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
    EXPECT_EQ(o.Method, TMethod::Erk);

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
    EXPECT_EQ(o.Method, TMethod::Dirk);
}

}  // namespace
}  // namespace dovev
