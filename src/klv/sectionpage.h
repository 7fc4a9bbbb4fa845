#pragma once
// The Poincaré section page of the graph window: the section (a variable, or any expression,
// and the value it crosses, such as Y3 and 27), the direction of the crossings, the transient, the
// length looked at and the number of points; the crossings drawn as dots on two chosen variables,
// and beside them the return map (s_k, s_k+1) of one variable. The crossings are found by the
// integrator's root finding in a background job and drawn as they come; "Стоп" ends the run and
// keeps what it found.

#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/sections.h"
#include "klv/plotgeom.h"
#include "klv/plotpainter.h"
#include "sysdesc/dynsys.h"
#include "ui/bgjob.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSplitter;

namespace dovev {

class TPlotView;

class TSectionPage : public QWidget {
    Q_OBJECT
public:
    TSectionPage(const TDynSys& sys, QWidget* parent = nullptr);
    ~TSectionPage() override;

    // The system with the panel's values, or nothing once the panel has said what is wrong.
    std::function<std::optional<TDynSys>()> Source;
    // The colours, fonts and margins of the window's plot; the page gives the titles.
    void SetStyle(const TPlotStyle& style);

    // The plane, the transient and the length for `sys` and the trajectory shown (rows of
    // X, Y1..Yn), each put in its field unless the user has typed there or built with it.
    void OfferDefaults(const TDynSys& sys, std::span<const double> rows);

    void StartClick();
    void StopClick();
    bool Running() const { return job_.Running(); }
    // Blocks until the run has ended and its points are drawn (tests).
    void WaitForRun();
    void Abandon() noexcept;
    // The section's variable or expression: the menu item puts the focus there.
    void FocusSection();

    const std::vector<TSectionPoint>& Points() const { return points_; }
    const std::optional<TSectionRun>& Result() const { return result_; }
    // What is drawn: the crossings on the two variables, and the return map.
    const std::vector<TPointD>& Drawn() const { return plane_; }
    const std::vector<TPointD>& ReturnPoints() const { return map_; }
    TPlotView* SectionView() const { return SectionPlot; }
    TPlotView* ReturnView() const { return ReturnPlot; }

    // The picture of both plots as they lie side by side on the page, for PNG and SVG.
    QSize PictureSize() const;
    void Render(QPainter& painter, const QRect& rect);
    // The crossings found, "X,Y1,...,Yn" and a line for each.
    std::string Csv() const;

private:
    int eqCount_;
    QComboBox* SectionBox;  // a variable to choose, or an expression to type
    QLineEdit* ValueEdit;
    QComboBox* DirectionBox;
    QLineEdit* SkipEdit;
    QLineEdit* SpanEdit;
    QLineEdit* CountEdit;
    QComboBox* AcrossBox;
    QComboBox* UpBox;
    QComboBox* ReturnBox;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QLabel* StatusLabel;
    QSplitter* Plots;
    TPlotView* SectionPlot;
    TPlotView* ReturnPlot;

    // Written by the worker, read once it ended. Declared before the job, so that a run still
    // going when the page goes is stopped and joined before it goes.
    std::optional<TSectionRun> run_;
    TBackgroundJob<TSectionPoint> job_;
    std::optional<TSectionRun> result_;
    std::vector<TSectionPoint> points_;
    QString section_;  // the section of the points shown, as it was built
    TPlotStyle style_;
    std::vector<TPointD> plane_, map_;

    void Take(std::vector<TSectionPoint> batch);
    // The points again on the variables chosen, and the titles.
    void Redraw();
    void Project(std::size_t from);
    void ShowCurves();
    void EndRun();
    void UpdateButtons();
};

}  // namespace dovev
