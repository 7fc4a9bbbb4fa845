// The graph window, offscreen, with every box answered through the scripted seam.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleHints>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "activation.h"
#include "graphcfg/grfsettings.h"
#include "klv/graphunit.h"
#include "klv/klvstart.h"
#include "klv/plotview.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

// A harmonic oscillator: Y1'' = -C1*Y1 as two equations, a circle in the phase plane.
constexpr char Oscillator[] =
    "Oscillator\r\n2\r\nY2\r\n-C1*Y1\r\n0\r\n6.283185307179586\r\n1\r\n0\r\n1\r\n1\r\n"
    "$DFLT1 1E-3\r\n$DFLT2 1E-9\r\n$DFLT3 0.01\r\n$DFLT4 Y1\r\n$DFLT5 Y2\r\n$DFLT6 0\r\n";

// The stiff kinetics of Robertson over a long interval, asking for the implicit Runge-Kutta
// method and a tolerance of 1e-6.
constexpr char Robertson[] =
    "Robertson\r\n3\r\n-C1*Y1+C2*Y2*Y3\r\nC1*Y1-C2*Y2*Y3-C3*Y2^2\r\nC3*Y2^2\r\n"
    "0\r\n400000\r\n1\r\n0\r\n0\r\n3\r\n0.04\r\n1E4\r\n3E7\r\n"
    "$DFLT2 1E-6\r\n$DFLT4 X\r\n$DFLT5 Y2\r\n$DFLT6 2\r\n";

// Each test gets an empty directory of its own under the system temp path, named after the process
// id, and the dialog recorder that the tests read through dialogs_.Shown.
class GraphFormFixture : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run side by side from sharing or
    // removing each other's files.
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() /
        ("dovev-klv-window-" + std::to_string(QCoreApplication::applicationPid()));
    TScriptedDialogs dialogs_;
    // Members are built in declaration order, so dialogs_ already exists when seam_ takes its
    // reference to it; swapping the two lines would hand seam_ an unbuilt object.
    TUseDialogSeam seam_{dialogs_};

    void SetUp() override
    {
        // Removing first starts each test from an empty directory, whatever an earlier test left
        // at the same path.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes the bytes and returns the full path, ready to pass as a command-line argument to
    // Open.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the "\r\n" line ends of the system files byte for byte. The temporary
        // stream is closed at the end of this statement, so the file is complete before its path
        // is returned.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    // Settings as for a 1280×1024 screen. The mode sets the window size: the tests expect 640×450
    // for mode 1, 800×564 for mode 2 and 1024×724 for mode 3. Unlike OpenGraphForm, the drawing
    // delay keeps the value SetDefaultGrf gives it.
    static TGraphCfg Cfg(int mode = 1)
    {
        TGrfSettings grf;
        SetDefaultGrf(grf, 1280, 1024);
        grf.GrfMode = mode;
        return GraphCfgOf(grf);
    }
    // Starts the window as the program start does, from command-line arguments; it returns null
    // when the start refuses, after the boxes the tests then read.
    std::unique_ptr<TGraphForm> Open(const std::vector<std::string>& args)
    {
        // Passed only because OpenKlvWindow takes it; the tests never read it afterwards.
        bool noWelcome = false;
        return OpenKlvWindow(args, QSize(1280, 1024), noWelcome);
    }
    // EXPECT_EQ rather than ASSERT_EQ because the gtest ASSERT macros may only be used in
    // functions that return void.
    std::unique_ptr<TGraphForm> OpenOscillator(const TGraphCfg& cfg = Cfg())
    {
        TDynSys sys;
        EXPECT_EQ(ReadEqnBytes(Oscillator, sys), rcOk);
        return std::make_unique<TGraphForm>(sys, "OSC.EQN", cfg);
    }
    // Opens on the stiff Robertson system, whose file asks for method index 2 and a tolerance of
    // 1e-6.
    std::unique_ptr<TGraphForm> OpenRobertson(const TGraphCfg& cfg = Cfg())
    {
        TDynSys sys;
        EXPECT_EQ(ReadEqnBytes(Robertson, sys), rcOk);
        return std::make_unique<TGraphForm>(sys, "ROBERTSN.EQN", cfg);
    }
    // WaitForRun blocks until the run has ended, so callers can read Data() on the next line.
    static void Run(TGraphForm& form)
    {
        form.RunClick();
        form.WaitForRun();
    }
    // A missing widget is reported but still returned as null; a caller that dereferences the
    // result must check it first.
    template <class T>
    static T* Find(TGraphForm& form, const char* name)
    {
        T* widget = form.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

// Renders the view into an image of the view's own size, so pixel positions match view->Area().
QImage Picture(TPlotView& view)
{
    QImage image(view.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.Render(painter, image.rect());
    return image;
}

// Both edges are inclusive, as QRect's bottom() and right() are. It stops at the first matching
// pixel; an empty rectangle gives false.
bool HasColour(const QImage& image, const QRect& where, QColor colour)
{
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The settings store colours as numbers into the GrfColors palette; this turns such a number into
// the QColor the rendering should produce.
QColor Colour(int number)
{
    const TGrfColor& c = GrfColors[std::size_t(number)];
    return QColor(c.Red, c.Green, c.Blue);
}

}  // namespace

TEST_F(GraphFormFixture, TheConfigurationDecidesSizeColoursAndTitles)
{
    // Mode 2 fixes the window at 800×564; the colour numbers 1, 14 and 12 are checked below as
    // background, frame and curve.
    TGraphCfg cfg = Cfg(2);
    cfg.Grf.GrfBkColor = 1;
    cfg.Grf.GrfFrColor = 14;
    cfg.Grf.GrfColor = 12;
    cfg.Grf.GrfLineWidth = 3;
    cfg.Grf.GrfGrid = false;
    cfg.Grf.GrfHdrMain = "Осциллятор";
    auto form = OpenOscillator(cfg);
    EXPECT_EQ(form->size(), QSize(800, 564));  // the window of mode 2
    Run(*form);
    auto* view = Find<TPlotView>(*form, "PlotView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Style().Title, "Осциллятор");
    EXPECT_EQ(view->Style().LineWidth, 3);
    EXPECT_FALSE(view->Style().Grid);
    // A fixed view size makes the picture and the area independent of the window layout.
    view->resize(600, 400);
    const QImage image = Picture(*view);
    const QRect area = view->Area().toRect();
    // The pixel (2,2) lies in the margin outside the plot area, so only the background colour can
    // be there.
    EXPECT_EQ(image.pixelColor(2, 2), Colour(1));                             // background
    // The left edge of the area at half its height lies on the frame line.
    EXPECT_EQ(image.pixelColor(area.left(), area.center().y()), Colour(14));  // frame
    // Shrinking the area by two pixels on each side leaves the frame out, so a pixel of colour 12
    // found there must belong to the curve.
    EXPECT_TRUE(HasColour(image, area.adjusted(2, 2, -2, -2), Colour(12)));   // the curve
    // Without a grid nothing of the frame's colour lies inside the area, but for the marks.
    EXPECT_FALSE(HasColour(image, area.adjusted(10, 10, -10, -10), Colour(14)));
}

// Titles nobody set give way to the system's title and the axes' own expressions; titles of
// the settings stay, the axis's before its expression.
TEST_F(GraphFormFixture, DefaultTitlesGiveWayToTheSystemAndTheAxes)
{
    // The first two cases hold the default titles, the second with extra spaces around them, and
    // both give way. In the third, "Осциллятор" stays as the main title and the X title becomes
    // "Смещение   Y1", the set title, three spaces, then the expression, while the default "Ось Y"
    // still yields plain "Y2".
    const struct {
        const char *Main, *HeaderX, *HeaderY;
        QString Title, TitleX, TitleY;
    } cases[] = {
        {"КЕЛВО версия 3.0", "Ось X", "Ось Y", "Oscillator", "Y1", "Y2"},
        {" КЕЛВО версия 3.0 ", "Ось X ", "Ось Y", "Oscillator", "Y1", "Y2"},
        {"Осциллятор", "Смещение", "Ось Y", "Осциллятор", "Смещение   Y1", "Y2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Main);
        TGraphCfg cfg = Cfg();
        cfg.Grf.GrfHdrMain = c.Main;
        cfg.Grf.GrfHdrX = c.HeaderX;
        cfg.Grf.GrfHdrY = c.HeaderY;
        auto form = OpenOscillator(cfg);
        // The plot page and the spectrum page both take the same main title.
        for (const char* name : {"PlotView", "SpectrumView"})
            EXPECT_EQ(Find<TPlotView>(*form, name)->Style().Title, c.Title) << name;
        const TPlotStyle& style = Find<TPlotView>(*form, "PlotView")->Style();
        EXPECT_EQ(style.TitleX, c.TitleX);
        EXPECT_EQ(style.TitleY, c.TitleY);
    }
}

TEST_F(GraphFormFixture, TheCurveGrowsFromTheRunAndStopKeepsWhatWasComputed)
{
    auto form = OpenOscillator();
    Run(*form);
    ASSERT_EQ(form->Data().Trajectories().size(), 1u);
    const TTrajectory& t = form->Data().Trajectories()[0];
    // The interval 0 to 2π at a point spacing of 0.01 gives about 628 points, hence at least 600.
    ASSERT_GE(t.Plot.size(), 600u);  // 2 pi at a step of 0.01
    // The phase plane Y1-Y2 of the oscillator is the unit circle.
    for (const TPointD& p : t.Plot)
        EXPECT_NEAR(p.X * p.X + p.Y * p.Y, 1.0, 1e-6);
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_TRUE(Find<QPushButton>(*form, "RunButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*form, "StopButton")->isEnabled());
    EXPECT_EQ(Find<QTabWidget>(*form, "Pages")->currentWidget(), Find<QWidget>(*form, "PlotView"));

    // Stopping a run the moment it starts leaves the trajectory count at one and opens no box.
    form->RunClick();
    form->StopClick();
    EXPECT_FALSE(form->Running());
    EXPECT_EQ(form->Data().Trajectories().size(), 1u);
    EXPECT_TRUE(dialogs_.Shown.empty());  // stopping is no error
}

TEST_F(GraphFormFixture, TheAxesChangeAndAWrongOneIsReportedWithTheCheckersMessage)
{
    auto form = OpenOscillator();
    Run(*form);
    auto* axisY = Find<QLineEdit>(*form, "AxisYEdit");
    axisY->setText("Y1*Y2+C1");
    ASSERT_TRUE(form->ApplyAxesClick());
    const TTrajectory& t = form->Data().Trajectories()[0];
    // Rows holds three numbers per point, X, Y1 and Y2, so point k has Y1 at 3k+1 and Y2 at 3k+2;
    // C1 is 1, hence the +1. The new axis is applied to the points already computed, with no new
    // run.
    for (std::size_t k = 0; k < t.Plot.size(); k += 50)
        EXPECT_DOUBLE_EQ(t.Plot[k].Y, t.Rows[3 * k + 1] * t.Rows[3 * k + 2] + 1);
    Find<QLineEdit>(*form, "AxisXEdit")->setText("X");
    ASSERT_TRUE(form->ApplyAxesClick());
    // Rows[300] is X of point 100, now on the horizontal axis.
    EXPECT_DOUBLE_EQ(t.Plot[100].X, t.Rows[300]);

    // "Y1+" fails to parse and "Y3" names no variable of a two-equation system; each gives one box
    // with the checker's text, and the previous axes stay in force.
    axisY->setText("Y1+");
    EXPECT_FALSE(form->ApplyAxesClick());
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains("неверный элемент"))
        << dialogs_.Shown[0].Text.toStdString();
    EXPECT_DOUBLE_EQ(t.Plot[100].Y, t.Rows[301] * t.Rows[302] + 1);  // the old axes stay
    axisY->setText("Y3");
    EXPECT_FALSE(form->ApplyAxesClick());
    EXPECT_TRUE(dialogs_.Shown.back().Text.contains("переменная не существует"));
}

TEST_F(GraphFormFixture, AClickOnAPhasePlaneStartsATrajectoryFromThatPoint)
{
    auto form = OpenOscillator();
    Run(*form);
    // On the Y1-Y2 plane the click sets Y1 = 0.5 and Y2 = 0.25 at X0 = 0, so the orbit is the
    // circle of squared radius 0.25 + 0.0625 = 0.3125.
    form->PlotClicked(0.5, 0.25);
    form->WaitForRun();
    ASSERT_EQ(form->Data().Trajectories().size(), 2u);
    const TTrajectory& clicked = form->Data().Trajectories()[1];
    EXPECT_TRUE(clicked.FromClick);
    EXPECT_DOUBLE_EQ(clicked.Rows[0], 0);  // X0
    EXPECT_DOUBLE_EQ(clicked.Rows[1], 0.5);
    EXPECT_DOUBLE_EQ(clicked.Rows[2], 0.25);
    for (const TPointD& p : clicked.Plot)
        EXPECT_NEAR(p.X * p.X + p.Y * p.Y, 0.3125, 1e-6);

    // Against X nothing starts.
    Find<QLineEdit>(*form, "AxisXEdit")->setText("X");
    ASSERT_TRUE(form->ApplyAxesClick());
    form->PlotClicked(1, 1);
    form->WaitForRun();
    EXPECT_EQ(form->Data().Trajectories().size(), 2u);

    form->ClearClick();
    EXPECT_TRUE(form->Data().Trajectories().empty());
}

TEST_F(GraphFormFixture, PanelValuesAreUsedAndAWrongOneIsNamed)
{
    auto form = OpenOscillator();
    auto* values = Find<QTableWidget>(*form, "ValueGrid");
    auto* params = Find<QTableWidget>(*form, "ParamGrid");
    ASSERT_EQ(values->rowCount(), 2);
    // The value grid has a row per equation, the parameter grid a row per parameter used.
    ASSERT_EQ(params->rowCount(), 1);  // C1, the one parameter used
    values->item(0, 1)->setText("2");
    params->item(0, 1)->setText("4");
    Find<QLineEdit>(*form, "X1Edit")->setText("1");
    Run(*form);
    const TTrajectory& t = form->Data().Trajectories()[0];
    // The last row starts three numbers before the end.
    const std::size_t last = t.Rows.size() - 3;
    EXPECT_DOUBLE_EQ(t.Rows[last], 1.0);
    // With Y1(0) = 2, Y2(0) = 0 and C1 = 4 the frequency is 2, so at X1 = 1 Y1 is 2 cos 2.
    EXPECT_NEAR(t.Rows[last + 1], 2 * std::cos(2.0), 1e-6);  // Y1 = 2 cos(2X)

    // A value that does not parse is named in one box, and no run starts.
    Find<QLineEdit>(*form, "X0Edit")->setText("abc");
    form->RunClick();
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains("X0"));
    EXPECT_EQ(form->Data().Trajectories().size(), 1u);  // nothing was started
}

TEST_F(GraphFormFixture, ADomainErrorStopsWithAMessageAndKeepsThePoints)
{
    // Y1' = LN(1 - X): fine until X reaches 1.
    TDynSys sys;
    // LN(1-X) is defined only for X below 1, and the interval 0 to 2 passes through 1, so the run
    // must end with a domain error.
    ASSERT_EQ(ReadEqnBytes("Log\r\n1\r\nLN(1-X)\r\n0\r\n2\r\n0\r\n0\r\n", sys), rcOk);
    TGraphForm form(sys, "LOG.EQN", Cfg());
    Run(form);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    // The message names the equation and the X where it failed; more than 100 points computed
    // before it are kept.
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains("Y1'")) << dialogs_.Shown[0].Text.toStdString();
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains("X = "));
    ASSERT_EQ(form.Data().Trajectories().size(), 1u);
    EXPECT_GT(form.Data().Trajectories()[0].Plot.size(), 100u);
}

TEST_F(GraphFormFixture, PictureAndDataAreSaved)
{
    auto form = OpenOscillator();
    Run(*form);
    for (const char* name : {"osc.png", "osc.svg"}) {
        // ChooseNext sets the name the next file dialog answers with, so the save runs without a
        // real dialog.
        dialogs_.ChooseNext(QString::fromStdString((dir_ / name).string()));
        form->SavePictureClick();
        // More than a thousand bytes shows a picture was written, not an empty file.
        EXPECT_GT(std::filesystem::file_size(dir_ / name), 1000u) << name;
    }
    EXPECT_FALSE(QImage(QString::fromStdString((dir_ / "osc.png").string())).isNull());
    dialogs_.ChooseNext(QString::fromStdString((dir_ / "osc.csv").string()));
    form->SaveDataClick();
    std::ifstream csv(dir_ / "osc.csv");
    std::string header, first;
    std::getline(csv, header);
    std::getline(csv, first);
    EXPECT_EQ(header, "trajectory,X,Y1,Y2");
    // The first data row is the initial point: trajectory 1, X = 0, Y1 = 1, Y2 = 0, as read from
    // the file.
    EXPECT_EQ(first, "1,0,1,0");
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(GraphFormFixture, StartingReportsBadInputAndGoesOnWhereItCan)
{
    // A system that cannot be read: a box with the read result, no window.
    EXPECT_EQ(Open({"/NW", (dir_ / "NONE.EQN").string()}), nullptr);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Text, "NONE.EQN: файл не найден");
    EXPECT_EQ(Open({"/NW", Write("BAD.EQN", "T\r\n0\r\n")}), nullptr);
    EXPECT_TRUE(dialogs_.Shown.back().Text.endsWith("неверная структура файла"));
    EXPECT_EQ(Open({"/NW"}), nullptr);
    EXPECT_TRUE(dialogs_.Shown.back().Text.contains("SYSTEM.EQN"));

    // An unknown switch and a bad configuration: a warning each, then the window.
    dialogs_.Shown.clear();
    const std::string system = Write("OSC.EQN", Oscillator);
    const std::string cfg = Write("_default.cfg", "short");
    // Unlike a bad system, an unknown switch and an unreadable configuration are warned about one
    // box each, and the window still opens with defaults.
    auto form = Open({"/Q", "/C" + cfg, system});
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(dialogs_.Shown.size(), 2u);
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains("/Q"));
    EXPECT_TRUE(dialogs_.Shown[1].Text.contains("_default.cfg"));
    EXPECT_EQ(form->size(), QSize(1024, 724));  // the default mode of a 1280x1024 screen
}

TEST_F(GraphFormFixture, TheWindowHasTheSizeOfItsModeAndThePanelFitsIntoIt)
{
    const struct {
        int mode;
        QSize size;
    } modes[] = {{1, {640, 450}}, {2, {800, 564}}, {3, {1024, 724}}};
    for (const auto& m : modes) {
        auto form = OpenRobertson(Cfg(m.mode));
        form->show();
        // Processing events lets the shown window take its size and lay out before anything is
        // measured.
        QApplication::processEvents();
        EXPECT_EQ(form->size(), m.size) << "mode " << m.mode;
        // The buttons stay in the window; each table shows its three rows (the panel
        // scrolls to them where the window is low).
        for (const char* name : {"RunButton", "StopButton", "ClearButton"}) {
            const auto* button = Find<QPushButton>(*form, name);
            // The button's position is mapped into window coordinates so it can be checked against
            // the window's own rectangle.
            const QRect where(button->mapTo(form.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(form->rect().contains(where)) << name << " in mode " << m.mode;
        }
        for (const char* name : {"ValueGrid", "ParamGrid"}) {
            auto* grid = Find<QTableWidget>(*form, name);
            // Robertson has three equations and three parameters, so each table has three rows,
            // and its viewport must be at least three row heights tall.
            EXPECT_GE(grid->viewport()->height(), 3 * grid->verticalHeader()->sectionSize(0))
                << name << " in mode " << m.mode;
        }
    }
}

// The smallest window is the least the window shrinks to: below it the pages' controls (the
// orbit diagram's "Построить" and "Стоп" among them) would be cut off.
TEST_F(GraphFormFixture, TheWindowShrinksNoSmallerThanTheSmallestMode)
{
    auto form = OpenRobertson(Cfg(1));
    form->show();
    auto* pages = Find<QTabWidget>(*form, "Pages");
    // The orbit page is made current so that its buttons are the ones laid out and checked.
    pages->setCurrentWidget(Find<QWidget>(*form, "OrbitPage"));
    // A size below mode 1 is asked for, and the window keeps 640×450.
    form->resize(621, 355);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(640, 450));
    for (const char* name : {"OrbitRunButton", "OrbitStopButton"}) {
        const auto* button = Find<QPushButton>(*form, name);
        const QRect where(button->mapTo(form.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(form->rect().contains(where)) << name;
    }
}

// Tab leaves a table of the panel for the next control, Shift+Tab for the one before, whether a
// cell is being edited or not; the arrows walk the cells.
TEST_F(GraphFormFixture, TabLeavesTheTablesOfThePanel)
{
    auto form = OpenRobertson(Cfg(3));
    form->show();
    // The window must be active for keys sent to the focus widget to move focus.
    test::Activate(*form);
    auto* values = Find<QTableWidget>(*form, "ValueGrid");
    auto* params = Find<QTableWidget>(*form, "ParamGrid");
    auto* tolerance = Find<QLineEdit>(*form, "TolEdit");
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "on a cell");
        const auto enter = [&] {
            values->setFocus();
            // Cell (1,1) is in the value column of the second row.
            values->setCurrentCell(1, 1);
            if (editing)
                values->editItem(values->item(1, 1));
            QApplication::processEvents();
        };
        enter();
        // The key goes to whatever holds focus: while a cell is edited that is the editor, not the
        // table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), params);
        enter();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), tolerance);
    }
    values->setFocus();
    values->setCurrentCell(0, 1);
    // The Down arrow moves the current cell from row 0 to row 1 inside the table instead of
    // leaving it.
    QTest::keyClick(values, Qt::Key_Down);
    EXPECT_EQ(values->currentRow(), 1);
}

TEST_F(GraphFormFixture, ADoubleClickFitsTheDataAndStartsNoTrajectory)
{
    auto form = OpenOscillator();
    form->show();
    Run(*form);
    auto* view = Find<TPlotView>(*form, "PlotView");
    // Any point inside the plot area serves; the offset only keeps it off the exact centre.
    const QPoint at = view->Area().center().toPoint() + QPoint(20, 10);
    const int doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const auto trajectories = [&form] { return form->Data().Trajectories().size(); };

    // As a display delivers it: press, release, double click, release.
    QTest::keyClick(view, Qt::Key_Plus);
    // Plus is pressed first so that the view stops following the data; the double click must turn
    // following back on.
    ASSERT_FALSE(view->Following());
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &doubleClick);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    // Waiting past the double-click interval gives any held single-click action time to fire
    // before the trajectories are counted.
    QTest::qWait(doubleClickTime + 100);
    form->WaitForRun();
    EXPECT_TRUE(view->Following());
    EXPECT_EQ(trajectories(), 1u);

    // As the test library sends it.
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    QTest::qWait(doubleClickTime + 100);
    form->WaitForRun();
    EXPECT_TRUE(view->Following());
    EXPECT_EQ(trajectories(), 1u);

    // A single click starts one trajectory, once it cannot be a double click any more.
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    // Straight after the click no trajectory has started; it comes only after the double-click
    // interval has passed.
    EXPECT_EQ(trajectories(), 1u);
    QTest::qWait(doubleClickTime + 100);
    form->WaitForRun();
    ASSERT_EQ(trajectories(), 2u);
    EXPECT_TRUE(form->Data().Trajectories()[1].FromClick);
}

TEST_F(GraphFormFixture, StopAndEscapeEndADelayedDrawing)
{
    TGraphCfg cfg = Cfg();
    // With a delay the points are all computed first and then drawn in steps, so Stop and Escape
    // end only the drawing.
    cfg.Grf.GrfDelay = 99;
    auto form = OpenOscillator(cfg);
    form->show();
    test::Activate(*form);
    auto* view = Find<TPlotView>(*form, "PlotView");
    auto* run = Find<QPushButton>(*form, "RunButton");
    auto* stop = Find<QPushButton>(*form, "StopButton");
    const std::function<void()> ways[] = {
        [view] { QTest::keyClick(view, Qt::Key_Escape); },
        [stop] { QTest::mouseClick(stop, Qt::LeftButton); },
    };
    for (const auto& way : ways) {
        form->RunClick();
        form->WaitForRun();  // computed at once; drawn ten points every 99 ms
        // After 250 ms some of the roughly 628 points are drawn, but not all of them.
        QTest::qWait(250);
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_FALSE(run->isEnabled());
        way();
        EXPECT_TRUE(run->isEnabled());
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_FALSE(form->Busy());
        // The curve ends where the drawing stopped, in the data as on the screen.
        const TTrajectory& t = form->Data().Trajectories().back();
        const std::size_t drawn = t.Plot.size();
        EXPECT_LT(drawn, 600u);
        // The stored rows are cut to the drawn points, three numbers each, so the data and the
        // picture agree.
        EXPECT_EQ(t.Rows.size(), 3 * drawn);
        QTest::qWait(250);
        // A second wait shows the drawing really ended rather than paused.
        EXPECT_EQ(t.Plot.size(), drawn);
        // The status text is checked only when something was drawn.
        if (drawn > 0) {
            EXPECT_TRUE(form->statusBar()->currentMessage().contains("остановлено"))
                << form->statusBar()->currentMessage().toStdString();
        }
    }
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(GraphFormFixture, MethodAndToleranceComeFromTheFileAndAreUsed)
{
    auto form = OpenRobertson();
    auto* method = Find<QComboBox>(*form, "MethodBox");
    auto* tolerance = Find<QLineEdit>(*form, "TolEdit");
    ASSERT_EQ(method->count(), 3);
    // Index 2 and "1e-06" come from the file's $DFLT6 2 and $DFLT2 1E-6.
    EXPECT_EQ(method->currentIndex(), 2);
    EXPECT_EQ(tolerance->text(), "1e-06");

    // BDF takes the stiff system to the end of the long interval, Y1 + Y2 + Y3 kept at 1.
    method->setCurrentIndex(1);
    Run(*form);
    EXPECT_TRUE(dialogs_.Shown.empty());
    const TTrajectory& t = form->Data().Trajectories()[0];
    // Three equations make four numbers per row, so the last row starts four before the end.
    const std::size_t last = t.Rows.size() - 4;
    EXPECT_EQ(t.Rows[last], 400000);
    EXPECT_NEAR(t.Rows[last + 1] + t.Rows[last + 2] + t.Rows[last + 3], 1, 1e-5);

    // A loose tolerance gives a visibly coarser oscillation than a tight one. Every point shown
    // ends a step, so the points lie far apart here for the tolerance to set the steps.
    std::string sparse = Oscillator;
    // Replaces all 11 characters of "$DFLT3 0.01", putting the points 0.5 apart instead of 0.01.
    sparse.replace(sparse.find("$DFLT3 0.01"), 11, "$DFLT3 0.5");
    TDynSys sparseSys;
    ASSERT_EQ(ReadEqnBytes(sparse, sparseSys), rcOk);
    auto oscillator = std::make_unique<TGraphForm>(sparseSys, "OSC.EQN", Cfg());
    auto* oscTolerance = Find<QLineEdit>(*oscillator, "TolEdit");
    // The oscillator file sets $DFLT2 1E-9.
    EXPECT_EQ(oscTolerance->text(), "1e-09");
    const auto worstError = [&oscillator] {
        Run(*oscillator);
        const std::vector<double>& rows = oscillator->Data().Trajectories()[0].Rows;
        double worst = 0;
        for (std::size_t at = 0; at + 3 <= rows.size(); at += 3)
            worst = std::max(worst, std::abs(rows[at + 1] - std::cos(rows[at])));
        return worst;
    };
    oscTolerance->setText("1e-3");
    const double loose = worstError();
    oscTolerance->setText("1e-10");
    const double tight = worstError();
    EXPECT_LT(tight, 1e-7);
    // The loose run must be at least a hundred times worse than the tight one.
    EXPECT_GT(loose, 100 * tight);

    // A tolerance that is not a positive number is named, and nothing starts.
    for (const char* wrong : {"0", "-1e-6", "abc", ""}) {
        dialogs_.Shown.clear();
        oscTolerance->setText(wrong);
        oscillator->RunClick();
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << wrong;
        EXPECT_TRUE(dialogs_.Shown[0].Text.contains("Точность")) << wrong;
        EXPECT_FALSE(oscillator->Busy());
    }
}

// The integration as a background job: the curve grows while the run goes on, Stop ends it,
// and whatever the work throws ends the run with one message, the points kept.
TEST_F(GraphFormFixture, TheCurveGrowsWhileTheRunGoesOnAndItsFailureIsOneMessage)
{
    auto form = OpenOscillator();
    // Points on the unit circle, one a millisecond, until stopped or failing after `count`.
    const auto circle = [](std::size_t count) {
        // The factory ignores the system and hands back a run whose work pushes points through the
        // sink until the sink returns false or `count` points have been sent.
        return [count](const TDynSys&) {
            return TSolveRun(3, [count](const TPointSink& sink) {
                for (std::size_t k = 0;; ++k) {
                    if (k == count)
                        throw std::bad_alloc();
                    const double x = double(k);
                    const double y[] = {std::cos(x), std::sin(x)};
                    // The sink returning false is how a stop reaches the work; the work then ends
                    // with a stopped outcome.
                    if (!sink(x, y))
                        return MakeSolveOutcome(TSolveOutcome::soStopped, 0, x, "");
                    QThread::msleep(1);
                }
            });
        };
    };
    // size_t(-1) is never reached, so this run goes on until it is stopped.
    form->SetSolveFactory(circle(std::size_t(-1)));
    form->RunClick();
    const auto grown = [&form] {
        const auto& trajectories = form->Data().Trajectories();
        return trajectories.empty() ? 0 : trajectories[0].Plot.size();
    };
    // The ten-second deadline keeps the loop from hanging if no points arrive.
    const QDeadlineTimer deadline(10'000);
    while (grown() < 20 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(grown(), 20u);
    EXPECT_TRUE(form->Running()) << "the points came while it ran";
    form->StopClick();
    EXPECT_FALSE(form->Running());
    EXPECT_TRUE(form->statusBar()->currentMessage().contains("остановлено"))
        << form->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(dialogs_.Shown.empty());

    form->ClearClick();
    // Clearing first leaves the failing run as the only trajectory.
    form->SetSolveFactory(circle(3));
    Run(*form);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(),
              "Интегратор не может продолжить: недостаточно памяти, X = 2");
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(Find<QPushButton>(*form, "RunButton")->isEnabled());
    ASSERT_EQ(form->Data().Trajectories().size(), 1u);
    EXPECT_EQ(form->Data().Trajectories()[0].Plot.size(), 3u);
}
