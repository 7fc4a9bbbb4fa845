#pragma once
// The phase-plane part of the graph window: the check boxes of the layers (direction field,
// nullclines, equilibria, separatrices), the table of the equilibria and the data of the one
// chosen, the legend of the trajectories with their removal, and the start of a trajectory
// from typed values. The layers are computed by a background job for the part of the plane
// in view; a newer request stops an older one, whose result is dropped, so the window never
// waits for a computation it no longer needs.

#include <QGroupBox>
#include <functional>
#include <optional>
#include <vector>

#include "klv/phaselayers.h"
#include "klv/plotdata.h"
#include "klv/plotgeom.h"
#include "klv/plotpainter.h"
#include "ui/bgjob.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPainter;
class QPushButton;
class QTableWidget;
class QTimer;

namespace dovev {

class TPhasePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TPhasePanel(QWidget* parent = nullptr);
    ~TPhasePanel() override;

    // The plane to analyse, asked for at each computation: empty when the axes are not two
    // variables.
    struct TPlaneSource {
        TDynSys Sys;  // with the panel's parameters and initial values
        int I = 0, J = 1;
        TView View;
        QSizeF Pixels;  // of the plot area: sets the density of the grids
    };
    std::function<std::optional<TPlaneSource>()> Source;

    // Fills a menu with the layers as checked items with shortcuts (Ctrl+1 .. Ctrl+4), which
    // follow the check boxes and the other way round, and the recomputation (F6).
    void FillMenu(QMenu* menu);

    // Computes the layers now, dropping a computation in progress.
    void Refresh();
    // The same a moment later, once a zoom or pan with the wheel or the keys has settled.
    void RefreshLater();
    // Blocks until the latest request's layers are in (tests).
    void WaitForLayers();
    // Stops a computation in progress and drops what it would have shown: the layers drawn
    // stay as they are until the next request ("Остановить анализ").
    void StopClick();
    // Stops the computation and forgets it (the window closes).
    void Abandon() noexcept;

    bool AnyLayer() const;
    // The layers drawn now; empty when none is asked for or the axes are no phase plane.
    const std::optional<TPhaseLayers>& Layers() const { return layers_; }
    // The field, nullclines and separatrices, drawn under the trajectories; the markers of the
    // equilibria, drawn over them.
    void Draw(QPainter& painter, const TPlotMap& map) const;
    void DrawMarkers(QPainter& painter, const TPlotMap& map) const;
    // The equilibrium whose marker is under `pixel`, if any.
    std::optional<std::size_t> MarkerAt(const TPlotMap& map, QPointF pixel) const;
    // Chooses an equilibrium in the table and shows its data.
    void ShowEquilibrium(std::size_t index);
    QString EquilibriumDetails() const;

    // A click starts the backward trajectory too.
    bool Backward() const;
    // The legend: one line per trajectory with its colour and starting point.
    void SetTrajectories(const std::vector<TTrajectory>& trajectories, int i, int j, QColor line);
    // A trajectory's colour: the line colour for a run of the panel's values, one of a
    // palette for those started by a click, leaving out those too like the line colour.
    static QColor TrajectoryColour(const TTrajectory& trajectory, QColor line);
    // What the lines drawn now stand for: the nullclines and the separatrices shown.
    std::vector<TLegendEntry> Legend() const;
    // Colours of the layers.
    static QColor NullclineColour(int which);
    static QColor SeparatrixColour(bool stable);

signals:
    void LayersChanged();
    void RemoveRequested(int index);            // into the trajectory list
    void StartRequested(double yi, double yj);  // the typed starting point
    // Something the user must see at once, not only in the panel (which may be scrolled away):
    // a layer ticked where no phase plane is shown.
    void Notice(const QString& text);

private:
    QCheckBox* FieldCheck;
    QCheckBox* SpeedCheck;
    QCheckBox* NullclineCheck;
    QCheckBox* EquilibriumCheck;
    QCheckBox* SeparatrixCheck;
    QCheckBox* BackwardCheck;
    QLineEdit* FieldXEdit;
    QLabel* PhaseStatus;
    QTableWidget* EquilibriumTable;
    QLabel* EquilibriumLabel;
    QListWidget* TrajectoryList;
    QPushButton* RemoveButton;
    void NameStartFields(int i, int j);
    QLabel* StartILabel;
    QLabel* StartJLabel;
    QLineEdit* StartIEdit;
    QLineEdit* StartJEdit;
    QPushButton* StartButton;

    TBackgroundJob<TPhaseLayers> job_;
    std::optional<TPhaseRequest> pending_;  // to start once the stopped one has ended
    long generation_ = 0;
    bool noPlane_ = false;  // layers are asked for and the axes are no phase plane
    std::optional<TPhaseLayers> layers_;
    TPhaseRequest latest_;  // the request of generation_, whose layers alone are taken
    TPhaseRequest shown_;   // the request layers_ answer
    QTimer* refreshTimer_;

    void Start(TPhaseRequest request);
    void TakeLayers(TPhaseLayers layers);
    void FillTable();
    void StartClick();
};

}  // namespace dovev
