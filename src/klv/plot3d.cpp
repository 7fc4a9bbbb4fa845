#include "klv/plot3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dovev {

std::array<int, 3> DefaultColumns3D(int eqCount)
{
    if (eqCount >= 3)
        return {1, 2, 3};
    if (eqCount == 2)
        return {0, 1, 2};
    return {0, 1, 1};
}

TBox3D FitBox(std::span<const TCurve3D> curves)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::array<double, 3> lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    for (const TCurve3D& curve : curves)
        for (std::size_t i = 0; i < curve.Count(); ++i) {
            const TPoint3D p = curve.At(i);
            if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z))
                continue;
            const double c[3] = {p.X, p.Y, p.Z};
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], c[k]);
                hi[k] = std::max(hi[k], c[k]);
            }
        }
    TBox3D box;
    for (int k = 0; k < 3; ++k) {
        WidenRange(lo[k], hi[k]);
        box.Min[k] = lo[k];
        box.Max[k] = hi[k];
    }
    return box;
}

namespace {

constexpr double DegreesPerPixel = 0.5;  // a drag across a 720-pixel plot turns the box once
const double HalfDiagonal = std::sqrt(3.0);

}  // namespace

TViewAngles TurnView(const TViewAngles& angles, double azimuth, double elevation)
{
    TViewAngles turned = angles;
    turned.Azimuth = std::remainder(angles.Azimuth + azimuth, 360.0);
    if (turned.Azimuth <= -180)
        turned.Azimuth += 360;
    turned.Elevation = std::clamp(angles.Elevation + elevation, -90.0, 90.0);
    return turned;
}

TViewAngles DragView(const TViewAngles& angles, QPointF pixelMove)
{
    return TurnView(angles, pixelMove.x() * DegreesPerPixel, pixelMove.y() * DegreesPerPixel);
}

TViewAngles ZoomView3D(const TViewAngles& angles, double factor)
{
    TViewAngles zoomed = angles;
    if (factor > 0 && std::isfinite(factor))
        zoomed.Zoom = std::clamp(angles.Zoom * factor, MinZoom3D, MaxZoom3D);
    return zoomed;
}

TMatrix3 ViewRotation(double azimuthDegrees, double elevationDegrees)
{
    constexpr double radians = std::numbers::pi / 180;
    const double ca = std::cos(azimuthDegrees * radians), sa = std::sin(azimuthDegrees * radians);
    const double ce = std::cos(elevationDegrees * radians),
                 se = std::sin(elevationDegrees * radians);
    // The tilt about the screen's right after the turn about the vertical axis.
    return {{{ca, -sa, 0}, {ce * sa, ce * ca, -se}, {se * sa, se * ca, ce}}};
}

TProjection3D::TProjection3D(const TBox3D& box, const TViewAngles& angles, const QRectF& area)
    : box_(box), area_(area), turn_(ViewRotation(angles.Azimuth, angles.Elevation))
{
    // Axis 3 stays upright, so across the screen the cube reaches at most sqrt(2) from its
    // centre (looking along a diagonal of a face); up and down sqrt(3) (along a diagonal of the
    // cube). Fitting both keeps the box in the area, and the same size, in every turn.
    scale_ = angles.Zoom *
             std::min(area.width() / (2 * std::sqrt(2.0)), area.height() / (2 * HalfDiagonal));
    const QPointF centre = area.center();
    x_[0] = centre.x();
    y_[0] = centre.y();
    far_ = 0;
    for (int k = 0; k < 3; ++k) {
        mid_[k] = (box.Min[k] + box.Max[k]) / 2;
        double half = (box.Max[k] - box.Min[k]) / 2;
        if (!(half > 0) || !std::isfinite(half))
            half = 1;
        x_[k + 1] = scale_ * turn_[0][k] / half;
        d_[k + 1] = turn_[1][k] / half;
        y_[k + 1] = -scale_ * turn_[2][k] / half;  // pixels grow downwards
        far_ += std::abs(turn_[1][k]);
    }
    near_ = -far_;
}

TPoint3D TProjection3D::BoxPoint(double f1, double f2, double f3) const
{
    const auto at = [this](int k, double f) {
        return box_.Min[k] + f * (box_.Max[k] - box_.Min[k]);
    };
    return {at(0, f1), at(1, f2), at(2, f3)};
}

bool TProjection3D::BackFace(int axis, bool upper) const
{
    const double away = upper ? turn_[1][axis] : -turn_[1][axis];
    return away > -1e-12;
}

namespace {

TPoint3D EdgePoint(const TProjection3D& projection, int axis, double along, int a, double fa, int b,
                   double fb)
{
    double f[3];
    f[axis] = along;
    f[a] = fa;
    f[b] = fb;
    return projection.BoxPoint(f[0], f[1], f[2]);
}

}  // namespace

std::optional<TTickEdge> TickEdge(const TProjection3D& projection, int axis)
{
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    std::array<QPointF, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[std::size_t(i)] =
            projection.ToPixel(projection.BoxPoint(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    const double tolerance = 1e-7 * projection.Scale();
    // Criteria in order of preference: smaller is better.
    const auto criteria = [axis, &projection](const TTickEdge& edge) {
        const QPointF middle = (projection.ToPixel(edge.From) + projection.ToPixel(edge.To)) / 2;
        const double depth = (projection.Depth(edge.From) + projection.Depth(edge.To)) / 2;
        return axis == 2 ? std::array<double, 3>{middle.x(), depth, -middle.y()}
                         : std::array<double, 3>{-middle.y(), depth, middle.x()};
    };
    // Pixels within half of one another are a tie; depths on the cube's scale are exact.
    const auto better = [](const std::array<double, 3>& x, const std::array<double, 3>& y) {
        constexpr double ties[3] = {0.5, 1e-9, 0.5};
        for (int k = 0; k < 3; ++k)
            if (std::abs(x[k] - y[k]) > ties[k])
                return x[k] < y[k];
        return false;
    };
    std::optional<TTickEdge> best;
    for (int sa = 0; sa <= 1; ++sa)
        for (int sb = 0; sb <= 1; ++sb) {
            TTickEdge edge{EdgePoint(projection, axis, 0, a, sa, b, sb),
                           EdgePoint(projection, axis, 1, a, sa, b, sb),
                           {}};
            const QPointF from = projection.ToPixel(edge.From), to = projection.ToPixel(edge.To);
            const QPointF along = to - from;
            const double length = std::hypot(along.x(), along.y());
            // An axis that points nearly at the viewer has no room for marks.
            if (!(length >= 0.15 * projection.Scale()) || length < 1)
                return std::nullopt;
            const QPointF normal(-along.y() / length, along.x() / length);
            double low = 0, high = 0;
            for (const QPointF& c : corners) {
                const double side = QPointF::dotProduct(normal, c - from);
                low = std::min(low, side);
                high = std::max(high, side);
            }
            if (high <= tolerance)
                edge.Outward = normal;
            else if (low >= -tolerance)
                edge.Outward = -normal;
            else
                continue;  // inside the outline
            if (!best || better(criteria(edge), criteria(*best)))
                best = edge;
        }
    return best;
}

void TDepthPath::Clear()
{
    for (TPixelPath& layer : Layers)
        layer.Clear();
}

std::size_t TDepthPath::PointCount() const
{
    std::size_t count = 0;
    for (const TPixelPath& layer : Layers)
        count += layer.Points.size();
    return count;
}

namespace {

// Writes the polylines of the layers, one point after the other.
class TDepthWriter {
public:
    TDepthWriter(TDepthPath& out, bool decimate) : out_(out), decimate_(decimate) {}

    bool Open() const { return open_; }
    void Start(QPointF p, int layer)
    {
        Break();
        layer_ = layer;
        TPixelPath& path = out_.Layers[std::size_t(layer)];
        path.Starts.push_back(static_cast<int>(path.Points.size()));
        path.Points.push_back(p);
        Remember(p);
        open_ = true;
    }
    // The segment from the point before to `p` goes to that point's layer; a line that goes
    // on in another layer starts there again at `p`.
    void Add(QPointF p, int layer)
    {
        if (decimate_ && PixelOf(p.x()) == pixelX_ && PixelOf(p.y()) == pixelY_) {
            pending_ = p;
            hasPending_ = true;
        } else {
            Flush();
            out_.Layers[std::size_t(layer_)].Points.push_back(p);
            Remember(p);
        }
        if (layer != layer_)
            Start(p, layer);
    }
    void Break()
    {
        Flush();
        open_ = false;
    }

private:
    TDepthPath& out_;
    bool decimate_;
    bool open_ = false;
    int layer_ = 0;
    double pixelX_ = 0, pixelY_ = 0;  // the pixel of the last point written
    QPointF pending_;                 // the last point seen in that pixel, not yet written
    bool hasPending_ = false;

    // The pixel a painter lights for a point: its centre lies half a pixel further on.
    static double PixelOf(double x) { return std::floor(x); }
    void Remember(QPointF p)
    {
        pixelX_ = PixelOf(p.x());
        pixelY_ = PixelOf(p.y());
    }
    void Flush()
    {
        if (hasPending_)
            out_.Layers[std::size_t(layer_)].Points.push_back(pending_);
        hasPending_ = false;
    }
};

// Which sides of the area a pixel lies beyond, one bit each.
int OutCode(double x, double y, const QRectF& area)
{
    return (x < area.left() ? 1 : 0) | (x > area.right() ? 2 : 0) | (y < area.top() ? 4 : 0) |
           (y > area.bottom() ? 8 : 0);
}

}  // namespace

void DepthPath(std::span<const TCurve3D> curves, const TProjection3D& projection, TDepthPath& out,
               bool decimate)
{
    out.Clear();
    const QRectF& area = projection.Area();
    // The layers share out the depths the curves reach, so that the shading runs from near to
    // far whatever part of the box they fill.
    double nearDepth = std::numeric_limits<double>::infinity(), farDepth = -nearDepth;
    for (const TCurve3D& curve : curves)
        for (std::size_t i = 0; i < curve.Count(); ++i) {
            const double depth = projection.Depth(curve.At(i));
            nearDepth = depth < nearDepth ? depth : nearDepth;  // not a number stays out
            farDepth = depth > farDepth ? depth : farDepth;
        }
    if (!(farDepth > nearDepth)) {
        nearDepth = projection.NearDepth();
        farDepth = projection.FarDepth();
    }
    const double perLayer = DepthLayers / (farDepth - nearDepth);
    const auto layerOf = [&](double depth) {
        return std::clamp(static_cast<int>((depth - nearDepth) * perLayer), 0, DepthLayers - 1);
    };
    TDepthWriter writer(out, decimate);
    for (const TCurve3D& curve : curves) {
        bool prevOk = false;
        int prevCode = 0, prevLayer = 0;
        QPointF prev;
        const std::size_t count = curve.Count();
        for (std::size_t i = 0; i < count; ++i) {
            const TPoint3D point = curve.At(i);
            const QPointF p = projection.ToPixel(point);
            const double depth = projection.Depth(point);
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(depth)) {
                writer.Break();
                prevOk = false;
                continue;
            }
            const int code = OutCode(p.x(), p.y(), area);
            const int layer = layerOf(depth);
            if (!prevOk) {
                if (code == 0)
                    writer.Start(p, layer);  // so that a lone point inside is drawn
            } else if ((code & prevCode) != 0) {
                writer.Break();  // the segment lies beyond one side
            } else {
                if (!writer.Open())
                    writer.Start(prev, prevLayer);
                writer.Add(p, layer);
            }
            prev = p;
            prevOk = true;
            prevCode = code;
            prevLayer = layer;
        }
        writer.Break();
    }
}

}  // namespace dovev
