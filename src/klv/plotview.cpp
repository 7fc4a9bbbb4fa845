/*
 * Turns mouse, wheel and key input into new axis ranges and leaves the drawing to DrawPlot. Every
 * zoom or pan by the user goes through UserView, which stops the ranges following the data before
 * SetView stores them; SetView emits ViewChanged only when they differ, and SetCurves refits only
 * while following_ holds. A left press starts a band and a right or middle press a pan. On
 * release, a band narrower than MinBand either way counts as a click, which clickTimer_ reports
 * after the double-click interval unless a double click stops it and fits to the data instead.
 */
#include "klv/plotview.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

namespace dovev {

namespace {

// Each notch passes 1.25 to the power of minus the notch count to ZoomView, so one notch forward
// gives 0.8 and one back 1.25.
constexpr double WheelStep = 1.25;   // one notch of the wheel
constexpr double MinBand = 5;        // pixels: a smaller drag is a click
constexpr double KeyPanShare = 0.1;  // of the area per arrow key

}  // namespace

TPlotView::TPlotView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
    clickTimer_ = new QTimer(this);
    clickTimer_->setSingleShot(true);
    // Reports the point stored at the release, not where the cursor is when the timer fires.
    connect(clickTimer_, &QTimer::timeout, this, [this] { emit Clicked(clickAt_.X, clickAt_.Y); });
}

void TPlotView::SetStyle(const TPlotStyle& style)
{
    style_ = style;
    update();
}

void TPlotView::SetCurves(std::vector<TPlotCurve> curves)
{
    curves_ = std::move(curves);
    // Only while following; after a user zoom or pan, new curves keep the user's ranges.
    if (following_) {
        std::vector<std::span<const TPointD>> all;
        for (const TPlotCurve& curve : curves_)
            all.push_back(curve.Points);
        TView fitted = FitView(all);
        if (fixedX_) {
            fitted.XMin = fixedX_->first;
            fitted.XMax = fixedX_->second;
        }
        // Equal fits emit nothing, so batches that leave the ranges as they were raise no signal.
        if (!(fitted == view_)) {
            view_ = fitted;
            emit ViewChanged();
        }
    }
    update();
}

void TPlotView::FitToData()
{
    following_ = true;
    // Hands its own curves back so that they are refitted; SetCurves moves them straight back into
    // curves_.
    SetCurves(std::move(curves_));
}

void TPlotView::FixRangeX(std::optional<std::pair<double, double>> range)
{
    fixedX_ = range;
    if (following_)
        SetCurves(std::move(curves_));
}

void TPlotView::SetView(const TView& view)
{
    // Compared before the assignment, which would otherwise hide the change.
    const bool changed = !(view == view_);
    view_ = view;
    update();
    if (changed)
        emit ViewChanged();
}

void TPlotView::SetOverlay(TPlotOverlay overlay)
{
    overlay_ = std::move(overlay);
    update();
}

void TPlotView::UserView(const TView& view)
{
    following_ = false;
    SetView(view);
}

QRectF TPlotView::Area() const
{
    return PlotArea(rect(), style_, view_);
}

void TPlotView::Render(QPainter& painter, const QRect& rect)
{
    DrawPlot(painter, rect, style_, view_, curves_, scratch_, overlay_);
}

void TPlotView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter, rect());
    // Drawn only here and not in Render, so the band never appears in an exported picture.
    if (drag_ == dgBand) {
        painter.setPen(QPen(style_.Frame, 0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(dragFrom_, dragTo_).normalized());
    }
}

void TPlotView::mousePressEvent(QMouseEvent* event)
{
    // Both ends start at the press, so the first move pans by its own step only.
    dragFrom_ = dragTo_ = event->position();
    if (event->button() == Qt::LeftButton)
        drag_ = dgBand;
    else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
        drag_ = dgPan;
}

void TPlotView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (drag_ == dgPan) {
        UserView(PanView(Map(), at - dragTo_));
    } else if (drag_ == dgBand) {
        update();
    }
    // Updated after the pan, so each move pans by the distance since the previous one.
    dragTo_ = at;
    if (Area().contains(at)) {
        const TPointD units = Map().ToUnits(at);
        emit CursorAt(units.X, units.Y);
    } else {
        emit CursorLeft();
    }
}

void TPlotView::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared first, so the release of a pan also ends it.
    const TDrag drag = drag_;
    drag_ = dgNone;
    dragTo_ = event->position();
    if (drag != dgBand)
        return;
    const QRectF band = QRectF(dragFrom_, dragTo_).normalized();
    // A drag of 3 by 40 pixels fails the width test and counts as a click.
    if (band.width() >= MinBand && band.height() >= MinBand) {
        UserView(ViewOfPixels(Map(), band));
    } else {
        update();
        // A click outside the plot area only erases the band.
        if (Area().contains(dragFrom_)) {
            clickAt_ = Map().ToUnits(dragFrom_);
            clickTimer_->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        }
    }
}

void TPlotView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The click before it was the first half of this double click, and the release after
    // it is the second half: neither is a click of its own.
    clickTimer_->stop();
    // Keeps the release that follows from being taken as a band.
    drag_ = dgNone;
    FitToData();
}

void TPlotView::wheelEvent(QWheelEvent* event)
{
    // A classic notch is 120; finer wheels give fractions of one.
    const double notches = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll changes nothing.
    if (notches == 0)
        return;
    const TPointD center = Map().ToUnits(event->position());
    UserView(ZoomView(view_, center, std::pow(WheelStep, -notches)));
}

void TPlotView::keyPressEvent(QKeyEvent* event)
{
    const QRectF area = Area();
    // The keys zoom about the middle of the plot area.
    const TPointD center = Map().ToUnits(area.center());
    switch (event->key()) {
    case Qt::Key_Plus:
        UserView(ZoomView(view_, center, 1 / WheelStep));
        break;
    case Qt::Key_Minus:
        UserView(ZoomView(view_, center, WheelStep));
        break;
    case Qt::Key_Left:
        // Pans as a drag of a tenth of the area width to the right would.
        UserView(PanView(Map(), QPointF(area.width() * KeyPanShare, 0)));
        break;
    case Qt::Key_Right:
        UserView(PanView(Map(), QPointF(-area.width() * KeyPanShare, 0)));
        break;
    case Qt::Key_Up:
        UserView(PanView(Map(), QPointF(0, area.height() * KeyPanShare)));
        break;
    case Qt::Key_Down:
        UserView(PanView(Map(), QPointF(0, -area.height() * KeyPanShare)));
        break;
    case Qt::Key_Home:
        FitToData();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TPlotView::leaveEvent(QEvent* event)
{
    emit CursorLeft();
    QWidget::leaveEvent(event);
}

}  // namespace dovev
