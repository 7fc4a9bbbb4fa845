#pragma once
// The orbit diagram page of the graph window: one parameter swept over a range and, for each
// of its values, the maxima of a variable (or its crossings of a section) after a transient,
// plotted as dots against the value. The sweep runs off the window thread on every core and
// each column is drawn as soon as it is done; "Стоп" ends it. The system, interval, method and
// tolerance are the side panel's.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "klv/orbitrun.h"
#include "klv/plotview.h"
#include "sysdesc/dynsys.h"
#include "ui/bgjob.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace dovev {

class TOrbitPage : public QWidget {
    Q_OBJECT
public:
    TOrbitPage(const TDynSys& sys, const std::string& fileName, QWidget* parent = nullptr);
    ~TOrbitPage() override;

    // The system with the panel's values, or nothing once the window has said what is wrong.
    std::function<std::optional<TDynSys>()> Source;

    TPlotView* View() const { return View_; }
    void SetStyle(const TPlotStyle& style);
    // The cursor into the first field (the menu's item opens the page so).
    void FocusFirst();

    // Starts the sweep from the page's fields; a field that is wrong is named in a message and
    // nothing runs.
    void RunClick();
    void StopClick();
    bool Busy() const { return job_.Running(); }
    // Blocks until the sweep has ended and its columns are drawn (tests).
    void WaitForRun();
    void Abandon() noexcept;

    // The columns done, in sweep order, and the options of the sweep that made them.
    const std::vector<TOrbitColumn>& Columns() const { return columns_; }
    const TSweep& Sweep() const { return sweep_; }
    const std::vector<TPointD>& Dots() const { return dots_; }
    // The points as dovev-cli orbit-diagram prints them; asks for the file (the window's
    // "Сохранить данные" on this page).
    void SaveDataClick();
    bool CanSave() const { return !job_.Running() && !columns_.empty(); }

signals:
    // A sweep started or ended, or its columns were cleared: what can be done changed.
    void StateChanged();

private:
    std::string fileName_;
    int eqCount_;
    std::vector<int> params_;  // the parameter numbers of the combo, in its order

    QComboBox* ParamBox;
    QLineEdit* FromEdit;
    QLineEdit* ToEdit;
    QSpinBox* StepsBox;
    QCheckBox* LogCheck;
    QComboBox* KindBox;
    QComboBox* VariableBox;
    QLineEdit* SectionEdit;
    QComboBox* DirectionBox;
    QWidget* SectionGroup;  // the section's text and direction, shown for a section only
    QLineEdit* TransientEdit;
    QSpinBox* CountBox;
    QCheckBox* FollowCheck;
    QSpinBox* ThreadsBox;
    QPushButton* RunButton;
    QPushButton* StopButton;
    TPlotView* View_;
    QProgressBar* Progress;
    QLabel* StatusLabel;

    // The sweep shown: its options, its columns in sweep order and their dots.
    TSweep sweep_;
    int variable_ = 1;
    std::vector<TOrbitColumn> columns_;
    std::vector<TPointD> dots_;
    int failed_ = 0;  // columns whose integration failed
    int empty_ = 0;   // columns without a crossing
    int firstFailureIndex_ = 0;
    QString firstFailure_;  // the first failed value in sweep order, named, with its message
    std::optional<TOrbitDiagram> ended_;  // written by the worker, read once it ended
    TBackgroundJob<TOrbitColumn> job_;    // after what its worker writes

    void ShowKind();
    void Take(std::vector<TOrbitColumn> batch);
    void Finish(bool stopped);
    void ShowStatus(bool stopped = false);
    void UpdateButtons();
};

}  // namespace dovev
