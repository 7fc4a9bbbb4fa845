// The Poincaré section page of the graph window, offscreen: crossings against exact values and
// the library, stopping, the plane offered, the pictures and data saved, and the page fitting
// the narrowest window in both languages.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "graphformopen.h"
#include "klv/chaosrun.h"
#include "klv/graphunit.h"
#include "klv/plotpainter.h"
#include "klv/plotview.h"
#include "klv/sectionpage.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "sysdesc/textutil.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

// Y1'' = -Y1 from (1, 0): Y2 = -sin X rises through 0 at X = π, 3π, ... where Y1 = -1.
constexpr char Harmonic[] = "Harmonic\r\n2\r\nY2\r\n-Y1\r\n0\r\n40\r\n1\r\n0\r\n";
// Lorenz over a long interval: a run to stop.
constexpr char LongLorenz[] = "Lorenz\r\n3\r\n10*(Y2-Y1)\r\n28*Y1-Y2-Y1*Y3\r\nY1*Y2-8/3*Y3\r\n"
                              "0\r\n100000\r\n1\r\n1\r\n1\r\n";
// Lorenz over the interval of the catalogue's file.
constexpr char Lorenz[] = "Lorenz\r\n3\r\n10*(Y2-Y1)\r\n28*Y1-Y2-Y1*Y3\r\nY1*Y2-8/3*Y3\r\n"
                          "0\r\n100\r\n0\r\n1\r\n0\r\n";

class SectionFixture : public ::testing::Test {
protected:
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    QTemporaryDir dir_;
    TDynSys sys_;
    std::unique_ptr<TGraphForm> form_;
    TSectionPage* page_ = nullptr;

    void Open(const char* bytes, int mode = 3)
    {
        form_ = test::OpenGraphForm(bytes, sys_, "SECTION.EQN", {.Mode = mode, .Translate = true});
        ASSERT_NE(form_, nullptr);
        page_ = form_->findChild<TSectionPage*>("SectionPage");
        ASSERT_NE(page_, nullptr);
    }
    void ShowPage() { form_->findChild<QTabWidget*>("Pages")->setCurrentWidget(page_); }
    void Set(const char* name, const char* text)
    {
        form_->findChild<QLineEdit*>(name)->setText(QString::fromUtf8(text));
    }
    QString Text(const char* name) const { return form_->findChild<QLineEdit*>(name)->text(); }
    QComboBox* SectionBox() const { return form_->findChild<QComboBox*>("SectionBox"); }
    // The section's side as typed into the box, and its value.
    void SetSection(const char* expression, const char* value)
    {
        SectionBox()->setEditText(QString::fromUtf8(expression));
        Set("ValueEdit", value);
    }
    void Build()
    {
        form_->findChild<QPushButton*>("SectionStartButton")->click();
        page_->WaitForRun();
    }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
};

TEST_F(SectionFixture, HarmonicOscillatorCrossesAtExactPlaces)
{
    Open(Harmonic);
    ShowPage();
    SetSection("Y2", "0");
    Set("SkipEdit", "0");
    Set("SpanEdit", "40");
    form_->findChild<QComboBox*>("DirectionBox")->setCurrentIndex(0);  // up
    form_->findChild<QComboBox*>("AcrossBox")->setCurrentIndex(0);
    form_->findChild<QComboBox*>("UpBox")->setCurrentIndex(1);
    Build();
    ASSERT_TRUE(page_->Result().has_value());
    EXPECT_EQ(page_->Result()->Kind, TSectionRun::Done);
    // X = π, 3π, ..., 11π below 40.
    const std::vector<TSectionPoint>& points = page_->Points();
    ASSERT_EQ(points.size(), 6u);
    ASSERT_EQ(page_->Drawn().size(), 6u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(points[k].X, double(2 * k + 1) * std::numbers::pi, 1e-5);
        EXPECT_NEAR(points[k].Y[0], -1, 1e-5);
        EXPECT_NEAR(points[k].Y[1], 0, 1e-9);
        EXPECT_EQ(page_->Drawn()[k].X, points[k].Y[0]);
        EXPECT_EQ(page_->Drawn()[k].Y, points[k].Y[1]);
    }
    // The return map of Y1: the pairs of successive crossings.
    ASSERT_EQ(page_->ReturnPoints().size(), 5u);
    for (const TPointD& pair : page_->ReturnPoints()) {
        EXPECT_NEAR(pair.X, -1, 1e-5);
        EXPECT_NEAR(pair.Y, -1, 1e-5);
    }

    // The same as the library called here with the panel's integration.
    TIntegrator integ(*TCompiledSystem::Compile(sys_), FileIntegratorOptions(sys_));
    TSectionOptions options;
    options.Span = 40;
    options.Count = 10000;
    const std::vector<double> y0{sys_.Y0[1], sys_.Y0[2]};
    const TSectionRun direct =
        PoincareSection(integ, y0, *ParseSection("Y2=0", sys_, TCrossing::Up).Root, options);
    ASSERT_EQ(direct.Points.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(direct.Points[k].X, points[k].X);
        EXPECT_EQ(direct.Points[k].Y, points[k].Y);
    }

    // Both ways: the downward crossings at 2π, 4π, ... come in between.
    form_->findChild<QComboBox*>("DirectionBox")->setCurrentIndex(2);
    Build();
    ASSERT_EQ(page_->Points().size(), 12u);
    for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR(page_->Points()[k].X, double(k + 1) * std::numbers::pi, 1e-5);

    // Any expression in place of a variable: -Y2 rises where Y2 falls, at 2π, 4π, ..., 12π.
    form_->findChild<QComboBox*>("DirectionBox")->setCurrentIndex(0);
    SetSection("-Y2", "0");
    Build();
    ASSERT_EQ(page_->Points().size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(page_->Points()[k].X, double(2 * k + 2) * std::numbers::pi, 1e-5);
        EXPECT_NEAR(page_->Points()[k].Y[0], 1, 1e-5);
    }
}

TEST_F(SectionFixture, BadTextsAreRefusedAndARunStopsByButtonAndByMenu)
{
    Open(LongLorenz);
    ShowPage();
    const auto status = [this] { return form_->findChild<QLabel*>("SectionStatus")->text(); };
    const struct {
        const char *Expression, *Value, *Count;
    } refused[] = {
        {"Y3", "", "100"}, {"Y3=1", "27", "100"}, {"Y3+", "27", "100"},
        {"Y3", "27", "0"}, {"Y3", "27", "1.5"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.Expression) + "=" + r.Value + " " + r.Count);
        SetSection(r.Expression, r.Value);
        Set("CountEdit", r.Count);
        form_->findChild<QLabel*>("SectionStatus")->clear();
        form_->findChild<QPushButton*>("SectionStartButton")->click();
        EXPECT_FALSE(page_->Running());
        EXPECT_FALSE(status().isEmpty());
    }

    SetSection("Y3", "27");
    Set("CountEdit", "1000000");
    const std::function<void()> stops[] = {
        [this] { form_->findChild<QPushButton*>("SectionStopButton")->click(); },
        [this] { form_->findChild<QAction*>("AnalysisStopAction")->trigger(); },
    };
    for (const auto& stop : stops) {
        form_->findChild<QPushButton*>("SectionStartButton")->click();
        ASSERT_TRUE(page_->Running());
        stop();
        page_->WaitForRun();
        ASSERT_TRUE(page_->Result().has_value());
        EXPECT_EQ(page_->Result()->Kind, TSectionRun::Stopped);
        EXPECT_LT(page_->Result()->XReached, 1e5);
        EXPECT_EQ(page_->Points().size(), page_->Drawn().size());
        EXPECT_TRUE(status().contains("Остановлено"));
    }
    EXPECT_EQ(form_->findChild<QAction*>("AnalysisStopAction")->shortcut(),
              QKeySequence(Qt::SHIFT | Qt::Key_Escape));

    // A window that goes while a run goes on stops and joins it first (a sanitizer build sees
    // the worker write into a page already gone otherwise).
    form_->findChild<QPushButton*>("SectionStartButton")->click();
    ASSERT_TRUE(page_->Running());
    form_.reset();
}

TEST_F(SectionFixture, F9ShowsThePageWithAPlaneThroughTheMiddleOfTheTrajectoryShown)
{
    Open(Lorenz);
    form_->RunClick();
    form_->WaitForRun();
    auto* pages = form_->findChild<QTabWidget*>("Pages");
    ASSERT_NE(pages->currentWidget(), page_);
    QAction* action = form_->findChild<QAction*>("SectionAction");
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F9));
    action->trigger();
    EXPECT_EQ(pages->currentWidget(), page_);

    // A tenth of the interval is the transient; the plane cuts Y3's range after it near its
    // middle.
    EXPECT_EQ(Text("SkipEdit").toDouble(), 10);
    EXPECT_EQ(Text("SpanEdit").toDouble(), 90);
    const std::vector<double>& rows = form_->Data().Trajectories().at(0).Rows;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t at = 0; at + 4 <= rows.size(); at += 4)
        if (rows[at] >= 10) {
            lo = std::min(lo, rows[at + 3]);
            hi = std::max(hi, rows[at + 3]);
        }
    ASSERT_LT(lo, hi);
    ASSERT_EQ(SectionBox()->currentText(), "Y3");
    const QString section = Text("ValueEdit");
    const double value = section.toDouble();
    EXPECT_GT(value, lo + 0.45 * (hi - lo));
    EXPECT_LT(value, lo + 0.55 * (hi - lo));
    // It is crossed: the Lorenz attractor's wings go round it.
    Build();
    EXPECT_GT(page_->Points().size(), 20u);
    for (const TSectionPoint& point : page_->Points()) {
        EXPECT_GE(point.X, 10);
        EXPECT_NEAR(point.Y[2], value, 1e-6 * value);
    }

    // What was built with, or typed, stays when the page is shown again.
    Set("SpanEdit", "50");
    form_->findChild<QLineEdit*>("SpanEdit")->setModified(true);
    pages->setCurrentIndex(1);
    form_->findChild<QLineEdit*>("X1Edit")->setText("200");
    form_->RunClick();
    form_->WaitForRun();
    action->trigger();
    EXPECT_EQ(SectionBox()->currentText(), "Y3");
    EXPECT_EQ(Text("ValueEdit"), section);
    EXPECT_EQ(Text("SkipEdit").toDouble(), 10);
    EXPECT_EQ(Text("SpanEdit").toDouble(), 50);
}

TEST_F(SectionFixture, BothPlotsAreSavedAsPngAndSvgAndTheCrossingsAsCsv)
{
    Open(Harmonic);
    ShowPage();
    SetSection("Y2", "0");
    Set("SkipEdit", "0");
    Set("SpanEdit", "40");
    form_->findChild<QComboBox*>("DirectionBox")->setCurrentIndex(2);
    Build();
    ASSERT_EQ(page_->Points().size(), 12u);
    QApplication::processEvents();

    for (const char* name : {"sec.png", "sec.svg"}) {
        dialogs_.ChooseNext(dir_.filePath(name));
        form_->SavePictureClick();
    }
    dialogs_.ChooseNext(dir_.filePath("sec.csv"));
    form_->SaveDataClick();
    EXPECT_TRUE(dialogs_.Shown.empty());

    // The crossings (Y1 = ±1) as dots in the left plot, the return map's (±1, ∓1) in the
    // right one: both halves hold the line colour.
    const QImage png(dir_.filePath("sec.png"));
    ASSERT_EQ(png.size(), page_->PictureSize());
    const QRgb line = page_->SectionView()->Style().Line.rgb();
    const int split = page_->ReturnView()->geometry().left();
    int left = 0, right = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (png.pixel(x, y) == line)
                ++(x < split ? left : right);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);

    std::ifstream svgFile(Path("sec.svg"));
    std::stringstream svg;
    svg << svgFile.rdbuf();
    EXPECT_NE(svg.str().find("Y2=0"), std::string::npos);
    EXPECT_NE(svg.str().find("Y1(k+1)"), std::string::npos);

    // Every crossing a line, in numbers that read back exactly.
    std::ifstream csv(Path("sec.csv"));
    std::string text;
    std::getline(csv, text);
    EXPECT_EQ(text, "X,Y1,Y2");
    std::size_t rows = 0;
    for (; std::getline(csv, text); ++rows) {
        ASSERT_LT(rows, page_->Points().size());
        const TSectionPoint& point = page_->Points()[rows];
        std::stringstream fields(text);
        std::vector<double> values;
        for (std::string field; std::getline(fields, field, ',');)
            values.push_back(std::stod(field));
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[0], point.X);
        EXPECT_EQ(values[1], point.Y[0]);
        EXPECT_EQ(values[2], point.Y[1]);
    }
    EXPECT_EQ(rows, page_->Points().size());
}

// The page's controls show whole and apart, beside the side panel, in the narrowest window
// and the usual one, in both languages; the window keeps the size of its mode.
TEST_F(SectionFixture, ThePageFitsTheNarrowestWindowInBothLanguages)
{
    for (const bool english : {false, true}) {
        StartLocalisationFrom(english ? std::string(DOVEV_ENGLISH_LNG) : Path("missing.LNG"));
        for (const auto& [mode, size] : {std::pair{1, QSize(640, 450)}, {3, QSize(1024, 724)}}) {
            SCOPED_TRACE(std::string(english ? "en " : "ru ") + std::to_string(mode));
            Open(Lorenz, mode);
            ShowPage();
            QApplication::processEvents();
            EXPECT_EQ(form_->size(), size);
            std::vector<QWidget*> controls;
            for (QWidget* w : page_->findChildren<QWidget*>())
                if (w->isVisible() && w->parentWidget() == page_)
                    controls.push_back(w);
            ASSERT_GE(controls.size(), 18u);
            const QRect inside = page_->rect();
            for (QWidget* w : controls) {
                const std::string name =
                    w->objectName().isEmpty()
                        ? std::string(w->metaObject()->className()) + " " +
                              (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : "")
                                  .toStdString()
                        : w->objectName().toStdString();
                EXPECT_TRUE(inside.contains(w->geometry())) << name;
                if ((qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->wordWrap()) ||
                    qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w)) {
                    EXPECT_GE(w->width(), w->sizeHint().width()) << name;
                }
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
                for (QWidget* other : controls) {
                    if (other != w) {
                        EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                            << name << " " << other->objectName().toStdString();
                    }
                }
            }
            // Both plots keep room to show their points.
            for (TPlotView* plot : {page_->SectionView(), page_->ReturnView()}) {
                EXPECT_GE(plot->width(), 120);
                EXPECT_GE(plot->height(), 90);
            }
            form_.reset();
        }
    }
    StartLocalisationFrom(Path("missing.LNG"));
}

// The plots of the page are narrow in a small window: the tick labels thin out so that they
// stand apart, and only where they must.
TEST(PlotTicks, LabelsThinOutToStandApartInANarrowPlot)
{
    const QFontMetricsF fm{QFont()};
    const auto widest = [&fm](const TAxisTicks& ticks) {
        double w = 0;
        for (const std::string& label : ticks.Labels)
            w = std::max(w, fm.horizontalAdvance(QString::fromStdString(label)));
        return w;
    };
    for (const auto& [min, max] : {std::pair{-15.0, 15.0}, {0.001, 0.0105}, {-3e7, 2e7}}) {
        const TAxisTicks all = AxisTicks(min, max, 8);
        for (const double length : {60.0, 100.0, 170.0, 300.0, 2000.0}) {
            SCOPED_TRACE(std::to_string(min) + " " + std::to_string(length));
            // Neighbours are as far apart on the axis as the widest label is wide, or a line
            // high.
            const auto apart = [&](const TAxisTicks& ticks) {
                return ticks.Values.size() < 2
                           ? length
                           : (ticks.Values[1] - ticks.Values[0]) / (max - min) * length;
            };
            const TAxisTicks across = FittingTicks(min, max, 8, length, fm, true);
            ASSERT_GE(across.Values.size(), 1u);
            EXPECT_GE(apart(across), widest(across));
            const TAxisTicks up = FittingTicks(min, max, 8, length, fm, false);
            ASSERT_GE(up.Values.size(), 1u);
            EXPECT_GE(apart(up), fm.height());
            // Where there is room, all of them; the whole range of Lorenz's Y1 keeps -10, 0 and
            // 10 in the width of a plot in the narrowest window.
            if (min == -15.0 && length >= 100) {
                EXPECT_GE(across.Values.size(), 3u);
            }
            if (length >= 2000) {
                EXPECT_EQ(across.Values, all.Values);
                EXPECT_EQ(up.Values, all.Values);
            }
        }
    }
}

}  // namespace
