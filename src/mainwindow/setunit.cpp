/*
 * Builds the settings dialog and moves the main window's graph settings and the settings-file flag
 * between it and its controls. The constructor creates the graph group and the general group, and
 * LayOut then places them with the Save and Cancel buttons below. FormActivate fills every control
 * from grf_ and settingsFile_. BitBtn1Click writes the control values back into those shared
 * objects and ends the dialog with mrOk. Cancel only rejects, so nothing is written, except the
 * defaults that BitBtn2Click puts into grf_ at once.
 */
#include "mainwindow/setunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "graphcfg/grfsettings.h"
#include "mainwindow/icons.h"
#include "platform/qtext.h"
#include "sysdesc/textutil.h"
#include "ui/controls.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

constexpr int LabelGap = 10;   // a label ends this far before its control
constexpr int ColumnGap = 24;  // between the two columns of the graph group
constexpr int ColorBoxWidth = 170;
constexpr int TitleEditWidth = 330;
constexpr int ButtonHeight = 28;
constexpr int ButtonWidth = 130;

QLabel* MakeLabel(const char* name, const char* text)
{
    return MakeCaptioned<QLabel>(name, text);
}

QCheckBox* MakeCheck(const char* name, const char* text)
{
    return MakeCaptioned<QCheckBox>(name, text);
}

QComboBox* MakeList(const char* name)
{
    auto* box = MakeNamed<QComboBox>(name);
    box->setEditable(false);  // a drop-down list: only its items can be chosen
    return box;
}

QSpinBox* MakeSpin(const char* name, int low, int high)
{
    auto* spin = MakeNamed<QSpinBox>(name);
    spin->setRange(low, high);
    return spin;
}

QLineEdit* MakeEdit(const char* name)
{
    auto* edit = MakeNamed<QLineEdit>(name);
    edit->setMinimumWidth(TitleEditWidth);
    return edit;
}

// The edit's text as UTF-8, passed through CutUtf8 with MaxTitleBytes before it is stored as a
// title.
std::string TitleOf(const QLineEdit* edit)
{
    return CutUtf8(platform::ToUtf8(edit->text()), MaxTitleBytes);
}

}  // namespace

TForm4::TForm4(TGrfSettings& grf, TSettingsFileState& settingsFile, QSize screenSize,
               QWidget* parent)
    : TModalForm(parent), grf_(grf), settingsFile_(settingsFile), screenSize_(screenSize)
{
    setObjectName("Form4");
    setWindowTitle("Настройка");
    // A fixed dialog: a title bar without system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    CreateGraphGroup();
    CreateGeneralGroup();
    LayOut();
}

void TForm4::CreateGraphGroup()
{
    GroupBox1 = MakeCaptioned<QGroupBox>("GroupBox1", "Параметры окна для графиков");
    Label1 = MakeLabel("Label1", "Размер");
    ComboBox1 = MakeList("ComboBox1");
    BitBtn2 = MakeNamed<QPushButton>("BitBtn2", style()->standardIcon(QStyle::SP_BrowserReload),
                                     QString::fromUtf8("&Значения по умолчанию"));
    // Without auto-default, pressing Enter in a title edit does not reset the settings. BitBtn1
    // keeps its auto-default.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));

    Label2 = MakeLabel("Label2", "Цвет графиков");
    ColorBox1 = MakeList("ColorBox1");
    Label3 = MakeLabel("Label3", "Цвет фона");
    ColorBox2 = MakeList("ColorBox2");
    Label5 = MakeLabel("Label5", "Толщина линий графиков");
    SpinEdit2 = MakeSpin("SpinEdit2", MinLineWidth, MaxLineWidth);
    Label4 = MakeLabel("Label4", "Цвет разметки");
    ColorBox3 = MakeList("ColorBox3");
    Label6 = MakeLabel("Label6", "Задержка при рисов.графиков");
    SpinEdit1 = MakeSpin("SpinEdit1", MinDelay, MaxDelay);
    CheckBox1 = MakeCheck("CheckBox1", "координатная сетка");
    // All three colour lists are filled through GetColors, so a list index is a colour number both
    // when the lists are shown and when they are saved.
    for (QComboBox* colorBox : {ColorBox1, ColorBox2, ColorBox3}) {
        colorBox->setMinimumWidth(ColorBoxWidth);
        GetColors(colorBox);
    }

    Label7 = MakeLabel("Label7", "Заголовки");
    Label8 = MakeLabel("Label8", "главный");
    Edit1 = MakeEdit("Edit1");
    Label9 = MakeLabel("Label9", "по оси X");
    Edit2 = MakeEdit("Edit2");
    Label10 = MakeLabel("Label10", "по оси Y");
    Edit3 = MakeEdit("Edit3");
}

void TForm4::CreateGeneralGroup()
{
    GroupBox2 = MakeCaptioned<QGroupBox>("GroupBox2", "Общие параметры");
    CheckBox2 = MakeCheck("CheckBox2", "использовать параметры окна для графиков");
    CheckBox3 = MakeCheck("CheckBox3", "параметры основного окна по умолчанию при след.запуске");

    BitBtn1 = MakeNamed<QPushButton>("BitBtn1", style()->standardIcon(QStyle::SP_DialogSaveButton),
                                     QString::fromUtf8("&Сохранить"));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    BitBtn3 =
        MakeNamed<QPushButton>("BitBtn3", style()->standardIcon(QStyle::SP_DialogCancelButton),
                               QString::fromUtf8("Отказаться"));
    BitBtn3->setAutoDefault(false);
    // The dialog ends with no copy back, so grf_ and settingsFile_ keep whatever they held,
    // including defaults already set by BitBtn2Click.
    connect(BitBtn3, &QPushButton::clicked, this, &TForm4::reject);
    for (QPushButton* button : {BitBtn1, BitBtn3})
        button->setMinimumSize(ButtonWidth, ButtonHeight);
}

void TForm4::LayOut()
{
    // The graph group: two columns of label and control, the titles below across both.
    // Labels of the right column end LabelGap before their colour boxes and share their left.
    auto* grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(LabelGap);
    // The horizontal spacing of 10 on each side of this empty column plus its minimum of 24 - 2*10
    // = 4 makes the gap between the two columns exactly ColumnGap (10 + 4 + 10 = 24).
    grid->setColumnMinimumWidth(2, ColumnGap - 2 * LabelGap);
    // Any extra width goes into the empty column 2, so each label stays next to its control.
    grid->setColumnStretch(2, 1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    // The button spans columns 3 and 4, which are the right column's label and control, and sits
    // at its right edge.
    grid->addWidget(BitBtn2, 0, 3, 1, 2, Qt::AlignRight);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ColorBox1, 1, 1);
    grid->addWidget(Label3, 1, 3);
    grid->addWidget(ColorBox2, 1, 4);
    grid->addWidget(Label5, 2, 0);
    grid->addWidget(SpinEdit2, 2, 1, Qt::AlignLeft);
    grid->addWidget(Label4, 2, 3);
    grid->addWidget(ColorBox3, 2, 4);
    grid->addWidget(Label6, 3, 0);
    grid->addWidget(SpinEdit1, 3, 1, Qt::AlignLeft);
    grid->addWidget(CheckBox1, 3, 3, 1, 2);
    // Row 4 holds no widget and only keeps a LabelGap-high space above the titles.
    grid->setRowMinimumHeight(4, LabelGap);
    grid->addWidget(Label7, 5, 0, 1, 5);
    const std::pair<QLabel*, QLineEdit*> titles[] = {
        {Label8, Edit1}, {Label9, Edit2}, {Label10, Edit3}};
    int row = 6;
    for (const auto& [label, edit] : titles) {
        // The indent sets the three title labels in under the "Заголовки" heading, which spans all
        // columns.
        label->setIndent(LabelGap);
        grid->addWidget(label, row, 0);
        // Each title edit spans columns 1 to 4, across both columns of the group.
        grid->addWidget(edit, row, 1, 1, 4);
        ++row;
    }

    // The general group: the two check boxes share their left, the longer one centred.
    auto* checks = new QVBoxLayout;
    checks->addWidget(CheckBox2);
    checks->addWidget(CheckBox3);
    auto* general = new QHBoxLayout(GroupBox2);
    general->addStretch(1);
    general->addLayout(checks);
    general->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addSpacing(ColumnGap);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    column->addLayout(buttons);
    // The window takes the size its translated texts need and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm4::GetColors(QComboBox* colorBox)
{
    // Clearing first means a second call on the same list does not add the colours twice.
    colorBox->clear();
    for (const TGrfColor& color : GrfColors)
        colorBox->addItem(SwatchIcon(QColor(color.Red, color.Green, color.Blue)),
                          platform::ToQString(color.Text));
}

void TForm4::FormActivate()
{
    ShowGraphSettings();
    CheckBox2->setChecked(grf_.UseGrfParm);
    CheckBox3->setChecked(!settingsFile_.Keep);
}

void TForm4::ShowGraphSettings()
{
    TGrfSettings& grf = grf_;
    // The call is given grf.GrfMaxMode, which the lines below treat as the largest mode the screen
    // allows.
    CalcMaxGrfMode(screenSize_.width(), screenSize_.height(), grf.GrfMaxMode);
    // Here a mode out of range becomes the largest that fits.
    if (grf.GrfMode <= 0 || grf.GrfMode > grf.GrfMaxMode)
        grf.GrfMode = grf.GrfMaxMode;

    ComboBox1->clear();
    // One entry per mode from 1 to GrfMaxMode, so the entry for mode m sits at index m - 1.
    for (int mode = 1; mode <= grf.GrfMaxMode; ++mode)
        ComboBox1->addItem(platform::ToQString(GrfModeSizeText(mode)));
    // This index is valid because of the clamp above. For example, with GrfMaxMode 3 a stored mode
    // of 5 or 0 becomes 3 and selects index 2.
    ComboBox1->setCurrentIndex(grf.GrfMode - 1);
    ColorBox1->setCurrentIndex(grf.GrfColor);
    ColorBox2->setCurrentIndex(grf.GrfBkColor);
    ColorBox3->setCurrentIndex(grf.GrfFrColor);
    // A spin box clamps a stored value outside its range to the nearer bound, and saving then
    // writes the clamped value back.
    SpinEdit2->setValue(grf.GrfLineWidth);
    SpinEdit1->setValue(grf.GrfDelay);
    CheckBox1->setChecked(grf.GrfGrid);
    Edit1->setText(platform::ToQString(grf.GrfHdrMain));
    Edit2->setText(platform::ToQString(grf.GrfHdrX));
    Edit3->setText(platform::ToQString(grf.GrfHdrY));
}

void TForm4::BitBtn1Click()
{
    TGrfSettings& grf = grf_;
    // This is the reverse of the mapping in ShowGraphSettings: index 0 is mode 1.
    grf.GrfMode = ComboBox1->currentIndex() + 1;
    grf.GrfColor = ColorBox1->currentIndex();
    grf.GrfBkColor = ColorBox2->currentIndex();
    grf.GrfFrColor = ColorBox3->currentIndex();
    grf.GrfLineWidth = SpinEdit2->value();
    grf.GrfDelay = SpinEdit1->value();
    grf.GrfGrid = CheckBox1->isChecked();
    grf.GrfHdrMain = TitleOf(Edit1);
    grf.GrfHdrX = TitleOf(Edit2);
    grf.GrfHdrY = TitleOf(Edit3);
    grf.UseGrfParm = CheckBox2->isChecked();
    // The check box asks for default settings at the next start, so a checked box means the
    // settings file is not kept.
    settingsFile_.Keep = !CheckBox3->isChecked();
    // The result mrOk goes to the caller of exec.
    done(mrOk);
}

void TForm4::BitBtn2Click()
{
    // A "no" leaves both the settings and the controls unchanged.
    if (!AskYesNo("Установить значения по умолчанию для параметров граф.окна?"))
        return;
    // At once on the main window's settings: leaving with "Отказаться" keeps them.
    SetDefaultGrf(grf_, screenSize_.width(), screenSize_.height());
    // The controls are read again from the new defaults, and the mode is clamped to the screen
    // again.
    ShowGraphSettings();
}

}  // namespace dovev
