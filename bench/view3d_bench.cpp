// Turning the 3-D view of the Lorenz attractor, a million points as the solver gives them
// (X, Y1, Y2, Y3 over 100 units of X at an output step of 1e-4), on a 1024x768 picture: each
// frame turns the box by one degree and draws it whole, box, grid, marks and the curve in its
// depth layers, as the graph window does at every move of a drag.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <vector>

#include "failing.h"
#include "klv/plot3dpainter.h"
#include "solver/integrate.h"
#include "solver_systems.h"

using namespace dovev;

namespace {

struct TAttractor {
    std::vector<double> Rows;
    std::string Failure;  // empty when the solver reached X1
};

const TAttractor& Attractor()
{
    static const TAttractor attractor = [] {
        TAttractor a;
        const TDynSys sys = bench::LorenzSystem();
        TSolveOptions options = DefaultSolveOptions(sys);
        options.OutputStep = 1e-4;
        const TSolveOutcome outcome =
            Integrate(sys, options, [&a](double x, std::span<const double> y) {
                a.Rows.push_back(x);
                a.Rows.insert(a.Rows.end(), y.begin(), y.end());
                return true;
            });
        if (outcome.Kind != TSolveOutcome::soDone)
            a.Failure = outcome.Message.empty() ? "the integration failed" : outcome.Message;
        else if (a.Rows.size() < 4'000'000)
            a.Failure = "fewer than a million points";
        return a;
    }();
    return attractor;
}

// The curve in the view's columns Y1, Y2, Y3, or nothing after a failure has been reported.
std::optional<TCurve3D> Curve(benchmark::State& state)
{
    const TAttractor& a = Attractor();
    if (!a.Failure.empty()) {
        bench::Fail(state, a.Failure.c_str());
        return std::nullopt;
    }
    return TCurve3D{a.Rows, 4, {1, 2, 3}, false};
}

void BM_Turn3D(benchmark::State& state)
{
    const std::optional<TCurve3D> curve = Curve(state);
    if (!curve)
        return;
    QImage image(1024, 768, QImage::Format_RGB32);
    TPlotStyle style;
    style.LineWidth = int(state.range(0));
    style.Title = "Lorenz";
    TScene3D scene{FitBox(std::span(&*curve, 1)), {}, std::span(&*curve, 1), {"Y1", "Y2", "Y3"}};
    TDepthPath scratch;
    for (auto _ : state) {
        scene.Angles = TurnView(scene.Angles, 1, 0);
        QPainter painter;
        if (!painter.begin(&image)) {
            bench::Fail(state, "no painter on the picture");
            return;
        }
        DrawPlot3D(painter, image.rect(), style, scene, scratch);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (scratch.PointCount() == 0)
        bench::Fail(state, "nothing was drawn");
    state.counters["drawn_points"] = double(scratch.PointCount());
}
BENCHMARK(BM_Turn3D)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The projection and the depth layers alone, with and without dropping the points that
// repeat a pixel.
void BM_DepthPathOnly(benchmark::State& state)
{
    const std::optional<TCurve3D> curve = Curve(state);
    if (!curve)
        return;
    const TProjection3D projection(FitBox(std::span(&*curve, 1)), {}, QRectF(80, 100, 864, 588));
    TDepthPath path;
    for (auto _ : state) {
        DepthPath(std::span(&*curve, 1), projection, path, state.range(0) != 0);
        benchmark::DoNotOptimize(path.Layers[0].Points.data());
    }
    state.counters["drawn_points"] = double(path.PointCount());
}
BENCHMARK(BM_DepthPathOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need an application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
