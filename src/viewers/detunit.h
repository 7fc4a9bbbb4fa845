#pragma once
// The details window: a system's summary and the web links of its comment lines.

#include <QDialog>

#include "catalogue/catstate.h"

namespace dovev {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(TCatalogueState& state, QWidget* parent = nullptr);

private:
    TCatalogueState& state_;  // the main window's, which this window works on
};

}  // namespace dovev
