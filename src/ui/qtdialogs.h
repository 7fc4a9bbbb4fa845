#pragma once
// The seam's real implementation: Qt's message box and file chooser, owned by the active
// window so that they stay above it.

#include "ui/dialogseam.h"

namespace dovev {

class TQtDialogs : public TDialogSeam {
public:
    int ShowMessageBox(const TMessageBox& box) override;
    bool ChooseFile(TFileChoice& choice) override;
};

}  // namespace dovev
