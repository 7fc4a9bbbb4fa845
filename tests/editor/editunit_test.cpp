/*
 * Drives the editor window TForm2 over a TDynSys and the file edit command through real Qt widgets
 * found by object name. Message boxes go to TScriptedDialogs through TUseDialogSeam, which records
 * each box in Shown and answers from values queued with AnswerNext, so each test sets its answers
 * before the action that asks. Focus changes, sent key presses and processEvents let leave and
 * edit-end handlers run before the record is checked. The edit command tests queue their actions
 * on zero-delay timers, since RunEditCommand only returns once the editor is closed.
 */
#include "editor/editunit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

#include "activation.h"
#include "editor/editcmd.h"
#include "editor/stringgrid.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"
#include "ui/scripteddialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// Goes from UTF-8 through code page 1251 to code page 866, giving the bytes the record holds for
// Cyrillic text.
std::string Oem(const std::string& utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

std::string Text(const QString& text)
{
    return text.toStdString();
}

std::vector<std::string> Texts(const std::vector<TMessageBox>& boxes)
{
    std::vector<std::string> out;
    for (const TMessageBox& box : boxes)
        out.push_back(Text(box.Text));
    return out;
}

// Three equations, the second not valid, with notes and solver defaults.
TDynSys ThreeEquations()
{
    // Eq[2] is the invalid row, since Q is no variable; C[3] of 8/3 shows as 2.6666666667, and the
    // values left unset stay zero.
    TDynSys sys;
    sys.Title = Oem("Система Лоренца");
    sys.EqCount = 3;
    sys.Eq[1] = "C1*(Y2-Y1)";
    sys.Eq[2] = "Y1*Q";
    sys.Eq[3] = "Y1*Y2-C3*Y3";
    sys.X1 = 50;
    sys.Y0[1] = 1;
    sys.Y0[2] = -2.5;
    sys.C[1] = 10;
    sys.C[3] = 8.0 / 3;
    sys.Notes[1] = Oem("Аттрактор");
    sys.Notes[3] = "third";
    sys.HasDflt = true;
    sys.Dflt1 = 0.01;
    sys.Dflt4 = "Y1";
    sys.Dflt5 = "Y2";
    return sys;
}

using test::Activate;

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language file does not exist, so the texts compared below stay untranslated.
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
        sys_ = ThreeEquations();
    }

    template <typename T>
    T* Find(const char* name)
    {
        // A missing widget is reported by its name, and the null pointer is still returned to the
        // caller.
        T* widget = form_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    TStringGrid* Grid(int n)
    {
        return Find<TStringGrid>(("StringGrid" + std::to_string(n)).c_str());
    }

    // Activation after showing is what fills every control from sys_, so a test changes the record
    // before calling Show.
    void Show()
    {
        form_.SetEditorCaption("Правка");
        form_.show();
        QApplication::processEvents();
        Activate(form_);
    }
    void Focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Types `text` into a field and leaves it for `next`.
    void TypeAndLeave(QLineEdit* edit, const QString& text, QWidget* next)
    {
        Focus(edit);
        edit->setText(text);
        Focus(next);
    }
    void Key(QWidget* target, int key, const QString& text = QString())
    {
        // Only a press is sent, no release; the handlers under test react to the press.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::processEvents();
    }
    // Edits a cell as the user does: opens its editor, types, and ends with Enter.
    void TypeIntoCell(TStringGrid* grid, int column, int row, const QString& text)
    {
        Focus(grid);
        grid->setCurrentCell(row, column);
        // Opening the editor puts a QLineEdit into the grid's viewport, and Return ends the edit,
        // which is when the grid stores the cell in the record. A failed ASSERT leaves this helper
        // only, not the test.
        grid->edit(grid->model()->index(row, column));
        QApplication::processEvents();
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        Key(editor, Qt::Key_Return, "\r");
    }
    void ShowPage(int page)
    {
        Find<QTabWidget>("PageControl1")->setCurrentIndex(page);
        QApplication::processEvents();
    }

    QTemporaryDir tmp_;
    TScriptedDialogs dialogs_;
    // The seam holds dialogs_ by reference, so it is declared after it.
    TUseDialogSeam seam_{dialogs_};
    TDynSys sys_;
    // The form is built over sys_, so sys_ is declared before it and outlives it.
    TForm2 form_{sys_};
};

TEST_F(EditorWindowTest, ActivationFillsEveryControlFromTheRecord)
{
    Show();
    EXPECT_EQ(Text(form_.windowTitle()), "Правка");
    EXPECT_EQ(Text(Find<QLineEdit>("Edit1")->text()), "Система Лоренца");
    // Cell takes column then row: column 0 holds the marker, 1 the label and 2 the text, so
    // Cell(1, 11) is the label of Y12.
    TStringGrid* eqs = Grid(1);
    ASSERT_EQ(eqs->rowCount(), 25);
    EXPECT_EQ(Text(eqs->Cell(1, 0)), "Y1' =");
    EXPECT_EQ(Text(eqs->Cell(2, 0)), "C1*(Y2-Y1)");
    EXPECT_EQ(Text(eqs->Cell(0, 0)), " ");
    EXPECT_EQ(Text(eqs->Cell(0, 1)), "?");
    EXPECT_EQ(Text(eqs->Cell(1, 11)), "Y12'=");
    EXPECT_EQ(Text(eqs->Cell(2, 24)), "");
    EXPECT_EQ(eqs->currentColumn(), 2);
    EXPECT_EQ(eqs->currentRow(), 0);
    EXPECT_TRUE(eqs->hasFocus());
    // Initial values get one row per counted equation, parameters a fixed thirty; the notes memo
    // shows ten lines, the blank Notes[2] included.
    ASSERT_EQ(Grid(2)->rowCount(), 3);
    EXPECT_EQ(Text(Grid(2)->Cell(0, 1)), "Y2(X0) =");
    EXPECT_EQ(Text(Grid(2)->Cell(1, 1)), "     -2.5000000000");
    ASSERT_EQ(Grid(3)->rowCount(), 30);
    EXPECT_EQ(Text(Grid(3)->Cell(0, 2)), " C3 =");
    EXPECT_EQ(Text(Grid(3)->Cell(1, 2)), "      2.6666666667");
    EXPECT_EQ(Text(Find<QLineEdit>("Edit2")->text()), "      0.0000000000");
    EXPECT_EQ(Text(Find<QLineEdit>("Edit3")->text()), "     50.0000000000");
    EXPECT_EQ(Text(Find<QPlainTextEdit>("Memo2")->toPlainText()),
              "Аттрактор\n\nthird\n\n\n\n\n\n\n");
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
    // The separate area's buttons and memo stay disabled until BitBtn3 opens it.
    for (const char* name : {"BitBtn4", "BitBtn5", "BitBtn6"})
        EXPECT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QPlainTextEdit>("Memo1")->isEnabled());
    EXPECT_FALSE(sys_.Modified);
}

TEST_F(EditorWindowTest, ARightHandSideIsStoredAndMarkedWhenItsEditEnds)
{
    Show();
    TStringGrid* eqs = Grid(1);
    // Grid rows are 0-based and equations 1-based, so row 1 stores Eq[2].
    TypeIntoCell(eqs, 2, 1, "Y7");
    EXPECT_EQ(sys_.Eq[2].str(), "Y7");
    EXPECT_EQ(Text(eqs->Cell(0, 1)), " ");  // Y1 ... Y25 pass in the editor
    EXPECT_TRUE(sys_.Modified);
    EXPECT_EQ(eqs->currentRow(), 2);  // Enter moves down
    TypeIntoCell(eqs, 2, 4, "Y1*Q");
    EXPECT_EQ(Text(eqs->Cell(0, 4)), "?");
    EXPECT_EQ(sys_.Eq[5].str(), "Y1*Q");
    EXPECT_TRUE(dialogs_.Shown.empty());
}

// The "?" and the status area say what the checker found, without the separate area.
TEST_F(EditorWindowTest, TheMarkOfAFaultyRightHandSideSaysWhy)
{
    Show();
    TStringGrid* eqs = Grid(1);
    QLabel* status = Find<QLabel>("StaticText1");
    const std::string why = "переменная не существует, позиция 4";
    // item takes row then column, unlike Cell; the marker cell's tooltip holds the checker's
    // reason, and the status label follows the current row.
    EXPECT_EQ(Text(eqs->item(1, 0)->toolTip()), why);
    EXPECT_EQ(Text(eqs->item(0, 0)->toolTip()), "");
    EXPECT_EQ(Text(status->text()), "") << "the first row is sound";
    eqs->setCurrentCell(1, 2);
    EXPECT_EQ(Text(status->text()), why);
    eqs->setCurrentCell(2, 2);
    EXPECT_EQ(Text(status->text()), "");

    // Enter leaves the current row at 4, so the row is selected again before its status is read.
    TypeIntoCell(eqs, 2, 3, "SIN(Y1");  // Enter moves on to the next row
    EXPECT_EQ(Text(eqs->item(3, 0)->toolTip()), "ожидается правая скобка, позиция 6");
    eqs->setCurrentCell(3, 2);
    EXPECT_EQ(Text(status->text()), "ожидается правая скобка, позиция 6");
    TypeIntoCell(eqs, 2, 3, "SIN(Y1)");
    EXPECT_EQ(Text(eqs->item(3, 0)->toolTip()), "");
    eqs->setCurrentCell(3, 2);
    EXPECT_EQ(Text(status->text()), "");

    // Mended in the separate area, the row says nothing more.
    eqs->setCurrentCell(1, 2);
    // BitBtn3 opens the separate area for the current row and BitBtn4 stores its text back into
    // that row.
    Find<QPushButton>("BitBtn3")->click();
    Find<QPlainTextEdit>("Memo1")->setPlainText("Y1*C2");
    Find<QPushButton>("BitBtn4")->click();
    EXPECT_EQ(Text(eqs->item(1, 0)->toolTip()), "");
    EXPECT_EQ(Text(status->text()), "");
}

TEST_F(EditorWindowTest, IntervalFieldsStoreGoodNumbersAndRestoreBadOnes)
{
    const struct {
        const char* typed;
        const char* shown;
        double x0;
        bool error;
    } cases[] = {
        {"2.5", "      2.5000000000", 2.5, false},
        {"", "0", 0, false},
        {"1,5", "      0.5000000000", 0.5, true},
        {"1.5 ", "      0.5000000000", 0.5, true},  // a trailing blank is no number
    };
    for (const auto& c : cases) {
        // The record is reset before Show, as activation refills the fields from it, and the form
        // is hidden at the end of each pass.
        sys_.X0 = 0.5;
        sys_.Modified = false;
        dialogs_.Shown.clear();
        Show();
        ShowPage(1);
        QLineEdit* edit2 = Find<QLineEdit>("Edit2");
        TypeAndLeave(edit2, c.typed, Find<QLineEdit>("Edit3"));
        EXPECT_EQ(Text(edit2->text()), c.shown) << c.typed;
        EXPECT_EQ(sys_.X0, c.x0) << c.typed;
        EXPECT_EQ(sys_.Modified, c.x0 != 0.5) << c.typed;
        EXPECT_EQ(Texts(dialogs_.Shown),
                  c.error ? std::vector<std::string>{"Неверное вещественное число"}
                          : std::vector<std::string>{})
            << c.typed;
        if (c.error) {
            EXPECT_TRUE(edit2->hasFocus()) << c.typed;
        }
        form_.hide();
    }
}

TEST_F(EditorWindowTest, ABadIntervalShowsItsPageAgainWhenThePageWasChanged)
{
    Show();
    ShowPage(1);
    QLineEdit* edit3 = Find<QLineEdit>("Edit3");
    Focus(edit3);
    edit3->setText("abc");
    // Changing the page is what validates the field; the refused value turns the control back to
    // page 1.
    ShowPage(2);  // the field is hidden and so left
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Неверное вещественное число"});
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 1);
    EXPECT_EQ(Text(edit3->text()), "     50.0000000000");
    EXPECT_EQ(sys_.X1, 50);
}

TEST_F(EditorWindowTest, EnterInAnIntervalFieldStoresAndMovesOn)
{
    Show();
    ShowPage(1);
    QLineEdit* edit2 = Find<QLineEdit>("Edit2");
    Focus(edit2);
    edit2->setText("-3");
    // Return stores the value and moves on, from Edit2 to Edit3 and from Edit3 into the initial
    // values grid.
    Key(edit2, Qt::Key_Return, "\r");
    EXPECT_EQ(sys_.X0, -3);
    EXPECT_EQ(Text(edit2->text()), "     -3.0000000000");
    EXPECT_TRUE(Find<QLineEdit>("Edit3")->hasFocus());
    Key(Find<QLineEdit>("Edit3"), Qt::Key_Return, "\r");
    EXPECT_TRUE(Grid(2)->hasFocus());
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(EditorWindowTest, NumberFieldsTakeOnlyNumberKeys)
{
    Show();
    ShowPage(1);
    QLineEdit* edit2 = Find<QLineEdit>("Edit2");
    Focus(edit2);
    edit2->clear();
    // Each key is sent with code 0 and only its text: digits, "e" and "-" are taken, while the
    // comma, letters, Cyrillic and the blank are dropped, leaving "1e-5"; Backspace still deletes.
    for (const char* key : {"1", "x", "e", "-", "5", ",", "Ж", " "})
        Key(edit2, 0, QString::fromUtf8(key));
    EXPECT_EQ(Text(edit2->text()), "1e-5");
    Key(edit2, Qt::Key_Backspace, "\b");
    EXPECT_EQ(Text(edit2->text()), "1e-");
}

TEST_F(EditorWindowTest, ValueCellsCheckWhatWasTyped)
{
    Show();
    ShowPage(2);
    TStringGrid* params = Grid(3);
    // The refused text brings its message, the cell is rewritten from the record and nothing
    // counts as changed.
    TypeIntoCell(params, 1, 0, "abc");
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Неверное вещественное значение"});
    EXPECT_EQ(Text(params->Cell(1, 0)), "     10.0000000000");
    EXPECT_EQ(sys_.C[1], 10);
    EXPECT_FALSE(sys_.Modified);

    TypeIntoCell(params, 1, 1, "7e-1");
    EXPECT_EQ(Text(params->Cell(1, 1)), "      0.7000000000");
    EXPECT_EQ(sys_.C[2], 0.7);
    // A blank reads as zero and is shown as "0".
    TypeIntoCell(params, 1, 0, " ");
    EXPECT_EQ(Text(params->Cell(1, 0)), "0");
    EXPECT_EQ(sys_.C[1], 0);

    ShowPage(1);
    TypeIntoCell(Grid(2), 1, 2, "4");
    EXPECT_EQ(sys_.Y0[3], 4);
    // The count is still the one message from the refused "abc", so the initial value took no
    // message.
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

TEST_F(EditorWindowTest, ACellLeftAsItWasKeepsDigitsItDoesNotShow)
{
    sys_.C[1] = 0.123456789012345;
    Show();
    ShowPage(2);
    TStringGrid* params = Grid(3);
    // Typing back the shown ten-decimal text keeps the full stored value and leaves Modified
    // false, though the text alone would read as a shorter number.
    TypeIntoCell(params, 1, 0, params->Cell(1, 0));
    EXPECT_EQ(sys_.C[1], 0.123456789012345);
    EXPECT_FALSE(sys_.Modified);
}

TEST_F(EditorWindowTest, PageTwoNeedsARightHandSideAndShowsAsManyRows)
{
    sys_ = TDynSys();
    Show();
    ShowPage(1);
    // An empty record refuses the second page with a message and leaves the first page showing.
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Не заданы уравнения системы"});
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);

    TypeIntoCell(Grid(1), 2, 0, "Y1");
    TypeIntoCell(Grid(1), 2, 2, "Y3");
    ShowPage(1);
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 1);
    // The second page gets as many rows as the last filled right-hand side, the empty row between
    // them included.
    EXPECT_EQ(Grid(2)->rowCount(), 3);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

TEST_F(EditorWindowTest, PageThreeMarksTheParametersInUse)
{
    sys_.Eq[1] = "C2*Y1";
    sys_.Eq[2] = "C5+(";  // a syntax error marks nothing
    Show();
    // The edit still open when the page changes counts.
    Focus(Grid(1));
    Grid(1)->setCurrentCell(2, 2);
    Grid(1)->edit(Grid(1)->model()->index(2, 2));
    QApplication::processEvents();
    Grid(1)->viewport()->findChild<QLineEdit*>()->setText("C30");
    // The open edit is committed when the page changes, so Eq[3] becomes "C30"; with Eq[1] "C2*Y1"
    // and Eq[2] faulty, only C2 and C30 get the "." in column 2.
    ShowPage(2);
    EXPECT_EQ(sys_.Eq[3].str(), "C30");
    for (int i = 1; i <= 30; ++i)
        EXPECT_EQ(Text(Grid(3)->Cell(2, i - 1)), i == 2 || i == 30 ? "." : " ") << "C" << i;
}

TEST_F(EditorWindowTest, CommentLinesCloseUpAndOnlyTenAreKept)
{
    Show();
    QPlainTextEdit* memo = Find<QPlainTextEdit>("Memo2");
    Focus(memo);
    // The blank line is dropped when the memo is left, closing "a" and "b" up into the first two
    // notes.
    memo->setPlainText("a\n\nb");
    Focus(Find<QLineEdit>("Edit1"));
    EXPECT_EQ(sys_.Notes[1].str(), "a");
    EXPECT_EQ(sys_.Notes[2].str(), "b");
    EXPECT_TRUE(sys_.Notes[3].empty());
    EXPECT_TRUE(dialogs_.Shown.empty());

    QStringList twelve;
    for (int k = 1; k <= 12; ++k)
        twelve << QString("line %1").arg(k);
    Focus(memo);
    // Twelve lines bring the warning once the memo is left, and the first ten are stored.
    memo->setPlainText(twelve.join('\n'));
    Focus(Find<QLineEdit>("Edit1"));
    EXPECT_EQ(Texts(dialogs_.Shown),
              std::vector<std::string>{
                  "Слишком много строк в примечании (>10), лишние сохранены не будут!"});
    EXPECT_EQ(sys_.Notes[10].str(), "line 10");
}

TEST_F(EditorWindowTest, TheTitleIsStoredIn866WhenLeft)
{
    Show();
    QLineEdit* edit1 = Find<QLineEdit>("Edit1");
    // The field takes at most 80 characters, and the text is stored in code page 866.
    EXPECT_EQ(edit1->maxLength(), 80);
    TypeAndLeave(edit1, "Аттрактор Рёсслера", Grid(1));
    EXPECT_EQ(sys_.Title.str(), Oem("Аттрактор Рёсслера"));
    EXPECT_TRUE(sys_.Modified);
}

TEST_F(EditorWindowTest, TheSeparateAreaEditsOneRightHandSide)
{
    Show();
    TStringGrid* eqs = Grid(1);
    // Row 1 is current, so the separate area opens on Y2 with "Y1*Q"; the grid, the first three
    // buttons and pages 1 and 2 are closed off meanwhile.
    eqs->setCurrentCell(1, 2);
    Find<QPushButton>("BitBtn3")->click();
    QPlainTextEdit* memo1 = Find<QPlainTextEdit>("Memo1");
    EXPECT_EQ(Text(memo1->toPlainText()), "Y1*Q");
    EXPECT_EQ(Text(Find<QLabel>("Label2")->text()), "Y2' =");
    EXPECT_TRUE(memo1->isEnabled());
    EXPECT_FALSE(eqs->isEnabled());
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn3"})
        EXPECT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
    for (const char* name : {"BitBtn4", "BitBtn5", "BitBtn6"})
        EXPECT_TRUE(Find<QPushButton>(name)->isEnabled()) << name;
    QTabWidget* pages = Find<QTabWidget>("PageControl1");
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    Key(&form_, Qt::Key_Escape);  // the window cannot be left meanwhile
    EXPECT_TRUE(form_.isVisible());

    memo1->setPlainText("SIN(X");
    // BitBtn6 only checks: the status shows the reason and the cursor stands before the faulty
    // character, as in "Y1+Y2)", where the stray bracket is at offset 5.
    Find<QPushButton>("BitBtn6")->click();
    EXPECT_EQ(Text(Find<QLabel>("StaticText1")->text()), "ожидается правая скобка");
    EXPECT_EQ(memo1->textCursor().position(), 4);  // before the character of the error
    memo1->setPlainText("Ж+X)");
    Find<QPushButton>("BitBtn6")->click();
    EXPECT_EQ(memo1->textCursor().position(), 0);
    memo1->setPlainText("Y1+Y2)");
    Find<QPushButton>("BitBtn6")->click();
    EXPECT_EQ(memo1->textCursor().position(), 5);
    memo1->setPlainText("   ");
    EXPECT_EQ(Text(Find<QLabel>("StaticText1")->text()), "");  // a change empties the result
    Find<QPushButton>("BitBtn6")->click();
    EXPECT_EQ(Text(Find<QLabel>("StaticText1")->text()), "выражение не задано");

    memo1->setPlainText("Y1*\nY2");
    // The line break becomes a blank, the row's marker clears, and the grid and pages come back.
    Find<QPushButton>("BitBtn4")->click();
    EXPECT_EQ(sys_.Eq[2].str(), "Y1* Y2");  // one line of the file
    EXPECT_EQ(Text(eqs->Cell(0, 1)), " ");
    EXPECT_TRUE(eqs->isEnabled());
    EXPECT_FALSE(memo1->isEnabled());
    EXPECT_TRUE(pages->isTabVisible(2));

    Find<QPushButton>("BitBtn3")->click();
    memo1->setPlainText("Q");
    // BitBtn5 leaves the area without storing, so the record and the cell keep "Y1* Y2" and the
    // label is emptied.
    Find<QPushButton>("BitBtn5")->click();
    EXPECT_EQ(sys_.Eq[2].str(), "Y1* Y2");
    EXPECT_EQ(Text(eqs->Cell(2, 1)), "Y1* Y2");
    EXPECT_TRUE(Find<QLabel>("Label2")->text().isEmpty());
}

// The change is applied to a fresh ThreeEquations, answers are queued in the order the boxes come,
// and closes says whether the window hides with mrOk.
struct SaveCase {
    const char* what;
    std::function<void(TDynSys&)> change;
    std::vector<int> answers;
    std::vector<std::string> shown;
    bool closes;
};

TEST_F(EditorWindowTest, SaveAsksInItsOrderAndNoKeepsTheWindowOpen)
{
    const std::string errors = "Система содержит ошибки! Все равно записать?";
    // A right-hand side the checker refuses is named, with its reason.
    const std::string errorsInY2 = errors + "\nY2' = Y1*Q\nпеременная не существует, позиция 4";
    const std::string noTitle = "Не задано название! Все равно записать?";
    const std::string noInterval = "Не задан непустой интервал для решения! Все равно записать?";
    const SaveCase cases[] = {
        {"sound", [](TDynSys& s) { s.Eq[2] = "Y1"; }, {}, {}, true},
        {"syntax error, yes", [](TDynSys&) {}, {mrYes}, {errorsInY2}, true},
        {"syntax error, no", [](TDynSys&) {}, {mrNo}, {errorsInY2}, false},
        {"no equation",
         [](TDynSys& s) { s = TDynSys(); },
         {},
         {"Уравнения системы не заданы"},
         false},
        {"gap",
         [](TDynSys& s) {
             s.Eq[2] = "";
             s.Title = "T";
         },
         {mrOk, mrYes},
         {"Пустая правая часть в выражении для Y2'", errors},
         true},
        {"Y beyond the count",
         [](TDynSys& s) {
             s.Eq[2] = "Y1";
             s.Eq[3] = "Y7";
         },
         {mrOk, mrNo},
         {"Неверная переменная в выражении для Y3'", errors},
         false},
        {"no title, no interval, yes to both",
         [](TDynSys& s) {
             s.Eq[2] = "Y1";
             s.Title = "";
             s.X1 = 0;
         },
         {mrYes, mrYes},
         {noTitle, noInterval},
         true},
        {"no title, no to the first",
         [](TDynSys& s) {
             s.Eq[2] = "Y1";
             s.Title = " ";
             s.X1 = 0;
         },
         {mrNo},
         {noTitle},
         false},
    };
    for (const SaveCase& c : cases) {
        sys_ = ThreeEquations();
        c.change(sys_);
        dialogs_.Shown.clear();
        // The result is reset so a close in one pass cannot show up in the next.
        form_.setResult(0);
        Show();
        for (int answer : c.answers)
            dialogs_.AnswerNext(answer);
        Find<QPushButton>("BitBtn1")->click();
        EXPECT_EQ(Texts(dialogs_.Shown), c.shown) << c.what;
        for (const TMessageBox& box : dialogs_.Shown) {
            if (box.Type == mtConfirmation) {
                // Each question defaults to No, so only an explicit Yes writes.
                EXPECT_EQ(box.DefaultResult, mrNo) << c.what << ": Yes writes";
            }
        }
        EXPECT_EQ(form_.isVisible(), !c.closes) << c.what;
        EXPECT_EQ(form_.result(), c.closes ? mrOk : 0) << c.what;
        form_.hide();
    }
    EXPECT_EQ(dialogs_.UnansweredQuestions, 0);
}

TEST_F(EditorWindowTest, DiscardAsksOnlyAfterAChange)
{
    Show();
    Find<QPushButton>("BitBtn2")->click();
    EXPECT_TRUE(dialogs_.Shown.empty());
    // An unchanged record closes with mrCancel and no question.
    EXPECT_EQ(form_.result(), mrCancel);

    Show();
    TypeAndLeave(Find<QLineEdit>("Edit1"), "Другое", Grid(1));
    dialogs_.AnswerNext(mrNo);
    Find<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Отказаться от изменений?"});
    EXPECT_EQ(dialogs_.Shown[0].DefaultResult, mrNo) << "Yes throws the edits away";
    EXPECT_TRUE(form_.isVisible());

    // Escape discards as the button does; the title still being typed counts as a change.
    form_.hide();
    // The record is reset and the result cleared before Show activates the window again.
    sys_ = ThreeEquations();
    dialogs_.Shown.clear();
    form_.setResult(0);
    Show();
    Focus(Find<QLineEdit>("Edit1"));
    Find<QLineEdit>("Edit1")->setText("Третье");
    dialogs_.AnswerNext(mrYes);
    Key(Find<QLineEdit>("Edit1"), Qt::Key_Escape);
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Отказаться от изменений?"});
    EXPECT_FALSE(form_.isVisible());
    EXPECT_EQ(form_.result(), mrCancel);
}

TEST_F(EditorWindowTest, SolverDefaultsSurviveAnEdit)
{
    // With Eq[2] made valid the save asks nothing, so the defaults are checked right after a plain
    // close.
    sys_.Eq[2] = "Y1";
    Show();
    TypeIntoCell(Grid(1), 2, 0, "Y2");
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(form_.result(), mrOk);
    EXPECT_TRUE(sys_.HasDflt);
    EXPECT_EQ(sys_.Dflt1, 0.01);
    EXPECT_EQ(sys_.Dflt4.str(), "Y1");
    EXPECT_EQ(sys_.Dflt5.str(), "Y2");
}

// ---- "Редактирование" on a file ----

class EditCommandTest : public EditorWindowTest {
protected:
    std::string Path(const std::string& name) const
    {
        return tmp_.path().toStdString() + "/" + name;
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // What the user does once the editor is shown.
    void WhenShown(std::function<void()> act)
    {
        QTimer::singleShot(0, &form_, [this, act] {
            Activate(form_);
            act();
            // An editor left open would wait for the user for ever.
            QTimer::singleShot(0, &form_, [this] {
                if (form_.isVisible()) {
                    ADD_FAILURE() << "the editor stayed open";
                    form_.done(mrCancel);
                }
            });
        });
    }
    void Click(const char* name) { Find<QPushButton>(name)->click(); }
};

TEST_F(EditCommandTest, ASavedEditReplacesTheFileAndAsksForARefreshWhenTheTitleChanged)
{
    // The command's result is true only when the title changed, and no temporary file may be left
    // beside the record.
    for (const bool retitle : {false, true}) {
        TDynSys sys = ThreeEquations();
        sys.Eq[2] = "Y1";
        Put("lorenz.EQN", EqnFileBytes(sys));
        dialogs_.Shown.clear();
        WhenShown([&] {
            EXPECT_EQ(Text(form_.windowTitle()),
                      "Редактирование описания динамической системы-lorenz.EQN");
            if (retitle)
                TypeAndLeave(Find<QLineEdit>("Edit1"), "Новое", Grid(1));
            TypeIntoCell(Grid(1), 2, 1, "-Y1");
            Click("BitBtn1");
        });
        EXPECT_EQ(RunEditCommand(sys_, form_, Path("lorenz.EQN")), retitle);
        TDynSys back;
        std::uint8_t code = 0;
        ReadEqnFile(Path("lorenz.EQN"), back, code);
        EXPECT_EQ(code, rcOk);
        EXPECT_EQ(back.Eq[2].str(), "-Y1");
        EXPECT_EQ(back.Title.str(), retitle ? Oem("Новое") : sys.Title.str());
        EXPECT_FALSE(fs::exists(Path("_tmp_.___")));
        EXPECT_TRUE(dialogs_.Shown.empty());
        // Runs the pending check for an editor left open before the next pass.
        QApplication::processEvents();  // the check for an editor left open
    }
}

TEST_F(EditCommandTest, ADiscardedEditLeavesTheFile)
{
    const std::string bytes = EqnFileBytes(ThreeEquations());
    Put("lorenz.EQN", bytes);
    // The file's Eq[2] is faulty, so opening it shows a syntax error message first; this answer is
    // for that box.
    dialogs_.AnswerNext(mrYes);  // there are errors in the file
    WhenShown([&] {
        TypeIntoCell(Grid(1), 2, 1, "Y1");
        dialogs_.AnswerNext(mrYes);  // discard the change
        Click("BitBtn2");
    });
    EXPECT_FALSE(RunEditCommand(sys_, form_, Path("lorenz.EQN")));
    EXPECT_EQ(Get("lorenz.EQN"), bytes);
    EXPECT_EQ(Texts(dialogs_.Shown),
              (std::vector<std::string>{"Синтаксические ошибки в уравнениях системы lorenz.EQN",
                                        "Отказаться от изменений?"}));
}

TEST_F(EditCommandTest, AFileThatCannotBeReadIsReportedAndNotEdited)
{
    Put("bad.EQN", "Title\r\nx\r\n");
    bool shown = false;
    // The timer only records whether the editor showed, and hides it if it did.
    QTimer::singleShot(0, &form_, [&] {
        shown = form_.isVisible();
        form_.hide();
    });
    EXPECT_FALSE(RunEditCommand(sys_, form_, Path("bad.EQN")));
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Ошибка при чтении файла bad.EQN"});
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(EditCommandTest, AFailedSaveLeavesTheOldFileByteForByte)
{
    TDynSys sys = ThreeEquations();
    sys.Eq[2] = "Y1";
    const std::string bytes = EqnFileBytes(sys);
    Put("lorenz.EQN", bytes);
    // The third hook returning false makes the write fail, so the save reports an error and the
    // file and directory must look as before.
    dovev::platform::testing::ScopedAtomicHooks failing(
        dovev::platform::testing::AtomicHooks{{}, {}, [] { return false; }});
    WhenShown([&] {
        TypeAndLeave(Find<QLineEdit>("Edit1"), "Новое", Grid(1));
        Click("BitBtn1");
    });
    EXPECT_FALSE(RunEditCommand(sys_, form_, Path("lorenz.EQN")));
    EXPECT_EQ(Texts(dialogs_.Shown),
              std::vector<std::string>{"Ошибка при сохранении системы lorenz.EQN"});
    EXPECT_EQ(Get("lorenz.EQN"), bytes);
    EXPECT_FALSE(fs::exists(Path("_tmp_.___")));
}

}  // namespace
