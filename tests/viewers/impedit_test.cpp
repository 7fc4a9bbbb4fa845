/*
 * Tests for ViewTextFile and the view-file menu command. Each one writes a file into a temporary
 * directory, lets a WhenModal callback act on the modal editor and close it, and answers the
 * questions asked through the scripted dialogs in queue order. The return value tells whether the
 * window was shown and whether the file was written. The file's bytes are checked afterwards with
 * Slurp.
 */
#include "viewers/impedit.h"

#include <QAction>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "ui/scripteddialogs.h"
#include "viewers/viewcmd.h"
#include "viewers_testutil.h"
#include "windows_testutil.h"

namespace {

using namespace dovev;
using viewers_test::Slurp;
using viewers_test::WhenModal;
namespace fs = std::filesystem;

class ViewTextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom(dir_.filePath("missing.LNG").toStdString());
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        viewers_test::WriteBytes(path, bytes);
        return path;
    }
    // ViewTextFile with `act` run on its window; `seen` tells whether there was one.
    int View(const std::string& name, const std::function<void(QPlainTextEdit*)>& act)
    {
        seen_ = false;
        title_.clear();
        WhenModal([&](QWidget* w) {
            if (!w)
                return;
            seen_ = true;
            title_ = w->windowTitle().toStdString();
            act(w->findChild<QPlainTextEdit*>("Memo1"));
            w->close();  // the close box
        });
        const int result = ViewTextFile(name, nullptr);
        QCoreApplication::processEvents();
        return result;
    }

    QTemporaryDir dir_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    bool seen_ = false;
    std::string title_;
};

const auto Untouched = [](QPlainTextEdit*) {};

// A name of blanks counts as no name. Both this and a missing file return mrNotShown with an error
// and no window.
TEST_F(ViewTextFileTest, NoNameOrNoFileGivesAnErrorAndNoWindow)
{
    struct Case {
        std::string name;
        std::string message;
    };
    const std::string absent = dir_.filePath("absent.SOL").toStdString();
    const Case cases[] = {
        {"", "Файл не задан"}, {"   ", "Файл не задан"}, {absent, "Не найден файл " + absent}};
    for (const Case& c : cases) {
        dialogs_.Shown.clear();
        EXPECT_EQ(View(c.name, Untouched), mrNotShown) << c.name;
        EXPECT_FALSE(seen_);
        ASSERT_EQ(dialogs_.Shown.size(), 1u);
        EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
        EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(), c.message);
    }
}

// The limit sits between 65534 and 65535 bytes. Declining shows nothing and returns mrNotShown.
// Agreeing shows the file, and with no edits the result is mrNo.
TEST_F(ViewTextFileTest, ALargeFileIsShownOnlyWhenTheUserAgrees)
{
    const std::string small = Write("small.DAT", std::string(65534, 'x'));
    EXPECT_EQ(View(small, Untouched), mrNo);
    EXPECT_TRUE(seen_);
    EXPECT_TRUE(dialogs_.Shown.empty());

    const std::string large = Write("large.DAT", std::string(65535, 'x'));
    dialogs_.AnswerNext(mrNo);
    EXPECT_EQ(View(large, Untouched), mrNotShown);
    EXPECT_FALSE(seen_);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(),
              "Файл " + large +
                  " великоват для просмотра/редактирования. Все равно просматривать?");

    dialogs_.AnswerNext(mrYes);
    EXPECT_EQ(View(large, Untouched), mrNo);
    EXPECT_TRUE(seen_);
}

// The last CR LF adds no empty line to the editor. The title carries the file name without its
// directory. With no edits there is no question, the bytes stay as they were, and the result is
// mrNo.
TEST_F(ViewTextFileTest, ShowsCodePage1251TextUnderTheFileName)
{
    const std::string path = Write("res.SOL", "\xEF\xF0\xE8\xEC\xE5\xF0\r\n1 2\r\n");
    QString shown;
    EXPECT_EQ(View(path, [&](QPlainTextEdit* memo) { shown = memo->toPlainText(); }), mrNo);
    EXPECT_EQ(shown, QStringLiteral("пример\n1 2"));
    EXPECT_EQ(title_, "Просмотр/редактирование - res.SOL");
    EXPECT_TRUE(dialogs_.Shown.empty());  // nothing changed: nothing asked
    EXPECT_EQ(Slurp(path), "\xEF\xF0\xE8\xEC\xE5\xF0\r\n1 2\r\n");
}

// The question has three buttons and No as its default, so Enter does not write. After Yes every
// line is written with CR LF, the former LF-only line and the last line included. The result is
// then mrYes, and no kTmpSave file is left in the directory.
TEST_F(ViewTextFileTest, ChangesAreWrittenOnlyWhenTheUserConfirms)
{
    const std::string old = "a\nb";
    const std::string path = Write("r.TXT", old);
    const auto edit = [](QPlainTextEdit* memo) {
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QStringLiteral("\nвсе"));
    };
    dialogs_.AnswerNext(mrNo);
    EXPECT_EQ(View(path, edit), mrNo);
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(),
              "Вы АБСОЛЮТНО уверены, что хотите изменить файл " + path + "?");
    // Yes, No, and Cancel to go back to the text.
    ASSERT_EQ(dialogs_.Shown[0].Buttons.size(), 3u);
    EXPECT_EQ(dialogs_.Shown[0].Buttons[2].Result, mrCancel);
    EXPECT_EQ(dialogs_.Shown[0].Buttons[2].Caption, "Отмена");
    EXPECT_EQ(dialogs_.Shown[0].DefaultResult, mrNo) << "Yes writes the file";
    EXPECT_EQ(Slurp(path), old);

    dialogs_.AnswerNext(mrYes);
    EXPECT_EQ(View(path, edit), mrYes);
    EXPECT_EQ(Slurp(path), "a\r\nb\r\n\xE2\xF1\xE5\r\n");
    EXPECT_FALSE(fs::exists(dir_.filePath(dovev::platform::kTmpSave).toStdString()));
}

// The same typed text ends up as different bytes in the two files, each following its own file's
// code page. Every byte that was not edited comes back unchanged.
TEST_F(ViewTextFileTest, ASavedFileKeepsEveryByteTheUserDidNotEdit)
{
    const auto addLine = [](QPlainTextEdit* memo) {
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QStringLiteral("\n#все"));
    };
    // A system file in code page 866: its title "Шимицу" (0x98 is "Ш"), a note in Cyrillic,
    // a frame drawn with 866's lines; then a line added at its end.
    const std::string eqn = "\x98\xA8\xAC\xA8\xE6\xE3\r\n1\r\nY1\r\n0\r\n1\r\n1\r\n0\r\n"
                            "#\x8F\xE0\xA8\xAC\xA5\xE0 \xC9\xCD\xBB\r\n";
    const std::string path = Write("SHIMIZU.EQN", eqn);
    QString shown;
    dialogs_.AnswerNext(mrYes);
    EXPECT_EQ(View(path,
                   [&](QPlainTextEdit* memo) {
                       shown = memo->toPlainText();
                       addLine(memo);
                   }),
              mrYes);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Шимицу\n1\n")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("#Пример ╔═╗")));
    EXPECT_EQ(Slurp(path), eqn + "#\xA2\xE1\xA5\r\n");

    // A text file in 1251 with bytes 1251 has no character for (0x98) or that are control
    // characters, and letters of both halves of the table.
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL byte; a plain string literal would end the std::string
    // at it.
    const std::string text = "\x98\x01\x7F\xC0\xFF\t\xA0\x88\r\n\x00\x1B[0m\r\n"s;
    const std::string txt = Write("odd.TXT", text);
    dialogs_.AnswerNext(mrYes);
    EXPECT_EQ(View(txt, addLine), mrYes);
    EXPECT_EQ(Slurp(txt), text + "#\xE2\xF1\xE5\r\n");
}

// The Save action, with the standard Save shortcut, writes at once without asking. Answering
// Cancel at the close keeps the window open with the unsaved edits. Answering No then leaves the
// file as last saved. The result is still mrYes because the save changed the file.
TEST_F(ViewTextFileTest, SaveWritesAtOnceAndCancelAtTheCloseKeepsTheEdits)
{
    const std::string path = Write("s.TXT", "a\r\n");
    QString kept;
    bool openAfterCancel = false;
    WhenModal([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
        auto* save = w->findChild<QAction*>("MenuItem2");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText("b");
        save->trigger();
        EXPECT_TRUE(dialogs_.Shown.empty());  // saving is what was asked for: no question
        EXPECT_EQ(Slurp(path), "ab\r\n");

        memo->insertPlainText("c");
        w->close();  // answered Cancel
        openAfterCancel = w->isVisible();
        kept = memo->toPlainText();
        w->close();  // answered No
    });
    dialogs_.AnswerNext(mrCancel);
    dialogs_.AnswerNext(mrNo);
    EXPECT_EQ(ViewTextFile(path, nullptr), mrYes);  // the file was changed by the save
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(kept, "abc");
    EXPECT_EQ(dialogs_.Shown.size(), 2u);
    EXPECT_EQ(Slurp(path), "ab\r\n");
}

// With the file read-only, Yes leads to a second dialog, an error. The old bytes remain, and the
// result is still mrYes.
TEST_F(ViewTextFileTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    const std::string old = "1 2 3\r\n";
    const std::string path = Write("ro.DAT", old);
    fs::permissions(path, fs::perms::owner_read);
    dialogs_.AnswerNext(mrYes);
    EXPECT_EQ(View(path, [](QPlainTextEdit* memo) { memo->setPlainText("changed"); }), mrYes);
    ASSERT_EQ(dialogs_.Shown.size(), 2u);
    EXPECT_EQ(dialogs_.Shown[1].Type, mtError);
    EXPECT_EQ(dialogs_.Shown[1].Text.toStdString(),
              "Не удалось сохранить изменения в файле " + path + ". Файл остался прежним.");
    EXPECT_EQ(Slurp(path), old);
}

// Escape closes the window and asks once; the later close() finds it closed and asks nothing.
TEST_F(ViewTextFileTest, EscapeClosesAndAsksOnlyOnce)
{
    const std::string path = Write("e.TXT", "x\r\n");
    int asked = 0;
    WhenModal([&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        w->findChild<QPlainTextEdit*>("Memo1")->insertPlainText("y");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &escape);
        asked = int(dialogs_.Shown.size());
        w->close();  // already closed: nothing more
    });
    dialogs_.AnswerNext(mrNo);
    EXPECT_EQ(ViewTextFile(path, nullptr), mrNo);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Slurp(path), "x\r\n");
}

// A cancelled chooser opens nothing. The filter lists description and pattern pairs separated by
// "|", with SOL as the default extension. Choosing a file opens the viewer without any dialog.
TEST_F(ViewTextFileTest, TheMenuCommandOpensTheChooserThenTheFileChosen)
{
    const std::string path = Write("r.SOL", "1\r\n");
    TFileChoice openDialog;
    dialogs_.ChooseNext(std::nullopt);
    RunViewFileCommand(openDialog, dir_.path().toStdString(), nullptr);
    ASSERT_EQ(dialogs_.Choosers.size(), 1u);
    const TFileChoice& asked = dialogs_.Choosers[0];
    EXPECT_EQ(asked.Mode, TFileChoice::fmOpen);
    EXPECT_EQ(asked.Title.toStdString(), "Имя файла для просмотра/редактирования ...");
    EXPECT_EQ(asked.Filter.toStdString(),
              "Файлы данных *.DAT|*.DAT|Файлы решений *.SOL|*.SOL|"
              "Файлы пространственных объектов *.3D|*.3D|Текстовые файлы *.TXT|*.TXT|"
              "Файлы систем *.EQN|*.EQN|Все файлы *.*|*.*");
    EXPECT_EQ(asked.DefaultExt, "SOL");
    EXPECT_EQ(asked.InitialDir, dir_.path());

    bool seen = false;
    WhenModal([&](QWidget* w) {
        seen = w != nullptr;
        if (w)
            w->close();
    });
    dialogs_.ChooseNext(QString::fromStdString(path));
    RunViewFileCommand(openDialog, dir_.path().toStdString(), nullptr);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

}  // namespace
