// The plane, transient and length the section page offers, without a window.

#include "klv/sectionrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/sections.h"
#include "klv/klvpanel.h"
#include "sysdesc/textutil.h"

using namespace dovev;

namespace {

TEST(RoundedMiddle, TakesTheFewestDigitsWithinATwentiethOfTheRangeOfTheMiddle)
{
    const struct {
        double Lo, Hi, Expected;
    } cases[] = {
        {0, 48, 24},                 // already short
        {3.7, 47.9, 26},             // 25.8: 30 is too far, 26 is near enough
        {100.1, 100.3, 100.2},       // 100 would miss the range altogether
        {-1, 1, 0},                  // the middle is zero
        {-7.9, 0.9, -3.5},           // negative: -3.5 exactly, ±0.44 allowed
        {5, 5, 5},                   // a fixed point: the value itself
        {0.01234, 0.01246, 0.0124},  // small numbers
        // Zero within reach: the fewest digits of all, however small the middle is.
        {-2.0086, 2.008604, 0},  // a symmetric cycle: the middle 2e-6 is only rounding
        {-1, 1.2, 0},            // 0.1 from the middle, 0.11 allowed
        {-1.2, 1, 0},
        {-1, 1.3, 0.2},             // 0.15 from the middle is beyond 0.115: not zero
        {-1e-300, 1.0001e-300, 0},  // tiny ranges too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Lo) + " .. " + std::to_string(c.Hi));
        EXPECT_NEAR(RoundedMiddle(c.Lo, c.Hi), c.Expected, 1e-12 * std::abs(c.Expected));
    }
}

TDynSys Read(const char* bytes)
{
    TDynSys sys;
    EXPECT_EQ(ReadEqnBytes(bytes, sys), rcOk);
    return sys;
}

TEST(DefaultSectionSetup, CutsTheLastVariableAfterTheTransient)
{
    const TDynSys lorenz = Read("Lorenz\r\n3\r\n10*(Y2-Y1)\r\n28*Y1-Y2-Y1*Y3\r\nY1*Y2-8/3*Y3\r\n"
                                "0\r\n100\r\n0\r\n1\r\n0\r\n");
    // X, Y1, Y2, Y3: the first row lies in the transient and would move the middle to 500.
    const std::vector<double> rows{0, 0, 1, 1000, 20, 1, 2, 3.7, 50, 2, 3, 47.9, 90, 3, 4, 20};
    const TSectionSetup setup = DefaultSectionSetup(lorenz, rows);
    EXPECT_EQ(setup.Variable, 2);
    EXPECT_EQ(setup.Value, "26");
    EXPECT_EQ(setup.Skip, 10);
    EXPECT_EQ(setup.Span, 90);
    EXPECT_EQ(setup.Across, 0);
    EXPECT_EQ(setup.Up, 1);
    EXPECT_EQ(setup.Mapped, 0);

    // Nothing shown yet: through the initial value.
    EXPECT_EQ(DefaultSectionSetup(lorenz, {}).Value, "0");
    // Only the transient shown: its range serves.
    EXPECT_EQ(DefaultSectionSetup(lorenz, std::vector<double>{0, 0, 0, 2, 5, 0, 0, 4}).Value, "3");

    // Lengths worked out from the interval show no tail of rounding.
    const TSectionSetup odd =
        DefaultSectionSetup(Read("Odd\r\n1\r\n-Y1\r\n0\r\n10.332\r\n1\r\n"), {});
    EXPECT_EQ(PanelNumber(odd.Skip), "1.0332");
    EXPECT_EQ(PanelNumber(odd.Span), "9.2988");

    // One equation: the plane and both axes on Y1; an empty interval gives no length.
    const TDynSys decay = Read("Decay\r\n1\r\n-Y1\r\n5\r\n5\r\n-2\r\n");
    const TSectionSetup one = DefaultSectionSetup(decay, {});
    EXPECT_EQ(one.Variable, 0);
    EXPECT_EQ(one.Value, "-2");
    EXPECT_EQ(one.Across, 0);
    EXPECT_EQ(one.Up, 0);
    EXPECT_FALSE(one.Span > 0);
}

// Whatever the range, the plane offered is a section the parser takes, on the last variable.
TEST(DefaultSectionSetup, OffersATextTheSectionParserTakes)
{
    const TDynSys plane = Read("Plane\r\n2\r\nY2\r\n-Y1\r\n0\r\n10\r\n1\r\n0\r\n");
    for (const double lo : {-1e300, -7.9, -1e-7, 0.0, 3.25}) {
        const std::vector<double> rows{5, 0, lo, 6, 0, lo + 1};
        const TSectionSetup setup = DefaultSectionSetup(plane, rows);
        SCOPED_TRACE(setup.Value);
        EXPECT_EQ(setup.Variable, 1);
        const TSectionText parsed = ParseSection("Y2=" + setup.Value, plane, TCrossing::Up);
        EXPECT_TRUE(parsed.Root.has_value());
    }
}

}  // namespace
