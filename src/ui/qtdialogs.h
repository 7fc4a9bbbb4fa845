#pragma once
// The seam's real implementation: Qt's message box and file chooser, owned by the active
// window so that they stay above it.

#include <QMessageBox>
#include <map>
#include <memory>

#include "ui/dialogseam.h"

namespace dovev {

// Qt's box for `box`, made but not shown: its buttons with their results in `results`, the
// default button set, and wide enough that a window manager's title bar shows the whole
// caption beside its own icon and buttons.
std::unique_ptr<QMessageBox> MakeQtMessageBox(const TMessageBox& box, QWidget* parent,
                                              std::map<QAbstractButton*, int>& results);

// The least width of a box titled `caption`.
int TitledBoxWidth(const QString& caption);

class TQtDialogs : public TDialogSeam {
public:
    int ShowMessageBox(const TMessageBox& box) override;
    bool ChooseFile(TFileChoice& choice) override;
};

}  // namespace dovev
