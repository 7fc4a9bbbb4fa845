#pragma once
// The geometry of a plot without a window: the ranges that fit the data, the tick marks,
// the mapping between axis units and pixels, zoom and pan, and the curve cut down to what
// a screen can show (per pixel column), so that a million points redraw at once.

#include <QPointF>
#include <QRectF>
#include <span>
#include <string>
#include <vector>

namespace dovev {

struct TPointD {
    double X = 0, Y = 0;
};

// The part of the plane the plot shows, in axis units.
struct TView {
    double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
    friend bool operator==(const TView&, const TView&) = default;
};

// The ranges of every finite point with a margin of 5 % on each side; a range of no width
// grows to a visible one; no finite point at all gives 0..1.
TView FitView(std::span<const std::span<const TPointD>> curves);
// One range of data made into a range to plot in the same way: lo > hi (no point) gives 0..1.
void WidenRange(double& lo, double& hi);

// Tick values at 1, 2 or 5 times a power of ten, at most about `maxCount` of them, inside
// [min, max]. Values within a hair of 0 are 0.
std::vector<double> NiceTicks(double min, double max, int maxCount);

// The same ticks with their texts: every text carries the digits the step needs and no
// more, so neighbouring marks never read alike; fixed-point ("0.15", "1000.0015") unless
// scientific is clearly shorter ("2.5e-5", "4.0e6"). None for a range of no width.
struct TAxisTicks {
    std::vector<double> Values;
    std::vector<std::string> Labels;
};
TAxisTicks AxisTicks(double min, double max, int maxCount);

// Axis units <-> pixels of a plot area (y grows upwards in units, downwards in pixels).
class TPlotMap {
public:
    TPlotMap(const TView& view, const QRectF& area) : view_(view), area_(area) {}
    QPointF ToPixel(double x, double y) const;
    TPointD ToUnits(const QPointF& pixel) const;
    const TView& View() const { return view_; }
    const QRectF& Area() const { return area_; }

private:
    TView view_;
    QRectF area_;
};

// Zoom by `factor` (> 1 shows more) about the point `center`, and pan by a move in pixels.
TView ZoomView(const TView& view, TPointD center, double factor);
TView PanView(const TPlotMap& map, QPointF pixelMove);
// The view of a rectangle dragged out in pixels.
TView ViewOfPixels(const TPlotMap& map, const QRectF& pixels);

// A curve as polylines in pixels: the points of one pixel column collapse to their first,
// lowest, highest and last, which draws the same line; parts far outside the area are cut
// off, and a point that is not finite breaks the line.
struct TPixelPath {
    std::vector<QPointF> Points;
    std::vector<int> Starts;  // where each polyline begins in Points; one past the end closes
    void Clear()
    {
        Points.clear();
        Starts.clear();
    }
};
void PixelPath(std::span<const TPointD> curve, const TPlotMap& map, TPixelPath& out);

}  // namespace dovev
