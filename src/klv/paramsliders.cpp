/*
 * Builds one row per live value of the system: a label, a value field, and a slider between two
 * range-end fields. The rows are laid out two grid lines each and chained in tab order. Each row
 * keeps its own value and range, separate from the widgets. ShowRow copies both onto the widgets
 * with showing_ set, so the slider's own signal doesn't feed back as a user move. User edits
 * change a row and emit ValuesChanged. ApplyTo and ShowValues move values between the rows and a
 * system, and file_ holds the file's values for reset and save.
 */
#include "klv/paramsliders.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "klv/klvpanel.h"
#include "localisation/translate.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

using platform::ToQString;
using platform::ToUtf8;

// Fixed width in pixels of each range-end field.
constexpr int EndFieldWidth = 58;

// The wheel scrolls the panel: a slider that took it on its way past would change a value
// nobody meant to touch. A slider with the focus (chosen by click or Tab) takes the wheel.
class TPanelSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (hasFocus())
            QSlider::wheelEvent(event);
        else
            event->ignore();
    }
};

std::string ObjectName(const char* kind, const TLiveValue& value)
{
    // The kind and the value's name joined into an object name: for a value named "C3", "Slider"
    // gives "SliderC3", one per row and kind.
    return kind + value.Name();
}

template <typename T, typename... Args>
T* MakeRowControl(const char* kind, const TLiveValue& value, Args&&... args)
{
    const std::string name = ObjectName(kind, value);
    return MakeNamed<T>(name.c_str(), std::forward<Args>(args)...);
}

bool ReadField(const QLineEdit* edit, double& value)
{
    // Text that parses to infinity or NaN counts as unreadable.
    return StrToReal(TrimStr(ToUtf8(edit->text())), value) && std::isfinite(value);
}

}  // namespace

TParamSliders::TParamSliders(const TDynSys& sys, const std::string& fileName, QWidget* parent)
    : QGroupBox("Ползунки", parent), file_(sys), fileName_(fileName), values_(LiveValues(sys))
{
    setObjectName("ParamSliders");
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setColumnStretch(1, 1);
    // Rows are indexed like values_, which lets ApplyTo and the handlers pair them by position.
    rows_.resize(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const TLiveValue& value = values_[i];
        TRow& row = rows_[i];
        row.Value = value.Of(sys);
        row.Range = DefaultRange(row.Value);
        auto* label = MakeRowControl<QLabel>(
            "SliderLabel", value,
            ToQString(value.Name() + (value.Kind == TLiveValue::lvInitial ? "(X0)" : "")), this);
        row.Edit = MakeRowControl<QLineEdit>("SliderValue", value, this);
        row.Slider = MakeRowControl<TPanelSlider>("Slider", value, Qt::Horizontal, this);
        row.Slider->setRange(0, SliderSteps);
        row.Slider->setSingleStep(1);
        // A page step moves one twentieth of the range.
        row.Slider->setPageStep(SliderSteps / 20);
        // StrongFocus lets click and Tab give the slider focus, which is what TPanelSlider
        // requires before it takes the wheel.
        row.Slider->setFocusPolicy(Qt::StrongFocus);
        row.LoEdit = MakeRowControl<QLineEdit>("SliderLo", value, this);
        row.HiEdit = MakeRowControl<QLineEdit>("SliderHi", value, this);
        row.LoEdit->setFixedWidth(EndFieldWidth);
        row.HiEdit->setFixedWidth(EndFieldWidth);
        label->setBuddy(row.Edit);
        // Each value takes two grid rows: label and value field on row 2i, with the field over
        // columns 1 and 2, then the range ends and the slider on row 2i+1.
        const int at = int(2 * i);
        grid->addWidget(label, at, 0);
        grid->addWidget(row.Edit, at, 1, 1, 2);
        grid->addWidget(row.LoEdit, at + 1, 0);
        grid->addWidget(row.Slider, at + 1, 1);
        grid->addWidget(row.HiEdit, at + 1, 2);
        // Tab goes value, left end, slider, right end, then the next value.
        connect(row.Slider, &QSlider::valueChanged, this,
                Guarded([this, i](int position) { SliderMoved(i, position); }));
        connect(row.Edit, &QLineEdit::editingFinished, this, Guarded([this, i] { ValueTyped(i); }));
        connect(row.LoEdit, &QLineEdit::editingFinished, this,
                Guarded([this, i] { RangeTyped(i); }));
        connect(row.HiEdit, &QLineEdit::editingFinished, this,
                Guarded([this, i] { RangeTyped(i); }));
        ShowRow(row);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Links the previous row's right end to this row's value field, so Tab runs through the
        // rows in order.
        QWidget* previous = i == 0 ? nullptr : rows_[i - 1].HiEdit;
        if (previous != nullptr)
            setTabOrder(previous, rows_[i].Edit);
        setTabOrder(rows_[i].Edit, rows_[i].LoEdit);
        setTabOrder(rows_[i].LoEdit, rows_[i].Slider);
        setTabOrder(rows_[i].Slider, rows_[i].HiEdit);
    }
    column->addLayout(grid);

    ErrorLabel = MakeNamed<QLabel>("SliderErrorLabel", this);
    ErrorLabel->setWordWrap(true);
    ErrorLabel->setStyleSheet("color: #b00000");
    ErrorLabel->hide();
    column->addWidget(ErrorLabel);

    auto* reset = MakeCaptioned<QPushButton>("ResetValuesButton", "Сбросить");
    auto* save = MakeCaptioned<QPushButton>("SaveValuesButton", "В файл...");
    connect(reset, &QPushButton::clicked, this, Guarded([this] { ResetClick(); }));
    connect(save, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset);
    buttons->addWidget(save);
    column->addLayout(buttons);
    // With nothing to slide, the group box stays hidden.
    if (values_.empty())
        hide();
}

void TParamSliders::ApplyTo(TDynSys& sys) const
{
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i].Of(sys) = rows_[i].Value;
}

void TParamSliders::ShowValues(const TDynSys& sys)
{
    for (std::size_t i = 0; i < values_.size(); ++i) {
        TRow& row = rows_[i];
        row.Value = values_[i].Of(sys);
        // Only the range is fitted to the new value; nothing is emitted, because the panel's table
        // is where the values came from.
        row.Range = RangeHolding(row.Range, row.Value);
        ShowRow(row);
    }
}

void TParamSliders::ShowRow(TRow& row)
{
    // Set while the widgets are filled: setValue emits valueChanged, and without the flag
    // SliderMoved would replace the value with the slider's position on its step grid and emit
    // ValuesChanged.
    showing_ = true;
    row.Edit->setText(ToQString(PanelNumber(row.Value)));
    row.LoEdit->setText(ToQString(PanelNumber(row.Range.Lo)));
    row.HiEdit->setText(ToQString(PanelNumber(row.Range.Hi)));
    // The slider shows where the value lies on the range; the stored value keeps its full
    // precision.
    row.Slider->setValue(SliderPosition(row.Range, row.Value));
    showing_ = false;
}

void TParamSliders::ShowError(const std::string& text)
{
    ErrorLabel->setText(ToQString(text));
    ErrorLabel->setVisible(!text.empty());
}

void TParamSliders::SliderMoved(std::size_t i, int position)
{
    if (showing_)
        return;
    TRow& row = rows_[i];
    // A slider move sets the value from the position within the range; the range stays as it is.
    row.Value = SliderValue(row.Range, position);
    showing_ = true;
    row.Edit->setText(ToQString(PanelNumber(row.Value)));
    showing_ = false;
    ShowError("");
    emit ValuesChanged();
}

void TParamSliders::ValueTyped(std::size_t i)
{
    TRow& row = rows_[i];
    double value = 0;
    if (!ReadField(row.Edit, value)) {
        ShowError(TranslateMsg("Неверное число") + ": " + values_[i].Name() + " = \"" +
                  ToUtf8(row.Edit->text()) + "\"");
        // Refills the fields from the row, so the bad text is replaced by the last good value.
        ShowRow(row);
        return;
    }
    ShowError("");
    // editingFinished also fires when focus leaves the field, so passing through an unchanged
    // value returns here without making the window integrate again.
    if (value == row.Value)
        return;
    row.Value = value;
    row.Range = RangeHolding(row.Range, value);
    ShowRow(row);
    emit ValuesChanged();
}

void TParamSliders::RangeTyped(std::size_t i)
{
    TRow& row = rows_[i];
    double lo = 0, hi = 0;
    // Both ends must read as numbers and MakeRange must accept them; otherwise both fields get
    // their old ends back.
    const std::optional<TSliderRange> range =
        ReadField(row.LoEdit, lo) && ReadField(row.HiEdit, hi) ? MakeRange(lo, hi) : std::nullopt;
    if (!range) {
        ShowError(TranslateMsg("Неверный диапазон") + ": " + values_[i].Name() + " \"" +
                  ToUtf8(row.LoEdit->text()) + "\" ... \"" + ToUtf8(row.HiEdit->text()) + "\"");
        ShowRow(row);
        return;
    }
    ShowError("");
    // The value stays; the slider only moves to where it lies on the new range.
    row.Range = *range;
    ShowRow(row);
}

void TParamSliders::ResetClick()
{
    for (std::size_t i = 0; i < values_.size(); ++i) {
        TRow& row = rows_[i];
        // Values come from file_, which holds what was last read from or written to the file.
        row.Value = values_[i].Of(file_);
        row.Range = DefaultRange(row.Value);
        ShowRow(row);
    }
    ShowError("");
    emit ValuesChanged();
}

void TParamSliders::SaveClick()
{
    // The file name, with EQN as the default extension, is used only in the messages.
    const std::string name = NameOfPath(DefaultExt(fileName_, "EQN"));
    TDynSys shown = file_;
    ApplyTo(shown);
    // Refused before the question: a yes would only be answered with the refusal.
    if (const std::string refusal = UnstorableMessage(shown, values_); !refusal.empty()) {
        ShowErrMsg(refusal);
        return;
    }
    if (!AskYesNoText(TranslateMsg("Записать начальные значения и параметры в файл") + " " + name +
                          "?",
                      mrNo))
        return;
    // Passed to SaveLiveValues and called when the file has to be rewritten in other lines too, so
    // the user can still decline.
    const auto rewrite = [] {
        return AskYesNo("Файл не в обычном виде: изменятся и другие строки. Записать?", mrNo);
    };
    std::string error;
    if (!SaveLiveValues(fileName_, shown, values_, error, rewrite)) {
        // An empty error gives no message box.
        if (!error.empty())
            ShowErrMsg(error);
        return;
    }
    file_ = shown;  // a reset now returns to what the file holds
    emit Notice(ToQString(TranslateMsg("Значения записаны в файл") + " " + name));
}

}  // namespace dovev
