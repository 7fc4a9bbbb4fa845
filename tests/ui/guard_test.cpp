/*
 * Checks Guarded, which wraps a slot so that an exception it throws ends in one error box, and
 * GuardedCall, which gives the empty result when its call throws. Also checks TModalForm, whose
 * set-up runs on every showing and whose every way out finishes with mrCancel. BusyDialogs runs a
 * callback while a box is up, so a test can repeat the failing command from inside the box and
 * check that no second box opens.
 */
#include "ui/guard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

#include "ui/modalform.h"
#include "ui/scripteddialogs.h"

namespace {

using namespace dovev;

// A seam whose box, while it is up, lets something else happen, as a timer or a paint would.
class BusyDialogs : public TScriptedDialogs {
public:
    // Runs before the base call records the box, so whatever it triggers happens while this box is
    // up.
    std::function<void()> WhileShowing;
    int ShowMessageBox(const TMessageBox& box) override
    {
        if (WhileShowing)
            WhileShowing();
        return TScriptedDialogs::ShowMessageBox(box);
    }
};

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The button is both sender and context, so the connection ends with it. Each click counts
        // a run and then throws.
        QObject::connect(&button_, &QPushButton::clicked, &button_, Guarded([this] {
            ++runs_;
            throw std::runtime_error("broken file");
        }));
    }
    BusyDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    QPushButton button_;
    int runs_ = 0;
};

TEST_F(GuardTest, ACommandThatThrowsEndsWithOneErrorBoxAndTheWindowGoesOn)
{
    button_.click();
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    EXPECT_EQ(dialogs_.Shown[0].Text, "broken file");
    // Nothing is left over from the first failure, so the second one gets a box of its own.
    button_.click();  // the same command again: it runs, and fails with its own box
    EXPECT_EQ(runs_, 2);
    EXPECT_EQ(dialogs_.Shown.size(), 2u);
}

TEST_F(GuardTest, ARepeatOfTheFailureWhileItsBoxIsUpOpensNoOther)
{
    // The click from inside the box runs the command again while the first box is still up.
    dialogs_.WhileShowing = [this] { button_.click(); };
    button_.click();
    EXPECT_EQ(runs_, 2) << "the repeat ran";
    EXPECT_EQ(dialogs_.Shown.size(), 1u) << "but showed no second box";
}

TEST(GuardedCallTest, AFailedCallGivesTheEmptyResult)
{
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    EXPECT_TRUE(GuardedCall([] { return true; }));
    // A throw gives false, the empty bool, and one box.
    EXPECT_FALSE(GuardedCall([]() -> bool { throw 1; }));
    EXPECT_EQ(dialogs.Shown.size(), 1u);
}

// A modal window that counts its set-ups and may fail in one.
class CountingForm : public TModalForm {
public:
    int Activations = 0;
    bool FailNext = false;

protected:
    void FormActivate() override
    {
        ++Activations;
        // The exchange clears FailNext, so only the next showing fails.
        if (std::exchange(FailNext, false))
            throw std::runtime_error("cannot read the system");
    }
};

TEST(ModalFormTest, SetUpOnEveryShowingAndEveryWayOutIsCancel)
{
    TScriptedDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    CountingForm form;
    int result = 0;
    QObject::connect(&form, &QDialog::finished, [&](int r) { result = r; });

    form.show();
    EXPECT_EQ(form.Activations, 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape closes the form and finishes it with mrCancel.
    QCoreApplication::sendEvent(&form, &escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(result, mrCancel);

    form.FailNext = true;
    form.show();  // a failing set-up shows its error and leaves the window usable
    EXPECT_EQ(form.Activations, 2);
    EXPECT_EQ(dialogs.Shown.size(), 1u);
    // Closing through the close box also finishes with mrCancel.
    form.close();
    EXPECT_EQ(result, mrCancel);

    form.show();
    EXPECT_EQ(form.Activations, 3);
    form.reject();
    EXPECT_EQ(form.result(), mrCancel);
}

}  // namespace
