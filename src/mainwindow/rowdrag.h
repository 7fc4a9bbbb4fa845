#pragma once
// Rows of the catalogue list dragged onto the window's buttons: a drop runs the button's
// command on the row, as a click would. Only rows of this very list count.

#include <QObject>
#include <QTreeWidget>
#include <functional>
#include <utility>
#include <vector>

class QDropEvent;

namespace dovev {

// The catalogue list: its dragged rows carry a mark naming the list they came from.
class TRowList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

class TRowDrops : public QObject {
public:
    TRowDrops(const TRowList* list, QObject* parent);

    // A row of the list dropped on `target` runs `command` once the drag has ended (the
    // command may open boxes). Every other drop is refused.
    void Accept(QWidget* target, std::function<void()> command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsRowDrag(const QDropEvent* event) const;
    bool FilterDrag(QObject* watched, QEvent* event);

    const TRowList* list_;
    std::vector<std::pair<QObject*, std::function<void()>>> targets_;
};

}  // namespace dovev
