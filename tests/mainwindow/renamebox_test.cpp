/*
 * Drives TRenameBox, the inline editor laid over a catalogue list row, through real Qt key and
 * focus events, with scripted dialogs answering its questions. The fixture builds a main window
 * with a tree list, a hidden and disabled line edit, four menus, and rows of the up-folder,
 * sub-folder and system kinds. It hands the box lambdas that read and write each row's caption.
 * Start opens the box on the current row, and Return, Escape or a loss of focus ends it. The tests
 * check question texts, files on disk, row captions, and that selection, focus and menus come
 * back.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "activation.h"
#include "localisation/translate.h"
#include "mainwindow/fileopscmd.h"
#include "ui/scripteddialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// The box reaches captions only through the lambdas in SetUp, so this role is private to the test.
// KindRole holds the ik* kind that decides whether a row may be renamed.
constexpr int CaptionRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// Turns the shown dialogs into plain texts, so a whole sequence of messages can be compared in one
// EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<TMessageBox>& boxes)
{
    std::vector<std::string> out;
    for (const TMessageBox& box : boxes)
        out.push_back(box.Text.toStdString());
    return out;
}

// A list of rows with the rename box over it and four menus, as the catalogue window has them.
class RenameBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A language file that is not there leaves the messages in the texts the tests compare
        // against.
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
        dir_ = tmp_.path().toStdString() + "/";
        // Every widget hangs under central, which the window takes over, so window_ owns them all.
        auto* central = new QWidget;
        list_ = new QTreeWidget(central);
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(list_);
        box_ = new QLineEdit(central);
        // Hidden and disabled is the resting state that ExpectClosedOn checks after every rename.
        box_->hide();
        box_->setEnabled(false);
        window_.setCentralWidget(central);
        // The box gets these menus to disable while it is open. MenusEnabled requires that they
        // change together.
        for (const char* title : {"Файл", "&Обмен", "И&нструменты", "Справка"}) {
            menus_.push_back(window_.menuBar()->addMenu(title));
            menus_.back()->addAction("item");
        }
        TRenameBox::TRowAccess rows{
            [](const QTreeWidgetItem* item) {
                return item->data(0, CaptionRole).toString().toStdString();
            },
            [](QTreeWidgetItem* item, const std::string& caption) {
                // The setter updates the role and the visible text together, so Caption sees the
                // new name after a rename.
                item->setData(0, CaptionRole, QString::fromStdString(caption));
                item->setText(0, QString::fromStdString(caption));
            },
            [](const QTreeWidgetItem* item) { return item->data(0, KindRole).toInt(); }};
        // shown_ names the folder whose .EQN files the system rows stand for. The messages show
        // paths built as dir_ + caption + ".EQN".
        shown_ = {dir_, ""};
        renameBox_ = new TRenameBox(*list_, *box_, menus_, rows, shown_, &window_);
        AddRow("..", ikUpDir);
        AddRow("sub", ikSubDir);
        AddRow("lorenz", ikSystem);
        AddRow("other", ikSystem);
        // Only the two system rows have files, each with one distinct byte, so Get tells which
        // file ended up where.
        Put("lorenz.EQN", "L");
        Put("other.EQN", "O");
        window_.resize(500, 300);
        window_.show();
        // The window is activated so that focus changes in the tests, such as leaving the box,
        // take effect.
        test::Activate(window_);
    }

    void AddRow(const std::string& caption, int kind)
    {
        auto* item = new QTreeWidgetItem(list_, QStringList{QString::fromStdString(caption)});
        item->setData(0, CaptionRole, QString::fromStdString(caption));
        item->setData(0, KindRole, kind);
    }
    QTreeWidgetItem* Row(int i) { return list_->topLevelItem(i); }
    std::string Caption(int i) { return Row(i)->data(0, CaptionRole).toString().toStdString(); }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir_ + name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(dir_ + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void StartOn(int row)
    {
        // Start works on the current item. processEvents lets pending events from it be handled
        // before the test looks.
        list_->setCurrentItem(Row(row));
        renameBox_->Start();
        QApplication::processEvents();
    }
    void Key(int key, const QString& text = QString())
    {
        // The key is sent straight to the box, so it arrives whether or not the box holds focus.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box_, &press);
        QApplication::processEvents();
    }
    bool MenusEnabled() const
    {
        // Both flags are tracked so that a mixed state fails the test, while the caller still gets
        // a single answer.
        bool all = true, none = true;
        for (QMenu* menu : menus_) {
            all = all && menu->menuAction()->isEnabled();
            none = none && !menu->menuAction()->isEnabled();
        }
        EXPECT_TRUE(all || none);
        return all;
    }
    // However a rename ends, the box must show the row's caption again, the row must be
    // reselected, and the list must hold focus with the menus back.
    void ExpectClosedOn(int row)
    {
        EXPECT_FALSE(box_->isVisible());
        EXPECT_FALSE(box_->isEnabled());
        EXPECT_EQ(box_->text().toStdString(), Caption(row));
        EXPECT_TRUE(Row(row)->isSelected());
        EXPECT_TRUE(list_->hasFocus());
        EXPECT_TRUE(MenusEnabled());
    }

    QTemporaryDir tmp_;
    std::string dir_;
    TCatalogueDir shown_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    QMainWindow window_;
    QTreeWidget* list_ = nullptr;
    QLineEdit* box_ = nullptr;
    std::vector<QMenu*> menus_;
    TRenameBox* renameBox_ = nullptr;
};

TEST_F(RenameBoxTest, NeedsASelectedSystemRow)
{
    list_->clearSelection();
    renameBox_->Start();
    // With no row selected, Start only shows a warning.
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Выберите файл для переименования"});
    // A sub-folder row is refused quietly: no box opens and no second message appears.
    StartOn(1);
    EXPECT_FALSE(box_->isVisible());
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

TEST_F(RenameBoxTest, CoversTheNameCellAndDisablesTheMenus)
{
    // A second column of width 120 means the box must stop at column 0's right edge, viewport x
    // 119, rather than span the whole row.
    list_->setColumnCount(2);
    list_->setColumnWidth(0, 120);
    StartOn(2);
    EXPECT_TRUE(box_->isVisible());
    EXPECT_TRUE(box_->hasFocus());
    EXPECT_EQ(box_->text().toStdString(), "lorenz");
    // The row is deselected while it is being edited; ExpectClosedOn checks that the selection
    // comes back.
    EXPECT_FALSE(Row(2)->isSelected());
    // Exactly the cell: no letter of the old name shows beside the box.
    const QRect row = list_->visualItemRect(Row(2));
    const QPoint topLeft = list_->viewport()->mapTo(box_->parentWidget(), row.topLeft());
    EXPECT_EQ(box_->geometry().topLeft(), topLeft);
    EXPECT_EQ(box_->height(), row.height());
    EXPECT_EQ(box_->geometry().right(),
              list_->viewport()->mapTo(box_->parentWidget(), QPoint(120 - 1, 0)).x());
    EXPECT_FALSE(MenusEnabled());
}

// A real question box takes the focus from the window, which the box then never gets back:
// the menus still return when the rename ends, however it ends.
TEST_F(RenameBoxTest, TheMenusComeBackAfterAQuestionWasAnswered)
{
    // Dialogs that take the focus, as a real message box would, replace the fixture's scripted
    // ones for this test.
    test::TFocusTakingDialogs dialogs;
    TUseDialogSeam seam(dialogs);
    const struct {
        const char* what;
        const char* typed;
        std::vector<int> answers;
        const char* file;
    } cases[] = {
        {"renamed", "attractor", {mrYes}, "attractor.EQN"},
        {"not renamed", "butterfly", {mrNo}, "attractor.EQN"},
        {"refused name", "a.b", {}, "attractor.EQN"},
    };
    // The cases share the disk. The first renames lorenz.EQN to attractor.EQN, and the next two
    // must leave that file alone. The refused name needs no answers, since its message asks
    // nothing.
    for (const auto& c : cases) {
        test::Activate(window_);
        StartOn(2);
        ASSERT_FALSE(MenusEnabled()) << c.what;
        box_->setText(c.typed);
        for (const int answer : c.answers)
            dialogs.AnswerNext(answer);
        Key(Qt::Key_Return, "\r");
        EXPECT_FALSE(box_->isVisible()) << c.what;
        EXPECT_TRUE(MenusEnabled()) << c.what;
        // Activating again shows that the menus were not just waiting for the window to regain
        // focus.
        test::Activate(window_);
        EXPECT_TRUE(MenusEnabled()) << c.what;
        EXPECT_EQ(Get(c.file), "L") << c.what;
    }
}

TEST_F(RenameBoxTest, ARenameIsReportedOnceTheBoxHasClosed)
{
    std::vector<std::string> reported;
    // The callback checks that the box is already hidden when a rename is reported.
    renameBox_->OnRenamed([&](const std::string& caption) {
        EXPECT_FALSE(box_->isVisible());
        reported.push_back(caption);
    });
    StartOn(2);
    box_->setText("attractor");
    dialogs_.AnswerNext(mrYes);
    Key(Qt::Key_Return, "\r");
    // The second rename is answered No, so it reports nothing and only "attractor" is recorded.
    StartOn(3);
    box_->setText("third");
    dialogs_.AnswerNext(mrNo);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(reported, std::vector<std::string>{"attractor"});
}

TEST_F(RenameBoxTest, QuestionsThatDestroyDefaultToNo)
{
    StartOn(2);
    box_->setText("other");
    // Renaming onto other.EQN brings three dialogs: the rename question, the overwrite question
    // answered No, and then an error message. The first two must default to No.
    dialogs_.AnswerNext(mrYes);
    dialogs_.AnswerNext(mrNo);
    Key(Qt::Key_Return, "\r");
    ASSERT_EQ(dialogs_.Shown.size(), 3u);
    EXPECT_EQ(dialogs_.Shown[0].DefaultResult, mrNo) << "the rename";
    EXPECT_EQ(dialogs_.Shown[1].DefaultResult, mrNo) << "the overwrite";
}

TEST_F(RenameBoxTest, EnterRenamesOnceAndTheFocusLossAfterItFindsNothingToDo)
{
    StartOn(2);
    box_->setText("attractor");
    dialogs_.AnswerNext(mrYes);
    Key(Qt::Key_Return, "\r");
    // Exactly one question: the loss of focus that follows closing the box did not start a second
    // rename.
    EXPECT_EQ(Texts(dialogs_.Shown),
              std::vector<std::string>{"Переименовываем файл " + dir_ + "lorenz.EQN в " + dir_ +
                                       "attractor.EQN. Вы уверены?"});
    EXPECT_EQ(Get("attractor.EQN"), "L");
    EXPECT_FALSE(fs::exists(dir_ + "lorenz.EQN"));
    EXPECT_EQ(Caption(2), "attractor");
    ExpectClosedOn(2);
}

TEST_F(RenameBoxTest, EscapeGivesUpWithoutAQuestion)
{
    StartOn(2);
    box_->setText("attractor");
    Key(Qt::Key_Escape);
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_EQ(Get("lorenz.EQN"), "L");
    ExpectClosedOn(2);
}

TEST_F(RenameBoxTest, LeavingTheBoxRenames)
{
    StartOn(3);
    box_->setText("third");
    dialogs_.AnswerNext(mrYes);
    // Moving the focus away commits the typed name, just as Return does, and asks the same single
    // question.
    list_->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Get("third.EQN"), "O");
    EXPECT_EQ(Caption(3), "third");
    ExpectClosedOn(3);
}

TEST_F(RenameBoxTest, ForbiddenCharactersAreRefused)
{
    // Each character named in the message is refused with that one message, asks no question and
    // leaves the file unchanged.
    for (const char* typed : {"a.b", "a/b", "a\\b", "a:b", "a?", "*"}) {
        dialogs_.Shown.clear();
        StartOn(2);
        box_->setText(typed);
        Key(Qt::Key_Return, "\r");
        EXPECT_EQ(Texts(dialogs_.Shown),
                  std::vector<std::string>{"Символы . / \\ : ? * не разрешены при переименовании"})
            << typed;
        EXPECT_EQ(Get("lorenz.EQN"), "L");
        ExpectClosedOn(2);
    }
}

TEST_F(RenameBoxTest, AChangeOfLetterCaseAsksOnce)
{
    StartOn(2);
    // The new name differs from the old one only in letter case. Only the rename question is
    // asked, with no overwrite question.
    box_->setText("Lorenz");
    dialogs_.AnswerNext(mrYes);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Get("Lorenz.EQN"), "L");
    EXPECT_EQ(Caption(2), "Lorenz");
}

TEST_F(RenameBoxTest, RenamingOverAnotherSystemAsksToOverwrite)
{
    // Answering No to the overwrite ends in the error message, with both files and the caption
    // unchanged, so the Yes pass can start from the same state. After Yes, other.EQN holds L and
    // lorenz.EQN is gone.
    for (const int answer : {mrNo, mrYes}) {
        dialogs_.Shown.clear();
        StartOn(2);
        box_->setText("other");
        dialogs_.AnswerNext(mrYes);
        dialogs_.AnswerNext(answer);
        Key(Qt::Key_Return, "\r");
        std::vector<std::string> expected = {
            "Переименовываем файл " + dir_ + "lorenz.EQN в " + dir_ + "other.EQN. Вы уверены?",
            "Файл " + dir_ + "other.EQN существует. Перезаписать?"};
        if (answer == mrNo)
            expected.push_back("Ошибка при переименовании файла");
        EXPECT_EQ(Texts(dialogs_.Shown), expected);
        EXPECT_EQ(Get("other.EQN"), answer == mrYes ? "L" : "O");
        EXPECT_EQ(fs::exists(dir_ + "lorenz.EQN"), answer == mrNo);
        EXPECT_EQ(Caption(2), answer == mrYes ? "other" : "lorenz");
        ExpectClosedOn(2);
    }
}

TEST_F(RenameBoxTest, NoToTheRenameQuestionLeavesTheFile)
{
    StartOn(2);
    box_->setText("attractor");
    dialogs_.AnswerNext(mrNo);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Get("lorenz.EQN"), "L");
    ExpectClosedOn(2);
}

}  // namespace
