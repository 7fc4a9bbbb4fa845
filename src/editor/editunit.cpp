/*
 * Implements TForm2, the modal system editor over a TDynSys record that it holds by reference. The
 * constructor builds the controls, lays them out, connects the signals and grid callbacks, and
 * installs itself as the event filter of the fields and buttons. FormActivate then fills the
 * title, equation grid, interval, initial values, parameters and notes from the record. Edits
 * reach the record as each one ends (a field losing focus, a grid cell being validated, or the
 * separate area being saved) through the editlogic functions, which also set Modified. The
 * separate-editing mode locks the grid, the other tabs and the closing buttons until its own save
 * or cancel button is pressed. Saving walks the SaveSteps checks and closes with mrOk; cancelling,
 * or Escape through reject, asks before throwing away a modified record.
 */
#include "editor/editunit.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>
#include <vector>

#include "editor/editlogic.h"
#include "editor/stringgrid.h"
#include "localisation/qtranslate.h"
#include "localisation/translate.h"
#include "platform/codepage866.h"
#include "platform/qtext.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

// One grid row for each possible equation, whatever the record's EqCount.
constexpr int EqGridRows = MaxEquations;
// A limit in characters, while the record holds 255 bytes; a longer UTF-8 text is stopped later by
// the length check of SaveSteps.
constexpr int MemoMaxChars = 255;
constexpr int NotesMaxChars = 2550;
constexpr int TitleMaxChars = 80;
constexpr int RealFieldMaxChars = 25;
constexpr int RowHeight = 22;

// The two marker pictures, 23 x 21, drawn here so that they need no files. Only their left
// part shows in the narrow marker columns, so the sign sits there.
QPixmap MarkerPicture(bool invalid)
{
    QPixmap picture(23, 21);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The invalid picture is a red disc with a white "?"; the other is a small green dot, used for
    // parameters in use.
    if (invalid) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(0.5, 3.5, 12, 12));
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0.5, 3.5, 12, 12), Qt::AlignCenter, "?");
    } else {
        p.setPen(QPen(QColor(20, 110, 40), 1.2));
        p.setBrush(QColor(60, 170, 80));
        p.drawEllipse(QRectF(2.5, 6.5, 7, 7));
    }
    return picture;
}

void SetColumnBold(TStringGrid* grid, int column, bool bold, const QColor& color = QColor())
{
    // Every row must already have an item in `column`; the fill methods call SetCell on each row
    // before this.
    for (int row = 0; row < grid->rowCount(); ++row) {
        QTableWidgetItem* item = grid->item(row, column);
        QFont font = grid->font();
        font.setBold(bold);
        item->setFont(font);
        // The default colour is invalid, so the foreground is left as it was unless a colour is
        // passed.
        if (color.isValid())
            item->setForeground(color);
    }
}

std::vector<std::string> LinesOf(const QPlainTextEdit* memo)
{
    std::vector<std::string> lines;
    // Splitting keeps empty lines, so blank lines reach StoreNotes, which skips them.
    for (const QString& line : memo->toPlainText().split('\n'))
        lines.push_back(ToUtf8(line));
    return lines;
}

// Cuts a multi-line edit to `limit` characters, as a one-line edit's maximum length would.
void KeepAtMost(QPlainTextEdit* memo, int limit)
{
    const QString text = memo->toPlainText();
    if (text.size() <= limit)
        return;
    // setPlainText fires textChanged again; the nested call returns at once because the text now
    // fits.
    memo->setPlainText(text.left(limit));
    memo->moveCursor(QTextCursor::End);
}

// The characters of `text` before the checker's 1-based byte position: where the user sees
// the offending character, since a position counts bytes of the UTF-8 text.
int CharsBefore(const std::string& text, int position)
{
    // A position below 1 counts as 0 bytes, and bytes past the end are clamped. In "ёa+", position
    // 3 leaves the 2 bytes of "ё", that is 1 character, so the index points at "a".
    const std::size_t bytes = position < 1 ? 0 : std::size_t(position - 1);
    return int(ToQString(std::string_view(text).substr(0, std::min(bytes, text.size()))).size());
}

// The checker's word on a right-hand side, translated: what it expected and the character
// where it stopped; empty when the right-hand side is empty or passes.
std::string EqProblemText(const std::string& eq)
{
    const TEqProblem problem = EqProblem(eq);
    if (problem.Code == ExprOk)
        return {};
    // The +1 turns the character count back into a 1-based position for the message.
    return ExprErrorMessage(problem.Code, CharsBefore(eq, problem.Position) + 1);
}

}  // namespace

TForm2::TForm2(TDynSys& sys, QWidget* parent) : TModalForm(parent), sys_(sys)
{
    setObjectName("Form2");
    setWindowTitle("Редактирование");
    // No title-bar buttons: the window ends through its two buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The controls must exist before LayOut and Connect refer to them.
    CreateControls();
    LayOut();
    // Enter belongs to the fields and grids, never to a default button.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    Connect();
    // Starts outside separate editing: the grid and the closing buttons enabled, BitBtn4 to
    // BitBtn6 and the area disabled.
    SetSeparateEditing(false);
    setFixedSize(591, 466);
}

void TForm2::CreateControls()
{
    Label1 = MakeCaptioned<QLabel>("Label1", "Название");
    Edit1 = MakeNamed<QLineEdit>("Edit1");
    Edit1->setMaxLength(TitleMaxChars);
    Edit1->setToolTip("Укажите краткое описание системы");

    PageControl1 = MakeNamed<QTabWidget>("PageControl1");
    TabSheet1 = MakeNamed<QWidget>("TabSheet1");
    TabSheet2 = MakeNamed<QWidget>("TabSheet2");
    TabSheet3 = MakeNamed<QWidget>("TabSheet3");
    PageControl1->addTab(TabSheet1, "Уравнения системы");
    PageControl1->addTab(TabSheet2, "Начальные условия");
    PageControl1->addTab(TabSheet3, "Параметры (константы)");
    // The equations and parameters pages become the parents of the marker image labels.
    CreateEquationsPage(TabSheet1);
    CreateInitialPage();
    CreateParamsPage(TabSheet3);

    Label3 = MakeCaptioned<QLabel>("Label3", "Примечания");
    Memo2 = MakeNamed<QPlainTextEdit>("Memo2");
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setTabChangesFocus(true);

    // The same hint is put on both closing buttons; HintShown lets it appear only during separate
    // editing, when they are disabled.
    const QString notDuringSeparateEdit = "Завершите редактирование текущего уравнения";
    BitBtn1 = MakeCaptioned<QPushButton>("BitBtn1", "&Запомнить");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn1->setToolTip(notDuringSeparateEdit);
    BitBtn2 = MakeCaptioned<QPushButton>("BitBtn2", "&Отказаться");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn2->setToolTip(notDuringSeparateEdit);
}

void TForm2::CreateEquationsPage(QWidget* page)
{
    // Column 0 is the marker, column 1 the row label, column 2 the right-hand side; only column 2
    // is editable.
    StringGrid1 = MakeNamed<TStringGrid>("StringGrid1", 3);
    StringGrid1->setFont(FixedPitchFont());
    StringGrid1->SetColumnReadOnly(0);
    StringGrid1->SetColumnReadOnly(1);
    StringGrid1->setColumnWidth(0, 14);
    StringGrid1->setColumnWidth(1, 58);
    StringGrid1->setColumnWidth(2, 463);

    BitBtn3 = MakeNamed<QPushButton>("BitBtn3");
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // HintShown shows this hint only outside separate editing.
    BitBtn3->setToolTip("Нажмите для редактирования тек.уравнения в отдельном поле");
    BitBtn6 = MakeNamed<QPushButton>("BitBtn6");
    BitBtn6->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    BitBtn6->setToolTip("Нажмите для проверки правильности выражения");
    StaticText1 = MakeNamed<QLabel>("StaticText1");
    StaticText1->setFrameShape(QFrame::StyledPanel);

    Label2 = MakeNamed<QLabel>("Label2");
    QFont bold = FixedPitchFont();
    bold.setBold(true);
    Label2->setFont(bold);
    Memo1 = MakeNamed<QPlainTextEdit>("Memo1");
    Memo1->setFont(FixedPitchFont());
    Memo1->setTabChangesFocus(true);
    BitBtn4 = MakeCaptioned<QPushButton>("BitBtn4", "&Сохр.");
    BitBtn5 = MakeCaptioned<QPushButton>("BitBtn5", "Отм.");

    // The label stays hidden; StringGrid1DrawCell paints only its pixmap.
    Image1 = MakeNamed<QLabel>("Image1");
    Image1->setParent(page);
    Image1->setPixmap(MarkerPicture(true));
    Image1->hide();
}

void TForm2::CreateInitialPage()
{
    GroupBox1 = MakeCaptioned<QGroupBox>("GroupBox1", "Интервал:");
    Label5 = MakeCaptioned<QLabel>("Label5", "X0=");
    Edit2 = MakeNamed<QLineEdit>("Edit2");
    Label7 = MakeCaptioned<QLabel>("Label7", "X1=");
    Edit3 = MakeNamed<QLineEdit>("Edit3");
    for (QLineEdit* edit : {Edit2, Edit3}) {
        edit->setMaxLength(RealFieldMaxChars);
        edit->setFont(FixedPitchFont());
    }

    // A label column and a value column; FillInitialValues decides the number of rows.
    StringGrid2 = MakeNamed<TStringGrid>("StringGrid2", 2);
    StringGrid2->setFont(FixedPitchFont());
    StringGrid2->SetColumnReadOnly(0);
    StringGrid2->setColumnWidth(0, 88);
    StringGrid2->setColumnWidth(1, 203);
}

void TForm2::CreateParamsPage(QWidget* page)
{
    // Column 0 is the label, column 1 the value, column 2 the in-use marker; only column 1 is
    // editable.
    StringGrid3 = MakeNamed<TStringGrid>("StringGrid3", 3);
    StringGrid3->setFont(FixedPitchFont());
    StringGrid3->SetColumnReadOnly(0);
    StringGrid3->SetColumnReadOnly(2);
    StringGrid3->setColumnWidth(0, 58);
    StringGrid3->setColumnWidth(1, 196);
    StringGrid3->setColumnWidth(2, 14);
    Image2 = MakeNamed<QLabel>("Image2");
    Image2->setParent(page);
    // The green dot that StringGrid3DrawCell paints for a parameter in use.
    Image2->setPixmap(MarkerPicture(false));
    Image2->hide();
}

void TForm2::LayOut()
{
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3})
        grid->verticalHeader()->setDefaultSectionSize(RowHeight);

    auto* page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(4, 4, 4, 4);
    page1->addWidget(StringGrid1, 1);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(BitBtn3);
    checkRow->addWidget(BitBtn6);
    checkRow->addWidget(StaticText1, 1);
    page1->addLayout(checkRow);
    auto* separateRow = new QHBoxLayout;
    separateRow->addWidget(Label2, 0, Qt::AlignTop);
    Memo1->setFixedHeight(48);
    separateRow->addWidget(Memo1, 1);
    auto* keepDrop = new QVBoxLayout;
    keepDrop->setSpacing(2);
    keepDrop->addWidget(BitBtn4);
    keepDrop->addWidget(BitBtn5);
    separateRow->addLayout(keepDrop);
    page1->addLayout(separateRow);

    auto* interval = new QHBoxLayout(GroupBox1);
    interval->addWidget(Label5);
    interval->addWidget(Edit2, 1);
    interval->addSpacing(12);
    interval->addWidget(Label7);
    interval->addWidget(Edit3, 1);
    auto* page2 = new QVBoxLayout(TabSheet2);
    page2->setContentsMargins(4, 4, 4, 4);
    page2->addWidget(GroupBox1);
    page2->addWidget(StringGrid2, 1);

    auto* page3 = new QVBoxLayout(TabSheet3);
    page3->setContentsMargins(4, 4, 4, 4);
    page3->addWidget(StringGrid3, 1);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);  // the title field starts just right of its label
    titleRow->addWidget(Label1);
    titleRow->addWidget(Edit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    Memo2->setFixedHeight(84);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->setSpacing(4);
    form->addLayout(titleRow);
    form->addWidget(PageControl1, 1);
    form->addWidget(Label3);
    form->addWidget(Memo2);
    form->addLayout(buttons);

    // One tab chain runs through the main controls; Edit2, Edit3 and StringGrid2 form their own
    // chain on the second page.
    setTabOrder(Edit1, PageControl1);
    setTabOrder(PageControl1, StringGrid1);
    setTabOrder(StringGrid1, BitBtn3);
    setTabOrder(BitBtn3, BitBtn6);
    setTabOrder(BitBtn6, Memo1);
    setTabOrder(Memo1, BitBtn4);
    setTabOrder(BitBtn4, BitBtn5);
    setTabOrder(BitBtn5, Memo2);
    setTabOrder(Memo2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, StringGrid2);
}

void TForm2::Connect()
{
    connect(Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded([this] { BitBtn4Click(); }));
    connect(BitBtn5, &QPushButton::clicked, this, Guarded([this] { BitBtn5Click(); }));
    connect(BitBtn6, &QPushButton::clicked, this, Guarded([this] { BitBtn6Click(); }));
    connect(Memo1, &QPlainTextEdit::textChanged, this, Guarded([this] { Memo1Change(); }));
    // The notes field is cut back to NotesMaxChars after each change.
    connect(Memo2, &QPlainTextEdit::textChanged, this,
            Guarded([this] { KeepAtMost(Memo2, NotesMaxChars); }));
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            Guarded([this](int row, int, int, int) { ShowEqStatus(row); }));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            Guarded([this](int page) { PageControl1Change(page); }));

    // Each validate handler can rewrite `t`, the cell's new text; CheckRealCell uses it to restore
    // or reformat the cell.
    StringGrid1->OnValidateEntry = [this](int c, int r, const QString& o, QString& t) {
        StringGrid1ValidateEntry(c, r, o, t);
    };
    // The draw handlers return true after painting a marker picture and false for every other
    // cell.
    StringGrid1->OnDrawCell = [this](QPainter* p, const QRect& rect, int c, int r) {
        return StringGrid1DrawCell(p, rect, c, r);
    };
    StringGrid2->OnValidateEntry = [this](int c, int r, const QString& o, QString& t) {
        StringGrid2ValidateEntry(c, r, o, t);
    };
    StringGrid2->OnKeyPress = RealKeyFilter;
    StringGrid3->OnValidateEntry = [this](int c, int r, const QString& o, QString& t) {
        StringGrid3ValidateEntry(c, r, o, t);
    };
    StringGrid3->OnKeyPress = RealKeyFilter;
    StringGrid3->OnDrawCell = [this](QPainter* p, const QRect& rect, int c, int r) {
        return StringGrid3DrawCell(p, rect, c, r);
    };

    // For these widgets the event filter below handles hints, focus entry and exit, and the keys
    // of the interval fields.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Memo2, BitBtn1, BitBtn2,
                                                      BitBtn3, BitBtn6})
        w->installEventFilter(this);
}

void TForm2::FormActivate()
{
    setWindowTitle(ToQString(editorCaption_));
    Edit1->setText(ToQString(platform::OemToUtf8(sys_.Title)));
    // Sets titleHintShown_ for the loaded title directly, rather than relying on a text-change
    // signal.
    Edit1Change();
    FillEquations();
    // Leaves separate editing, which also empties the area left over from a previous showing.
    SetSeparateEditing(false);
    QStringList notes;
    for (const Str255& note : sys_.Notes)
        notes << ToQString(platform::OemToUtf8(note));
    Memo2->setPlainText(notes.join('\n'));
    Edit2->setText(ToQString(EditorRealText(sys_.X0)));
    Edit3->setText(ToQString(EditorRealText(sys_.X1)));
    // The initial-value rows follow the record's EqCount; turning to that tab later rebuilds them
    // from the grid's last filled equation.
    FillInitialValues(sys_.EqCount);
    FillParams();
    // The guard keeps PageControl1Change from finishing a grid edit or refilling a page while the
    // first tab is selected here.
    turningPage_ = true;
    PageControl1->setCurrentIndex(0);
    turningPage_ = false;
    StringGrid1->setFocus();
    StringGrid1->setCurrentCell(0, 2);
    // Called directly, because setting the current cell here need not count as a change of row.
    ShowEqStatus(0);
}

void TForm2::FillEquations()
{
    // Every row is filled, up to MaxEquations, whatever the record's EqCount.
    StringGrid1->SetRowCount(EqGridRows);
    for (int i = 1; i <= EqGridRows; ++i) {
        const std::string eq = sys_.Eq[std::size_t(i)].str();
        StringGrid1->SetCell(1, i - 1, ToQString(EqRowLabel(i)));
        StringGrid1->SetCell(2, i - 1, ToQString(eq));
        MarkEq(i - 1, eq);
    }
    // The marker column is bold red and the labels are bold.
    SetColumnBold(StringGrid1, 0, true, Qt::red);
    SetColumnBold(StringGrid1, 1, true);
}

void TForm2::MarkEq(int row, const std::string& eq)
{
    // Column 0 holds " " or "?"; StringGrid1DrawCell replaces "?" with the picture.
    StringGrid1->SetCell(0, row, ToQString(EqMarker(eq)));
    // The "?" says why on its own, and so does the status area while the row is current.
    const QString why = ToQString(EqProblemText(eq));
    StringGrid1->item(row, 0)->setToolTip(why);
    // The status area follows only the current row.
    if (row == StringGrid1->currentRow())
        ShowEqStatus(row);
}

void TForm2::ShowEqStatus(int row)
{
    if (separateEditing_ || row < 0)
        return;  // the area reports the check of the separate field then
    // The status text is the tooltip that MarkEq set, empty for a row that passes.
    StaticText1->setText(StringGrid1->item(row, 0)->toolTip());
}

void TForm2::FillInitialValues(int rows)
{
    // Emptied first, so that the rows shown are rebuilt from the record for the new count.
    StringGrid2->setRowCount(0);
    StringGrid2->SetRowCount(rows);
    for (int i = 1; i <= rows; ++i) {
        StringGrid2->SetCell(0, i - 1, ToQString(InitialRowLabel(i)));
        // Y0 is indexed from 1, so grid row i - 1 shows Y0[i].
        StringGrid2->SetCell(1, i - 1, ToQString(EditorRealText(sys_.Y0[std::size_t(i)])));
    }
    SetColumnBold(StringGrid2, 0, true);
}

void TForm2::FillParams()
{
    StringGrid3->SetRowCount(MaxParams);
    for (int i = 1; i <= MaxParams; ++i) {
        StringGrid3->SetCell(0, i - 1, ToQString(ParamRowLabel(i)));
        StringGrid3->SetCell(1, i - 1, ToQString(EditorRealText(sys_.C[std::size_t(i)])));
    }
    SetColumnBold(StringGrid3, 0, true);
}

void TForm2::SetSeparateEditing(bool on)
{
    separateEditing_ = on;
    StringGrid1->setEnabled(!on);
    BitBtn1->setEnabled(!on);
    BitBtn2->setEnabled(!on);
    BitBtn3->setEnabled(!on);
    BitBtn4->setEnabled(on);
    BitBtn5->setEnabled(on);
    BitBtn6->setEnabled(on);
    // Hiding tabs 1 and 2 keeps the page from changing while one right-hand side is being edited.
    PageControl1->setTabVisible(1, !on);
    PageControl1->setTabVisible(2, !on);
    Memo1->setEnabled(on);
    // Leaving clears the area and its label; entering keeps the text and label that BitBtn3Click
    // set first.
    if (!on) {
        Label2->clear();
        Memo1->clear();
    }
}

bool TForm2::HintShown(const QObject* control) const
{
    // The title hint appears only while the title is blank; BitBtn3's only outside separate
    // editing; the closing and check buttons' only during it; the hints of all other controls
    // always.
    if (control == Edit1)
        return titleHintShown_;
    if (control == BitBtn3)
        return !separateEditing_;
    if (control == BitBtn1 || control == BitBtn2 || control == BitBtn6)
        return separateEditing_;
    return true;
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    GuardedCall([&] {
        switch (event->type()) {
        case QEvent::ToolTip:
            // A hint that is not allowed is hidden and the event is consumed.
            if (!HintShown(watched)) {
                QToolTip::hideText();
                handled = true;
            }
            break;
        case QEvent::FocusIn:
            if (!FocusMovedForReal(event))
                break;
            // Entry records the text, so that exit stores only a text that changed.
            if (watched == Edit2 || watched == Edit3)
                EditIntervalEnter(static_cast<QLineEdit*>(watched));
            else if (watched == Edit1)
                enteredText_ = Edit1->text();
            else if (watched == Memo2)
                Memo2Enter();
            break;
        case QEvent::FocusOut:
            if (!FocusMovedForReal(event))
                break;
            if (watched == Edit2 || watched == Edit3)
                EditIntervalExit(static_cast<QLineEdit*>(watched));
            else if (watched == Edit1)
                Edit1Exit();
            else if (watched == Memo2)
                Memo2Exit();
            break;
        case QEvent::KeyPress:
            // In an interval field, Enter stores the value and moves on instead of reaching a
            // button; any other key that RealKeyFilter refuses is swallowed.
            if (watched == Edit2 || watched == Edit3) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    EditIntervalKeyPress(static_cast<QLineEdit*>(watched));
                    handled = true;
                } else if (!TypedKeyAllowed(key->text(), RealKeyFilter)) {
                    handled = true;
                }
            }
            break;
        default:
            break;
        }
    });
    // A handled event stops here; the rest go on to the base class.
    return handled || TModalForm::eventFilter(watched, event);
}

void TForm2::Edit1Change()
{
    // The title hint shows while the title is blank after trimming.
    titleHintShown_ = TrimStr(ToUtf8(Edit1->text())).empty();
}

void TForm2::Edit1Exit()
{
    // A text left as it was is not stored again, so that its bytes stay exactly as read.
    if (Edit1->text() == enteredText_)
        return;
    StoreTitle(sys_, ToUtf8(Edit1->text()));
    enteredText_ = Edit1->text();
}

void TForm2::StringGrid1ValidateEntry(int column, int row, const QString&, QString& text)
{
    if (column != 2)
        return;
    // Grid rows count from 0 and right-hand sides from 1, hence the row + 1.
    StoreEq(sys_, row + 1, ToUtf8(text));
    MarkEq(row, ToUtf8(text));
}

bool TForm2::StringGrid1DrawCell(QPainter* painter, const QRect& rect, int column, int row)
{
    // Only marker cells that hold "?" are painted here.
    if (column != 0 || StringGrid1->Cell(0, row) != "?")
        return false;
    painter->fillRect(rect, StringGrid1->palette().base());
    // Offset by one pixel into the cell; the existing note explains why only the left part of the
    // picture shows.
    painter->drawPixmap(rect.topLeft() + QPoint(1, 1), Image1->pixmap());
    return true;
}

bool TForm2::StringGrid3DrawCell(QPainter* painter, const QRect& rect, int column, int row)
{
    if (column != 2 || StringGrid3->Cell(2, row) != ".")
        return false;
    painter->fillRect(rect, StringGrid3->palette().base());
    painter->drawPixmap(rect.topLeft() + QPoint(1, 1), Image2->pixmap());
    return true;
}

void TForm2::BitBtn3Click()
{
    // A cell edit in progress is ended first, so that the area starts from the text as typed.
    StringGrid1->FinishEdit();
    // currentRow is -1 with no current cell; row 0 is used then.
    const int row = std::max(StringGrid1->currentRow(), 0);
    Memo1->setPlainText(StringGrid1->Cell(2, row));
    Label2->setText(StringGrid1->Cell(1, row));
    SetSeparateEditing(true);
    Memo1->setFocus();
    // The caret is placed at the end of the copied text.
    Memo1->moveCursor(QTextCursor::End);
}

void TForm2::BitBtn4Click()
{
    const int row = std::max(StringGrid1->currentRow(), 0);
    // One right-hand side is one line of the file: a line break typed or pasted into the
    // area becomes a blank.
    const QString text = Memo1->toPlainText().replace('\n', ' ');
    // The grid cell, the record and the marker are all updated from this same text.
    StringGrid1->SetCell(2, row, text);
    SetSeparateEditing(false);
    StoreEq(sys_, row + 1, ToUtf8(text));
    MarkEq(row, ToUtf8(text));
    StringGrid1->setFocus();
}

void TForm2::BitBtn5Click()
{
    // Drops the area's text; the grid cell and the record stay unchanged. The status area then
    // shows the row's own check again, now that separate editing is off.
    SetSeparateEditing(false);
    ShowEqStatus(StringGrid1->currentRow());
    StringGrid1->setFocus();
}

void TForm2::BitBtn6Click()
{
    const std::string text = ToUtf8(Memo1->toPlainText());
    // A blank text is not checked; the status area says so.
    std::string result = "выражение не задано";
    TExprResult checked;
    if (!TrimStr(text).empty()) {
        // The same variable table as the grid markers, so the button and the "?" always agree.
        checked = CheckExpr(text, StandardVarTable(MaxEquations));
        FreeExprTree(checked.Tree);
        result = ExprErrorText(checked.Code);
    }
    StaticText1->setText(Tr(result));
    if (checked.Code == ExprOk)
        return;
    // Just before the offending character.
    const int index = CharsBefore(text, checked.Position);
    QTextCursor cursor = Memo1->textCursor();
    // Clamped, so the caret cannot go past the end of the text.
    cursor.setPosition(std::min(index, int(Memo1->toPlainText().size())));
    Memo1->setTextCursor(cursor);
    Memo1->setFocus();
}

void TForm2::Memo1Change()
{
    // Each change keeps the area within MemoMaxChars characters and clears a check result that no
    // longer matches the text.
    KeepAtMost(Memo1, MemoMaxChars);
    StaticText1->clear();
}

void TForm2::EditIntervalEnter(QLineEdit* edit)
{
    enteredText_ = edit->text();
    // The tab is recorded so that a refused value can bring the user back to it.
    enteredPage_ = PageControl1->currentIndex();
}

void TForm2::EditIntervalExit(QLineEdit* edit)
{
    // Re-reading a text left as it was could only lose digits that it does not show.
    if (edit->text() == enteredText_)
        return;
    // Edit2 stores into X0 and Edit3 into X1.
    StoreIntervalValue(edit, edit == Edit2 ? sys_.X0 : sys_.X1);
}

bool TForm2::StoreIntervalValue(QLineEdit* edit, double& field)
{
    const TTypedReal typed = ReadTypedReal(ToUtf8(edit->text()));
    // A refused number restores the text from entry, turns back to the entry tab if needed, and
    // keeps the focus in the field.
    if (!typed.Valid) {
        ShowErrMsg("Неверное вещественное число");
        edit->setText(enteredText_);
        if (PageControl1->currentIndex() != enteredPage_)
            PageControl1->setCurrentIndex(enteredPage_);
        edit->setFocus();
        return false;
    }
    StoreReal(sys_, field, typed);
    // The field shows the reformatted value; updating enteredText_ keeps a later exit from storing
    // it again.
    edit->setText(ToQString(typed.Shown));
    enteredText_ = edit->text();
    return true;
}

void TForm2::EditIntervalKeyPress(QLineEdit* edit)
{
    // An unchanged text skips storing but still moves the focus on; a refused one keeps the focus
    // where it is.
    if (edit->text() != enteredText_ &&
        !StoreIntervalValue(edit, edit == Edit2 ? sys_.X0 : sys_.X1))
        return;
    // Enter moves from Edit2 to Edit3, then from Edit3 to the initial-value grid.
    if (edit == Edit2)
        Edit3->setFocus();
    else
        StringGrid2->setFocus();
}

bool TForm2::CheckRealCell(double& field, const QString& oldText, QString& text)
{
    const TTypedReal typed = ReadTypedReal(ToUtf8(text));
    if (!typed.Valid) {
        ShowErrMsg("Неверное вещественное значение");
        // The cell takes back its old text; the record is left unchanged.
        text = oldText;
        return false;
    }
    text = ToQString(typed.Shown);
    StoreReal(sys_, field, typed);
    return true;
}

void TForm2::StringGrid2ValidateEntry(int column, int row, const QString& oldText, QString& text)
{
    if (column == 1)
        CheckRealCell(sys_.Y0[std::size_t(row + 1)], oldText, text);
}

void TForm2::StringGrid3ValidateEntry(int column, int row, const QString& oldText, QString& text)
{
    if (column == 1)
        CheckRealCell(sys_.C[std::size_t(row + 1)], oldText, text);
}

void TForm2::PageControl1Change(int page)
{
    // A page change made by this form itself is ignored.
    if (turningPage_)
        return;
    // The right-hand side being typed counts as entered.
    StringGrid1->FinishEdit();
    std::vector<std::string> eqs;
    for (int row = 0; row < StringGrid1->rowCount(); ++row)
        eqs.push_back(ToUtf8(StringGrid1->Cell(2, row)));
    // n is the number of the last non-empty grid row, so gaps count: with rows 1 and 3 filled, n
    // is 3.
    const int n = LastFilledEq(eqs);
    if (page == 1) {
        // The initial-conditions tab is refused without equations; turning back runs under the
        // guard so that this handler does not run again.
        if (n == 0) {
            turningPage_ = true;
            PageControl1->setCurrentIndex(0);
            turningPage_ = false;
            ShowErrMsg("Не заданы уравнения системы");
            return;
        }
        // The values come from the record's Y0, so a value entered for a row no longer shown is
        // kept in the record.
        FillInitialValues(n);
    } else if (page == 2) {
        // The in-use markers come from the record's equations 1..n, not from the grid's text.
        const std::array<bool, MaxParams> used = ParamsInUse(sys_, n);
        for (int i = 0; i < MaxParams; ++i)
            StringGrid3->SetCell(2, i, used[std::size_t(i)] ? "." : " ");
    }
}

void TForm2::Memo2Enter()
{
    notesAtEntry_ = Memo2->toPlainText();
}

void TForm2::Memo2Exit()
{
    if (Memo2->toPlainText() == notesAtEntry_)
        return;
    const std::vector<std::string> lines = LinesOf(Memo2);
    // Only a warning: StoreNotes drops the extra lines in any case.
    if (FilledNoteLines(lines) > MaxNotes)
        ShowWarnMsg(TranslateMsg("Слишком много строк в примечании (>") + IntStr(MaxNotes) + ")" +
                    TranslateMsg(", лишние сохранены не будут!"));
    StoreNotes(sys_, lines);
    // The stored text becomes the new baseline, so leaving again without a change does nothing.
    notesAtEntry_ = Memo2->toPlainText();
}

void TForm2::BitBtn1Click()
{
    // Any cell edit in progress is ended in all three grids, so the last typed values reach the
    // record before the checks.
    for (TStringGrid* grid : {StringGrid1, StringGrid2, StringGrid3})
        grid->FinishEdit();
    std::vector<std::string> eqTexts;
    // The texts come from the grid, which can hold more than the record's 255 bytes, so SaveSteps
    // can stop on an overlong one.
    for (int row = 0; row < EqGridRows; ++row)
        eqTexts.push_back(ToUtf8(StringGrid1->Cell(2, row)));
    for (const TSaveStep& step : SaveSteps(sys_, eqTexts)) {
        std::string text = TranslateMsg(step.Piece) + step.Tail;
        if (step.Kind == TSaveStep::skQuestion) {
            // Yes writes a faulty system: No is the default. The question names the first
            // right-hand side the checker refuses and why, so that it can be mended.
            if (step.Eq > 0) {
                const std::string eq = sys_.Eq[std::size_t(step.Eq)].str();
                // Adds the row label, the stored right-hand side and the checker's reason: for row
                // 2, a line "Y2' = ..." followed by the message.
                text += "\n" + EqRowLabel(step.Eq) + " " + eq + "\n" + EqProblemText(eq);
            }
            if (!AskYesNoText(text, mrNo))
                return;
            continue;
        }
        ShowErrMsg(text);
        // An error box either goes on to the next step or, for skErrorStop, keeps the window open.
        if (step.Kind == TSaveStep::skErrorStop)
            return;
    }
    // Reached only when every step was passed or answered Yes.
    done(mrOk);
}

void TForm2::BitBtn2Click()
{
    // Yes throws the user's edits away: No is the default.
    if (sys_.Modified && !AskYesNo("Отказаться от изменений?", mrNo))
        return;
    // The record has been edited in place; the caller's mrCancel handling decides what becomes of
    // those changes.
    done(mrCancel);
}

void TForm2::reject()
{
    if (!BitBtn2->isEnabled())
        return;  // one right-hand side is being edited in the separate area
    // As a click on the button would, the focus leaves the field first, which stores it.
    BitBtn2->setFocus(Qt::OtherFocusReason);
    // Escape thus follows the same confirmation path as a click on the discard button.
    BitBtn2Click();
}

}  // namespace dovev
