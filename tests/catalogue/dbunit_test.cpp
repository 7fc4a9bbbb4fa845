/*
 * Drives the catalogue's main window, TForm1, through its widgets, with the process's current
 * directory set to a small temporary catalogue. Each test builds a form, which lists that
 * directory at once. It then acts as a user would: selecting items in the QTreeWidget named
 * ListView1, emitting double clicks, sending key presses and triggering actions found by object
 * name. Checks cover the form's State, the list's columns and widget properties. The fixture
 * restores the previous directory and language after each test, and holds a TUseDialogSeam over a
 * TScriptedDialogs for the test's lifetime.
 */
#include "catalogue/dbunit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/codepage1251.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/scripteddialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// Converts UTF-8 to the ANSI code page and then to the OEM one, the encoding these tests write
// into .EQN and language files.
std::string Oem(const std::string& utf8)
{
    return AnsiToOemStr(platform::Utf8ToAnsi(utf8));
}

// A small catalogue as the current directory, and the main window started in it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        previousDir_ = QDir::currentPath();
        root_ = tmp_.path().toStdString() + "/catalogue";
        // Also creates the catalogue root itself.
        fs::create_directories(root_ + "/Механика/Маятники");
        fs::create_directories(root_ + "/chaos");
        Write("b.EQN", "alpha\r\n1\r\n");
        Write("a.EQN", "Beta\r\n1\r\n");
        Write("pend.EQN", Oem("Маятник") + "\r\n1\r\n");
        Write("Механика/duffing.EQN", "Duffing\r\n2\r\n");
        // A leftover temporary file that must not appear as a row.
        Write("_tmp__.___", "left over\r\n");
        // The form starts on the current directory, so this must happen before any TForm1 is
        // built.
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(root_)));
        // A language file that does not exist leaves the built-in Russian texts in force.
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
    }
    void TearDown() override
    {
        QDir::setCurrent(previousDir_);
        // Resets the language in case a test loaded a language file, so its texts do not reach the
        // next test.
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
    }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(fs::path(root_ + "/" + rel), std::ios::binary) << bytes;
    }
    static QTreeWidget* List(TForm1& form) { return form.findChild<QTreeWidget*>("ListView1"); }
    static std::vector<std::string> Column(TForm1& form, int column)
    {
        std::vector<std::string> out;
        QTreeWidget* list = List(form);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(column).toStdString());
        return out;
    }
    static int RowOf(TForm1& form, const std::string& caption)
    {
        QTreeWidget* list = List(form);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == caption)
                return i;
        return -1;
    }
    static void Select(TForm1& form, const std::string& caption)
    {
        const int row = RowOf(form, caption);
        ASSERT_GE(row, 0) << caption;
        List(form)->setCurrentItem(List(form)->topLevelItem(row));
    }
    static void DoubleClick(TForm1& form, const std::string& caption)
    {
        Select(form, caption);
        QTreeWidget* list = List(form);
        QTreeWidgetItem* item = list->topLevelItem(RowOf(form, caption));
        // Emits the signal directly instead of synthesising mouse events, so the window need not
        // be shown.
        emit list->itemDoubleClicked(item, 0);
    }
    static void Key(TForm1& form, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers the key to the list at once, whatever has focus.
        QCoreApplication::sendEvent(List(form), &press);
    }

    QTemporaryDir tmp_;
    QString previousDir_;
    std::string root_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
};

TEST_F(MainWindowTest, StartsOnTheCurrentDirectoryWithSortedRows)
{
    TForm1 form;
    // The root gains a trailing separator.
    EXPECT_EQ(form.State().RootDir, AddBackslash(root_));
    EXPECT_EQ(form.State().SubDir, "");
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("DOVEV - список динамических систем"));
    // No ".." at the root; directories by name, then systems by title; the leftover
    // temporary file is no system.
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"chaos", "Механика", "b", "a", "pend"}));
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"", "", "alpha", "Beta", "Маятник"}));
    EXPECT_TRUE(List(form)->selectedItems().isEmpty());
    // Row 0 is the directory "chaos" and has an icon; row 2 is the system "b" and has none.
    EXPECT_FALSE(List(form)->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(List(form)->topLevelItem(2)->icon(0).isNull());
}

TEST_F(MainWindowTest, ListLooksAsDesigned)
{
    TForm1 form;
    QTreeWidget* list = List(form);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), QString::fromUtf8(" Имя"));
    EXPECT_EQ(list->headerItem()->text(1), QString::fromUtf8("Название"));
    EXPECT_EQ(list->columnWidth(0), 90);
    EXPECT_EQ(list->columnWidth(1), 450);
    EXPECT_FALSE(list->header()->sectionsClickable());
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(list->dragEnabled());
    for (const char* name : {"BitBtn1", "BitBtn2", "BitBtn6"})
        EXPECT_NE(form.findChild<QPushButton*>(name), nullptr) << name;
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn2")->text(), QString::fromUtf8("Исследование"));
    QLineEdit* rename = form.findChild<QLineEdit*>("EditRnm");
    ASSERT_NE(rename, nullptr);
    EXPECT_TRUE(rename->isHidden());
    // The rename box is hidden until used and accepts at most 254 characters.
    EXPECT_EQ(rename->maxLength(), 254);
}

TEST_F(MainWindowTest, DoubleClickAndKeysMoveThroughDirectories)
{
    TForm1 form;
    DoubleClick(form, "Механика");
    EXPECT_EQ(form.State().SubDir, std::string("Механика") + PathSeparator);
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"..", "Маятники", "duffing"}));
    // The up row has an icon as well.
    EXPECT_FALSE(List(form)->topLevelItem(0)->icon(0).isNull());

    Select(form, "Маятники");
    Key(form, Qt::Key_Return);
    EXPECT_EQ(form.State().SubDir,
              std::string("Механика") + PathSeparator + "Маятники" + PathSeparator);
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{".."}));

    Key(form, Qt::Key_Backspace);
    EXPECT_EQ(form.State().SubDir, std::string("Механика") + PathSeparator);
    DoubleClick(form, "..");
    EXPECT_EQ(form.State().SubDir, "");
    EXPECT_EQ(RowOf(form, ".."), -1);
    // Enter on the row the keyboard stands on, selected or not.
    List(form)->setCurrentItem(List(form)->topLevelItem(RowOf(form, "Механика")),
                               0, QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(List(form)->selectedItems().isEmpty());
    Key(form, Qt::Key_Enter);
    EXPECT_EQ(form.State().SubDir, std::string("Механика") + PathSeparator);
    Key(form, Qt::Key_Backspace);
    Key(form, Qt::Key_Backspace);  // nothing above the root
    EXPECT_EQ(form.State().SubDir, "");
    EXPECT_EQ(form.State().RootDir, AddBackslash(root_));
}

TEST_F(MainWindowTest, GotoDirOnASystemRowDoesNothing)
{
    TForm1 form;
    DoubleClick(form, "pend");
    EXPECT_EQ(form.State().SubDir, "");
    // GotoDir on a system row, or on an index past the end, leaves the listing as it was: five
    // rows at the root.
    form.GotoDir(RowOf(form, "pend"));
    form.GotoDir(1000);
    EXPECT_EQ(Column(form, 0).size(), 5u);
}

TEST_F(MainWindowTest, ContextMenuOnlyForSystemRows)
{
    TForm1 form;
    QMenu* popup = form.findChild<QMenu*>("PopupMenu1");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(form.ActivePopupMenu(), nullptr);
    Select(form, "pend");
    // Selecting a system row makes the popup the active menu; a directory row clears it.
    EXPECT_EQ(form.ActivePopupMenu(), popup);
    Select(form, "chaos");
    EXPECT_EQ(form.ActivePopupMenu(), nullptr);
    Select(form, "a");
    List(form)->clearSelection();  // deselecting a system row leaves its menu in force
    EXPECT_EQ(form.ActivePopupMenu(), popup);
    // A refresh forgets the remembered system row, so no menu is active.
    form.RefreshList();
    EXPECT_EQ(form.ActivePopupMenu(), nullptr);
    EXPECT_EQ(popup->defaultAction(), form.findChild<QAction*>("MenuItem17"));
}

TEST_F(MainWindowTest, SelectedEqnPathOfSystemRowsOnly)
{
    TForm1 form;
    EXPECT_EQ(form.SelectedEqnPath(), "");
    Select(form, "Механика");
    EXPECT_EQ(form.SelectedEqnPath(), "");
    Select(form, "pend");
    EXPECT_EQ(form.SelectedEqnPath(), root_ + "/pend.EQN");
    fs::remove(root_ + "/pend.EQN");  // deleted by another program since the refresh
    // The path is checked on disk each time, not taken from the listing.
    EXPECT_EQ(form.SelectedEqnPath(), "");
}

TEST_F(MainWindowTest, RefreshCommandShowsNewFilesAndSelectsNothing)
{
    TForm1 form;
    Select(form, "a");
    Write("new.EQN", "Aardvark\r\n");
    form.findChild<QAction*>("MenuItem2")->trigger();
    // The new system sorts first among systems by its title, "Aardvark".
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"chaos", "Механика", "new", "b", "a", "pend"}));
    EXPECT_TRUE(List(form)->selectedItems().isEmpty());
}

TEST_F(MainWindowTest, ExitClosesTheWindow)
{
    TForm1 form;
    form.show();
    // Lets the show take effect before the action closes the window.
    QCoreApplication::processEvents();
    form.findChild<QAction*>("MenuItem3")->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, MenusArePresentAndLaterCommandsDisabled)
{
    TForm1 form;
    for (const char* name : {"MenuItem2", "MenuItem3"}) {
        ASSERT_NE(form.findChild<QAction*>(name), nullptr) << name;
        EXPECT_TRUE(form.findChild<QAction*>(name)->isEnabled()) << name;
    }
    for (const char* name : {"MenuItem5", "MenuItem6", "MenuItem22", "MenuItem7", "MenuItem9",
                             "MenuItem10", "MenuItem28", "MenuItem29", "MenuItem25", "MenuItem24",
                             "MenuItem30", "MenuItem12", "MenuItem14", "MenuItem16", "MenuItem17",
                             "MenuItem18", "MenuItem20", "MenuItem23", "MenuItem21"}) {
        ASSERT_NE(form.findChild<QAction*>(name), nullptr) << name;
        EXPECT_FALSE(form.findChild<QAction*>(name)->isEnabled()) << name;
    }
    // F7, Shift+F7 and F9 stay bound even though their actions are disabled.
    EXPECT_EQ(form.findChild<QAction*>("MenuItem25")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(form.findChild<QAction*>("MenuItem24")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F7));
    EXPECT_EQ(form.findChild<QAction*>("MenuItem12")->shortcut(), QKeySequence(Qt::Key_F9));
    for (const char* name : {"MenuItem1", "MenuItem8", "MenuItem11", "MenuItem13"})
        EXPECT_NE(form.findChild<QMenu*>(name), nullptr) << name;
}

TEST_F(MainWindowTest, FormShowWithBuiltInTextsWidensTheWindow)
{
    TForm1 form;
    form.resize(430, 300);
    form.show();
    QCoreApplication::processEvents();
    // With built-in texts, showing the form raises the minimum width to 480, so a 430-wide window
    // is widened.
    EXPECT_GE(form.width(), 480);
    EXPECT_EQ(form.minimumWidth(), 480);
    EXPECT_EQ(form.minimumHeight(), 280);
    // The settings file sits in the catalogue root.
    EXPECT_EQ(form.State().SettingsFileName, AddBackslash(root_) + "dovev.ini");
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn1")->minimumWidth(), 150);
}

TEST_F(MainWindowTest, LanguageFileTranslatesTheWindowAndNarrowsTheButtons)
{
    const std::string lng = tmp_.path().toStdString() + "/KLV.LNG";
    {
        std::ofstream out(lng, std::ios::binary);
        for (const auto& [key, text] : {std::pair<std::string, std::string>{"Выход", "Exit"},
                                        {"Имя", "Name"},
                                        {"Файл", "File"},
                                        {"Исследование", "Run"},
                                        {"DOVEV - список динамических систем", "DOVEV - systems"}})
            out << Oem(key) << char(253) << Oem(text) << "\r\n";
    }
    StartLocalisationFrom(lng);
    ASSERT_EQ(LangMode(), lmLangFile);
    TForm1 form;
    // Translation is applied explicitly here, before the form is shown.
    TranslateForm(&form);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "DOVEV - systems");
    EXPECT_EQ(form.findChild<QAction*>("MenuItem3")->text(), "Exit");
    EXPECT_EQ(form.findChild<QMenu*>("MenuItem1")->title(), "File");
    // The header keeps its leading space around the translated word.
    EXPECT_EQ(List(form)->headerItem()->text(0), " Name");
    QPushButton* run = form.findChild<QPushButton*>("BitBtn2");
    EXPECT_EQ(run->text(), "Run");
    // With a language file the buttons use 11-point text and a minimum width of 118, and the
    // window minimum drops to 420, against 150 and 480 with built-in texts.
    EXPECT_EQ(run->font().pointSize(), 11);
    EXPECT_EQ(run->minimumWidth(), 118);
    EXPECT_EQ(form.minimumWidth(), 420);
    // Row texts are data, never translated.
    EXPECT_EQ(Column(form, 1)[4], "Маятник");
}

}  // namespace
