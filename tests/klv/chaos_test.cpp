// The kind of the attracting set and the Lyapunov spectrum in the graph window, offscreen:
// against exact values and against the library called here with the same settings.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>

#include "graphformopen.h"
#include "klv/chaospanel.h"
#include "klv/chaosrun.h"
#include "klv/graphunit.h"
#include "klv/livevalues.h"
#include "solver/jacobian.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

// Y1'' = -4 Y1: a centre whose every orbit has the period 2π/2.
constexpr char Centre[] = "Centre\r\n2\r\nY2\r\n-4*Y1\r\n0\r\n20\r\n1\r\n0\r\n";
// Y1'' = -2 Y1 - 3 Y1': a stable node with the eigenvalues -1 and -2.
constexpr char Damped[] = "Damped\r\n2\r\nY2\r\n-2*Y1-3*Y2\r\n0\r\n200\r\n1\r\n0\r\n";
// Lorenz over a long interval: a run to stop.
constexpr char Lorenz[] = "Lorenz\r\n3\r\n10*(Y2-Y1)\r\n28*Y1-Y2-Y1*Y3\r\nY1*Y2-8/3*Y3\r\n"
                          "0\r\n100000\r\n1\r\n1\r\n1\r\n";

class ChaosFixture : public ::testing::Test {
protected:
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TDynSys sys_;
    std::unique_ptr<TGraphForm> form_;
    TChaosPanel* chaos_ = nullptr;

    void Open(const char* bytes)
    {
        form_ = test::OpenGraphForm(bytes, sys_, "CHAOS.EQN");
        ASSERT_NE(form_, nullptr);
        chaos_ = form_->findChild<TChaosPanel*>("ChaosPanel");
        ASSERT_NE(chaos_, nullptr);
    }
    QString Label(const char* name) const { return form_->findChild<QLabel*>(name)->text(); }
    std::vector<double> Y0() const { return {sys_.Y0.begin(), sys_.Y0.begin() + sys_.EqCount}; }
};

TEST_F(ChaosFixture, AttractorAfterARunMatchesExactValuesAndTheLibrary)
{
    const struct {
        const char* Bytes;
        TAttractor::TKind Kind;
        double Period;  // exact, when periodic
    } cases[] = {
        {Centre, TAttractor::Periodic, std::numbers::pi},
        {Damped, TAttractor::FixedPoint, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes);
        Open(c.Bytes);
        // A run of the panel's values asks for the kind of the set by itself.
        form_->RunClick();
        form_->WaitForRun();
        chaos_->WaitForJobs();
        ASSERT_TRUE(chaos_->Attractor().has_value());
        const TAttractor& shown = *chaos_->Attractor();
        ASSERT_EQ(shown.Kind, c.Kind) << Label("AttractorLabel").toStdString();

        std::string error;
        const std::optional<TPeriodOptions> options = WindowPeriodOptions(sys_, error);
        ASSERT_TRUE(options.has_value());
        const TAttractor direct = AttractingSet(*TCompiledSystem::Compile(sys_), Y0(), *options);
        EXPECT_EQ(shown.Period, direct.Period);
        EXPECT_EQ(shown.Point, direct.Point);
        if (c.Kind == TAttractor::Periodic) {
            EXPECT_NEAR(shown.Period, c.Period, std::max(shown.PeriodError, 1e-8));
            EXPECT_TRUE(Label("AttractorLabel").contains("3.14159"));
        } else {
            for (const double y : shown.Point)
                EXPECT_NEAR(y, 0, 1e-6);
        }
    }
}

// A slider move clears what was found for the old values and, once the curve of the new ones
// has run, finds the set again: Y1'' = -C1 Y1 has the period 2π/√C1.
TEST_F(ChaosFixture, ASliderMoveFindsTheSetAgainForTheNewValues)
{
    Open("Centre\r\n2\r\nY2\r\n-C1*Y1\r\n0\r\n20\r\n1\r\n0\r\n1\r\n4\r\n");
    form_->RunClick();
    form_->WaitForRun();
    chaos_->WaitForJobs();
    ASSERT_TRUE(chaos_->Attractor().has_value());
    EXPECT_NEAR(chaos_->Attractor()->Period, std::numbers::pi,
                std::max(chaos_->Attractor()->PeriodError, 1e-8));

    form_->findChild<QSlider*>("SliderC1")->setValue(900);
    EXPECT_FALSE(chaos_->Attractor().has_value());
    EXPECT_TRUE(Label("AttractorLabel").isEmpty()) << Label("AttractorLabel").toStdString();
    form_->WaitForRun();
    chaos_->WaitForJobs();
    const double c = SliderValue(DefaultRange(4), 900);
    ASSERT_TRUE(chaos_->Attractor().has_value());
    ASSERT_EQ(chaos_->Attractor()->Kind, TAttractor::Periodic);
    EXPECT_NEAR(chaos_->Attractor()->Period, 2 * std::numbers::pi / std::sqrt(c),
                std::max(chaos_->Attractor()->PeriodError, 1e-8));
}

TEST_F(ChaosFixture, SpectrumOfADampedLinearSystemIsItsEigenvalues)
{
    Open(Damped);
    form_->findChild<QPushButton*>("SpectrumButton")->click();
    chaos_->WaitForJobs();
    ASSERT_TRUE(chaos_->Spectrum().has_value());
    const TLyapunovSpectrum& shown = *chaos_->Spectrum();
    ASSERT_EQ(shown.Kind, TLyapunovSpectrum::Done);
    ASSERT_EQ(shown.Exponents.size(), 2u);
    // The transient start of the tangent vectors fades as 1/T: 180 time units leave well
    // under a hundredth.
    EXPECT_NEAR(shown.Exponents[0], -1, 0.01);
    EXPECT_NEAR(shown.Exponents[1], -2, 0.01);
    EXPECT_NEAR(shown.Sum, -3, 0.01);  // the divergence, the trace

    std::string error;
    const std::optional<TSpectrumOptions> options = WindowSpectrumOptions(sys_, error);
    ASSERT_TRUE(options.has_value());
    const TLyapunovSpectrum direct =
        LyapunovSpectrum(*TCompiledSystem::Compile(sys_), *CompileJacobian(sys_), Y0(), *options);
    EXPECT_EQ(shown.Exponents, direct.Exponents);
    EXPECT_EQ(shown.Errors, direct.Errors);
    EXPECT_EQ(shown.Dimension, direct.Dimension);

    // The convergence page: a curve per exponent through the running estimates, ending at the
    // result.
    const auto* page = form_->findChild<TSpectrumPage*>("SpectrumView");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->Curves().size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        ASSERT_EQ(page->Curves()[k].size(), shown.History.size());
        EXPECT_EQ(page->Curves()[k].back().Y, shown.Exponents[k]);
    }
    const QString text = Label("SpectrumLabel");
    EXPECT_TRUE(text.contains(QString::number(shown.Exponents[1], 'g', 6))) << text.toStdString();

    // The page reads alone: axis titles, and a legend that names each curve's colour with the
    // value the panel shows for it.
    EXPECT_EQ(page->Style().TitleX, "X");
    EXPECT_FALSE(page->Style().TitleY.isEmpty());
    ASSERT_EQ(page->Style().Legend.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const TLegendEntry& entry = page->Style().Legend[k];
        EXPECT_TRUE(text.contains(entry.Text)) << entry.Text.toStdString();
        EXPECT_TRUE(entry.Text.startsWith(QString::fromUtf8("λ%1 = ").arg(k + 1)));
        EXPECT_EQ(entry.Colour, TSpectrumPage::CurveColour(k, 2));
    }

    // Its data are the running estimates, each number as it was computed.
    QTemporaryDir dir;
    dialogs_.ChooseNext(dir.filePath("spectrum.csv"));
    form_->SaveDataClick();
    EXPECT_TRUE(dialogs_.Shown.empty());
    QFile file(dir.filePath("spectrum.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(shown.History.size() + 1));
    EXPECT_EQ(lines[0], QString::fromUtf8("X,λ1,λ2"));
    const QStringList last = lines.back().split(',');
    ASSERT_EQ(last.size(), 3);
    EXPECT_EQ(last[0].toDouble(), shown.History.back().X);
    EXPECT_EQ(last[1].toDouble(), shown.Exponents[0]);
    EXPECT_EQ(last[2].toDouble(), shown.Exponents[1]);
}

// However many exponents, no two curves share a colour (the plain six for up to six).
TEST(SpectrumPage, NoTwoCurvesShareAColour)
{
    for (std::size_t count = 1; count <= 25; ++count) {
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = 0; j < i; ++j) {
                const QColor a = TSpectrumPage::CurveColour(i, count);
                const QColor b = TSpectrumPage::CurveColour(j, count);
                const int apart = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                  std::abs(a.blue() - b.blue());
                EXPECT_GE(apart, 30) << count << ": " << i << " and " << j;
            }
    }
}

TEST_F(ChaosFixture, StopEndsALongSpectrum)
{
    Open(Lorenz);
    auto* stop = form_->findChild<QPushButton*>("ChaosStopButton");
    EXPECT_FALSE(stop->isEnabled());
    form_->findChild<QPushButton*>("SpectrumButton")->click();
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(chaos_->Busy());
    stop->click();
    chaos_->WaitForJobs();
    EXPECT_FALSE(chaos_->Busy());
    ASSERT_TRUE(chaos_->Spectrum().has_value());
    EXPECT_EQ(chaos_->Spectrum()->Kind, TLyapunovSpectrum::Stopped);
    EXPECT_LT(chaos_->Spectrum()->X, 1e5);
    EXPECT_FALSE(stop->isEnabled());
}

}  // namespace
