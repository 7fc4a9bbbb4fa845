#include "mainwindow/rowdrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

#include "ui/guard.h"

namespace dovev {

namespace {

// Rows dragged from the list carry this mark, so that a button takes rows of this very list
// and nothing else that is dropped on it.
constexpr const char* RowDragFormat = "application/x-dovev-list-row";

QByteArray RowDragMark(const QObject* list)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(reinterpret_cast<quintptr>(list));
}

}  // namespace

QMimeData* TRowList::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    QMimeData* data = QTreeWidget::mimeData(items);
    if (data != nullptr)
        data->setData(RowDragFormat, RowDragMark(this));
    return data;
}

TRowDrops::TRowDrops(const TRowList* list, QObject* parent) : QObject(parent), list_(list) {}

void TRowDrops::Accept(QWidget* target, std::function<void()> command)
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
    targets_.emplace_back(target, std::move(command));
}

bool TRowDrops::eventFilter(QObject* watched, QEvent* event)
{
    return GuardedCall([&] { return FilterDrag(watched, event); }) ||
           QObject::eventFilter(watched, event);
}

bool TRowDrops::IsRowDrag(const QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    return data != nullptr && data->data(RowDragFormat) == RowDragMark(list_);
}

bool TRowDrops::FilterDrag(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    for (const auto& [target, command] : targets_) {
        if (watched != target)
            continue;
        auto* drag = static_cast<QDropEvent*>(event);
        if (!IsRowDrag(drag)) {
            drag->ignore();
            return true;
        }
        // A copy, so that the list never removes the row it gave.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        if (type == QEvent::Drop)
            QMetaObject::invokeMethod(this, Guarded(command), Qt::QueuedConnection);
        return true;
    }
    return false;
}

}  // namespace dovev
