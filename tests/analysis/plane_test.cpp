#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/dirfield.h"
#include "analysis/nullclines.h"
#include "analysis/region.h"
#include "analysis_systems.h"

// Nullcline points are crossings of grid edges placed by 30 halvings, so
// they lie within 1e-9 of the cell width of the true curve: the tests ask
// for 1e-9 in absolute terms on cells of a few hundredths.

namespace dovev {
namespace {

using test::EqnSystem;

TPlane Plane(TInterval across, TInterval up)
{
    TPlane plane;
    plane.RangeI = across;
    plane.RangeJ = up;
    return plane;
}

std::size_t PointCount(const TNullcline& nullcline)
{
    std::size_t count = 0;
    for (const TPolyline& branch : nullcline.Branches)
        count += branch.Points.size();
    return count;
}

// Y2' = Y1³ - Y1 vanishes on three vertical lines, Y1 = -1, 0 and 1; Y1' = Y2
// on the horizontal line Y2 = 0. On a grid through those lines' points (the
// zero sits on a grid point) and on one beside them.
TEST(Nullclines, EveryBranchOfACubic)
{
    const TCompiledSystem sys = EqnSystem({"Y2", "Y1^3-Y1"});
    const TPlane plane = Plane({-2, 2}, {-1.5, 1.5});
    for (const auto& [cellsI, cellsJ] : {std::pair{64, 48}, std::pair{47, 37}}) {
        const std::string grid = std::to_string(cellsI) + "x" + std::to_string(cellsJ);
        const auto nullclines = Nullclines(sys, plane, cellsI, cellsJ);

        EXPECT_EQ(nullclines[0].Equation, 0);
        ASSERT_EQ(nullclines[0].Branches.size(), 1u) << grid;
        const TPolyline& across = nullclines[0].Branches[0];
        EXPECT_FALSE(across.Closed);
        for (const TPlanePoint& p : across.Points)
            EXPECT_NEAR(p.Yj, 0, 1e-9) << grid;
        const auto [left, right] = std::minmax(across.Points.front().Yi, across.Points.back().Yi);
        EXPECT_EQ(left, -2) << grid;  // from border to border
        EXPECT_EQ(right, 2) << grid;

        EXPECT_EQ(nullclines[1].Equation, 1);
        ASSERT_EQ(nullclines[1].Branches.size(), 3u) << grid;
        std::vector<double> roots;
        for (const TPolyline& branch : nullclines[1].Branches) {
            EXPECT_FALSE(branch.Closed);
            EXPECT_EQ(branch.Points.size(), static_cast<std::size_t>(cellsJ + 1)) << grid;
            for (const TPlanePoint& p : branch.Points)
                EXPECT_NEAR(p.Yi, branch.Points[0].Yi, 1e-9) << grid;
            const auto [bottom, top] =
                std::minmax(branch.Points.front().Yj, branch.Points.back().Yj);
            EXPECT_EQ(bottom, -1.5) << grid;
            EXPECT_EQ(top, 1.5) << grid;
            roots.push_back(branch.Points[0].Yi);
        }
        std::sort(roots.begin(), roots.end());
        EXPECT_NEAR(roots[0], -1, 1e-9) << grid;
        EXPECT_NEAR(roots[1], 0, 1e-9) << grid;
        EXPECT_NEAR(roots[2], 1, 1e-9) << grid;
    }
}

// A circle is one closed branch; a line across the cells' diagonals is one
// open branch.
TEST(Nullclines, ClosedAndDiagonalCurves)
{
    const TCompiledSystem sys = EqnSystem({"Y1^2+Y2^2-1", "Y1-Y2"});
    const auto nullclines = Nullclines(sys, Plane({-1.7, 1.6}, {-1.4, 1.5}), 66, 58);
    ASSERT_EQ(nullclines[0].Branches.size(), 1u);
    const TPolyline& circle = nullclines[0].Branches[0];
    EXPECT_TRUE(circle.Closed);
    double area = 0;  // of the inscribed polygon
    for (std::size_t k = 0; k < circle.Points.size(); ++k) {
        const TPlanePoint& p = circle.Points[k];
        const TPlanePoint& q = circle.Points[(k + 1) % circle.Points.size()];
        EXPECT_NEAR(std::hypot(p.Yi, p.Yj), 1, 1e-9);
        area += (p.Yi * q.Yj - q.Yi * p.Yj) / 2;
    }
    EXPECT_NEAR(std::abs(area), std::numbers::pi, 0.01);  // chords of about 0.05

    ASSERT_EQ(nullclines[1].Branches.size(), 1u);
    EXPECT_FALSE(nullclines[1].Branches[0].Closed);
    for (const TPlanePoint& p : nullclines[1].Branches[0].Points)
        EXPECT_NEAR(p.Yi, p.Yj, 1e-9);
}

// (Y1 - 1/32)(Y2 + 1/32) = c: a hyperbola whose two branches pass through
// the cell around its centre (the centre of a cell of the grid), all four
// edges of which change sign. The value at the cell's centre decides which
// corners the curve cuts off; the wrong choice would join the branches
// across the asymptotes.
TEST(Nullclines, AmbiguousCellFollowsTheCentre)
{
    for (const double c : {1e-4, -1e-4}) {
        const TCompiledSystem sys = EqnSystem({"(Y1-0.03125)*(Y2+0.03125)-C1", "Y2+5"}, {c});
        const auto nullclines = Nullclines(sys, Plane({-2, 2}, {-2, 2}), 64, 64);
        ASSERT_EQ(nullclines[0].Branches.size(), 2u) << c;
        for (const TPolyline& branch : nullclines[0].Branches) {
            const bool right = branch.Points[0].Yi > 0.03125;
            const bool above = branch.Points[0].Yj > -0.03125;
            for (const TPlanePoint& p : branch.Points) {
                EXPECT_NEAR((p.Yi - 0.03125) * (p.Yj + 0.03125), c, 1e-9) << c;
                EXPECT_EQ(p.Yi > 0.03125, right) << c;
                EXPECT_EQ(p.Yj > -0.03125, above) << c;
            }
        }
        EXPECT_TRUE(nullclines[1].Branches.empty());  // Y2 = -5 is outside
    }
}

// A change of sign through a pole or a step is no zero: no segment may lie
// on Y1 = 0 or Y1 = 0.3, whether the grid has points on the line (where the
// system is not defined) or not.
TEST(Nullclines, NoSegmentAtAPoleOrAJump)
{
    const TCompiledSystem sys = EqnSystem({"(Y2-0.5)/Y1", "1/Y1", "IF(Y1>0.3,1,-1)"});
    for (const int cells : {40, 41}) {
        TPlane plane = Plane({-1, 1}, {-1, 2});
        plane.State = {0, 0, 0};
        const auto nullclines = Nullclines(sys, plane, cells, 30);
        // Y2 = 0.5 on both sides of the singular line, never across it.
        EXPECT_GE(PointCount(nullclines[0]), 30u) << cells;
        for (const TPolyline& branch : nullclines[0].Branches) {
            const bool left = branch.Points[0].Yi < 0;
            for (const TPlanePoint& p : branch.Points) {
                EXPECT_NEAR(p.Yj, 0.5, 1e-9) << cells;
                EXPECT_EQ(p.Yi < 0, left) << cells;
            }
        }
        EXPECT_TRUE(nullclines[1].Branches.empty()) << cells;

        plane.J = 2;  // Y3' = ±1, a step at Y1 = 0.3
        EXPECT_TRUE(Nullclines(sys, plane, cells, 30)[1].Branches.empty()) << cells;
    }
}

// The other variables and X are those given; the vectors sit at the cells'
// centres, row by row; where the system is not defined they are marked.
TEST(DirectionField, VectorsAtCellCentres)
{
    const TCompiledSystem sys = EqnSystem({"Y3*X", "Y2-2*Y1", "LN(Y1)+Y3"});
    TPlane plane = Plane({-1, 1}, {0, 2});
    plane.I = 2;  // Y3 across
    plane.J = 1;  // Y2 up
    plane.State = {0.5, 99, 99};
    plane.X = 3;
    // Y1 = 0.5 everywhere: Y2' = Y2 - 1, Y3' = ln 0.5 + Y3.
    const std::vector<TFieldVector> field = DirectionField(sys, plane, 4, 2);
    ASSERT_EQ(field.size(), 8u);
    for (std::size_t k = 0; k < field.size(); ++k) {
        const double y3 = -0.75 + 0.5 * static_cast<double>(k % 4);
        const double y2 = k < 4 ? 0.5 : 1.5;
        EXPECT_EQ(field[k].At.Yi, y3) << k;
        EXPECT_EQ(field[k].At.Yj, y2) << k;
        ASSERT_TRUE(field[k].Defined) << k;
        EXPECT_NEAR(field[k].Di, std::log(0.5) + y3, 1e-15) << k;
        EXPECT_NEAR(field[k].Dj, y2 - 1, 1e-15) << k;
        EXPECT_NEAR(field[k].Magnitude, std::hypot(field[k].Di, field[k].Dj), 1e-15) << k;
    }

    // Y1 across, Y3 = 1 in the one row: Y1' = Y3 X = 3, Y3' = ln Y1 + 1, not
    // defined for Y1 <= 0.
    plane.I = 0;
    plane.J = 2;
    const std::vector<TFieldVector> logs = DirectionField(sys, plane, 4, 1);
    ASSERT_EQ(logs.size(), 4u);
    for (const TFieldVector& v : logs) {
        EXPECT_EQ(v.At.Yj, 1);
        EXPECT_EQ(v.Defined, v.At.Yi > 0) << v.At.Yi;
        if (v.Defined) {
            EXPECT_EQ(v.Di, 3);
            EXPECT_NEAR(v.Dj, std::log(v.At.Yi) + 1, 1e-15);
        } else {
            EXPECT_TRUE(std::isnan(v.Di) && std::isnan(v.Dj) && std::isnan(v.Magnitude));
        }
    }
}

TEST(PlaneAnalyses, RejectPlanesThatDoNotFit)
{
    const TCompiledSystem two = EqnSystem({"Y2", "-Y1"});
    const TCompiledSystem one = EqnSystem({"-Y1"});
    auto bad = [](TPlane plane, auto&& change) {
        change(plane);
        return plane;
    };
    const TPlane good = Plane({-1, 1}, {-1, 1});
    const TPlane planes[] = {
        bad(good, [](TPlane& p) { p.J = 0; }),
        bad(good, [](TPlane& p) { p.J = 2; }),
        bad(good, [](TPlane& p) { p.I = -1; }),
        bad(good,
            [](TPlane& p) {
                p.RangeI = {1, 1};
            }),
        bad(good,
            [](TPlane& p) {
                p.RangeJ = {0, NAN};
            }),
        bad(good, [](TPlane& p) { p.State = {1}; }),
        bad(good, [](TPlane& p) { p.X = INFINITY; }),
    };
    for (const TPlane& plane : planes) {
        EXPECT_THROW(Nullclines(two, plane, 10, 10), std::invalid_argument);
        EXPECT_THROW(DirectionField(two, plane, 10, 10), std::invalid_argument);
    }
    EXPECT_THROW(Nullclines(one, good, 10, 10), std::invalid_argument);
    EXPECT_THROW(Nullclines(two, good, 0, 10), std::invalid_argument);
    EXPECT_THROW(DirectionField(two, good, 10, 0), std::invalid_argument);
    EXPECT_NO_THROW(Nullclines(two, good, 1, 1));
}

// Ten times the value's size on each side, but never less than ten: a zero
// or a small value still gets a box of width 20.
TEST(Region, BoxAroundAState)
{
    const std::vector<double> state = {0, 0.5, -3, 200};
    const TBox box = BoxAround(state);
    const TBox expected = {{-10, 10}, {-9.5, 10.5}, {-33, 27}, {-1800, 2200}};
    ASSERT_EQ(box.size(), expected.size());
    for (std::size_t k = 0; k < box.size(); ++k) {
        EXPECT_DOUBLE_EQ(box[k].Lo, expected[k].Lo) << k;
        EXPECT_DOUBLE_EQ(box[k].Hi, expected[k].Hi) << k;
    }
    EXPECT_TRUE(BoxAround({}).empty());
}

}  // namespace
}  // namespace dovev
