// Redrawing a curve of a million points on a 1024x768 plot, as the graph window does on
// every zoom, pan or resize.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "klv/plotpainter.h"

using namespace dovev;

namespace {

constexpr int PointCount = 1'000'000;

// A time series: a fast oscillation under a slow one, a million samples across the width.
std::vector<TPointD> TimeSeries()
{
    std::vector<TPointD> points(PointCount);
    for (int i = 0; i < PointCount; ++i) {
        // With a step of 1e-4, x runs from 0 to just under 100. The second term turns 97 times
        // faster than the first, at 0.3 of its height.
        const double x = i * 1e-4;
        points[std::size_t(i)] = {x, std::sin(x) + 0.3 * std::sin(x * 97.0)};
    }
    return points;
}

// A phase portrait: the Lorenz attractor (Y1 against Y3) by small Runge-Kutta steps.
std::vector<TPointD> Attractor()
{
    // Lorenz's system with sigma 10, r 28 and b 8/3, the same as the right-hand side in the Lorenz
    // benchmark files.
    const auto f = [](const double* y, double* dy) {
        dy[0] = 10 * (y[1] - y[0]);
        dy[1] = y[0] * (28 - y[2]) - y[1];
        dy[2] = y[0] * y[1] - 8.0 / 3.0 * y[2];
    };
    std::vector<TPointD> points(PointCount);
    double y[3] = {1, 1, 1};
    const double h = 1e-4;
    // A classical fourth-order Runge-Kutta step of h = 1e-4 from (1, 1, 1), so the million points
    // cover x from 0 to 100. Each stage evaluates f at a midpoint or endpoint built from the
    // previous slope.
    for (int i = 0; i < PointCount; ++i) {
        double k[4][3], t[3];
        f(y, k[0]);
        for (int j = 0; j < 3; ++j)
            t[j] = y[j] + h / 2 * k[0][j];
        f(t, k[1]);
        for (int j = 0; j < 3; ++j)
            t[j] = y[j] + h / 2 * k[1][j];
        f(t, k[2]);
        for (int j = 0; j < 3; ++j)
            t[j] = y[j] + h * k[2][j];
        f(t, k[3]);
        for (int j = 0; j < 3; ++j)
            y[j] += h / 6 * (k[0][j] + 2 * k[1][j] + 2 * k[2][j] + k[3][j]);
        // Index 0 is Y1 and index 2 is Y3.
        points[std::size_t(i)] = {y[0], y[2]};
    }
    return points;
}

void Redraw(benchmark::State& state, const std::vector<TPointD>& points, int lineWidth)
{
    // One image serves every iteration, and each redraw paints over the last.
    QImage image(1024, 768, QImage::Format_RGB32);
    TPlotStyle style;
    style.LineWidth = lineWidth;
    style.Title = "Title";
    style.TitleX = "X";
    style.TitleY = "Y";
    const TPlotCurve curve{points, false, {}};
    const std::span<const TPointD> all(points);
    const TView view = FitView(std::span<const std::span<const TPointD>>(&all, 1));
    // The path buffer is reused across iterations, so its storage is not allocated again on each
    // redraw. After the loop its size is the point count of the last drawing, reported as
    // drawn_points.
    TPixelPath scratch;
    for (auto _ : state) {
        // The painter is made and ended inside the loop, so its setup and flush are timed as part
        // of each redraw.
        QPainter painter(&image);
        DrawPlot(painter, image.rect(), style, view, std::span<const TPlotCurve>(&curve, 1),
                 scratch);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["drawn_points"] = double(scratch.Points.size());
}

void BM_RedrawTimeSeries(benchmark::State& state)
{
    // The static builds the series once and shares it between the Arg(1) and Arg(3) runs.
    static const std::vector<TPointD> points = TimeSeries();
    Redraw(state, points, int(state.range(0)));
}
BENCHMARK(BM_RedrawTimeSeries)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_RedrawPhasePortrait(benchmark::State& state)
{
    static const std::vector<TPointD> points = Attractor();
    Redraw(state, points, int(state.range(0)));
}
BENCHMARK(BM_RedrawPhasePortrait)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_PixelPathOnly(benchmark::State& state)
{
    static const std::vector<TPointD> points = Attractor();
    const std::span<const TPointD> all(points);
    // A fixed plot rectangle, so only the mapping into pixels is timed, with no painting.
    const TPlotMap map(FitView(std::span<const std::span<const TPointD>>(&all, 1)),
                       QRectF(51, 27, 953, 656));
    TPixelPath path;
    for (auto _ : state) {
        PixelPath(points, map, path);
        benchmark::DoNotOptimize(path.Points.data());
    }
}
BENCHMARK(BM_PixelPathOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// The exit status is 0 whatever the results, because no benchmark in this file reports through
// Fail.
int main(int argc, char** argv)
{
    // Fonts need an application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created before benchmark::Initialize. It takes argc by reference and
    // removes the Qt options it recognises, so the benchmark parser sees only its own.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
