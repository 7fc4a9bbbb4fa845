#pragma once
// The catalogue window: one directory of the catalogue as a list of sub-directories and
// systems, and the catalogue state every other window works on. It wires the menus, buttons,
// keys and drops to the commands; each command's body lives with its subsystem.

#include <QMainWindow>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catlist.h"
#include "catalogue/settingsfile.h"
#include "mainwindow/catstate.h"
#include "mainwindow/listresult.h"
#include "platform/programplaces.h"
#include "ui/dialogseam.h"

class QAction;
class QItemSelection;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dovev {

class TForm2;
class TRenameBox;
class TRowDrops;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
struct TSelectTarget;

// The other windows, made once by the program and handed to the main window before it is
// shown. The main window only forwards to the commands of their subsystems.
struct TWindows {
    TForm2& Form2;  // the system editor
    TForm4& Form4;  // the settings
    TForm5& Form5;  // import and export
    TForm6& Form6;  // a system's details
    TForm7& Form7;  // about the program
    TForm8& Form8;  // the search conditions
    TForm9& Form9;  // the search results
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate: the catalogue root is `places.CatalogueRoot`, and the list is built.
    explicit TForm1(const platform::TProgramPlaces& places, QWidget* parent = nullptr);

    // Before the window is first shown; the commands of the other windows need them.
    void AttachWindows(const TWindows& windows);

    TCatalogueState& State() { return state_; }
    const TCatalogueState& State() const { return state_; }

    // Rebuilds the list for RootDir + SubDir; no row is selected afterwards.
    void RefreshList();
    // What a command left for the list: the directory shown, the list read again, then the
    // system row of SelectCaption selected and focused. True when that row was found.
    bool ApplyListResult(const TListResult& result);
    // Enters the sub-directory of row `index`, or goes up for the ".." row; a system row
    // does nothing.
    void GotoDir(int index);
    // The file of the selected system row; empty when no system row is selected or its file
    // is gone.
    std::string SelectedEqnPath() const;
    // "Исследование": hands the selected system to the solver KLV.EXE beside our executable,
    // with "_default.cfg" written in the catalogue root when the graph settings are used;
    // a directory row is entered instead.
    void RunKlv();

    // The context menu in force: PopupMenu1 while the row whose selection changed last is a
    // system row, none otherwise.
    QMenu* ActivePopupMenu() const { return activePopup_; }

    // A row's kind (ikSystem, ikSubDir, ikUpDir) and its caption as the file system names it.
    static int ImageIndexOf(const QTreeWidgetItem* item);
    static std::string RowCaption(const QTreeWidgetItem* item);
    static void SetRowCaption(QTreeWidgetItem* item, const std::string& caption);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateList();
    void CreateButtons();
    void CreateMainMenu();
    void CreatePopupMenu();
    void LayOut();
    // Connects `action` to a command of this window, through the guard that ends a failing
    // command with its error box.
    void Bind(QAction* action, void (TForm1::*handler)());

    void FormCreate();
    void FormShow();
    void RestoreSettings();
    void FormClose();
    TWindowState CurrentWindowState() const;
    int FittedNameColumnWidth() const;
    void WidenNameColumn();
    void ListView1SelectItem(const QItemSelection& selected, const QItemSelection& deselected);
    void ListView1DblClick();
    bool ListView1KeyPress(int key);

    // The commands, each forwarding to its subsystem.
    void BitBtn1Click();
    void BitBtn2Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void MenuItem22Click();
    void MenuItem7Click();
    void MenuItem2Click();
    void MenuItem3Click();
    void MenuItem12Click();
    void MenuItem25Click();
    void MenuItem24Click();
    void BitBtn6Click();
    void MenuItem30Click();
    void MenuItem14Click();
    void MenuItem9Click();
    void MenuItem28Click();
    void MenuItem10Click();
    void MenuItem29Click();
    void MenuItem31Click();
    // An exchange command over the exchange dialog; an import ends with its row selected.
    void RunExchangeCommand(TExchangeMode mode);

    QTreeWidgetItem* SelectedItem() const;
    // The selected system row for a command on a system. A directory row is entered instead
    // and no row at all is told with `noSelection`: both give nothing.
    QTreeWidgetItem* ChosenSystemRow(const char* noSelection);
    // The selected row, which a file command deselects; nothing when no row is selected.
    std::optional<TListRow> TakeSelectedRow();
    void ShowPopupAt(const QPoint& globalPos);
    const TWindows& Windows() const;

    QTreeWidget* ListView1 = nullptr;
    QPushButton* BitBtn1 = nullptr;   // "Редактирование"
    QPushButton* BitBtn2 = nullptr;   // "Исследование"
    QPushButton* BitBtn6 = nullptr;   // "Подробности"
    QLineEdit* EditRnm = nullptr;     // laid over a row while renaming
    std::array<QIcon, 2> ImageList1;  // by image index: folder, way up

    // The menu bar: "Файл", "&Обмен", "И&нструменты", "Справка" and their items.
    QMenu* MenuItem1 = nullptr;
    QMenu* MenuItem8 = nullptr;
    QMenu* MenuItem11 = nullptr;
    QMenu* MenuItem13 = nullptr;
    QAction* MenuItem5 = nullptr;   // "&Создать"
    QAction* MenuItem6 = nullptr;   // "&Копировать"
    QAction* MenuItem22 = nullptr;  // "&Переименовать"
    QAction* MenuItem7 = nullptr;   // "&Удалить"
    QAction* MenuItem2 = nullptr;   // "&Обновить список"
    QAction* MenuItem3 = nullptr;   // "Выход"
    QAction* MenuItem9 = nullptr;   // "&Импорт .ODE"
    QAction* MenuItem10 = nullptr;  // "&Экспорт .ODE"
    QAction* MenuItem28 = nullptr;  // "Импорт .DS"
    QAction* MenuItem29 = nullptr;  // "Экспорт .DS"
    QAction* MenuItem25 = nullptr;  // "&Поиск ..."
    QAction* MenuItem24 = nullptr;  // "П&родолж.поиска"
    QAction* MenuItem30 = nullptr;  // "Просмотр/ред.&файла"
    QAction* MenuItem31 = nullptr;  // "&Атлас каталога"
    QAction* MenuItem12 = nullptr;  // "&Настройка"
    QAction* MenuItem14 = nullptr;  // "О программе"

    // The context menu of system rows.
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuItem16 = nullptr;  // "Подробности"
    QAction* MenuItem17 = nullptr;  // "Исследование", the default item
    QAction* MenuItem18 = nullptr;  // "Редактирование"
    QAction* MenuItem20 = nullptr;  // "Копировать"
    QAction* MenuItem23 = nullptr;  // "Переименовать"
    QAction* MenuItem21 = nullptr;  // "Удалить"

    platform::TProgramPlaces places_;
    TCatalogueState state_;
    std::optional<TWindows> windows_;
    QMenu* activePopup_ = nullptr;
    bool shownBefore_ = false;
    TRowDrops* rowDrops_ = nullptr;  // rows dropped on the buttons
    TFileChoice OpenDialog1;         // the chooser of files to view, kept between uses
    TFileChoice SaveDialog1;         // kept between uses: the name chosen last is proposed
    TRenameBox* renameBox_ = nullptr;
};

}  // namespace dovev
