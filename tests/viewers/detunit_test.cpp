/*
 * Tests for the details window TForm6 and the details command. The form is built once over the
 * fixture's sys_ and fields_. Each Open reads a file into them with ReadForDetails and shows the
 * form, which rebuilds its text, link list and button state from what they hold then. Opening a
 * selected link goes to the recorder's handler. Any warning about it goes through the scripted
 * dialogs, so the test can check both the links handed over and the messages shown.
 */
#include "viewers/detunit.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "localisation/translate.h"
#include "ui/scripteddialogs.h"
#include "viewers/viewcmd.h"
#include "viewers_testutil.h"
#include "windows_testutil.h"

namespace {

using namespace dovev;
using viewers_test::Oem;
using viewers_test::TStartRecorder;
using viewers_test::WhenModal;

std::string FileOf(std::initializer_list<std::string> lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

class DetailsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Discards system messages and loads localisation from a file that does not exist in the
        // temporary directory, so the built-in texts are expected.
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom(dir_.filePath("missing.LNG").toStdString());
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
        viewers_test::WriteBytes(path, bytes);
        return path;
    }
    // The window after the details command read `name`, shown, not yet closed.
    void Open(const std::string& name, const std::string& bytes)
    {
        // An ASSERT inside this helper returns only from Open; the calling test goes on.
        ASSERT_TRUE(ReadForDetails(Write(name, bytes), "osc", sys_, fields_).ShowWindow);
        form_.show();
    }
    template <typename T>
    T* Find(const char* name)
    {
        T* widget = form_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Members are built in declaration order: form_ comes after sys_, fields_ and recorder_, and
    // seam_ after dialogs_, so each exists before what uses it.
    QTemporaryDir dir_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TStartRecorder recorder_;
    TDynSys sys_;
    TDetailsFields fields_;
    TForm6 form_{sys_, fields_, recorder_.Handler()};
    // One equation using C1, with C1 = 2, and two note lines that give three links.
    const std::string notes_ = FileOf({"t", "1", "-C1*Y1", "0", "1", "1", "1", "2",
                                       Oem("#см. http://a.org/x; www.b.ru"), "#https://c.org"});
};

TEST_F(DetailsWindowTest, ShowsTheTextAndTheLinksWithTheOpenButtonDisabled)
{
    Open("osc.EQN", notes_);
    const QString text = Find<QPlainTextEdit>("Memo1")->toPlainText();
    // The lines are joined with "\n" in the editor, the title first.
    EXPECT_TRUE(text.startsWith("t\n\nУравнения системы:\nY1' = -C1*Y1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nC1  = 2\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("\nсм. http://a.org/x; www.b.ru\nhttps://c.org\n")));
    EXPECT_TRUE(Find<QPlainTextEdit>("Memo1")->isReadOnly());
    QListWidget* list = Find<QListWidget>("ListBox1");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "http://a.org/x");
    EXPECT_EQ(list->item(1)->text(), "www.b.ru");
    EXPECT_EQ(list->item(2)->text(), "https://c.org");
    EXPECT_FALSE(Find<QPushButton>("BitBtn2")->isEnabled());
    EXPECT_EQ(Find<QLabel>("Label1")->text(), "Ссылки");
    EXPECT_EQ(form_.windowTitle(), "Просмотр сведений о динамической системе");
    form_.done(mrOk);
}

// The open button is enabled only while a row is selected. Both the button and activating an item
// hand the link to the handler. A handler that succeeds brings no dialog.
TEST_F(DetailsWindowTest, TheSelectedLinkGoesToTheHandlerAsOneArgument)
{
    Open("osc.EQN", notes_);
    QListWidget* list = Find<QListWidget>("ListBox1");
    QPushButton* open = Find<QPushButton>("BitBtn2");
    list->setCurrentRow(0);
    EXPECT_TRUE(open->isEnabled());
    open->click();
    list->setCurrentRow(2);
    emit list->itemActivated(list->item(2));  // a double click or Enter
    ASSERT_EQ(recorder_.Calls.size(), 2u);
    EXPECT_EQ(recorder_.Links(), (std::vector<std::string>{"http://a.org/x", "https://c.org"}));
    list->clearSelection();
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(dialogs_.Shown.empty());
    form_.done(mrOk);
}

// Each failure gives a single warning. A non-zero exit code is added in brackets, and a crash gets
// its own bracketed text.
TEST_F(DetailsWindowTest, AHandlerThatCannotStartOrFailsGivesAWarningNamingTheLink)
{
    struct Case {
        bool starts;
        int exitCode;
        bool crashes;
        QString warning;
    };
    // xdg-open without a browser to hand the address to ends with status 3 or 4.
    const Case cases[] = {
        {false, 0, false, "Не удалось открыть ссылку http://a.org/x"},
        {true, 3, false, "Не удалось открыть ссылку http://a.org/x (код завершения 3)"},
        {true, 0, true,
         "Не удалось открыть ссылку http://a.org/x (программа открытия ссылок прервана)"},
    };
    // The same form is reopened for each case, so it must come back ready after done.
    for (const Case& c : cases) {
        recorder_.Starts = c.starts;
        recorder_.ExitCode = c.exitCode;
        recorder_.Crashes = c.crashes;
        dialogs_.Shown.clear();
        Open("osc.EQN", notes_);
        QListWidget* list = Find<QListWidget>("ListBox1");
        list->setCurrentRow(0);
        Find<QPushButton>("BitBtn2")->click();
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << c.warning.toStdString();
        EXPECT_EQ(dialogs_.Shown[0].Type, mtWarning);
        EXPECT_EQ(dialogs_.Shown[0].Text, c.warning);
        form_.done(mrOk);
    }
}

// BitBtn1 closes the window with mrOk. Showing it again after another read replaces the text and
// empties the list. The open button is then disabled, although row 1 had been selected before.
TEST_F(DetailsWindowTest, EachShowingRebuildsTheTextAndClearsTheSelection)
{
    Open("osc.EQN", notes_);
    Find<QListWidget>("ListBox1")->setCurrentRow(1);
    Find<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(form_.result(), mrOk);
    EXPECT_FALSE(form_.isVisible());

    Open("plain.EQN", FileOf({"second", "1", "-Y1", "0", "1", "1", "0"}));
    EXPECT_TRUE(Find<QPlainTextEdit>("Memo1")->toPlainText().startsWith("second\n"));
    EXPECT_EQ(Find<QListWidget>("ListBox1")->count(), 0);
    EXPECT_FALSE(Find<QPushButton>("BitBtn2")->isEnabled());
    form_.done(mrOk);
}

// A read error is reported as an information message. The window opens only where ReadForDetails
// allows it, so a syntax error gives both the message and the window.
TEST_F(DetailsWindowTest, TheCommandReportsReadResultsAndOpensOnlyWhenTheReadAllows)
{
    struct Case {
        const char* caption;
        std::string bytes;  // empty: no such file
        std::string message;
        bool shown;
    };
    const Case cases[] = {
        {"good", FileOf({"t", "1", "-Y1", "0", "1", "1", "0"}), "", true},
        {"syntax", FileOf({"t", "1", "Y1+(", "0", "1", "1", "0"}),
         "syntax.EQN: синтаксические ошибки в уравнениях", true},
        {"params", FileOf({"t", "1", "-Y1", "0", "1", "1", "2", "x"}),
         "params.EQN: неверные параметры(константы) системы", false},
        {"gone", "", "gone.EQN: файл не найден", false},
    };
    for (const Case& c : cases) {
        dialogs_.Shown.clear();
        const std::string name = std::string(c.caption) + ".EQN";
        const std::string path =
            c.bytes.empty() ? dir_.filePath(name.c_str()).toStdString() : Write(name, c.bytes);
        bool shown = false;
        // The callback gets the modal widget or null; done(mrOk) ends the modal run so
        // RunDetailsCommand can return.
        WhenModal([&](QWidget* w) {
            shown = w == &form_;
            if (w)
                static_cast<QDialog*>(w)->done(mrOk);
        });
        RunDetailsCommand(path, c.caption, sys_, fields_, form_);
        QCoreApplication::processEvents();  // the timer, when no window ran it
        EXPECT_EQ(shown, c.shown) << c.caption;
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs_.Shown.empty()) << c.caption;
        } else {
            ASSERT_EQ(dialogs_.Shown.size(), 1u) << c.caption;
            EXPECT_EQ(dialogs_.Shown[0].Type, mtInformation);
            EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(), c.message);
        }
    }
}

}  // namespace
