/*
 * Implements the text grid on a QTableWidget whose cells are all edited through one delegate. The
 * delegate records the open editor in the grid, so that FinishEdit and Editing can act on it. It
 * runs OnValidateEntry before a changed text reaches the model, lets OnDrawCell paint a cell
 * first, and filters keys typed into an editor through OnKeyPress, as keyPressEvent does for keys
 * the grid itself receives. SetCell keeps each item's editable flag in step with readOnly_, which
 * holds one flag per column.
 */
#include "editor/stringgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace dovev {

bool TypedKeyAllowed(const QString& text, const std::function<void(char& key)>& filter)
{
    // Empty text (arrows, modifiers) and text of more than one character pass without reaching the
    // filter, as does everything when no filter is set.
    if (!filter || text.size() != 1)
        return true;
    const char16_t code = text.at(0).unicode();
    if (code < 32 || code == 127)
        return true;  // editing keys (Backspace, Delete, Enter) are not typed characters
    char key = code < 128 ? static_cast<char>(code) : '\x80';  // no number key outside ASCII
    filter(key);
    // The filter drops a character only by setting it to 0; any other value, even a changed one,
    // lets the original text through unchanged.
    return key != 0;
}

class TStringGridDelegate : public QStyledItemDelegate {
public:
    explicit TStringGridDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Recorded so that FinishEdit can commit and close the editor from outside the delegate.
        grid_->openEditor_ = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Cleared only when it is the recorded editor, so destroying an older editor never forgets
        // a newer one.
        if (grid_->openEditor_ == editor)
            grid_->openEditor_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // Once per edit: a message box opened by the check takes the focus from the editor,
        // which would commit it a second time.
        if (grid_->validating_)
            return;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return QStyledItemDelegate::setModelData(editor, model, index);
        const QString old = index.data().toString();
        QString text = line->text();
        // Unchanged text neither runs the check nor writes the model.
        if (text == old)
            return;
        if (grid_->OnValidateEntry) {
            // The flag is cleared on both paths, so a throwing check does not leave every later
            // commit ignored.
            grid_->validating_ = true;
            try {
                grid_->OnValidateEntry(index.column(), index.row(), old, text);
            } catch (...) {
                grid_->validating_ = false;
                throw;
            }
            grid_->validating_ = false;
        }
        // The cell takes the text as the handler left it; if the handler puts oldText back, the
        // cell keeps its value.
        model->setData(index, text);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (grid_->OnDrawCell) {
            // Saving, clipping and restoring keep the owner's drawing inside this cell and its
            // painter changes out of the next one.
            painter->save();
            painter->setClipRect(option.rect);
            const bool drawn = grid_->OnDrawCell(painter, option.rect, index.column(), index.row());
            painter->restore();
            if (drawn)
                return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Returning true swallows a rejected key before it reaches the open editor.
        if (event->type() == QEvent::KeyPress &&
            !grid_->KeyAllowed(static_cast<QKeyEvent*>(event)->text()))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TStringGrid* grid_;
};

TStringGrid::TStringGrid(int columns, QWidget* parent)
    : QTableWidget(0, columns, parent), readOnly_(static_cast<std::size_t>(columns), false)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setTabKeyNavigation(false);  // Tab leaves the grid, as it does every other control
    setItemDelegate(new TStringGridDelegate(this));
}

void TStringGrid::SetColumnReadOnly(int column, bool readOnly)
{
    readOnly_[static_cast<std::size_t>(column)] = readOnly;
    // Rewriting each existing cell through SetCell reapplies the editable flag to rows already
    // present.
    for (int row = 0; row < rowCount(); ++row)
        SetCell(column, row, Cell(column, row));
}

void TStringGrid::SetRowCount(int rows)
{
    setRowCount(rows);
    // Only missing items are created, so growing the grid keeps existing texts.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (!item(row, column))
                SetCell(column, row, QString());
}

QString TStringGrid::Cell(int column, int row) const
{
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void TStringGrid::SetCell(int column, int row, const QString& text)
{
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row, column, it);
    }
    it->setText(text);
    const bool readOnly = readOnly_[static_cast<std::size_t>(column)];
    it->setFlags(readOnly ? (it->flags() & ~Qt::ItemIsEditable)
                          : (it->flags() | Qt::ItemIsEditable));
}

void TStringGrid::FinishEdit()
{
    if (QWidget* editor = openEditor_) {
        // commitData goes through the delegate's setModelData, so the check runs before the editor
        // closes.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TStringGrid::Editing() const
{
    return openEditor_ != nullptr;
}

bool TStringGrid::KeyAllowed(const QString& text) const
{
    return TypedKeyAllowed(text, OnKeyPress);
}

void TStringGrid::MoveDown()
{
    // On the last row nothing moves: with 4 rows and row 3 current, 3 + 1 is not below 4.
    if (currentRow() + 1 < rowCount())
        setCurrentCell(currentRow() + 1, currentColumn());
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    // With no editor open, Enter moves down instead of opening one; while an editor is open, the
    // key goes to the editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Editing()) {
        MoveDown();
        return;
    }
    if (!KeyAllowed(event->text()))
        return;
    QTableWidget::keyPressEvent(event);
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    // The editor ends with this hint on Enter only.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        MoveDown();
}

}  // namespace dovev
