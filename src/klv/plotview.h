#pragma once
// The plot on the graph window: draws the curves it is given and lets the user look
// around: the wheel zooms about the cursor, a drag with the left button zooms to the
// rectangle dragged out, a drag with the right or middle button pans, a double click (or
// Home) fits the ranges to the data again. A plain left click is reported to the window
// once the time for a double click has passed without one, so that a double click does
// that one thing only.

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

#include "klv/plotpainter.h"

namespace dovev {

class TPlotView : public QWidget {
    Q_OBJECT
public:
    explicit TPlotView(QWidget* parent = nullptr);

    void SetStyle(const TPlotStyle& style);
    const TPlotStyle& Style() const { return style_; }
    // The curves to draw; their points must stay in place until the next call.
    void SetCurves(std::vector<TPlotCurve> curves);
    // The ranges follow the data until the user zooms or pans.
    void FitToData();
    // While the ranges follow the data, the horizontal one is [lo, hi] whatever the points (a
    // range known before they come, so that they appear in place and the picture never jumps);
    // nothing: it fits the points as the vertical one does.
    void FixRangeX(std::optional<std::pair<double, double>> range);
    bool Following() const { return following_; }
    const TView& View() const { return view_; }
    void SetView(const TView& view);
    QRectF Area() const;
    TPlotMap Map() const { return TPlotMap(view_, Area()); }
    // Drawn under the curves; empty: nothing.
    void SetOverlay(TPlotOverlay overlay);

    // The same picture on any painter (a PNG image, an SVG file).
    void Render(QPainter& painter, const QRect& rect);

signals:
    void Clicked(double x, double y);   // in axis units
    void CursorAt(double x, double y);  // in axis units, inside the plot area
    void CursorLeft();
    void ViewChanged();  // the ranges shown changed (zoom, pan, fitting to the data)

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum TDrag { dgNone, dgBand, dgPan };

    TPlotStyle style_;
    std::vector<TPlotCurve> curves_;
    TView view_;
    bool following_ = true;
    std::optional<std::pair<double, double>> fixedX_;
    TPixelPath scratch_;
    TDrag drag_ = dgNone;
    QPointF dragFrom_, dragTo_;
    QTimer* clickTimer_;  // runs while a click may still become a double click
    TPointD clickAt_;

    TPlotOverlay overlay_;

    void UserView(const TView& view);
};

}  // namespace dovev
