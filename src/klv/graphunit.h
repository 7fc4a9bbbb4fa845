#pragma once
// The graph window of KLV.EXE: the plot of a system with a side panel for the axes, the
// interval, the method, the tolerance, the initial values and the parameters. Integration
// runs as a background job while the curve grows on the screen, slowly under a drawing
// delay; "Стоп" ends both.

#include <QMainWindow>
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
    // Starts one more trajectory from a point of a phase plane.
    void PlotClicked(double x, double y);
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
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
    std::optional<TSolveOutcome> outcome_;  // written by the run's worker, read once it ended
    TBackgroundJob<double> run_;            // after what its worker writes: joined before it goes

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
    QPushButton* RunButton;
    QPushButton* StopButton;
    QPushButton* ClearButton;
    QLabel* CursorLabel;
    QAction* SavePictureAction;
    QAction* SaveDataAction;
    QAction* FitAction;
    QAction* StopAction;

    QWidget* MakePanel();
    QWidget* MakeSystemPage();
    void MakeMenus();
    void FillPanel();
    void StartRun(const TDynSys& sys, bool fromClick);
    void TakeRows(const std::vector<double>& rows);
    void RevealMore();
    void StopDrawing();
    void ShowCurves();
    void EndRun(const TSolveOutcome& outcome);
    void ShowCursor(double x, double y);
    void UpdateButtons();
};

}  // namespace dovev
