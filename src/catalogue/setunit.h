#pragma once
// The settings window: edits the graph settings the main window keeps.

#include <QDialog>

#include "catalogue/catstate.h"

namespace dovev {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(TCatalogueState& state, QWidget* parent = nullptr);

private:
    TCatalogueState& state_;  // the main window's, which this window works on
};

}  // namespace dovev
