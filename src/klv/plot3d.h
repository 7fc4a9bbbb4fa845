#pragma once
// The geometry of the 3-D view without a window: the box that holds the curves, its turn by
// two angles, the projection onto a plot area, the edges that carry the axis marks, and the
// curves cut down to what a screen can show and sorted into depth layers, so that a painter
// draws the far parts first and shades them.
//
// Coordinates: axis 1 runs to the right, axis 2 away from the viewer and axis 3 up when both
// angles are 0. The azimuth turns the box about axis 3; the elevation then tilts it towards
// the viewer, so that a positive one looks down on it. Axis 3 therefore always stays upright
// on the screen. The box is drawn as a cube whatever the units of its axes.

#include <QPointF>
#include <QRectF>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "klv/plotgeom.h"

namespace dovev {

struct TPoint3D {
    double X = 0, Y = 0, Z = 0;
};

// A curve in rows of numbers (X, Y1..Yn for each point, as a trajectory keeps them) and the
// numbers of a row that go on the three axes: no copy of a million points is needed.
struct TCurve3D {
    std::span<const double> Rows;
    int Width = 3;                        // numbers per point, at least 1
    std::array<int, 3> Columns{0, 1, 2};  // each below Width
    bool MarkStart = false;               // a small ring at the first point

    std::size_t Count() const { return Rows.size() / std::size_t(Width); }
    TPoint3D At(std::size_t i) const
    {
        const double* row = Rows.data() + i * std::size_t(Width);
        return {row[Columns[0]], row[Columns[1]], row[Columns[2]]};
    }
};

// The columns a system's 3-D view starts with: Y1, Y2, Y3 when there are three variables or
// more, X, Y1, Y2 for two, X, Y1, Y1 for one.
std::array<int, 3> DefaultColumns3D(int eqCount);

struct TBox3D {
    std::array<double, 3> Min{0, 0, 0}, Max{1, 1, 1};
    friend bool operator==(const TBox3D&, const TBox3D&) = default;
};

// The ranges of every finite point, each widened as the 2-D plot widens its ranges.
TBox3D FitBox(std::span<const TCurve3D> curves);

struct TViewAngles {
    double Azimuth = -35;   // degrees, -180 < Azimuth <= 180
    double Elevation = 25;  // degrees, -90 ... 90
    double Zoom = 1;        // 1: the box fits the area in every turn
    friend bool operator==(const TViewAngles&, const TViewAngles&) = default;
};

constexpr double MinZoom3D = 0.1, MaxZoom3D = 50;

// The angles turned by some degrees: the azimuth goes round, the elevation stops at the poles.
TViewAngles TurnView(const TViewAngles& angles, double azimuth, double elevation);
// A drag of the mouse by some pixels turns the box with it.
TViewAngles DragView(const TViewAngles& angles, QPointF pixelMove);
// Zoom by `factor` (> 1 shows the box larger), kept between MinZoom3D and MaxZoom3D.
TViewAngles ZoomView3D(const TViewAngles& angles, double factor);

// The turn as a matrix whose rows are the screen's right, the depth away from the viewer and
// the screen's up, in the box's axes.
using TMatrix3 = std::array<std::array<double, 3>, 3>;
TMatrix3 ViewRotation(double azimuthDegrees, double elevationDegrees);

// Points of the box onto the pixels of an area: the box scaled to a cube of side 2 about its
// centre, turned, and projected along the depth. At zoom 1 the box fits the area in every
// turn and keeps its size while it turns.
class TProjection3D {
public:
    TProjection3D(const TBox3D& box, const TViewAngles& angles, const QRectF& area);

    // The centre is taken off first, so that a narrow box far from 0 keeps its digits.
    QPointF ToPixel(const TPoint3D& p) const
    {
        const double u = p.X - mid_[0], v = p.Y - mid_[1], w = p.Z - mid_[2];
        return {x_[0] + x_[1] * u + x_[2] * v + x_[3] * w,
                y_[0] + y_[1] * u + y_[2] * v + y_[3] * w};
    }
    // The depth on the cube's scale: -sqrt(3) at the nearest possible point, sqrt(3) at the
    // farthest.
    double Depth(const TPoint3D& p) const
    {
        return d_[1] * (p.X - mid_[0]) + d_[2] * (p.Y - mid_[1]) + d_[3] * (p.Z - mid_[2]);
    }
    // A point of the box at fractions 0..1 of each range.
    TPoint3D BoxPoint(double f1, double f2, double f3) const;
    // Whether the face of the box across `axis` at its upper end (`upper`) or lower end looks
    // away from the viewer; a face seen edge-on counts as one looking away.
    bool BackFace(int axis, bool upper) const;
    // The depths of the box's nearest and farthest corner.
    double NearDepth() const { return near_; }
    double FarDepth() const { return far_; }
    double Scale() const { return scale_; }  // pixels from the centre to a face, at angles 0
    const QRectF& Area() const { return area_; }
    const TBox3D& Box() const { return box_; }

private:
    TBox3D box_;
    QRectF area_;
    double scale_ = 1;
    std::array<double, 3> mid_{};            // the centre of the box
    std::array<double, 4> x_{}, y_{}, d_{};  // affine maps of the coordinates less the centre
    TMatrix3 turn_{};
    double near_ = 0, far_ = 0;
};

// The edge of the box that carries the marks of an axis: one of the four edges along the axis
// that lie on the outline of the box on the screen, the lowest for axes 1 and 2, the leftmost
// for axis 3, the nearest of two that lie alike. None when the axis points at the viewer.
struct TTickEdge {
    TPoint3D From, To;  // the lower and the upper end of the axis' range
    QPointF Outward;    // a unit vector in pixels, at right angles to the edge, out of the box
};
std::optional<TTickEdge> TickEdge(const TProjection3D& projection, int axis);

// The curves as polylines in pixels, sorted into layers by depth: the layers divide the depths
// the curves reach evenly, layer 0 holding the parts nearest to the viewer. A segment goes to
// the layer of its first point. With `decimate`, of
// the points that follow each other within one pixel only the first and the last are kept,
// which draws the same line. A point that is not finite breaks the line; a segment that lies
// wholly beyond one side of the area is left out.
constexpr int DepthLayers = 32;
struct TDepthPath {
    std::array<TPixelPath, DepthLayers> Layers;
    void Clear();
    std::size_t PointCount() const;
};
void DepthPath(std::span<const TCurve3D> curves, const TProjection3D& projection, TDepthPath& out,
               bool decimate = true);

}  // namespace dovev
