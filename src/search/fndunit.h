#pragma once
// The search results window; choosing a result moves the main list to it.

#include <QDialog>

#include "catalogue/catstate.h"

namespace dovev {

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(TCatalogueState& state, QWidget* parent = nullptr);

private:
    TCatalogueState& state_;  // the main window's, which this window works on
};

}  // namespace dovev
