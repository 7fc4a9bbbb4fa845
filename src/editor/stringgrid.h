#pragma once
// A grid of text cells without header rows or columns, as the editor's three grids need it:
// read-only columns, a check when the edit of a cell ends, a key filter for typed characters,
// cells the owner paints itself, and Enter that moves down a row.

#include <QTableWidget>
#include <functional>
#include <vector>

class QPainter;

namespace dovev {

// Whether a typed character (a key event's text) passes a key filter such as RealKeyFilter.
// Editing keys (Backspace, Delete, Enter, arrows) always pass.
bool TypedKeyAllowed(const QString& text, const std::function<void(char& key)>& filter);

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(int columns, QWidget* parent = nullptr);

    void SetColumnReadOnly(int column, bool readOnly = true);
    // Sets the number of rows; new cells are empty, and cells of read-only columns get no
    // editor.
    void SetRowCount(int rows);
    QString Cell(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    // Runs when the edit of a cell ends with a text that differs from the cell's; the
    // handler may change `text`, which the cell then takes.
    std::function<void(int column, int row, const QString& oldText, QString& text)> OnValidateEntry;
    // Each character typed into a cell; setting it to 0 drops it.
    std::function<void(char& key)> OnKeyPress;
    // Paints a cell instead of the grid when it returns true.
    std::function<bool(QPainter* painter, const QRect& rect, int column, int row)> OnDrawCell;

    // Ends an edit in progress as leaving the cell would, so that its check runs now.
    void FinishEdit();
    // Whether a cell's editor is open.
    bool Editing() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TStringGridDelegate;
    bool KeyAllowed(const QString& text) const;
    void MoveDown();

    std::vector<bool> readOnly_;
    QWidget* openEditor_ = nullptr;
    bool validating_ = false;
};

}  // namespace dovev
