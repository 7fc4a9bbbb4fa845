#pragma once
// The atlas window, "Атлас каталога": the atlas file of the catalogue as a table that sorts by
// any column and keeps the rows a filter lets through, with each system's thumbnail. It offers
// to compute the atlas when the file is missing or stale, and does so off the window thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlascompute.h"
#include "atlas/atlasfilter.h"
#include "ui/bgjob.h"
#include "ui/modalform.h"

class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace dovev {

class TAtlasProxy;

// What the window asks of the main window: to select a system in its list (false when it is
// not there), and to open a system file in KLV.EXE.
struct TAtlasActions {
    std::function<bool(const TAtlasRow& row)> Select;
    std::function<void(const std::string& eqnPath)> OpenInKlv;
};

class TAtlasForm : public TModalForm {
    Q_OBJECT
public:
    TAtlasForm(std::string catalogueRoot, TAtlasActions actions, QWidget* parent = nullptr);
    ~TAtlasForm() override;

    // The rows shown (after the filter), in the table's order.
    std::vector<const TAtlasRow*> ShownRows() const;
    // Blocks until a computation started by the window has ended (tests).
    void WaitForComputation();

    // The column of each field; the table's columns in this order.
    enum TColumn {
        cnPicture,
        cnTitle,
        cnFolder,
        cnOrder,
        cnKind,
        cnLambda1,
        cnDimension,
        cnEquilibria,
        cnTypes,
        cnCount
    };

protected:
    void FormActivate() override;

private:
    void LoadAtlas();
    void FillTable();
    void EditFilterChange();
    void GridAtlasDblClick(int row);
    void BtnKlvClick();
    void BtnComputeClick();
    void StartComputation();
    void EndComputation();
    void ShowComputed();
    const TAtlasRow* CurrentRow() const;
    void ShowCount();
    void UpdateButtons();

    std::string root_, atlasPath_;
    TAtlasActions actions_;
    std::vector<TAtlasRow> rows_;
    TAtlasOptions options_;
    TAtlasStatus status_;                   // of the catalogue against the atlas file, as last read
    int contradictory_ = 0;                 // rows whose numbers disagree with their kind
    std::shared_ptr<TAtlasUpdate> update_;  // what the computation running or just ended did

    QLineEdit* EditFilter = nullptr;
    QLabel* LabelFilterError = nullptr;
    QLabel* LabelCount = nullptr;
    QLabel* LabelStatus = nullptr;  // what the last "Пересчитать" did or found
    QTableView* GridAtlas = nullptr;
    QPushButton* BtnKlv = nullptr;      // "Исследование"
    QPushButton* BtnCompute = nullptr;  // "Пересчитать"
    QPushButton* BtnClose = nullptr;    // "Закрыть"
    QProgressDialog* progress_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    TAtlasProxy* proxy_ = nullptr;
    TBackgroundJob<TAtlasProgressStep> job_;
};

// The "Атлас каталога" command of the main window.
void RunAtlasCommand(const std::string& catalogueRoot, const TAtlasActions& actions,
                     QWidget* parent);

}  // namespace dovev
