#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "activation.h"
#include "atlas/atlasform.h"
#include "localisation/translate.h"
#include "testsys.h"
#include "ui/scripteddialogs.h"

namespace dovev {
namespace {

// A catalogue of three systems with a current atlas written by hand, so that the window has
// nothing to offer to compute.
class AtlasForm : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = dir_.path().toStdString();
        AddRow("Хаос/LORENZ.EQN", "Система Лоренца", TAttractorKind::akChaotic, 0.906, 2.06, 3);
        rows_.back().EquilibriumTypes = {"saddle-focus", "saddle", "saddle-focus", "a-newer-word"};
        AddRow("Хаос/ROSSLER.EQN", "Система Рёсслера", TAttractorKind::akChaotic, 0.0714, 2.01, 2);
        AddRow("VDP.EQN", "Ван дер Поль", TAttractorKind::akLimitCycle, std::nullopt, std::nullopt,
               1);
        ASSERT_TRUE(WriteAtlasFile(DefaultAtlasPath(root_), rows_));
    }

    void AddRow(const std::string& path, const std::string& title, TAttractorKind kind,
                std::optional<double> lambda1, std::optional<double> dim, int equilibria)
    {
        TDynSys sys = test::MakeSystem({"Y2", "-Y1"}, 0, 10, {1, 0});
        sys.Title = test::Oem(title);
        const std::string file = root_ + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        const std::string bytes = EqnFileBytes(sys);
        std::ofstream(file, std::ios::binary) << bytes;
        TAtlasRow row;
        row.Path = path;
        row.Hash = HashBytes(bytes);
        row.Title = title;
        row.Order = 2;
        row.Kind = kind;
        row.Lambda1 = lambda1;
        row.Dimension = dim;
        row.EquilibriumCount = equilibria;
        row.Version = AtlasProgramVersion();
        row.Settings = AtlasSettingsText({});
        rows_.push_back(row);
    }

    void WriteEqn(const std::string& path)
    {
        std::ofstream(root_ + "/" + path, std::ios::binary)
            << EqnFileBytes(test::MakeSystem({"-Y1"}, 0, 1, {1}));
    }

    // Lorenz's row says "fixed point" beside its λ1 = 0.906 ± 0.01 and its dimension 2.06.
    void MakeLorenzContradictory()
    {
        rows_[0].Kind = TAttractorKind::akFixedPoint;
        rows_[0].Lambda1Method = "qr spectrum time=2000 error=0.01";
        ASSERT_TRUE(WriteAtlasFile(DefaultAtlasPath(root_), rows_));
    }

    // As a user does it: the view takes a double click only on the cell it was pressed on.
    static void DoubleClick(QTableView& grid, QPoint at)
    {
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    }

    static std::string Names(const TAtlasForm& form)
    {
        std::string names;
        for (const TAtlasRow* row : form.ShownRows())
            names += (names.empty() ? "" : " ") + row->Name();
        return names;
    }

    QTemporaryDir dir_;
    std::string root_;
    std::vector<TAtlasRow> rows_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
};

TEST_F(AtlasForm, FiltersSortsAndSelectsInTheMainList)
{
    std::vector<std::string> selected;
    std::vector<std::string> opened;
    TAtlasForm form(root_, {[&](const TAtlasRow& row) {
                                selected.push_back(row.Path);
                                return true;
                            },
                            [&](const std::string& path) { opened.push_back(path); }});
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Shown.empty());           // current: nothing offered
    EXPECT_EQ(Names(form), "VDP LORENZ ROSSLER");  // by title

    auto* filter = form.findChild<QLineEdit*>("EditFilter");
    auto* error = form.findChild<QLabel*>("LabelFilterError");
    ASSERT_TRUE(filter && error);
    filter->setText("kind = chaotic and dim < 2.05");
    EXPECT_EQ(Names(form), "ROSSLER");
    EXPECT_TRUE(error->text().isEmpty());
    // A bad filter says where, and leaves the table as it was.
    filter->setText("kind = chaotic and dim <");
    EXPECT_TRUE(error->text().contains("25")) << error->text().toStdString();
    EXPECT_EQ(Names(form), "ROSSLER");
    filter->setText("");
    EXPECT_EQ(Names(form), "VDP LORENZ ROSSLER");

    // Sorting by λ1: not computed last both ways.
    auto* grid = form.findChild<QTableView*>("GridAtlas");
    ASSERT_TRUE(grid);
    grid->sortByColumn(TAtlasForm::cnLambda1, Qt::AscendingOrder);
    EXPECT_EQ(Names(form), "ROSSLER LORENZ VDP");
    grid->sortByColumn(TAtlasForm::cnLambda1, Qt::DescendingOrder);
    EXPECT_EQ(Names(form), "LORENZ ROSSLER VDP");
    grid->sortByColumn(TAtlasForm::cnEquilibria, Qt::AscendingOrder);
    EXPECT_EQ(Names(form), "VDP ROSSLER LORENZ");

    // The button opens the current row's file in KLV.EXE.
    grid->setCurrentIndex(grid->model()->index(1, TAtlasForm::cnTitle));
    form.findChild<QPushButton*>("BtnKlv")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], root_ + "/Хаос/ROSSLER.EQN");

    // A double click selects the row in the main list and closes the window.
    const QModelIndex cell = grid->model()->index(2, TAtlasForm::cnTitle);
    const QRect rect = grid->visualRect(cell);
    DoubleClick(*grid, rect.center());
    ASSERT_EQ(selected, std::vector<std::string>{"Хаос/LORENZ.EQN"});
    EXPECT_EQ(form.result(), mrOk);
}

// The file keeps language-neutral words; the window shows the kinds and the equilibrium types in
// its own language, and a word it does not know as it is.
TEST_F(AtlasForm, ShowsKindsAndEquilibriumTypesInItsLanguage)
{
    // A note is kept in Russian and shown in the window's language, piece by piece.
    rows_[0].Note =
        std::string(ReadResultText(rcBadCount)) + ": " + std::string(CountRangeText) + " (99)";
    ASSERT_TRUE(WriteAtlasFile(DefaultAtlasPath(root_), rows_));
    const auto cells = [&] {
        TAtlasForm form(root_, {[](const TAtlasRow&) { return true; }, {}});
        form.show();
        QApplication::processEvents();
        auto* grid = form.findChild<QTableView*>("GridAtlas");
        EXPECT_TRUE(grid);
        grid->sortByColumn(TAtlasForm::cnEquilibria, Qt::DescendingOrder);  // Lorenz first
        const QAbstractItemModel* model = grid->model();
        return model->index(0, TAtlasForm::cnKind).data().toString().toStdString() + " | " +
               model->index(0, TAtlasForm::cnTypes).data().toString().toStdString() + " | " +
               model->index(0, TAtlasForm::cnKind).data(Qt::ToolTipRole).toString().toStdString();
    };
    // Alike equilibria are counted, so that a long list fits its cell.
    EXPECT_EQ(cells(), "хаотический | седло-фокус × 2, седло, a-newer-word | " + rows_[0].Note);
    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    const std::string english = cells();
    StartLocalisationFrom(DOVEV_RUSSIAN_LNG);
    EXPECT_EQ(english,
              "chaotic | saddle-focus × 2, saddle, a-newer-word | invalid file structure: the "
              "number of equations must be from 1 to 25 (99)");
}

TEST_F(AtlasForm, ASystemThatIsGoneIsTold)
{
    TAtlasForm form(root_, {[](const TAtlasRow&) { return false; }, {}});
    form.show();
    QApplication::processEvents();
    auto* grid = form.findChild<QTableView*>("GridAtlas");
    const QRect rect = grid->visualRect(grid->model()->index(0, TAtlasForm::cnTitle));
    DoubleClick(*grid, rect.center());
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_TRUE(form.isVisible());
}

// Tab and Backtab leave the table for the controls around it; the arrows walk the cells.
TEST_F(AtlasForm, TabLeavesTheTable)
{
    TAtlasForm form(root_, {});
    form.show();
    test::Activate(form);
    auto* grid = form.findChild<QTableView*>("GridAtlas");
    for (const auto& [key, next] :
         {std::pair{Qt::Key_Tab, "BtnKlv"}, std::pair{Qt::Key_Backtab, "EditFilter"}}) {
        grid->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        QTest::keyClick(grid, key);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), next);
    }
}

// The line under the table counts the rows shown and in the file, and says how many systems
// of the catalogue have no row, or an old one, and how many rows contradict themselves.
TEST_F(AtlasForm, TheCountSaysWhatIsNotComputed)
{
    struct TCase {
        std::function<void()> Change;
        const char* Count;
    } cases[] = {
        {[] {}, "Систем: 3 / 3"},
        {[this] { WriteEqn("NEW.EQN"); }, "Систем: 3 / 3; не вычислено: 1"},
        {[this] { std::ofstream(root_ + "/VDP.EQN", std::ios::app) << "\n"; },
         "Систем: 3 / 3; устарело: 1"},
        {[this] { MakeLorenzContradictory(); }, "Систем: 3 / 3; противоречивых: 1"},
    };
    for (const TCase& c : cases) {
        c.Change();
        dialogs_.AnswerNext(mrNo);
        TAtlasForm form(root_, {});
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.findChild<QLabel*>("LabelCount")->text().toStdString(), c.Count);
        std::filesystem::remove(root_ + "/NEW.EQN");
        rows_.clear();
        SetUp();
    }
}

TEST_F(AtlasForm, AContradictoryRowSaysWhy)
{
    MakeLorenzContradictory();
    TAtlasForm form(root_, {});
    form.show();
    QApplication::processEvents();
    const QAbstractItemModel* model = form.findChild<QTableView*>("GridAtlas")->model();
    const QModelIndex lorenz = model->index(1, TAtlasForm::cnKind);  // by title, VDP first
    EXPECT_EQ(lorenz.data().toString().toStdString(), "неподвижная точка (?)");
    EXPECT_EQ(lorenz.data(Qt::ToolTipRole).toString().toStdString(),
              "Противоречие: неподвижная точка, но λ1 > 0\n"
              "неподвижная точка, но размерность > 0");
    const QModelIndex rossler = model->index(2, TAtlasForm::cnKind);
    EXPECT_EQ(rossler.data().toString().toStdString(), "хаотический");
    EXPECT_TRUE(rossler.data(Qt::ToolTipRole).toString().isEmpty());
}

// Both questions write the atlas when answered Yes: Enter alone must answer No.
TEST_F(AtlasForm, AQuestionThatWritesDefaultsToNo)
{
    const std::function<void()> changes[] = {
        [this] { std::ofstream(root_ + "/VDP.EQN", std::ios::app) << "\n"; },
        [this] { std::filesystem::remove(DefaultAtlasPath(root_)); },
    };
    for (const auto& change : changes) {
        change();
        dialogs_.AnswerNext(mrNo);
        TAtlasForm form(root_, {});
        form.show();
        QApplication::processEvents();
        ASSERT_FALSE(dialogs_.Shown.empty());
        EXPECT_EQ(dialogs_.Shown.back().DefaultResult, mrNo)
            << dialogs_.Shown.back().Text.toStdString();
    }
    EXPECT_EQ(dialogs_.Shown.size(), 2u);
}

TEST_F(AtlasForm, ExploreNeedsARow)
{
    TAtlasForm form(root_, {});
    form.show();
    QApplication::processEvents();
    auto* explore = form.findChild<QPushButton*>("BtnKlv");
    auto* grid = form.findChild<QTableView*>("GridAtlas");
    EXPECT_FALSE(explore->isEnabled());  // none chosen yet
    grid->setCurrentIndex(grid->model()->index(0, TAtlasForm::cnTitle));
    EXPECT_TRUE(explore->isEnabled());
    form.findChild<QLineEdit*>("EditFilter")->setText("kind = unbounded");  // no row left
    EXPECT_FALSE(explore->isEnabled());
    form.findChild<QLineEdit*>("EditFilter")->setText("");
    grid->setCurrentIndex(grid->model()->index(0, TAtlasForm::cnTitle));
    EXPECT_TRUE(explore->isEnabled());
}

TEST_F(AtlasForm, RecomputeWithNothingToDoSaysSo)
{
    TAtlasForm form(root_, {});
    form.show();
    QApplication::processEvents();
    form.findChild<QPushButton*>("BtnCompute")->click();
    EXPECT_EQ(form.findChild<QProgressDialog*>("ProgressAtlas"), nullptr);  // nothing started
    EXPECT_TRUE(form.findChild<QLabel*>("LabelStatus")->text().contains("пересчитывать нечего"));
}

// "Пересчитать" turns itself off while it works: the focus must not fall on "Закрыть", where
// the next Space would close the window.
TEST_F(AtlasForm, RecomputeKeepsTheFocusOffClose)
{
    std::ofstream(root_ + "/VDP.EQN", std::ios::app) << "\n";
    dialogs_.AnswerNext(mrNo);
    TAtlasForm form(root_, {});
    form.show();
    test::Activate(form);
    auto* compute = form.findChild<QPushButton*>("BtnCompute");
    compute->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(compute->hasFocus());
    QTest::keyClick(compute, Qt::Key_Space);
    form.WaitForComputation();
    test::Activate(form);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_NE(focus->objectName().toStdString(), "BtnClose");
    QTest::keyClick(focus, Qt::Key_Space);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.findChild<QLabel*>("LabelStatus")->text().toStdString(),
              "Атлас вычислен: вычислено систем 1");
}

TEST_F(AtlasForm, OffersToComputeAStaleAtlas)
{
    // One system changed: the window asks; "No" shows the old rows as they are.
    std::ofstream(root_ + "/VDP.EQN", std::ios::app) << "\n";
    {
        dialogs_.AnswerNext(mrNo);
        TAtlasForm form(root_, {});
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(dialogs_.Shown.size(), 1u);
        EXPECT_EQ(Names(form), "VDP LORENZ ROSSLER");
    }
    // "Yes" computes it off the window thread; the table then shows the new rows.
    dialogs_.AnswerNext(mrYes);
    TAtlasForm form(root_, {});
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(dialogs_.Shown.size(), 2u);
    form.WaitForComputation();
    const std::vector<const TAtlasRow*> shown = form.ShownRows();
    ASSERT_EQ(shown.size(), 3u);
    for (const TAtlasRow* row : shown)
        if (row->Path == "VDP.EQN") {
            // Computed afresh: the harmonic oscillator's orbits are all closed.
            EXPECT_EQ(row->Kind, TAttractorKind::akClosedOrbit);
            EXPECT_EQ(row->EquilibriumTypes, std::vector<std::string>{"centre"});
        } else {
            EXPECT_EQ(row->Kind, TAttractorKind::akChaotic);  // kept: unchanged
        }
    EXPECT_TRUE(AtlasStatus(root_, DefaultAtlasPath(root_), {}).UpToDate());
}

}  // namespace
}  // namespace dovev
