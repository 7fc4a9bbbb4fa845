/*
 * Builds and runs the search conditions dialog: four rows, each with a field list, an operation
 * list and three operand editors that share one grid cell, of which the field's kind decides which
 * is shown. FormActivate resets the controls and then shows each condition of the search state
 * that has a field. Changing a field list writes the new field number into that state at once and
 * swaps or rewrites the operand editor. Keys typed in the text boxes are filtered by the row's
 * field kind. The search button hands every row's operation and operands to StoreConds and closes
 * the dialog only when no row is at fault.
 */
#include "search/condunit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QWidgetAction>
#include <string>

#include "localisation/translate.h"
#include "platform/qtext.h"
#include "search/condedit.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

// Tooltip of every text box; eventFilter swallows it once the row has a field chosen, so it shows
// only on rows without a field.
constexpr const char* FieldHint = "Выберите поле";
// Ten characters, the length of a date written as dd.MM.yyyy, the form the calendar popup writes.
constexpr int DateMaxLength = 10;

// Builds a control's object name from a prefix and a number; "Edit" and 3 give "Edit3".
std::string RowName(const char* prefix, int number)
{
    return prefix + std::to_string(number);
}

}  // namespace

TForm8::TForm8(TSearchState& search, QWidget* parent) : TModalForm(parent), search_(search)
{
    setObjectName("Form8");
    setWindowTitle("Задание условий для поиска ...");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    FormCreate();
}

// Creates the controls of condition row 1..4; for row 2 the field and operation lists are named
// ComboBox3 and ComboBox4. The field list holds SearchFields in order, so list position i is field
// number i + 1. The operation list holds SearchOps in order, so its position is the operation's
// value.
TForm8::TRow TForm8::MakeRow(int row)
{
    TRow r;
    r.Field = MakeNamed<QComboBox>(RowName("ComboBox", 2 * row - 1).c_str());
    r.Op = MakeNamed<QComboBox>(RowName("ComboBox", 2 * row).c_str());
    r.Text = MakeNamed<QLineEdit>(RowName("Edit", row).c_str());
    r.YesNo = MakeNamed<QComboBox>(RowName("InvCombo", row).c_str());
    r.Date = MakeNamed<QLineEdit>(RowName("InvDateEdit", row).c_str());
    for (const TSearchFieldDef& field : SearchFields)
        r.Field->addItem(platform::ToQString(field.Name));
    for (std::string_view op : SearchOps)
        r.Op->addItem(platform::ToQString(op));
    // ShowCond puts true at position 0 and false at position 1.
    r.YesNo->addItem(QString::fromUtf8("Да"));
    r.YesNo->addItem(QString::fromUtf8("Нет"));
    r.Text->setToolTip(QString::fromUtf8(FieldHint));
    // The form's eventFilter sees this box's keys and tooltips.
    r.Text->installEventFilter(this);
    r.Date->setMaxLength(DateMaxLength);
    QAction* calendar =
        r.Date->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    // Each lambda keeps the row number 1..4, which the handlers turn into indexes.
    connect(calendar, &QAction::triggered, this, Guarded([this, row] { ShowDateCalendar(row); }));
    connect(r.Field, &QComboBox::currentIndexChanged, this, Guarded([this, row] { ChngFld(row); }));
    connect(r.Date, &QLineEdit::editingFinished, this,
            Guarded([this, row] { DateEditingDone(row); }));
    // A new row starts with only the text box visible.
    r.YesNo->hide();
    r.Date->hide();
    return r;
}

// Grid row 0 holds the clear button and grid row 1 the column captions. Condition rows 1..4 go
// into grid rows 2..5, and the search and cancel buttons into grid row 6 across all three columns.
void TForm8::FormCreate()
{
    auto* grid = new QGridLayout(this);
    // The dialog takes the size of its layout, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    BitBtn3 = MakeCaptioned<QPushButton>("BitBtn3", "Очистить усл.");
    // Focusing this button does not make it the dialog's default, so Enter keeps starting the
    // search.
    BitBtn3->setAutoDefault(false);
    grid->addWidget(BitBtn3, 0, 0, Qt::AlignLeft);
    QFont bold = font();
    bold.setBold(true);
    Label1 = MakeCaptioned<QLabel>("Label1", "Поле");
    Label2 = MakeCaptioned<QLabel>("Label2", "Операция");
    Label3 = MakeCaptioned<QLabel>("Label3", "Значение");
    int column = 0;
    for (QLabel* label : {Label1, Label2, Label3}) {
        label->setFont(bold);
        grid->addWidget(label, 1, column++);
    }
    for (int row = 1; row <= 4; ++row) {
        // rows_ is indexed from 0, condition rows from 1.
        TRow& r = rows_[std::size_t(row - 1)];
        r = MakeRow(row);
        grid->addWidget(r.Field, row + 1, 0);
        grid->addWidget(r.Op, row + 1, 1);
        // The three editors share one place; one of them shows at a time.
        grid->addWidget(r.Text, row + 1, 2);
        grid->addWidget(r.YesNo, row + 1, 2);
        grid->addWidget(r.Date, row + 1, 2);
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    rows_[0].Op->setFont(fixed);
    grid->setColumnMinimumWidth(2, 160);

    BitBtn1 = MakeCaptioned<QPushButton>("BitBtn1", "&Поиск");
    BitBtn2 = MakeCaptioned<QPushButton>("BitBtn2", "&Отмена");
    // Enter anywhere in the dialog presses the search button.
    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 6, 0, 1, 3);

    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
}

QComboBox* TForm8::FldComboPtr(int row) const
{
    // The other accessors follow the same rule: null for a row outside 1..4 such as 0 or 5,
    // otherwise rows_[row - 1].
    return row >= 1 && row <= 4 ? rows_[std::size_t(row - 1)].Field : nullptr;
}

QComboBox* TForm8::OperComboPtr(int row) const
{
    return row >= 1 && row <= 4 ? rows_[std::size_t(row - 1)].Op : nullptr;
}

QLineEdit* TForm8::ValEditPtr(int row) const
{
    return row >= 1 && row <= 4 ? rows_[std::size_t(row - 1)].Text : nullptr;
}

QComboBox* TForm8::InvComboPtr(int row) const
{
    return row >= 1 && row <= 4 ? rows_[std::size_t(row - 1)].YesNo : nullptr;
}

QLineEdit* TForm8::InvDateEditPtr(int row) const
{
    return row >= 1 && row <= 4 ? rows_[std::size_t(row - 1)].Date : nullptr;
}

void TForm8::NullCond()
{
    for (TRow& r : rows_) {
        const QSignalBlocker quiet(r.Field);  // no field choice is being made here
        // Position -1 shows no field. With signals blocked, ChngFld does not run, so field 0 is
        // not written into the conditions.
        r.Field->setCurrentIndex(-1);
        r.Op->setCurrentIndex(soEqual);
        r.YesNo->hide();
        // With -1 no answer is chosen, so a yes/no operand must be picked anew.
        r.YesNo->setCurrentIndex(-1);
        r.Date->hide();
        r.Date->clear();
        r.Text->show();
        r.Text->clear();
    }
}

// Runs each time the dialog opens. The controls are reset first, then every condition that has a
// field is shown; rows without a field stay empty.
void TForm8::FormActivate()
{
    NullCond();
    for (int row = 1; row <= 4; ++row) {
        // search_.Conds is indexed by the row number 1..4 itself, not by row - 1.
        const TSearchCond& cond = search_.Conds[std::size_t(row)];
        if (FieldKind(cond.Field) != fkNone)
            ShowCond(row, cond);
    }
}

// Puts one stored condition into row `row`: the field list goes to cond.Field - 1, the operation
// list to cond.Op, and the operand into the editor that the field's kind uses.
void TForm8::ShowCond(int row, const TSearchCond& cond)
{
    const TRow& r = rows_[std::size_t(row - 1)];
    {
        // Blocked so that showing the stored field does not run ChngFld.
        const QSignalBlocker quiet(r.Field);
        r.Field->setCurrentIndex(cond.Field - 1);
    }
    r.Op->setCurrentIndex(cond.Op);
    const TFieldKind kind = FieldKind(cond.Field);
    ShowEditor(row, kind);
    switch (EditorFor(kind)) {
    case oeTextBox:
        r.Text->setText(platform::ToQString(OperandText(cond)));
        break;
    case oeYesNoList:
        r.YesNo->setCurrentIndex(cond.Value.YesNo ? 0 : 1);
        break;
    case oeDateEdit:
        r.Date->setText(platform::ToQString(DateText(cond.Value.Date)));
        break;
    }
}

// Shows the editor that EditorFor picks for the kind and hides the other two, so at most one of
// them is visible in the shared cell.
void TForm8::ShowEditor(int row, TFieldKind kind)
{
    const TRow& r = rows_[std::size_t(row - 1)];
    const TOperandEditor editor = EditorFor(kind);
    r.Text->setVisible(editor == oeTextBox);
    r.YesNo->setVisible(editor == oeYesNoList);
    r.Date->setVisible(editor == oeDateEdit);
}

// Position -1 gives field 0. When the editor changes, the new one is shown, and a yes/no list is
// left with no answer. When both fields use the text box, TextAfterFieldChange may rewrite the
// typed text for the new kind. The field number goes into search_.Conds at once, so FilterKey
// judges keys by it and the next change is compared against it.
void TForm8::ChngFld(int row)
{
    const TRow& r = rows_[std::size_t(row - 1)];
    TSearchCond& cond = search_.Conds[std::size_t(row)];
    const int position = r.Field->currentIndex();
    // Nothing to do when the list already shows the stored field, such as stored field 3 at
    // position 2.
    if (cond.Field - 1 == position)
        return;
    const int newField = position + 1;
    const TFieldKind oldKind = FieldKind(cond.Field), newKind = FieldKind(newField);
    if (EditorFor(newKind) != EditorFor(oldKind)) {
        if (EditorFor(newKind) == oeYesNoList)
            r.YesNo->setCurrentIndex(-1);
        ShowEditor(row, newKind);
    } else if (EditorFor(newKind) == oeTextBox) {
        const std::string text = platform::ToUtf8(r.Text->text());
        const std::string kept = TextAfterFieldChange(text, oldKind, newKind);
        if (kept != text)
            r.Text->setText(platform::ToQString(kept));
    }
    cond.Field = newField;
}

// Runs when editing ends. The typed date is parsed by DateFromTyped and written back in the form
// DateText gives it.
void TForm8::DateEditingDone(int row)
{
    QLineEdit* date = rows_[std::size_t(row - 1)].Date;
    date->setText(platform::ToQString(DateText(DateFromTyped(platform::ToUtf8(date->text())))));
}

// Opens a calendar in a popup menu below the date box and blocks in popup.exec until the popup
// closes. The popup lives on the stack and owns the calendar, so the lambda's references stay
// valid while exec runs.
void TForm8::ShowDateCalendar(int row)
{
    QLineEdit* date = rows_[std::size_t(row - 1)].Date;
    QMenu popup(this);
    auto* calendar = new QCalendarWidget(&popup);
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setDateRange(QDate(1990, 1, 1), QDate(2099, 12, 31));
    const double typed = DateFromTyped(platform::ToUtf8(date->text()));
    // DateFromTyped counts days from 1899-12-30, so 2 becomes 1900-01-01. A value of 0 leaves the
    // calendar's own selection.
    if (typed != 0)
        calendar->setSelectedDate(QDate(1899, 12, 30).addDays(qint64(typed)));
    auto* holder = new QWidgetAction(&popup);
    holder->setDefaultWidget(calendar);
    popup.addAction(holder);
    connect(calendar, &QCalendarWidget::clicked, &popup, [&](QDate chosen) {
        date->setText(chosen.toString(QStringLiteral("dd.MM.yyyy")));
        popup.close();
    });
    // The popup's top-left corner sits at the date box's bottom-left corner.
    popup.exec(date->mapToGlobal(QPoint(0, date->height())));
}

int TForm8::RowOfText(const QObject* watched) const
{
    for (int row = 1; row <= 4; ++row)
        if (rows_[std::size_t(row - 1)].Text == watched)
            return row;
    return 0;
}

// Returns true to drop the key. Text fields take every key. For other kinds, the first character
// must be below 128 and pass KeyAllowed for the row's current field, so a Cyrillic letter is
// always dropped there.
bool TForm8::FilterKey(int row, const QString& typed) const
{
    if (typed.isEmpty())
        return false;  // a key without a character: arrows, Delete, Tab
    const TFieldKind kind = FieldKind(search_.Conds[std::size_t(row)].Field);
    if (kind == fkText)
        return false;
    const char16_t ch = typed.front().unicode();
    return ch >= 128 || !KeyAllowed(kind, char(ch));
}

// Only the four text boxes are handled here. A true result consumes the event, so a dropped key
// never reaches the box and the hint never opens.
bool TForm8::eventFilter(QObject* watched, QEvent* event)
{
    const int row = RowOfText(watched);
    if (row == 0)
        return TModalForm::eventFilter(watched, event);
    return GuardedCall([&] {
        if (event->type() == QEvent::KeyPress)
            return FilterKey(row, static_cast<QKeyEvent*>(event)->text());
        // The hint tells what to do first; over a row with a field it has nothing to say.
        if (event->type() == QEvent::ToolTip)
            return rows_[std::size_t(row - 1)].Field->currentIndex() >= 0;
        return false;
    });
}

// Reads the operation and all three editors of every row, hidden ones included. StoreConds checks
// them and writes them into search_.Conds. On a fault the dialog stays open with a message naming
// the row; only a pass without fault closes it with mrOk.
void TForm8::BitBtn1Click()
{
    std::array<int, 4> ops{};
    std::array<TOperandEntry, 4> entries;
    for (std::size_t i = 0; i < 4; ++i) {
        const TRow& r = rows_[i];
        ops[i] = r.Op->currentIndex();
        entries[i].Text = platform::ToUtf8(r.Text->text());
        entries[i].YesNo = r.YesNo->currentIndex();
        entries[i].Date = DateFromTyped(platform::ToUtf8(r.Date->text()));
    }
    const TCondFault fault = StoreConds(search_.Conds, ops, entries);
    if (fault.Check == ccBadOp)
        ShowErrMsg(TranslateMsg("Неверная операция в условии номер ") + IntStr(fault.Row));
    else if (fault.Check == ccBadValue)
        ShowErrMsg(TranslateMsg("Неверное значение в условии номер ") + IntStr(fault.Row));
    else
        done(mrOk);
}

void TForm8::BitBtn2Click()
{
    done(mrCancel);
}

// Empties the conditions and the controls, and turns find-next off because its results belong to
// the conditions just cleared; the dialog stays open.
void TForm8::BitBtn3Click()
{
    InitCondArr(search_.Conds);
    NullCond();
    search_.FindNextEnabled = false;
}

}  // namespace dovev
