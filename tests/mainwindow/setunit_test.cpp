/*
 * Tests TForm4, the graph settings window, built over a TGrfSettings, a TSettingsFileState and a
 * fixed 1024x768 screen size. Each test shows the form, works its controls by object name, and
 * checks what reaches the settings after Save, Cancel, Escape or the defaults button, with
 * scripted dialogs answering the confirmation. CalcMaxGrfMode gives the number of window sizes
 * this screen allows, which bounds the size list and clamps a mode that is out of range. The last
 * test loads the English language file, translates a second form, and checks both layouts for
 * overlapping or clipped controls.
 */
#include "mainwindow/setunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "graphcfg/grfsettings.h"
#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "ui/scripteddialogs.h"

namespace {

using namespace dovev;

std::string Text(const QString& text)
{
    return text.toStdString();
}

// The settings window on a state with known, non-default settings.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing language file keeps the texts the tests compare against.
        StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG");
        // maxMode_ comes from the same screen size the form receives, so the expectations follow
        // the form's own limit without a hard-coded count.
        CalcMaxGrfMode(screen_.width(), screen_.height(), maxMode_);
        TGrfSettings& grf = grf_;
        // Every value differs from the defaults, so each expected control value can only come from
        // this state; for example GrfColor is 4 here and 10 after the defaults.
        grf.GrfMode = 1;
        grf.GrfColor = 4;
        grf.GrfBkColor = 7;
        grf.GrfFrColor = 2;
        grf.GrfLineWidth = 3;
        grf.GrfDelay = 42;
        grf.GrfGrid = false;
        grf.GrfHdrMain = "Аттрактор";
        grf.GrfHdrX = "время";
        grf.GrfHdrY = "x(t)";
        grf.UseGrfParm = false;
    }
    // The layout test switches the language to English; resetting it here keeps later tests in the
    // fixture's language.
    void TearDown() override { StartLocalisationFrom(tmp_.path().toStdString() + "/missing.LNG"); }

    template <typename T>
    T* Find(const char* name)
    {
        // A missing control is reported with its object name rather than only as a null pointer.
        T* widget = form_.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void Show()
    {
        form_.show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir tmp_;
    TScriptedDialogs dialogs_;
    TUseDialogSeam seam_{dialogs_};
    TGrfSettings grf_;
    TSettingsFileState file_;
    const QSize screen_{1024, 768};  // room for modes 1 to 3
    // Members are built in declaration order, so grf_, file_ and screen_ exist before the form
    // that refers to them.
    TForm4 form_{grf_, file_, screen_};
    int maxMode_ = 1;
};

TEST_F(SettingsWindowTest, ColourListsHoldTheSixteenColoursWithSwatches)
{
    for (const char* name : {"ColorBox1", "ColorBox2", "ColorBox3"}) {
        QComboBox* box = Find<QComboBox>(name);
        ASSERT_EQ(box->count(), 16) << name;
        EXPECT_FALSE(box->isEditable());
        EXPECT_EQ(Text(box->itemText(0)), "0-черный");
        EXPECT_EQ(Text(box->itemText(10)), "10-салатный");
        EXPECT_EQ(Text(box->itemText(15)), "15-белый");
        const QImage swatch = box->itemIcon(9).pixmap(16, 16).toImage();
        // The swatch is read back at its centre pixel, so each entry must carry a filled icon and
        // not just text.
        EXPECT_EQ(swatch.pixelColor(8, 8), QColor(84, 84, 252)) << name;
    }
    // Asked again, a list is filled afresh, not doubled.
    TForm4::GetColors(Find<QComboBox>("ColorBox2"));
    EXPECT_EQ(Find<QComboBox>("ColorBox2")->count(), 16);
}

TEST_F(SettingsWindowTest, ControlsAsDesigned)
{
    EXPECT_EQ(Text(form_.windowTitle()), "Настройка");
    // With no close button, the ways out are Save, Cancel, the defaults button and Escape.
    EXPECT_FALSE(form_.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(Text(Find<QGroupBox>("GroupBox1")->title()), "Параметры окна для графиков");
    EXPECT_EQ(Text(Find<QGroupBox>("GroupBox2")->title()), "Общие параметры");
    EXPECT_EQ(Find<QSpinBox>("SpinEdit1")->minimum(), 0);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit1")->maximum(), 99);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit2")->minimum(), 1);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit2")->maximum(), 3);
    EXPECT_EQ(Text(Find<QPushButton>("BitBtn1")->text()), "&Сохранить");
    EXPECT_EQ(Text(Find<QPushButton>("BitBtn2")->text()), "&Значения по умолчанию");
    EXPECT_EQ(Text(Find<QPushButton>("BitBtn3")->text()), "Отказаться");
    EXPECT_EQ(Text(Find<QCheckBox>("CheckBox3")->text()),
              "параметры основного окна по умолчанию при след.запуске");
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7",
                             "Label8", "Label9", "Label10"})
        Find<QLabel>(name);
}

TEST_F(SettingsWindowTest, ActivationShowsTheMainWindowsSettings)
{
    // Keep false shows as CheckBox3 checked: the box and the flag are opposites.
    file_.Keep = false;
    Show();
    QComboBox* sizes = Find<QComboBox>("ComboBox1");
    ASSERT_EQ(sizes->count(), maxMode_);
    EXPECT_EQ(Text(sizes->itemText(0)), "640x480");
    // Mode 1 sits at index 0; the size list index is the mode minus one.
    EXPECT_EQ(sizes->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("ColorBox1")->currentIndex(), 4);
    EXPECT_EQ(Find<QComboBox>("ColorBox2")->currentIndex(), 7);
    EXPECT_EQ(Find<QComboBox>("ColorBox3")->currentIndex(), 2);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit2")->value(), 3);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit1")->value(), 42);
    EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(Text(Find<QLineEdit>("Edit1")->text()), "Аттрактор");
    EXPECT_EQ(Text(Find<QLineEdit>("Edit2")->text()), "время");
    EXPECT_EQ(Text(Find<QLineEdit>("Edit3")->text()), "x(t)");
    EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("CheckBox3")->isChecked());
}

TEST_F(SettingsWindowTest, ModeOutOfRangeShowsTheLargestThatFits)
{
    // Showing the form writes the clamped mode back into grf_, not only into the list.
    grf_.GrfMode = 9;
    Show();
    EXPECT_EQ(grf_.GrfMode, maxMode_);
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), maxMode_ - 1);
}

TEST_F(SettingsWindowTest, SaveTakesEveryControl)
{
    Show();
    Find<QComboBox>("ComboBox1")->setCurrentIndex(maxMode_ - 1);
    Find<QComboBox>("ColorBox1")->setCurrentIndex(14);
    Find<QComboBox>("ColorBox2")->setCurrentIndex(1);
    Find<QComboBox>("ColorBox3")->setCurrentIndex(15);
    Find<QSpinBox>("SpinEdit2")->setValue(2);
    Find<QSpinBox>("SpinEdit1")->setValue(5);
    Find<QCheckBox>("CheckBox1")->setChecked(true);
    // 45 two-byte letters make 90 UTF-8 bytes. Save keeps 80 bytes, which is 40 whole letters.
    Find<QLineEdit>("Edit1")->setText(QString(45, QChar(0x0416)));  // 90 bytes of "Ж"
    Find<QLineEdit>("Edit2")->setText("t");
    Find<QLineEdit>("Edit3")->setText("y");
    Find<QCheckBox>("CheckBox2")->setChecked(true);
    Find<QCheckBox>("CheckBox3")->setChecked(true);
    Find<QPushButton>("BitBtn1")->click();

    EXPECT_EQ(form_.result(), mrOk);
    EXPECT_FALSE(form_.isVisible());
    const TGrfSettings& grf = grf_;
    EXPECT_EQ(grf.GrfMode, maxMode_);
    EXPECT_EQ(grf.GrfColor, 14);
    EXPECT_EQ(grf.GrfBkColor, 1);
    EXPECT_EQ(grf.GrfFrColor, 15);
    EXPECT_EQ(grf.GrfLineWidth, 2);
    EXPECT_EQ(grf.GrfDelay, 5);
    EXPECT_TRUE(grf.GrfGrid);
    EXPECT_EQ(grf.GrfHdrMain, Text(QString(40, QChar(0x0416))));  // cut to 80 bytes
    EXPECT_EQ(grf.GrfHdrX, "t");
    EXPECT_EQ(grf.GrfHdrY, "y");
    EXPECT_TRUE(grf.UseGrfParm);
    // CheckBox3 was checked, so Keep is stored as false.
    EXPECT_FALSE(file_.Keep);
    EXPECT_TRUE(dialogs_.Shown.empty());
}

TEST_F(SettingsWindowTest, CancelAndEscapeChangeNothing)
{
    const TGrfSettings before = grf_;
    // Both passes run on the same form: each one shows it again, changes three controls and leaves
    // by a different route.
    for (const bool escape : {false, true}) {
        Show();
        Find<QComboBox>("ColorBox1")->setCurrentIndex(11);
        Find<QLineEdit>("Edit1")->setText("changed");
        Find<QCheckBox>("CheckBox3")->setChecked(true);
        if (escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&form_, &press);
        } else {
            Find<QPushButton>("BitBtn3")->click();
        }
        EXPECT_EQ(form_.result(), mrCancel) << escape;
        EXPECT_FALSE(form_.isVisible());
        EXPECT_EQ(grf_.GrfColor, before.GrfColor);
        EXPECT_EQ(grf_.GrfHdrMain, before.GrfHdrMain);
        // Keep stays true even though CheckBox3 was ticked, because leaving without saving stores
        // nothing.
        EXPECT_TRUE(file_.Keep);
    }
}

TEST_F(SettingsWindowTest, DefaultsAskAndTakeEffectAtOnce)
{
    Show();
    // Answering No first must leave both the settings and the controls as they were.
    dialogs_.AnswerNext(mrNo);
    Find<QPushButton>("BitBtn2")->click();
    ASSERT_EQ(dialogs_.Shown.size(), 1u);
    EXPECT_EQ(Text(dialogs_.Shown[0].Text),
              "Установить значения по умолчанию для параметров граф.окна?");
    EXPECT_EQ(dialogs_.Shown[0].Type, mtConfirmation);
    EXPECT_EQ(grf_.GrfColor, 4);
    EXPECT_EQ(Find<QComboBox>("ColorBox1")->currentIndex(), 4);

    dialogs_.AnswerNext(mrYes);
    Find<QPushButton>("BitBtn2")->click();
    // Yes writes the defaults into grf_ at once, and the later Cancel does not undo them.
    EXPECT_EQ(grf_.GrfColor, 10);  // in force before the window is left
    EXPECT_EQ(Find<QComboBox>("ColorBox1")->currentIndex(), 10);
    EXPECT_EQ(Find<QComboBox>("ColorBox3")->currentIndex(), 15);
    // The default size depends on how many sizes fit, so it is derived from maxMode_.
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), DefaultGrfMode(maxMode_) - 1);
    EXPECT_EQ(Find<QSpinBox>("SpinEdit1")->value(), 0);
    EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(Text(Find<QLineEdit>("Edit1")->text()), "КЕЛВО версия 3.0");
    // The general settings are no graph settings: they stay as shown.
    EXPECT_FALSE(Find<QCheckBox>("CheckBox2")->isChecked());

    Find<QPushButton>("BitBtn3")->click();
    EXPECT_EQ(grf_.GrfColor, 10);
    EXPECT_EQ(grf_.GrfHdrX, "Ось X");
    // UseGrfParm is a general setting, so the defaults left it false and Cancel stored nothing
    // over it.
    EXPECT_FALSE(grf_.UseGrfParm);
}

// No two controls of a group overlap, and none is narrower than its text needs.
void ExpectLaidOutCleanly(const QWidget& form)
{
    for (const QGroupBox* group : form.findChildren<QGroupBox*>()) {
        // Only direct children are taken, so each group is checked against its own controls.
        const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (const QWidget* a : controls) {
            if (!a->isVisible())
                continue;
            // A width below minimumSizeHint would cut off the control's text.
            EXPECT_GE(a->width(), a->minimumSizeHint().width()) << Text(a->objectName());
            EXPECT_TRUE(group->rect().contains(a->geometry())) << Text(a->objectName());
            for (const QWidget* b : controls) {
                if (a != b && b->isVisible()) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << Text(a->objectName()) << " overlaps " << Text(b->objectName());
                }
            }
        }
    }
}

TEST_F(SettingsWindowTest, LaidOutCleanlyInBothLanguages)
{
    Show();
    ExpectLaidOutCleanly(form_);
    form_.hide();

    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    // lmLangFile confirms that the English file really loaded, rather than the texts staying in
    // their original language.
    ASSERT_EQ(LangMode(), lmLangFile);
    TForm4 english(grf_, file_, screen_);
    // A fresh form is built and translated, since form_ was built before the language changed.
    TranslateForm(&english);
    english.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Text(english.windowTitle()), "Settings");
    EXPECT_EQ(Text(english.findChild<QPushButton*>("BitBtn1")->text()), "&Save");
    EXPECT_EQ(Text(english.findChild<QComboBox*>("ColorBox1")->itemText(0)), "0-black");
    ExpectLaidOutCleanly(english);
    // The longer check box is centred in the window and the other shares its left.
    const QCheckBox* useGrf = english.findChild<QCheckBox*>("CheckBox2");
    const QCheckBox* keep = english.findChild<QCheckBox*>("CheckBox3");
    const int keepLeft = keep->mapTo(&english, QPoint(0, 0)).x();
    // Centring divides by two, so a tolerance of 2 pixels absorbs rounding.
    EXPECT_NEAR(keepLeft, (english.width() - keep->width()) / 2, 2);
    EXPECT_EQ(useGrf->mapTo(&english, QPoint(0, 0)).x(), keepLeft);
}

}  // namespace
