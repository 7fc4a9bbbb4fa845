#pragma once
// The details window: a system's summary and the web links of its comment lines.

#include "ui/modalform.h"
#include "viewers/details.h"
#include "viewers/openlink.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace dovev {

class TForm6 : public TModalForm {
    Q_OBJECT
public:
    // `sys` is the record the details command read (building the text may normalise it),
    // `fields` the file it came from; links are opened through `run`.
    TForm6(TDynSys& sys, const TDetailsFields& fields, platform::TRunProcess run,
           QWidget* parent = nullptr);

    void setVisible(bool visible) override;

protected:
    void FormActivate() override;

private:
    void CreateControls();
    void LayOut();
    void ListBox1Click();
    void ListBox1DblClick();
    void BitBtn2Click();

    TDynSys& sys_;
    const TDetailsFields& fields_;
    platform::TRunProcess run_;
    bool shownBefore_ = false;

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn2 = nullptr;  // "переход по ссылке"
    QPushButton* BitBtn1 = nullptr;  // "Завершить"
};

}  // namespace dovev
