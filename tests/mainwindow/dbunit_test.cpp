#include "mainwindow/dbunit.h"

#include "app/programwindows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "catalogue/settingsfile.h"
#include "graphcfg/graphcfg.h"
#include "graphcfg/grfsettings.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/codepage1251.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/process.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/scripteddialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// The UTF-8 text is taken to code page 1251 and then to 866, the bytes the catalogue files are
// written in; "Маятник" written this way into pend.EQN comes back as "Маятник" in the title
// column.
std::string Oem(const std::string& utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

// A small catalogue, and the main window started on it. The program's folder is an empty
// one of the test's, so that no solver is found there unless a test puts one in.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString() + "/catalogue";
        places_.CatalogueRoot = root_;
        places_.ExeDir = tmp_.path().toStdString() + "/bin";
        places_.ScreenSize = QSize(1280, 1024);
        places_.StartProcess = &dovev::platform::StartDetached;
        fs::create_directories(places_.ExeDir);
        fs::create_directories(root_ + "/Механика/Маятники");
        fs::create_directories(root_ + "/chaos");
        // Titles "alpha" and "Beta" for files b and a: the expected row order b, a shows that
        // systems sort by title and without regard to case, even though 'B' comes before 'a' in
        // ASCII.
        Write("b.EQN", "alpha\r\n1\r\n");
        Write("a.EQN", "Beta\r\n1\r\n");
        Write("pend.EQN", Oem("Маятник") + "\r\n1\r\n");
        Write("Механика/duffing.EQN", "Duffing\r\n2\r\n");
        // The leftover temporary file must never appear as a row, and a later solver test expects
        // it to be gone after a launch.
        Write("_tmp__.___", "left over\r\n");
        // Every test starts with the built-in texts; TearDown does the same after tests that load
        // a language file.
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
    }
    void TearDown() override { StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG"); }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        // The file is written in binary, so "\r\n" line ends and code page bytes reach the disk
        // unchanged.
        std::ofstream(fs::path(root_ + "/" + rel), std::ios::binary) << bytes;
    }
    // The list is found by its object name; the helpers below assume it exists.
    static QTreeWidget* List(TForm1& form) { return form.findChild<QTreeWidget*>("ListView1"); }
    static std::vector<std::string> Column(TForm1& form, int column)
    {
        std::vector<std::string> out;
        QTreeWidget* list = List(form);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(column).toStdString());
        return out;
    }
    // Returns -1 when no row has the caption; column 0 holds the file name without its extension,
    // so "pend" is the row of pend.EQN.
    static int RowOf(TForm1& form, const std::string& caption)
    {
        QTreeWidget* list = List(form);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == caption)
                return i;
        return -1;
    }
    // A failed ASSERT inside a void helper only returns from the helper; the calling test
    // continues.
    static void Select(TForm1& form, const std::string& caption)
    {
        const int row = RowOf(form, caption);
        ASSERT_GE(row, 0) << caption;
        List(form)->setCurrentItem(List(form)->topLevelItem(row));
    }
    // The signal is emitted directly instead of sending mouse events, so the window does not need
    // to be shown.
    static void DoubleClick(TForm1& form, const std::string& caption)
    {
        Select(form, caption);
        QTreeWidget* list = List(form);
        QTreeWidgetItem* item = list->topLevelItem(RowOf(form, caption));
        emit list->itemDoubleClicked(item, 0);
    }
    // Looks a window up by object name among all the program's windows; when none matches it
    // records a failure and returns null.
    static QWidget* Window(TProgramWindows& windows, const char* name)
    {
        for (QWidget* window : windows.All())
            if (window->objectName() == name)
                return window;
        ADD_FAILURE() << "no window " << name;
        return nullptr;
    }
    static QTreeWidgetItem* SelectedItemOf(TForm1& form)
    {
        const QList<QTreeWidgetItem*> selected = List(form)->selectedItems();
        return selected.isEmpty() ? nullptr : selected.front();
    }
    // Only a key press is sent, with no release, and it goes straight to the list.
    static void Key(TForm1& form, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(List(form), &press);
    }

    QTemporaryDir tmp_;
    std::string root_;
    // The places the window is built from: the catalogue root, the program's folder, the screen
    // size and the process starter.
    dovev::platform::TProgramPlaces places_;
    TScriptedDialogs dialogs_;
    // The seam is declared after dialogs_, so it is built from an object that already exists and
    // is destroyed before it.
    TUseDialogSeam seam_{dialogs_};
};

TEST_F(MainWindowTest, StartsOnTheCurrentDirectoryWithSortedRows)
{
    TForm1 form(places_);
    EXPECT_EQ(form.State().Dir.RootDir, AddBackslash(root_));
    EXPECT_EQ(form.State().Dir.SubDir, "");
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("DOVEV - список динамических систем"));
    // No ".." at the root; directories by name, then systems by title; the leftover
    // temporary file is no system.
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"chaos", "Механика", "b", "a", "pend"}));
    // Directory rows have an empty title column.
    EXPECT_EQ(Column(form, 1), (std::vector<std::string>{"", "", "alpha", "Beta", "Маятник"}));
    EXPECT_TRUE(List(form)->selectedItems().isEmpty());
    // Directory rows carry an icon; system rows do not.
    EXPECT_FALSE(List(form)->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(List(form)->topLevelItem(2)->icon(0).isNull());
}

TEST_F(MainWindowTest, ListLooksAsDesigned)
{
    TForm1 form(places_);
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
    // The rename box accepts at most 254 characters.
    EXPECT_EQ(rename->maxLength(), 254);
}

TEST_F(MainWindowTest, DoubleClickAndKeysMoveThroughDirectories)
{
    TForm1 form(places_);
    DoubleClick(form, "Механика");
    EXPECT_EQ(form.State().Dir.SubDir, std::string("Механика") + PathSeparator);
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"..", "Маятники", "duffing"}));
    EXPECT_FALSE(List(form)->topLevelItem(0)->icon(0).isNull());

    Select(form, "Маятники");
    Key(form, Qt::Key_Return);
    EXPECT_EQ(form.State().Dir.SubDir,
              std::string("Механика") + PathSeparator + "Маятники" + PathSeparator);
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{".."}));

    Key(form, Qt::Key_Backspace);
    EXPECT_EQ(form.State().Dir.SubDir, std::string("Механика") + PathSeparator);
    DoubleClick(form, "..");
    EXPECT_EQ(form.State().Dir.SubDir, "");
    EXPECT_EQ(RowOf(form, ".."), -1);
    // Enter on the row the keyboard stands on, selected or not.
    List(form)->setCurrentItem(List(form)->topLevelItem(RowOf(form, "Механика")), 0,
                               QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(List(form)->selectedItems().isEmpty());
    Key(form, Qt::Key_Enter);
    EXPECT_EQ(form.State().Dir.SubDir, std::string("Механика") + PathSeparator);
    Key(form, Qt::Key_Backspace);
    Key(form, Qt::Key_Backspace);  // nothing above the root
    EXPECT_EQ(form.State().Dir.SubDir, "");
    EXPECT_EQ(form.State().Dir.RootDir, AddBackslash(root_));
}

TEST_F(MainWindowTest, GotoDirOnASystemRowDoesNothing)
{
    TForm1 form(places_);
    // Neither a system row nor an index far past the end (1000) changes the directory, so the same
    // five rows remain.
    form.GotoDir(RowOf(form, "pend"));
    form.GotoDir(1000);
    EXPECT_EQ(Column(form, 0).size(), 5u);
}

TEST_F(MainWindowTest, ContextMenuOnlyForSystemRows)
{
    TForm1 form(places_);
    QMenu* popup = form.findChild<QMenu*>("PopupMenu1");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(form.ActivePopupMenu(), nullptr);
    Select(form, "pend");
    EXPECT_EQ(form.ActivePopupMenu(), popup);
    Select(form, "chaos");
    EXPECT_EQ(form.ActivePopupMenu(), nullptr);
    Select(form, "a");
    List(form)->clearSelection();  // deselecting a system row leaves its menu in force
    EXPECT_EQ(form.ActivePopupMenu(), popup);
    // A refresh drops the remembered system row, and with it the context menu.
    form.RefreshList();
    EXPECT_EQ(form.ActivePopupMenu(), nullptr);
    EXPECT_EQ(popup->defaultAction(), form.findChild<QAction*>("MenuItem17"));
}

TEST_F(MainWindowTest, SelectedEqnPathOfSystemRowsOnly)
{
    TForm1 form(places_);
    EXPECT_EQ(form.SelectedEqnPath(), "");
    Select(form, "Механика");
    EXPECT_EQ(form.SelectedEqnPath(), "");
    Select(form, "pend");
    EXPECT_EQ(form.SelectedEqnPath(), root_ + "/pend.EQN");
    fs::remove(root_ + "/pend.EQN");  // deleted by another program since the refresh
    EXPECT_EQ(form.SelectedEqnPath(), "");
}

TEST_F(MainWindowTest, RefreshCommandShowsNewFilesAndSelectsNothing)
{
    TForm1 form(places_);
    Select(form, "a");
    // The title "Aardvark" sorts first among the systems, so the new row lands before b.
    Write("new.EQN", "Aardvark\r\n");
    form.findChild<QAction*>("MenuItem2")->trigger();
    EXPECT_EQ(Column(form, 0),
              (std::vector<std::string>{"chaos", "Механика", "new", "b", "a", "pend"}));
    EXPECT_TRUE(List(form)->selectedItems().isEmpty());
}

TEST_F(MainWindowTest, ExitClosesTheWindow)
{
    TForm1 form(places_);
    form.show();
    // Showing the window and letting events run first makes the hide caused by Exit visible.
    QCoreApplication::processEvents();
    form.findChild<QAction*>("MenuItem3")->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindowTest, MenusArePresentAndFindNextWaitsForASearch)
{
    TForm1 form(places_);
    for (const char* name :
         {"MenuItem2",  "MenuItem3",  "MenuItem12", "MenuItem17", "MenuItem25",
          "MenuItem30", "MenuItem14", "MenuItem16", "MenuItem5",  "MenuItem6",
          "MenuItem22", "MenuItem7",  "MenuItem18", "MenuItem20", "MenuItem23",
          "MenuItem21", "MenuItem9",  "MenuItem10", "MenuItem28", "MenuItem29"}) {
        ASSERT_NE(form.findChild<QAction*>(name), nullptr) << name;
        EXPECT_TRUE(form.findChild<QAction*>(name)->isEnabled()) << name;
    }
    // Find-next is the one command that stays disabled until a search has run; the search test
    // below sees it enabled afterwards.
    for (const char* name : {"MenuItem24"}) {
        ASSERT_NE(form.findChild<QAction*>(name), nullptr) << name;
        EXPECT_FALSE(form.findChild<QAction*>(name)->isEnabled()) << name;
    }
    EXPECT_EQ(form.findChild<QAction*>("MenuItem25")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(form.findChild<QAction*>("MenuItem24")->shortcut(),
              QKeySequence(Qt::SHIFT | Qt::Key_F7));
    EXPECT_EQ(form.findChild<QAction*>("MenuItem12")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(form.findChild<QPushButton*>("BitBtn2")->isEnabled());
    EXPECT_TRUE(form.findChild<QPushButton*>("BitBtn6")->isEnabled());
    for (const char* name : {"MenuItem1", "MenuItem8", "MenuItem11", "MenuItem13"})
        EXPECT_NE(form.findChild<QMenu*>(name), nullptr) << name;
}

TEST_F(MainWindowTest, FormShowWithBuiltInTextsWidensTheWindow)
{
    TForm1 form(places_);
    // The window is sized below its minimum; showing it must widen it to 480.
    form.resize(430, 300);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_GE(form.width(), 480);
    EXPECT_EQ(form.minimumWidth(), 480);
    EXPECT_EQ(form.minimumHeight(), 280);
    // The settings file lives in the catalogue root, named dovev.ini.
    EXPECT_EQ(form.State().SettingsFile.FileName, AddBackslash(root_) + "dovev.ini");
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn1")->minimumWidth(), 150);
}

TEST_F(MainWindowTest, LanguageFileTranslatesTheWindowAndNarrowsTheButtons)
{
    const std::string lng = tmp_.path().toStdString() + "/KLV.LNG";
    {
        std::ofstream out(lng, std::ios::binary);
        // Each line has the form key, byte 253, text, all in code page 866: the same layout that
        // LangLine builds.
        for (const auto& [key, text] : {std::pair<std::string, std::string>{"Выход", "Exit"},
                                        {"Имя", "Name"},
                                        {"Файл", "File"},
                                        {"Исследование", "Run"},
                                        {"DOVEV - список динамических систем", "DOVEV - systems"}})
            out << Oem(key) << char(253) << Oem(text) << "\r\n";
    }
    StartLocalisationFrom(lng);
    ASSERT_EQ(LangMode(), lmLangFile);
    TForm1 form(places_);
    // TranslateForm is called explicitly after construction, before the window is shown.
    TranslateForm(&form);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "DOVEV - systems");
    EXPECT_EQ(form.findChild<QAction*>("MenuItem3")->text(), "Exit");
    EXPECT_EQ(form.findChild<QMenu*>("MenuItem1")->title(), "File");
    // The leading blank of " Имя" survives around the translated "Имя".
    EXPECT_EQ(List(form)->headerItem()->text(0), " Name");
    QPushButton* run = form.findChild<QPushButton*>("BitBtn2");
    EXPECT_EQ(run->text(), "Run");
    EXPECT_EQ(run->font(), List(form)->font()) << "the buttons in the window's own font";
    // With the language file the buttons get narrower, 118 instead of the built-in 150, and the
    // window's minimum width drops from 480 to 420.
    EXPECT_EQ(run->minimumWidth(), 118);
    EXPECT_EQ(form.minimumWidth(), 420);
    // Row texts are data, never translated.
    EXPECT_EQ(Column(form, 1)[4], "Маятник");
}

// --- the solver launch ---

// A stand-in solver in the program's folder of the test: it records its arguments, one a line,
// and a copy of the "_default.cfg" it finds in its working directory.
class StandInSolver {
public:
    // The script writes the arguments to a ".part" file and renames it only at the end, so
    // WaitForArguments, which waits for the final name, never reads a half-written list. The cp
    // copies _default.cfg only when one exists in the working directory, and its error output is
    // discarded.
    StandInSolver(const std::string& exeDir, const std::string& recordDir, bool executable = true)
        : path_(exeDir + "/KLV.EXE"), args_(recordDir + "/args.txt"), cfg_(recordDir + "/cfg.copy")
    {
        std::ofstream(path_, std::ios::binary)
            << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << args_ << ".part'\n"
            << "cp _default.cfg '" << cfg_ << "' 2>/dev/null\n"
            << "mv '" << args_ << ".part' '" << args_ << "'\n";
        // The non-executable variant lets a test check the report of a solver that is present but
        // cannot be started.
        fs::permissions(path_, executable ? fs::perms::owner_all
                                          : fs::perms::owner_read | fs::perms::owner_write);
    }
    // Only the script is removed; the records stay in the test's temporary directory.
    ~StandInSolver() { fs::remove(path_); }

    const std::string& Path() const { return path_; }

    // The arguments it was started with; nothing when it has not run within a few seconds.
    std::optional<std::vector<std::string>> WaitForArguments() const
    {
        // Polls every 20 ms for up to 10000 ms, about 500 checks, before giving up.
        QElapsedTimer clock;
        clock.start();
        while (!fs::exists(args_)) {
            if (clock.elapsed() > 10000)
                return std::nullopt;
            QThread::msleep(20);
        }
        std::ifstream in(args_);
        std::vector<std::string> lines;
        // One argument per line, in the order the script received them.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::optional<std::string> CfgCopy() const { return dovev::platform::ReadFileBytes(cfg_); }

private:
    std::string path_, args_, cfg_;
};

class SolverLaunchTest : public MainWindowTest {
protected:
    // A directory whose name has blanks checks that the system path reaches the solver as one
    // argument.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        fs::create_directories(root_ + "/long name with blanks");
        Write("long name with blanks/lorenz.EQN", "Lorenz\r\n3\r\n");
        // The records go to the temporary root, outside the catalogue, so they never appear in the
        // list.
        records_ = tmp_.path().toStdString();
    }
    // Only the mode and UseGrfParm vary between tests; the colour, delay and main header are fixed
    // so that the configuration built from them can be compared.
    static void UseSettings(TForm1& form, int mode, bool useGrfParm)
    {
        TGrfSettings& grf = form.State().Grf;
        grf.GrfMode = mode;
        grf.GrfColor = 12;
        grf.GrfDelay = 3;
        grf.GrfHdrMain = "Аттрактор Лоренца";
        grf.UseGrfParm = useGrfParm;
    }
    // The configuration file's place: the catalogue root, where the solver is started.
    std::string Cfg() const { return root_ + "/_default.cfg"; }
    std::string ShownText(std::size_t i) const { return dialogs_.Shown.at(i).Text.toStdString(); }

    std::string records_;
};

TEST_F(SolverLaunchTest, SolverGetsEachArgumentWholeAndTheConfigurationFile)
{
    StandInSolver solver(places_.ExeDir, records_);
    TForm1 form(places_);
    UseSettings(form, 2, true);
    DoubleClick(form, "long name with blanks");
    Select(form, "lorenz");
    form.findChild<QPushButton*>("BitBtn2")->click();

    const auto args = solver.WaitForArguments();
    ASSERT_TRUE(args.has_value()) << "the solver did not run";
    const std::string system = root_ + "/long name with blanks/lorenz.EQN";
    // Mode 2 with graph settings gives "/IG800" and "/C_default.cfg"; mode 1 gives "/IG640" in the
    // drop test; without graph settings, or when the file cannot be written, only "/NW" and the
    // path remain.
    EXPECT_EQ(*args, (std::vector<std::string>{"/NW", "/IG800", "/C_default.cfg", system}));
    // Written in the current directory, where the solver found it.
    const std::string expected = BuildDefaultCfg(form.State().Grf);
    EXPECT_EQ(dovev::platform::ReadFileBytes(Cfg()), expected);
    EXPECT_EQ(solver.CfgCopy(), expected);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(SolverLaunchTest, WithoutGraphSettingsAnOldConfigurationStaysAsItIs)
{
    StandInSolver solver(places_.ExeDir, records_);
    Write("_default.cfg", "old");
    TForm1 form(places_);
    UseSettings(form, 3, false);
    DoubleClick(form, "pend");
    const auto args = solver.WaitForArguments();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (std::vector<std::string>{"/NW", root_ + "/pend.EQN"}));
    EXPECT_EQ(dovev::platform::ReadFileBytes(Cfg()), "old");
}

TEST_F(SolverLaunchTest, ConfigurationThatCannotBeCreatedStillStartsTheSolver)
{
    StandInSolver solver(places_.ExeDir, records_);
    // A directory at the file's path makes writing the configuration fail.
    fs::create_directory(Cfg());  // stands where the file has to go
    TForm1 form(places_);
    UseSettings(form, 1, true);
    Select(form, "pend");
    form.RunKlv();
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    EXPECT_EQ(ShownText(0), "Не удалось создать временный файл _default.cfg");
    const auto args = solver.WaitForArguments();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (std::vector<std::string>{"/NW", root_ + "/pend.EQN"}));
    EXPECT_TRUE(fs::is_directory(Cfg()));
    EXPECT_FALSE(fs::exists(root_ + "/_tmp__.___")) << "no temporary file is left behind";
}

TEST_F(SolverLaunchTest, EveryWayInWarnsOfTheMissingSolver)
{
    ASSERT_FALSE(fs::exists(places_.ExeDir + "/KLV.EXE"));
    const std::string warning =
        "Не найдено приложение для исследования систем " + places_.ExeDir + "/KLV.EXE";
    // The four ways in: the button, a double click, the context menu's default item and the Return
    // key.
    const std::function<void(TForm1&)> ways[] = {
        [](TForm1& form) { form.findChild<QPushButton*>("BitBtn2")->click(); },
        [](TForm1& form) { DoubleClick(form, "pend"); },
        [](TForm1& form) { form.findChild<QAction*>("MenuItem17")->trigger(); },
        [](TForm1& form) { Key(form, Qt::Key_Return); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        dialogs_.Shown.clear();
        // A fresh window for each way, so nothing carries over from the previous attempt.
        TForm1 form(places_);
        UseSettings(form, 2, true);
        Select(form, "pend");
        ways[i](form);
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << "way " << i;
        EXPECT_EQ(dialogs_.Shown[0].Type, mtWarning);
        EXPECT_EQ(ShownText(0), warning) << "way " << i;
        EXPECT_FALSE(fs::exists(Cfg())) << "nothing is written without a solver";
    }
}

TEST_F(SolverLaunchTest, NoSelectionWarnsAndDirectoryRowsAreEntered)
{
    StandInSolver solver(places_.ExeDir, records_);
    TForm1 form(places_);
    // With nothing selected the button only warns; on a directory row it enters the directory
    // instead of starting the solver.
    form.findChild<QPushButton*>("BitBtn2")->click();
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(ShownText(0), "Выберите систему для исследования");
    Select(form, "Механика");
    form.findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(form.State().Dir.SubDir, std::string("Механика") + PathSeparator);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
    // The solver never ran, so no argument record exists.
    EXPECT_FALSE(fs::exists(records_ + "/args.txt"));
}

TEST_F(SolverLaunchTest, VanishedSystemAndUnstartableSolverAreReported)
{
    StandInSolver solver(places_.ExeDir, records_, false);  // there, but it cannot be run
    TForm1 form(places_);
    Select(form, "pend");
    form.RunKlv();
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    EXPECT_EQ(ShownText(0),
              "Не удалось запустить приложение для исследования систем " + solver.Path());

    // The system vanishes after it was selected, which gives a different error from the
    // unstartable solver.
    fs::remove(root_ + "/pend.EQN");
    form.RunKlv();
    ASSERT_EQ(dialogs_.Shown.size(), 2u);
    EXPECT_EQ(ShownText(1), "Не удалось обнаружить выбранную систему.");
}

// A drag event as the list would send it to a button.
template <typename Event>
bool SendDrag(QWidget* target, const QMimeData* data)
{
    // Both copy and move are offered, as from the list; an accepted event must settle on copy, or
    // the list would take the row away.
    Event event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    EXPECT_TRUE(!event.isAccepted() || event.dropAction() == Qt::CopyAction)
        << "a drop must not move the row";
    return event.isAccepted();
}

TEST_F(SolverLaunchTest, RowDroppedOnTheButtonRunsTheSolver)
{
    StandInSolver solver(places_.ExeDir, records_);
    TForm1 form(places_);
    UseSettings(form, 1, true);
    QPushButton* run = form.findChild<QPushButton*>("BitBtn2");
    const std::vector<std::string> rows = Column(form, 0);
    Select(form, "pend");
    const QModelIndex row = List(form)->currentIndex();
    // The list's model builds the data a real drag of that row would carry; mimeData returns a new
    // object, which unique_ptr then owns.
    std::unique_ptr<QMimeData> rowDrag(List(form)->model()->mimeData({row}));
    ASSERT_NE(rowDrag, nullptr);

    // Plain text that only names the system is refused at every stage.
    QMimeData foreign;
    foreign.setText("pend");
    EXPECT_FALSE(SendDrag<QDragEnterEvent>(run, &foreign));
    EXPECT_FALSE(SendDrag<QDropEvent>(run, &foreign));
    // Lets any work queued by the drop run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fs::exists(Cfg())) << "a foreign drop starts nothing";

    EXPECT_TRUE(SendDrag<QDragEnterEvent>(run, rowDrag.get()));
    EXPECT_TRUE(SendDrag<QDragMoveEvent>(run, rowDrag.get()));
    EXPECT_TRUE(SendDrag<QDropEvent>(run, rowDrag.get()));
    // Gives the work queued by the drop a chance to run before waiting for the solver.
    QCoreApplication::processEvents();
    const auto args = solver.WaitForArguments();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args,
              (std::vector<std::string>{"/NW", "/IG640", "/C_default.cfg", root_ + "/pend.EQN"}));
    EXPECT_EQ(solver.CfgCopy(), BuildDefaultCfg(form.State().Grf));
    EXPECT_EQ(Column(form, 0), rows) << "the row stays in the list";
}

// --- the settings file and the settings window ---

TEST_F(MainWindowTest, SettingsRestoredWhenShownAndStoredWhenClosed)
{
    // A comment preamble, an out-of-range colour (99), a width that is not a number ("abc") and a
    // header in code page 1251. The colour is read back as 15 and column 1 keeps its default of
    // 450; GrfHdrY, which is not stored, keeps its default.
    Write("dovev.ini",
          "; kept\r\n[DOVEV]\r\nGrfMode=1\r\nGrfColor=99\r\nGrfGrid=false\r\nUseGrfParm=0\r\n"
          "GrfHdrX=\xC2\xF0\xE5\xEC\xFF\r\nHeight=400\r\nWidth=560\r\n"
          "ListView1.Columns0.Width=120\r\nListView1.Columns1.Width=abc\r\n");
    {
        TForm1 form(places_);
        form.show();
        QCoreApplication::processEvents();
        const TGrfSettings& grf = form.State().Grf;
        EXPECT_EQ(grf.GrfMode, 1);
        EXPECT_EQ(grf.GrfColor, 15);
        EXPECT_FALSE(grf.GrfGrid);
        EXPECT_FALSE(grf.UseGrfParm);
        EXPECT_EQ(grf.GrfHdrX, "Время");
        EXPECT_EQ(grf.GrfHdrY, "Ось Y");
        EXPECT_EQ(form.height(), 400);
        EXPECT_EQ(form.width(), 560);
        EXPECT_EQ(List(form)->columnWidth(0), 120);
        EXPECT_EQ(List(form)->columnWidth(1), 450);

        form.State().Grf.GrfDelay = 17;
        form.State().Grf.GrfHdrMain = "Фазовый портрет";
        List(form)->setColumnWidth(1, 300);
        // Closing stores the settings; the braces end the window before the file is read back.
        form.close();
    }
    dovev::platform::IniFile stored;
    ASSERT_TRUE(stored.LoadFromFile(root_ + "/dovev.ini"));
    EXPECT_EQ(stored.Preamble(), (std::vector<std::string>{"; kept"}));
    EXPECT_EQ(stored.ReadString("DOVEV", "GrfDelay"), "17");
    // false is written back as "0", and text is stored in code page 1251.
    EXPECT_EQ(stored.ReadString("DOVEV", "GrfGrid"), "0");
    EXPECT_EQ(stored.ReadString("DOVEV", "GrfColor"), "15");
    EXPECT_EQ(stored.ReadString("DOVEV", "GrfHdrMain"),
              dovev::platform::Utf8ToAnsi("Фазовый портрет"));
    EXPECT_EQ(stored.ReadString("DOVEV", "Width"), "560");
    EXPECT_EQ(stored.ReadString("DOVEV", "ListView1.Columns1.Width"), "300");
}

TEST_F(MainWindowTest, NameColumnFitsLongNamesUnlessAWidthIsStored)
{
    Write("lorenz-1963-classic.EQN", "Lorenz\r\n3\r\n");
    {
        TForm1 form(places_);
        form.show();
        QCoreApplication::processEvents();
        const int fitted = List(form)->columnWidth(0);
        EXPECT_GE(fitted,
                  QFontMetrics(List(form)->font()).horizontalAdvance("lorenz-1963-classic"));
        // The fitted width is capped at the larger of 90 and half the window; a 560-wide window
        // allows at most 280.
        EXPECT_LE(fitted, std::max(90, form.width() / 2));
        form.close();
    }
    // A stored width holds when the names fit in it; a narrower one is widened so that no name
    // is cut, here and in every directory entered later.
    fs::create_directories(root_ + "/chaos/Уравнения высших порядков");
    // The width the long directory name needs, measured with the application font.
    const int needed = QFontMetrics(QApplication::font())
                           .horizontalAdvance(QString::fromUtf8("Уравнения высших порядков"));
    // 95 is narrower than the names and gets widened; 400 is wide enough and holds.
    for (const int stored : {95, 400}) {
        dovev::platform::IniFile ini;
        ASSERT_TRUE(ini.LoadFromFile(root_ + "/dovev.ini"));
        ini.WriteInteger("DOVEV", "ListView1.Columns0.Width", stored);
        ini.WriteInteger("DOVEV", "Width", 900);
        ASSERT_TRUE(ini.SaveToFile(root_ + "/dovev.ini"));
        TForm1 form(places_);
        form.show();
        QCoreApplication::processEvents();
        if (stored == 400)
            EXPECT_EQ(List(form)->columnWidth(0), 400) << "a wide stored width holds";
        else
            EXPECT_GE(List(form)->columnWidth(0),
                      QFontMetrics(List(form)->font()).horizontalAdvance("lorenz-1963-classic"));
        DoubleClick(form, "chaos");
        // Entering chaos widens the column again for the long directory name inside it.
        EXPECT_GT(List(form)->columnWidth(0), needed) << stored;
    }
}

TEST_F(MainWindowTest, TabGoesThroughTheButtonsInReadingOrder)
{
    TForm1 form(places_);
    form.show();
    QCoreApplication::processEvents();
    std::vector<std::string> order;
    QWidget* widget = List(form);
    // Walks the focus chain from the list until it comes back to the list, collecting the buttons
    // in the order Tab visits them.
    do {
        if (qobject_cast<QPushButton*>(widget) != nullptr)
            order.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != List(form));
    EXPECT_EQ(order, (std::vector<std::string>{"BitBtn6", "BitBtn2", "BitBtn1"}));
    // ... which is the order they stand in, left to right.
    const auto left = [&](const char* name) { return form.findChild<QPushButton*>(name)->x(); };
    EXPECT_LT(left("BitBtn6"), left("BitBtn2"));
    EXPECT_LT(left("BitBtn2"), left("BitBtn1"));
}

TEST_F(MainWindowTest, BinarySettingsFileGivesTheDefaults)
{
    // The length is given explicitly because the bytes include NULs, which would end a C string
    // early.
    Write("dovev.ini", std::string("\x00\x01\xFF\xFE[DOVEV]\x00GrfMode=\x03\n\x80", 24));
    TForm1 form(places_);
    form.show();
    QCoreApplication::processEvents();
    // An unreadable file gives colour 10, the default mode for the maximum mode, and graph
    // settings turned on.
    EXPECT_EQ(form.State().Grf.GrfColor, 10);
    EXPECT_EQ(form.State().Grf.GrfMode, DefaultGrfMode(form.State().Grf.GrfMaxMode));
    EXPECT_TRUE(form.State().Grf.UseGrfParm);
    EXPECT_GE(form.width(), 480);
}

TEST_F(MainWindowTest, F9ShowsTheSettingsWindowAndTickedDefaultsRemoveTheFile)
{
    TProgramWindows windows(places_);
    TForm1& form = windows.Main();
    QWidget* settings = Window(windows, "Form4");
    form.show();
    QCoreApplication::processEvents();
    bool shown = false;
    // A zero-delay timer runs inside the settings window's modal event loop once the F9 command
    // opens it; there it ticks CheckBox3 and clicks BitBtn1.
    QTimer::singleShot(0, settings, [&] {
        shown = settings->isVisible();
        settings->findChild<QCheckBox*>("CheckBox3")->setChecked(true);
        settings->findChild<QPushButton*>("BitBtn1")->click();
    });
    form.findChild<QAction*>("MenuItem12")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form.State().SettingsFile.Keep);

    // The settings are still written at exit, and then the file goes.
    form.close();
    EXPECT_TRUE(fs::exists(root_ + "/dovev.ini"));
    // The file outlives the window's close and is removed only by this call, which reports true.
    EXPECT_TRUE(CleanUpSettingsFile(form.State().SettingsFile, places_.ExeDir + "/dovev"));
    EXPECT_FALSE(fs::exists(root_ + "/dovev.ini"));
}

TEST_F(MainWindowTest, DetailsOfTheSelectedSystemOrIntoTheSelectedDirectory)
{
    // A system with a trailing "#" comment line; the details window must show the file from its
    // title through that comment.
    Write("osc.EQN", "Osc\r\n1\r\n-Y1\r\n0\r\n1\r\n1\r\n0\r\n#see http://a.org\r\n");
    TProgramWindows windows(places_);
    TForm1& form = windows.Main();
    QWidget* details = Window(windows, "Form6");
    form.show();
    QCoreApplication::processEvents();

    form.findChild<QPushButton*>("BitBtn6")->click();
    // BitBtn6 with nothing selected only warns.
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(dialogs_.Shown[0].Type, mtWarning);
    EXPECT_EQ(dialogs_.Shown[0].Text.toStdString(), "Выберите систему для просмотра подробностей");

    QString text;
    QTimer::singleShot(0, details, [&] {
        text = details->findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        details->findChild<QPushButton*>("BitBtn1")->click();
    });
    Select(form, "osc");
    form.findChild<QAction*>("MenuItem16")->trigger();  // the context menu's twin
    EXPECT_TRUE(text.startsWith("Osc\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("see http://a.org"));
    EXPECT_EQ(form.State().Details.DetailsFile, root_ + "/osc.EQN");

    // On a directory row, BitBtn6 enters the directory and shows no further box.
    Select(form, "chaos");
    form.findChild<QPushButton*>("BitBtn6")->click();
    EXPECT_EQ(form.State().Dir.SubDir, "chaos/");
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

TEST_F(MainWindowTest, AboutAndTheTextFileChooserFromTheMenus)
{
    TProgramWindows windows(places_);
    TForm1& form = windows.Main();
    QWidget* about = Window(windows, "Form7");
    form.show();
    QCoreApplication::processEvents();
    bool shown = false;
    QTimer::singleShot(0, about, [&] {
        shown = about->isVisible();
        about->findChild<QPushButton*>("BitBtn1")->click();
    });
    form.findChild<QAction*>("MenuItem14")->trigger();
    EXPECT_TRUE(shown);

    // Scripts the next chooser to be cancelled; the chooser still records its starting directory
    // and default extension.
    dialogs_.ChooseNext(std::nullopt);
    form.findChild<QAction*>("MenuItem30")->trigger();
    ASSERT_EQ(dialogs_.Choosers.size(), 1u);
    EXPECT_EQ(dialogs_.Choosers[0].InitialDir.toStdString(), root_ + "/");
    EXPECT_EQ(dialogs_.Choosers[0].DefaultExt, "SOL");
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(MainWindowTest, CommandsNeedTheWindowsAttachedAndSayWhenTheyAreNot)
{
    // A window without TProgramWindows lacks the settings window, so F9 shows one error box and
    // the next command still works.
    TForm1 form(places_);
    form.findChild<QAction*>("MenuItem12")->trigger();
    ASSERT_EQ(dialogs_.Shown.size(), 1u) << "one error box, and the program goes on";
    EXPECT_EQ(dialogs_.Shown[0].Type, mtError);
    form.findChild<QAction*>("MenuItem2")->trigger();  // the next command works as before
    EXPECT_EQ(dialogs_.Shown.size(), 1u);
}

// Each modal window that opens next takes the next step, in order.
void OnModals(std::vector<std::function<void(QWidget*)>> steps)
{
    // The remaining steps, shared by every scheduled run.
    auto queue = std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(steps));
    // The step to come keeps the chain alive; the chain holds itself only weakly, so that it
    // is freed once its last step has run.
    auto next = std::make_shared<std::function<void()>>();
    *next = [queue, chain = std::weak_ptr(next)] {
        // A zero-delay timer runs the step from inside the event loop of whatever modal window is
        // open at that time. The locked pointer keeps the chain alive while a run is pending; once
        // no run is scheduled, the chain is freed.
        QTimer::singleShot(0, [queue, next = chain.lock()] {
            QWidget* window = QApplication::activeModalWidget();
            // No modal window yet: try again on a later turn without using up a step.
            if (window == nullptr || queue->empty()) {
                if (!queue->empty())
                    (*next)();
                return;
            }
            // The step is copied before erase, because erase destroys the front element.
            auto step = queue->front();
            queue->erase(queue->begin());
            // The step usually closes its window, and a following window may open; the next step
            // is scheduled only after this one has run.
            step(window);
            if (!queue->empty())
                (*next)();
        });
    };
    (*next)();
}

// The results window: row `row` chosen with "&Выбор".
std::function<void(QWidget*)> ChooseResult(int row)
{
    // Selects the given row of the results list and clicks BitBtn1.
    return [row](QWidget* w) {
        auto* list = w->findChild<QTreeWidget*>("ListView1");
        list->setCurrentItem(list->topLevelItem(row));
        w->findChild<QPushButton*>("BitBtn1")->click();
    };
}

TEST_F(MainWindowTest, SearchResultsMoveTheListToTheChosenSystem)
{
    TProgramWindows windows(places_);
    TForm1& form = windows.Main();
    form.show();
    QAction* next = form.findChild<QAction*>("MenuItem24");
    EXPECT_FALSE(next->isEnabled());

    // No conditions: every system, the one in a sub-directory last.
    dialogs_.AnswerNext(mrYes);
    // The first modal window's BitBtn1 is clicked with no conditions set; in the results, row 3 is
    // duffing and row 0 is a.
    OnModals({[](QWidget* w) { w->findChild<QPushButton*>("BitBtn1")->click(); }, ChooseResult(3)});
    form.findChild<QAction*>("MenuItem25")->trigger();
    // A directory reached through search results starts with a separator, unlike one entered by
    // double click.
    EXPECT_EQ(form.State().Dir.SubDir, PathSeparator + std::string("Механика") + PathSeparator);
    ASSERT_NE(SelectedItemOf(form), nullptr);
    EXPECT_EQ(TForm1::RowCaption(SelectedItemOf(form)), "duffing");
    EXPECT_TRUE(next->isEnabled());

    // Find-next back to a root result.
    OnModals({ChooseResult(0)});
    next->trigger();
    EXPECT_EQ(form.State().Dir.SubDir, "");
    ASSERT_NE(SelectedItemOf(form), nullptr);
    EXPECT_EQ(TForm1::RowCaption(SelectedItemOf(form)), "a");

    // A result whose file went since the search: its directory shows, nothing is selected.
    fs::remove(root_ + "/Механика/duffing.EQN");
    OnModals({ChooseResult(3)});
    next->trigger();
    EXPECT_EQ(form.State().Dir.SubDir, PathSeparator + std::string("Механика") + PathSeparator);
    EXPECT_EQ(SelectedItemOf(form), nullptr);
    // Two boxes in all: the one answered before the first search, and the message about the
    // missing file.
    ASSERT_EQ(dialogs_.Shown.size(), 2u);
    EXPECT_EQ(dialogs_.Shown[1].Text.toStdString(),
              "Не удалось обнаружить выбранную систему.\nВозможно, файл занят или удален ...");
    EXPECT_TRUE(next->isEnabled());
}

// The one way a command's result reaches the list: its directory shown, the list read again,
// and only a system row selected, even where a folder bears the same name.
TEST_F(MainWindowTest, ListResultShowsItsDirectoryThenSelectsASystemRow)
{
    // A folder with the same name as a system tests that only a system row is ever selected.
    fs::create_directories(root_ + "/pend");  // a folder named like the system pend.EQN
    TForm1 form(places_);
    const std::string mechanics = PathSeparator + std::string("Механика") + PathSeparator;

    TListResult elsewhere;
    elsewhere.SubDir = mechanics;
    elsewhere.SelectCaption = "duffing";
    EXPECT_TRUE(form.ApplyListResult(elsewhere));
    EXPECT_EQ(form.State().Dir.SubDir, mechanics);
    ASSERT_NE(SelectedItemOf(form), nullptr);
    EXPECT_EQ(TForm1::RowCaption(SelectedItemOf(form)), "duffing");

    TListResult back;
    back.SubDir = "";
    back.SelectCaption = "pend";
    EXPECT_TRUE(form.ApplyListResult(back));
    ASSERT_NE(SelectedItemOf(form), nullptr);
    EXPECT_EQ(TForm1::ImageIndexOf(SelectedItemOf(form)), ikSystem);
    EXPECT_EQ(form.SelectedEqnPath(), root_ + "/pend.EQN");

    // A file that is not there: the list read again, nothing selected.
    Write("fresh.EQN", "Fresh\r\n1\r\n");
    TListResult gone;
    gone.Refresh = true;
    gone.SelectCaption = "missing";
    // A caption that is not found gives false, but the list is still read again, so the new file
    // appears.
    EXPECT_FALSE(form.ApplyListResult(gone));
    EXPECT_EQ(SelectedItemOf(form), nullptr);
    EXPECT_NE(RowOf(form, "fresh"), -1);
}

// The editor's step for a new system: the record filled in, then "&Запомнить".
std::function<void(QWidget*)> SaveInEditor(TForm1& form)
{
    // The window is captured by reference, so it must outlive the step; the record is filled while
    // the editor is modal, then BitBtn1 saves it.
    return [&form](QWidget* editor) {
        TDynSys& sys = form.State().DynSys;
        sys.Title = "Fresh";
        sys.Eq[1] = "-Y1";
        sys.X1 = 1;
        editor->findChild<QPushButton*>("BitBtn1")->click();
    };
}

TEST_F(MainWindowTest, ACreatedCopiedOrRenamedSystemShowsSelected)
{
    TProgramWindows windows(places_);
    TForm1& form = windows.Main();
    form.show();
    QCoreApplication::processEvents();
    const auto selected = [&] {
        const QTreeWidgetItem* item = SelectedItemOf(form);
        return item ? TForm1::RowCaption(item) : std::string();
    };

    // The editor opens first, then the save chooser, which is scripted to answer with fresh.EQN.
    OnModals({SaveInEditor(form)});
    dialogs_.ChooseNext(QString::fromStdString(root_ + "/fresh.EQN"));
    form.findChild<QAction*>("MenuItem5")->trigger();
    ASSERT_TRUE(fs::exists(root_ + "/fresh.EQN"));
    EXPECT_EQ(selected(), "fresh") << "created";
    EXPECT_EQ(List(form)->currentItem(), SelectedItemOf(form));

    Write("osc.EQN", "Osc\r\n1\r\n-Y1\r\n0\r\n1\r\n1\r\n0\r\n");
    form.findChild<QAction*>("MenuItem2")->trigger();
    Select(form, "osc");
    OnModals({SaveInEditor(form)});
    dialogs_.ChooseNext(QString::fromStdString(root_ + "/copied.EQN"));
    // Copying the selected osc opens the editor, and the chooser names the copy.
    form.findChild<QAction*>("MenuItem6")->trigger();
    EXPECT_EQ(selected(), "copied") << "copied";

    // Renamed over another system: that system's row goes, the renamed one is selected, and
    // the menus are back.
    Select(form, "fresh");
    // The rename box opens; Return with the new name commits it, and two questions are answered
    // yes in turn.
    form.findChild<QAction*>("MenuItem22")->trigger();
    auto* box = form.findChild<QLineEdit*>("EditRnm");
    box->setText("copied");
    dialogs_.AnswerNext(mrYes);
    dialogs_.AnswerNext(mrYes);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(selected(), "copied") << "renamed";
    EXPECT_EQ(RowOf(form, "fresh"), -1);
    const std::vector<std::string> names = Column(form, 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "copied"), 1);
    EXPECT_EQ(TForm1::RowCaption(SelectedItemOf(form)), "copied");
    EXPECT_EQ(Column(form, 1)[std::size_t(RowOf(form, "copied"))], "Fresh");
    // The menus, which the rename had disabled, are enabled again afterwards.
    for (const char* menu : {"MenuItem1", "MenuItem8", "MenuItem11", "MenuItem13"})
        EXPECT_TRUE(form.findChild<QMenu*>(menu)->menuAction()->isEnabled()) << menu;
}

TEST_F(MainWindowTest, AnImportSelectsItsRowOnlyInTheDirectoryShown)
{
    const std::string source = tmp_.path().toStdString() + "/osc.ode";
    std::ofstream(source) << "x'=-a*x\npar a=2\n";
    TProgramWindows windows(places_);
    TForm1& form = windows.Main();
    form.show();
    QCoreApplication::processEvents();
    const auto importTo = [&](const std::string& target) {
        // Fills the exchange dialog and clicks BitBtn1; a dialog still open after that refused the
        // entries, so it is closed to keep the test from hanging.
        OnModals({[&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("InFileNameEdit")
                ->setText(QString::fromStdString(source));
            dialog->findChild<QLineEdit*>("OutFileNameEdit")
                ->setText(QString::fromStdString(target));
            dialog->findChild<QLineEdit*>("Edit1")->setText("Osc");
            dialog->findChild<QPushButton*>("BitBtn1")->click();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the exchange dialog refused its entries";
                dialog->close();
            }
        }});
        form.findChild<QAction*>("MenuItem9")->trigger();
    };
    // The import goes into Механика while the root is shown; the root's pend row is another
    // system, so nothing is selected.
    importTo(root_ + "/Механика/pend.EQN");
    ASSERT_TRUE(fs::exists(root_ + "/Механика/pend.EQN"));
    EXPECT_EQ(SelectedItemOf(form), nullptr) << "the row of the same name here is another system";
    // Imported into the directory shown, the new row is selected.
    importTo(root_ + "/osc.EQN");
    ASSERT_NE(SelectedItemOf(form), nullptr);
    EXPECT_EQ(TForm1::RowCaption(SelectedItemOf(form)), "osc");
}

}  // namespace
