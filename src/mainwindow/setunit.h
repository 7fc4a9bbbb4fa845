#pragma once
// The settings window: edits the graph settings the main window keeps, and whether the
// settings file is kept for the next start.

#include <QSize>

#include "catalogue/settingsfile.h"
#include "graphcfg/graphcfg.h"
#include "ui/modalform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace dovev {

class TForm4 : public TModalForm {
    Q_OBJECT
public:
    // `screenSize` decides the largest graph window mode offered.
    TForm4(TGrfSettings& grf, TSettingsFileState& settingsFile, QSize screenSize,
           QWidget* parent = nullptr);

    // Empties a colour list and adds the 16 graph colours in number order, each with its
    // swatch, so that an item's index is its colour number.
    static void GetColors(QComboBox* colorBox);

protected:
    void FormActivate() override;

private:
    void CreateGraphGroup();
    void CreateGeneralGroup();
    void LayOut();

    void ShowGraphSettings();
    void BitBtn1Click();
    void BitBtn2Click();

    TGrfSettings& grf_;                 // the main window's, edited here
    TSettingsFileState& settingsFile_;  // whether the main window's settings are kept
    QSize screenSize_;

    QGroupBox* GroupBox1 = nullptr;  // "Параметры окна для графиков"
    QLabel* Label1 = nullptr;        // "Размер"
    QComboBox* ComboBox1 = nullptr;  // window sizes, one per usable mode
    QPushButton* BitBtn2 = nullptr;  // "&Значения по умолчанию"
    QLabel* Label2 = nullptr;        // "Цвет графиков"
    QComboBox* ColorBox1 = nullptr;  // graph lines
    QLabel* Label3 = nullptr;        // "Цвет фона"
    QComboBox* ColorBox2 = nullptr;  // background
    QLabel* Label5 = nullptr;        // "Толщина линий графиков"
    QSpinBox* SpinEdit2 = nullptr;   // line width
    QLabel* Label4 = nullptr;        // "Цвет разметки"
    QComboBox* ColorBox3 = nullptr;  // frame and marks
    QLabel* Label6 = nullptr;        // "Задержка при рисов.графиков"
    QSpinBox* SpinEdit1 = nullptr;   // drawing delay
    QCheckBox* CheckBox1 = nullptr;  // "координатная сетка"
    QLabel* Label7 = nullptr;        // "Заголовки"
    QLabel* Label8 = nullptr;        // "главный"
    QLineEdit* Edit1 = nullptr;
    QLabel* Label9 = nullptr;  // "по оси X"
    QLineEdit* Edit2 = nullptr;
    QLabel* Label10 = nullptr;  // "по оси Y"
    QLineEdit* Edit3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // "Общие параметры"
    QCheckBox* CheckBox2 = nullptr;  // "использовать параметры окна для графиков"
    QCheckBox* CheckBox3 = nullptr;  // "параметры основного окна по умолчанию при след.запуске"
    QPushButton* BitBtn1 = nullptr;  // "&Сохранить"
    QPushButton* BitBtn3 = nullptr;  // "Отказаться"
};

}  // namespace dovev
