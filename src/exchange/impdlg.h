#pragma once
// The import/export dialog of the four exchange commands; its caption follows the mode.

#include <QDialog>

#include "catalogue/catstate.h"

namespace dovev {

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(TCatalogueState& state, QWidget* parent = nullptr);

private:
    TCatalogueState& state_;  // the main window's, which this window works on
};

}  // namespace dovev
