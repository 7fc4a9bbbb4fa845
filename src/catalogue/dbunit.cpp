/*
 * Builds and runs the catalogue's main window: the list of one catalogue directory, the three
 * command buttons, the menu bar and the system rows' context menu. RefreshList fills the list from
 * RefreshRows and keeps each row's kind and raw file-system name as item data, so that GotoDir,
 * SelectedEqnPath and RunKlv work from those rather than from the displayed text. Commands come
 * from buttons, menus, double clicks, the Enter and Backspace keys, and rows dragged onto a
 * button, which eventFilter routes through FilterButtonDrag. The graph settings and the window and
 * column sizes are read from the settings file on the first show and written back on close; every
 * command works on the shared state_.
 */
#include "catalogue/dbunit.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/graphcfg.h"
#include "catalogue/grfsettings.h"
#include "catalogue/icons.h"
#include "catalogue/setunit.h"
#include "localisation/translate.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/process.h"
#include "sysdesc/pathtext.h"
#include "ui/msgbox.h"
#include "ui/waitcursor.h"

namespace dovev {

namespace {

// Sizes as designed: a client area of 505 x 327 under the menu bar; LayOut adds the menu bar's
// height, so with a 22-pixel bar the window starts at 505 x 349.
constexpr int DesignClientWidth = 505;
constexpr int DesignClientHeight = 327;
constexpr int DesignMinWidth = 420;
constexpr int DesignMinHeight = 280;
constexpr int BuiltInMinWidth = 480;  // the Russian captions need the room
constexpr int NameColumnWidth = 90;
constexpr int TitleColumnWidth = 450;
// Every button is at least 150 x 28; with a language file FormShow lowers the minimum width to 150
// - 32 = 118.
constexpr int ButtonWidth = 150;
constexpr int ButtonHeight = 28;
constexpr int LangFileButtonNarrowing = 32;  // the translated captions are shorter ...
constexpr int LangFileButtonFontSize = 11;   // ... and are shown larger
constexpr int MinColumnWidth = 10;           // a restored column never vanishes ...
constexpr int MaxColumnWidth = 10000;        // ... nor takes a damaged file's width

// Item data: the row's kind, and its caption as the file system gave it, since a name need
// not be valid UTF-8 and must reach the file routines unchanged.
constexpr int KindRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

// Rows dragged from the list carry this mark, so that a button takes rows of this very list
// and nothing else that is dropped on it.
constexpr const char* RowDragFormat = "application/x-dovev-list-row";

// The process id and the list's address as decimal text, e.g. pid 4242 and a list at 0x1000 give
// "4242:4096", so a drop matches only rows dragged from this list in this process.
QByteArray RowDragMark(const QObject* list)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(list));
}

// The list widget; each drag it starts also carries RowDragFormat with RowDragMark, which
// IsRowDrag checks on the buttons.
class TRowList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // When the base class gives no data, the mark is not added and nullptr is passed on.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        QMimeData* data = QTreeWidget::mimeData(items);
        if (data != nullptr)
            data->setData(RowDragFormat, RowDragMark(this));
        return data;
    }
};

// Decodes the name's bytes as UTF-8 for display only; the undecoded bytes are kept under NameRole.
QString FileNameText(const std::string& name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The action is parented to the menu's parent, not to the menu; the object name lets it be found
// by name.
QAction* AddAction(QMenu* menu, const char* name, const QString& text)
{
    auto* action = new QAction(text, menu->parent());
    action->setObjectName(name);
    menu->addAction(action);
    return action;
}

// An item whose operation a later part of the program provides: shown, not yet usable.
QAction* AddPendingAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* action = AddAction(menu, name, text);
    action->setEnabled(false);
    return action;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& title)
{
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(name);
    return menu;
}

}  // namespace

// FormCreate runs last, since RefreshList fills ListView1 and takes row icons from ImageList1, in
// the order folder then way up, matching ikSubDir 0 and ikUpDir 1.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowTitle("DOVEV - список динамических систем");
    ImageList1 = {FolderIcon(), UpDirIcon()};
    CreateList();
    CreateButtons();
    CreateMainMenu();
    CreatePopupMenu();
    LayOut();
    FormCreate();
}

void TForm1::CreateList()
{
    ListView1 = new TRowList;
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({" Имя", "Название"});
    ListView1->setColumnWidth(0, NameColumnWidth);
    ListView1->setColumnWidth(1, TitleColumnWidth);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setSortingEnabled(false);  // RefreshList orders the rows itself
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setStretchLastSection(false);  // the title column keeps its width
    ListView1->setDragEnabled(true);                    // rows are dropped on the three buttons
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    ListView1->setDefaultDropAction(Qt::CopyAction);  // a drop never takes the row away
    // The selection stays visible while another control has the focus.
    QPalette palette = ListView1->palette();
    // Copies the active highlight colours into the inactive group, so the selected row looks the
    // same with or without focus.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView1->setPalette(palette);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu appears only while activePopup_ is set, i.e. after a system row's selection
    // changed last.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowPopupAt(ListView1->viewport()->mapToGlobal(pos)); });
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::ListView1SelectItem);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TForm1::ListView1DblClick);
    // The filter lets eventFilter handle Enter and Backspace before the list does.
    ListView1->installEventFilter(this);
}

// All three buttons start disabled; only BitBtn2 is enabled and wired, to its click and to row
// drops.
void TForm1::CreateButtons()
{
    const auto makeButton = [this](const char* name, const QString& text,
                                   QStyle::StandardPixmap picture) {
        auto* button = new QPushButton(style()->standardIcon(picture), text);
        button->setObjectName(name);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(ButtonWidth, ButtonHeight);
        // The editor and the details window bring the commands of the other two.
        button->setEnabled(false);
        return button;
    };
    BitBtn1 = makeButton("BitBtn1", "Редактирование", QStyle::SP_FileDialogContentsView);
    BitBtn2 = makeButton("BitBtn2", "Исследование", QStyle::SP_MediaPlay);
    BitBtn6 = makeButton("BitBtn6", "Подробности", QStyle::SP_FileDialogInfoView);
    BitBtn2->setEnabled(true);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    // Registers BitBtn2 in dropTargets_, so dropping a row on it runs BitBtn2Click as a click
    // would.
    AcceptRowDrops(BitBtn2, &TForm1::BitBtn2Click);

    EditRnm = new QLineEdit;
    EditRnm->setObjectName("EditRnm");
    // Holds the new file name while renaming; disabled and, after LayOut, hidden.
    EditRnm->setMaxLength(254);
    EditRnm->setToolTip("Укажите новое имя файла .EQN");
    EditRnm->setEnabled(false);
}

// Items added by AddPendingAction are disabled; only MenuItem2, MenuItem3 and MenuItem12 are
// connected to handlers.
void TForm1::CreateMainMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    MenuItem1 = AddMenu(bar, "MenuItem1", "Файл");
    MenuItem5 = AddPendingAction(MenuItem1, "MenuItem5", "&Создать");
    MenuItem6 = AddPendingAction(MenuItem1, "MenuItem6", "&Копировать");
    MenuItem22 = AddPendingAction(MenuItem1, "MenuItem22", "&Переименовать");
    MenuItem7 = AddPendingAction(MenuItem1, "MenuItem7", "&Удалить");
    MenuItem2 = AddAction(MenuItem1, "MenuItem2", "&Обновить список");
    MenuItem1->addSeparator();
    MenuItem3 = AddAction(MenuItem1, "MenuItem3", "Выход");
    connect(MenuItem2, &QAction::triggered, this, &TForm1::MenuItem2Click);
    connect(MenuItem3, &QAction::triggered, this, &TForm1::MenuItem3Click);

    MenuItem8 = AddMenu(bar, "MenuItem8", "&Обмен");
    MenuItem9 = AddPendingAction(MenuItem8, "MenuItem9", "&Импорт .ODE");
    MenuItem10 = AddPendingAction(MenuItem8, "MenuItem10", "&Экспорт .ODE");
    MenuItem8->addSeparator();
    MenuItem28 = AddPendingAction(MenuItem8, "MenuItem28", "Импорт .DS");
    MenuItem29 = AddPendingAction(MenuItem8, "MenuItem29", "Экспорт .DS");

    MenuItem11 = AddMenu(bar, "MenuItem11", "И&нструменты");
    MenuItem25 = AddPendingAction(MenuItem11, "MenuItem25", "&Поиск ...");
    // The shortcut is set even though the action is disabled; a disabled action does not trigger.
    MenuItem25->setShortcut(Qt::Key_F7);
    MenuItem24 = AddPendingAction(MenuItem11, "MenuItem24", "П&родолж.поиска");
    MenuItem24->setShortcut(Qt::SHIFT | Qt::Key_F7);
    MenuItem11->addSeparator();
    MenuItem30 = AddPendingAction(MenuItem11, "MenuItem30", "Просмотр/ред.&файла");
    MenuItem11->addSeparator();
    MenuItem12 = AddAction(MenuItem11, "MenuItem12", "&Настройка");
    MenuItem12->setShortcut(Qt::Key_F9);
    connect(MenuItem12, &QAction::triggered, this, &TForm1::MenuItem12Click);

    MenuItem13 = AddMenu(bar, "MenuItem13", "Справка");
    MenuItem14 = AddPendingAction(MenuItem13, "MenuItem14", "О программе");
}

void TForm1::CreatePopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    MenuItem16 = AddPendingAction(PopupMenu1, "MenuItem16", "Подробности");
    MenuItem17 = AddAction(PopupMenu1, "MenuItem17", "Исследование");
    connect(MenuItem17, &QAction::triggered, this, &TForm1::BitBtn2Click);
    MenuItem18 = AddPendingAction(PopupMenu1, "MenuItem18", "Редактирование");
    PopupMenu1->addSeparator();
    MenuItem20 = AddPendingAction(PopupMenu1, "MenuItem20", "Копировать");
    MenuItem23 = AddPendingAction(PopupMenu1, "MenuItem23", "Переименовать");
    MenuItem21 = AddPendingAction(PopupMenu1, "MenuItem21", "Удалить");
    // MenuItem17 is the default item and is made bold explicitly, so it stands out whatever the
    // style does with the default action.
    PopupMenu1->setDefaultAction(MenuItem17);
    QFont bold = MenuItem17->font();
    bold.setBold(true);
    MenuItem17->setFont(bold);
}

void TForm1::LayOut()
{
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(10, 9, 11, 12);
    column->setSpacing(13);
    column->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    // The stretches on both sides of BitBtn2 keep it centred between BitBtn6 on the left and
    // BitBtn1 on the right.
    buttons->addWidget(BitBtn6);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    column->addLayout(buttons);
    // The rename box lies over a row while in use and outside the layout.
    EditRnm->setParent(central);
    EditRnm->hide();
    setCentralWidget(central);

    // Tab goes from the list through the buttons to the rename box, not in their order of layout.
    setTabOrder(ListView1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn6);
    setTabOrder(BitBtn6, EditRnm);

    setMinimumSize(DesignMinWidth, DesignMinHeight);
    resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
}

// The catalogue root is fixed here, once; RefreshList then normalises RootDir and SubDir through
// RefreshRows.
void TForm1::FormCreate()
{
    state_.RootDir = platform::CurrentDir();
    state_.SubDir.clear();
    RefreshList();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events from the window system, such as restoring from minimised, are spontaneous and
    // skipped, so FormShow runs only on a show the program asks for.
    if (!event->spontaneous())
        FormShow();
}

// Sets the settings file name on every show, but restores settings and centres the window only on
// the first; FormClose relies on the name being set here.
void TForm1::FormShow()
{
    state_.SettingsFileName = AddBackslash(state_.RootDir) + std::string(SettingsFileBaseName);
    if (!shownBefore_)
        RestoreSettings();
    // With a language file the buttons get 11-point text and a 118-pixel minimum width; with the
    // built-in captions the window is kept at least 480 wide.
    if (LangMode() == lmLangFile) {
        for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn6}) {
            QFont font = button->font();
            font.setPointSize(LangFileButtonFontSize);
            button->setFont(font);
            button->setMinimumWidth(ButtonWidth - LangFileButtonNarrowing);
        }
    } else {
        if (width() < BuiltInMinWidth)
            resize(BuiltInMinWidth, height());
        setMinimumWidth(BuiltInMinWidth);
    }
    if (!shownBefore_) {
        shownBefore_ = true;
        // Centres on the screen the window is on; with no screen it stays where it is.
        if (const QScreen* shownOn = screen())
            move(shownOn->availableGeometry().center() - rect().center());
    }
    ListView1->setFocus();
}

// Reads the graph settings into state_.Grf and the window and column sizes, bounded by the primary
// screen size.
void TForm1::RestoreSettings()
{
    // A missing, unreadable or damaged file leaves the defaults and the designed size.
    platform::IniFile ini;
    ini.LoadFromFile(state_.SettingsFileName);
    const QSize screen = PrimaryScreenSize();
    RestoreGrfSettings(ini, state_.Grf, screen.width(), screen.height());

    TWindowState window = CurrentWindowState();
    // The current minimum sizes, the screen size and column widths of 10 to 10000 bound what the
    // file may set.
    const TWindowLimits limits{minimumHeight(), screen.height(), minimumWidth(),
                               screen.width(),  MinColumnWidth,  MaxColumnWidth};
    RestoreWindowState(ini, window, limits);
    resize(window.Width, window.Height);
    // Applies as many column widths as RestoreWindowState left in window.ColumnWidths.
    for (std::size_t i = 0; i < window.ColumnWidths.size(); ++i)
        ListView1->setColumnWidth(int(i), window.ColumnWidths[i]);
}

// Height, width and one width per list column, in column order, as RestoreSettings applies them.
TWindowState TForm1::CurrentWindowState() const
{
    TWindowState window{height(), width(), {}};
    for (int i = 0; i < ListView1->columnCount(); ++i)
        window.ColumnWidths.push_back(ListView1->columnWidth(i));
    return window;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

// Loads the existing file first, then overwrites the graph settings and the window state, so keys
// it does not store survive.
void TForm1::FormClose()
{
    if (state_.SettingsFileName.empty())
        return;  // never shown: nothing was restored that could be stored
    // Whatever else the file holds stays as it is.
    platform::IniFile ini;
    ini.LoadFromFile(state_.SettingsFileName);
    StoreGrfSettings(ini, state_.Grf);
    StoreWindowState(ini, CurrentWindowState());
    // The program is ending; a settings file that cannot be written costs only the settings.
    ini.SaveToFile(state_.SettingsFileName);
}

// Builds all items before touching the list, then swaps them in with updates disabled, so the list
// is redrawn once instead of per row.
void TForm1::RefreshList()
{
    TWaitCursor hourglass;
    const TCatalogueListing listing = RefreshRows(state_);
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(listing.Rows.size()));
    for (const TListRow& row : listing.Rows) {
        auto* item = new QTreeWidgetItem({FileNameText(row.Caption), FileNameText(row.Title)});
        item->setData(0, KindRole, row.ImageIndex);
        item->setData(0, NameRole, QByteArray::fromStdString(row.Caption));
        // System rows have ImageIndex -1 and get no icon; 0 and 1 index ImageList1.
        if (row.ImageIndex >= 0)
            item->setIcon(0, ImageList1[std::size_t(row.ImageIndex)]);
        items.append(item);
    }
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    ListView1->addTopLevelItems(items);
    ListView1->setUpdatesEnabled(true);
    // The old items are gone, so the popup that belonged to a selected system row no longer
    // applies.
    activePopup_ = nullptr;  // no row is selected now
    // The keyboard starts on the first row, which stays unselected.
    if (!items.isEmpty())
        ListView1->selectionModel()->setCurrentIndex(ListView1->model()->index(0, 0),
                                                     QItemSelectionModel::NoUpdate);
}

// An index out of range yields no item and does nothing; a system row returns before refreshing.
void TForm1::GotoDir(int index)
{
    const QTreeWidgetItem* item = ListView1->topLevelItem(index);
    if (item == nullptr)
        return;
    switch (ImageIndexOf(item)) {
    case ikSubDir:
        state_.SubDir = EnterSubDir(state_.SubDir, RowCaption(item));
        break;
    case ikUpDir:
        state_.SubDir = ParentSubDir(state_.SubDir);
        break;
    default:
        return;
    }
    RefreshList();
}

// Empty for no selection or a directory row; otherwise EqnPathOf looks the file up again, so a
// file deleted since the refresh also gives an empty path.
std::string TForm1::SelectedEqnPath() const
{
    const QTreeWidgetItem* item = SelectedItem();
    if (item == nullptr || ImageIndexOf(item) != ikSystem)
        return {};
    return EqnPathOf(state_, RowCaption(item));
}

int TForm1::ImageIndexOf(const QTreeWidgetItem* item)
{
    return item->data(0, KindRole).toInt();
}

// Reads the raw bytes kept under NameRole, not the displayed text, so a name that is not valid
// UTF-8 reaches the file routines unchanged.
std::string TForm1::RowCaption(const QTreeWidgetItem* item)
{
    return item->data(0, NameRole).toByteArray().toStdString();
}

// Keeps the displayed text and the raw name under NameRole in step.
void TForm1::SetRowCaption(QTreeWidgetItem* item, const std::string& caption)
{
    item->setText(0, FileNameText(caption));
    item->setData(0, NameRole, QByteArray::fromStdString(caption));
}

// With single selection at most one item is selected, so the first is the selected row.
QTreeWidgetItem* TForm1::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// Only column 0 carries KindRole, so the other cells of a row are skipped; the last column-0 index
// seen, in deselected and then in selected, sets activePopup_.
void TForm1::ListView1SelectItem(const QItemSelection& selected, const QItemSelection& deselected)
{
    // As each row's change is reported in turn, the row deselected first, the one selected
    // last decides.
    for (const QItemSelection* changes : {&deselected, &selected}) {
        for (const QModelIndex& index : changes->indexes()) {
            if (index.column() != 0)
                continue;
            const bool systemRow = index.data(KindRole).toInt() == ikSystem;
            activePopup_ = systemRow ? PopupMenu1 : nullptr;
        }
    }
}

void TForm1::ListView1DblClick()
{
    RunKlv();  // a directory row opens the directory
}

void TForm1::BitBtn2Click()
{
    RunKlv();
}

// Checks in order: a row is selected, it is a system row (a directory row is entered instead), its
// file still exists, and the solver exists; each failure shows a warning and stops.
void TForm1::RunKlv()
{
    QTreeWidgetItem* item = SelectedItem();
    if (item == nullptr) {
        ShowWarnMsg("Выберите систему для исследования");
        return;
    }
    if (ImageIndexOf(item) != ikSystem) {
        GotoDir(ListView1->indexOfTopLevelItem(item));
        return;
    }
    const std::string systemFile = SelectedEqnPath();
    if (systemFile.empty()) {  // deleted by another program since the refresh
        ShowWarnMsg("Не удалось обнаружить выбранную систему.");
        return;
    }
    const std::string solver = KlvPath(platform::ExeDir());
    if (!platform::FileExists(solver)) {
        ShowWarnMsg(TranslateMsg("Не найдено приложение для исследования систем ") + solver);
        return;
    }
    bool cfgWritten = false;
    // Without the graph settings no file is written, and KlvArguments is told cfgWritten is false.
    if (state_.Grf.UseGrfParm) {
        cfgWritten = WriteDefaultCfg(platform::CurrentDir(), state_.Grf);
        // The solver still runs, on its own defaults.
        if (!cfgWritten)
            ShowErrMsg(TranslateMsg("Не удалось создать временный файл ") +
                       std::string(DefaultCfgName));
    }
    // Not waited for; it inherits our current directory, where "_default.cfg" lies.
    if (!platform::StartDetached(solver, KlvArguments(state_.Grf, cfgWritten, systemFile)))
        ShowErrMsg(TranslateMsg("Не удалось запустить приложение для исследования систем ") +
                   solver);
}

void TForm1::MenuItem2Click()
{
    RefreshList();
}

void TForm1::MenuItem3Click()
{
    close();
}

// Nothing happens while Form4 is not set; exec shows it as a modal dialog.
void TForm1::MenuItem12Click()
{
    if (Form4 != nullptr)
        Form4->exec();
}

// Installs this window as the button's event filter so that FilterButtonDrag sees its drag events,
// and records which handler a drop runs.
void TForm1::AcceptRowDrops(QPushButton* button, void (TForm1::*handler)())
{
    button->setAcceptDrops(true);
    button->installEventFilter(this);
    dropTargets_.emplace_back(button, handler);
}

// True only when the drag carries RowDragFormat with exactly this list's mark.
bool TForm1::IsRowDrag(const QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    return data != nullptr && data->data(RowDragFormat) == RowDragMark(ListView1);
}

// Handles only drag enter, move and drop on a registered button; everything else returns false and
// goes on to the normal handling.
bool TForm1::FilterButtonDrag(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    for (const auto& [button, handler] : dropTargets_) {
        if (watched != button)
            continue;
        auto* drag = static_cast<QDropEvent*>(event);
        // A foreign drag is ignored but still consumed, so the button does not accept it.
        if (!IsRowDrag(drag)) {
            drag->ignore();
            return true;
        }
        // A copy, so that the list never removes the row it gave.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        // The command may open boxes: it runs once the drag has ended.
        if (type == QEvent::Drop)
            QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
        return true;
    }
    return false;
}

// Without a system row selected last, a right click shows nothing.
void TForm1::ShowPopupAt(const QPoint& globalPos)
{
    if (activePopup_ != nullptr)
        activePopup_->popup(globalPos);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    ShowPopupAt(event->globalPos());
}

// Button drags come first; Enter and Backspace are taken from the list, and every other event
// passes to QMainWindow.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (FilterButtonDrag(watched, event))
        return true;
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The row the keyboard is on counts as chosen, even before it is selected.
            if (SelectedItem() == nullptr && ListView1->currentItem() != nullptr)
                ListView1->currentItem()->setSelected(true);
            ListView1DblClick();
            return true;
        }
        // At the catalogue root SubDir is empty, so Backspace goes on to the list.
        if (key == Qt::Key_Backspace && !state_.SubDir.empty()) {
            GotoDir(0);  // the ".." row is always the first
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace dovev
