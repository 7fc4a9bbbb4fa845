#include "solver/lyapunovspectrum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "testsys.h"

namespace dovev {
namespace {

struct TRun {
    double Skip = 0, Every = 1;
    long Intervals = 100;
    double RelTol = 1e-9;
    TMethod Method = TMethod::Erk;
};

TLyapunovSpectrum Spectrum(const TDynSys& sys, const TRun& run, std::stop_token stop = {})
{
    const std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    const std::optional<TCompiledJacobian> jacobian = CompileJacobian(sys);
    EXPECT_TRUE(compiled && jacobian);
    if (!compiled || !jacobian)
        return {};
    TSpectrumOptions options;
    options.X0 = sys.X0;
    options.Skip = run.Skip;
    options.Every = run.Every;
    options.Intervals = run.Intervals;
    options.Integrator.RelTol = run.RelTol;
    options.Integrator.Method = run.Method;
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    return LyapunovSpectrum(*compiled, *jacobian, y0, options, std::move(stop));
}

TDynSys Lorenz()
{
    return test::MakeSystem({"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}, 0, 1, {0, 1, 0},
                            {10, 28, 8.0 / 3});
}

TEST(KaplanYorke, CountsTheExponentsWhoseSumStaysNonNegative)
{
    const struct {
        std::vector<double> Exponents;
        double Dimension;
    } cases[] = {
        {{1, 0, -2}, 2.5},    {{-2, 1, 0}, 2.5},  // in any order
        {{1, -0.5, -1}, 2.5}, {{0.9056, 0, -14.5723}, 2 + 0.9056 / 14.5723},
        {{-0.1, -2}, 0},   // a stable point
        {{0.3, 0.1}, 2},   // nothing contracts
        {{0.1, -0.1}, 2},  // a conservative flow
        {{0, -1, -3}, 1},  // a limit cycle
        {{0.5, -1, -1}, 1.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(KaplanYorkeDimension(c.Exponents), c.Dimension, 1e-12)
            << ::testing::PrintToString(c.Exponents);
}

// Y' = A·Y: the exponents are the real parts of the eigenvalues of A, each as
// often as it occurs, and they sum to the trace of A at every moment.
TEST(LyapunovSpectrum, LinearSystemsGiveTheRealPartsOfTheirEigenvalues)
{
    const struct {
        const char* Name;
        TDynSys Sys;
        std::vector<double> Exponents;
        double Tolerance;
        double Every = 1;
        long Intervals = 400;
    } cases[] = {
        // A damped oscillator (-0.1 ± 0.995i) beside a decay. Over a time T every
        // estimate carries the turn from the starting vectors to the flow's own
        // directions, of order 1/T; the pair's rates swing with the rotation besides.
        {"damped",
         test::MakeSystem({"Y2", "-Y1-0.2*Y2+Y3", "-2*Y3"}, 0, 1, {1, 0, 1}),
         {-0.1, -0.1, -2},
         0.01},
        // Not normal: -1 and -0.3 with a shear that mixes them.
        {"shear", test::MakeSystem({"-Y1+2*Y2", "-0.3*Y2"}, 0, 1, {1, 1}), {-0.3, -1}, 0.01},
        // A growing spiral, 0.2 ± i, about a resting orbit.
        {"spiral", test::MakeSystem({"0.2*Y1+Y2", "-Y1+0.2*Y2"}, 0, 1, {0, 0}), {0.2, 0.2}, 0.005},
        // 1 and -40 along axes turned by 30 degrees: over h = 1 what is left of the second
        // vector is e^-41 of it, below the rounding, so that intervals must be halved
        // (taken whole the second exponent came out near -35).
        {"spread",
         test::MakeSystem({"-9.25*Y1+C1*Y2", "C1*Y1-29.75*Y2"}, 0, 1, {0, 0},
                          {41 * std::sqrt(3.0) / 4}),
         {1, -40},
         0.001,
         1,
         50},
        // e^800 over one interval of 100 outgrows the numbers: halved too.
        {"overflow", test::MakeSystem({"8*Y1", "-Y2"}, 0, 1, {0, 0}), {8, -1}, 0.01, 100, 1},
    };
    for (const auto& c : cases) {
        const TLyapunovSpectrum r = Spectrum(c.Sys, {.Every = c.Every, .Intervals = c.Intervals});
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << c.Name << r.Outcome.Message;
        ASSERT_EQ(r.Exponents.size(), c.Exponents.size()) << c.Name;
        for (std::size_t k = 0; k < c.Exponents.size(); ++k)
            EXPECT_NEAR(r.Exponents[k], c.Exponents[k], c.Tolerance) << c.Name << " " << k;
        const double trace = std::accumulate(c.Exponents.begin(), c.Exponents.end(), 0.0);
        EXPECT_NEAR(r.Sum, trace, 1e-6 * std::max(1.0, std::abs(trace))) << c.Name;
        EXPECT_EQ(r.Time, c.Every * double(c.Intervals));
    }
}

// Every size the catalogue allows: 1 equation, 5 (30 with the tangent vectors, past the
// 25 a compiled system may have) and 25 (650). Yi' = -0.2·i·Yi + 0.1·Y(i-1): the
// eigenvalues -0.2·i, coupled so that the tangent vectors mix. The turn from the starting
// vectors to the flow's own directions weighs on each estimate by O(1/T): up to 0.06 at
// T = 40 for 25 equations.
TEST(LyapunovSpectrum, WorksForEveryCatalogueSize)
{
    for (const int n : {1, 5, 25}) {
        TDynSys sys;
        ClearDynSys(sys);
        sys.EqCount = std::uint8_t(n);
        for (int i = 1; i <= n; ++i) {
            std::string eq = "-" + std::to_string(0.2 * i) + "*Y" + std::to_string(i);
            if (i > 1)
                eq += "+0.1*Y" + std::to_string(i - 1);
            sys.Eq[std::size_t(i)] = eq;
            sys.Y0[std::size_t(i)] = 1;
        }
        const TLyapunovSpectrum r = Spectrum(sys, {.Intervals = 40, .RelTol = 1e-8});
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << n << r.Outcome.Message;
        ASSERT_EQ(r.Exponents.size(), std::size_t(n));
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(r.Exponents[std::size_t(k)], -0.2 * (k + 1), 0.08) << n << " " << k;
        EXPECT_NEAR(r.Sum, -0.1 * n * (n + 1), 1e-6) << n;
    }
}

// Published spectra (Sprott, Chaos and Time-Series Analysis): Lorenz 0.9056, 0, -14.5723,
// dimension 2.0621; Rössler 0.0714, 0, -5.3943, dimension 2.0132. Each estimate must lie
// within twice its own error estimate of the published value, and that estimate must be
// small enough to mean something.
TEST(LyapunovSpectrum, ChaoticFlowsMatchPublishedSpectra)
{
    const struct {
        const char* Name;
        TDynSys Sys;
        TRun Run;
        std::vector<double> Exponents, MaxErrors;
        double Dimension;
    } cases[] = {
        {"Lorenz",
         Lorenz(),
         {.Skip = 100, .Intervals = 500, .RelTol = 1e-8},
         {0.9056, 0, -14.5723},
         {0.03, 0.02, 0.03},
         2.0621},
        {"Rössler",
         test::MakeSystem({"-Y2-Y3", "Y1+C1*Y2", "C2+Y3*(Y1-C3)"}, 0, 1, {1, 1, 1},
                          {0.2, 0.2, 5.7}),
         // Rössler's largest exponent is small and its estimate wanders slowly: over 1000
         // units it strays by 0.01 while the spread of the last half stays near 0.004.
         {.Skip = 100, .Intervals = 10000, .RelTol = 1e-8},
         {0.0714, 0, -5.3943},
         {0.01, 0.01, 0.05},
         2.0132},
    };
    for (const auto& c : cases) {
        const TLyapunovSpectrum r = Spectrum(c.Sys, c.Run);
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << c.Name << r.Outcome.Message;
        ASSERT_EQ(r.Exponents.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_LE(r.Errors[k], c.MaxErrors[k]) << c.Name << " " << k;
            EXPECT_NEAR(r.Exponents[k], c.Exponents[k], 2 * r.Errors[k]) << c.Name << " " << k;
        }
        EXPECT_NEAR(r.Dimension, c.Dimension, std::max(0.005, 2 * r.DimensionError)) << c.Name;
    }
}

// On regular motion every exponent tends to an exact value, zero ones like ln T / T, and the
// errors must hold the exact spectrum and dimension all the same. x' = -x^3 decays like
// 1/sqrt(2X), its exponent -3x^2 averaging to -1.5 ln T / T; the circle r' = r(1 - r^2) attracts
// at the rate 2; a large-amplitude pendulum's orbits shear apart linearly (its period grows
// with the amplitude); SIR ends on a line of equilibria, at S = 0.0587 where I decays at
// 0.3 S - 0.1 = -0.08236. A zero exponent counts as zero in the dimension: a cycle is 1, a
// family of closed orbits 2.
TEST(LyapunovSpectrum, ErrorsHoldTheExactSpectrumOfRegularMotion)
{
    const struct {
        const char* Name;
        TDynSys Sys;
        TRun Run;
        std::vector<double> Exponents;
        double Dimension;
    } cases[] = {
        {"cubic decay",
         test::MakeSystem({"-Y1^3"}, 0, 1, {1}),
         {.Skip = 100, .Intervals = 1000, .RelTol = 1e-10},
         {0},
         1},
        {"attracting circle",
         test::MakeSystem({"Y1*(1-Y1^2-Y2^2)-Y2", "Y2*(1-Y1^2-Y2^2)+Y1"}, 0, 1, {1, 0}),
         {.Skip = 10, .Intervals = 1000, .RelTol = 1e-10},
         {0, -2},
         1},
        {"harmonic",
         test::MakeSystem({"Y2", "-Y1"}, 0, 1, {1, 0}),
         {.Skip = 2, .Intervals = 2000, .RelTol = 1e-10},
         {0, 0},
         2},
        {"pendulum",
         test::MakeSystem({"Y2", "-9.81*SIN(Y1)"}, 0, 1, {3, 0}),
         {.Skip = 3, .Intervals = 2000, .RelTol = 1e-10},
         {0, 0},
         2},
        {"SIR",
         test::MakeSystem({"-0.3*Y1*Y2", "0.3*Y1*Y2-0.1*Y2", "0.1*Y2"}, 0, 1, {0.99, 0.01, 0}),
         {.Skip = 16, .Intervals = 2000, .RelTol = 1e-10},
         {0, 0, -0.0823608},
         2},
    };
    for (const auto& c : cases) {
        const TLyapunovSpectrum r = Spectrum(c.Sys, c.Run);
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << c.Name << r.Outcome.Message;
        for (std::size_t k = 0; k < c.Exponents.size(); ++k)
            EXPECT_LE(std::abs(r.Exponents[k] - c.Exponents[k]), r.Errors[k])
                << c.Name << " " << k << ": " << r.Exponents[k] << " ± " << r.Errors[k];
        EXPECT_LE(std::abs(r.Dimension - c.Dimension), r.DimensionError + 1e-12)
            << c.Name << ": " << r.Dimension << " ± " << r.DimensionError;
        EXPECT_LT(r.DimensionError, 0.1) << c.Name;
    }
}

// Long independent runs give the largest exponents of Lorenz's, Rössler's and Chen's systems as
// 0.9062, 0.0719 and 2.0260. A run of T = 1000 after any transient must hold that value within
// its error; after these transients the spread of the last half of the run did not (it missed by
// 1.45, 1.82 and 1.66 times itself).
TEST(LyapunovSpectrum, TheLargestExponentsErrorHoldsTheValueOfLongRuns)
{
    const TDynSys rossler =
        test::MakeSystem({"-Y2-Y3", "Y1+0.2*Y2", "0.2+Y3*(Y1-5.7)"}, 0, 1, {1, 1, 1});
    const TDynSys chen =
        test::MakeSystem({"35*(Y2-Y1)", "-7*Y1-Y1*Y3+28*Y2", "Y1*Y2-3*Y3"}, 0, 1, {-10, 0, 37});
    const struct {
        const char* Name;
        TDynSys Sys;
        double Skip, Largest;
    } cases[] = {
        {"Lorenz",
         test::MakeSystem({"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-2.66666666666667*Y3"}, 0, 1,
                          {0, 1, 0}),
         1007, 0.9062},
        {"Rössler", rossler, 1004, 0.0719},
        {"Chen", chen, 1001, 2.0260},
    };
    for (const auto& c : cases) {
        const TLyapunovSpectrum r =
            Spectrum(c.Sys, {.Skip = c.Skip, .Intervals = 1000, .RelTol = 1e-10});
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << c.Name << r.Outcome.Message;
        EXPECT_LE(std::abs(r.Exponents[0] - c.Largest), r.Errors[0])
            << c.Name << " after " << c.Skip << ": " << r.Exponents[0] << " ± " << r.Errors[0];
    }
}

// Lorenz's flow contracts volumes at the constant rate σ + 1 + β: the exponents must sum to
// -(10 + 1 + 8/3) whatever the interval between orthonormalisations, including one over
// which the tangent vectors cancel below the rounding (every 2 and 4 units) and must be
// taken in pieces (taken whole, every 2 units gave -13.6744 and every 4 units -7.77).
TEST(LyapunovSpectrum, LorenzSumsToTheDivergenceOfItsFlow)
{
    for (const double every : {0.25, 1.0, 4.0}) {
        const TLyapunovSpectrum r =
            Spectrum(Lorenz(), {.Skip = 20, .Every = every, .Intervals = long(40 / every)});
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << every << r.Outcome.Message;
        EXPECT_NEAR(r.Sum, -(10 + 1 + 8.0 / 3), 5e-4) << every;
        EXPECT_EQ(r.X, 60);
    }
}

// Hénon-Heiles at low energy, on a regular orbit: a Hamiltonian flow keeps volumes (sum 0)
// and its exponents come in pairs ±λ; on a torus every one of them tends to 0.
TEST(LyapunovSpectrum, ARegularHamiltonianOrbitHasExponentsNearZeroInPairs)
{
    const TDynSys henonHeiles = test::MakeSystem(
        {"Y3", "Y4", "-Y1-2*C1*Y1*Y2", "-Y2-C1*(Y1^2-Y2^2)"}, 0, 1, {0, 0.1, 0.1, 0}, {1});
    const TLyapunovSpectrum r = Spectrum(henonHeiles, {.Intervals = 1000});
    ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << r.Outcome.Message;
    for (const double exponent : r.Exponents)
        EXPECT_LT(std::abs(exponent), 0.005);
    EXPECT_NEAR(r.Exponents[0] + r.Exponents[3], 0, 0.002);
    EXPECT_NEAR(r.Exponents[1] + r.Exponents[2], 0, 0.002);
    EXPECT_NEAR(r.Sum, 0, 1e-8);
    EXPECT_NEAR(r.Dimension, 4, 0.01);
}

// The implicit methods take the orbit and its vectors as one system too, with the block
// diagonal of its Jacobian (the second derivatives left out). Over the same time from the
// same vectors the estimates of a linear flow are the same numbers whatever integrates it,
// to the integration error.
TEST(LyapunovSpectrum, TheImplicitMethodsAgreeWithTheExplicitOne)
{
    const TDynSys damped = test::MakeSystem({"Y2", "-Y1-0.2*Y2+Y3", "-2*Y3"}, 0, 1, {1, 0, 1});
    const TLyapunovSpectrum explicitRun = Spectrum(damped, {.Intervals = 50, .RelTol = 1e-9});
    ASSERT_EQ(explicitRun.Kind, TLyapunovSpectrum::Done) << explicitRun.Outcome.Message;
    for (const TMethod method : {TMethod::Bdf, TMethod::Dirk}) {
        const TLyapunovSpectrum r =
            Spectrum(damped, {.Intervals = 50, .RelTol = 1e-9, .Method = method});
        ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << int(method) << r.Outcome.Message;
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(r.Exponents[k], explicitRun.Exponents[k], 1e-5) << int(method) << k;
        EXPECT_NEAR(r.Sum, -2.2, 1e-6) << int(method);
    }
}

TEST(LyapunovSpectrum, KeepsARunningHistoryForAPlot)
{
    // 10000 intervals: thinned to every second, then every fourth ..., the last kept.
    const TLyapunovSpectrum r = Spectrum(test::MakeSystem({"-Y1"}, 0, 1, {1}),
                                         {.Every = 0.01, .Intervals = 10000, .RelTol = 1e-8});
    ASSERT_EQ(r.Kind, TLyapunovSpectrum::Done) << r.Outcome.Message;
    ASSERT_GE(r.History.size(), 2000u);
    ASSERT_LE(r.History.size(), 4097u);
    for (std::size_t i = 1; i < r.History.size(); ++i)
        ASSERT_LT(r.History[i - 1].X, r.History[i].X) << i;
    EXPECT_NEAR(r.History.back().X, 100, 1e-9);
    EXPECT_EQ(r.History.back().Exponents, r.Exponents);
    EXPECT_NEAR(r.Exponents[0], -1, 1e-6);
    // The estimate of a linear decay is -1 from the first interval on: no spread, and the error
    // is the resolution of the run's length alone.
    EXPECT_DOUBLE_EQ(r.Errors[0], 1 / r.Time);

    // A single interval shows no spread to judge an error by.
    const TLyapunovSpectrum once = Spectrum(test::MakeSystem({"-Y1"}, 0, 1, {1}), {.Intervals = 1});
    ASSERT_EQ(once.Kind, TLyapunovSpectrum::Done);
    EXPECT_TRUE(std::isinf(once.Errors[0]));
    EXPECT_TRUE(std::isinf(once.DimensionError));
}

TEST(LyapunovSpectrum, ReportsAFailureWithTheSolversMessageAndNoNumbers)
{
    const struct {
        const char* Name;
        TDynSys Sys;
        TRun Run;
        TSolveOutcome::TKind Outcome;
        int Equation;
    } cases[] = {
        // LN(Y1) with Y1 = 1 - X leaves the reals at X = 1, in the transient or while measuring.
        {"transient",
         test::MakeSystem({"-1", "LN(Y1)"}, 0, 1, {1, 0}),
         {.Skip = 2},
         TSolveOutcome::soDomainError,
         2},
        {"measuring",
         test::MakeSystem({"-1", "LN(Y1)"}, 0, 1, {1, 0}),
         {.Every = 0.25},
         TSolveOutcome::soDomainError,
         2},
        // Y' = Y^2 from 1 blows up at X = 1.
        // The tangent vector outgrows the numbers first, but the fault is the orbit's: the
        // explicit method's steps shrink to nothing just past the singularity as the tolerance
        // places it, before Y1 overflows; the implicit one overflows.
        {"blow-up",
         test::MakeSystem({"SQR(Y1)"}, 0, 1, {1}),
         {.Every = 0.5},
         TSolveOutcome::soIntegratorFailure,
         0},
        {"blow-up, implicit",
         test::MakeSystem({"SQR(Y1)"}, 0, 1, {1}),
         {.Every = 0.5, .Method = TMethod::Dirk},
         TSolveOutcome::soDomainError,
         1},
    };
    for (const auto& c : cases) {
        const TLyapunovSpectrum r = Spectrum(c.Sys, c.Run);
        EXPECT_EQ(r.Kind, TLyapunovSpectrum::Failed) << c.Name;
        EXPECT_EQ(r.Outcome.Kind, c.Outcome) << c.Name << r.Outcome.Message;
        EXPECT_EQ(r.Outcome.Equation, c.Equation) << c.Name;
        EXPECT_FALSE(r.Outcome.Message.empty()) << c.Name;
        EXPECT_TRUE(r.Exponents.empty()) << c.Name;
        EXPECT_LE(r.X, 1.0 + 1e-9) << c.Name;
    }
}

TEST(LyapunovSpectrum, StopsWhenAsked)
{
    std::stop_source before;
    before.request_stop();
    TLyapunovSpectrum r = Spectrum(Lorenz(), {.Intervals = 10}, before.get_token());
    EXPECT_EQ(r.Kind, TLyapunovSpectrum::Stopped);
    EXPECT_TRUE(r.Exponents.empty());

    // A run of hours, stopped from another thread: what was measured stays in the history.
    std::stop_source during;
    std::jthread stopper([&during] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        during.request_stop();
    });
    r = Spectrum(Lorenz(), {.Intervals = 10'000'000}, during.get_token());
    EXPECT_EQ(r.Kind, TLyapunovSpectrum::Stopped);
    EXPECT_EQ(r.Outcome.Kind, TSolveOutcome::soStopped);
    EXPECT_TRUE(r.Exponents.empty());
    EXPECT_FALSE(r.History.empty());
}

TEST(LyapunovSpectrum, RefusesOptionsOutOfRange)
{
    const TDynSys sys = test::MakeSystem({"-Y1"}, 0, 1, {1});
    for (const TRun run : {TRun{.Every = 0}, TRun{.Every = -1}, TRun{.Intervals = 0},
                           TRun{.Skip = -1}, TRun{.Every = NAN}}) {
        const TLyapunovSpectrum r = Spectrum(sys, run);
        EXPECT_EQ(r.Kind, TLyapunovSpectrum::Failed);
        EXPECT_EQ(r.Outcome.Kind, TSolveOutcome::soBadInput);
    }
    // Past the resolution of X an interval adds nothing.
    TDynSys far = sys;
    far.X0 = 1e20;
    EXPECT_EQ(Spectrum(far, {.Intervals = 3}).Kind, TLyapunovSpectrum::BelowRounding);
}

}  // namespace
}  // namespace dovev
