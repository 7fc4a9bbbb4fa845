// The kind of attracting set, against systems whose answer is known.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "analysis/period.h"
#include "analysis_systems.h"

using namespace dovev;
using test::EqnSystem;

namespace {

TPeriodOptions Options(double skip, double window)
{
    TPeriodOptions options;
    options.Skip = skip;
    options.Window = window;
    options.Integrator.RelTol = 1e-10;
    return options;
}

}  // namespace

TEST(AttractingSet, TellsFixedPointsCyclesAndChaos)
{
    constexpr double Pi = std::numbers::pi;
    struct Case {
        const char* name;
        TCompiledSystem sys;
        std::vector<double> y0;
        double skip, window;
        TAttractor::TKind kind;
        double period;  // Periodic: the exact or published period
        double tolerance;
    };
    const Case cases[] = {
        // Published: T = 6.663286859323130 for mu = 1.
        {"van der Pol",
         EqnSystem({"Y2", "C1*(1-Y1^2)*Y2-Y1"}, {1}),
         {2, 0},
         50,
         50,
         TAttractor::Periodic,
         6.663286859323130,
         1e-7},
        // A centre: every orbit closes after 2 pi / w, however far from 0.
        {"centre w = 3",
         EqnSystem({"Y2", "-9*Y1"}),
         {1, 0},
         0,
         20,
         TAttractor::Periodic,
         2 * Pi / 3,
         1e-8},
        {"centre w = 0.5",
         EqnSystem({"Y2", "-0.25*Y1"}),
         {0, 7},
         3,
         100,
         TAttractor::Periodic,
         4 * Pi,
         1e-7},
        {"damped", EqnSystem({"Y2", "-Y1-0.5*Y2"}), {1, 0}, 100, 50, TAttractor::FixedPoint, 0, 0},
        // A slow start: at rest from the first, and not at the origin.
        {"at rest", EqnSystem({"1-Y1", "2-Y2"}), {1, 2}, 0, 10, TAttractor::FixedPoint, 0, 0},
        {"Lorenz",
         EqnSystem({"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-8/3*Y3"}),
         {1, 1, 1},
         20,
         100,
         TAttractor::Neither,
         0,
         0},
        // Two incommensurate turns: the orbit never closes.
        {"torus",
         EqnSystem({"Y2", "-Y1", "Y4", "-2*Y3"}),
         {1, 0, 1, 0},
         0,
         200,
         TAttractor::Neither,
         0,
         0},
        // Still at first (Y1 = 0 is an unstable rest point left slowly),
        // then a cycle: the second window finds it.
        {"Hopf",
         EqnSystem({"Y1-Y2-Y1*(Y1^2+Y2^2)", "Y1+Y2-Y2*(Y1^2+Y2^2)"}),
         {1e-12, 0},
         0,
         40,
         TAttractor::Periodic,
         2 * Pi,
         1e-7},
    };
    for (const Case& c : cases) {
        const TAttractor found = AttractingSet(c.sys, c.y0, Options(c.skip, c.window));
        EXPECT_EQ(found.Kind, c.kind) << c.name << ": " << AttractorKindName(found.Kind);
        if (c.kind == TAttractor::Periodic) {
            EXPECT_NEAR(found.Period, c.period, c.tolerance) << c.name;
            EXPECT_LE(std::abs(found.Period - c.period), std::max(found.PeriodError, 1e-12))
                << c.name << ": the error bound holds";
            EXPECT_EQ(found.Loops, 1) << c.name;
        }
    }
}

// The error must hold the exact period where the returns close in slowly on a cycle (they
// change geometrically, the last few hardly apart) and on neutral orbits, where the
// integration error of the transient moves the orbit to a neighbour of another period.
TEST(AttractingSet, ThePeriodsErrorHoldsTheExactPeriod)
{
    constexpr double Pi = std::numbers::pi;
    const struct {
        const char* name;
        TCompiledSystem sys;
        std::vector<double> y0;
        double skip, window, period;
    } cases[] = {
        // r' = 0.01 r (1 - r^2), angle' = 1 + r^2: the circle r = 1 at period pi, approached
        // at the rate 0.02, a ratio 0.94 between successive changes of the period.
        {"slow cycle",
         EqnSystem({"C1*Y1*(1-Y1^2-Y2^2)-(1+C2*(Y1^2+Y2^2))*Y2",
                    "C1*Y2*(1-Y1^2-Y2^2)+(1+C2*(Y1^2+Y2^2))*Y1"},
                   {0.01, 1}),
         {0.9, 0},
         300,
         300,
         Pi},
        // Swinging to 3 rad: 4 K(sin^2 1.5) / sqrt(9.81), K the complete elliptic integral.
        {"large pendulum", EqnSystem({"Y2", "-9.81*SIN(Y1)"}), {3, 0}, 30, 30, 5.158066754267863},
        // Energy -1/2 with GM = 1: the semi-major axis 1 and the period 2 pi.
        {"Kepler",
         EqnSystem({"Y3", "Y4", "-Y1/HYPOT(Y1,Y2)^3", "-Y2/HYPOT(Y1,Y2)^3"}),
         {0.4, 0, 0, 2},
         20 * Pi,
         20 * Pi,
         2 * Pi},
    };
    for (const auto& c : cases) {
        const TAttractor found = AttractingSet(c.sys, c.y0, Options(c.skip, c.window));
        ASSERT_EQ(found.Kind, TAttractor::Periodic) << c.name;
        EXPECT_LE(std::abs(found.Period - c.period), found.PeriodError)
            << c.name << ": " << found.Period << " ± " << found.PeriodError;
        EXPECT_LT(found.PeriodError, 1e-5 * c.period) << c.name;
    }
}

TEST(AttractingSet, FindsTheFixedPoint)
{
    const TAttractor found =
        AttractingSet(EqnSystem({"1-Y1", "2-Y2"}), std::vector<double>{5, -3}, Options(40, 10));
    ASSERT_EQ(found.Kind, TAttractor::FixedPoint);
    EXPECT_NEAR(found.Point[0], 1, 1e-6);
    EXPECT_NEAR(found.Point[1], 2, 1e-6);
}

// Rössler at c = 3.5 goes round twice before it closes: one period is two
// returns to the section.
TEST(AttractingSet, CountsTheLoopsOfAPeriodDoubledOrbit)
{
    const TAttractor found = AttractingSet(EqnSystem({"-Y2-Y3", "Y1+0.2*Y2", "0.2+Y3*(Y1-3.5)"}),
                                           std::vector<double>{1, 1, 1}, Options(500, 100));
    ASSERT_EQ(found.Kind, TAttractor::Periodic);
    EXPECT_EQ(found.Loops, 2);
    EXPECT_GT(found.Period, 2 * 5.5);  // each turn takes about 2 pi
    EXPECT_LT(found.Period, 2 * 7.0);
}

TEST(AttractingSet, ReportsFailuresAndStops)
{
    // Y1 = 1/(1 - X) leaves the reals at X = 1, within the transient.
    TAttractor found = AttractingSet(EqnSystem({"Y1^2"}), std::vector<double>{1}, Options(5, 5));
    EXPECT_EQ(found.Kind, TAttractor::Failed);
    EXPECT_FALSE(found.Outcome.Message.empty());

    found = AttractingSet(EqnSystem({"Y2", "-Y1"}), std::vector<double>{1, 0}, Options(0, 0));
    EXPECT_EQ(found.Kind, TAttractor::Failed);
    EXPECT_FALSE(found.Problem.empty());

    std::stop_source source;
    source.request_stop();
    found = AttractingSet(EqnSystem({"Y2", "-Y1"}), std::vector<double>{1, 0}, Options(10, 10), {},
                          source.get_token());
    EXPECT_EQ(found.Kind, TAttractor::Stopped);
}

// A window far shorter than the motion's own time scale sees no motion: over 1e-6 of X a point
// of van der Pol's cycle moves less than the rest threshold, yet it is no equilibrium (the only
// one is the origin). A point that is at rest to the threshold stays a fixed point however short
// the window.
TEST(AttractingSet, RefusesAWindowTooShortToTellRestFromMotion)
{
    struct Case {
        const char* name;
        TCompiledSystem sys;
        std::vector<double> y0;
        double skip, window;
        TAttractor::TKind kind;
    };
    const Case cases[] = {
        {"van der Pol on its cycle",
         EqnSystem({"Y2", "(1-Y1^2)*Y2-Y1"}),
         {2, 0},
         50,
         1e-6,
         TAttractor::Failed},
        {"a slow drift", EqnSystem({"1e-9"}), {1}, 0, 10, TAttractor::Failed},
        {"damped, settled",
         EqnSystem({"Y2", "-Y1-0.5*Y2"}),
         {1, 0},
         100,
         1e-6,
         TAttractor::FixedPoint},
        {"a slow node, settled", EqnSystem({"-0.01*Y1"}), {1}, 4000, 10, TAttractor::FixedPoint},
    };
    for (const Case& c : cases) {
        const TAttractor found = AttractingSet(c.sys, c.y0, Options(c.skip, c.window));
        EXPECT_EQ(found.Kind, c.kind) << c.name << ": " << AttractorKindName(found.Kind);
        if (c.kind == TAttractor::Failed) {
            EXPECT_NE(found.Problem.find("too short"), std::string::npos)
                << c.name << ": " << found.Problem;
        }
    }
}

// The returns to the section are bounded: a chaotic motion over a span of 1e300 ends when they
// are used up, with what to change, instead of growing without end.
TEST(AttractingSet, StopsAtTheBoundOnReturns)
{
    TPeriodOptions options = Options(20, 1e300);
    options.MaxReturns = 200;
    const TAttractor found =
        AttractingSet(EqnSystem({"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-8/3*Y3"}),
                      std::vector<double>{1, 1, 1}, options);
    ASSERT_EQ(found.Kind, TAttractor::Failed) << AttractorKindName(found.Kind);
    EXPECT_NE(found.Problem.find("200 returns"), std::string::npos)
        << found.Problem << found.Outcome.Message;
}

// A slow cycle: r' = C1 r (1 - r^2), angle' = 1 + C2 r^2, so r -> 1 and the period is
// 2 pi / (1 + C2) = pi. Its transient of 1000 at 1e-10 takes more than 100,000 steps, which must
// not end the run.
TEST(AttractingSet, ALongTransientAtATightToleranceIsNotRefused)
{
    const TCompiledSystem slowCycle = EqnSystem({"C1*Y1*(1-(Y1^2+Y2^2))-(1+C2*(Y1^2+Y2^2))*Y2",
                                                 "C1*Y2*(1-(Y1^2+Y2^2))+(1+C2*(Y1^2+Y2^2))*Y1"},
                                                {0.01, 1});
    const TAttractor found =
        AttractingSet(slowCycle, std::vector<double>{0.9, 0}, Options(1000, 1000));
    ASSERT_EQ(found.Kind, TAttractor::Periodic)
        << AttractorKindName(found.Kind) << " " << found.Outcome.Message << found.Problem;
    EXPECT_NEAR(found.Period, std::numbers::pi, std::max(found.PeriodError, 1e-9));
}
