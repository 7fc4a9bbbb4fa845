// The 3-D view of the graph window, offscreen: the page and its axes in the panel, turning
// and zooming with the mouse and the keys, the saved pictures, and what its painter draws.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "graphcfg/grfsettings.h"
#include "klv/graphunit.h"
#include "klv/plot3dpainter.h"
#include "klv/plotview.h"
#include "klv/view3d.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

constexpr char Lorenz[] = "Lorenz\r\n3\r\n10*(Y2-Y1)\r\nY1*(28-Y3)-Y2\r\nY1*Y2-8/3*Y3\r\n"
                          "0\r\n5\r\n1\r\n1\r\n1\r\n0\r\n$DFLT3 0.01\r\n";

class View3DFixture : public ::testing::Test {
protected:
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() /
        ("dovev-klv-view3d-" + std::to_string(QCoreApplication::applicationPid()));
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    std::unique_ptr<TGraphForm> form_;
    QTabWidget* pages_ = nullptr;
    TPlot3DView* view_ = nullptr;

    void SetUp() override
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        TGrfSettings grf;
        SetDefaultGrf(grf, 1280, 1024);
        grf.GrfMode = 2;
        TDynSys sys;
        ASSERT_EQ(ReadEqnBytes(Lorenz, sys), rcOk);
        form_ = std::make_unique<TGraphForm>(sys, "LORENZ.EQN", GraphCfgOf(grf));
        form_->show();
        pages_ = form_->findChild<QTabWidget*>("Pages");
        view_ = form_->findChild<TPlot3DView*>("View3D");
        ASSERT_NE(pages_, nullptr);
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        form_.reset();
        std::filesystem::remove_all(dir_);
    }
    void Run()
    {
        form_->RunClick();
        form_->WaitForRun();
    }
    QImage Picture()
    {
        QImage image(view_->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view_->Render(painter, image.rect());
        return image;
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view_->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view_, &event);
    }
};

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

TEST_F(View3DFixture, TheViewIsAPageAndItsVariablesAreChosenInThePanel)
{
    auto* panel = form_->findChild<TAxes3DPanel*>("Axes3DPanel");
    auto* plot = form_->findChild<TPlotView*>("PlotView");
    ASSERT_NE(panel, nullptr);
    QWidget* axes2D = form_->findChild<QWidget*>("AxisXEdit")->parentWidget();
    EXPECT_FALSE(panel->isVisible());  // the 2-D plot's page has no use for it
    pages_->setCurrentWidget(view_);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(axes2D->isVisible());
    EXPECT_EQ(view_->AxisTitles(), (std::array<QString, 3>{"Y1", "Y2", "Y3"}));

    // A run started on this page stays on it, and the box holds the whole attractor.
    Run();
    EXPECT_EQ(pages_->currentWidget(), view_);
    const std::vector<double>& rows = form_->Data().Trajectories().at(0).Rows;
    ASSERT_GT(rows.size(), 4u * 500);
    const TBox3D box = view_->Box();
    for (std::size_t at = 0; at < rows.size(); at += 4)
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(rows[at + 1 + std::size_t(k)], box.Min[k]);
            EXPECT_LE(rows[at + 1 + std::size_t(k)], box.Max[k]);
        }
    EXPECT_LT(box.Min[2], 1);  // Y3 starts at 1 and goes up to over 40
    EXPECT_GT(box.Max[2], 40);

    // X on the first axis: its range 0..5 and its name.
    panel->findChild<QComboBox*>("Axis3DBox1")->setCurrentIndex(0);
    EXPECT_EQ(view_->AxisTitles()[0], "X");
    EXPECT_LT(view_->Box().Min[0], 0);
    EXPECT_GT(view_->Box().Max[0], 5);
    EXPECT_LT(view_->Box().Max[0], 6);

    // Back to the 2-D plot: the panel hides the choice, and a run shows the plot.
    pages_->setCurrentWidget(plot);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(axes2D->isVisible());
    pages_->setCurrentIndex(0);
    Run();
    EXPECT_EQ(pages_->currentWidget(), plot);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(View3DFixture, ADragTurnsTheViewAndTheKeysAndTheWheelTurnZoomAndReset)
{
    Run();
    pages_->setCurrentWidget(view_);
    const TViewAngles start = view_->Angles();
    EXPECT_EQ(start, TViewAngles{});
    const QImage before = Picture();

    const QPoint from = view_->rect().center();
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(QEvent::MouseMove, from + QPoint(40, 0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view_->Angles().Azimuth, start.Azimuth + 20);
    EXPECT_DOUBLE_EQ(view_->Angles().Elevation, start.Elevation);
    Mouse(QEvent::MouseMove, from + QPoint(40, 30), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view_->Angles().Elevation, start.Elevation + 15);
    Mouse(QEvent::MouseButtonRelease, from + QPoint(40, 30), Qt::NoButton);
    const TViewAngles dragged = view_->Angles();
    Mouse(QEvent::MouseMove, from, Qt::NoButton);  // no button, no turn
    EXPECT_EQ(view_->Angles(), dragged);
    EXPECT_NE(Picture(), before);

    const struct {
        Qt::Key key;
        double azimuth, elevation, zoom;
    } keys[] = {
        {Qt::Key_Home, start.Azimuth, start.Elevation, 1},
        {Qt::Key_Right, start.Azimuth + 5, start.Elevation, 1},
        {Qt::Key_Up, start.Azimuth + 5, start.Elevation - 5, 1},
        {Qt::Key_Plus, start.Azimuth + 5, start.Elevation - 5, 1.25},
        {Qt::Key_Minus, start.Azimuth + 5, start.Elevation - 5, 1},
        {Qt::Key_Left, start.Azimuth, start.Elevation - 5, 1},
        {Qt::Key_Down, start.Azimuth, start.Elevation, 1},
    };
    for (const auto& k : keys) {
        QTest::keyClick(view_, k.key);
        EXPECT_DOUBLE_EQ(view_->Angles().Azimuth, k.azimuth) << k.key;
        EXPECT_DOUBLE_EQ(view_->Angles().Elevation, k.elevation) << k.key;
        EXPECT_DOUBLE_EQ(view_->Angles().Zoom, k.zoom) << k.key;
    }
    const QPointF at = view_->rect().center();
    QWheelEvent wheel(at, view_->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_, &wheel);
    EXPECT_DOUBLE_EQ(view_->Angles().Zoom, 1.25 * 1.25);
    QTest::keyClick(view_, Qt::Key_Left);
    QTest::mouseDClick(view_, Qt::LeftButton, {}, from);
    EXPECT_EQ(view_->Angles(), start);
    EXPECT_EQ(Picture(), before);
}

TEST_F(View3DFixture, TheShownViewIsSavedAsPngAndSvg)
{
    Run();
    pages_->setCurrentWidget(view_);
    for (const char* name : {"lorenz.png", "lorenz.svg"}) {
        dialogs_.ChooseNext(QString::fromStdString((dir_ / name).string()));
        form_->SavePictureClick();
        ASSERT_TRUE(std::filesystem::exists(dir_ / name)) << name;
    }
    EXPECT_TRUE(dialogs_.Shown.empty());
    const QImage png(QString::fromStdString((dir_ / "lorenz.png").string()));
    ASSERT_EQ(png.size(), view_->size());
    // The curve in many shades of its colour, the near parts in the colour itself.
    const TPlotStyle& style = view_->Style();
    std::set<QRgb> shades;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            for (int layer = 0; layer < DepthLayers; ++layer)
                if (png.pixel(x, y) == DepthColour(style, layer).rgb())
                    shades.insert(png.pixel(x, y));
    EXPECT_TRUE(shades.contains(style.Line.rgb()));
    EXPECT_GT(shades.size(), 10u);
    // The SVG is the same picture: the axis names of the 3-D view, the curve as polylines.
    const std::string svg = ReadAll(dir_ / "lorenz.svg");
    EXPECT_NE(svg.find(">Y3<"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_GT(svg.size(), 10000u);
}

// The painter on its own: dropping the points inside a pixel changes no pixel of the picture,
// and the far parts of a curve are shaded.
TEST(Plot3DPainter, DroppingPointsWithinAPixelDrawsTheSamePicture)
{
    // A dense trajectory: the Lorenz system by 200,000 small Euler steps.
    std::vector<double> rows;
    double y[3] = {1, 1, 1};
    for (int i = 0; i < 200'000; ++i) {
        const double d[3] = {10 * (y[1] - y[0]), y[0] * (28 - y[2]) - y[1],
                             y[0] * y[1] - 8.0 / 3 * y[2]};
        for (int k = 0; k < 3; ++k)
            y[k] += 1e-4 * d[k];
        rows.insert(rows.end(), {y[0], y[1], y[2]});
    }
    const TCurve3D curve{rows, 3, {0, 1, 2}, false};
    const TProjection3D projection(FitBox(std::span(&curve, 1)), {-35, 25, 1},
                                   QRectF(20, 20, 560, 420));
    TPlotStyle style;
    for (const int width : {1, 3}) {
        QImage pictures[2];
        std::size_t points[2];
        for (const bool decimate : {false, true}) {
            TDepthPath path;
            DepthPath(std::span(&curve, 1), projection, path, decimate);
            points[decimate] = path.PointCount();
            QImage& image = pictures[decimate];
            image = QImage(600, 460, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            for (int layer = DepthLayers - 1; layer >= 0; --layer) {
                QPen pen(DepthColour(style, layer), width);
                pen.setCapStyle(Qt::SquareCap);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                DrawPixelPath(painter, path.Layers[std::size_t(layer)], width);
            }
        }
        EXPECT_LT(points[true] * 3, points[false]) << "hardly anything was dropped";
        // Where a run of points inside one pixel becomes one segment, the line may cross the
        // next pixel column a row higher or lower, or a pixel where two depth layers meet may
        // take the other's shade: every pixel lit in either picture has a lit one at most a
        // pixel away in the other, and few pixels differ at all.
        const QRgb black = QColor(Qt::black).rgb();
        const auto near = [black](const QImage& image, int px, int py) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) != black)
                        return true;
            return false;
        };
        int differ = 0, lit = 0, astray = 0;
        for (int py = 0; py < 460; ++py)
            for (int px = 0; px < 600; ++px) {
                const QRgb full = pictures[0].pixel(px, py), fewer = pictures[1].pixel(px, py);
                lit += full != black;
                if (full == fewer)
                    continue;
                ++differ;
                astray += (full != black && !near(pictures[1], px, py)) ||
                          (fewer != black && !near(pictures[0], px, py));
            }
        ::testing::Test::RecordProperty("differing_pixels_width_" + std::to_string(width),
                                        std::to_string(differ) + " of " + std::to_string(lit));
        EXPECT_GT(lit, 5000) << width;
        EXPECT_EQ(astray, 0) << width;
        EXPECT_LT(differ * 40, lit) << differ << " of " << lit << " pixels differ, width " << width;
    }
}

TEST(Plot3DPainter, TheFarEndOfALineIsShadedTowardsTheBackground)
{
    // Along axis 2, which runs to the left and away from the viewer at azimuth 45.
    const TBox3D box{{0, 0, 0}, {1, 1, 1}};
    const TViewAngles angles{45, 0, 1};
    std::vector<double> rows;
    for (int i = 0; i <= 1000; ++i)
        rows.insert(rows.end(), {0.0, i / 1000.0, 0.5});
    const TCurve3D curve{rows, 3, {0, 1, 2}, false};
    TPlotStyle style;
    style.Grid = false;
    QImage image(600, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    TDepthPath scratch;
    DrawPlot3D(painter, image.rect(), style, {box, angles, std::span(&curve, 1), {"A", "B", "C"}},
               scratch);
    painter.end();
    const TProjection3D projection(box, angles, PlotArea3D(image.rect(), box));
    const QPointF from = projection.ToPixel({0, 0, 0.5}), to = projection.ToPixel({0, 1, 0.5});
    ASSERT_GT(std::abs(to.x() - from.x()), 100);
    // Near each end, the colour of its layer: the far one darker than the near one.
    const auto colourAt = [&](double t) {
        const QPoint p = (from + (to - from) * t).toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = image.pixelColor(p + QPoint(dx, dy));
                if (c != style.Background && c != style.Frame)
                    return c;
            }
        return QColor();
    };
    EXPECT_EQ(colourAt(0.01), style.Line);
    EXPECT_EQ(colourAt(0.99), DepthColour(style, DepthLayers - 1));
    EXPECT_EQ(DepthColour(style, 0), style.Line);
    EXPECT_LT(DepthColour(style, DepthLayers - 1).green(), style.Line.green() / 2);
}
