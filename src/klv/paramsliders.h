#pragma once
// The sliders of the graph window's panel: one for each initial value and for each parameter
// the equations use, each with its value and the two ends of its range as fields. Moving a
// slider, typing a value or resetting reports ValuesChanged, and the window integrates again;
// the values can be written back into the system's file.

#include <QGroupBox>
#include <string>
#include <vector>

#include "klv/livevalues.h"
#include "sysdesc/dynsys.h"

class QLabel;
class QLineEdit;
class QSlider;

namespace dovev {

class TParamSliders : public QGroupBox {
    Q_OBJECT
public:
    // `sys` holds the file's values; `fileName` is the file they are written back to.
    TParamSliders(const TDynSys& sys, const std::string& fileName, QWidget* parent = nullptr);

    // The values the sliders show, written into `sys`.
    void ApplyTo(TDynSys& sys) const;
    // Shows the values of `sys` (the panel's table took them), reporting nothing.
    void ShowValues(const TDynSys& sys);
    const std::vector<TLiveValue>& Values() const { return values_; }

    // Back to the file's values and the ranges around them.
    void ResetClick();
    // Asks, then writes the values shown into the file.
    void SaveClick();

signals:
    void ValuesChanged();
    // What the status line should say: the values went into the file.
    void Notice(const QString& text);

private:
    struct TRow {
        double Value = 0;
        TSliderRange Range;
        QLineEdit* Edit = nullptr;
        QSlider* Slider = nullptr;
        QLineEdit* LoEdit = nullptr;
        QLineEdit* HiEdit = nullptr;
    };

    TDynSys file_;  // the equations and the values the file holds
    std::string fileName_;
    std::vector<TLiveValue> values_;
    std::vector<TRow> rows_;
    QLabel* ErrorLabel;
    bool showing_ = false;  // the sliders are being set, not moved by the user

    void SliderMoved(std::size_t i, int position);
    void ValueTyped(std::size_t i);
    void RangeTyped(std::size_t i);
    void ShowRow(TRow& row);
    void ShowError(const std::string& text);
};

}  // namespace dovev
