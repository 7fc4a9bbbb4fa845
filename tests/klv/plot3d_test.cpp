// The geometry of the 3-D view: the turn, the projection, the fitted box, the edges that carry
// the marks and the depth layers of a curve.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "klv/plot3d.h"

using namespace dovev;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
const double Root3 = std::sqrt(3.0);

// Rows of X, Y, Z for a curve on the columns 0, 1, 2.
std::vector<double> Rows(const std::vector<TPoint3D>& points)
{
    std::vector<double> rows;
    for (const TPoint3D& p : points)
        rows.insert(rows.end(), {p.X, p.Y, p.Z});
    return rows;
}

std::array<QPointF, 8> Corners(const TProjection3D& projection)
{
    std::array<QPointF, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[std::size_t(i)] =
            projection.ToPixel(projection.BoxPoint(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    return corners;
}

// Looking along a diagonal of the box, with axis 3 upright.
const TViewAngles Diagonal{45, std::atan(std::sqrt(2.0)) * 180 / std::numbers::pi, 1};

// The angles of a sweep over every turn, with the poles and the diagonal views among them.
std::vector<TViewAngles> Sweep()
{
    std::vector<TViewAngles> angles;
    for (int azimuth = -165; azimuth <= 180; azimuth += 15)
        for (int elevation = -90; elevation <= 90; elevation += 15)
            angles.push_back({double(azimuth), double(elevation), 1});
    angles.push_back(Diagonal);
    angles.push_back({-35, 25, 1});
    return angles;
}

const TBox3D Box{{0, -1, 100}, {10, 1, 200}};
const QRectF Area(0, 0, 400, 300);  // centre (200, 150)

}  // namespace

TEST(Plot3DGeometry, TheTurnIsARotationThatKeepsAxis3Upright)
{
    for (const TViewAngles& a : Sweep()) {
        const TMatrix3 r = ViewRotation(a.Azimuth, a.Elevation);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double dot = 0;
                for (int k = 0; k < 3; ++k)
                    dot += r[i][k] * r[j][k];
                EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-15) << a.Azimuth << " " << a.Elevation;
            }
        const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                           r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                           r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
        EXPECT_NEAR(det, 1, 1e-15) << "no mirror image";
        // A vector keeps its length.
        const double v[3] = {0.3, -1.7, 2.9};
        double length2 = 0;
        for (int i = 0; i < 3; ++i)
            length2 += std::pow(r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2], 2);
        EXPECT_NEAR(length2, 0.09 + 2.89 + 8.41, 1e-13);
    }
}

TEST(Plot3DGeometry, KnownPointsProjectWhereTheyMust)
{
    const double s = 300 / (2 * Root3);  // pixels from the centre to a face, at zoom 1
    const double r2 = std::sqrt(2.0);
    const struct {
        TViewAngles angles;
        TPoint3D point;
        QPointF pixel;
        double depth;
    } cases[] = {
        {{0, 0, 1}, {5, 0, 150}, {200, 150}, 0},       // the centre
        {{0, 0, 1}, {10, 0, 150}, {200 + s, 150}, 0},  // axis 1 to the right
        {{0, 0, 1}, {5, 1, 150}, {200, 150}, 1},       // axis 2 away from the viewer
        {{0, 0, 1}, {5, 0, 200}, {200, 150 - s}, 0},   // axis 3 up
        {{0, 0, 2}, {10, 0, 200}, {200 + 2 * s, 150 - 2 * s}, 0},
        {{90, 0, 1}, {10, 0, 150}, {200, 150}, 1},     // turned: axis 1 goes away
        {{90, 0, 1}, {5, 1, 150}, {200 - s, 150}, 0},  // and axis 2 to the left
        {{45, 0, 1}, {10, -1, 150}, {200 + r2 * s, 150}, 0},
        {{0, 90, 1}, {5, 1, 150}, {200, 150 - s}, 0},  // from above, axis 2 goes up
        {{0, 90, 1}, {5, 0, 200}, {200, 150}, -1},     // and the top is nearest
        {{0, -90, 1}, {5, 0, 200}, {200, 150}, 1},     // from below, the top is farthest
        {{-35, 25, 1}, {10, -1, 200}, {}, 0},          // the nearest corner in the start view
    };
    for (const auto& c : cases) {
        const TProjection3D projection(Box, c.angles, Area);
        const std::string where = std::to_string(c.angles.Azimuth) + " " +
                                  std::to_string(c.angles.Elevation) + " " +
                                  std::to_string(c.angles.Zoom);
        if (c.pixel.isNull()) {
            // The nearest corner of the box has the smallest depth of all points.
            EXPECT_NEAR(projection.Depth(c.point), projection.NearDepth(), 1e-12) << where;
            continue;
        }
        const QPointF pixel = projection.ToPixel(c.point);
        EXPECT_NEAR(pixel.x(), c.pixel.x(), 1e-9) << where;
        EXPECT_NEAR(pixel.y(), c.pixel.y(), 1e-9) << where;
        EXPECT_NEAR(projection.Depth(c.point), c.depth, 1e-12) << where;
    }
}

TEST(Plot3DGeometry, TheBoxFitsTheAreaInEveryTurnAndFillsItInTheWorstOne)
{
    for (const QRectF area : {QRectF(0, 0, 400, 300), QRectF(30, 40, 300, 500)}) {
        double fullest = 0;  // the largest share of the area's half width or height reached
        for (const TViewAngles& angles : Sweep()) {
            const TProjection3D projection(Box, angles, area);
            for (const QPointF& c : Corners(projection)) {
                EXPECT_TRUE(area.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(c))
                    << angles.Azimuth << " " << angles.Elevation;
                fullest = std::max({fullest, std::abs(c.x() - area.center().x()) / area.width() * 2,
                                    std::abs(c.y() - area.center().y()) / area.height() * 2});
            }
        }
        EXPECT_NEAR(fullest, 1, 1e-9) << "no room is given away";
    }
    // A narrow box far from 0 keeps its shape: its corners are a cube's.
    const TBox3D narrow{{1e9, 0, 0}, {1e9 + 1e-6, 1, 1}};
    const TProjection3D projection(narrow, {0, 0, 1}, Area);
    EXPECT_NEAR(projection.ToPixel({1e9 + 1e-6, 0.5, 0.5}).x(), 200 + 300 / (2 * Root3), 1e-6);
}

TEST(Plot3DGeometry, ADragTurnsTheBoxWithTheMouseAndStopsAtThePoles)
{
    const TViewAngles start{-35, 25, 1};
    const TViewAngles right = DragView(start, QPointF(20, 0));
    EXPECT_DOUBLE_EQ(right.Azimuth, -25);
    EXPECT_DOUBLE_EQ(right.Elevation, 25);
    // The near side moves with the mouse: to the right, and down when the mouse goes down.
    const TPoint3D front = TProjection3D(Box, start, Area).BoxPoint(0.5, 0, 0.5);
    EXPECT_GT(TProjection3D(Box, right, Area).ToPixel(front).x(),
              TProjection3D(Box, start, Area).ToPixel(front).x());
    const TViewAngles down = DragView(start, QPointF(0, 20));
    EXPECT_DOUBLE_EQ(down.Elevation, 35);
    EXPECT_GT(TProjection3D(Box, down, Area).ToPixel(front).y(),
              TProjection3D(Box, start, Area).ToPixel(front).y());

    EXPECT_DOUBLE_EQ(DragView(start, QPointF(0, 1000)).Elevation, 90);
    EXPECT_DOUBLE_EQ(DragView(start, QPointF(0, -1000)).Elevation, -90);
    EXPECT_DOUBLE_EQ(TurnView({170, 0, 1}, 20, 0).Azimuth, -170);
    EXPECT_DOUBLE_EQ(TurnView({-170, 0, 1}, -10, 0).Azimuth, 180);
    EXPECT_DOUBLE_EQ(TurnView({0, 0, 1}, 3600 + 30, 0).Azimuth, 30);

    EXPECT_DOUBLE_EQ(ZoomView3D(start, 2).Zoom, 2);
    EXPECT_DOUBLE_EQ(ZoomView3D(start, 1e6).Zoom, MaxZoom3D);
    EXPECT_DOUBLE_EQ(ZoomView3D(start, 1e-6).Zoom, MinZoom3D);
    EXPECT_DOUBLE_EQ(ZoomView3D(start, NaN).Zoom, 1);
}

TEST(Plot3DGeometry, TheBoxHoldsEveryFinitePointOfTheChosenColumns)
{
    // Rows of X, Y1, Y2, Y3; the view shows Y3, Y1 and X.
    const std::vector<double> rows{
        0, 1,   7, 0,   //
        1, 3,   7, 10,  //
        2, NaN, 7, 50,  // left out whole
        4, 2,   7, 5,
    };
    const TCurve3D curve{rows, 4, {3, 1, 0}, false};
    ASSERT_EQ(curve.Count(), 4u);
    const TBox3D box = FitBox(std::span(&curve, 1));
    EXPECT_DOUBLE_EQ(box.Min[0], -0.5);
    EXPECT_DOUBLE_EQ(box.Max[0], 10.5);
    EXPECT_DOUBLE_EQ(box.Min[1], 0.9);
    EXPECT_DOUBLE_EQ(box.Max[1], 3.1);
    EXPECT_DOUBLE_EQ(box.Min[2], -0.2);
    EXPECT_DOUBLE_EQ(box.Max[2], 4.2);
    // A constant gets a visible range, no point at all 0..1.
    const TCurve3D flat{rows, 4, {2, 2, 2}, false};
    const TBox3D flatBox = FitBox(std::span(&flat, 1));
    EXPECT_LT(flatBox.Min[0], 7);
    EXPECT_GT(flatBox.Max[0], 7);
    EXPECT_EQ(FitBox({}), (TBox3D{{0, 0, 0}, {1, 1, 1}}));

    EXPECT_EQ(DefaultColumns3D(3), (std::array{1, 2, 3}));
    EXPECT_EQ(DefaultColumns3D(2), (std::array{0, 1, 2}));
    EXPECT_EQ(DefaultColumns3D(1), (std::array{0, 1, 1}));
}

TEST(Plot3DGeometry, TheMarksGoOnAnEdgeOfTheOutlineAlongTheirAxis)
{
    for (const TViewAngles& angles : Sweep()) {
        const TProjection3D projection(Box, angles, Area);
        const std::array<QPointF, 8> corners = Corners(projection);
        for (int axis = 0; axis < 3; ++axis) {
            const std::optional<TTickEdge> edge = TickEdge(projection, axis);
            const std::string where = std::to_string(angles.Azimuth) + " " +
                                      std::to_string(angles.Elevation) + " axis " +
                                      std::to_string(axis + 1);
            // Axis 3 points at the viewer only from a pole, the others only at elevation 0.
            const bool endOn = axis == 2 ? std::abs(angles.Elevation) == 90
                                         : angles.Elevation == 0 &&
                                               std::fmod(angles.Azimuth + 360, 90) == 0 &&
                                               int(std::abs(angles.Azimuth) / 90) % 2 != axis;
            if (endOn) {
                EXPECT_FALSE(edge) << where;
                continue;
            }
            ASSERT_TRUE(edge) << where;
            const double from[3] = {edge->From.X, edge->From.Y, edge->From.Z};
            const double to[3] = {edge->To.X, edge->To.Y, edge->To.Z};
            for (int k = 0; k < 3; ++k) {
                if (k == axis) {
                    EXPECT_EQ(from[k], Box.Min[k]) << where;
                    EXPECT_EQ(to[k], Box.Max[k]) << where;
                } else {
                    EXPECT_EQ(from[k], to[k]) << where;
                    EXPECT_TRUE(from[k] == Box.Min[k] || from[k] == Box.Max[k]) << where;
                }
            }
            EXPECT_NEAR(std::hypot(edge->Outward.x(), edge->Outward.y()), 1, 1e-12) << where;
            // The whole box lies on the inner side: the labels outside overlap nothing of it.
            const QPointF start = projection.ToPixel(edge->From);
            for (const QPointF& c : corners)
                EXPECT_LE(QPointF::dotProduct(edge->Outward, c - start), 1e-6) << where;
        }
    }
    // In the start view the marks of axis 1 run along the front edge at the bottom, those of
    // axis 3 up the left edge.
    const TProjection3D start(Box, TViewAngles{}, Area);
    const std::optional<TTickEdge> bottom = TickEdge(start, 0);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->From.Y, Box.Min[1]);
    EXPECT_EQ(bottom->From.Z, Box.Min[2]);
    EXPECT_GT(bottom->Outward.y(), 0.9);
    const std::optional<TTickEdge> left = TickEdge(start, 2);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->From.X, Box.Min[0]);
    EXPECT_EQ(left->From.Y, Box.Min[1]);
    EXPECT_LT(left->Outward.x(), -0.99);
}

TEST(Plot3DGeometry, TheDepthLayersHoldTheCurveFromFarToNearWithoutAGap)
{
    // The diagonal from the farthest corner of the start view to the nearest, finely sampled.
    const TViewAngles angles;
    const TProjection3D projection(Box, angles, Area);
    const TMatrix3 r = ViewRotation(angles.Azimuth, angles.Elevation);
    const auto corner = [&](bool nearest) {
        double f[3];
        for (int k = 0; k < 3; ++k)
            f[k] = (r[1][k] > 0) == nearest ? 0 : 1;
        return projection.BoxPoint(f[0], f[1], f[2]);
    };
    const TPoint3D from = corner(false), to = corner(true);
    std::vector<TPoint3D> points;
    for (int i = 0; i <= 10000; ++i) {
        const double t = i / 10000.0;
        points.push_back({from.X + t * (to.X - from.X), from.Y + t * (to.Y - from.Y),
                          from.Z + t * (to.Z - from.Z)});
    }
    const std::vector<double> rows = Rows(points);
    const TCurve3D curve{rows, 3, {0, 1, 2}, false};
    TDepthPath path;
    DepthPath(std::span(&curve, 1), projection, path);
    // One polyline in each layer, each beginning where the farther one ended.
    ASSERT_EQ(path.Layers.back().Starts.size(), 1u);
    EXPECT_EQ(path.Layers.back().Points.front(), projection.ToPixel(from));
    for (int layer = DepthLayers - 2; layer >= 0; --layer) {
        const TPixelPath& here = path.Layers[std::size_t(layer)];
        ASSERT_EQ(here.Starts.size(), 1u) << layer;
        EXPECT_EQ(here.Points.front(), path.Layers[std::size_t(layer) + 1].Points.back()) << layer;
    }
    EXPECT_EQ(path.Layers[0].Points.back(), projection.ToPixel(to));
    // Ten thousand points over some hundred pixels: two at most in each pixel, a few more
    // where a layer begins.
    const QPointF span = projection.ToPixel(to) - projection.ToPixel(from);
    const double pixels = std::abs(span.x()) + std::abs(span.y());
    EXPECT_LT(double(path.PointCount()), 2 * pixels + 3 * DepthLayers);
    DepthPath(std::span(&curve, 1), projection, path, false);
    EXPECT_EQ(path.PointCount(), points.size() + DepthLayers - 1);
}

TEST(Plot3DGeometry, TheLineBreaksAtANonFiniteValueAndLeavesOutWhatLiesBeyondAnEdge)
{
    // At zoom 4 the box reaches far beyond the area; the curve runs along axis 1 at the
    // centre's height and depth from inside out to the right and back in.
    const TViewAngles angles{0, 0, 4};
    const TProjection3D projection(Box, angles, Area);
    const std::vector<double> rows = Rows({
        {5, 0, 150},
        {6, 0, 150},    // still inside
        {9, 0, 150},    // beyond the right edge
        {9.5, 0, 150},  // beyond: this segment is left out
        {5.5, 0, 150},  // back inside
        {NaN, 0, 150},  // a gap
        {4, 0, 150},    // a lone point inside
        {NaN, 0, 150},
        {5, 0.5, 160},  // deeper
        {5, 0.5, 161},
    });
    const TCurve3D curve{rows, 3, {0, 1, 2}, false};
    TDepthPath path;
    DepthPath(std::span(&curve, 1), projection, path);
    // The lines in the order of their layers, the deeper one last.
    std::vector<std::vector<QPointF>> lines;
    for (const TPixelPath& layer : path.Layers)
        for (std::size_t i = 0; i < layer.Starts.size(); ++i) {
            const auto begin = layer.Points.begin() + layer.Starts[i];
            const auto end = i + 1 < layer.Starts.size()
                                 ? layer.Points.begin() + layer.Starts[i + 1]
                                 : layer.Points.end();
            lines.emplace_back(begin, end);
        }
    const auto at = [&](double x) { return projection.ToPixel({x, 0, 150}); };
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::vector{at(5), at(6), at(9)}));
    EXPECT_EQ(lines[1], (std::vector{at(9.5), at(5.5)}));
    EXPECT_EQ(lines[2], (std::vector{at(4)}));
    EXPECT_EQ(lines[3].size(), 2u);
}
