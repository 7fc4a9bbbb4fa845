// The sliders of the graph window, offscreen: a move integrates again with the new value, a
// stale run is dropped, reset returns to the file, and the values go back into the file only
// when the file can hold them exactly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <semaphore>

#include "activation.h"
#include "graphcfg/grfsettings.h"
#include "graphformopen.h"
#include "klv/graphunit.h"
#include "klv/livevalues.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

// Y1'' = -C1*Y1 from Y1 = 1, Y2 = 0: Y1 = a cos(wx), Y2 = -a w sin(wx) with w = sqrt(C1).
constexpr char Oscillator[] =
    "Oscillator\r\n2\r\nY2\r\n-C1*Y1\r\n 0.00000000000000E+000\r\n 6.28318530717959E+000\r\n"
    " 1.00000000000000E+000\r\n 0.00000000000000E+000\r\n9\r\n 1.00000000000000E+000\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n#a note\r\n"
    "$DFLT1  1.00000000000000E-003\r\n$DFLT2  1.00000000000000E-010\r\n"
    "$DFLT3  1.00000000000000E-002\r\n$DFLT4 Y1\r\n$DFLT5 Y2\r\n$DFLT6 0\r\n";

class ParamSlidersFixture : public ::testing::Test {
protected:
    std::filesystem::path dir_ =
        std::filesystem::temp_directory_path() /
        ("dovev-klv-sliders-" + std::to_string(QCoreApplication::applicationPid()));
    std::string path_ = (dir_ / "OSC.EQN").string();
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    std::unique_ptr<TGraphForm> form_;

    void SetUp() override
    {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::ofstream(path_, std::ios::binary) << Oscillator;
        TDynSys sys;
        std::uint8_t code = 0;
        ReadEqnFile(path_, sys, code);
        ASSERT_EQ(code, rcOk);
        TGrfSettings grf;
        SetDefaultGrf(grf, 1280, 1024);
        grf.GrfMode = 1;
        form_ = std::make_unique<TGraphForm>(sys, path_, GraphCfgOf(grf));
    }
    void TearDown() override
    {
        form_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::string FileBytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    template <class T>
    T* Find(const char* name)
    {
        T* widget = form_->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The largest distance of the curve from the exact solution with amplitude `a` and C1 = `c`.
    double ErrorAgainstExact(double a, double c) const
    {
        const auto& trajectories = form_->Data().Trajectories();
        if (trajectories.size() != 1 || trajectories[0].Rows.size() < 300)
            return INFINITY;
        const std::vector<double>& rows = trajectories[0].Rows;
        const double w = std::sqrt(c);
        double worst = 0;
        for (std::size_t at = 0; at + 2 < rows.size(); at += 3) {
            const double x = rows[at];
            worst = std::max({worst, std::fabs(rows[at + 1] - a * std::cos(w * x)),
                              std::fabs(rows[at + 2] + a * w * std::sin(w * x))});
        }
        return worst;
    }
    std::string ParamCell()
    {
        return Find<QTableWidget>("ParamGrid")->item(0, 1)->text().toStdString();
    }
};

}  // namespace

TEST_F(ParamSlidersFixture, AMoveIntegratesAgainWithTheNewValue)
{
    form_->show();
    form_->RunClick();
    form_->WaitForRun();
    ASSERT_LT(ErrorAgainstExact(1, 1), 1e-6);
    std::vector<TDynSys> changed;  // what the window tells the layers drawn from the values
    QObject::connect(form_.get(), &TGraphForm::ParametersChanged,
                     [&changed](const TDynSys& sys) { changed.push_back(sys); });

    // By the mouse's way (a new slider value), by the keyboard, by a typed value.
    auto* c1 = Find<QSlider>("SliderC1");
    const TSliderRange range = DefaultRange(1);
    c1->setValue(900);
    form_->WaitForRun();
    const double moved = SliderValue(range, 900);
    EXPECT_EQ(form_->Current().C[1], moved);
    EXPECT_EQ(ParamCell(), "1.4");  // the panel's table follows, for the next run
    EXPECT_EQ(Find<QLineEdit>("SliderValueC1")->text(), "1.4");
    EXPECT_LT(ErrorAgainstExact(1, moved), 1e-6);
    EXPECT_GT(ErrorAgainstExact(1, 1), 0.1);  // really another curve

    test::Activate(*form_);
    c1->setFocus();
    QTest::keyClick(c1, Qt::Key_Left);
    form_->WaitForRun();
    EXPECT_EQ(form_->Current().C[1], SliderValue(range, 899));
    EXPECT_LT(ErrorAgainstExact(1, SliderValue(range, 899)), 1e-6);

    auto* y1 = Find<QLineEdit>("SliderValueY1");
    y1->setText("2.5");
    emit y1->editingFinished();
    form_->WaitForRun();
    EXPECT_EQ(form_->Current().Y0[1], 2.5);
    EXPECT_LT(ErrorAgainstExact(2.5, SliderValue(range, 899)), 1e-6);
    // Beyond the range: the range takes it in.
    EXPECT_EQ(Find<QLineEdit>("SliderHiY1")->text(), "2.5");
    EXPECT_EQ(Find<QSlider>("SliderY1")->value(), SliderSteps);

    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.back().Y0[1], 2.5);

    // A run from the panel's table moves the sliders to what the table holds.
    Find<QTableWidget>("ParamGrid")->item(0, 1)->setText("0.75");
    form_->RunClick();
    form_->WaitForRun();
    EXPECT_EQ(Find<QLineEdit>("SliderValueC1")->text(), "0.75");
    EXPECT_EQ(c1->value(), SliderPosition(range, 0.75));
}

// A curve started by a click (and its backward half) is integrated again with the new value,
// from the same start, after the file's own curve.
TEST_F(ParamSlidersFixture, AMoveIntegratesTheClickedCurvesAgainToo)
{
    form_->show();
    form_->RunClick();
    form_->WaitForRun();
    form_->findChild<QCheckBox*>("BackwardCheck")->setChecked(true);
    form_->StartTrajectory(0.5, 0);
    form_->WaitForRun();
    ASSERT_EQ(form_->Data().Trajectories().size(), 3u);

    Find<QSlider>("SliderC1")->setValue(900);
    form_->WaitForRun();
    const double c = SliderValue(DefaultRange(1), 900), w = std::sqrt(c);
    const auto& curves = form_->Data().Trajectories();
    ASSERT_EQ(curves.size(), 3u);
    struct Expected {
        double amplitude;
        bool fromClick, backward;
    };
    const Expected expected[] = {{1, false, false}, {0.5, true, false}, {0.5, true, true}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(curves[k].FromClick, expected[k].fromClick) << k;
        EXPECT_EQ(curves[k].Backward, expected[k].backward) << k;
        const std::vector<double>& rows = curves[k].Rows;
        ASSERT_GT(rows.size(), 300u) << k;
        EXPECT_NEAR(std::fabs(rows[rows.size() - 3]), 2 * std::acos(-1.0), 1e-9) << k;
        double worst = 0;
        for (std::size_t at = 0; at + 2 < rows.size(); at += 3)
            worst = std::max(
                worst, std::fabs(rows[at + 1] - expected[k].amplitude * std::cos(w * rows[at])));
        EXPECT_LT(worst, 1e-6) << k;
    }
}

// Moves that come faster than one integration, each while a clicked curve is being run again
// and has no point yet: every clicked curve is run again from its own start with the newest
// value. A stop leaves those not run yet for the next change, and a reset brings them back.
TEST_F(ParamSlidersFixture, ClickedCurvesSurviveMovesFasterThanOneIntegration)
{
    // Each run gives five points, its C1 in X and its start in Y1, Y2. The `target`-th clicked
    // curve run after a move waits for the gate and then goes on until it is stopped.
    std::counting_semaphore<> gate(0);
    int target = 0, clickedRuns = 0;
    // Whatever fails below, no run is left waiting when the window goes.
    const std::unique_ptr<void, std::function<void(void*)>> opened(&gate, [&](void*) {
        target = 0;
        gate.release();
    });
    form_->SetSolveFactory([&](const TDynSys& sys) {
        const double c = sys.C[1], y1 = sys.Y0[1], y2 = sys.Y0[2];
        const bool clicked = !(y1 == 1 && y2 == 0);
        const bool gated = clicked && ++clickedRuns == target;
        return TSolveRun(3, [&gate, c, y1, y2, gated](const TPointSink& sink) {
            if (gated)
                gate.acquire();
            for (int k = 0; gated || k < 5; ++k) {
                const double y[] = {y1, y2};
                if (!sink(c, y))
                    return MakeSolveOutcome(TSolveOutcome::soStopped, 0, c, "");
            }
            return TSolveOutcome{};
        });
    });
    const std::vector<std::vector<double>> starts{{1, 0},     {0.1, 0.5}, {0.2, 0.5},
                                                  {0.3, 0.5}, {0.4, 0.5}, {0.5, 0.5}};
    form_->show();
    form_->RunClick();
    form_->WaitForRun();
    for (std::size_t k = 1; k < starts.size(); ++k) {
        form_->StartTrajectory(starts[k][0], starts[k][1]);
        form_->WaitForRun();
    }
    const auto curvesAre = [&](std::size_t count, double c) {
        const auto& curves = form_->Data().Trajectories();
        ASSERT_EQ(curves.size(), count);
        for (std::size_t k = 0; k < count; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(curves[k].FromClick, k > 0);
            EXPECT_EQ(curves[k].Start, starts[k]);
            ASSERT_EQ(curves[k].Rows.size(), 15u);
            for (std::size_t at = 0; at < 15; at += 3)
                EXPECT_EQ(std::vector<double>(&curves[k].Rows[at], &curves[k].Rows[at + 3]),
                          (std::vector<double>{c, starts[k][0], starts[k][1]}));
        }
    };
    curvesAre(6, 1);
    auto* c1 = Find<QSlider>("SliderC1");
    const auto waitForTheGate = [&] {
        const QDeadlineTimer deadline(10'000);
        while (clickedRuns < target && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_EQ(clickedRuns, target);
    };
    // Each move finds another clicked curve started and waiting.
    target = 1;
    clickedRuns = 0;
    c1->setValue(300);
    for (int move = 1; move <= 10; ++move) {
        waitForTheGate();
        target = move < 10 ? 1 + move % 5 : 0;
        clickedRuns = 0;
        c1->setValue(300 + 10 * move);
        gate.release();
    }
    form_->WaitForRun();
    curvesAre(6, SliderValue(DefaultRange(1), 400));

    // Stopped while the third clicked curve runs: the last two wait for the next change.
    target = 3;
    clickedRuns = 0;
    c1->setValue(700);
    waitForTheGate();
    gate.release();
    form_->StopClick();
    EXPECT_EQ(form_->Data().Trajectories().size(), 4u);
    target = 0;
    QTest::mouseClick(Find<QPushButton>("ResetValuesButton"), Qt::LeftButton);
    form_->WaitForRun();
    curvesAre(6, 1);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

// A system that fails after a move says so in the status line, not in a box that would stop
// the hand, and the clicked curves are run again all the same.
TEST(ParamSliders, AFailureAfterAMoveIsToldInTheStatusLine)
{
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    TDynSys sys;
    // Y1' = sqrt(Y2) with Y2 = Y2(0) - X: the root leaves the reals at X = Y2(0).
    auto form =
        test::OpenGraphForm("Root\r\n2\r\nSQRT(Y2)\r\n-1\r\n0\r\n5\r\n0\r\n1\r\n", sys, "ROOT.EQN");
    ASSERT_NE(form, nullptr);
    form->RunClick();
    form->WaitForRun();
    form->StartTrajectory(0, 3);
    form->WaitForRun();
    ASSERT_EQ(dialogs.Shown.size(), 2u);  // a run and a click of one's own are answered in a box
    dialogs.Shown.clear();

    form->findChild<QSlider*>("SliderY2")->setValue(SliderSteps);  // Y2(0) = 1.5
    form->WaitForRun();
    EXPECT_TRUE(dialogs.Shown.empty());
    // The first failure, the file's own curve's, on the step where Y2 = 1.5 - X turned negative.
    const QString status = form->statusBar()->currentMessage();
    ASSERT_TRUE(status.contains(", X = ")) << status.toStdString();
    EXPECT_NEAR(status.section(", X = ", -1).toDouble(), 1.5, 1e-3) << status.toStdString();
    const auto& curves = form->Data().Trajectories();
    ASSERT_EQ(curves.size(), 2u);
    const double ends[] = {1.5, 3};  // each ran up to where its root leaves the reals
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<double>& rows = curves[k].Rows;
        ASSERT_GE(rows.size(), 3u) << k;
        EXPECT_NEAR(rows[rows.size() - 3], ends[k], 0.01) << k;
    }
}

// The wheel that scrolls the panel passes over sliders: only one with the focus takes it.
TEST_F(ParamSlidersFixture, TheWheelMovesOnlyASliderWithTheFocus)
{
    form_->show();
    test::Activate(*form_);
    auto* c1 = Find<QSlider>("SliderC1");
    const int before = c1->value();
    const auto wheel = [c1] {
        const QPointF at = QPointF(c1->rect().center());
        QWheelEvent event(at, c1->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c1, &event);
    };
    Find<QLineEdit>("SliderValueY1")->setFocus();
    wheel();
    EXPECT_EQ(c1->value(), before);
    EXPECT_EQ(form_->Current().C[1], 1);
    c1->setFocus();
    wheel();
    form_->WaitForRun();
    EXPECT_NE(c1->value(), before);
    EXPECT_EQ(form_->Current().C[1], SliderValue(DefaultRange(1), c1->value()));
}

TEST_F(ParamSlidersFixture, AStaleRunIsDroppedAndOnlyTheNewestValuesRunAfterIt)
{
    // A run of C1 = 1.2 goes on until stopped, one point a millisecond; any other ends after
    // five points. Every point carries its C1 in Y1.
    std::vector<double> started;
    form_->SetSolveFactory([&started](const TDynSys& sys) {
        started.push_back(sys.C[1]);
        const double c = sys.C[1];
        return TSolveRun(3, [c](const TPointSink& sink) {
            for (int k = 0;; ++k) {
                const double y[] = {c, 0};
                if (!sink(k, y))
                    return MakeSolveOutcome(TSolveOutcome::soStopped, 0, k, "");
                if (c != 1.2 && k == 4)
                    return TSolveOutcome{};
                QThread::msleep(1);
            }
        });
    });
    auto* c1 = Find<QSlider>("SliderC1");
    const TSliderRange range = DefaultRange(1);
    ASSERT_EQ(SliderValue(range, 700), 1.2);
    c1->setValue(700);
    const QDeadlineTimer deadline(10'000);
    while ((form_->Data().Empty() || form_->Data().Trajectories().back().Rows.empty()) &&
           !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(form_->Running());
    c1->setValue(800);  // stops the stale run
    c1->setValue(850);  // only this one runs after it
    QTest::qWait(50);   // the stale run's last batches come and are dropped
    form_->WaitForRun();

    EXPECT_EQ(started, (std::vector<double>{1.2, SliderValue(range, 850)}));
    ASSERT_EQ(form_->Data().Trajectories().size(), 1u);
    const std::vector<double>& rows = form_->Data().Trajectories().back().Rows;
    ASSERT_EQ(rows.size(), 15u);
    for (std::size_t at = 0; at < rows.size(); at += 3)
        EXPECT_EQ(rows[at + 1], SliderValue(range, 850));
    EXPECT_FALSE(form_->Busy());
    EXPECT_TRUE(dialogs_.Shown.empty());  // a dropped run says nothing
}

TEST_F(ParamSlidersFixture, ResetReturnsToTheFilesValues)
{
    Find<QSlider>("SliderC1")->setValue(100);
    Find<QLineEdit>("SliderLoY1")->setText("-5");
    emit Find<QLineEdit>("SliderLoY1")->editingFinished();
    Find<QSlider>("SliderY1")->setValue(0);
    form_->WaitForRun();
    ASSERT_EQ(form_->Current().Y0[1], -5);

    QTest::mouseClick(Find<QPushButton>("ResetValuesButton"), Qt::LeftButton);
    form_->WaitForRun();
    EXPECT_EQ(form_->Current().C[1], 1);
    EXPECT_EQ(form_->Current().Y0[1], 1);
    EXPECT_EQ(ParamCell(), "1");
    EXPECT_EQ(Find<QLineEdit>("SliderLoY1")->text(), "0.5");  // the default range again
    EXPECT_LT(ErrorAgainstExact(1, 1), 1e-6);
}

TEST_F(ParamSlidersFixture, TheValuesGoIntoTheFileAfterAYesAndReadBackAsShown)
{
    const std::string before = FileBytes();
    Find<QSlider>("SliderC1")->setValue(900);
    Find<QSlider>("SliderY2")->setValue(250);
    form_->WaitForRun();
    auto* save = Find<QPushButton>("SaveValuesButton");

    form_->statusBar()->clearMessage();
    dialogs_.AnswerNext(mrNo);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_NE(dialogs_.Shown[0].Text.toStdString().find("OSC.EQN"), std::string::npos);
    EXPECT_EQ(FileBytes(), before);

    EXPECT_TRUE(form_->statusBar()->currentMessage().isEmpty());  // a no writes nothing
    dialogs_.AnswerNext(mrYes);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(dialogs_.Shown.size(), 2u);
    EXPECT_EQ(form_->statusBar()->currentMessage(),
              QString::fromUtf8("Значения записаны в файл OSC.EQN"));
    TDynSys back;
    std::uint8_t code = 0;
    ReadEqnFile(path_, back, code);
    ASSERT_EQ(code, rcOk);
    EXPECT_EQ(back.C[1], 1.4);
    EXPECT_EQ(back.Y0[2], -0.5);
    EXPECT_EQ(back.C[1], std::stod(Find<QLineEdit>("SliderValueC1")->text().toStdString()));
    EXPECT_EQ(back.Y0[2], std::stod(Find<QLineEdit>("SliderValueY2")->text().toStdString()));
    // Everything else as it was: the bytes with the two lines put back are the old ones.
    std::string after = FileBytes();
    after.replace(after.find("-5.00000000000000E-001"), 22, " 0.00000000000000E+000");
    after.replace(after.find(" 1.40000000000000E+000"), 22, " 1.00000000000000E+000");
    EXPECT_EQ(after, before);

    // A reset now returns to what the file holds.
    QTest::mouseClick(Find<QPushButton>("ResetValuesButton"), Qt::LeftButton);
    form_->WaitForRun();
    EXPECT_EQ(form_->Current().C[1], 1.4);
}

TEST_F(ParamSlidersFixture, AValueTheFileCannotHoldIsRefusedAndTheFileStays)
{
    const std::string before = FileBytes();
    auto* c1 = Find<QLineEdit>("SliderValueC1");
    c1->setText("1.23456789012345678");
    emit c1->editingFinished();
    form_->WaitForRun();
    ASSERT_EQ(form_->Current().C[1], 1.23456789012345678);  // it is integrated with all the same

    QTest::mouseClick(Find<QPushButton>("SaveValuesButton"), Qt::LeftButton);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);  // the refusal, not a question first
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    EXPECT_NE(dialogs_.Shown[0].Text.toStdString().find("C1 = 1.2345678901234567"),
              std::string::npos)
        << dialogs_.Shown[0].Text.toStdString();
    EXPECT_EQ(FileBytes(), before);

    // A text that is no number is refused where it was typed, and the value stays.
    c1->setText("1,5");
    emit c1->editingFinished();
    EXPECT_EQ(c1->text(), "1.2345678901234567");
    EXPECT_TRUE(Find<QLabel>("SliderErrorLabel")->isVisibleTo(form_.get()));
}
