#pragma once
// The search results window: the rows of the last search, from which the
// user picks the system to show in the main list.

#include <vector>

#include "search/seek.h"
#include "ui/modalform.h"

class QPushButton;
class QTreeWidget;

namespace dovev {

class TForm9 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    // Replaces the rows by those of a new search, sorted as CompareItems
    // orders them; no row is the current result afterwards.
    void SetResults(std::vector<TResultRow> rows);
    int ResultCount() const;
    // The selected row, or -1.
    int SelectedRow() const;
    const TResultRow& Result(int row) const { return rows_[std::size_t(row)]; }

    // The row chosen last with success, -1 for none.
    int CurrentResult() const { return currentResult_; }
    void SetCurrentResult(int row) { currentResult_ = row; }

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListView1SelectItem();
    void ListView1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    bool BitBtn1DragOver(QObject* source) const;

    void FitFileColumn();

    std::vector<TResultRow> rows_;
    int currentResult_ = -1;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&Выбор"
    QPushButton* BitBtn2 = nullptr;  // "&Отказ"
};

}  // namespace dovev
