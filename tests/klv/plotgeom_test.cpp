#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "klv/plotgeom.h"

using namespace dovev;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TView Fit(const std::vector<TPointD>& points)
{
    const std::span<const TPointD> curve(points);
    return FitView(std::span<const std::span<const TPointD>>(&curve, 1));
}

}  // namespace

TEST(PlotGeometry, FittedRangesHoldEveryFinitePointWithAMargin)
{
    const TView v =
        Fit({{0, -2}, {10, 3}, {NaN, 100}, {5, std::numeric_limits<double>::infinity()}});
    EXPECT_DOUBLE_EQ(v.XMin, -0.5);
    EXPECT_DOUBLE_EQ(v.XMax, 10.5);
    EXPECT_DOUBLE_EQ(v.YMin, -2.25);
    EXPECT_DOUBLE_EQ(v.YMax, 3.25);
    // A constant becomes a visible range around it; nothing at all gives 0..1.
    const TView flat = Fit({{0, 4}, {1, 4}});
    EXPECT_LT(flat.YMin, 4);
    EXPECT_GT(flat.YMax, 4);
    EXPECT_EQ(Fit({{NaN, NaN}}), (TView{0, 1, 0, 1}));
}

TEST(PlotGeometry, TicksAreRoundNumbersInsideTheRange)
{
    const struct {
        double min, max;
        std::vector<double> ticks;
    } cases[] = {
        {0, 10, {0, 2, 4, 6, 8, 10}},
        {-0.5, 10.5, {0, 5, 10}},
        {-1, 1, {-1, -0.5, 0, 0.5, 1}},
        {0.1, 0.35, {0.1, 0.15, 0.2, 0.25, 0.3, 0.35}},
        {5, 5, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> ticks = NiceTicks(c.min, c.max, 5);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min << ".." << c.max;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12) << c.min << ".." << c.max;
    }
    EXPECT_EQ(NiceTicks(-1e-17, 1, 5).front(), 0.0);  // no "-1e-17" at the origin
}

TEST(PlotGeometry, TickLabelsCarryTheDigitsOfTheStepAndNoMore)
{
    using Labels = std::vector<std::string>;
    const struct {
        double min, max;
        Labels labels;
    } cases[] = {
        {0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        // A tiny range: one significant digit would print 3e-05 twice.
        {1e-5, 3.5e-5, {"1.0e-5", "1.5e-5", "2.0e-5", "2.5e-5", "3.0e-5", "3.5e-5"}},
        {-3.5e-5, -1e-5, {"-3.5e-5", "-3.0e-5", "-2.5e-5", "-2.0e-5", "-1.5e-5", "-1.0e-5"}},
        // Far from zero with a small span: the integer part stays whole.
        {1000.001,
         1000.004,
         {"1000.0010", "1000.0015", "1000.0020", "1000.0025", "1000.0030", "1000.0035",
          "1000.0040"}},
        {-1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {-250, 1250, {"-200", "0", "200", "400", "600", "800", "1000", "1200"}},
        {0,
         4e5,
         {"0", "50000", "100000", "150000", "200000", "250000", "300000", "350000", "400000"}},
        {0, 1e10, {"0", "2e9", "4e9", "6e9", "8e9", "1.0e10"}},
        {-4e6,
         0,
         {"-4.0e6", "-3.5e6", "-3.0e6", "-2.5e6", "-2.0e6", "-1.5e6", "-1.0e6", "-5e5", "0"}},
        {5, 5, {}},  // no width, no marks
    };
    for (const auto& c : cases) {
        const TAxisTicks ticks = AxisTicks(c.min, c.max, 8);
        EXPECT_EQ(ticks.Labels, c.labels) << c.min << ".." << c.max;
        ASSERT_EQ(ticks.Values.size(), ticks.Labels.size());
        // Each mark stands where its text says.
        for (std::size_t i = 0; i < ticks.Values.size(); ++i)
            EXPECT_EQ(ticks.Values[i], std::stod(ticks.Labels[i])) << ticks.Labels[i];
    }
}

TEST(PlotGeometry, TickLabelsAreDistinctOverManyRanges)
{
    // Ranges of every size and place, as zooming and panning make them.
    for (int scale = -300; scale <= 300; scale += 7)
        for (const double offset : {0.0, 0.37, -5.0, 1e3, -2.5e6})
            for (const double width : {1.0, 3.3, 0.0071, 1e-9}) {
                const double unit = std::pow(10.0, scale);
                const double min = offset * unit, max = (offset + width) * unit;
                const TAxisTicks ticks = AxisTicks(min, max, 8);
                if (width > 1e-9 || offset == 0) {
                    EXPECT_GE(ticks.Labels.size(), 2u) << min << ".." << max;
                }
                for (std::size_t i = 0; i < ticks.Labels.size(); ++i) {
                    EXPECT_LE(ticks.Labels[i].size(), 22u) << ticks.Labels[i];
                    if (i > 0) {
                        EXPECT_NE(ticks.Labels[i], ticks.Labels[i - 1]) << min << ".." << max;
                        EXPECT_GT(ticks.Values[i], ticks.Values[i - 1]) << min << ".." << max;
                    }
                }
            }
}

TEST(PlotGeometry, PixelsAndUnitsMapBothWaysAndZoomKeepsTheCentre)
{
    const TPlotMap map({0, 10, -1, 1}, QRectF(50, 20, 500, 200));
    EXPECT_EQ(map.ToPixel(0, -1), QPointF(50, 220));
    EXPECT_EQ(map.ToPixel(10, 1), QPointF(550, 20));
    const TPointD back = map.ToUnits(QPointF(300, 120));
    EXPECT_DOUBLE_EQ(back.X, 5);
    EXPECT_DOUBLE_EQ(back.Y, 0);

    const TView in = ZoomView(map.View(), {2, 0}, 0.5);
    EXPECT_EQ(in, (TView{1, 6, -0.5, 0.5}));
    EXPECT_EQ(ZoomView(in, {2, 0}, 2.0), map.View());
    // No zooming past what doubles can tell apart.
    const TView tiny{1, 1 + 1e-13, 0, 1};
    EXPECT_EQ(ZoomView(tiny, {1, 0.5}, 0.5), tiny);

    // Dragging the picture right by a tenth of the width shows what lay left of it.
    EXPECT_EQ(PanView(map, QPointF(50, 0)), (TView{-1, 9, -1, 1}));
    EXPECT_EQ(ViewOfPixels(map, QRectF(QPointF(300, 20), QPointF(100, 120))), (TView{1, 5, 0, 1}));
}

TEST(PlotGeometry, PixelPathKeepsTheExtremesOfEachColumn)
{
    // A thousand points within one pixel column, swinging between -1 and 1, then one more.
    std::vector<TPointD> curve;
    for (int i = 0; i < 1000; ++i)
        curve.push_back({i * 1e-6, std::sin(i * 0.1)});
    curve.push_back({5, 0});
    const TPlotMap map({0, 10, -1, 1}, QRectF(0, 0, 100, 100));
    TPixelPath path;
    PixelPath(curve, map, path);
    ASSERT_EQ(path.Starts, std::vector<int>{0});
    ASSERT_LE(path.Points.size(), 5u);
    double low = 1e9, high = -1e9;
    for (const QPointF& p : path.Points) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    EXPECT_NEAR(low, 0, 0.05);  // y = 1 is pixel row 0
    EXPECT_NEAR(high, 100, 0.05);
    EXPECT_EQ(path.Points.front(), map.ToPixel(curve.front().X, curve.front().Y));
    EXPECT_EQ(path.Points.back(), QPointF(50, 50));
}

TEST(PlotGeometry, PixelPathBreaksAtGapsAndCutsFarOutside)
{
    const TPlotMap map({0, 10, 0, 10}, QRectF(0, 0, 100, 100));
    TPixelPath path;
    PixelPath(std::vector<TPointD>{{1, 1}, {2, 2}, {NaN, 3}, {4, 4}, {5, 5}}, map, path);
    EXPECT_EQ(path.Starts, (std::vector<int>{0, 2}));
    EXPECT_EQ(path.Points.size(), 4u);

    // Far out and back: the line is cut at the room kept around the area and starts anew.
    PixelPath(std::vector<TPointD>{{5, 5}, {1e9, 5}, {6, 6}}, map, path);
    ASSERT_EQ(path.Starts, (std::vector<int>{0, 2}));
    EXPECT_EQ(path.Points[1], QPointF(200, 50));  // one area's width beyond the right edge
    EXPECT_EQ(path.Points[2].x(), 200);
    EXPECT_EQ(path.Points[3], QPointF(60, 40));
    // Wholly outside: nothing to draw.
    PixelPath(std::vector<TPointD>{{-1e6, 0}, {-1e6, 5}}, map, path);
    EXPECT_TRUE(path.Points.empty());
}
