#pragma once
// The system editor: a modal window that edits one system record in place. Every value goes
// into the record as the user leaves the control that holds it; "&Запомнить" ends with mrOk
// after its checks, "&Отказаться" with mrCancel. It reads and writes no file: its opener does.

#include <QString>
#include <map>
#include <string>

#include "sysdesc/dynsys.h"
#include "ui/dialogseam.h"
#include "ui/modalform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace dovev {

class TStringGrid;

class TForm2 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm2(TDynSys& sys, QWidget* parent = nullptr);

    // The window title of the next showing (UTF-8); every opener sets it.
    void SetEditorCaption(const std::string& caption) { editorCaption_ = caption; }

    // Escape and the close command discard as "&Отказаться" does, and only when it can.
    void reject() override;

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateEquationsPage(QWidget* page);
    void CreateInitialPage();
    void CreateParamsPage(QWidget* page);
    void LayOut();
    void Connect();

    void FillEquations();
    // Sets the marker of right-hand side `row` (0-based) and the checker's word on it.
    void MarkEq(int row, const std::string& eq);
    void ShowEqStatus(int row);
    void FillInitialValues(int rows);
    void FillParams();
    void SetSeparateEditing(bool on);
    bool HintShown(const QObject* control) const;

    void Edit1Change();
    void Edit1Exit();
    void StringGrid1ValidateEntry(int column, int row, const QString& oldText, QString& text);
    bool StringGrid1DrawCell(QPainter* painter, const QRect& rect, int column, int row);
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void Memo1Change();
    void EditIntervalEnter(QLineEdit* edit);
    void EditIntervalExit(QLineEdit* edit);
    bool StoreIntervalValue(QLineEdit* edit, double& field);
    void EditIntervalKeyPress(QLineEdit* edit);
    void StringGrid2ValidateEntry(int column, int row, const QString& oldText, QString& text);
    void StringGrid3ValidateEntry(int column, int row, const QString& oldText, QString& text);
    bool CheckRealCell(double& field, const QString& oldText, QString& text);
    bool StringGrid3DrawCell(QPainter* painter, const QRect& rect, int column, int row);
    void PageControl1Change(int page);
    void Memo2Enter();
    void Memo2Exit();
    void BitBtn1Click();
    void BitBtn2Click();

    TDynSys& sys_;
    std::string editorCaption_;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QLabel* Image1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit3 = nullptr;
    TStringGrid* StringGrid2 = nullptr;
    TStringGrid* StringGrid3 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // What an interval field held, and the page showing, when it was entered.
    QString enteredText_;
    int enteredPage_ = 0;
    QString notesAtEntry_;
    bool separateEditing_ = false;
    bool titleHintShown_ = true;
    bool turningPage_ = false;
};

}  // namespace dovev
