/*
 * Tests the search command end to end against a temporary directory holding three equation files.
 * Each modal window is driven by a zero-delay timer that is queued before the command runs. The
 * fixture owns several pieces: the search state, the conditions window (Form8) and the results
 * window (Form9). It also owns message boxes whose answers are queued in advance, and a selection
 * callback that records each target and reports whether the main list found the file. Steps are
 * taken front to back, one per modal window, and a window reached with no step left is rejected.
 * Tests then check which windows appeared, which messages were shown, what was selected, the
 * find-next flag and the override cursor.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "search/condunit.h"
#include "search/fndunit.h"
#include "search/searchcmd.h"
#include "synthetic_catalogue.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"
#include "testsys.h"
#include "ui/guard.h"
#include "ui/scripteddialogs.h"

using namespace dovev;
namespace fs = std::filesystem;

namespace {

// One-character string of the platform separator, used to build expected captions such as Sep +
// "sub" + Sep + "Beta".
const std::string Sep(1, PathSeparator);

// What the tests do inside a modal window once its own event loop runs.
using TModalStep = std::function<void(QWidget* window)>;

class SearchCommand : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir_ must stay above root_, which reads its
    // path.
    QTemporaryDir dir_;
    fs::path root_ = fs::path(dir_.path().toStdString());
    TScriptedDialogs dialogs_;
    // The seam is built from dialogs_, so dialogs_ must be declared before it.
    TUseDialogSeam seam_{dialogs_};
    TSearchState search_;
    // form8_ is built from search_, so search_ must stay declared above it.
    TForm8 form8_{search_};
    TForm9 form9_;
    std::vector<TSelectTarget> selected_;  // what the main window was asked to select
    // Returned by the Select callback; set to false to make the command act as if the chosen file
    // were not in the main list.
    bool fileThere_ = true;                // whether the main list finds the name
    std::vector<TModalStep> steps_;        // one for each modal window to come, in order
    // Object names of the modal windows in the order they became active.
    std::vector<QString> windowsShown_;

    // All three titles contain the letter "а", so TitleContains("а") finds every file, and none
    // contains "Омега".
    void SetUp() override
    {
        Put("Zeta.EQN", "Зета");
        Put("alpha.EQN", "Альфа");
        Put("sub/Beta.EQN", "Бета");
    }
    // Writes an equation file for a one-variable system with the given title. Parent directories
    // are created first, so paths like "sub/Beta.EQN" work.
    void Put(const fs::path& relative, std::string_view title)
    {
        fs::create_directories((root_ / relative).parent_path());
        TDynSys sys = test::MakeSys({"Y1"});
        sys.Title = test::Oem(title);
        // Binary mode keeps the bytes exactly as EqnFileBytes produced them.
        std::ofstream(root_ / relative, std::ios::binary) << EqnFileBytes(sys);
    }

    // Each modal window that opens takes the next step; one without a step is cancelled.
    void Expect(TModalStep step) { steps_.push_back(std::move(step)); }
    // The timer fires inside the event loop of the modal window the command has opened, since the
    // command blocks there.
    void RunSteps()
    {
        QTimer::singleShot(0, [this] {
            QWidget* window = QApplication::activeModalWidget();
            // No modal window is active yet, so the step is re-queued and checked again on a later
            // pass of the event loop.
            if (!window)
                return RunSteps();
            windowsShown_.push_back(window->objectName());
            // An empty step, from Expect(nullptr) or an exhausted queue, means the window is
            // rejected.
            TModalStep step;
            if (!steps_.empty()) {
                step = std::move(steps_.front());
                steps_.erase(steps_.begin());
            }
            if (step)
                step(window);
            else
                QMetaObject::invokeMethod(window, "reject");
            // Another timer is queued only while steps remain for windows still to come.
            if (!steps_.empty())
                RunSteps();
        });
    }
    // Callback the command calls to select a chosen result in the main window. It records the
    // target and answers with fileThere_.
    TSelectInMainList Select()
    {
        return [this](const TSelectTarget& target) {
            selected_.push_back(target);
            return fileThere_;
        };
    }
    // Steps are queued before the command starts because the command does not return until its
    // modal windows close. A delay of 0 makes the progress window appear at once.
    void Search(int delayMs = SeekProgressDelayMs)
    {
        RunSteps();
        RunSearchCommand(search_, root_.string(), form8_, form9_, Select(), delayMs);
    }
    // Reuses search_ and form9_ from the last Search, so it reopens that search's results.
    void FindNext()
    {
        RunSteps();
        RunFindNextCommand(search_, form9_, Select());
    }

    // Buttons are found by object name: "BitBtn1" accepts in both windows, "BitBtn2" cancels the
    // results window, and "CancelButton" cancels the progress window.
    static void Click(QWidget* window, const char* button)
    {
        window->findChild<QPushButton*>(button)->click();
    }
    // The conditions window: title contains `text`, then "&Поиск".
    static TModalStep TitleContains(const char* text)
    {
        return [text](QWidget* w) {
            auto* form = static_cast<TForm8*>(w);
            // The field combo's index is the field code minus one; the operation combo's index is
            // the operation code itself.
            form->FldComboPtr(1)->setCurrentIndex(sfTitle - 1);
            form->OperComboPtr(1)->setCurrentIndex(soContains);
            form->ValEditPtr(1)->setText(QString::fromUtf8(text));
            Click(w, "BitBtn1");
        };
    }
    static TModalStep NoConditions()
    {
        return [](QWidget* w) { Click(w, "BitBtn1"); };
    }
    // The results window: the captions it lists, then row `row` chosen (-1: "&Отказ").
    TModalStep ChooseRow(int row, std::vector<QString>* listed = nullptr,
                         int* selectedOnShow = nullptr)
    {
        return [=](QWidget* w) {
            auto* list = w->findChild<QTreeWidget*>("ListView1");
            if (listed)
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    listed->push_back(list->topLevelItem(i)->text(0));
            if (selectedOnShow)
                *selectedOnShow = static_cast<TForm9*>(w)->SelectedRow();
            if (row < 0)
                return Click(w, "BitBtn2");
            list->setCurrentItem(list->topLevelItem(row));  // as a click selects it
            Click(w, "BitBtn1");
        };
    }
    // Texts of all message boxes shown so far, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const TMessageBox& box : dialogs_.Shown)
            texts.push_back(box.Text.toStdString());
        return texts;
    }
};

}  // namespace

// The null step makes the conditions window be rejected, so no question, walk or selection
// follows.
TEST_F(SearchCommand, CancellingTheConditionsDoesNothing)
{
    Expect(nullptr);
    Search();
    EXPECT_EQ(windowsShown_, std::vector<QString>{"Form8"});
    EXPECT_TRUE(dialogs_.Shown.empty());
    EXPECT_TRUE(selected_.empty());
}

// The first pass answers No to the "all systems" question and ends there. The second pass answers
// Yes, which lists all three files, and picks row 2.
TEST_F(SearchCommand, WithoutConditionsTheUserIsAskedFirst)
{
    Expect(NoConditions());
    dialogs_.AnswerNext(mrNo);
    Search();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Условия не заданы,вывести список ВСЕХ систем?"});
    EXPECT_EQ(windowsShown_, std::vector<QString>{"Form8"});

    std::vector<QString> listed;
    Expect(NoConditions());
    Expect(ChooseRow(2, &listed));
    dialogs_.AnswerNext(mrYes);
    Search();
    // Root files come first, ordered without regard to case (alpha before Zeta), then the file in
    // the sub-directory with its relative caption.
    EXPECT_EQ(listed, (std::vector<QString>{"alpha", "Zeta",
                                            QString::fromStdString(Sep + "sub" + Sep + "Beta")}));
    ASSERT_EQ(selected_.size(), 1u);
    EXPECT_EQ(selected_[0].SubDir, Sep + "sub");
    EXPECT_EQ(selected_[0].Name, "Beta");
    EXPECT_TRUE(search_.FindNextEnabled);
    // CurrentResult remembers the chosen row (2) for a later find-next.
    EXPECT_EQ(form9_.CurrentResult(), 2);
}

TEST_F(SearchCommand, NothingFoundIsReportedWithoutTheResultsWindow)
{
    // Set beforehand to show that an empty result clears it.
    search_.FindNextEnabled = true;
    Expect(TitleContains("Омега"));
    Search();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Не найдены системы, удовлетворяющие заданным условиям"});
    EXPECT_EQ(dialogs_.Shown.front().Type, mtInformation);
    EXPECT_EQ(windowsShown_, std::vector<QString>{"Form8"});
    EXPECT_FALSE(search_.FindNextEnabled);
    // The busy cursor set for the walk must be removed even when nothing is found.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchCommand, FindNextReopensTheResultsOnTheRowChosenLast)
{
    // The list order is alpha, Zeta, /sub/Beta, so row 1 is Zeta, whose empty SubDir marks a root
    // file.
    Expect(TitleContains("а"));  // Зета, Альфа, Бета
    Expect(ChooseRow(1));
    Search();
    ASSERT_EQ(selected_.size(), 1u);
    EXPECT_EQ(selected_[0].Name, "Zeta");
    EXPECT_EQ(selected_[0].SubDir, "");

    int selectedOnShow = -1;
    std::vector<QString> listed;
    Expect(ChooseRow(0, &listed, &selectedOnShow));
    FindNext();
    // Find-next reopens the list with the last chosen row (1) already selected, and without asking
    // anything.
    EXPECT_EQ(selectedOnShow, 1);
    EXPECT_EQ(listed.size(), 3u);
    ASSERT_EQ(selected_.size(), 2u);
    EXPECT_EQ(selected_[1].Name, "alpha");
    EXPECT_EQ(form9_.CurrentResult(), 0);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(SearchCommand, CancellingTheResultsLeavesTheMainWindowAlone)
{
    // Set beforehand to show that starting a new search clears it even when its results are
    // cancelled.
    search_.FindNextEnabled = true;
    Expect(TitleContains("а"));
    Expect(ChooseRow(-1));
    Search();
    EXPECT_TRUE(selected_.empty());
    EXPECT_FALSE(search_.FindNextEnabled);  // a fresh search ends the last one's find-next
    EXPECT_EQ(form9_.CurrentResult(), -1);
}

// First run chooses row 0 (alpha). Then the file behind row 2 is deleted, and the main list is
// made to report it missing.
TEST_F(SearchCommand, AResultWhoseFileIsGoneIsReported)
{
    Expect(TitleContains("а"));
    Expect(ChooseRow(0));
    Search();
    ASSERT_TRUE(search_.FindNextEnabled);

    fs::remove(root_ / "sub" / "Beta.EQN");
    fileThere_ = false;
    Expect(ChooseRow(2));
    FindNext();
    ASSERT_EQ(selected_.size(), 2u);
    EXPECT_EQ(selected_[1].SubDir, Sep + "sub");
    // The select call still happens and is recorded; its false answer produces this message.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Не удалось обнаружить выбранную систему.\n"
                                                   "Возможно, файл занят или удален ..."});
    // A failed selection keeps the previous current row (0) and leaves find-next enabled.
    EXPECT_EQ(form9_.CurrentResult(), 0);  // as it was
    EXPECT_TRUE(search_.FindNextEnabled);
}

// The accept button starts disabled and is enabled once any row is selected. The window is then
// rejected, so nothing is chosen.
TEST_F(SearchCommand, TheResultsButtonFollowsTheSelection)
{
    bool enabledOnShow = true, enabledAfter = false;
    Expect(TitleContains("а"));
    Expect([&](QWidget* w) {
        enabledOnShow = w->findChild<QPushButton*>("BitBtn1")->isEnabled();
        w->findChild<QTreeWidget*>("ListView1")->topLevelItem(0)->setSelected(true);
        enabledAfter = w->findChild<QPushButton*>("BitBtn1")->isEnabled();
        QMetaObject::invokeMethod(w, "reject");
    });
    Search();
    EXPECT_FALSE(enabledOnShow);
    EXPECT_TRUE(enabledAfter);
    EXPECT_GE(form9_.minimumWidth(), 300);
    EXPECT_GE(form9_.minimumHeight(), 100);
}

// A long walk shows its progress; Cancel finds nothing.
TEST_F(SearchCommand, ACancelledWalkFindsNothing)
{
    bench::WriteSyntheticCatalogue((root_ / "big").string(), 3000);
    QString counts;
    Expect(NoConditions());
    Expect([&](QWidget* w) {
        counts = w->findChild<QLabel*>("Counts")->text();
        Click(w, "CancelButton");
    });
    dialogs_.AnswerNext(mrYes);
    Search(0);
    EXPECT_EQ(windowsShown_, (std::vector<QString>{"Form8", "SeekProgressForm"}));
    // The "Counts" label reports the number of files examined.
    EXPECT_TRUE(counts.contains(QString::fromUtf8("Просмотрено файлов: "))) << counts.toStdString();
    EXPECT_EQ(form9_.ResultCount(), 0);
    EXPECT_FALSE(search_.FindNextEnabled);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs_.Shown.size(), 1u);  // the question only
}

// A walk that fails (out of memory, most likely) ends the command with one error box, whether
// it fails before the progress window shows or while it does; the main window goes on.
TEST_F(SearchCommand, AWalkThatFailsEndsWithOneErrorBox)
{
    const struct {
        const char* Name;
        int DelayMs;      // before the progress window
        int FailAfterMs;  // the walk's own time
        std::vector<QString> Windows;
    } cases[] = {
        {"at once", SeekProgressDelayMs, 0, {"Form8"}},
        {"under the progress window", 0, 300, {"Form8", "SeekProgressForm"}},
    };
    for (const auto& c : cases) {
        // The cleared vectors would otherwise carry the first case's records into the second.
        dialogs_.Shown.clear();
        windowsShown_.clear();
        Expect(NoConditions());
        if (c.Windows.size() > 1)
            Expect([](QWidget*) {});  // the progress window, left to close itself
        dialogs_.AnswerNext(mrYes);
        RunSteps();
        // The walk sends one row before throwing, so the zero ResultCount below shows a failed
        // walk's rows are not kept. It never checks the stop token.
        const TSeekWalk failing = [&c](const std::string&, const TCondArr&, const TResultSink& sink,
                                       std::stop_token, TSeekProgress*) -> bool {
            sink({"Zeta", false, "Зета"});
            QThread::msleep(c.FailAfterMs);
            throw std::bad_alloc();
        };
        // As the main window runs its commands: through the guard.
        GuardedCall([&] {
            RunSearchCommand(search_, root_.string(), form8_, form9_, Select(), c.DelayMs, failing);
        });
        EXPECT_EQ(windowsShown_, c.Windows) << c.Name;
        // Exactly two boxes: the all-systems question and a single error.
        ASSERT_EQ(dialogs_.Shown.size(), 2u) << c.Name << ": the question and the error";
        EXPECT_EQ(dialogs_.Shown[1].Type, mtError) << c.Name;
        EXPECT_EQ(form9_.ResultCount(), 0) << c.Name;
        EXPECT_FALSE(search_.FindNextEnabled) << c.Name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.Name;
    }
}

namespace {

// Every result is a system: none carries a folder's picture, and the file column shows whole
// paths, however deep.
TEST(SearchResultsWindow, ShowsSystemsAsSystemsWithTheirWholePaths)
{
    const std::string deep =
        Sep + "Уравнения высших порядков" + Sep + "Осцилляторы" + Sep + "duffing-forced-nonlinear";
    TForm9 form;
    form.SetResults({{"Zeta", false, "Z"}, {deep, true, "D"}});
    form.show();
    QApplication::processEvents();
    auto* list = form.findChild<QTreeWidget*>("ListView1");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(list->topLevelItem(i)->icon(0).isNull()) << i;
    EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), deep);
    // The first column must widen to the full caption text, yet stay at least 200 wide.
    EXPECT_GT(list->columnWidth(0),
              QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(deep)));
    EXPECT_GE(list->columnWidth(0), 200) << "never narrower than designed";
}

}  // namespace
