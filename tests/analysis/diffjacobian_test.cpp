#include "analysis/diffjacobian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis_systems.h"

namespace dovev {
namespace {

using test::EqnSystem;

// Against the derivatives worked out by hand: within 1e-8 of their size for
// smooth functions, where central differences with the balanced step are
// good to about 1e-10; near the edge of the domain one side is taken, good
// to the step (about 1e-5 here).
TEST(DifferenceJacobian, MatchesExactDerivatives)
{
    const TCompiledSystem sys =
        EqnSystem({"SIN(Y1)*EXP(Y2)", "LN(Y2)+X*Y1^3", "0*SQRT(1-Y1)+Y1^2*Y2"});
    TJacobianFn jacobian = DifferenceJacobian(sys);
    struct Case {
        double x, y1, y2, tolerance;
    };
    for (const Case& c :
         {Case{0.5, 0.3, 2.0, 1e-8}, Case{-2, -0.9, 12, 1e-8}, Case{1, 1 - 1e-9, 0.7, 1e-5}}) {
        const double y[3] = {c.y1, c.y2, 5};
        std::vector<double> d(9);
        ASSERT_EQ(jacobian(c.x, y, d.data()), 0);
        const double exact[9] = {std::cos(c.y1) * std::exp(c.y2),
                                 std::sin(c.y1) * std::exp(c.y2),
                                 0,
                                 3 * c.x * c.y1 * c.y1,
                                 1 / c.y2,
                                 0,
                                 2 * c.y1 * c.y2,
                                 c.y1 * c.y1,
                                 0};
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(d[k], exact[k], c.tolerance * std::max(1.0, std::abs(exact[k])))
                << "entry " << k << " at Y1 = " << c.y1;
    }
    // Not defined on either side: the number of the equation.
    const double outside[3] = {2, 0.5, 0};
    std::vector<double> d(9);
    EXPECT_EQ(jacobian(0, outside, d.data()), 3);
}

}  // namespace
}  // namespace dovev
