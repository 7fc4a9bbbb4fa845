#pragma once
// Drawing a plot with QPainter: on the window, into a PNG picture and into an SVG file
// alike. Needs QtGui only.

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "klv/plotgeom.h"

class QFontMetricsF;
class QPainter;

namespace dovev {

// A line of the legend: a short stroke of the colour and what it stands for.
struct TLegendEntry {
    QString Text;
    QColor Colour;
    bool operator==(const TLegendEntry&) const = default;
};

struct TPlotStyle {
    QColor Background = Qt::black;
    QColor Frame = Qt::white;  // the frame, the marks, the grid and the texts
    QColor Line = Qt::green;
    int LineWidth = 1;
    bool Grid = true;
    QString Title, TitleX, TitleY;
    QMargins MinMargins{51, 27, 19, 40};  // around the plot area, at least
    std::vector<TLegendEntry> Legend;     // in the top right corner of the plot area
};

struct TPlotCurve {
    std::span<const TPointD> Points;
    bool MarkStart = false;  // a small ring at the first point (a trajectory started by a click)
    QColor Colour;           // invalid: the style's line colour
    // Above 0: each point on its own, a square dot this many pixels wide, no line between
    // points (the crossings of a section or an orbit diagram).
    double DotSize = 0;
};

// The ticks of an axis `length` pixels long, as many as AxisTicks gives for `maxCount` or
// fewer, so that their labels fit side by side (`horizontal`) or one above another.
TAxisTicks FittingTicks(double min, double max, int maxCount, double length,
                        const QFontMetricsF& fm, bool horizontal);

// The plot area inside `rect`: the margins of the style, widened where the texts need room.
QRectF PlotArea(const QRect& rect, const TPlotStyle& style, const TView& view);

// What a window draws with the curves, clipped to the plot area (the layers of a phase plane):
// called once under them (`above` false) and once over them (`above` true), so that lines lie
// beneath the trajectories and marks stay visible on top.
using TPlotOverlay = std::function<void(QPainter& painter, const TPlotMap& map, bool above)>;

// The polylines of a path with the painter's pen; a wide pen draws them as single segments.
void DrawPixelPath(QPainter& painter, const TPixelPath& path, int lineWidth);

// `scratch` is reused between calls so that a redraw allocates nothing.
void DrawPlot(QPainter& painter, const QRect& rect, const TPlotStyle& style, const TView& view,
              std::span<const TPlotCurve> curves, TPixelPath& scratch,
              const TPlotOverlay& overlay = {});

}  // namespace dovev
