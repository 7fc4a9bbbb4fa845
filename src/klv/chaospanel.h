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

// The running estimates of the exponents against X, a curve each, in colours of their own,
// with a legend that holds the result: the page (and a picture of it) reads alone.
class TSpectrumPage : public TPlotView {
    Q_OBJECT
public:
    explicit TSpectrumPage(QWidget* parent = nullptr);
    // The window's style with this page's axis titles.
    void SetStyle(TPlotStyle style);
    void Show(const TLyapunovSpectrum& spectrum);
    void Clear();
    bool Empty() const { return history_.empty(); }
    // "X,λ1,...,λn" and a line per running estimate, numbers in the shortest form that reads
    // back.
    std::string Csv() const;
    // The points of the k-th exponent's curve (tests).
    const std::vector<std::vector<TPointD>>& Curves() const { return points_; }
    // The colour of the k-th of `count` curves: no two of them alike.
    static QColor CurveColour(std::size_t k, std::size_t count);

private:
    std::vector<TSpectrumSample> history_;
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

    // Searches the set the panel's values lead to; while a search for values that changed
    // since is still ending, the new one starts after it.
    void FindAttractor();
    void FindSpectrum();
    // The values are now those of `sys`: what was found for others goes, and searches still
    // running for others stop without a word.
    void ValuesChanged(const TDynSys& sys);
    void StopClick();
    bool Busy() const { return attractorJob_.Running() || spectrumJob_.Running(); }
    // Blocks until both computations have ended and their results are shown (tests).
    void WaitForJobs();
    void Abandon() noexcept;

    const std::optional<TAttractor>& Attractor() const { return attractor_; }
signals:
    // The spectrum page got new estimates or lost them.
    void SpectrumChanged();

public:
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

    // Jobs started before the values changed end without showing anything.
    bool attractorStale_ = false;
    bool spectrumStale_ = false;
    bool attractorAgain_ = false;  // a search for the new values waits for the stale one
    // The values of the last search of each kind.
    std::optional<TDynSys> attractorFor_, spectrumFor_;
    bool DroppedStaleAttractor();
    bool DroppedStaleSpectrum();
    void ShowAttractor();
    void ShowSpectrum();
    void UpdateButtons();
};

}  // namespace dovev
