/*
 * Provides a widget that draws 3-D curves through DrawPlot3D and turns or zooms its view on mouse,
 * wheel and key input, and a group box whose three combo boxes choose the row columns for the
 * axes. Every change of view in this code goes through SetAngles. SetAngles ignores an unchanged
 * value and otherwise repaints and emits AnglesChanged. The fitted box is cached: SetCurves marks
 * it stale, and Box refits it on its next call, which paint reaches through Render.
 */
#include "klv/view3d.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "klv/plot3dpainter.h"
#include "ui/controls.h"

namespace dovev {

namespace {

constexpr double WheelStep = 1.25;  // one notch of the wheel, as on the 2-D plot
constexpr double KeyTurn = 10;      // pixels of a drag that one arrow key stands for

}  // namespace

TPlot3DView::TPlot3DView(QWidget* parent) : QWidget(parent)
{
    // StrongFocus lets the widget take focus by tab or by click, which the arrow, +/-, and Home
    // keys need.
    setFocusPolicy(Qt::StrongFocus);
    // This tells Qt not to erase the background before each paint; the picture from Render is all
    // that shows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

void TPlot3DView::SetStyle(const TPlotStyle& style)
{
    style_ = style;
    update();
}

void TPlot3DView::SetCurves(std::vector<TCurve3D> curves)
{
    curves_ = std::move(curves);
    // Only new curves change the box; style, titles and angles leave the fitted box as it is.
    boxStale_ = true;
    update();
}

void TPlot3DView::SetAxisTitles(const std::array<QString, 3>& titles)
{
    titles_ = titles;
    update();
}

void TPlot3DView::SetAngles(const TViewAngles& angles)
{
    // Equal angles return early. A reset of an unmoved view then neither repaints nor emits, and a
    // listener that sets the same angles back does not loop.
    if (angles == angles_)
        return;
    angles_ = angles;
    update();
    emit AnglesChanged();
}

const TBox3D& TPlot3DView::Box() const
{
    if (boxStale_) {
        box_ = FitBox(curves_);
        boxStale_ = false;
    }
    return box_;
}

void TPlot3DView::Render(QPainter& painter, const QRect& rect)
{
    // Box() refits a stale box before the picture is drawn with it.
    DrawPlot3D(painter, rect, style_, {Box(), angles_, curves_, titles_}, scratch_);
}

void TPlot3DView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter, rect());
}

void TPlot3DView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // The press position is kept so that the first move turns the view by the distance from it.
    dragAt_ = event->position();
}

void TPlot3DView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QPointF at = event->position();
    // The turn uses the offset since the previous event, not since the press, so turns add up
    // along the drag. dragAt_ then moves to the new point.
    SetAngles(DragView(angles_, at - dragAt_));
    dragAt_ = at;
}

void TPlot3DView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
}

void TPlot3DView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The double click ends any drag first, so a following move does not turn the view that was
    // just reset.
    dragging_ = false;
    ResetView();
}

void TPlot3DView::wheelEvent(QWheelEvent* event)
{
    // angleDelta is in eighths of a degree, 120 to a standard notch. A finer delta gives a
    // fractional power: 60 gives 1.25^0.5 ≈ 1.118. Purely horizontal scrolling gives 0 and changes
    // nothing.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        SetAngles(ZoomView3D(angles_, std::pow(WheelStep, notches)));
}

void TPlot3DView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        SetAngles(DragView(angles_, QPointF(-KeyTurn, 0)));
        break;
    case Qt::Key_Right:
        SetAngles(DragView(angles_, QPointF(KeyTurn, 0)));
        break;
    case Qt::Key_Up:
        SetAngles(DragView(angles_, QPointF(0, -KeyTurn)));
        break;
    case Qt::Key_Down:
        SetAngles(DragView(angles_, QPointF(0, KeyTurn)));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // + without Shift on most keyboards
        SetAngles(ZoomView3D(angles_, WheelStep));
        break;
    case Qt::Key_Minus:
        SetAngles(ZoomView3D(angles_, 1 / WheelStep));
        break;
    case Qt::Key_Home:
        ResetView();
        break;
    default:
        // Any other key goes to the base class, which ignores it so that it reaches the parent.
        QWidget::keyPressEvent(event);
    }
}

TAxes3DPanel::TAxes3DPanel(int eqCount, QWidget* parent) : QGroupBox("Оси 3D", parent)
{
    auto* form = new QFormLayout(this);
    const char* names[3] = {"Axis3DBox1", "Axis3DBox2", "Axis3DBox3"};
    const char* captions[3] = {"ось 1", "ось 2", "ось 3, вертикальная"};
    for (std::size_t k = 0; k < 3; ++k) {
        QComboBox* box = MakeNamed<QComboBox>(names[k], this);
        box->addItem("X");
        // An item's index equals its row column (0 is X, i is Yi), so Columns and SetColumns use
        // indices directly.
        for (int i = 1; i <= eqCount; ++i)
            box->addItem("Y" + QString::number(i));
        form->addRow(new QLabel(QString::fromUtf8(captions[k]), this), box);
        connect(box, &QComboBox::currentIndexChanged, this, &TAxes3DPanel::Changed);
        boxes_[k] = box;
    }
    auto* hint = MakeNamed<QLabel>(
        "Hint3DLabel", "Мышь и стрелки поворачивают, колесо и +/- приближают, Home - исходный вид",
        this);
    hint->setWordWrap(true);
    form->addRow(hint);
    SetColumns(DefaultColumns3D(eqCount));
}

std::array<int, 3> TAxes3DPanel::Columns() const
{
    return {boxes_[0]->currentIndex(), boxes_[1]->currentIndex(), boxes_[2]->currentIndex()};
}

void TAxes3DPanel::SetColumns(const std::array<int, 3>& columns)
{
    for (std::size_t k = 0; k < 3; ++k)
        boxes_[k]->setCurrentIndex(std::clamp(columns[k], 0, boxes_[k]->count() - 1));
}

std::array<QString, 3> TAxes3DPanel::Titles() const
{
    return {boxes_[0]->currentText(), boxes_[1]->currentText(), boxes_[2]->currentText()};
}

}  // namespace dovev
