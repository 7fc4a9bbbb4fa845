/*
 * Drives the four-row search-condition window through its widgets as a user would, with the
 * message boxes it raises recorded in a scripted dialog list. Each test shows the form, picks
 * fields and operations in the combo boxes, and types through key events so the form's key filter
 * runs. It then clicks the search, clear or cancel button and checks both the widgets and the
 * conditions stored in the shared search state. Reopening the window is how the tests see what was
 * stored, since showing it again fills the rows from that state.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "search/condunit.h"
#include "ui/scripteddialogs.h"

using namespace dovev;

namespace {

// Members are built in declaration order, so dialogs_ must come before the seam built from it and
// search_ before the form built from it; reordering them would hand out references to objects not
// yet built.
class Form8Test : public ::testing::Test {
protected:
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TSearchState search_;
    TForm8 form_{search_};

    void SetUp() override { form_.show(); }
    void TearDown() override { form_.hide(); }

    // Chooses field `field` (1..13) and operation `op` in `row`, as the user would.
    void Choose(int row, int field, int op)
    {
        // Field combo items start at field 1, so field f sits at index f - 1 and index -1 means no
        // field, while operation values are used as indexes directly.
        form_.FldComboPtr(row)->setCurrentIndex(field - 1);
        form_.OperComboPtr(row)->setCurrentIndex(op);
    }
    // Each character as a key typed into the row's text box.
    void Type(int row, const char* text)
    {
        QLineEdit* edit = form_.ValEditPtr(row);
        edit->clear();
        for (QChar ch : QString::fromUtf8(text)) {
            // Sent as key presses rather than set with setText, so characters the field kind
            // refuses are dropped as they would be for a user.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
    }
    void Search() { form_.findChild<QPushButton*>("BitBtn1")->click(); }
    void Reopen()
    {
        form_.hide();
        form_.show();
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const TMessageBox& box : dialogs_.Shown)
            texts.push_back(box.Text.toStdString());
        return texts;
    }
    // Counts as closed only when the window is hidden and its result is the expected one.
    bool Closed(int result) const { return !form_.isVisible() && form_.result() == result; }
};

}  // namespace

TEST_F(Form8Test, ControlsAreNamedAndRowHelpersStopAtFour)
{
    for (int row = 1; row <= 4; ++row) {
        const std::string n = std::to_string(row);
        // Field and operation combos share one numbering: row r has ComboBox(2r-1) and
        // ComboBox(2r), so row 3 has ComboBox5 and ComboBox6.
        EXPECT_EQ(form_.FldComboPtr(row)->objectName(),
                  QString::fromStdString("ComboBox" + std::to_string(2 * row - 1)));
        EXPECT_EQ(form_.OperComboPtr(row)->objectName(),
                  QString::fromStdString("ComboBox" + std::to_string(2 * row)));
        EXPECT_EQ(form_.ValEditPtr(row)->objectName(), QString::fromStdString("Edit" + n));
        EXPECT_EQ(form_.InvComboPtr(row)->objectName(), QString::fromStdString("InvCombo" + n));
        EXPECT_EQ(form_.InvDateEditPtr(row)->objectName(),
                  QString::fromStdString("InvDateEdit" + n));
        EXPECT_EQ(form_.FldComboPtr(row)->count(), 13);
        EXPECT_EQ(form_.OperComboPtr(row)->count(), 8);
        EXPECT_EQ(form_.FldComboPtr(row)->currentIndex(), -1);
        EXPECT_EQ(form_.OperComboPtr(row)->currentIndex(), 0);
        EXPECT_TRUE(form_.ValEditPtr(row)->isVisible());
        EXPECT_FALSE(form_.InvComboPtr(row)->isVisible());
        EXPECT_FALSE(form_.InvDateEditPtr(row)->isVisible());
    }
    // Rows outside 1 to 4 give a null pointer rather than a widget.
    EXPECT_EQ(form_.FldComboPtr(0), nullptr);
    EXPECT_EQ(form_.ValEditPtr(5), nullptr);
    EXPECT_EQ(form_.InvDateEditPtr(-1), nullptr);
}

TEST_F(Form8Test, WithoutFieldsTheSearchButtonClosesAtOnce)
{
    Search();
    EXPECT_TRUE(Closed(mrOk));
    EXPECT_TRUE(CondIsEmpty(search_.Conds));
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(Form8Test, FaultsAreReportedWithTheRowAndTheWindowStaysOpen)
{
    struct Case {
        int Field, Op;
        const char* Text;
        std::string Message;
    };
    const Case cases[] = {
        {sfAutonomous, soLess, "", "Неверная операция в условии номер 2"},
        {sfOrder, soContains, "3", "Неверная операция в условии номер 2"},
        {sfOrder, soEqual, "1e3", "Неверное значение в условии номер 2"},
        {sfAnyParam, soEqual, "1e", "Неверное значение в условии номер 2"},
        {sfFileDate, soContains, "", "Неверная операция в условии номер 2"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the single expected message belongs to that case alone.
        dialogs_.Shown.clear();
        Choose(1, sfTitle, soContains);
        Type(1, "маят");
        Choose(2, c.Field, c.Op);
        form_.ValEditPtr(2)->setText(c.Text);  // pasted: the key filter lets no "e" in
        Choose(3, sfOrder, soGreater);
        Type(3, "1");
        Search();
        EXPECT_EQ(Messages(), std::vector<std::string>{c.Message});
        EXPECT_TRUE(form_.isVisible()) << c.Message;
        EXPECT_EQ(dialogs_.Shown.front().Type, mtError);
        // Storing goes row by row and stops at the faulty row, so row 3 keeps the default
        // operation rather than the chosen greater-than.
        EXPECT_EQ(search_.Conds[1].Field, sfTitle);                  // the rows before are stored
        EXPECT_EQ(search_.Conds[1].Value.Text, "\xAC\xA0\xEF\xE2");  // code page 866
        EXPECT_EQ(search_.Conds[3].Op, soEqual) << "the rows after are not";
    }
}

TEST_F(Form8Test, StoredConditionsShowAgainWhenTheWindowOpens)
{
    Choose(1, sfAnyParam, soGreater);
    Type(1, "2.50");
    Choose(2, sfPolynomial, soNotEqual);
    form_.InvComboPtr(2)->setCurrentIndex(1);
    Choose(3, sfFileDate, soLessEq);
    form_.InvDateEditPtr(3)->setText("07.03.15");
    // The date is completed only when editing is finished, so the test runs that step itself after
    // setText.
    form_.DateEditingDone(3);
    Choose(4, sfTitle, soEqual);  // a field without an operand: unused
    Search();
    ASSERT_TRUE(Closed(mrOk));
    // The row without an operand is stored with field 0, and on reopening its combo shows no
    // choice.
    EXPECT_EQ(search_.Conds[4].Field, 0);

    Reopen();
    EXPECT_EQ(form_.FldComboPtr(1)->currentIndex(), sfAnyParam - 1);
    EXPECT_EQ(form_.OperComboPtr(1)->currentIndex(), soGreater);
    EXPECT_EQ(form_.ValEditPtr(1)->text(), "2.50");
    EXPECT_TRUE(form_.InvComboPtr(2)->isVisible());
    EXPECT_FALSE(form_.ValEditPtr(2)->isVisible());
    EXPECT_EQ(form_.InvComboPtr(2)->currentIndex(), 1);
    EXPECT_TRUE(form_.InvDateEditPtr(3)->isVisible());
    EXPECT_EQ(form_.InvDateEditPtr(3)->text(), "07.03.2015");
    EXPECT_EQ(form_.FldComboPtr(4)->currentIndex(), -1);
    EXPECT_TRUE(form_.ValEditPtr(4)->text().isEmpty());

    // A real typed as 1e3 comes back without decimals.
    Type(1, "1e3");
    Search();
    Reopen();
    // The value typed as 1e3 is stored as a number and shown again as 1000.
    EXPECT_EQ(form_.ValEditPtr(1)->text(), "1000");
}

TEST_F(Form8Test, ChoosingAFieldSwitchesTheEditorAndCutsTextToANumber)
{
    Choose(1, sfTitle, soEqual);
    Type(1, "12abc");
    // Switching a text row to an integer field keeps only its numeric beginning, and switching
    // back does not bring the cut letters back.
    Choose(1, sfOrder, soEqual);
    EXPECT_EQ(form_.ValEditPtr(1)->text(), "12");
    Choose(1, sfTitle, soEqual);
    EXPECT_EQ(form_.ValEditPtr(1)->text(), "12");
    // The field choice is stored as soon as the combo changes, without a search.
    EXPECT_EQ(search_.Conds[1].Field, sfTitle);

    // Yes/No fields swap the text box for a list with nothing chosen and the date field swaps in
    // the date box; each switch hides the editor of the previous kind.
    Choose(1, sfValid, soEqual);
    EXPECT_TRUE(form_.InvComboPtr(1)->isVisible());
    EXPECT_FALSE(form_.ValEditPtr(1)->isVisible());
    EXPECT_EQ(form_.InvComboPtr(1)->currentIndex(), -1);
    Choose(1, sfFileDate, soEqual);
    EXPECT_TRUE(form_.InvDateEditPtr(1)->isVisible());
    EXPECT_FALSE(form_.InvComboPtr(1)->isVisible());
    Choose(1, sfAnyParam, soEqual);
    EXPECT_TRUE(form_.ValEditPtr(1)->isVisible());
    EXPECT_FALSE(form_.InvDateEditPtr(1)->isVisible());
    EXPECT_EQ(search_.Conds[1].Field, sfAnyParam);

    // A Yes/No row left without a choice is unused.
    Choose(2, sfAutonomous, soEqual);
    Search();
    EXPECT_EQ(search_.Conds[2].Field, 0);
}

TEST_F(Form8Test, TheTextBoxTakesTheKeysItsFieldAllows)
{
    struct Case {
        int Field;
        const char* Keys;
        QString Kept;
    };
    const Case cases[] = {
        {0, "12ab", ""},
        {sfOrder, "-12a.5e", "-125"},
        {sfAnyParam, "-1.5e3x", "-1.5e3"},
        {sfTitle, "Ab 1.", "Ab 1."},
        {sfOrder, "1ж2", "12"},
    };
    for (const Case& c : cases) {
        // Each case starts from a cleared row with no field, so text and kind from the case before
        // cannot carry over.
        form_.NullCond();
        search_.Conds[1].Field = 0;
        if (c.Field)
            Choose(1, c.Field, soEqual);
        Type(1, c.Keys);
        EXPECT_EQ(form_.ValEditPtr(1)->text(), c.Kept) << c.Keys;
    }
}

TEST_F(Form8Test, TheHintShowsOnlyOverARowWithoutAField)
{
    Choose(2, sfTitle, soEqual);
    for (int row : {2, 1}) {
        // Hidden first so that text left from the previous row cannot be read as this row's hint.
        QToolTip::hideText();
        QLineEdit* edit = form_.ValEditPtr(row);
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &help);
        EXPECT_EQ(QToolTip::text(), row == 1 ? QString::fromUtf8("Выберите поле") : QString())
            << "row " << row;
    }
    QToolTip::hideText();
}

TEST_F(Form8Test, DatesAreCompletedOrEmptied)
{
    struct Case {
        const char* Typed;
        QString Shown;
    };
    const Case cases[] = {
        {"07.03.15", "07.03.2015"},
        {"07.03.95", "07.03.1995"},
        {"07.03.1985", ""},
        {"07.03.2100", ""},
        {"garbage", ""},
        {"1.1.2000", "01.01.2000"},
    };
    Choose(1, sfFileDate, soEqual);
    QLineEdit* date = form_.InvDateEditPtr(1);
    // Ten characters is the length of a full dd.mm.yyyy date.
    EXPECT_EQ(date->maxLength(), 10);
    // Each typed date is finished as the user would finish it: a two-digit year is widened, day
    // and month get leading zeros, and a year outside the accepted range or text that is no date
    // empties the box.
    for (const Case& c : cases) {
        date->setText(QString::fromUtf8(c.Typed));
        form_.DateEditingDone(1);
        EXPECT_EQ(date->text(), c.Shown) << c.Typed;
    }
    // An empty date leaves the stored one and keeps the row in use.
    search_.Conds[1].Value.Date = DateValue(2001, 2, 3);
    date->clear();
    Search();
    EXPECT_EQ(search_.Conds[1].Field, sfFileDate);
    EXPECT_EQ(search_.Conds[1].Value.Date, DateValue(2001, 2, 3));
}

TEST_F(Form8Test, ClearingEmptiesTheRowsAndEndsFindNext)
{
    Choose(1, sfTitle, soContains);
    Type(1, "x");
    Choose(2, sfValid, soEqual);
    Search();
    Reopen();
    search_.FindNextEnabled = true;
    // Clearing keeps the window open, empties every row and stored condition and turns off
    // find-next; cancelling afterwards closes with mrCancel, and the rows are still empty when
    // reopened.
    form_.findChild<QPushButton*>("BitBtn3")->click();
    EXPECT_TRUE(form_.isVisible());
    EXPECT_TRUE(CondIsEmpty(search_.Conds));
    EXPECT_FALSE(search_.FindNextEnabled);
    EXPECT_EQ(form_.FldComboPtr(1)->currentIndex(), -1);
    EXPECT_TRUE(form_.ValEditPtr(1)->text().isEmpty());
    EXPECT_FALSE(form_.InvComboPtr(2)->isVisible());
    form_.findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_TRUE(Closed(mrCancel));
    EXPECT_FALSE(search_.FindNextEnabled);
    Reopen();
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(form_.FldComboPtr(row)->currentIndex(), -1);
}

TEST_F(Form8Test, CancelKeepsOnlyTheFieldChoices)
{
    Choose(1, sfOrder, soGreater);
    Type(1, "3");
    // Escape cancels: the field choice stays stored because it was taken when the combo changed,
    // while the operation and the typed value are never stored and keep their defaults.
    QTest::keyClick(&form_, Qt::Key_Escape);
    EXPECT_TRUE(Closed(mrCancel));
    EXPECT_EQ(search_.Conds[1].Field, sfOrder);
    EXPECT_EQ(search_.Conds[1].Op, soEqual);
    EXPECT_EQ(search_.Conds[1].Value.Int, 0);
}
