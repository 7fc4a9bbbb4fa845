/*
 * Draws the 3-D plot on a painter. PlotArea3D reserves margins for the tick labels, axis titles
 * and plot title. DrawPlot3D builds one TProjection3D and the tick edges and values of the three
 * axes. It then paints, clipped to the area, the dotted grid on the faces that look away, the back
 * edges, the depth-shaded curves and the front edges, so curves cover the back of the box and the
 * front edges cover the curves. Marks, labels and titles come last, outside the clip. The caller's
 * TDepthPath is refilled on each call.
 */
#include "klv/plot3dpainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace dovev {

namespace {

constexpr double MarkLength = 5;
constexpr double Gap = 4;
// The number of marks on an edge is its pixel length divided by this, kept between 2 and MaxTicks:
// a 260-pixel edge gets 5.
constexpr double PixelsPerTick = 50;  // marks at most this close along an edge
constexpr int MaxTicks = 8;
constexpr double FarShade = 0.7;  // the farthest layer is 70 % background

QStringList Labels(const TAxisTicks& ticks)
{
    QStringList labels;
    for (const std::string& label : ticks.Labels)
        labels << QString::fromStdString(label);
    return labels;
}

// How far a text box reaches from its centre in the direction `unit`.
double Reach(double width, double height, QPointF unit)
{
    // The half-extent of a width×height box projected onto `unit`: for (1, 0) it is width/2, for
    // (0.6, 0.8) it is 0.3·width + 0.4·height.
    return std::abs(unit.x()) * width / 2 + std::abs(unit.y()) * height / 2;
}

// Draws `text` centred on `centre`.
void CentredText(QPainter& p, const QFontMetricsF& fm, QPointF centre, const QString& text)
{
    const double width = fm.horizontalAdvance(text);
    // The baseline is put so that the line box of height fm.height() is centred vertically on
    // `centre`.
    p.drawText(QPointF(centre.x() - width / 2, centre.y() - fm.height() / 2 + fm.ascent()), text);
}

QPointF Along(const TProjection3D& projection, const TTickEdge& edge, int axis, double value)
{
    const TBox3D& box = projection.Box();
    // Fraction of the axis' range, so Box.Min lands on edge.From and Box.Max on edge.To;
    // interpolating in pixels is exact because the projection is affine.
    const double f = (value - box.Min[axis]) / (box.Max[axis] - box.Min[axis]);
    const QPointF from = projection.ToPixel(edge.From), to = projection.ToPixel(edge.To);
    return from + (to - from) * f;
}

struct TAxisMarks {
    std::optional<TTickEdge> Edge;
    TAxisTicks Ticks;
};

std::array<TAxisMarks, 3> AxisMarks(const TProjection3D& projection)
{
    std::array<TAxisMarks, 3> marks;
    const TBox3D& box = projection.Box();
    for (int k = 0; k < 3; ++k) {
        TAxisMarks& m = marks[std::size_t(k)];
        m.Edge = TickEdge(projection, k);
        // Ticks are still made for an axis with no tick edge, because DrawGrid draws lines at them
        // on the faces it runs along.
        int count = MaxTicks / 2;  // for the grid of an axis seen end-on
        if (m.Edge) {
            const QPointF along = projection.ToPixel(m.Edge->To) - projection.ToPixel(m.Edge->From);
            count = std::clamp(int(std::hypot(along.x(), along.y()) / PixelsPerTick), 2, MaxTicks);
        }
        m.Ticks = AxisTicks(box.Min[k], box.Max[k], count);
    }
    return marks;
}

// The grid on the faces of the box that look away: across each such face, a line at every
// mark of the two axes that run along it.
void DrawGrid(QPainter& p, const TProjection3D& projection, const std::array<TAxisMarks, 3>& marks)
{
    const TBox3D& box = projection.Box();
    for (int face = 0; face < 3; ++face) {
        const bool upper = projection.BackFace(face, true);
        // BackFace counts an edge-on face as looking away, so both ends of an axis look away only
        // when that face is edge-on. Otherwise exactly one end looks away, and `upper` picks it.
        if (upper && projection.BackFace(face, false))
            continue;  // seen edge-on: its lines would all fall on one
        const int a = (face + 1) % 3, b = (face + 2) % 3;
        // Each back face holds two axes: one pass draws lines at the marks of a, running across b,
        // and the other swaps them.
        for (const auto& [axis, across] : {std::pair{a, b}, std::pair{b, a}})
            for (const double value : marks[std::size_t(axis)].Ticks.Values) {
                double f[3];
                f[face] = upper ? 1 : 0;
                f[axis] = (value - box.Min[axis]) / (box.Max[axis] - box.Min[axis]);
                f[across] = 0;
                const QPointF from = projection.ToPixel(projection.BoxPoint(f[0], f[1], f[2]));
                f[across] = 1;
                p.drawLine(from, projection.ToPixel(projection.BoxPoint(f[0], f[1], f[2])));
            }
    }
}

// The twelve edges of the box: those of a face that looks away (`back`), or the others.
void DrawEdges(QPainter& p, const TProjection3D& projection, bool back)
{
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (int sa = 0; sa <= 1; ++sa)
            for (int sb = 0; sb <= 1; ++sb) {
                // An edge along `axis` at ends sa and sb borders the faces across a and b at those
                // ends; it is a back edge if either face looks away.
                const bool isBack =
                    projection.BackFace(a, sa == 1) || projection.BackFace(b, sb == 1);
                if (isBack != back)
                    continue;
                double f[3];
                f[a] = sa;
                f[b] = sb;
                f[axis] = 0;
                const QPointF from = projection.ToPixel(projection.BoxPoint(f[0], f[1], f[2]));
                f[axis] = 1;
                p.drawLine(from, projection.ToPixel(projection.BoxPoint(f[0], f[1], f[2])));
            }
    }
}

void DrawCurves(QPainter& p, const TProjection3D& projection, const TPlotStyle& style,
                std::span<const TCurve3D> curves, TDepthPath& path)
{
    // Layers run from 0, the nearest, to DepthLayers − 1, the farthest; drawing the farthest first
    // lets nearer parts paint over it.
    DepthPath(curves, projection, path);
    QPen pen(style.Line, style.LineWidth);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    for (int layer = DepthLayers - 1; layer >= 0; --layer) {
        const TPixelPath& part = path.Layers[std::size_t(layer)];
        if (part.Points.empty())
            continue;
        pen.setColor(DepthColour(style, layer));
        p.setPen(pen);
        DrawPixelPath(p, part, style.LineWidth);
    }
    // Start rings use the unshaded line colour and a cosmetic pen, whatever their depth.
    p.setPen(QPen(style.Line, 0));
    p.setBrush(Qt::NoBrush);
    for (const TCurve3D& curve : curves)
        if (curve.MarkStart && curve.Count() > 0)
            p.drawEllipse(projection.ToPixel(curve.At(0)), 3.0, 3.0);
}

void DrawMarks(QPainter& p, const TProjection3D& projection, const std::array<TAxisMarks, 3>& marks,
               const std::array<QString, 3>& titles)
{
    const QFontMetricsF fm(p.font());
    for (int k = 0; k < 3; ++k) {
        const TAxisMarks& m = marks[std::size_t(k)];
        if (!m.Edge)
            continue;
        const QPointF out = m.Edge->Outward;
        const QStringList labels = Labels(m.Ticks);
        double reach = 0;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QPointF at = Along(projection, *m.Edge, k, m.Ticks.Values[std::size_t(i)]);
            p.drawLine(at, at + out * MarkLength);
            const double labelReach = Reach(fm.horizontalAdvance(labels[i]), fm.height(), out);
            // Twice the reach is a label's full extent along `out`; the largest one sets how far
            // the title must stand off.
            reach = std::max(reach, 2 * labelReach);
            // The label's near side sits Gap beyond the end of the mark, however it is turned.
            CentredText(p, fm, at + out * (MarkLength + Gap + labelReach), labels[i]);
        }
        const QString& title = titles[std::size_t(k)];
        const QPointF middle =
            (projection.ToPixel(m.Edge->From) + projection.ToPixel(m.Edge->To)) / 2;
        const double titleReach = Reach(fm.horizontalAdvance(title), fm.height(), out);
        // The title is centred at the middle of the edge, one more Gap beyond the widest label.
        CentredText(p, fm, middle + out * (MarkLength + Gap + reach + Gap + titleReach), title);
    }
}

}  // namespace

QRectF PlotArea3D(const QRect& rect, const TBox3D& box)
{
    // The font of a fresh painter is the application's; measure with that.
    const QFontMetricsF fm{QFont()};
    double widest = 0;
    for (int k = 0; k < 3; ++k)
        for (const QString& label : Labels(AxisTicks(box.Min[k], box.Max[k], MaxTicks)))
            widest = std::max(widest, fm.horizontalAdvance(label));
    // The same margin on every side: mark, gap, the widest label any axis could get at MaxTicks,
    // gap, one line for an axis title and a gap. Marks can fall on any side as the box turns.
    const double margin = MarkLength + Gap + widest + Gap + fm.height() + Gap;
    // The top also holds the plot's title line with a gap above and below.
    const double top = fm.height() + 2 * Gap;
    return QRectF(rect).adjusted(margin, top + margin, -margin, -margin);
}

QColor DepthColour(const TPlotStyle& style, int layer)
{
    // Layer 0 keeps the line colour; layer 16 gives t = 0.7·16/31 ≈ 0.361, so a black line on a
    // white background becomes 163 in each channel.
    const double t = FarShade * std::clamp(layer, 0, DepthLayers - 1) / (DepthLayers - 1);
    const auto mix = [t](int line, int background) {
        return int(std::lround(line * (1 - t) + background * t));
    };
    return QColor(mix(style.Line.red(), style.Background.red()),
                  mix(style.Line.green(), style.Background.green()),
                  mix(style.Line.blue(), style.Background.blue()));
}

void DrawPlot3D(QPainter& painter, const QRect& rect, const TPlotStyle& style,
                const TScene3D& scene, TDepthPath& scratch)
{
    painter.fillRect(rect, style.Background);
    const QRectF area = PlotArea3D(rect, scene.Box);
    // Too small to draw in: only the background is filled, with no marks or title.
    if (area.width() < 2 || area.height() < 2)
        return;
    const TProjection3D projection(scene.Box, scene.Angles, area);
    const std::array<TAxisMarks, 3> marks = AxisMarks(projection);
    painter.save();
    // The clip keeps grid, edges and curves inside the area; the marks drawn after restore() go
    // into the margins.
    painter.setClipRect(area);
    painter.setBrush(Qt::NoBrush);
    if (style.Grid) {
        painter.setPen(QPen(style.Frame, 0, Qt::DotLine));
        DrawGrid(painter, projection, marks);
    }
    painter.setPen(QPen(style.Frame, 0));
    DrawEdges(painter, projection, true);
    DrawCurves(painter, projection, style, scene.Curves, scratch);
    painter.setPen(QPen(style.Frame, 0));
    DrawEdges(painter, projection, false);
    painter.restore();
    painter.setPen(QPen(style.Frame, 0));
    DrawMarks(painter, projection, marks, scene.AxisTitles);
    const QFontMetricsF fm(painter.font());
    CentredText(painter, fm, QPointF(rect.center().x(), rect.top() + Gap + fm.height() / 2),
                style.Title);
}

}  // namespace dovev
