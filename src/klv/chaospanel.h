#pragma once
// The part of the graph window's side panel that tells what the trajectory settles on: the
// kind of its attracting set (a fixed point, a periodic orbit with its period, or neither)
// and its Lyapunov spectrum with the Kaplan-Yorke dimension. Both run as background jobs from
// the panel's current values with the settings dovev-cli takes by default (klv/chaosrun.h);
// "Стоп" ends them. The running estimates of the spectrum go to a page of their own
// (TSpectrumPage), where they show how well it converged.

#include <QGroupBox>
#include <functional>
#include <optional>

#include "analysis/period.h"
#include "klv/plotview.h"
#include "solver/lyapunovspectrum.h"
#include "sysdesc/dynsys.h"
#include "ui/bgjob.h"

class QLabel;
class QMenu;
class QPushButton;

namespace dovev {

// The running estimates of the exponents against X, a curve each.
class TSpectrumPage : public TPlotView {
    Q_OBJECT
public:
    explicit TSpectrumPage(QWidget* parent = nullptr);
    void SetHistory(const std::vector<TSpectrumSample>& history);
    // The points of the k-th exponent's curve (tests).
    const std::vector<std::vector<TPointD>>& Curves() const { return points_; }
    static QColor CurveColour(std::size_t k);

private:
    std::vector<std::vector<TPointD>> points_;
};

class TChaosPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TChaosPanel(QWidget* parent = nullptr);
    ~TChaosPanel() override;

    // The system with the panel's values, or nothing once the panel has said what is wrong.
    std::function<std::optional<TDynSys>()> Source;
    // Where the running estimates of the spectrum are drawn; shown when the spectrum starts.
    TSpectrumPage* Page = nullptr;
    std::function<void()> ShowPage;

    // The items of the "Анализ" menu: the kind of the set (F7) and the spectrum (F8).
    void FillMenu(QMenu* menu);

    void FindAttractor();
    void FindSpectrum();
    void StopClick();
    bool Busy() const { return attractorJob_.Running() || spectrumJob_.Running(); }
    // Blocks until both computations have ended and their results are shown (tests).
    void WaitForJobs();
    void Abandon() noexcept;

    const std::optional<TAttractor>& Attractor() const { return attractor_; }
    const std::optional<TLyapunovSpectrum>& Spectrum() const { return spectrum_; }

private:
    QPushButton* AttractorButton;
    QPushButton* SpectrumButton;
    QPushButton* StopButton;
    QLabel* AttractorLabel;
    QLabel* SpectrumLabel;

    // What a job found its worker writes here, read once it ended. Declared before the jobs, so
    // that a job still running when the panel goes is stopped and joined before they go.
    std::optional<TAttractor> found_;
    std::optional<TLyapunovSpectrum> measured_;
    // Each job hands over how far it got.
    TBackgroundJob<double> attractorJob_;
    TBackgroundJob<double> spectrumJob_;
    std::optional<TAttractor> attractor_;
    std::optional<TLyapunovSpectrum> spectrum_;

    void ShowAttractor();
    void ShowSpectrum();
    void UpdateButtons();
};

}  // namespace dovev
