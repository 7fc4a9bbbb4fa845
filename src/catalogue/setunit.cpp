/*
 * Builds the settings dialog over the main window's shared catalogue state.
 */
#include "catalogue/setunit.h"

namespace dovev {

TForm4::TForm4(TCatalogueState& state, QWidget* parent)
    : QDialog(parent), state_(state)
{
    setObjectName("Form4");
    setWindowTitle("Настройка");
}

}  // namespace dovev
