// A slider of the graph window moved on the Lorenz system of the sample catalogue (0 .. 100 at
// the file's tolerance): the time from the hand letting go to the new curve computed and on the
// screen. A release after a single step, and a release at the end of a drag whose moves come
// faster than the runs, so that each move stops a run and only the last values run to the end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "failing.h"
#include "graphcfg/grfsettings.h"
#include "klv/graphunit.h"
#include "klv/plotview.h"
#include "ui/application.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

constexpr double ReleaseLimitMs = 100;

const char* LorenzFile = DOVEV_SOURCE_DIR "/resources/catalogue/Хаотические системы/LORENZ.EQN";

struct TLorenzWindow {
    TScriptedDialogs dialogs;  // a box would wait for a hand that never comes
    TUseDialogSeam seam{dialogs};
    std::unique_ptr<TGraphForm> form;
    QSlider* slider = nullptr;
    TPlotView* view = nullptr;
};

bool OpenLorenz(TLorenzWindow& w)
{
    TDynSys sys;
    std::uint8_t code = 0;
    ReadEqnFile(LorenzFile, sys, code);
    if (code != rcOk)
        return false;
    TGrfSettings grf;
    SetDefaultGrf(grf, 1280, 1024);
    grf.GrfMode = 1;
    w.form = std::make_unique<TGraphForm>(sys, LorenzFile, GraphCfgOf(grf));
    w.form->show();
    w.slider = w.form->findChild<QSlider*>("SliderC2");  // r, the Rayleigh number
    w.view = w.form->findChild<TPlotView*>("PlotView");
    w.form->RunClick();
    w.form->WaitForRun();
    return w.slider != nullptr && w.view != nullptr;
}

// Runs the events until the curve is computed, then paints it at once; false when the run did
// not reach X1 or a box came up.
bool FinishAndDraw(TLorenzWindow& w)
{
    while (w.form->Busy())
        QApplication::processEvents(
            QEventLoop::WaitForMoreEvents);  // sleeps as the event loop does
    w.view->repaint();
    const auto& trajectories = w.form->Data().Trajectories();
    if (trajectories.size() != 1 || !w.dialogs.Shown.empty())
        return false;
    const std::vector<double>& rows = trajectories[0].Rows;
    return rows.size() > 4 && std::fabs(rows[rows.size() - 4] - 100) < 1e-9;
}

void Measure(benchmark::State& state, int dragMoves)
{
    TLorenzWindow w;
    if (!OpenLorenz(w)) {
        bench::Fail(state, "the Lorenz system did not open and run");
        return;
    }
    int position = w.slider->value();
    std::vector<double> times;
    std::size_t points = 0;
    for (auto _ : state) {
        // A drag: moves every 5 ms, each starting or stopping a run, the events flowing between.
        for (int k = 0; k < dragMoves; ++k) {
            w.slider->setValue(position += (position < 900 ? 3 : -600));
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::msleep(5);
        }
        QElapsedTimer sinceRelease;
        sinceRelease.start();
        w.slider->setValue(position += (position < 900 ? 1 : -600));
        if (!FinishAndDraw(w)) {
            bench::Fail(state, "the run after the slider move failed");
            return;
        }
        const double ms = double(sinceRelease.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        points = w.form->Data().Trajectories()[0].Plot.size();
    }
    if (times.empty())
        return;
    // The median is the figure; the worst is the machine's too (two cores shared with other
    // work), reported but not judged.
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = times.back();
    state.counters["points"] = double(points);
    if (median > ReleaseLimitMs)
        bench::Fail(state, "the curve came later than 100 ms after the release");
}

void BM_SliderStepToCurveOnScreen(benchmark::State& state)
{
    Measure(state, 0);
}
BENCHMARK(BM_SliderStepToCurveOnScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_SliderDragReleaseToCurveOnScreen(benchmark::State& state)
{
    Measure(state, 10);
}
BENCHMARK(BM_SliderDragReleaseToCurveOnScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TDovevApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
