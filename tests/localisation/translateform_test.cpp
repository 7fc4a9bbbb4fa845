/*
 * Checks that TranslateForm replaces the texts of a window's components through the language
 * table, and leaves alone the kinds it does not cover. The suite setup starts the localisation
 * once from a five-entry language file, so every fixture test sees the same table. The suite
 * teardown starts again from a path that does not exist, which brings the built-in texts back and
 * silences the error box that this start reports. SampleDialog builds one window holding both the
 * components that must change and those that must stay. The built-in case is a separate test
 * outside the fixture, and main creates the QApplication that every widget here needs.
 */
#include "localisation/translateform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "langtest_util.h"
#include "localisation/translate.h"

namespace dovev {
namespace {

using testing::LangLine;

// A small window with one component of every kind, and a few that must stay as they are.
struct SampleDialog {
    // The dialog is declared first because members are initialised in declaration order, so it
    // exists before each child that takes &dialog as its parent; it is also destroyed last, and
    // deleting it deletes those children.
    QDialog dialog;
    QLabel* label = new QLabel("Файл:", &dialog);
    QLabel* twoLineLabel = new QLabel("Выход\nВыход", &dialog);
    StaticText* staticText = new StaticText("Выход\nФайл:", &dialog);
    QPushButton* button = new QPushButton("&Запомнить", &dialog);
    QMenuBar* menuBar = new QMenuBar(&dialog);
    // The menu is made by menuBar, so menuBar must be declared above it.
    QMenu* menu = menuBar->addMenu("&Файл");
    QAction* menuItem = menu->addAction("Выход");
    QGroupBox* group = new QGroupBox("Параметры", &dialog);
    // The check box and the radio button sit inside the group box, which is why group is declared
    // before them.
    QCheckBox* check = new QCheckBox("Выход", group);
    QRadioButton* radio = new QRadioButton("Выход", group);
    QTabWidget* tabs = new QTabWidget(&dialog);
    QLineEdit* edit = new QLineEdit("Выход", &dialog);
    QComboBox* combo = new QComboBox(&dialog);
    QTreeWidget* list = new QTreeWidget(&dialog);
    QTableWidget* grid = new QTableWidget(1, 1, &dialog);
    QTextEdit* memo = new QTextEdit("Выход", &dialog);

    SampleDialog()
    {
        dialog.setWindowTitle("Параметры");
        button->setToolTip("Выход");
        // Each tab page is created without a parent; addTab hands it to the tab widget, which then
        // owns it.
        tabs->addTab(new QWidget, "Параметры");
        tabs->addTab(new QWidget, "Выход");
        edit->setToolTip("Файл:");
        // "other" has no entry in the table, so it shows that an item without a translation keeps
        // its text.
        combo->addItems({"Выход", "Параметры", "other"});
        // "Файл:" has no entry of its own; the expected "File:" shows that the trailing colon
        // stays around the translated "Файл".
        list->setHeaderLabels({"Файл:", "Параметры"});
        grid->setHorizontalHeaderLabels({"Выход"});
        grid->setItem(0, 0, new QTableWidgetItem("Выход"));
        check->setToolTip("Выход");
    }
};

class TranslateFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory is local, so the file is removed when this setup returns; the table has to
        // be read by then, and the later tests depend on that.
        testing::TempDir dir;
        // "Файл" and "&Файл" are separate entries because the accelerator mark is part of the key.
        StartLocalisationFrom(
            dir.WriteLines("KLV.LNG", {LangLine("Файл", "File"), LangLine("&Файл", "&File"),
                                       LangLine("Выход", "Exit"), LangLine("&Запомнить", "&Save"),
                                       LangLine("Параметры", "Parameters")}));
        // A failed assertion here stops the suite's setup, so no test runs against the built-in
        // texts by mistake.
        ASSERT_EQ(LangMode(), lmLangFile);
    }
    static void TearDownTestSuite()
    {
        // Starting from a missing file reports an error box; the handler swallows it and is then
        // reset.
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom("/nonexistent/KLV.LNG");
        SetSysMessageHandler({});
    }
};

TEST_F(TranslateFormTest, TranslatesEveryKindOfTheTable)
{
    SampleDialog w;
    TranslateForm(&w.dialog);
    EXPECT_EQ(w.dialog.windowTitle(), "Parameters");
    EXPECT_EQ(w.label->text(), "File:");
    // StaticText is translated line by line, so "Выход\nФайл:" becomes two separately translated
    // lines, unlike the two-line QLabel in the next test.
    EXPECT_EQ(w.staticText->text(), "Exit\nFile:");
    EXPECT_EQ(w.button->text(), "&Save");
    EXPECT_EQ(w.button->toolTip(), "Exit");
    EXPECT_EQ(w.menu->title(), "&File");
    EXPECT_EQ(w.menuItem->text(), "Exit");
    EXPECT_EQ(w.group->title(), "Parameters");
    EXPECT_EQ(w.check->text(), "Exit");
    EXPECT_EQ(w.tabs->tabText(0), "Parameters");
    EXPECT_EQ(w.tabs->tabText(1), "Exit");
    EXPECT_EQ(w.edit->toolTip(), "File:");
    EXPECT_EQ(w.combo->itemText(0), "Exit");
    EXPECT_EQ(w.combo->itemText(1), "Parameters");
    EXPECT_EQ(w.combo->itemText(2), "other");
    EXPECT_EQ(w.list->headerItem()->text(0), "File:");
    EXPECT_EQ(w.list->headerItem()->text(1), "Parameters");
}

TEST_F(TranslateFormTest, LeavesEverythingElseAlone)
{
    SampleDialog w;
    TranslateForm(&w.dialog);
    EXPECT_EQ(w.twoLineLabel->text(), "Выход\nВыход");  // a plain label is one text
    EXPECT_EQ(w.edit->text(), "Выход");                 // an edit's text is the user's
    EXPECT_EQ(w.check->toolTip(), "Выход");             // hints only of buttons and edits
    EXPECT_EQ(w.radio->text(), "Выход");
    EXPECT_EQ(w.grid->horizontalHeaderItem(0)->text(), "Выход");
    EXPECT_EQ(w.grid->item(0, 0)->text(), "Выход");
    EXPECT_EQ(w.memo->toPlainText(), "Выход");
}

// A plain TEST runs without the suite's language table and starts the localisation from a missing
// file itself.
TEST(TranslateFormBuiltIn, WithoutALanguageFileTheWindowKeepsItsTexts)
{
    SetSysMessageHandler([](std::string_view, std::string_view) {});
    StartLocalisationFrom("/nonexistent/KLV.LNG");
    SetSysMessageHandler({});
    SampleDialog w;
    TranslateForm(&w.dialog);
    EXPECT_EQ(w.dialog.windowTitle(), "Параметры");
    EXPECT_EQ(w.menu->title(), "&Файл");
    EXPECT_EQ(w.list->headerItem()->text(0), "Файл:");
}

}  // namespace
}  // namespace dovev

int main(int argc, char** argv)
{
    // The QApplication must exist before any test builds a widget.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
