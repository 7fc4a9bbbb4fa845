#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>

#include "analysis/separatrix.h"
#include "analysis_systems.h"

namespace dovev {
namespace {

using test::EqnSystem;

TEquilibrium SaddleAtOrigin(TCompiledSystem& sys, const TJacobianFn& jacobian)
{
    TEquilibriumOptions options;
    options.Seeds = 50;
    const TEquilibria found = FindEquilibria(sys, jacobian, {{-0.5, 0.5}, {-0.5, 0.5}}, options);
    EXPECT_EQ(found.Points.size(), 1u);
    return found.Points.at(0);
}

// Y' = A Y with A = [[1, 2], [2, 1]]: eigenvalues 3 along (1, 1) and -1 along
// (1, -1), so the unstable manifold is the line Y2 = Y1 and the stable one
// Y2 = -Y1, exactly.
TEST(Separatrices, TheLinearSaddlesBranchesLieOnItsEigenvectorLinesAndEndAtTheBounds)
{
    TCompiledSystem sys = EqnSystem({"Y1+2*Y2", "2*Y1+Y2"});
    const TJacobianFn fd = test::TestJacobian(sys);
    const TEquilibrium saddle = SaddleAtOrigin(sys, fd);
    ASSERT_EQ(saddle.Type, TEquilibriumType::Saddle);
    TSeparatrixOptions options;
    options.Bounds = {{-2, 2}, {-3, 3}};
    const std::vector<TSeparatrix> branches = Separatrices(sys, fd, saddle, options);
    ASSERT_EQ(branches.size(), 4u);
    int stable = 0;
    for (const TSeparatrix& branch : branches) {
        stable += branch.Stable;
        const double sign = branch.Stable ? -1 : 1;  // Y2 = sign * Y1 on the branch
        EXPECT_NEAR(std::abs(branch.Direction[1] - sign * branch.Direction[0]), 0, 1e-9);
        const std::size_t points = branch.States.size() / 2;
        ASSERT_GT(points, 3u);
        for (std::size_t p = 0; p < points; ++p) {
            const double y1 = branch.States[2 * p], y2 = branch.States[2 * p + 1];
            EXPECT_NEAR(y2 - sign * y1, 0, 1e-7 * (1 + std::abs(y1))) << p;
            if (p > 0) {  // each side keeps its side of the saddle
                EXPECT_GT(y1 * branch.Side * branch.Direction[0], 0) << p;
            }
        }
        // It runs until the first point past |Y1| = 2 (the box of Y2 is wider).
        EXPECT_GT(std::abs(branch.States[2 * (points - 1)]), 2);
        EXPECT_LE(std::abs(branch.States[2 * (points - 2)]), 2);
    }
    EXPECT_EQ(stable, 2);
}

// The undamped double well Y1'' = Y1 - Y1³ keeps H = Y2²/2 - Y1²/2 + Y1⁴/4;
// the saddle at the origin has H = 0, and so has every point of its
// separatrices, which are the two homoclinic loops around the wells.
TEST(Separatrices, TheDoubleWellsSeparatricesKeepTheSaddlesEnergy)
{
    TCompiledSystem sys = EqnSystem({"Y2", "Y1-Y1^3"});
    const TJacobianFn fd = test::TestJacobian(sys);
    const TEquilibrium saddle = SaddleAtOrigin(sys, fd);
    ASSERT_EQ(saddle.Type, TEquilibriumType::Saddle);
    TSeparatrixOptions options;
    options.Offset = 1e-6;
    options.Span = 20;  // leaving the saddle from 1e-6 takes about ln(1e6) = 14
    options.RelTol = 1e-10;
    const std::vector<TSeparatrix> branches = Separatrices(sys, fd, saddle, options);
    ASSERT_EQ(branches.size(), 4u);
    for (const TSeparatrix& branch : branches) {
        double farthest = 0;
        for (std::size_t p = 0; p + 1 < branch.States.size(); p += 2) {
            const double y1 = branch.States[p], y2 = branch.States[p + 1];
            EXPECT_NEAR(y2 * y2 / 2 - y1 * y1 / 2 + std::pow(y1, 4) / 4, 0, 1e-8);
            farthest = std::max(farthest, std::abs(y1));
        }
        // A loop reaches Y1 = ±sqrt(2), where H = 0 meets Y2 = 0.
        EXPECT_NEAR(farthest, std::sqrt(2.0), 1e-3);
    }
}

TEST(Separatrices, NoneForANodeAndNoneOnceStopped)
{
    TCompiledSystem node = EqnSystem({"-Y1", "-2*Y2"});
    const TJacobianFn fd = test::TestJacobian(node);
    EXPECT_TRUE(Separatrices(node, fd, SaddleAtOrigin(node, fd)).empty());

    TCompiledSystem sys = EqnSystem({"Y1+2*Y2", "2*Y1+Y2"});
    const TJacobianFn saddleFd = test::TestJacobian(sys);
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_TRUE(Separatrices(sys, saddleFd, SaddleAtOrigin(sys, saddleFd), {}, stopped.get_token())
                    .empty());
}

}  // namespace
}  // namespace dovev
