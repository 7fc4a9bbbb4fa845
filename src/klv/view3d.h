#pragma once
// The 3-D view of the graph window and the panel's choice of its three variables. The view
// draws the curves it is given in a box and lets the user turn it: a drag with the left
// button turns the box with the mouse, the arrow keys turn it as a drag in their direction
// would, the wheel and the + and - keys zoom, a double click or Home brings back the view it
// started with.

#include <QGroupBox>
#include <QWidget>
#include <array>
#include <vector>

#include "klv/plot3d.h"
#include "klv/plotpainter.h"

class QComboBox;

namespace dovev {

class TPlot3DView : public QWidget {
    Q_OBJECT
public:
    explicit TPlot3DView(QWidget* parent = nullptr);

    void SetStyle(const TPlotStyle& style);
    const TPlotStyle& Style() const { return style_; }
    // The curves to draw; their rows must stay in place until the next call. The box follows
    // them.
    void SetCurves(std::vector<TCurve3D> curves);
    void SetAxisTitles(const std::array<QString, 3>& titles);
    const std::array<QString, 3>& AxisTitles() const { return titles_; }
    const TViewAngles& Angles() const { return angles_; }
    void SetAngles(const TViewAngles& angles);
    void ResetView() { SetAngles(TViewAngles{}); }
    const TBox3D& Box() const;

    // The same picture on any painter (a PNG image, an SVG file).
    void Render(QPainter& painter, const QRect& rect);

signals:
    void AnglesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TPlotStyle style_;
    std::vector<TCurve3D> curves_;
    std::array<QString, 3> titles_;
    TViewAngles angles_;
    mutable TBox3D box_;
    mutable bool boxStale_ = true;  // fitted when it is needed, not at every batch of a run
    TDepthPath scratch_;
    bool dragging_ = false;
    QPointF dragAt_;
};

// The three variables of the 3-D view, each X or one of Y1..Yn, as the numbers of a row of
// a trajectory (0 is X).
class TAxes3DPanel : public QGroupBox {
    Q_OBJECT
public:
    TAxes3DPanel(int eqCount, QWidget* parent = nullptr);
    std::array<int, 3> Columns() const;
    void SetColumns(const std::array<int, 3>& columns);
    // The names of the chosen variables, for the axes.
    std::array<QString, 3> Titles() const;

signals:
    void Changed();

private:
    std::array<QComboBox*, 3> boxes_{};
};

}  // namespace dovev
