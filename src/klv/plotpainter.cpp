/*
 * Paints a 2-D plot with QPainter. DrawPlot fills the background, sizes the plot area with
 * PlotArea using the application's default font, chooses ticks whose labels fit with FittingTicks,
 * and then draws in a fixed order: grid and marks, the overlay's lower layer, the curves clipped
 * to the area, the overlay's upper layer, the legend, the frame, the tick labels and the titles,
 * each later step painting over the earlier ones. Curves pass through PixelPath into the caller's
 * scratch TPixelPath and are stroked by DrawPixelPath; curves with a dot size are drawn as points
 * instead.
 */
#include "klv/plotpainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace dovev {

namespace {

// The most ticks tried on each axis; FittingTicks may settle on fewer.
constexpr int MaxTicksX = 8;
constexpr int MaxTicksY = 8;
constexpr double MarkLength = 5;
constexpr double Gap = 4;

QStringList Labels(const TAxisTicks& ticks)
{
    QStringList labels;
    for (const std::string& label : ticks.Labels)
        labels << QString::fromStdString(label);
    return labels;
}

double WidestLabel(const QFontMetricsF& fm, const QStringList& labels)
{
    double widest = 0;
    for (const QString& label : labels)
        widest = std::max(widest, fm.horizontalAdvance(label));
    return widest;
}

}  // namespace

TAxisTicks FittingTicks(double min, double max, int maxCount, double length,
                        const QFontMetricsF& fm, bool horizontal)
{
    // Labels side by side need their widths and a gap between neighbours; one above another,
    // a line each.
    const auto fits = [&](const TAxisTicks& ticks) {
        if (ticks.Values.size() < 2)
            return true;
        // The pixel distance between the first two ticks: ticks 0 and 2 on a range of 0..10 drawn
        // over 500 pixels lie 100 pixels apart.
        const double apart = (ticks.Values[1] - ticks.Values[0]) / (max - min) * length;
        return apart >= (horizontal ? WidestLabel(fm, Labels(ticks)) + 2 * Gap : fm.height());
    };
    TAxisTicks ticks = AxisTicks(min, max, maxCount);
    // Counts drop one at a time; if even a count of 1 does not fit, that last result is returned
    // anyway.
    for (int count = maxCount - 1; count >= 1 && !fits(ticks); --count)
        ticks = AxisTicks(min, max, count);
    return ticks;
}

namespace {

void DrawGridAndMarks(QPainter& p, const TPlotMap& map, const TPlotStyle& style,
                      const TAxisTicks& xTicks, const TAxisTicks& yTicks)
{
    const QRectF& a = map.Area();
    // Width-0 pens draw one-pixel lines.
    QPen grid(style.Frame, 0, Qt::DotLine);
    QPen mark(style.Frame, 0);
    for (const double x : xTicks.Values) {
        // A tick's pixel x depends only on x, so the y passed is arbitrary.
        const double px = map.ToPixel(x, 0).x();
        if (style.Grid) {
            p.setPen(grid);
            p.drawLine(QPointF(px, a.top()), QPointF(px, a.bottom()));
        }
        p.setPen(mark);
        // Marks point inwards from both the bottom and top edges; the y marks below do the same
        // from the left and right.
        p.drawLine(QPointF(px, a.bottom()), QPointF(px, a.bottom() - MarkLength));
        p.drawLine(QPointF(px, a.top()), QPointF(px, a.top() + MarkLength));
    }
    for (const double y : yTicks.Values) {
        const double py = map.ToPixel(0, y).y();
        if (style.Grid) {
            p.setPen(grid);
            p.drawLine(QPointF(a.left(), py), QPointF(a.right(), py));
        }
        p.setPen(mark);
        p.drawLine(QPointF(a.left(), py), QPointF(a.left() + MarkLength, py));
        p.drawLine(QPointF(a.right(), py), QPointF(a.right() - MarkLength, py));
    }
}

void DrawLabels(QPainter& p, const TPlotMap& map, const TAxisTicks& xTicks,
                const TAxisTicks& yTicks)
{
    const QRectF& a = map.Area();
    const QFontMetricsF fm(p.font());
    const QStringList xLabels = Labels(xTicks), yLabels = Labels(yTicks);
    for (qsizetype i = 0; i < xLabels.size(); ++i) {
        const double px = map.ToPixel(xTicks.Values[std::size_t(i)], 0).x();
        const double w = fm.horizontalAdvance(xLabels[i]);
        // Each label is centred under its tick, its baseline one ascent below the gap.
        p.drawText(QPointF(px - w / 2, a.bottom() + Gap + fm.ascent()), xLabels[i]);
    }
    for (qsizetype i = 0; i < yLabels.size(); ++i) {
        const double py = map.ToPixel(0, yTicks.Values[std::size_t(i)]).y();
        const double w = fm.horizontalAdvance(yLabels[i]);
        // Right-aligned against the area's left edge; adding half an ascent centres the digits
        // vertically on the tick.
        p.drawText(QPointF(a.left() - Gap - w, py + fm.ascent() / 2 - 1), yLabels[i]);
    }
}

void DrawTitles(QPainter& p, const QRect& rect, const QRectF& a, const TPlotStyle& style)
{
    const QFontMetricsF fm(p.font());
    // A title longer than its room ends in an ellipsis rather than running off the picture.
    const QString title = fm.elidedText(style.Title, Qt::ElideRight, rect.width() - 2 * Gap);
    const QString titleX = fm.elidedText(style.TitleX, Qt::ElideRight, rect.width() - 2 * Gap);
    // The Y title is elided to the rect's height because it is drawn rotated.
    const QString titleY = fm.elidedText(style.TitleY, Qt::ElideRight, rect.height() - 2 * Gap);
    // The baseline sits a descent above the gap, so descenders clear the area's top edge.
    const double top = a.top() - Gap - fm.descent();
    // Centred on the plot area, but never out of the picture on the left or the right.
    const auto centred = [&](const QString& text) {
        const double w = fm.horizontalAdvance(text);
        // The upper bound is never below the lower one, which keeps std::clamp's precondition when
        // a text is wider than the picture.
        return std::clamp(a.center().x() - w / 2, rect.left() + Gap,
                          std::max(rect.left() + Gap, rect.right() - Gap - w));
    };
    p.drawText(QPointF(centred(title), top), title);
    // The X title goes beneath the tick labels: a gap, one label line and another gap below the
    // area.
    p.drawText(QPointF(centred(titleX), a.bottom() + Gap + fm.height() + Gap + fm.ascent()),
               titleX);
    p.save();
    // Turned by -90 degrees the text reads upwards; the origin puts the baseline an ascent from
    // the left edge and the text's middle level with the area's middle.
    p.translate(rect.left() + Gap + fm.ascent(), a.center().y() + fm.horizontalAdvance(titleY) / 2);
    p.rotate(-90);
    p.drawText(QPointF(0, 0), titleY);
    p.restore();
}

// A box over the top right corner of the plot area, on the background, with a stroke of each
// colour and its text.
void DrawLegend(QPainter& p, const QRectF& a, const TPlotStyle& style)
{
    if (style.Legend.empty())
        return;
    const QFontMetricsF fm(p.font());
    constexpr double Stroke = 16;
    double widest = 0;
    for (const TLegendEntry& entry : style.Legend)
        widest = std::max(widest, fm.horizontalAdvance(entry.Text));
    // Gap, stroke, gap, the widest text and a final gap, laid out left to right.
    const double width = Gap + Stroke + Gap + widest + Gap;
    const double height = Gap + fm.height() * double(style.Legend.size()) + Gap;
    const QRectF box(a.right() - Gap - width, a.top() + Gap, width, height);
    p.save();
    // Clipping to the area keeps a legend taller or wider than the area off the labels around it.
    p.setClipRect(a);
    p.fillRect(box, style.Background);
    p.setPen(QPen(style.Frame, 0));
    p.drawRect(box);
    double y = box.top() + Gap;
    for (const TLegendEntry& entry : style.Legend) {
        const double middle = y + fm.height() / 2;
        p.setPen(QPen(entry.Colour, 2));
        p.drawLine(QPointF(box.left() + Gap, middle), QPointF(box.left() + Gap + Stroke, middle));
        p.setPen(QPen(style.Frame, 0));
        p.drawText(QPointF(box.left() + 2 * Gap + Stroke, y + fm.ascent()), entry.Text);
        y += fm.height();
    }
    p.restore();
}

// A wide pen strokes a polyline as one outline whose filling grows with every crossing of
// the line with itself; single segments with flat ends take the painter's fast path.
void DrawPolyline(QPainter& p, const QPointF* points, int count, int lineWidth)
{
    // Pens one pixel wide or thinner are drawn as a single polyline.
    if (lineWidth <= 1) {
        p.drawPolyline(points, count);
        return;
    }
    // The thread-local buffer is reused between calls; fewer than two points give no lines.
    thread_local std::vector<QLineF> lines;
    lines.clear();
    for (int i = 0; i + 1 < count; ++i)
        lines.emplace_back(points[i], points[i + 1]);
    p.drawLines(lines.data(), int(lines.size()));
}

// Points that are not finite (a gap) are left out. A dot may reach past the area by its size,
// so that one at an end of a range the axis spans exactly (an orbit diagram's first and last
// values) shows on the frame rather than half cut off beneath it.
void DrawDots(QPainter& p, const TPlotMap& map, const TPlotCurve& curve, QPen pen)
{
    // The clip grows by the dot size on every side.
    const double reach = curve.DotSize;
    p.save();
    p.setClipRect(map.Area().adjusted(-reach, -reach, reach, reach));
    pen.setWidthF(curve.DotSize);
    p.setPen(pen);
    thread_local std::vector<QPointF> dots;
    dots.clear();
    for (const TPointD& point : curve.Points)
        if (std::isfinite(point.X) && std::isfinite(point.Y))
            dots.push_back(map.ToPixel(point.X, point.Y));
    p.drawPoints(dots.data(), int(dots.size()));
    p.restore();
}

void DrawCurves(QPainter& p, const TPlotMap& map, const TPlotStyle& style,
                std::span<const TPlotCurve> curves, TPixelPath& path)
{
    p.save();
    // Curves stay inside the plot area; the legend, labels and titles are drawn after the restore.
    p.setClipRect(map.Area());
    QPen pen(style.Line, style.LineWidth);
    // A non-cosmetic pen's width follows the painter's transformation.
    pen.setCosmetic(false);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    for (const TPlotCurve& curve : curves) {
        // An invalid curve colour falls back to the style's line colour.
        pen.setColor(curve.Colour.isValid() ? curve.Colour : style.Line);
        p.setPen(pen);
        // Dotted curves skip the pixel path altogether.
        if (curve.DotSize > 0) {
            DrawDots(p, map, curve, pen);
            continue;
        }
        PixelPath(curve.Points, map, path);
        DrawPixelPath(p, path, style.LineWidth);
        // The start mark is a ring of radius 3 pixels around the first point.
        if (curve.MarkStart && !curve.Points.empty())
            p.drawEllipse(map.ToPixel(curve.Points[0].X, curve.Points[0].Y), 3.0, 3.0);
    }
    p.restore();
}

}  // namespace

void DrawPixelPath(QPainter& painter, const TPixelPath& path, int lineWidth)
{
    for (std::size_t i = 0; i < path.Starts.size(); ++i) {
        const int begin = path.Starts[i];
        const int end =
            i + 1 < path.Starts.size() ? path.Starts[i + 1] : static_cast<int>(path.Points.size());
        // A polyline of a single point is drawn as a point.
        if (end - begin == 1)
            painter.drawPoint(path.Points[std::size_t(begin)]);
        else
            DrawPolyline(painter, path.Points.data() + begin, end - begin, lineWidth);
    }
}

QRectF PlotArea(const QRect& rect, const TPlotStyle& style, const TView& view)
{
    // The font of a fresh painter is the application's; measure with that.
    const QFontMetricsF fm{QFont()};
    const TAxisTicks yTicks = AxisTicks(view.YMin, view.YMax, MaxTicksY);
    // From the left: gap, the rotated Y title's line, gap, the widest Y label, gap and the mark
    // length.
    const double left = std::max<double>(style.MinMargins.left(),
                                         Gap + fm.height() + Gap + WidestLabel(fm, Labels(yTicks)) +
                                             Gap + MarkLength);
    const double top = std::max<double>(style.MinMargins.top(), fm.height() + 2 * Gap);
    // Below the area: a line of X labels and a line for the X title, three gaps and the mark
    // length.
    const double bottom =
        std::max<double>(style.MinMargins.bottom(), 2 * fm.height() + 3 * Gap + MarkLength);
    // The last label of the X axis is centred on the right edge of the area.
    const TAxisTicks xTicks = AxisTicks(view.XMin, view.XMax, MaxTicksX);
    // Half the widest X label plus a gap, because the last label is centred on the right edge.
    const double right =
        std::max<double>(style.MinMargins.right(), WidestLabel(fm, Labels(xTicks)) / 2 + Gap);
    return QRectF(rect).adjusted(left, top, -right, -bottom);
}

void DrawPlot(QPainter& painter, const QRect& rect, const TPlotStyle& style, const TView& view,
              std::span<const TPlotCurve> curves, TPixelPath& scratch, const TPlotOverlay& overlay)
{
    painter.fillRect(rect, style.Background);
    const QRectF area = PlotArea(rect, style, view);
    // An area under 2 pixels wide or high leaves only the background.
    if (area.width() < 2 || area.height() < 2)
        return;
    const TPlotMap map(view, area);
    const QFontMetricsF fm(painter.font());
    const TAxisTicks xTicks = FittingTicks(view.XMin, view.XMax, MaxTicksX, area.width(), fm, true);
    const TAxisTicks yTicks =
        FittingTicks(view.YMin, view.YMax, MaxTicksY, area.height(), fm, false);
    DrawGridAndMarks(painter, map, style, xTicks, yTicks);
    // The overlay is optional; when set, it is called twice, clipped to the area, with `above`
    // telling it which layer to draw.
    const auto drawOverlay = [&](bool above) {
        if (!overlay)
            return;
        painter.save();
        painter.setClipRect(area);
        overlay(painter, map, above);
        painter.restore();
    };
    drawOverlay(false);
    DrawCurves(painter, map, style, curves, scratch);
    drawOverlay(true);
    DrawLegend(painter, area, style);
    painter.setPen(QPen(style.Frame, 0));
    // With no brush the frame is only an outline and does not cover the curves.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    // Labels and titles lie outside the area and come last, over everything else.
    DrawLabels(painter, map, xTicks, yTicks);
    DrawTitles(painter, rect, area, style);
}

}  // namespace dovev
