/*
 * Shows the rows of a search as a two-column list of file caption and title, from which the user
 * picks one system. SetResults sorts the rows, keeps them in rows_ and adds one list item per row
 * in the same order, so a list position is also an index into rows_. The dialog closes with mrOk
 * from the choose button, from a double click, or when a list row is dropped on the choose button;
 * the caller then reads SelectedRow. FormActivate reselects the result recorded last through
 * SetCurrentResult.
 */
#include "search/fndunit.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qtext.h"
#include "ui/controls.h"
#include "ui/guard.h"

namespace dovev {

namespace {

// Starting width of the file column, and the least width FitFileColumn gives it.
constexpr int CaptionWidth = 200;
constexpr int TitleWidth = 400;
// Upper bound FitFileColumn puts on the file column.
constexpr int MaxCaptionWidth = 480;
constexpr int CellPadding = 16;  // the cell's margins and the focus frame

}  // namespace

TForm9::TForm9(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form9");
    setWindowTitle("Результаты поиска");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(300, 100);

    ListView1 = MakeNamed<QTreeWidget>("ListView1");
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QString::fromUtf8("Имя файла"), QString::fromUtf8("Название")});
    ListView1->setColumnWidth(0, CaptionWidth);
    ListView1->setColumnWidth(1, TitleWidth);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setDragEnabled(true);
    // Rows can be dragged out, but nothing can be dropped into the list.
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    // Header clicks do nothing, so the rows keep the order SortResults gave them.
    ListView1->header()->setSectionsClickable(false);
    ListView1->setIconSize(QSize(16, 16));

    BitBtn1 = MakeCaptioned<QPushButton>("BitBtn1", "&Выбор");
    BitBtn2 = MakeCaptioned<QPushButton>("BitBtn2", "&Отказ");
    // The choose button accepts drops, and its drag events go to eventFilter.
    BitBtn1->setAcceptDrops(true);
    BitBtn1->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    layout->addLayout(buttons);
    // Both columns plus 40 pixels of frame: 640 by 360.
    resize(CaptionWidth + TitleWidth + 40, 360);

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
            Guarded([this] { ListView1SelectItem(); }));
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            Guarded([this] { ListView1DblClick(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
}

void TForm9::SetResults(std::vector<TResultRow> rows)
{
    SortResults(rows);
    rows_ = std::move(rows);
    currentResult_ = -1;
    // Repainting stays off while the old items go and the new ones come in, all in one call.
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    // Every row is a system: a folder picture would say otherwise. The caption's path tells
    // where it lies.
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows_.size()));
    for (const TResultRow& row : rows_)
        items.push_back(new QTreeWidgetItem(
            QStringList{platform::ToQString(row.Caption), platform::ToQString(row.Title)}));
    ListView1->addTopLevelItems(items);
    ListView1->setUpdatesEnabled(true);
    FitFileColumn();
}

// Captions measuring 150 and 300 pixels give max(200, 166, 316) = 316. One of 500 pixels gives
// 516, which is cut to 480.
void TForm9::FitFileColumn()
{
    // The file column shows whole paths, within reason; the title column takes what is left.
    int widest = CaptionWidth;
    const QFontMetrics metrics(ListView1->font());
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(ListView1->topLevelItem(i)->text(0)) +
                                      CellPadding);
    ListView1->setColumnWidth(0, std::min(widest, MaxCaptionWidth));
}

int TForm9::ResultCount() const
{
    return int(rows_.size());
}

int TForm9::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // The list allows one selection at most, and the item's list position is its rows_ index.
    return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.front());
}

void TForm9::FormActivate()
{
    // The bounds check skips a recorded row that lies outside the current list.
    if (currentResult_ >= 0 && currentResult_ < ResultCount()) {
        QTreeWidgetItem* item = ListView1->topLevelItem(currentResult_);
        ListView1->setCurrentItem(item);
        item->setSelected(true);
        ListView1->scrollToItem(item);
        ListView1->setFocus();
    }
    // The choose button is enabled only while a row is selected.
    BitBtn1->setEnabled(SelectedRow() >= 0);
}

void TForm9::ListView1SelectItem()
{
    BitBtn1->setEnabled(true);
}

void TForm9::ListView1DblClick()
{
    done(mrOk);
}

void TForm9::BitBtn1Click()
{
    done(mrOk);
}

void TForm9::BitBtn2Click()
{
    done(mrCancel);
}

bool TForm9::BitBtn1DragOver(QObject* source) const
{
    // True for drags that started in the list, whether Qt reports the view or its viewport as
    // their source.
    return source == ListView1 || source == ListView1->viewport();
}

// A row of the list dropped on "&Выбор" chooses it.
bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != BitBtn1)
        return TModalForm::eventFilter(watched, event);
    return GuardedCall([&] {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Drags from elsewhere are refused. Either way the event is consumed, so the button
            // does nothing more with it.
            if (BitBtn1DragOver(drag->source()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // A drop from elsewhere goes on to the button's own handling.
            if (!BitBtn1DragOver(drop->source()))
                return false;
            drop->acceptProposedAction();
            BitBtn1Click();
            return true;
        }
        default:
            return false;
        }
    });
}

}  // namespace dovev
