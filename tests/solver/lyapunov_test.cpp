#include "solver/lyapunov.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsys.h"

namespace dovev {
namespace {

TLyapunovResult Estimate(const TDynSys& sys, double skip, double every, long intervals,
                         std::stop_token stop = {})
{
    std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
    EXPECT_TRUE(compiled.has_value());
    TLyapunovOptions options;
    options.Skip = skip;
    options.Every = every;
    options.Intervals = intervals;
    options.Integrator.RelTol = 1e-10;
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    return LargestLyapunovExponent(*compiled, y0, options, std::move(stop));
}

TEST(Lyapunov, ALinearSystemGrowsAtTheLargestRealPartOfItsEigenvalues)
{
    // Y' = A·Y: the largest exponent is max Re λ(A), exactly. The reference
    // trajectory rests at the origin, so that the copy follows the linear
    // flow of a displacement alone (a reference that grew like e^(0.5 X)
    // would carry integration errors far larger than the displacement).
    const struct {
        const char* Name;
        TDynSys Sys;
        double Exponent;
    } cases[] = {
        // 0.2 ± i: a growing spiral.
        {"spiral", test::MakeSystem({"0.2*Y1+Y2", "-Y1+0.2*Y2"}, 0, 1, {0, 0}), 0.2},
        // -1 and -0.3, not normal: the finite-time rate tends to -0.3.
        {"shear", test::MakeSystem({"-Y1+2*Y2", "-0.3*Y2"}, 0, 1, {0, 0}), -0.3},
        // 0.5, -2 and a centre: the unstable direction wins.
        {"saddle", test::MakeSystem({"0.5*Y1", "-2*Y2", "Y4", "-Y3"}, 0, 1, {0, 0, 0, 0}), 0.5},
        // The same growth along a reference that grows like e^(0.5 X) itself: the
        // displacement follows the state's size (a fixed one gave 87).
        {"growing", test::MakeSystem({"0.5*Y1"}, 0, 1, {1}), 0.5},
    };
    for (const auto& c : cases) {
        const TLyapunovResult r = Estimate(c.Sys, 0, 1, 400);
        ASSERT_EQ(r.Kind, TLyapunovResult::Done) << c.Name << r.Outcome.Message;
        EXPECT_EQ(r.Time, 400);
        EXPECT_NEAR(r.Exponent, c.Exponent, 0.01) << c.Name;
    }
}

TEST(Lyapunov, LorenzMatchesThePublishedValue)
{
    // σ = 10, ρ = 28, β = 8/3: 0.9056 (Sprott's tables give 0.9056; Wolf et
    // al. 0.90).
    const TDynSys lorenz = test::MakeSystem({"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}, 0, 1,
                                            {0, 1, 0}, {10, 28, 8.0 / 3});
    const TLyapunovResult r = Estimate(lorenz, 20, 0.5, 8000);
    ASSERT_EQ(r.Kind, TLyapunovResult::Done) << r.Outcome.Message;
    EXPECT_NEAR(r.Exponent, 0.9056, 0.02);
}

TEST(Lyapunov, StopsWithTheSolversMessageOrTheStopToken)
{
    // Y' = Y^2 from 1 blows up at X = 1.
    TLyapunovResult r = Estimate(test::MakeSystem({"SQR(Y1)"}, 0, 1, {1}), 0, 0.25, 10);
    EXPECT_EQ(r.Kind, TLyapunovResult::Failed);
    EXPECT_NE(r.Outcome.Kind, TSolveOutcome::soDone);
    EXPECT_FALSE(r.Outcome.Message.empty());

    std::stop_source source;
    source.request_stop();
    r = Estimate(test::MakeSystem({"-Y1"}, 0, 1, {1}), 0, 1, 10, source.get_token());
    EXPECT_EQ(r.Kind, TLyapunovResult::Stopped);
}

}  // namespace
}  // namespace dovev
