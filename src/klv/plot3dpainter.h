#pragma once
// Drawing the 3-D view with QPainter: on the window, into a PNG picture and into an SVG file
// alike, in the colours and line width of the 2-D plot. The box's back faces carry the grid,
// the curves are drawn from the far layers to the near ones, the far ones shaded towards the
// background, and the front edges of the box come last.

#include <QColor>
#include <QRect>
#include <QString>
#include <array>
#include <span>

#include "klv/plot3d.h"
#include "klv/plotpainter.h"

class QPainter;

namespace dovev {

// The area the box is fitted into: `rect` less room for the marks, their labels and the axis
// titles on every side, and for the title above.
QRectF PlotArea3D(const QRect& rect, const TBox3D& box);

// The colour of a depth layer (0 the nearest): the line's colour, mixed with more of the
// background the farther the layer lies.
QColor DepthColour(const TPlotStyle& style, int layer);

struct TScene3D {
    TBox3D Box;
    TViewAngles Angles;
    std::span<const TCurve3D> Curves;
    std::array<QString, 3> AxisTitles;
};

// `scratch` is reused between calls so that a redraw allocates nothing.
void DrawPlot3D(QPainter& painter, const QRect& rect, const TPlotStyle& style,
                const TScene3D& scene, TDepthPath& scratch);

}  // namespace dovev
