#pragma once
// The system editor: edits the main window's working record.

#include <QDialog>

#include "catalogue/catstate.h"

namespace dovev {

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(TCatalogueState& state, QWidget* parent = nullptr);

private:
    TCatalogueState& state_;  // the main window's, which this window works on
};

}  // namespace dovev
