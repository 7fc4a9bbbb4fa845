/*
 * The main window: it lists one catalogue directory's subdirectories and systems, and turns
 * buttons, menus, row drops and keys into commands on the chosen row. The constructor builds the
 * list, buttons, menus and layout, then FormCreate reads the catalogue root into the list.
 * Settings are restored on the first show and stored on close, in a file under the root. Commands
 * return a TListResult, and ApplyListResult turns it into a directory change, a reread and a row
 * selection. Rows keep their kind and raw file name in item data, read back through ImageIndexOf
 * and RowCaption. Commands that need another window throw until AttachWindows has supplied them.
 */
#include "mainwindow/dbunit.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "atlas/atlasform.h"
#include "catalogue/fileops.h"
#include "editor/editcmd.h"
#include "exchange/exchangecmd.h"
#include "graphcfg/graphcfg.h"
#include "graphcfg/grfsettings.h"
#include "localisation/translate.h"
#include "mainwindow/fileopscmd.h"
#include "mainwindow/icons.h"
#include "mainwindow/klvcmd.h"
#include "mainwindow/rowdrag.h"
#include "mainwindow/settingscmd.h"
#include "platform/inifile.h"
#include "platform/qtext.h"
#include "search/searchcmd.h"
#include "sysdesc/pathtext.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/msgbox.h"
#include "ui/waitcursor.h"
#include "viewers/viewcmd.h"

namespace dovev {

namespace {

constexpr int DesignClientWidth = 505;
// The designed client area; LayOut adds the menu bar's height to it.
constexpr int DesignClientHeight = 327;
constexpr int DesignMinWidth = 420;
constexpr int DesignMinHeight = 280;
// FormShow raises the minimum width to this without a language file, and widens a narrower window
// to it.
constexpr int BuiltInMinWidth = 480;  // the Russian captions need the room
constexpr int NameColumnWidth = 90;   // the least the name column starts with
// RestoreSettings writes this into the name column before reading the file, so a -1 still there
// afterwards means the file held no width and NameColumnWidth is used.
constexpr int NameColumnUnset = -1;   // no width stored for it
constexpr int TitleColumnWidth = 450;
constexpr int ButtonWidth = 150;
constexpr int ButtonHeight = 28;
// With a language file, each button's minimum width becomes 150 − 32 = 118.
constexpr int LangFileButtonNarrowing = 32;  // the translated captions are shorter
constexpr int MinColumnWidth = 10;           // a restored column never vanishes ...
// Together with MinColumnWidth, these bounds go to RestoreWindowState as the limits for every
// restored column.
constexpr int MaxColumnWidth = 10000;        // ... nor takes a damaged file's width

// Item data: the row's kind, and its caption as the file system gave it, since a name need
// not be valid UTF-8 and must reach the file routines unchanged.
constexpr int KindRole = Qt::UserRole;
// The name is stored as bytes, not as the displayed QString, so RowCaption returns exactly what
// RefreshRows gave.
constexpr int NameRole = Qt::UserRole + 1;

// A search result chosen: its directory shown, its row selected.
TListResult FoundSystem(const TSelectTarget& target)
{
    // ApplyListResult rereads the list when the target's subdirectory differs from the one shown.
    // Its return value, whether the row was found, is what the search commands receive.
    TListResult result;
    result.SubDir = target.SubDir;
    result.SelectCaption = target.Name;
    return result;
}

}  // namespace

TForm1::TForm1(const platform::TProgramPlaces& places, QWidget* parent)
    : QMainWindow(parent), places_(places)
{
    setObjectName("Form1");
    setWindowTitle("DOVEV - список динамических систем");
    // RefreshList uses a row's ImageIndex as an index into this list, so it must exist before
    // FormCreate fills the list.
    ImageList1 = {FolderIcon(), UpDirIcon()};
    CreateList();
    CreateButtons();
    CreateMainMenu();
    CreatePopupMenu();
    LayOut();
    // The rename box reads and writes rows only through the three accessors, so the raw name in
    // NameRole and the shown text stay in step.
    renameBox_ = new TRenameBox(
        *ListView1, *EditRnm, {MenuItem1, MenuItem8, MenuItem11, MenuItem13},
        {&TForm1::RowCaption, &TForm1::SetRowCaption, &TForm1::ImageIndexOf}, state_.Dir, this);
    // A rename may replace another system's file: the list is read again.
    renameBox_->OnRenamed([this](const std::string& caption) {
        TListResult result;
        // Refresh forces a reread even though the directory is unchanged; the renamed row is then
        // found by its new caption.
        result.Refresh = true;
        result.SelectCaption = caption;
        ApplyListResult(result);
    });
    // Last, because filling the list needs ImageList1, the list and its columns made above.
    FormCreate();
}

void TForm1::CreateList()
{
    ListView1 = MakeNamed<TRowList>("ListView1");
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({" Имя", "Название"});
    // Starting widths only: RestoreSettings may replace them, and WidenNameColumn may widen the
    // name column.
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
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    ListView1->setPalette(palette);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            Guarded([this](QPoint pos) { ShowPopupAt(ListView1->viewport()->mapToGlobal(pos)); }));
    // Every selection change decides whether the popup menu is offered; see ListView1SelectItem.
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this](const QItemSelection& selected, const QItemSelection& deselected) {
                ListView1SelectItem(selected, deselected);
            }));
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            Guarded([this] { ListView1DblClick(); }));
    // The filter sees Enter and Backspace before the tree handles them; see eventFilter.
    ListView1->installEventFilter(this);
}

void TForm1::CreateButtons()
{
    const auto makeButton = [this](const char* name, const char* text,
                                   QStyle::StandardPixmap picture) {
        auto* button =
            MakeNamed<QPushButton>(name, style()->standardIcon(picture), QString::fromUtf8(text));
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumSize(ButtonWidth, ButtonHeight);
        return button;
    };
    BitBtn1 = makeButton("BitBtn1", "Редактирование", QStyle::SP_FileDialogContentsView);
    BitBtn2 = makeButton("BitBtn2", "Исследование", QStyle::SP_MediaPlay);
    BitBtn6 = makeButton("BitBtn6", "Подробности", QStyle::SP_FileDialogInfoView);
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, Guarded([this] { BitBtn6Click(); }));
    // Each Accept ties a button to the same handler its click runs, so dropping a row on a button
    // acts like clicking it.
    rowDrops_ = new TRowDrops(static_cast<TRowList*>(ListView1), this);
    rowDrops_->Accept(BitBtn1, [this] { BitBtn1Click(); });
    rowDrops_->Accept(BitBtn2, [this] { BitBtn2Click(); });
    rowDrops_->Accept(BitBtn6, [this] { BitBtn6Click(); });

    EditRnm = MakeNamed<QLineEdit>("EditRnm");
    EditRnm->setMaxLength(254);
    EditRnm->setToolTip("Укажите новое имя файла .EQN");
    // The edit starts disabled, and LayOut also hides it.
    EditRnm->setEnabled(false);
}

void TForm1::CreateMainMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");

    MenuItem1 = AddNamedMenu(bar, "MenuItem1", "Файл");
    MenuItem5 = AddNamedAction(MenuItem1, "MenuItem5", "&Создать");
    MenuItem6 = AddNamedAction(MenuItem1, "MenuItem6", "&Копировать");
    MenuItem22 = AddNamedAction(MenuItem1, "MenuItem22", "&Переименовать");
    MenuItem7 = AddNamedAction(MenuItem1, "MenuItem7", "&Удалить");
    MenuItem2 = AddNamedAction(MenuItem1, "MenuItem2", "&Обновить список");
    MenuItem1->addSeparator();
    MenuItem3 = AddNamedAction(MenuItem1, "MenuItem3", "Выход");
    // Bind wraps each handler in Guarded, like the button slots.
    Bind(MenuItem5, &TForm1::MenuItem5Click);
    Bind(MenuItem6, &TForm1::MenuItem6Click);
    Bind(MenuItem22, &TForm1::MenuItem22Click);
    Bind(MenuItem7, &TForm1::MenuItem7Click);
    Bind(MenuItem2, &TForm1::MenuItem2Click);
    Bind(MenuItem3, &TForm1::MenuItem3Click);

    MenuItem8 = AddNamedMenu(bar, "MenuItem8", "&Обмен");
    MenuItem9 = AddNamedAction(MenuItem8, "MenuItem9", "&Импорт .ODE");
    MenuItem10 = AddNamedAction(MenuItem8, "MenuItem10", "&Экспорт .ODE");
    MenuItem8->addSeparator();
    MenuItem28 = AddNamedAction(MenuItem8, "MenuItem28", "Импорт .DS");
    MenuItem29 = AddNamedAction(MenuItem8, "MenuItem29", "Экспорт .DS");
    Bind(MenuItem9, &TForm1::MenuItem9Click);
    Bind(MenuItem10, &TForm1::MenuItem10Click);
    Bind(MenuItem28, &TForm1::MenuItem28Click);
    Bind(MenuItem29, &TForm1::MenuItem29Click);

    MenuItem11 = AddNamedMenu(bar, "MenuItem11", "И&нструменты");
    MenuItem25 = AddNamedAction(MenuItem11, "MenuItem25", "&Поиск ...");
    // The search shortcut F7. Shift+F7 continues the search; MenuItem25Click and MenuItem24Click
    // keep that item enabled as the search state says.
    MenuItem25->setShortcut(Qt::Key_F7);
    MenuItem24 = AddNamedAction(MenuItem11, "MenuItem24", "П&родолж.поиска");
    MenuItem24->setShortcut(Qt::SHIFT | Qt::Key_F7);
    MenuItem24->setEnabled(false);  // until a search has found something to continue from
    Bind(MenuItem25, &TForm1::MenuItem25Click);
    Bind(MenuItem24, &TForm1::MenuItem24Click);
    MenuItem11->addSeparator();
    MenuItem30 = AddNamedAction(MenuItem11, "MenuItem30", "Просмотр/ред.&файла");
    Bind(MenuItem30, &TForm1::MenuItem30Click);
    MenuItem31 = AddNamedAction(MenuItem11, "MenuItem31", "&Атлас каталога");
    Bind(MenuItem31, &TForm1::MenuItem31Click);
    MenuItem11->addSeparator();
    MenuItem12 = AddNamedAction(MenuItem11, "MenuItem12", "&Настройка");
    MenuItem12->setShortcut(Qt::Key_F9);
    Bind(MenuItem12, &TForm1::MenuItem12Click);

    MenuItem13 = AddNamedMenu(bar, "MenuItem13", "Справка");
    MenuItem14 = AddNamedAction(MenuItem13, "MenuItem14", "О программе");
    Bind(MenuItem14, &TForm1::MenuItem14Click);
}

void TForm1::CreatePopupMenu()
{
    PopupMenu1 = MakeNamed<QMenu>("PopupMenu1", this);
    MenuItem16 = AddNamedAction(PopupMenu1, "MenuItem16", "Подробности");
    // The popup items run the same handlers as the buttons and the File menu items.
    Bind(MenuItem16, &TForm1::BitBtn6Click);
    MenuItem17 = AddNamedAction(PopupMenu1, "MenuItem17", "Исследование");
    Bind(MenuItem17, &TForm1::BitBtn2Click);
    MenuItem18 = AddNamedAction(PopupMenu1, "MenuItem18", "Редактирование");
    PopupMenu1->addSeparator();
    MenuItem20 = AddNamedAction(PopupMenu1, "MenuItem20", "Копировать");
    MenuItem23 = AddNamedAction(PopupMenu1, "MenuItem23", "Переименовать");
    MenuItem21 = AddNamedAction(PopupMenu1, "MenuItem21", "Удалить");
    Bind(MenuItem18, &TForm1::BitBtn1Click);
    Bind(MenuItem20, &TForm1::MenuItem6Click);
    Bind(MenuItem23, &TForm1::MenuItem22Click);
    Bind(MenuItem21, &TForm1::MenuItem7Click);
    // The default action is drawn in bold by hand, and it is the same command a double click runs.
    PopupMenu1->setDefaultAction(MenuItem17);
    QFont bold = MenuItem17->font();
    bold.setBold(true);
    MenuItem17->setFont(bold);
}

void TForm1::Bind(QAction* action, void (TForm1::*handler)())
{
    // The member-function pointer is captured and called on this window each time the action
    // triggers.
    connect(action, &QAction::triggered, this, Guarded([this, handler] { (this->*handler)(); }));
}

void TForm1::AttachWindows(const TWindows& windows)
{
    // emplace replaces any set attached earlier.
    windows_.emplace(windows);
}

const TWindows& TForm1::Windows() const
{
    // Raised before AttachWindows is called, for example when a command runs too early.
    if (!windows_)
        throw std::logic_error("The program's windows were not attached to the main window");
    return *windows_;
}

void TForm1::LayOut()
{
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(10, 9, 11, 12);
    column->setSpacing(13);
    // Stretch 1 gives the list all spare height; the button row keeps its own.
    column->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn6);
    // The two equal stretches keep BitBtn6 at the left edge and BitBtn1 at the right, with BitBtn2
    // between them.
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    column->addLayout(buttons);
    // The rename box lies over a row while in use and outside the layout.
    EditRnm->setParent(central);
    EditRnm->hide();
    setCentralWidget(central);

    // Tab goes the way the row is read: left to right.
    setTabOrder(ListView1, BitBtn6);
    setTabOrder(BitBtn6, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);
    setTabOrder(BitBtn1, EditRnm);

    setMinimumSize(DesignMinWidth, DesignMinHeight);
    // The menu bar takes space from the client area, so it is added: with a 22-pixel bar, the
    // window asks for 505 × 349.
    resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
}

void TForm1::FormCreate()
{
    // An empty SubDir means the catalogue root itself is shown.
    state_.Dir.RootDir = places_.CatalogueRoot;
    state_.Dir.SubDir.clear();
    RefreshList();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimised; only
    // shows the program causes run FormShow.
    if (!event->spontaneous())
        GuardedCall([this] { FormShow(); });
}

void TForm1::FormShow()
{
    // Set on every show. FormClose relies on it staying empty when the window was never shown.
    state_.SettingsFile.FileName =
        AddBackslash(state_.Dir.RootDir) + std::string(SettingsFileBaseName);
    // Settings are read once only, so a later show keeps the user's changes.
    if (!shownBefore_)
        RestoreSettings();
    if (LangMode() == lmLangFile) {
        for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn6}) {
            button->setMinimumWidth(ButtonWidth - LangFileButtonNarrowing);
        }
    } else {
        // Checked after RestoreSettings, so a stored width under 480 is widened here.
        if (width() < BuiltInMinWidth)
            resize(BuiltInMinWidth, height());
        setMinimumWidth(BuiltInMinWidth);
    }
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* shownOn = screen())
            move(shownOn->availableGeometry().center() - rect().center());
    }
    ListView1->setFocus();
}

void TForm1::RestoreSettings()
{
    // A missing, unreadable or damaged file leaves the defaults and the designed size.
    platform::IniFile ini;
    ini.LoadFromFile(state_.SettingsFile.FileName);
    const QSize screen = places_.ScreenSize;
    // The screen size bounds the restored graph settings.
    RestoreGrfSettings(ini, state_.Grf, screen.width(), screen.height());

    // Starting from the current state means a key missing from the file keeps the value the window
    // already has.
    TWindowState window = CurrentWindowState();
    window.ColumnWidths[0] = NameColumnUnset;
    // The limits come from the window's current minimum size, the screen size and the column
    // bounds above.
    const TWindowLimits limits{minimumHeight(), screen.height(), minimumWidth(),
                               screen.width(),  MinColumnWidth,  MaxColumnWidth};
    RestoreWindowState(ini, window, limits);
    resize(window.Width, window.Height);
    if (window.ColumnWidths[0] == NameColumnUnset)
        window.ColumnWidths[0] = NameColumnWidth;
    for (std::size_t i = 0; i < window.ColumnWidths.size(); ++i)
        ListView1->setColumnWidth(int(i), window.ColumnWidths[i]);
    // Runs after the stored widths, so a stored column narrower than the longest name is still
    // widened.
    WidenNameColumn();
}

int TForm1::FittedNameColumnWidth() const
{
    // Names here are long, not 8.3: the column is wide enough for the longest of the listing
    // shown, within reason (the tree's own override is protected; the base's is the same call).
    const int contents = static_cast<const QAbstractItemView*>(ListView1)->sizeHintForColumn(0);
    // The width is kept between 90 and half the window, and the upper bound is never below 90.
    // With a 505-wide window, content of 300 gives 252 and content of 60 gives 90. With a 150-wide
    // window the result is 90.
    return std::clamp(contents, NameColumnWidth, std::max(NameColumnWidth, width() / 2));
}

void TForm1::WidenNameColumn()
{
    // A wider column, the user's own or a stored one, stays; a name is never cut.
    const int fitted = FittedNameColumnWidth();
    if (ListView1->columnWidth(0) < fitted)
        ListView1->setColumnWidth(0, fitted);
}

TWindowState TForm1::CurrentWindowState() const
{
    // The fields go in order: height, width, then one width per column, in the form
    // RestoreSettings and StoreWindowState use.
    TWindowState window{height(), width(), {}};
    for (int i = 0; i < ListView1->columnCount(); ++i)
        window.ColumnWidths.push_back(ListView1->columnWidth(i));
    return window;
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The settings are stored before the base class accepts the close.
    GuardedCall([this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    if (state_.SettingsFile.FileName.empty())
        return;  // never shown: nothing was restored that could be stored
    // Whatever else the file holds stays as it is.
    platform::IniFile ini;
    // Loading first keeps the file's other keys when it is saved again.
    ini.LoadFromFile(state_.SettingsFile.FileName);
    StoreGrfSettings(ini, state_.Grf);
    StoreWindowState(ini, CurrentWindowState());
    // The program is ending; a settings file that cannot be written costs only the settings.
    ini.SaveToFile(state_.SettingsFile.FileName);
}

void TForm1::RefreshList()
{
    // The wait cursor is shown for this whole scope.
    TWaitCursor hourglass;
    const TCatalogueListing listing = RefreshRows(state_.Dir);
    // All items are built before the list is cleared, then added in one call.
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(listing.Rows.size()));
    for (const TListRow& row : listing.Rows) {
        auto* item =
            new QTreeWidgetItem({platform::ToQString(row.Caption), platform::ToQString(row.Title)});
        // The row kind doubles as the icon index; a negative value gets no icon.
        item->setData(0, KindRole, row.ImageIndex);
        item->setData(0, NameRole, QByteArray::fromStdString(row.Caption));
        if (row.ImageIndex >= 0)
            item->setIcon(0, ImageList1[std::size_t(row.ImageIndex)]);
        items.append(item);
    }
    // Repaints are off while the old rows are cleared and the new ones added.
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    ListView1->addTopLevelItems(items);
    ListView1->setUpdatesEnabled(true);
    // Before the first show, RestoreSettings does the widening after the stored widths are
    // applied.
    if (shownBefore_)
        WidenNameColumn();
    activePopup_ = nullptr;  // no row is selected now
    // The keyboard starts on the first row, which stays unselected.
    if (!items.isEmpty())
        ListView1->selectionModel()->setCurrentIndex(ListView1->model()->index(0, 0),
                                                     QItemSelectionModel::NoUpdate);
}

void TForm1::GotoDir(int index)
{
    const QTreeWidgetItem* item = ListView1->topLevelItem(index);
    // An index past the last row does nothing.
    if (item == nullptr)
        return;
    TListResult result;
    result.Refresh = true;
    // Only the two directory kinds lead anywhere; a system row returns without a reread.
    switch (ImageIndexOf(item)) {
    case ikSubDir:
        result.SubDir = EnterSubDir(state_.Dir.SubDir, RowCaption(item));
        break;
    case ikUpDir:
        result.SubDir = ParentSubDir(state_.Dir.SubDir);
        break;
    default:
        return;
    }
    ApplyListResult(result);
}

bool TForm1::ApplyListResult(const TListResult& result)
{
    bool refresh = result.Refresh;
    // A SubDir equal to the one shown does not force a reread by itself.
    if (result.SubDir && *result.SubDir != state_.Dir.SubDir) {
        state_.Dir.SubDir = *result.SubDir;
        refresh = true;
    }
    if (refresh)
        RefreshList();
    if (result.SelectCaption.empty())
        return false;  // e.g. the file went to another directory
    // Only system rows are searched. The first one whose raw caption matches is selected, and true
    // tells the caller it was found.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (ImageIndexOf(item) == ikSystem && RowCaption(item) == result.SelectCaption) {
            ListView1->setCurrentItem(item);  // selected, and the focused row
            ListView1->scrollToItem(item);
            ListView1->setFocus();
            return true;
        }
    }
    return false;
}

std::string TForm1::SelectedEqnPath() const
{
    const QTreeWidgetItem* item = SelectedItem();
    // Empty when nothing is selected or the row is a directory.
    if (item == nullptr || ImageIndexOf(item) != ikSystem)
        return {};
    return EqnPathOf(state_.Dir, RowCaption(item));
}

int TForm1::ImageIndexOf(const QTreeWidgetItem* item)
{
    return item->data(0, KindRole).toInt();
}

std::string TForm1::RowCaption(const QTreeWidgetItem* item)
{
    // The stored bytes come back without any UTF-8 conversion.
    return item->data(0, NameRole).toByteArray().toStdString();
}

void TForm1::SetRowCaption(QTreeWidgetItem* item, const std::string& caption)
{
    item->setText(0, platform::ToQString(caption));
    // The shown text and the raw name are updated together, so later commands see the new name.
    item->setData(0, NameRole, QByteArray::fromStdString(caption));
}

QTreeWidgetItem* TForm1::SelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Single selection leaves at most one row selected.
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

void TForm1::ListView1SelectItem(const QItemSelection& selected, const QItemSelection& deselected)
{
    // As each row's change is reported in turn, the row deselected first, the one selected
    // last decides.
    for (const QItemSelection* changes : {&deselected, &selected}) {
        for (const QModelIndex& index : changes->indexes()) {
            // Each row reports one index per column; only column 0 counts, so each row counts
            // once.
            if (index.column() != 0)
                continue;
            const bool systemRow = index.data(KindRole).toInt() == ikSystem;
            // Moving from a system row to a subdirectory row, the subdirectory's index comes last
            // and clears the popup.
            activePopup_ = systemRow ? PopupMenu1 : nullptr;
        }
    }
}

void TForm1::ListView1DblClick()
{
    RunKlv();  // a directory row opens the directory
}

void TForm1::BitBtn1Click()
{
    // With no row selected this warns; with a directory row it enters the directory. Either way it
    // returns null and the command stops.
    const QTreeWidgetItem* item = ChosenSystemRow("Выберите систему для редактирования");
    if (item == nullptr)
        return;
    TListResult result;
    // The edit command reports whether the list needs rereading.
    result.Refresh = RunEditCommand(state_.DynSys, Windows().Form2,
                                    SystemFilePath(state_.Dir, RowCaption(item)));
    ApplyListResult(result);
}

void TForm1::BitBtn2Click()
{
    RunKlv();
}

void TForm1::MenuItem5Click()
{
    ApplyListResult(RunCreateCommand(state_.Dir, state_.DynSys, Windows().Form2, SaveDialog1));
}

void TForm1::MenuItem6Click()
{
    ApplyListResult(
        RunCopyCommand(state_.Dir, TakeSelectedRow(), state_.DynSys, Windows().Form2, SaveDialog1));
}

void TForm1::MenuItem22Click()
{
    renameBox_->Start();
}

void TForm1::MenuItem7Click()
{
    ApplyListResult(RunDeleteCommand(state_.Dir, TakeSelectedRow()));
}

std::optional<TListRow> TForm1::TakeSelectedRow()
{
    // The row's fields are read after clearSelection; the item itself stays in the list.
    QTreeWidgetItem* item = SelectedItem();
    if (item == nullptr)
        return std::nullopt;
    ListView1->clearSelection();
    // The caption stays raw, while the title is converted from the shown text.
    return TListRow{RowCaption(item), platform::ToUtf8(item->text(1)), ImageIndexOf(item)};
}

QTreeWidgetItem* TForm1::ChosenSystemRow(const char* noSelection)
{
    QTreeWidgetItem* item = SelectedItem();
    if (item == nullptr) {
        ShowWarnMsg(noSelection);
        return nullptr;
    }
    if (ImageIndexOf(item) != ikSystem) {
        // A chosen directory row is entered instead of being worked on.
        GotoDir(ListView1->indexOfTopLevelItem(item));
        return nullptr;
    }
    return item;
}

void TForm1::RunKlv()
{
    if (ChosenSystemRow("Выберите систему для исследования") != nullptr)
        RunKlvCommand(state_.Grf, SelectedEqnPath(), places_);
}

void TForm1::MenuItem2Click()
{
    TListResult result;
    // A forced reread; with no caption, no row is selected afterwards.
    result.Refresh = true;
    ApplyListResult(result);
}

void TForm1::MenuItem3Click()
{
    close();
}

void TForm1::MenuItem9Click()
{
    RunExchangeCommand(TExchangeMode::emImportOde);
}

void TForm1::MenuItem28Click()
{
    RunExchangeCommand(TExchangeMode::emImportDs);
}

void TForm1::MenuItem10Click()
{
    RunExchangeCommand(TExchangeMode::emExportOde);
}

void TForm1::MenuItem29Click()
{
    RunExchangeCommand(TExchangeMode::emExportDs);
}

void TForm1::RunExchangeCommand(TExchangeMode mode)
{
    // The path is empty when no system row is selected.
    state_.Exchange.SelectedSystem = SelectedEqnPath();
    const TExchangeOutcome outcome =
        RunExchange(mode, {state_.Exchange,
                           state_.DynSys,
                           Windows().Form5,
                           [this](TDynSys& sys, const std::string& caption) {
                               // The edit counts only when its dialog ends with OK.
                               return EditSystem(sys, Windows().Form2, caption) == mrOk;
                           },
                           {}});
    // Only a file written into the directory shown has a row to select.
    TListResult result;
    result.Refresh = outcome.Refresh;
    if (outcome.Refresh && !outcome.Target.empty())
        result.SelectCaption =
            SavedRowCaption(CatalogueDir(state_.Dir.RootDir, state_.Dir.SubDir), outcome.Target);
    ApplyListResult(result);
}

void TForm1::MenuItem12Click()
{
    RunSettingsCommand(Windows().Form4);
}

void TForm1::MenuItem25Click()
{
    RunSearchCommand(
        state_.Search, state_.Dir.RootDir, Windows().Form8, Windows().Form9,
        [this](const TSelectTarget& target) { return ApplyListResult(FoundSystem(target)); });
    // The search state decides whether continuing the search is possible.
    MenuItem24->setEnabled(state_.Search.FindNextEnabled);
}

void TForm1::MenuItem24Click()
{
    RunFindNextCommand(state_.Search, Windows().Form9, [this](const TSelectTarget& target) {
        return ApplyListResult(FoundSystem(target));
    });
    // A continued search can run out, so the item is updated again.
    MenuItem24->setEnabled(state_.Search.FindNextEnabled);
}

void TForm1::BitBtn6Click()
{
    if (const QTreeWidgetItem* item =
            ChosenSystemRow("Выберите систему для просмотра подробностей"))
        RunDetailsCommand(SelectedEqnPath(), RowCaption(item), state_.DynSys, state_.Details,
                          Windows().Form6);
}

void TForm1::MenuItem30Click()
{
    // File dialogs start in the directory shown.
    RunViewFileCommand(OpenDialog1, CatalogueDir(state_.Dir.RootDir, state_.Dir.SubDir), this);
}

void TForm1::MenuItem31Click()
{
    RunAtlasCommand(
        state_.Dir.RootDir,
        {[this](const TAtlasRow& row) {
             // The atlas names folders with "/"; the list with the platform's own.
             std::string subDir;
             // A folder "a/b" becomes "a\b\" where the separator is a backslash; an empty folder
             // stays empty, which means the root.
             for (const char c : row.Folder())
                 subDir += c == '/' ? PathSeparator : c;
             if (!subDir.empty())
                 subDir += PathSeparator;
             TListResult result;
             result.SubDir = subDir;
             result.SelectCaption = row.Name();
             return ApplyListResult(result);
         },
         [this](const std::string& eqnPath) { RunKlvCommand(state_.Grf, eqnPath, places_); }},
        this);
}

void TForm1::MenuItem14Click()
{
    ShowAbout(Windows().Form7);
}

void TForm1::ShowPopupAt(const QPoint& globalPos)
{
    // With no system row selected, a right click shows nothing.
    if (activePopup_ != nullptr)
        activePopup_->popup(globalPos);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    // A right click elsewhere in the window offers the same popup for the selected row.
    ShowPopupAt(event->globalPos());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = GuardedCall([&] {
        // True only for a key press on the list that ListView1KeyPress handled; any other event
        // goes on to the base filter.
        return watched == ListView1 && event->type() == QEvent::KeyPress &&
               ListView1KeyPress(static_cast<QKeyEvent*>(event)->key());
    });
    return handled || QMainWindow::eventFilter(watched, event);
}

bool TForm1::ListView1KeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The row the keyboard is on counts as chosen, even before it is selected.
        if (SelectedItem() == nullptr && ListView1->currentItem() != nullptr)
            ListView1->currentItem()->setSelected(true);
        // Enter does what a double click does.
        ListView1DblClick();
        return true;
    }
    // At the root, Backspace is not handled and the key goes on to the list.
    if (key == Qt::Key_Backspace && !state_.Dir.SubDir.empty()) {
        GotoDir(0);  // the ".." row is always the first
        return true;
    }
    return false;
}

}  // namespace dovev
