#include "solver/integrator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "testsys.h"

namespace dovev {
namespace {

constexpr TMethod AllMethods[] = {TMethod::Erk, TMethod::Bdf, TMethod::Dirk};
constexpr double Pi = std::numbers::pi;

std::string Name(TMethod method)
{
    return "method " + std::to_string(static_cast<int>(method));
}

TCompiledSystem Compile(const TDynSys& sys)
{
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    EXPECT_TRUE(compiled.has_value());
    return std::move(*compiled);
}

TRoot MakeRoot(const char* text, double value, TCrossing direction, const TDynSys& sys)
{
    TExprCompileResult compiled = CompileExpr(text, sys);
    EXPECT_EQ(compiled.Code, ExprOk) << text;
    return {std::move(*compiled.Expr), value, direction};
}

// Y1 = cos X, Y2 = -sin X.
TDynSys Oscillator()
{
    return test::MakeSystem({"Y2", "-Y1"}, 0, 1, {1, 0});
}

TEST(Integrator, ResetStartsAnewFromAnyPointWithTheSameObject)
{
    // Y' = -C1*Y: exp(-C1 (x - x0)) * y0 from each start, forwards and backwards.
    const TCompiledSystem decay = Compile(test::MakeSystem({"-C1*Y1"}, 0, 1, {1}, {0.5}));
    for (const TMethod method : AllMethods) {
        TIntegrator integ(decay, {.Method = method, .RelTol = 1e-10});
        const struct {
            double X0, Y0, X1;
        } runs[] = {{0, 1, 3}, {2, -4, 0.5}, {-1, 2, 5}, {10, 1, 9}};
        for (const auto& run : runs) {
            ASSERT_EQ(integ.Reset(run.X0, std::vector{run.Y0}).Kind, TAdvance::Reached);
            const TAdvance r = integ.AdvanceTo(run.X1);
            ASSERT_EQ(r.Kind, TAdvance::Reached) << Name(method) << r.Outcome.Message;
            EXPECT_EQ(r.X, run.X1);
            EXPECT_EQ(integ.X(), run.X1);
            const double exact = run.Y0 * std::exp(-0.5 * (run.X1 - run.X0));
            EXPECT_NEAR(integ.Y()[0], exact, 1e-8 * std::max(1.0, std::fabs(exact)))
                << Name(method) << " from " << run.X0;
        }
        // A run goes one way: turning back needs a Reset.
        const TAdvance back = integ.AdvanceTo(10);
        EXPECT_EQ(back.Kind, TAdvance::Failed);
        EXPECT_EQ(back.Outcome.Kind, TSolveOutcome::soBadInput);
    }
}

// A Restart of a Runge-Kutta method goes on with the step the run before
// reached: fewer evaluations than a Reset over the same piece, the same solution to the tolerance,
// the other way too; a Reset after it estimates its first step afresh again, as a new integrator
// does.
TEST(Integrator, RestartKeepsTheStepAndResetForgetsIt)
{
    const TCompiledSystem oscillator = Compile(Oscillator());
    for (const TMethod method : AllMethods) {
        const TIntegratorOptions options{.Method = method, .RelTol = 1e-9};
        const auto evaluationsOver = [&](TIntegrator& integ, bool restart, double from, double to) {
            const std::vector<double> y0 = {std::cos(from), -std::sin(from)};
            const long before = integ.RhsEvaluations();
            const TAdvance start = restart ? integ.Restart(from, y0) : integ.Reset(from, y0);
            EXPECT_EQ(start.Kind, TAdvance::Reached) << Name(method);
            const TAdvance r = integ.AdvanceTo(to);
            EXPECT_EQ(r.Kind, TAdvance::Reached) << Name(method) << r.Outcome.Message;
            EXPECT_NEAR(integ.Y()[0], std::cos(to), 1e-6) << Name(method);
            EXPECT_NEAR(integ.Y()[1], -std::sin(to), 1e-6) << Name(method);
            return integ.RhsEvaluations() - before;
        };
        TIntegrator fresh(oscillator, options);
        const long estimated = evaluationsOver(fresh, false, 5, 5.5);
        TIntegrator integ(oscillator, options);
        evaluationsOver(integ, false, 0, 5);
        const long restarted = evaluationsOver(integ, true, 5, 5.5);
        if (method == TMethod::Bdf)
            EXPECT_EQ(restarted, estimated) << Name(method);  // back at order one: estimated
        else
            EXPECT_LT(restarted, estimated) << Name(method);
        EXPECT_EQ(evaluationsOver(integ, false, 5, 5.5), estimated) << Name(method);
        // Backwards after a restart forwards: the size carried, not its sign.
        evaluationsOver(integ, true, 5, 4.5);
    }
}

TEST(Integrator, ReportsTheSolversFaultsWithItsMessages)
{
    const TCompiledSystem log = Compile(test::MakeSystem({"LN(1-X)"}, 0, 1, {0}));
    for (const TMethod method : AllMethods) {
        TIntegrator integ(log, {.Method = method});
        // A start where the right-hand side cannot be computed.
        TAdvance r = integ.Reset(1, std::vector{0.0});
        EXPECT_EQ(r.Kind, TAdvance::Failed);
        EXPECT_EQ(r.Outcome.Kind, TSolveOutcome::soDomainError);
        EXPECT_EQ(r.Outcome.Message, "Y1': значение вышло за пределы действительных чисел, X = 1");
        EXPECT_EQ(integ.AdvanceTo(2).Outcome.Kind, TSolveOutcome::soBadInput);

        ASSERT_EQ(integ.Reset(0, std::vector{0.0}).Kind, TAdvance::Reached);
        r = integ.AdvanceTo(2);
        ASSERT_EQ(r.Kind, TAdvance::Failed) << Name(method);
        EXPECT_EQ(r.Outcome.Kind, TSolveOutcome::soDomainError);
        EXPECT_EQ(r.Outcome.Equation, 1);
        EXPECT_NEAR(r.Outcome.XReached, 1, 0.1);
        // The state is the last one accepted: Y = (X-1) LN(1-X) - X + ... there.
        EXPECT_LT(integ.X(), 1);
        const double x = integ.X();
        EXPECT_NEAR(integ.Y()[0], (x - 1) * std::log(1 - x) - x, 1e-5) << Name(method);
    }
    TIntegrator bad(log, {.Method = static_cast<TMethod>(3)});
    EXPECT_EQ(bad.Reset(0, std::vector{0.0}).Outcome.Message,
              "интегрирование невозможно: неверный метод, X = 0");
}

// A plain right-hand side may carry a catalogue system's orbit with its tangent vectors,
// n + n*n equations for n up to 25, and no more.
TEST(Integrator, TakesAnOrbitWithItsTangentVectorsAndNoMore)
{
    // Each equation of its own count, which it is handed.
    const auto decay = [](void* count, double, const double* y, double* dy) {
        for (int i = 0; i < *static_cast<int*>(count); ++i)
            dy[i] = -y[i];
        return 0;
    };
    for (int n : {MaxIntegratorEquations, MaxIntegratorEquations + 1}) {
        const std::vector<double> y0(std::size_t(MaxIntegratorEquations + 1), 1.0);
        TIntegrator integ(TRhs{n, decay, &n}, {});
        TAdvance r = integ.Reset(0, y0);
        if (n > MaxIntegratorEquations) {
            EXPECT_EQ(r.Outcome.Message,
                      "интегрирование невозможно: неверное число уравнений, X = 0");
            continue;
        }
        ASSERT_EQ(r.Kind, TAdvance::Reached) << r.Outcome.Message;
        r = integ.AdvanceTo(1);
        ASSERT_EQ(r.Kind, TAdvance::Reached) << r.Outcome.Message;
        EXPECT_NEAR(integ.Y()[std::size_t(n - 1)], std::exp(-1.0), 1e-6);
    }
}

TEST(Integrator, AParameterChangesTheRightHandSideFromWhereItIs)
{
    const TCompiledSystem decay = Compile(test::MakeSystem({"-C1*Y1"}, 0, 1, {1}, {0.5}));
    for (const TMethod method : AllMethods) {
        TIntegrator integ(decay, {.Method = method, .RelTol = 1e-10});
        ASSERT_EQ(integ.Reset(0, std::vector{1.0}).Kind, TAdvance::Reached);
        ASSERT_EQ(integ.AdvanceTo(1).Kind, TAdvance::Reached);
        EXPECT_TRUE(integ.SetParameter(1, 2));
        ASSERT_EQ(integ.AdvanceTo(2).Kind, TAdvance::Reached);
        EXPECT_NEAR(integ.Y()[0], std::exp(-0.5) * std::exp(-2.0), 1e-9) << Name(method);
        EXPECT_FALSE(integ.SetParameter(31, 1));
    }
    // Over a plain right-hand side there is no parameter to change.
    TCompiledSystem copy = decay;
    TIntegrator plain(RhsOf(copy), {});
    EXPECT_FALSE(plain.SetParameter(1, 2));
}

// --- events -----------------------------------------------------------------

TEST(Integrator, FindsEachCrossingOfTheOscillatorInTheDirectionAsked)
{
    // Y1 = cos X crosses 0 upwards at 3π/2 + 2kπ and downwards at π/2 + 2kπ,
    // as X grows, whichever way the integration runs.
    const TDynSys sys = Oscillator();
    const TCompiledSystem compiled = Compile(sys);
    const struct {
        TCrossing Direction;
        double First;  // the first crossing at X > 0
        double Every;  // distance between crossings
    } cases[] = {
        {TCrossing::Up, 1.5 * Pi, 2 * Pi},
        {TCrossing::Down, 0.5 * Pi, 2 * Pi},
        {TCrossing::Both, 0.5 * Pi, Pi},
    };
    constexpr double Tolerance = 1e-8, End = 20;
    for (const TMethod method : AllMethods) {
        for (const auto& c : cases) {
            for (const double end : {End, -End}) {
                const std::string label = Name(method) + ", direction " +
                                          std::to_string(static_cast<int>(c.Direction)) + ", to " +
                                          std::to_string(end);
                TIntegrator integ(compiled, {.Method = method, .RelTol = Tolerance});
                ASSERT_EQ(integ.Reset(0, std::vector{1.0, 0.0}).Kind, TAdvance::Reached);
                integ.SetRoots({MakeRoot("Y1", 0, c.Direction, sys)});
                std::vector<double> expected;
                for (double x = c.First; x < End; x += c.Every)
                    expected.push_back(x);
                if (end < 0) {  // the same crossings mirrored: cos is even, the direction flips
                    const double first =
                        c.Direction == TCrossing::Both ? c.First : 2 * Pi - c.First;
                    expected.clear();
                    for (double x = first; x < End; x += c.Every)
                        expected.push_back(-x);
                }
                std::vector<double> found;
                for (;;) {
                    const TAdvance r = integ.AdvanceTo(end);
                    ASSERT_NE(r.Kind, TAdvance::Failed) << label << r.Outcome.Message;
                    if (r.Kind == TAdvance::Reached)
                        break;
                    ASSERT_EQ(r.Roots, std::vector<int>{0}) << label;
                    found.push_back(r.X);
                    EXPECT_NEAR(integ.Y()[0], 0, 1e-6) << label;
                    // Moving the way asked: Y1' = Y2 = -sin X.
                    if (c.Direction != TCrossing::Both) {
                        EXPECT_GT(integ.Y()[1] * static_cast<int>(c.Direction), 0) << label;
                    }
                }
                EXPECT_EQ(integ.X(), end);
                ASSERT_EQ(found.size(), expected.size()) << label;
                for (std::size_t k = 0; k < found.size(); ++k)
                    EXPECT_NEAR(found[k], expected[k], 1e-6) << label << ", crossing " << k;
            }
        }
    }
}

// A damped oscillation settling at Y1 = 10 crosses a plane just off its rest point ever more
// slowly; its last crossings are so slow that Y1 - value is exactly zero at a root and just past
// it, where SUNDIALS refuses to go on ("root found at and very near t"). The run must go on to
// its end and find the crossings there are: Y1 - 10 = e^(-X/10) cos(ωX) (nearly) crosses
// 1e-6 while e^(-X/10) > 1e-6, that is up to X = 138, every π/ω = 3.16 units.
TEST(Integrator, GoesOnPastTheSlowLastCrossingsOfADampedOscillation)
{
    const TDynSys sys = test::MakeSystem({"Y2", "-(Y1-10)-0.2*Y2"}, 0, 1, {11, 0});
    const TCompiledSystem compiled = Compile(sys);
    constexpr double Offset = 1e-6;
    for (const TMethod method : AllMethods) {
        TIntegrator integ(compiled, {.Method = method, .RelTol = 1e-10});
        ASSERT_EQ(integ.Reset(0, std::vector{11.0, 0.0}).Kind, TAdvance::Reached);
        integ.SetRoots({MakeRoot("Y1", 10 + Offset, TCrossing::Both, sys)});
        int crossings = 0;
        double last = 0;
        for (;;) {
            const TAdvance r = integ.AdvanceTo(400);
            ASSERT_NE(r.Kind, TAdvance::Failed) << Name(method) << " " << r.Outcome.Message;
            if (r.Kind == TAdvance::Reached)
                break;
            ++crossings;
            last = r.X;
            EXPECT_NEAR(integ.Y()[0], 10 + Offset, 1e-8) << Name(method) << " at " << r.X;
        }
        EXPECT_EQ(integ.X(), 400);
        // Near the end the tolerance (1e-9 of 10) is a thousandth of the swing: a grazing
        // crossing may come out as a pair.
        EXPECT_GE(crossings, 42) << Name(method);
        EXPECT_LE(crossings, 50) << Name(method);
        EXPECT_NEAR(last, 138, 8) << Name(method);
    }
}

// Roots put in place after the run has gone some way (a section after a
// transient) are found where they are, not at the start of the run.
TEST(Integrator, RootsSetOnTheWayAreFoundAfterThatPoint)
{
    const TDynSys sys = Oscillator();
    const TCompiledSystem compiled = Compile(sys);
    for (const TMethod method : AllMethods) {
        TIntegrator integ(compiled, {.Method = method, .RelTol = 1e-10});
        ASSERT_EQ(integ.Reset(0, std::vector{1.0, 0.0}).Kind, TAdvance::Reached);
        ASSERT_EQ(integ.AdvanceTo(2).Kind, TAdvance::Reached);
        integ.SetRoots({MakeRoot("Y1", 0, TCrossing::Both, sys)});
        for (const double expected : {1.5 * Pi, 2.5 * Pi}) {
            const TAdvance r = integ.AdvanceTo(10);
            ASSERT_EQ(r.Kind, TAdvance::Root) << Name(method) << r.Outcome.Message;
            EXPECT_NEAR(r.X, expected, 1e-7) << Name(method);
            EXPECT_NEAR(integ.Y()[0], 0, 1e-7) << Name(method);
            EXPECT_NEAR(integ.Y()[1], -std::sin(expected), 1e-7) << Name(method);
        }
        integ.SetRoots({});
        EXPECT_EQ(integ.AdvanceTo(10).Kind, TAdvance::Reached) << Name(method);
        EXPECT_NEAR(integ.Y()[0], std::cos(10.0), 1e-7) << Name(method);
    }
}

TEST(Integrator, RootsOfSeveralExpressionsFollowTheirParameters)
{
    // Y1 = cos X falling through 0 (π/2), and Y2 = -sin X through C1 = 0.5
    // (7π/6), then through C1 = 0 (2π).
    TDynSys sys = Oscillator();
    sys.C[1] = 0.5;
    TIntegrator integ(Compile(sys), {.Method = TMethod::Bdf, .RelTol = 1e-10});
    ASSERT_EQ(integ.Reset(0, std::vector{1.0, 0.0}).Kind, TAdvance::Reached);
    integ.SetRoots(
        {MakeRoot("Y1", 0, TCrossing::Down, sys), MakeRoot("Y2-C1", 0, TCrossing::Both, sys)});
    const struct {
        double To;
        TAdvance::TKind Kind;
        int Root;
        double X;
    } steps[] = {{4, TAdvance::Root, 0, Pi / 2},
                 {4, TAdvance::Root, 1, 7 * Pi / 6},
                 {4, TAdvance::Reached, -1, 4},
                 {7, TAdvance::Root, 1, 2 * Pi},
                 {7, TAdvance::Reached, -1, 7}};
    for (const auto& step : steps) {
        if (step.To == 7 && integ.X() == 4) {
            ASSERT_TRUE(integ.SetParameter(1, 0));
        }
        const TAdvance r = integ.AdvanceTo(step.To);
        ASSERT_EQ(r.Kind, step.Kind) << step.X << r.Outcome.Message;
        EXPECT_NEAR(r.X, step.X, 1e-7);
        if (step.Root >= 0) {
            EXPECT_EQ(r.Roots, std::vector<int>{step.Root});
        }
    }
}

// --- the Jacobian -----------------------------------------------------------

struct TCounted {
    long Calls = 0;
    long StopAt = -1;  // asks for a stop on this call
    std::stop_source* Source = nullptr;
};

int RobertsonRhs(void* context, double, const double* y, double* dy)
{
    ++static_cast<TCounted*>(context)->Calls;
    dy[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
    dy[2] = 3e7 * y[1] * y[1];
    dy[1] = -dy[0] - dy[2];
    return 0;
}

int RobertsonJacobian(double, const double* y, double* j)
{
    const double rows[9] = {-0.04,       1e4 * y[2], 1e4 * y[1], 0.04, -1e4 * y[2] - 6e7 * y[1],
                            -1e4 * y[1], 0,          6e7 * y[1], 0};
    std::copy(rows, rows + 9, j);
    return 0;
}

TEST(Integrator, AnExactJacobianAgreesWithTheReferenceForFewerEvaluations)
{
    // Robertson's kinetics at X = 40 (published values).
    const double reference[] = {7.158270687193947e-01, 9.185534764556690e-06,
                                2.841637457458424e-01};
    constexpr double Tolerance = 1e-8;
    for (const TMethod method : {TMethod::Bdf, TMethod::Dirk}) {
        long calls[2] = {};
        for (const bool exact : {false, true}) {
            TCounted counted;
            TIntegrator integ(TRhs{3, RobertsonRhs, &counted},
                              {.Method = method,
                               .RelTol = Tolerance,
                               .Jacobian = exact ? TJacobianFn(RobertsonJacobian) : nullptr});
            ASSERT_EQ(integ.Reset(0, std::vector{1.0, 0.0, 0.0}).Kind, TAdvance::Reached);
            // Through the same output points as a plot would.
            for (double x = 4; x <= 40; x += 4)
                ASSERT_EQ(integ.AdvanceTo(x).Kind, TAdvance::Reached) << Name(method);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(integ.Y()[i], reference[i],
                            10 * Tolerance * (std::fabs(reference[i]) + 1e-3))
                    << Name(method) << (exact ? " exact" : " differences") << ", Y" << i + 1;
            calls[exact] = counted.Calls;
            EXPECT_EQ(integ.RhsEvaluations(), counted.Calls);
        }
        EXPECT_LT(calls[1], calls[0]) << Name(method);
    }
}

TEST(Integrator, AJacobianOutOfTheRealsIsADomainError)
{
    TCounted counted;
    for (const TMethod method : {TMethod::Bdf, TMethod::Dirk}) {
        TIntegrator integ(
            TRhs{3, RobertsonRhs, &counted},
            {.Method = method, .Jacobian = [](double, const double*, double*) { return 2; }});
        ASSERT_EQ(integ.Reset(0, std::vector{1.0, 0.0, 0.0}).Kind, TAdvance::Reached);
        const TAdvance r = integ.AdvanceTo(40);
        ASSERT_EQ(r.Kind, TAdvance::Failed) << Name(method);
        EXPECT_EQ(r.Outcome.Kind, TSolveOutcome::soDomainError);
        EXPECT_EQ(r.Outcome.Equation, 2);
    }
}

// --- stopping ---------------------------------------------------------------

// Y1' = COS(X): Y1 = sin X; a hundred million periods in one AdvanceTo.
int CountedCosine(void* context, double x, const double*, double* dy)
{
    auto* counted = static_cast<TCounted*>(context);
    if (++counted->Calls == counted->StopAt)
        counted->Source->request_stop();
    dy[0] = std::cos(x);
    return 0;
}

TEST(Integrator, AStopAnswersWithinOneEvaluationAtTheLastAcceptedPoint)
{
    for (const TMethod method : AllMethods) {
        std::stop_source source;
        TCounted counted{0, 5000, &source};
        TIntegrator integ(TRhs{1, CountedCosine, &counted},
                          {.Method = method, .RelTol = 1e-8, .MaxSteps = 1'000'000'000});
        ASSERT_EQ(integ.Reset(0, std::vector{0.0}).Kind, TAdvance::Reached);
        const long before = counted.Calls;
        const TAdvance r = integ.AdvanceTo(1e9, source.get_token());
        ASSERT_EQ(r.Kind, TAdvance::Stopped) << Name(method) << r.Outcome.Message;
        EXPECT_EQ(r.Outcome.Kind, TSolveOutcome::soStopped);
        // The evaluation that asked was the last one.
        EXPECT_EQ(counted.Calls, counted.StopAt) << Name(method);
        EXPECT_GT(counted.Calls, before);
        EXPECT_GT(r.X, 0);
        EXPECT_EQ(r.X, integ.X());
        // The error grows with the distance covered (20 tolerances per unit of X).
        EXPECT_NEAR(integ.Y()[0], std::sin(r.X), 2e-7 * r.X) << Name(method) << " at " << r.X;
        // Not a breakdown: it goes on when asked.
        const double from = r.X;
        EXPECT_EQ(integ.AdvanceTo(from + 1).Kind, TAdvance::Reached);
        EXPECT_NEAR(integ.Y()[0], std::sin(from + 1), 2e-7 * (from + 1)) << Name(method);
    }
}

TEST(Integrator, AStopFromAnotherThreadEndsALongAdvanceAndAnIntegration)
{
    for (const TMethod method : AllMethods) {
        // One AdvanceTo that would take hours.
        TCounted counted;
        TIntegrator integ(TRhs{1, CountedCosine, &counted},
                          {.Method = method, .MaxSteps = 1'000'000'000});
        ASSERT_EQ(integ.Reset(0, std::vector{0.0}).Kind, TAdvance::Reached);
        std::stop_source source;
        std::jthread stopper([&source] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            source.request_stop();
        });
        const TAdvance r = integ.AdvanceTo(1e12, source.get_token());
        ASSERT_EQ(r.Kind, TAdvance::Stopped) << Name(method);
        EXPECT_NEAR(integ.Y()[0], std::sin(r.X), 1e-7 * std::max(1.0, r.X)) << Name(method);
    }
}

TEST(Integrator, IntegrateStopsBetweenTwoOutputPoints)
{
    // One output step over the whole interval, and a stop asked on the
    // 5000th evaluation, long before the first step after X0 is done: the
    // points sent are X0 alone, and nothing is evaluated after the stop.
    for (const TMethod method : AllMethods) {
        std::stop_source source;
        TCounted counted{0, 5000, &source};
        TSolveOptions options{.X0 = 0, .X1 = 1e9, .OutputStep = 1e9, .Method = method};
        std::vector<double> xs;
        const TSolveOutcome outcome = IntegrateRhs(
            TRhs{1, CountedCosine, &counted}, std::vector{0.0}, options,
            [&](double x, std::span<const double>) {
                xs.push_back(x);
                return true;
            },
            source.get_token());
        EXPECT_EQ(outcome.Kind, TSolveOutcome::soStopped) << Name(method) << outcome.Message;
        EXPECT_EQ(outcome.XReached, 0);
        EXPECT_EQ(xs, std::vector<double>{0});
        EXPECT_EQ(counted.Calls, 5000);
    }
}

}  // namespace
}  // namespace dovev
