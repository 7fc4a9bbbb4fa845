#pragma once
// The graph window of KLV.EXE: the plot of a system with a side panel for the axes, the
// interval, the method, the tolerance, the initial values and the parameters. Integration
// runs as a background job while the curve grows on the screen, slowly under a drawing
// delay; "Стоп" ends both.

#include <QMainWindow>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphcfg/graphcfg.h"
#include "klv/plotdata.h"
#include "klv/solverun.h"
#include "sysdesc/dynsys.h"
#include "ui/bgjob.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTextEdit;
class QTimer;

namespace dovev {

class TChaosPanel;
class TOrbitPage;
class TParamSliders;
class TSectionPage;
class TSpectrumPage;
class TPhasePanel;
class TAxes3DPanel;
class TPlot3DView;
class TPlotView;

class TGraphForm : public QMainWindow {
    Q_OBJECT
public:
    TGraphForm(const TDynSys& sys, const std::string& fileName, const TGraphCfg& cfg,
               QWidget* parent = nullptr);
    ~TGraphForm() override;

    // Integrates the system from its panel values and shows the graph page.
    void RunClick();
    void StopClick();
    // Takes the two axis expressions of the panel; false (after a message) when one is wrong.
    bool ApplyAxesClick();
    // On a marker of an equilibrium shows its data; elsewhere on a phase plane starts one
    // more trajectory from the point (and one backward when the panel asks for it).
    void PlotClicked(double x, double y);
    void StartTrajectory(double x, double y);
    // Takes one trajectory off the plot (an index into Data().Trajectories()).
    void RemoveTrajectory(int index);
    void ClearClick();
    void SavePictureClick();
    void SaveDataClick();
    // Shows the graph page (the /NW start); the 3-D view stays when it is shown.
    void ShowGraphPage();

    bool Running() const { return run_.Running(); }
    // Integrating, or still drawing the last curve under a drawing delay.
    bool Busy() const;
    // Blocks until the run in progress has ended and its points are on the plot (tests).
    void WaitForRun();
    const TPlotData& Data() const { return data_; }
    // The integration each run does (tests give one that fails).
    using TSolveFactory = std::function<TSolveRun(const TDynSys& sys)>;
    void SetSolveFactory(TSolveFactory factory) { solveFactory_ = std::move(factory); }
    // A slider moved (or a value was typed or reset): the curve is integrated again with the
    // panel's values; a run still going is stopped and its points dropped, and only the newest
    // values run after it, so that dragging never waits for a run.
    void LiveChange();
    // The system with the values of the last run or slider move.
    const TDynSys& Current() const { return current_; }

signals:
    // The initial values or parameters changed (a run from the panel, a slider): whatever is
    // drawn from them is computed again.
    void ParametersChanged(const dovev::TDynSys& sys);

public slots:
    // Computes the layers of the phase plane anew from the panel's current parameters and
    // initial values (a change of a parameter from outside the panel calls this).
    void RefreshAnalysis();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ApplyAxesClick without recomputing the phase layers.
    bool ApplyAxes();
    TDynSys sys_;      // as read
    TDynSys current_;  // with the panel's values of the last run
    std::string fileName_;
    TGraphCfg cfg_;
    TPlotData data_;
    std::optional<TAxes> axes_;
    TTrajectory* running_ = nullptr;  // the trajectory the run fills
    std::size_t shown_ = 0;           // points of it drawn so far while the delay animates
    std::vector<int> params_;         // the parameter numbers listed in the panel
    QTimer* revealTimer_;
    TSolveFactory solveFactory_;
    // Runs that start one after another as each ends: the backward half of a click, and the
    // clicked curves integrated again after a parameter moved.
    struct TQueuedRun {
        TDynSys Sys;
        bool Backward = false;
        bool Live = false;
    };
    std::deque<TQueuedRun> queued_;
    // Clicked curves whose new run a stop prevented: the next change of values runs them.
    std::deque<TQueuedRun> parked_;
    QString liveFailure_;  // the first failure among the curves run again after a change
    void QueueClickedCurvesAgain();
    std::optional<TSolveOutcome> outcome_;  // written by the run's worker, read once it ended
    bool reveal_ = false;                   // the run in progress is drawn under the drawing delay
    bool live_ = false;                     // the run in progress follows a slider
    bool pendingLive_ = false;  // the run in progress is stale: the newest values run after it
    // The curve a slider run replaces, drawn until the first points of the new one come, so
    // that a drag shows no empty plot between runs.
    std::vector<TPointD> previous_;
    TBackgroundJob<double> run_;  // after what its worker writes: joined before it goes

    QTabWidget* Pages;
    TPlotView* PlotView;
    TPlot3DView* View3D;
    TAxes3DPanel* Axes3DPanel;
    QTextEdit* SystemText;
    QLineEdit* AxisXEdit;
    QLineEdit* AxisYEdit;
    QPushButton* ApplyAxesButton;
    QLineEdit* X0Edit;
    QLineEdit* X1Edit;
    QComboBox* MethodBox;
    QLineEdit* TolEdit;
    QTableWidget* ValueGrid;
    QTableWidget* ParamGrid;
    TParamSliders* Sliders;
    QPushButton* RunButton;
    QPushButton* StopButton;
    QPushButton* ClearButton;
    QLabel* CursorLabel;
    TPhasePanel* Phase;
    TChaosPanel* Chaos;
    TSpectrumPage* SpectrumView;
    TSectionPage* Sections;
    TOrbitPage* Orbits;
    QAction* SavePictureAction;
    QAction* SaveDataAction;
    QAction* FitAction;
    QAction* StopAction;

    QWidget* MakePanel();
    QWidget* MakeSystemPage();
    void MakeMenus();
    void FillPanel();
    std::optional<TDynSys> PanelSystem(std::string& error) const;
    void StartRun(const TDynSys& sys, bool fromClick, bool live = false);
    void StartLive();
    void TakeRows(const std::vector<double>& rows);
    void RevealMore();
    void StopDrawing();
    void ShowCurves();
    void EndRun(const TSolveOutcome& outcome);
    void ShowCursor(double x, double y);
    void UpdateButtons();
};

}  // namespace dovev
