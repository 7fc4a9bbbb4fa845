/*
 * The layout owns its items and deletes them when it is destroyed. Qt asks it for sizes through
 * sizeHint, minimumSize and heightForWidth, then places it through setGeometry. heightForWidth and
 * setGeometry both run Arrange, heightForWidth only measuring, so the height Qt reserves for a
 * width is the height of the rows laid out at that width.
 */
#include "ui/flowlayout.h"

#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace dovev {

TFlowLayout::TFlowLayout(QWidget* parent, int across, int down) : QLayout(parent), down_(down)
{
    setSpacing(across);
}

TFlowLayout::~TFlowLayout()
{
    // takeAt gives null once the list is empty; every item is deleted here because the layout owns
    // it.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* TFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TFlowLayout::heightForWidth(int width) const
{
    // A height of zero does no harm: Arrange reads only the rect's position and width.
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::minimumSize() const
{
    QSize size;
    // Hidden items count neither here nor in sizeHint.
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowLayout::sizeHint() const
{
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Gaps count only between shown items: three items 50 wide with a spacing of 6 give 162, plus
    // the margins.
    return QSize(width + std::max(0, shown - 1) * spacing() + m.left() + m.right(),
                 height + m.top() + m.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = spacing();
    int x = area.x(), y = area.y(), rowHeight = 0;
    // The items of the row being filled, placed once its height is known: each is centred
    // in it, so that a check box sits level with the fields beside it.
    std::vector<std::pair<QLayoutItem*, QRect>> row;
    const auto endRow = [&] {
        // When only measuring, nothing moves. An item 20 high in a row 30 high goes down 5.
        if (apply)
            for (auto& [item, place] : row)
                item->setGeometry(place.translated(0, (rowHeight - place.height()) / 2));
        row.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        // An item wider than the area is narrowed to fit it; the max with 1 keeps the width
        // positive when the area has no width.
        const int width = std::min(hint.width(), std::max(area.width(), 1));
        // A row breaks only when it already holds an item, so an item that is too wide gets a row
        // to itself. For an area 100 wide with a gap of 6, items 60 and 50 wide: the second would
        // start at 66, and 66 + 50 > 100, so it starts the next row.
        if (x > area.x() && x + width > area.x() + area.width()) {
            endRow();
            x = area.x();
            y += rowHeight + down_;
            rowHeight = 0;
        }
        row.emplace_back(item, QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The last row has no following item to close it, so it is placed here.
    endRow();
    // The height is counted from the rect's top and includes both margins; an empty layout gives
    // just the top and bottom margins.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace dovev
