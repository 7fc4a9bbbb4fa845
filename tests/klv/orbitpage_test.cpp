// The orbit diagram page of the graph window, offscreen: that it delivers and draws what the
// library computes, stops, refuses a bad section, names a failing value, saves its points and
// fits into the smallest window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "analysis/orbitdiagram.h"
#include "distinct.h"
#include "graphformopen.h"
#include "klv/graphunit.h"
#include "klv/orbitpage.h"
#include "solver/integrate.h"
#include "ui/scripteddialogs.h"

using namespace dovev;
using test::DistinctValues;

namespace {

// Rössler's system, a = b = 0.2, c = 5.7, over 0 .. 700: a transient of 400 leaves 300 to look at.
constexpr char Rossler[] = "Rossler\r\n3\r\n-Y2-Y3\r\nY1+C1*Y2\r\nC2+Y3*(Y1-C3)\r\n0\r\n700\r\n"
                           "1\r\n1\r\n1\r\n3\r\n0.2\r\n0.2\r\n5.7\r\n";
// Lorenz over a very long interval, asking for every crossing: a sweep that runs for hours.
constexpr char Lorenz[] = "Lorenz\r\n3\r\n10*(Y2-Y1)\r\nC1*Y1-Y2-Y1*Y3\r\nY1*Y2-8/3*Y3\r\n"
                          "0\r\n1E6\r\n1\r\n1\r\n1\r\n1\r\n28\r\n";
// Y1' = C1 * Y1^2 from 1 blows up at X = 1/C1, within the interval for C1 = 1; Y2 = X.
constexpr char BlowUp[] = "Blow-up\r\n2\r\nC1*Y1^2\r\n1\r\n0\r\n10\r\n1\r\n0\r\n1\r\n0.5\r\n";

class OrbitPageFixture : public ::testing::Test {
protected:
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TDynSys sys_;
    std::unique_ptr<TGraphForm> form_;
    TOrbitPage* page_ = nullptr;

    void Open(const char* bytes, int mode = 4)
    {
        form_ = test::OpenGraphForm(bytes, sys_, "ORBIT.EQN", {.Mode = mode});
        ASSERT_NE(form_, nullptr);
        page_ = form_->findChild<TOrbitPage*>("OrbitPage");
        ASSERT_NE(page_, nullptr);
    }
    template <class T>
    T* Find(const char* name) const
    {
        T* widget = form_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The page's fields for a sweep of C<parameter> over `from` .. `to`.
    void Sweep(const QString& parameter, const QString& from, const QString& to, int steps)
    {
        Find<QComboBox>("OrbitParamBox")->setCurrentText(parameter);
        Find<QLineEdit>("OrbitFromEdit")->setText(from);
        Find<QLineEdit>("OrbitToEdit")->setText(to);
        Find<QSpinBox>("OrbitStepsBox")->setValue(steps);
    }
    QString Status() const { return Find<QLabel>("OrbitStatus")->text(); }
};

}  // namespace

// Rössler's maxima of Y1 over c = 2.5 .. 3.5: one value at 2.5, two at 3.5 (the doubling near
// 2.83 between them). The page's columns are the library's, called here with the same options,
// and every one of their points is drawn as a dot at the value (or its logarithm).
TEST_F(OrbitPageFixture, RosslerColumnsAreTheLibrarysAndAllAreDrawn)
{
    const struct {
        int threads;
        bool follow, log;
    } cases[] = {{2, false, false}, {1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.threads << " threads, follow " << c.follow << ", log " << c.log);
        Open(Rossler);
        Sweep("C3", "2.5", "3.5", 3);
        Find<QComboBox>("OrbitKindBox")->setCurrentIndex(0);  // maxima
        Find<QComboBox>("OrbitVariableBox")->setCurrentIndex(0);
        Find<QLineEdit>("OrbitTransientEdit")->setText("400");
        Find<QSpinBox>("OrbitCountBox")->setValue(6);
        Find<QSpinBox>("OrbitThreadsBox")->setValue(c.threads);
        Find<QCheckBox>("OrbitFollowCheck")->setChecked(c.follow);
        Find<QCheckBox>("OrbitLogCheck")->setChecked(c.log);
        Find<QPushButton>("OrbitRunButton")->click();
        EXPECT_TRUE(page_->Busy());
        page_->WaitForRun();
        ASSERT_FALSE(page_->Busy());
        EXPECT_TRUE(dialogs_.Shown.empty());

        TOrbitOptions options;
        options.Sweep = {.Parameter = 3,
                         .From = 2.5,
                         .To = 3.5,
                         .Steps = 3,
                         .Scale = c.log ? TSweepScale::Log : TSweepScale::Linear};
        options.Run = {.X0 = 0, .Skip = 400, .Span = 300, .Count = 6};
        options.Y0 = {1, 1, 1};
        options.Continue = c.follow;
        options.Threads = c.threads;
        const TSolveOptions solve = DefaultSolveOptions(sys_);
        options.Integrator.Method = solve.Method;
        options.Integrator.RelTol = solve.RelTol;
        options.Integrator.InitialStep = solve.InitialStep;
        const TOrbitDiagram direct =
            OrbitDiagram(*TCompiledSystem::Compile(sys_), *MaximaSection(sys_, 1), options);
        ASSERT_EQ(direct.Columns.size(), 3u);

        const std::vector<TOrbitColumn>& shown = page_->Columns();
        ASSERT_EQ(shown.size(), 3u);
        std::size_t points = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].Index, int(i));
            EXPECT_EQ(shown[i].Value, direct.Columns[i].Value);
            ASSERT_EQ(shown[i].Run.Points.size(), 6u) << "column " << i;
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_EQ(shown[i].Run.Points[k].Y, direct.Columns[i].Run.Points[k].Y);
            points += shown[i].Run.Points.size();
        }
        const auto peaks = [&shown](std::size_t i) {
            std::vector<double> y1;
            for (const TSectionPoint& p : shown[i].Run.Points)
                y1.push_back(p.Y[0]);
            return y1;
        };
        EXPECT_EQ(DistinctValues(peaks(0), 1e-4), 1);
        EXPECT_EQ(DistinctValues(peaks(2), 1e-4), 2);

        // Every point is a dot at its column, and each dot is drawn on the picture.
        const std::vector<TPointD>& dots = page_->Dots();
        ASSERT_EQ(dots.size(), points);
        std::set<double> columnsDrawn;
        for (const TPointD& dot : dots)
            columnsDrawn.insert(dot.X);
        std::set<double> expected;
        for (const TOrbitColumn& column : shown)
            expected.insert(c.log ? std::log10(column.Value) : column.Value);
        EXPECT_EQ(columnsDrawn, expected);
        TPlotView* view = page_->View();
        QImage image(view->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view->Render(painter, image.rect());
        painter.end();
        const TPlotMap map = view->Map();
        const QRgb line = view->Style().Line.rgb();
        for (const TPointD& dot : dots) {
            const QPoint at = map.ToPixel(dot.X, dot.Y).toPoint();
            bool lit = false;
            for (int dy = -1; dy <= 1 && !lit; ++dy)
                for (int dx = -1; dx <= 1 && !lit; ++dx)
                    lit = image.pixel(at + QPoint(dx, dy)) == line;
            EXPECT_TRUE(lit) << dot.X << ", " << dot.Y;
        }
        EXPECT_TRUE(Status().contains(QString::fromUtf8("Значений: 3"))) << Status().toStdString();
    }
}

// The horizontal axis is the requested range (its logarithms for a logarithmic sweep) from the
// start, while the first columns come and once all are done, however the sweep runs, so that
// the columns appear in place; the vertical axis still fits the dots. A fit to the data (Home,
// a double click) keeps the range.
TEST_F(OrbitPageFixture, TheHorizontalAxisIsTheRequestedRangeFromTheStart)
{
    const struct {
        const char *from, *to;
        bool log;
        double lo, hi;
    } cases[] = {
        {"2.5", "3.5", false, 2.5, 3.5},
        {"3.5", "2.5", false, 2.5, 3.5},  // a sweep downwards
        {"0.5", "4", true, std::log10(0.5), std::log10(4.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " .. " << c.to << (c.log ? " log" : ""));
        Open(Rossler);
        Sweep("C3", c.from, c.to, 12);
        Find<QLineEdit>("OrbitTransientEdit")->setText("400");
        Find<QSpinBox>("OrbitCountBox")->setValue(6);
        Find<QSpinBox>("OrbitThreadsBox")->setValue(1);
        Find<QCheckBox>("OrbitLogCheck")->setChecked(c.log);
        Find<QPushButton>("OrbitRunButton")->click();
        ASSERT_TRUE(page_->Busy());
        const auto expectRange = [&](const char* when) {
            SCOPED_TRACE(when);
            const TView view = page_->View()->View();
            EXPECT_EQ(view.XMin, c.lo);
            EXPECT_EQ(view.XMax, c.hi);
        };
        expectRange("at the start");
        const QDeadlineTimer deadline(60'000);
        while (page_->Busy() && page_->Columns().empty() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(page_->Columns().empty());
        expectRange("with the first columns");
        page_->WaitForRun();
        ASSERT_EQ(page_->Columns().size(), 12u);
        expectRange("at the end");
        double yLo = INFINITY, yHi = -INFINITY;
        for (const TPointD& dot : page_->Dots()) {
            yLo = std::min(yLo, dot.Y);
            yHi = std::max(yHi, dot.Y);
        }
        const TView view = page_->View()->View();
        EXPECT_LT(view.YMin, yLo);
        EXPECT_GT(view.YMax, yHi);
        EXPECT_GT(view.YMin, yLo - (yHi - yLo));
        page_->View()->FitToData();
        expectRange("after a fit to the data");
    }
}

// The page's stop, and the menu's stop of every analysis (Shift+Esc), end a sweep that would
// run for hours, leaving the columns done.
TEST_F(OrbitPageFixture, StopEndsALongSweep)
{
    for (const char* stop : {"OrbitStopButton", "AnalysisStopAction"}) {
        SCOPED_TRACE(stop);
        Open(Lorenz);
        Sweep("C1", "20", "30", 1000);
        Find<QComboBox>("OrbitKindBox")->setCurrentIndex(1);
        Find<QLineEdit>("OrbitSectionEdit")->setText("Y3=27");
        Find<QLineEdit>("OrbitTransientEdit")->setText("0");
        Find<QSpinBox>("OrbitCountBox")->setValue(1'000'000);
        Find<QPushButton>("OrbitRunButton")->click();
        ASSERT_TRUE(page_->Busy());
        EXPECT_TRUE(Find<QPushButton>("OrbitStopButton")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>("OrbitRunButton")->isEnabled());
        if (auto* button = form_->findChild<QPushButton*>(stop))
            button->click();
        else
            Find<QAction>(stop)->trigger();
        page_->WaitForRun();
        EXPECT_FALSE(page_->Busy());
        EXPECT_LT(page_->Columns().size(), 1000u);
        EXPECT_TRUE(Status().startsWith(QString::fromUtf8("Остановлено")))
            << Status().toStdString();
        EXPECT_TRUE(Find<QPushButton>("OrbitRunButton")->isEnabled());
    }
}

// A section that is no expression, or no equation, is refused with a message; nothing runs and
// the cursor goes to the section.
TEST_F(OrbitPageFixture, ABadSectionGivesAMessageNotARun)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Y1+=2", "Сечение: "},
        {"Y1+Y2", "ВЫРАЖЕНИЕ=ЗНАЧЕНИЕ"},
        {"Y7=0", "Сечение: "},
    };
    Open(Rossler);
    Find<QComboBox>("OrbitKindBox")->setCurrentIndex(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs_.Shown.clear();
        Find<QLineEdit>("OrbitSectionEdit")->setText(QString::fromUtf8(c.text));
        Find<QPushButton>("OrbitRunButton")->click();
        EXPECT_FALSE(page_->Busy());
        EXPECT_TRUE(page_->Columns().empty());
        ASSERT_EQ(dialogs_.Shown.size(), 1u);
        EXPECT_TRUE(dialogs_.Shown[0].Text.contains(QString::fromUtf8(c.message)))
            << dialogs_.Shown[0].Text.toStdString();
    }
    // The other fields are checked as well; an end that is no number is named by its field.
    Find<QComboBox>("OrbitKindBox")->setCurrentIndex(0);
    for (const char* name : {"OrbitFromEdit", "OrbitToEdit"}) {
        dialogs_.Shown.clear();
        auto* edit = Find<QLineEdit>(name);
        const QString kept = edit->text();
        edit->setText("1,5");
        Find<QPushButton>("OrbitRunButton")->click();
        EXPECT_FALSE(page_->Busy());
        ASSERT_EQ(dialogs_.Shown.size(), 1u);
        const QString field =
            QString::fromUtf8(edit == Find<QLineEdit>("OrbitFromEdit") ? "от" : "до");
        EXPECT_TRUE(dialogs_.Shown[0].Text.endsWith(": " + field + " = \"1,5\""))
            << dialogs_.Shown[0].Text.toStdString();
        edit->setText(kept);
    }
    dialogs_.Shown.clear();
    Find<QLineEdit>("OrbitTransientEdit")->setText("800");  // beyond X1
    Find<QPushButton>("OrbitRunButton")->click();
    EXPECT_FALSE(page_->Busy());
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains(QString::fromUtf8("Переходный участок")));
    dialogs_.Shown.clear();
    Find<QLineEdit>("OrbitTransientEdit")->setText("100");
    Find<QCheckBox>("OrbitLogCheck")->setChecked(true);
    Find<QLineEdit>("OrbitFromEdit")->setText("-1");
    Find<QPushButton>("OrbitRunButton")->click();
    EXPECT_FALSE(page_->Busy());
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(dialogs_.Shown[0].Text.contains(QString::fromUtf8("логарифмической")));
}

// A value whose integration fails is named in the status line; the others are done and drawn.
TEST_F(OrbitPageFixture, AFailingValueIsNamedAndTheOthersGoOn)
{
    Open(BlowUp);
    Sweep("C1", "0", "1", 2);
    Find<QComboBox>("OrbitKindBox")->setCurrentIndex(1);
    Find<QLineEdit>("OrbitSectionEdit")->setText("Y2=5");
    Find<QComboBox>("OrbitVariableBox")->setCurrentIndex(1);  // Y2 against C1
    Find<QLineEdit>("OrbitTransientEdit")->setText("0");
    Find<QPushButton>("OrbitRunButton")->click();
    page_->WaitForRun();
    ASSERT_EQ(page_->Columns().size(), 2u);
    EXPECT_EQ(page_->Columns()[0].Run.Kind, TSectionRun::Done);
    EXPECT_EQ(page_->Columns()[1].Run.Kind, TSectionRun::Failed);
    ASSERT_EQ(page_->Dots().size(), 1u);  // C1 = 0: Y2 = X crosses 5 at 5
    EXPECT_EQ(page_->Dots()[0].X, 0);
    EXPECT_NEAR(page_->Dots()[0].Y, 5, 1e-6);
    EXPECT_TRUE(Status().contains("C1 = 1: ")) << Status().toStdString();
    EXPECT_TRUE(dialogs_.Shown.empty());
}

// The points are saved with the command line's columns: the parameter, X and Y1..Yn of each
// crossing, in sweep order.
TEST_F(OrbitPageFixture, SavesThePointsAsTheCommandLinePrintsThem)
{
    Open(Rossler);
    Sweep("C3", "2.5", "3.5", 2);
    Find<QLineEdit>("OrbitTransientEdit")->setText("400");
    Find<QSpinBox>("OrbitCountBox")->setValue(3);
    Find<QPushButton>("OrbitRunButton")->click();
    page_->WaitForRun();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("orbits.csv").toStdString();
    dialogs_.ChooseNext(QString::fromStdString(path));
    Find<QTabWidget>("Pages")->setCurrentWidget(page_);
    Find<QAction>("SaveDataAction")->trigger();  // the file menu saves the page shown
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "C3,X,Y1,Y2,Y3");
    for (int row = 0; row < 6; ++row) {
        const TOrbitColumn& column = page_->Columns()[std::size_t(row / 3)];
        const TSectionPoint& point = column.Run.Points[std::size_t(row % 3)];
        const QStringList cells = lines[row + 1].split(',');
        ASSERT_EQ(cells.size(), 5);
        EXPECT_EQ(cells[0].toDouble(), column.Value);
        EXPECT_EQ(cells[1].toDouble(), point.X);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(cells[2 + k].toDouble(), point.Y[std::size_t(k)]);
    }
}

// In the smallest window (640x450) the page keeps the window's size, wraps its controls and
// cuts none of them off, for maxima and for a section; Ctrl+F9 shows it.
TEST_F(OrbitPageFixture, FitsTheSmallestWindow)
{
    Open(Rossler, 1);
    QApplication::processEvents();
    Find<QAction>("OrbitAction")->trigger();
    EXPECT_EQ(Find<QAction>("OrbitAction")->shortcut(), QKeySequence("Ctrl+F9"));
    EXPECT_EQ(Find<QTabWidget>("Pages")->currentWidget(), page_);
    for (const int kind : {0, 1}) {
        Find<QComboBox>("OrbitKindBox")->setCurrentIndex(kind);
        QApplication::processEvents();
        EXPECT_EQ(form_->size(), QSize(640, 450)) << "kind " << kind;
        const QRect inside = page_->rect();
        TPlotView* view = page_->View();
        const QRect plot(view->mapTo(page_, QPoint(0, 0)), view->size());
        std::vector<const char*> names{"OrbitParamBox",    "OrbitFromEdit",      "OrbitToEdit",
                                       "OrbitStepsBox",    "OrbitLogCheck",      "OrbitKindBox",
                                       "OrbitVariableBox", "OrbitTransientEdit", "OrbitCountBox",
                                       "OrbitFollowCheck", "OrbitThreadsBox",    "OrbitRunButton",
                                       "OrbitStopButton",  "OrbitStatus"};
        if (kind == 1)
            names.insert(names.end(), {"OrbitSectionEdit", "OrbitDirectionBox"});
        else
            EXPECT_FALSE(Find<QWidget>("OrbitSectionEdit")->isVisibleTo(page_));
        for (const char* name : names) {
            QWidget* control = Find<QWidget>(name);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->isVisibleTo(page_)) << name << " kind " << kind;
            // Whole, and clear of the plot (a layout short of room lets them overlap).
            const QRect where(control->mapTo(page_, QPoint(0, 0)), control->size());
            EXPECT_TRUE(inside.contains(where)) << name << " kind " << kind;
            EXPECT_FALSE(where.intersects(plot)) << name << " kind " << kind;
        }
        EXPECT_GE(page_->View()->height(), 150) << "kind " << kind;
    }
}
