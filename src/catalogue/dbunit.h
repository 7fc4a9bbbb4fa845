#pragma once
// The catalogue window: one directory of the catalogue as a list of sub-directories and
// systems, the commands on the selected row, and the catalogue state every other window
// works on.

#include <QMainWindow>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catlist.h"
#include "catalogue/catstate.h"
#include "catalogue/settingsfile.h"

class QAction;
class QDropEvent;
class QItemSelection;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dovev {

class TForm4;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs FormCreate: the catalogue root is the current directory, and the list is built.
    explicit TForm1(QWidget* parent = nullptr);

    TCatalogueState& State() { return state_; }
    const TCatalogueState& State() const { return state_; }

    // Rebuilds the list for RootDir + SubDir; no row is selected afterwards.
    void RefreshList();
    // Enters the sub-directory of row `index`, or goes up for the ".." row; a system row
    // does nothing.
    void GotoDir(int index);
    // The file of the selected system row; empty when no system row is selected or its file
    // is gone.
    std::string SelectedEqnPath() const;
    // "Исследование": hands the selected system to the solver KLV.EXE beside our executable,
    // with "_default.cfg" written in the current directory when the graph settings are used;
    // a directory row is entered instead.
    void RunKlv();

    // The context menu in force: PopupMenu1 while the row whose selection changed last is a
    // system row, none otherwise.
    QMenu* ActivePopupMenu() const { return activePopup_; }

    // A row's kind (ikSystem, ikSubDir, ikUpDir) and its caption as the file system names it.
    static int ImageIndexOf(const QTreeWidgetItem* item);
    static std::string RowCaption(const QTreeWidgetItem* item);
    static void SetRowCaption(QTreeWidgetItem* item, const std::string& caption);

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

    // The settings window, shown by "&Настройка"; set at start-up.
    TForm4* Form4 = nullptr;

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

    void FormCreate();
    void FormShow();
    void RestoreSettings();
    void FormClose();
    TWindowState CurrentWindowState() const;
    void BitBtn2Click();
    void ListView1SelectItem(const QItemSelection& selected, const QItemSelection& deselected);
    void ListView1DblClick();
    void MenuItem2Click();
    void MenuItem3Click();
    void MenuItem12Click();

    // A row of ListView1 dragged onto `button` runs `handler`, as a click would.
    void AcceptRowDrops(QPushButton* button, void (TForm1::*handler)());
    bool IsRowDrag(const QDropEvent* event) const;
    bool FilterButtonDrag(QObject* watched, QEvent* event);

    QTreeWidgetItem* SelectedItem() const;
    void ShowPopupAt(const QPoint& globalPos);

    TCatalogueState state_;
    QMenu* activePopup_ = nullptr;
    bool shownBefore_ = false;
    std::vector<std::pair<QPushButton*, void (TForm1::*)()>> dropTargets_;
};

}  // namespace dovev
