#pragma once
// The search conditions window: four rows of field, operation and operand
// that edit the conditions of the program run.

#include <array>

#include "search/searchcond.h"
#include "ui/modalform.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovev {

class TForm8 : public TModalForm {
    Q_OBJECT
public:
    // `search`: the conditions it edits, and the find-next state that
    // clearing them ends.
    explicit TForm8(TSearchState& search, QWidget* parent = nullptr);

    // Row 1..4's controls; none for any other row.
    QComboBox* FldComboPtr(int row) const;
    QComboBox* OperComboPtr(int row) const;
    QLineEdit* ValEditPtr(int row) const;
    QComboBox* InvComboPtr(int row) const;
    QLineEdit* InvDateEditPtr(int row) const;

    // Every row without a field, its operation "=", its operand empty; the
    // conditions are not touched.
    void NullCond();
    void ChngFld(int row);
    void DateEditingDone(int row);

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRow {
        QComboBox* Field = nullptr;
        QComboBox* Op = nullptr;
        QLineEdit* Text = nullptr;
        QComboBox* YesNo = nullptr;
        QLineEdit* Date = nullptr;
    };

    void FormCreate();
    TRow MakeRow(int row);
    void ShowEditor(int row, TFieldKind kind);
    void ShowCond(int row, const TSearchCond& cond);
    // The row whose text box `watched` is; 0 for none.
    int RowOfText(const QObject* watched) const;
    bool FilterKey(int row, const QString& typed) const;
    void ShowDateCalendar(int row);

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    TSearchState& search_;
    std::array<TRow, 4> rows_;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&Поиск"
    QPushButton* BitBtn2 = nullptr;  // "&Отмена"
    QPushButton* BitBtn3 = nullptr;  // "Очистить усл."
};

}  // namespace dovev
