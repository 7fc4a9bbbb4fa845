/*
 * Tests the catalogue's create, copy and delete commands against a temporary directory, with
 * dialogs replaced by a scripted seam that records every message box and file chooser and replays
 * queued answers in order. The fixture owns one editor dialog built on sys_. InEditor queues the
 * user's actions to run once the command shows that editor, so each test queues its actions,
 * answers and chosen file names first and then calls the command. The recorded texts are then
 * compared with the expected Russian messages. Failing writes are simulated through scoped
 * atomic-file hooks.
 */
#include "mainwindow/fileopscmd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

#include "activation.h"
#include "editor/editunit.h"
#include "editor/stringgrid.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"
#include "ui/scripteddialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// Converts UTF-8 to the ANSI code page and then to OEM, the form in which titles are set and
// compared here.
std::string Oem(const std::string& utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

// Keeps the text of each recorded message box in the order shown, so a whole sequence of dialogs
// can be checked with one comparison.
std::vector<std::string> Texts(const std::vector<TMessageBox>& boxes)
{
    std::vector<std::string> out;
    for (const TMessageBox& box : boxes)
        out.push_back(box.Text.toStdString());
    return out;
}

// Builds a two-equation system whose equations and constants are indexed from 1; it is both the
// content saved from the editor and the reference for expected file bytes.
TDynSys Pendulum()
{
    TDynSys sys;
    sys.Title = Oem("Маятник");
    sys.EqCount = 2;
    sys.Eq[1] = "Y2";
    sys.Eq[2] = "-C1*SIN(Y1)";
    sys.X1 = 10;
    sys.C[1] = 9.81;
    return sys;
}

// A catalogue directory, the editor on the working record, and the user's actions in the
// editor, one for each time it is shown.
class FileCommandTest : public ::testing::Test {
protected:
    // Points localisation at a .LNG file that is never created, so the expected Russian texts are
    // what the commands show in that case. The finished signal counts every close of the editor,
    // whatever button closed it.
    void SetUp() override
    {
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
        dir_ = tmp_.path().toStdString() + "/cat";
        fs::create_directories(dir_);
        shown_ = {dir_ + "/", ""};
        QObject::connect(&editor_, &QDialog::finished, &editor_, [this] { ++editorShown_; });
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // Binary mode writes the bytes unchanged, and the temporary stream flushes and closes at
        // the end of the statement.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        // A missing file gives an empty string.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Runs `act` in the editor the next time it is shown.
    void InEditor(std::function<void()> act)
    {
        // Counted before the timer fires, so the abandonment check never fires while an act is
        // still queued.
        ++pendingActs_;
        // A zero-delay timer runs only inside an event loop, which here is the editor's own loop
        // once the command shows it.
        QTimer::singleShot(0, &editor_, [this, act] {
            test::Activate(editor_);
            act();
            --pendingActs_;
            // A nested InEditor call inside act has already raised pendingActs_, so this check
            // stays quiet when the editor is meant to be shown again.
            QTimer::singleShot(0, &editor_, [this] { CloseAbandonedEditor(); });
        });
    }
    // An editor left open with nothing more to do would wait for the user for ever.
    void CloseAbandonedEditor()
    {
        // Fails only if the editor is still open and no further act is waiting for it.
        if (editor_.isVisible() && pendingActs_ == 0) {
            ADD_FAILURE() << "the editor stayed open";
            // Closing with mrCancel ends the modal loop so the test cannot hang.
            editor_.done(mrCancel);
        }
    }
    // Edits the right-hand side of `row` as the user does, ending with Enter.
    void TypeIntoCell(int row, const QString& text)
    {
        TStringGrid* grid = Equations();
        // Column 2 holds the right-hand side. Cell(2, 1) in the tests reads the same cell, so Cell
        // takes the column first.
        grid->setCurrentCell(row, 2);
        grid->edit(grid->model()->index(row, 2));
        // Lets the cell editor widget be created before it is looked up.
        QApplication::processEvents();
        auto* cell = grid->viewport()->findChild<QLineEdit*>();
        // An ASSERT in a void helper returns only from this helper; the test body goes on.
        ASSERT_NE(cell, nullptr);
        cell->setText(text);
        // Return with its "\r" text commits the cell through the same key path that a keyboard
        // uses.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(cell, &enter);
        QApplication::processEvents();
    }
    // BitBtn1 saves and BitBtn2 cancels, judging by how the tests use them.
    void Click(const char* name) { editor_.findChild<QPushButton*>(name)->click(); }
    TStringGrid* Equations() { return editor_.findChild<TStringGrid*>("StringGrid1"); }
    void SetTitle(const QString& title)
    {
        QLineEdit* edit1 = editor_.findChild<QLineEdit*>("Edit1");
        edit1->setFocus();
        edit1->setText(title);
        Equations()->setFocus();  // leaving the field stores it
        // Delivers the focus change before the caller's next click.
        QApplication::processEvents();
    }

    QTemporaryDir tmp_;
    std::string dir_;
    TCatalogueDir shown_;
    TScriptedDialogs dialogs_;
    // Declared after dialogs_, so it is built after it and destroyed before it.
    TUseDialogSeam seam_{dialogs_};
    TDynSys sys_;
    // Declared after sys_, which it is built on.
    TForm2 editor_{sys_};
    TFileChoice saveDialog_;
    int editorShown_ = 0;
    int pendingActs_ = 0;
};

TEST_F(FileCommandTest, CreateCancelledInTheEditorWritesNothing)
{
    // Cancelling ends the command before any chooser is shown, so nothing is written.
    InEditor([this] { Click("BitBtn2"); });
    const TSaveOutcome outcome = RunCreateCommand(shown_, sys_, editor_, saveDialog_);
    EXPECT_FALSE(outcome.Saved);
    EXPECT_TRUE(outcome.Refresh) << "the list is read again however the command ends";
    EXPECT_EQ(editorShown_, 1);
    EXPECT_TRUE(dialogs_.Choosers.empty());
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(FileCommandTest, CreateSavesWhereTheDialogSays)
{
    Put("old.EQN", "old contents");
    // The cases share one fixture and run in order, so each proposed name is the one chosen in the
    // case before: none at first, then pendulum.EQN, old.EQN and p.EQN.
    const struct {
        const char* what;
        std::optional<QString> chosen;
        const char* file;  // relative to the catalogue directory
        bool saved;
        const char* selects;
        const char* proposed;  // the name chosen last
    } cases[] = {
        {"a new name", QString::fromStdString(Path("pendulum.EQN")), "pendulum.EQN", true,
         "pendulum", ""},
        {"over an existing system", QString::fromStdString(Path("old.EQN")), "old.EQN", true, "old",
         "pendulum.EQN"},
        {"another directory", QString::fromStdString(tmp_.path().toStdString() + "/p.EQN"),
         "../p.EQN", true, "", "old.EQN"},
        {"dialog cancelled", std::nullopt, nullptr, false, "", "p.EQN"},
    };
    for (const auto& c : cases) {
        dialogs_.Choosers.clear();
        InEditor([this] {
            // The system is set only once the editor is up, just before the save click.
            sys_ = Pendulum();
            Click("BitBtn1");
        });
        dialogs_.ChooseNext(c.chosen);
        const TSaveOutcome outcome = RunCreateCommand(shown_, sys_, editor_, saveDialog_);
        EXPECT_EQ(outcome.Saved, c.saved) << c.what;
        EXPECT_TRUE(outcome.Refresh) << c.what;
        // The caption is the file name without .EQN when the file lands in the catalogue, and it
        // is empty outside it or on cancel.
        EXPECT_EQ(outcome.SelectCaption, c.selects) << c.what;
        if (c.file) {
            EXPECT_EQ(Get(c.file), EqnFileBytes(Pendulum())) << c.what;
        }
        ASSERT_EQ(dialogs_.Choosers.size(), 1u) << c.what;
        const TFileChoice& chooser = dialogs_.Choosers[0];
        EXPECT_EQ(chooser.Mode, TFileChoice::fmSave);
        EXPECT_EQ(chooser.Title.toStdString(), "Сохранить файл как ...");
        EXPECT_EQ(chooser.Filter.toStdString(),
                  "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*");
        EXPECT_EQ(chooser.DefaultExt.toStdString(), "EQN");
        EXPECT_EQ(chooser.InitialDir.toStdString(), dir_ + "/");
        EXPECT_EQ(chooser.FileName.toStdString(), c.proposed) << c.what;
        // No temporary file is left in the catalogue after any case.
        EXPECT_FALSE(fs::exists(Path("_tmp__.___"))) << c.what;
    }
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(FileCommandTest, AFailedSaveReportsAndKeepsTheOldFile)
{
    Put("old.EQN", "old contents");
    // The third hook returns false, so the atomic write fails. The checks below show that the
    // target keeps its old bytes and that the temporary is removed.
    dovev::platform::testing::ScopedAtomicHooks failing(
        dovev::platform::testing::AtomicHooks{{}, {}, [] { return false; }});
    InEditor([this] {
        sys_ = Pendulum();
        Click("BitBtn1");
    });
    dialogs_.ChooseNext(QString::fromStdString(Path("old.EQN")));
    const TSaveOutcome outcome = RunCreateCommand(shown_, sys_, editor_, saveDialog_);
    EXPECT_FALSE(outcome.Saved);
    EXPECT_EQ(Texts(dialogs_.Shown),
              std::vector<std::string>{"Ошибка при сохранении системы " + Path("old.EQN")});
    EXPECT_EQ(Get("old.EQN"), "old contents");
    EXPECT_FALSE(fs::exists(Path("_tmp__.___")));
}

TEST_F(FileCommandTest, CopyNeedsAReadableSystemRow)
{
    // Two lines that do not form a readable system.
    Put("bad.EQN", "Title\r\nx\r\n");
    const struct {
        const char* what;
        std::optional<TListRow> row;
        std::vector<std::string> shown;
    } cases[] = {
        {"no row", std::nullopt, {"Выберите систему для копирования"}},
        {"a directory", TListRow{"sub", "", ikSubDir}, {}},
        {"unreadable", TListRow{"bad", "Title", ikSystem}, {"Ошибка при чтении файла bad.EQN"}},
        {"gone", TListRow{"gone", "Title", ikSystem}, {"Ошибка при чтении файла gone.EQN"}},
    };
    for (const auto& c : cases) {
        dialogs_.Shown.clear();
        EXPECT_FALSE(RunCopyCommand(shown_, c.row, sys_, editor_, saveDialog_).Saved) << c.what;
        EXPECT_EQ(Texts(dialogs_.Shown), c.shown) << c.what;
    }
    // The editor is never opened in any of these cases.
    EXPECT_EQ(editorShown_, 0);
}

TEST_F(FileCommandTest, CopyWithTheTitleUnchangedAsksAndNoKeepsTheEdits)
{
    TDynSys original = Pendulum();
    Put("pendulum.EQN", EqnFileBytes(original));
    // The outer act edits an equation, answers No to the same-title question and saves, which
    // brings the editor back. The nested act checks that the edit survived, then changes the title
    // and saves.
    InEditor([this] {
        TypeIntoCell(1, "-C1*Y1");
        // Queued before the click because the question is asked during the save.
        dialogs_.AnswerNext(mrNo);  // the same title: not sure
        Click("BitBtn1");
        InEditor([this] {
            EXPECT_EQ(Equations()->Cell(2, 1).toStdString(), "-C1*Y1");
            SetTitle("Линейный маятник");
            Click("BitBtn1");
        });
    });
    dialogs_.ChooseNext(QString::fromStdString(Path("linear.EQN")));
    const TSaveOutcome outcome =
        RunCopyCommand(shown_, TListRow{"pendulum", "", ikSystem}, sys_, editor_, saveDialog_);
    EXPECT_TRUE(outcome.Saved);
    EXPECT_EQ(outcome.SelectCaption, "linear");
    EXPECT_EQ(editorShown_, 2);
    EXPECT_EQ(Texts(dialogs_.Shown),
              std::vector<std::string>{
                  "Название копируемой системы совпадает с названием исходной. Вы уверены?"});
    TDynSys copy;
    std::uint8_t code = 0;
    ReadEqnFile(Path("linear.EQN"), copy, code);
    EXPECT_EQ(code, rcOk);
    EXPECT_EQ(copy.Title.str(), Oem("Линейный маятник"));
    EXPECT_EQ(copy.Eq[2].str(), "-C1*Y1");
    // Copying leaves the source file untouched.
    EXPECT_EQ(Get("pendulum.EQN"), EqnFileBytes(original));
}

TEST_F(FileCommandTest, CopyOfASystemWithErrorsWarnsAndEditsWhatWasRead)
{
    TDynSys broken = Pendulum();
    // Q is not a variable of the system, which produces the syntax warning expected below.
    broken.Eq[2] = "-C1*SIN(Q)";
    Put("broken.EQN", EqnFileBytes(broken));
    InEditor([this] {
        EXPECT_EQ(Equations()->Cell(2, 1).toStdString(), "-C1*SIN(Q)");
        dialogs_.AnswerNext(mrYes);  // save in spite of the errors
        dialogs_.AnswerNext(mrYes);  // with the same title
        Click("BitBtn1");
    });
    // The warning comes before the editor opens, so this answer is consumed first. The two Yes
    // answers queued inside the editor follow it.
    dialogs_.AnswerNext(mrOk);  // the warning
    // Cancelling the chooser makes the copy end unsaved after both questions.
    dialogs_.ChooseNext(std::nullopt);
    EXPECT_FALSE(
        RunCopyCommand(shown_, TListRow{"broken", "", ikSystem}, sys_, editor_, saveDialog_).Saved);
    EXPECT_EQ(Texts(dialogs_.Shown),
              (std::vector<std::string>{"Синтаксические ошибки в уравнениях системы broken.EQN",
                                        "Система содержит ошибки! Все равно записать?\n"
                                        "Y2' = -C1*SIN(Q)\n"
                                        "переменная не существует, позиция 10",
                                        "Название копируемой системы совпадает с названием "
                                        "исходной. Вы уверены?"}));
}

TEST_F(FileCommandTest, DeleteOfASystemAsksFirst)
{
    const struct {
        const char* what;
        bool exists;
        int answer;
        std::vector<std::string> shown;
        bool refresh;
    } cases[] = {
        {"no", true, mrNo, {"Удаляем файл %. Вы уверены?"}, false},
        {"yes", true, mrYes, {"Удаляем файл %. Вы уверены?", "Файл % удален"}, true},
        {"gone meanwhile",
         false,
         mrYes,
         {"Удаляем файл %. Вы уверены?", "Ошибка при удалении файла %"},
         false},
    };
    for (const auto& c : cases) {
        // The "gone meanwhile" case relies on "yes" having already deleted the file.
        if (c.exists)
            Put("a.EQN", "A");
        dialogs_.Shown.clear();
        dialogs_.AnswerNext(c.answer);
        EXPECT_EQ(RunDeleteCommand(shown_, TListRow{"a", "", ikSystem}).Refresh, c.refresh)
            << c.what;
        std::vector<std::string> expected;
        for (std::string text : c.shown)
            expected.push_back(text.replace(text.find('%'), 1, Path("a.EQN")));
        EXPECT_EQ(Texts(dialogs_.Shown), expected) << c.what;
        EXPECT_EQ(dialogs_.Shown[0].DefaultResult, mrNo) << c.what << ": Yes deletes";
        // The file remains only when it existed and was not deleted.
        EXPECT_EQ(fs::exists(Path("a.EQN")), c.exists && !c.refresh) << c.what;
    }
    dialogs_.Shown.clear();
    EXPECT_FALSE(RunDeleteCommand(shown_, std::nullopt).Refresh);
    EXPECT_FALSE(RunDeleteCommand(shown_, TListRow{"..", "", ikUpDir}).Refresh);
    // Only the missing row shows a message; the up-directory row is refused silently.
    EXPECT_EQ(Texts(dialogs_.Shown), std::vector<std::string>{"Выберите систему для удаления"});
}

TEST_F(FileCommandTest, OnlyAnEmptySubDirectoryIsDeleted)
{
    fs::create_directories(Path("empty"));
    fs::create_directories(Path("hidden"));
    // The folder holds only a dot file, yet it still counts as not empty.
    Put("hidden/.keep", "");
    const std::string empty = Path("empty"), hidden = Path("hidden"), gone = Path("gone");
    const struct {
        std::string path;
        std::vector<int> answers;
        std::vector<std::string> shown;
        bool removed;
    } cases[] = {
        {gone, {}, {"Папка " + gone + " не существует"}, false},
        {hidden, {}, {"Папка " + hidden + " не пуста, удаление невозможно"}, false},
        {empty, {mrNo}, {"Удаляем ПУСТУЮ папку " + empty + ". Вы уверены?"}, false},
        {empty,
         {mrYes},
         {"Удаляем ПУСТУЮ папку " + empty + ". Вы уверены?", "Папка " + empty + " удалена"},
         true},
    };
    for (const auto& c : cases) {
        dialogs_.Shown.clear();
        for (int answer : c.answers)
            dialogs_.AnswerNext(answer);
        // The row caption is the last path component, and the command resolves it against the
        // catalogue directory.
        const std::string caption = fs::path(c.path).filename().string();
        EXPECT_EQ(RunDeleteCommand(shown_, TListRow{caption, "", ikSubDir}).Refresh, c.removed)
            << c.path;
        EXPECT_EQ(Texts(dialogs_.Shown), c.shown) << c.path;
        // A missing or non-empty folder is reported without a question, so there is no default
        // button to check.
        if (!c.answers.empty()) {
            EXPECT_EQ(dialogs_.Shown[0].DefaultResult, mrNo) << c.path << ": Yes deletes";
        }
    }
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::exists(hidden + "/.keep"));
}

}  // namespace
