// The layers of a phase plane in the graph window, offscreen, against the analyses computed
// here on their own and against exact values.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <cmath>

#include "analysis/diffjacobian.h"
#include "graphcfg/grfsettings.h"
#include "graphformopen.h"
#include "klv/graphunit.h"
#include "klv/phasepanel.h"
#include "klv/plotview.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

// Van der Pol with mu = 1: an unstable focus at the origin inside a limit cycle.
constexpr char VanDerPol[] =
    "Van der Pol\r\n2\r\nY2\r\nC1*(1-Y1^2)*Y2-Y1\r\n0\r\n20\r\n2\r\n0\r\n1\r\n1\r\n";
// A damped double well: a saddle at the origin between stable foci at Y1 = ±1.
constexpr char DoubleWell[] = "Double well\r\n2\r\nY2\r\nC1*Y1-C2*Y1^3-C3*Y2\r\n0\r\n30\r\n0.1\r\n"
                              "0\r\n3\r\n1\r\n1\r\n0.25\r\n";
// Y' = A Y, A = [[1, 2], [2, 1]]: a saddle whose unstable manifold is Y2 = Y1 (eigenvalue 3)
// and whose stable one is Y2 = -Y1 (eigenvalue -1).
// Forced: Y2' depends on X.
constexpr char Forced[] = "Forced\r\n2\r\nY2\r\nCOS(X)-Y1\r\n0.5\r\n10\r\n0\r\n0\r\n";
constexpr char LinearSaddle[] = "Saddle\r\n2\r\nY1+2*Y2\r\n2*Y1+Y2\r\n0\r\n1\r\n0.1\r\n0\r\n0\r\n";

class PhaseFixture : public ::testing::Test {
protected:
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TDynSys sys_;
    std::unique_ptr<TGraphForm> form_;
    TPhasePanel* phase_ = nullptr;
    TPlotView* view_ = nullptr;

    void Open(const char* bytes)
    {
        form_ = test::OpenGraphForm(bytes, sys_, "PHASE.EQN");
        ASSERT_NE(form_, nullptr);
        phase_ = form_->findChild<TPhasePanel*>("PhasePanel");
        view_ = form_->findChild<TPlotView*>("PlotView");
        ASSERT_NE(phase_, nullptr);
        ASSERT_NE(view_, nullptr);
        form_->ShowGraphPage();
    }
    void Check(const char* name, bool on = true)
    {
        form_->findChild<QCheckBox*>(name)->setChecked(on);
    }
    // The layers of a view, once computed.
    const TPhaseLayers& LayersOf(const TView& view)
    {
        view_->SetView(view);
        form_->RefreshAnalysis();
        phase_->WaitForLayers();
        EXPECT_TRUE(phase_->Layers().has_value());
        return *phase_->Layers();
    }
    // The library's equilibria in the same box, computed here.
    TEquilibria Library(const TView& view)
    {
        std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys_);
        EXPECT_TRUE(compiled.has_value());
        return FindEquilibria(*compiled, ExactJacobian(sys_),
                              {{view.XMin, view.XMax}, {view.YMin, view.YMax}});
    }
};

TEST_F(PhaseFixture, VanDerPolShowsItsFieldNullclinesAndUnstableFocus)
{
    Open(VanDerPol);
    for (const char* name : {"FieldCheck", "NullclineCheck", "EquilibriumCheck"})
        Check(name);
    const TView view{-3, 3, -3, 3};
    const TPhaseLayers& layers = LayersOf(view);
    EXPECT_TRUE(layers.Problem.empty()) << layers.Problem;

    // The field: one vector per cell of the grid, each the right-hand side at its point.
    ASSERT_GE(layers.Field.size(), 16u);
    for (const TFieldVector& v : layers.Field) {
        EXPECT_TRUE(v.At.Yi > -3 && v.At.Yi < 3 && v.At.Yj > -3 && v.At.Yj < 3);
        EXPECT_DOUBLE_EQ(v.Di, v.At.Yj);
        EXPECT_NEAR(v.Dj, (1 - v.At.Yi * v.At.Yi) * v.At.Yj - v.At.Yi, 1e-12);
    }

    // Y1' = 0 is the line Y2 = 0; Y2' = 0 is Y2 = Y1 / (1 - Y1²), three branches that the
    // asymptotes Y1 = ±1 part: no segment may join them across.
    ASSERT_TRUE(layers.HasNullclines);
    EXPECT_EQ(layers.Nullclines[0].Branches.size(), 1u);
    EXPECT_EQ(layers.Nullclines[1].Branches.size(), 3u);
    for (const TPolyline& branch : layers.Nullclines[0].Branches)
        for (const TPlanePoint& p : branch.Points)
            EXPECT_NEAR(p.Yj, 0, 1e-9);
    for (const TPolyline& branch : layers.Nullclines[1].Branches) {
        const double side = branch.Points.front().Yi;
        for (const TPlanePoint& p : branch.Points) {
            EXPECT_NEAR((1 - p.Yi * p.Yi) * p.Yj - p.Yi, 0, 1e-6 * (1 + std::abs(p.Yj)));
            // A branch stays between its asymptotes.
            EXPECT_EQ(side < -1, p.Yi < -1);
            EXPECT_EQ(side > 1, p.Yi > 1);
        }
    }

    // One equilibrium, the unstable focus (1 ± i√3)/2 at the origin, as the library finds it.
    const TEquilibria library = Library(view);
    ASSERT_EQ(layers.Equilibria.size(), 1u);
    ASSERT_EQ(library.Points.size(), 1u);
    const TEquilibrium& focus = layers.Equilibria[0];
    EXPECT_EQ(focus.Type, TEquilibriumType::UnstableFocus);
    EXPECT_EQ(focus.Type, library.Points[0].Type);
    EXPECT_NEAR(focus.Y[0], 0, 1e-9);
    EXPECT_NEAR(focus.Y[1], 0, 1e-9);
    ASSERT_EQ(focus.Eigenvalues.size(), 2u);
    EXPECT_NEAR(focus.Eigenvalues[0].real(), 0.5, 1e-9);
    EXPECT_NEAR(std::abs(focus.Eigenvalues[0].imag()), std::sqrt(3.0) / 2, 1e-9);
    EXPECT_EQ(MarkerKindOf(focus.Type), TMarkerKind::Open);
    auto* table = form_->findChild<QTableWidget*>("EquilibriumTable");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 2)->text(), QString::fromUtf8("неустойчивый фокус"));

    // The plot's legend names each nullcline in its colour.
    const std::vector<TLegendEntry> legend{{"Y1' = 0", TPhasePanel::NullclineColour(0)},
                                           {"Y2' = 0", TPhasePanel::NullclineColour(1)}};
    EXPECT_EQ(view_->Style().Legend, legend);
    Check("NullclineCheck", false);
    phase_->WaitForLayers();
    EXPECT_TRUE(view_->Style().Legend.empty());
}

TEST_F(PhaseFixture, TheLinearSaddlesSeparatricesLieOnItsEigenvectorLines)
{
    Open(LinearSaddle);
    Check("EquilibriumCheck");
    Check("SeparatrixCheck");
    const TPhaseLayers& layers = LayersOf({-2, 2, -1, 1});
    ASSERT_EQ(layers.Equilibria.size(), 1u);
    EXPECT_EQ(layers.Equilibria[0].Type, TEquilibriumType::Saddle);
    EXPECT_EQ(MarkerKindOf(layers.Equilibria[0].Type), TMarkerKind::Cross);
    ASSERT_EQ(layers.Separatrices.size(), 4u);
    int stable = 0;
    for (const TPhaseLayers::TBranch& branch : layers.Separatrices) {
        stable += branch.Stable;
        const double sign = branch.Stable ? -1 : 1;
        ASSERT_GT(branch.Points.size(), 3u);
        double farthest = 0;
        for (const TPlanePoint& p : branch.Points) {
            EXPECT_NEAR(p.Yj - sign * p.Yi, 0, 1e-6 * (1 + std::abs(p.Yi)));
            farthest = std::max(farthest, std::abs(p.Yi));
        }
        // Each branch reaches beyond the view (Y2 leaves it first).
        EXPECT_GT(farthest, 1);
    }
    EXPECT_EQ(stable, 2);
    const std::vector<TLegendEntry> legend{
        {QString::fromUtf8("Устойчивые сепаратрисы"), TPhasePanel::SeparatrixColour(true)},
        {QString::fromUtf8("Неустойчивые сепаратрисы"), TPhasePanel::SeparatrixColour(false)}};
    EXPECT_EQ(view_->Style().Legend, legend);
}

// Curves started by a click keep well apart from the file's curve, whatever line colour the
// settings give it, and two curves in a row never share a colour.
TEST(TrajectoryColour, ClickedCurvesKeepApartFromTheLineColour)
{
    for (const TGrfColor& grf : GrfColors) {
        SCOPED_TRACE(std::string(grf.Text));
        const QColor line(grf.Red, grf.Green, grf.Blue);
        TTrajectory curve;
        EXPECT_EQ(TPhasePanel::TrajectoryColour(curve, line), line);
        curve.FromClick = true;
        for (int serial = 0; serial < 10; ++serial) {
            curve.Serial = serial;
            const QColor colour = TPhasePanel::TrajectoryColour(curve, line);
            EXPECT_GE(std::abs(colour.red() - line.red()) +
                          std::abs(colour.green() - line.green()) +
                          std::abs(colour.blue() - line.blue()),
                      180)
                << serial;
            curve.Serial = serial + 1;
            EXPECT_NE(TPhasePanel::TrajectoryColour(curve, line), colour) << serial;
        }
    }
}

TEST_F(PhaseFixture, TheDoubleWellsEquilibriaMatchTheLibraryAndAClickOnAMarkerShowsItsData)
{
    Open(DoubleWell);
    Check("EquilibriumCheck");
    const TView view{-2, 2, -1.5, 1.5};
    const TPhaseLayers& layers = LayersOf(view);
    const TEquilibria library = Library(view);
    ASSERT_EQ(layers.Equilibria.size(), 3u);
    ASSERT_EQ(library.Points.size(), 3u);
    const TEquilibriumType kinds[] = {TEquilibriumType::StableFocus, TEquilibriumType::Saddle,
                                      TEquilibriumType::StableFocus};
    const double at[] = {-1, 0, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(layers.Equilibria[k].Type, kinds[k]) << k;
        EXPECT_EQ(library.Points[k].Type, kinds[k]) << k;
        EXPECT_NEAR(layers.Equilibria[k].Y[0], at[k], 1e-9);
        EXPECT_NEAR(layers.Equilibria[k].Y[1], 0, 1e-9);
    }

    // The filled marker of the focus at (1, 0) is on the picture.
    QImage image(view_->size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        view_->Render(painter, image.rect());
    }
    const QPointF focus = view_->Map().ToPixel(1, 0);
    EXPECT_EQ(image.pixelColor(focus.toPoint()), QColor(255, 255, 0));

    // A click on it shows its data and starts nothing; a click beside the markers starts a
    // trajectory.
    form_->PlotClicked(1.0 + 2 * (view.XMax - view.XMin) / view_->Area().width(), 0);
    EXPECT_TRUE(form_->Data().Empty());
    const QString details = phase_->EquilibriumDetails();
    EXPECT_TRUE(details.contains("Y1 = 1")) << details.toStdString();
    EXPECT_TRUE(details.contains("-0.125+1.40868i")) << details.toStdString();  // (-1 ± i√127)/8
    EXPECT_TRUE(details.contains(QString::fromUtf8("устойчивый фокус")));
    EXPECT_EQ(form_->findChild<QTableWidget*>("EquilibriumTable")->currentRow(), 2);
    form_->PlotClicked(0.5, 0.5);
    form_->WaitForRun();
    EXPECT_EQ(form_->Data().Trajectories().size(), 1u);
}

TEST_F(PhaseFixture, ANewerRequestDropsTheOlderOneAndAParameterChangeIsTakenOnRefresh)
{
    Open(DoubleWell);
    Check("EquilibriumCheck");
    Check("SeparatrixCheck");
    // Every set of layers the window takes is recorded: the first request's three equilibria
    // must never show, whether its work ended before the second request or was stopped.
    std::vector<std::size_t> shown;
    QObject::connect(phase_, &TPhasePanel::LayersChanged, [&] {
        if (phase_->Layers())
            shown.push_back(phase_->Layers()->Equilibria.size());
    });
    phase_->WaitForLayers();  // of the check boxes' requests
    shown.clear();
    view_->SetView({-2, 2, -1.5, 1.5});
    form_->RefreshAnalysis();
    // The first work ends on its thread meanwhile, its result not yet taken by the window.
    QThread::msleep(500);
    const TPhaseLayers& layers = LayersOf({0.5, 1.5, -0.5, 0.5});
    EXPECT_EQ(shown, std::vector<std::size_t>{1});
    ASSERT_EQ(layers.Equilibria.size(), 1u);
    EXPECT_NEAR(layers.Equilibria[0].Y[0], 1, 1e-9);
    EXPECT_TRUE(layers.Separatrices.empty());

    // C1 = -1: a single well, one stable focus at the origin.
    auto* params = form_->findChild<QTableWidget*>("ParamGrid");
    ASSERT_EQ(params->item(0, 0)->text(), "C1");
    params->item(0, 1)->setText("-1");
    const TPhaseLayers& single = LayersOf({-2, 2, -1.5, 1.5});
    ASSERT_EQ(single.Equilibria.size(), 1u);
    EXPECT_NEAR(single.Equilibria[0].Y[0], 0, 1e-9);
    EXPECT_EQ(single.Equilibria[0].Type, TEquilibriumType::StableFocus);
}

TEST_F(PhaseFixture, StoppingTheAnalysesDropsTheLayersOnTheirWay)
{
    Open(DoubleWell);
    Check("EquilibriumCheck");
    Check("SeparatrixCheck");
    phase_->WaitForLayers();
    ASSERT_TRUE(phase_->Layers().has_value());
    // The new view holds one equilibrium: its layers would show as a change of count.
    const std::size_t before = phase_->Layers()->Equilibria.size();
    ASSERT_NE(before, 1u);
    int taken = 0;
    QObject::connect(phase_, &TPhasePanel::LayersChanged, [&] { ++taken; });
    view_->SetView({0.5, 1.5, -0.5, 0.5});
    form_->RefreshAnalysis();
    auto* stop = form_->findChild<QAction*>("AnalysisStopAction");
    ASSERT_NE(stop, nullptr);
    stop->trigger();
    // Whether its work ended before the stop or was cut short, nothing of it is taken.
    phase_->WaitForLayers();
    QCoreApplication::processEvents();
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(phase_->Layers()->Equilibria.size(), before);
    EXPECT_EQ(form_->findChild<QLabel*>("PhaseStatus")->text(), QString::fromUtf8("Остановлено"));
}

TEST_F(PhaseFixture, ClicksStartForwardAndBackwardCurvesWithALegendAndOneIsRemoved)
{
    Open(LinearSaddle);
    Check("BackwardCheck");
    form_->PlotClicked(0.5, 0.25);
    form_->WaitForRun();  // the forward half
    form_->WaitForRun();  // the backward half it started
    const auto& curves = form_->Data().Trajectories();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_FALSE(curves[0].Backward);
    EXPECT_TRUE(curves[1].Backward);
    for (const TTrajectory& curve : curves) {
        EXPECT_DOUBLE_EQ(curve.Rows[1], 0.5);
        EXPECT_DOUBLE_EQ(curve.Rows[2], 0.25);
    }
    const std::size_t width = 3;
    EXPECT_GT(curves[0].Rows[curves[0].Rows.size() - width], 0.99);   // X ran to X1 = 1
    EXPECT_LT(curves[1].Rows[curves[1].Rows.size() - width], -0.99);  // and back to -1
    const QColor line = view_->Style().Line;
    EXPECT_NE(TPhasePanel::TrajectoryColour(curves[0], line),
              TPhasePanel::TrajectoryColour(curves[1], line));
    auto* legend = form_->findChild<QListWidget*>("TrajectoryList");
    // The fields of a typed start are named by the plane's variables.
    EXPECT_EQ(form_->findChild<QLabel*>("StartILabel")->text(), "Y1 =");
    EXPECT_EQ(form_->findChild<QLabel*>("StartJLabel")->text(), "Y2 =");
    ASSERT_EQ(legend->count(), 2);
    EXPECT_TRUE(legend->item(1)->text().contains(QString::fromUtf8("назад")));

    // The typed start, forward only now.
    Check("BackwardCheck", false);
    form_->findChild<QLineEdit*>("StartIEdit")->setText("-0.75");
    form_->findChild<QLineEdit*>("StartJEdit")->setText("0.125");
    form_->findChild<QPushButton*>("StartButton")->click();
    form_->WaitForRun();
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_DOUBLE_EQ(curves[2].Rows[1], -0.75);
    EXPECT_DOUBLE_EQ(curves[2].Rows[2], 0.125);
    ASSERT_EQ(legend->count(), 3);

    // Removing the first leaves the other two, in their colours.
    const int serials[] = {curves[1].Serial, curves[2].Serial};
    legend->setCurrentRow(0);
    form_->findChild<QPushButton*>("RemoveButton")->click();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].Serial, serials[0]);
    EXPECT_EQ(curves[1].Serial, serials[1]);
    EXPECT_EQ(legend->count(), 2);
}

// On axes that are no phase plane (X on one of them) a layer ticked says at once, in the status
// line, why nothing is drawn; on a phase plane it says nothing there.
TEST_F(PhaseFixture, ALayerOnAxesThatAreNoPhasePlaneIsToldInTheStatusLine)
{
    Open(Forced);
    auto* axisX = form_->findChild<QLineEdit*>("AxisXEdit");
    for (const bool plane : {false, true}) {
        axisX->setText(plane ? "Y1" : "X");
        ASSERT_TRUE(form_->ApplyAxesClick());
        for (const char* name :
             {"FieldCheck", "NullclineCheck", "EquilibriumCheck", "SeparatrixCheck"}) {
            SCOPED_TRACE(std::string(name) + (plane ? " on Y1" : " on X"));
            form_->statusBar()->clearMessage();
            Check(name);
            const QString said = form_->statusBar()->currentMessage();
            if (plane)
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            else
                EXPECT_EQ(said, form_->findChild<QLabel*>("PhaseStatus")->text());
            EXPECT_EQ(said.contains(QString::fromUtf8("фазовой плоскости")), !plane);
            Check(name, false);
        }
    }
}

TEST_F(PhaseFixture, TheFieldOfANonAutonomousSystemIsTakenAtTheChosenX)
{
    Open(Forced);
    Check("FieldCheck");
    Check("NullclineCheck");
    auto* xEdit = form_->findChild<QLineEdit*>("FieldXEdit");
    for (const double x : {0.5, 2.0}) {  // empty: X0 = 0.5; then a typed one
        xEdit->setText(x == 0.5 ? "" : "2");
        const TPhaseLayers& layers = LayersOf({-2, 2, -2, 2});
        ASSERT_FALSE(layers.Field.empty());
        for (const TFieldVector& v : layers.Field)
            EXPECT_NEAR(v.Dj, std::cos(x) - v.At.Yi, 1e-12) << x;
        // Y2' = 0 is the vertical line Y1 = cos(X).
        ASSERT_EQ(layers.Nullclines[1].Branches.size(), 1u);
        for (const TPlanePoint& p : layers.Nullclines[1].Branches[0].Points)
            EXPECT_NEAR(p.Yi, std::cos(x), 1e-9) << x;
    }
    // A text that is no number is named, and the layers stay those of X = 2.
    xEdit->setText("2,5");
    form_->RefreshAnalysis();
    phase_->WaitForLayers();
    EXPECT_TRUE(form_->findChild<QLabel*>("PhaseStatus")->text().contains("2,5"));
    EXPECT_NEAR(phase_->Layers()->Field[0].Dj, std::cos(2.0) - phase_->Layers()->Field[0].At.Yi,
                1e-12);
}

}  // namespace
