#pragma once
// A layout that sets its items side by side, left to right, and starts a new row where the
// next one would not fit: a row of controls that stays whole in a narrow window by growing
// downwards instead of widening the window. Hidden items take no room.

#include <QLayout>
#include <QList>

namespace dovev {

class TFlowLayout : public QLayout {
public:
    // `across` pixels between the items of a row, `down` between rows.
    explicit TFlowLayout(QWidget* parent = nullptr, int across = 6, int down = 6);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the widest item: anything narrower cuts one off.
    QSize minimumSize() const override;
    // All items in one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
    int down_;
    // Lays the items out in `rect` (or only measures when `apply` is false); the height used.
    int Arrange(const QRect& rect, bool apply) const;
};

}  // namespace dovev
