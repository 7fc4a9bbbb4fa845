// The main window's wiring as a whole: every menu item, context-menu item, button, key and
// double click reaches its operation (row drops are tested with their drag events beside the
// solver launch, the editor and the details). Each entry point is tried on a system row (or a
// folder row) and judged by what it opened: a window, a box, a chooser, the solver, the rename
// box, or a move into the folder.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "app/programwindows.h"
#include "atlas/atlasform.h"
#include "localisation/translate.h"
#include "ui/scripteddialogs.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// WiringTest builds a temporary catalogue with one system file at its root and an empty Mechanics
// folder, plus a bin folder holding KLV.EXE, and records process starts in started_ rather than
// running anything. Members are destroyed in reverse order, so windows_ goes first, before the
// seam, the scripted dialogs and the temporary folder it may still use.
class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp ends SetUp at once, so nothing below runs with an invalid
        // folder.
        ASSERT_TRUE(tmp_.isValid());
        const std::string root = tmp_.path().toStdString() + "/catalogue";
        fs::create_directories(root + "/Mechanics");
        // Binary mode writes the \r\n pairs exactly as given; text mode on Windows would turn each
        // \n into \r\n.
        std::ofstream(root + "/pend.EQN", std::ios::binary)
            << "Pendulum\r\n2\r\nY2\r\n-SIN(Y1)\r\n0\r\n10\r\n1\r\n0\r\n0\r\n";
        places_.CatalogueRoot = root;
        places_.ExeDir = tmp_.path().toStdString() + "/bin";
        fs::create_directories(places_.ExeDir);
        std::ofstream(places_.ExeDir + "/KLV.EXE") << "solver";
        places_.ScreenSize = QSize(1280, 1024);
        // The stub keeps only the program path, ignores the arguments and the third parameter, and
        // reports success, so no real process starts and the tests can compare started_ exactly.
        places_.StartProcess = [this](const std::string& program, const std::vector<std::string>&,
                                      const std::string&) {
            started_.push_back(program);
            return true;
        };
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
        // The windows are built only after places_ is fully filled in, since the constructor
        // receives it.
        windows_ = std::make_unique<TProgramWindows>(places_);
        // The main window is shown because Qt reports a child as visible only when all its
        // ancestors are shown; the rename box and Tab chain checks depend on this.
        Main().show();
    }

    TForm1& Main() { return windows_->Main(); }
    QTreeWidget* List() { return Main().findChild<QTreeWidget*>("ListView1"); }
    // Matches column 0 exactly and requires exactly one hit. A failing ASSERT here returns only
    // from this helper, and the calling test goes on.
    void SelectRow(const QString& caption)
    {
        const auto found = List()->findItems(caption, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        List()->setCurrentItem(found.first());
    }

    // Runs `enter` and gives the object name of the modal window it opened (which is then
    // cancelled), or an empty text when it opened none.
    static QString ModalOpenedBy(const std::function<void()>& enter)
    {
        // The 5 ms timer also fires inside the nested event loop of a modal exec, so it can record
        // the dialog's name and reject it; that ends exec and lets enter return. If no QDialog
        // becomes modal, opened stays empty.
        QString opened;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = dialog->objectName();
                dialog->reject();
            }
        });
        watcher.start(5);
        enter();
        QCoreApplication::processEvents();  // a dropped row's command runs after the drop
        return opened;
    }

    // These builders return lambdas that look the widget up by object name only when called, so
    // entry tables can be built before anything is selected.
    std::function<void()> Trigger(const char* action)
    {
        return [this, action] { Main().findChild<QAction*>(action)->trigger(); };
    }
    std::function<void()> Click(const char* button)
    {
        return [this, button] { Main().findChild<QPushButton*>(button)->click(); };
    }
    std::function<void()> DoubleClick()
    {
        // Emits the list's signal directly with the current item and column 0 instead of
        // synthesising mouse events, so only the connection is exercised.
        return [this] { emit List()->itemDoubleClicked(List()->currentItem(), 0); };
    }
    std::function<void()> Key(Qt::Key key)
    {
        return [this, key] {
            // Sends only a key press, synchronously and straight to the list, so keyboard focus
            // plays no part.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(List(), &press);
        };
    }

    QTemporaryDir tmp_;
    TScriptedDialogs dialogs_;
    // seam_ is declared after dialogs_, so it is built from an already constructed object.
    TUseDialogSeam seam_{dialogs_};
    dovev::platform::TProgramPlaces places_;
    std::vector<std::string> started_;
    std::unique_ptr<TProgramWindows> windows_;
};

// Each entry names its row in failure messages, holds how to enter the operation, and gives the
// object name of the dialog expected to open.
TEST_F(WiringTest, EachEntryPointOnASystemRowOpensItsWindow)
{
    struct TEntry {
        const char* Name;
        std::function<void()> Enter;
        const char* Window;
    };
    const TEntry entries[] = {
        {"BitBtn1 Редактирование", Click("BitBtn1"), "Form2"},
        {"MenuItem18 Редактирование", Trigger("MenuItem18"), "Form2"},
        {"BitBtn6 Подробности", Click("BitBtn6"), "Form6"},
        {"MenuItem16 Подробности", Trigger("MenuItem16"), "Form6"},
        {"MenuItem5 Создать", Trigger("MenuItem5"), "Form2"},
        {"MenuItem6 Копировать", Trigger("MenuItem6"), "Form2"},
        {"MenuItem20 Копировать", Trigger("MenuItem20"), "Form2"},
        {"MenuItem25 Поиск", Trigger("MenuItem25"), "Form8"},
        {"MenuItem12 Настройка", Trigger("MenuItem12"), "Form4"},
        {"MenuItem14 О программе", Trigger("MenuItem14"), "Form7"},
        {"MenuItem9 Импорт .ODE", Trigger("MenuItem9"), "Form5"},
        {"MenuItem10 Экспорт .ODE", Trigger("MenuItem10"), "Form5"},
        {"MenuItem28 Импорт .DS", Trigger("MenuItem28"), "Form5"},
        {"MenuItem29 Экспорт .DS", Trigger("MenuItem29"), "Form5"},
    };
    for (const TEntry& entry : entries) {
        // The row is selected again before each entry so every entry starts from the same system.
        SelectRow("pend");
        EXPECT_EQ(ModalOpenedBy(entry.Enter).toStdString(), entry.Window) << entry.Name;
    }
}

TEST_F(WiringTest, EveryWayToRunTheSolverStartsIt)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"BitBtn2", Click("BitBtn2")},
        {"MenuItem17", Trigger("MenuItem17")},
        {"double click", DoubleClick()},
        {"Enter", Key(Qt::Key_Return)},
    };
    for (const auto& [name, way] : ways) {
        // Cleared for each way, so one way's start cannot be credited to another.
        started_.clear();
        SelectRow("pend");
        way();
        // Lets queued commands run before started_ is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(started_, std::vector<std::string>{places_.ExeDir + "/KLV.EXE"}) << name;
    }
    // None of the four ways may show a scripted box, such as an error instead of the launch.
    EXPECT_TRUE(dialogs_.Shown.empty());
}

// Puts a second system under Mechanics, then polls the modal atlas form until it lists at least
// two rows, picks osc by its path, and runs the solver from the form. The main window must then
// have entered Mechanics/ with osc.EQN selected.
TEST_F(WiringTest, TheAtlasSelectsItsSystemInTheListAndRunsTheSolver)
{
    std::ofstream(places_.CatalogueRoot + "/Mechanics/osc.EQN", std::ios::binary)
        << "Oscillator\r\n2\r\nY2\r\n-Y1\r\n0\r\n10\r\n1\r\n0\r\n0\r\n";
    dialogs_.AnswerNext(mrYes);  // the atlas is missing: compute it
    bool chosen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TAtlasForm*>(QApplication::activeModalWidget());
        // chosen is checked first, so later timer ticks do nothing once the choice has been made.
        if (chosen || !form || form->ShownRows().size() < 2)
            return;  // still computing, behind its progress window
        const std::vector<const TAtlasRow*> rows = form->ShownRows();
        const auto osc = std::find_if(rows.begin(), rows.end(), [](const TAtlasRow* row) {
            return row->Path == "Mechanics/osc.EQN";
        });
        // A failing ASSERT inside the lambda returns only from the lambda and leaves chosen false,
        // so the check after the trigger fails.
        ASSERT_NE(osc, rows.end());
        auto* grid = form->findChild<QTableView*>("GridAtlas");
        // The grid row is taken as the offset in ShownRows, which assumes the grid lists rows in
        // that order.
        const QModelIndex cell = grid->model()->index(int(osc - rows.begin()), 1);
        grid->setCurrentIndex(cell);
        form->findChild<QPushButton*>("BtnKlv")->click();
        chosen = true;
        emit grid->doubleClicked(cell);
    });
    watcher.start(5);
    // Called at once; it returns only after the atlas form's modal loop has ended.
    Trigger("MenuItem31")();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(started_, std::vector<std::string>{places_.ExeDir + "/KLV.EXE"});
    EXPECT_EQ(Main().State().Dir.SubDir, "Mechanics/");
    EXPECT_EQ(fs::path(Main().SelectedEqnPath()).filename(), "osc.EQN");
}

// Each row command on a folder row must open no window and instead enter the folder.
TEST_F(WiringTest, FolderRowsAreEnteredByTheRowCommands)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"BitBtn1", Click("BitBtn1")},
        {"BitBtn6", Click("BitBtn6")},
        {"BitBtn2", Click("BitBtn2")},
    };
    for (const auto& [name, way] : ways) {
        SelectRow("Mechanics");
        EXPECT_EQ(ModalOpenedBy(way), "") << name;
        EXPECT_FALSE(Main().State().Dir.SubDir.empty()) << name;
        // Backspace goes back to the root, so the next round finds the Mechanics row again.
        Key(Qt::Key_Backspace)();
        EXPECT_TRUE(Main().State().Dir.SubDir.empty()) << name;
    }
}

TEST_F(WiringTest, RenameDeleteAndTheTextChooserReachTheirOperations)
{
    // Both rename items must show the EditRnm box, and Escape must hide it again.
    for (const char* rename : {"MenuItem22", "MenuItem23"}) {
        SelectRow("pend");
        Trigger(rename)();
        EXPECT_TRUE(Main().findChild<QLineEdit*>("EditRnm")->isVisible()) << rename;
        // The menus go while the box has the focus: the rename box's own tests, with an active
        // window, cover that.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(Main().findChild<QLineEdit*>("EditRnm"), &escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(Main().findChild<QLineEdit*>("EditRnm")->isVisible()) << rename;
    }
    for (const char* remove : {"MenuItem7", "MenuItem21"}) {
        // Cleared for each item, so the count checks that item's own question only.
        dialogs_.Shown.clear();
        SelectRow("pend");
        Trigger(remove)();  // the question is left unanswered: nothing is deleted
        ASSERT_EQ(dialogs_.Shown.size(), 1u) << remove;
        EXPECT_EQ(dialogs_.Shown[0].Type, mtConfirmation) << remove;
        EXPECT_TRUE(fs::exists(places_.CatalogueRoot + "/pend.EQN"));
    }
    // The scripted dialogs record the chooser instead of showing one.
    Trigger("MenuItem30")();
    EXPECT_EQ(dialogs_.Choosers.size(), 1u) << "the text file chooser";
}

TEST_F(WiringTest, KeysAndTheStateOfFindNext)
{
    // F7 searches, Shift+F7 finds the next match, and F9 opens the settings.
    EXPECT_EQ(Main().findChild<QAction*>("MenuItem25")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(Main().findChild<QAction*>("MenuItem24")->shortcut(),
              QKeySequence(Qt::SHIFT | Qt::Key_F7));
    EXPECT_EQ(Main().findChild<QAction*>("MenuItem12")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_FALSE(Main().findChild<QAction*>("MenuItem24")->isEnabled())
        << "find-next before the first search";
    const QAction* run = Main().findChild<QAction*>("MenuItem17");
    EXPECT_TRUE(run->font().bold()) << "the context menu's default item";
}

// The controls Tab reaches in `window`, in the order it reaches them.
std::vector<QWidget*> TabChain(QWidget* window)
{
    // Walks the focus chain from the window back around to itself. It keeps only widgets of this
    // top-level window that are visible, enabled and accept Tab. A widget with a focus proxy
    // passes its focus on, so only the proxy's own entry is counted.
    std::vector<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        const bool reached = w->window() == window && w->isVisible() && w->isEnabled() &&
                             (w->focusPolicy() & Qt::TabFocus) != 0 && w->focusProxy() == nullptr;
        if (reached)
            chain.push_back(w);
    }
    return chain;
}

// Whether `b` comes before `a` when the window is read line by line, left to right.
bool ReadBefore(QWidget* window, QWidget* b, QWidget* a)
{
    // Both corners are mapped into window coordinates, so widgets with different parents can be
    // compared.
    const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
    // Two widgets share a line when their centres differ by less than half the smaller height plus
    // one (integer division). With heights 20 and 30 the limit is 11: centres at 40 and 50 share a
    // line and are ordered by left edge, while centres at 40 and 52 do not, and the higher one
    // reads first.
    const bool sameLine =
        std::abs(ra.center().y() - rb.center().y()) < std::min(ra.height(), rb.height()) / 2 + 1;
    return sameLine ? rb.left() < ra.left() : rb.center().y() < ra.center().y();
}

// In every catalogue window, no control Tab reaches may read before the control reached just ahead
// of it.
TEST_F(WiringTest, TabGoesInReadingOrderInEveryWindowOfTheCatalogue)
{
    SelectRow("pend");
    for (QWidget* window : windows_->All()) {
        const std::string name = window->objectName().toStdString();
        if (name == "Form6" || name == "Form7")
            continue;  // the viewers' windows have tests of their own
        window->show();
        // Lets layout and show events settle, so positions and visibility are final before the
        // chain is read.
        QApplication::processEvents();
        const std::vector<QWidget*> chain = TabChain(window);
        EXPECT_GE(chain.size(), 2u) << name;
        for (std::size_t i = 1; i < chain.size(); ++i)
            EXPECT_FALSE(ReadBefore(window, chain[i], chain[i - 1]))
                << name << ": " << chain[i - 1]->objectName().toStdString() << " then "
                << chain[i]->objectName().toStdString();
        // Every window but the main one is hidden again, and the main window stays shown.
        if (window != &Main())
            window->hide();
    }
}

}  // namespace
