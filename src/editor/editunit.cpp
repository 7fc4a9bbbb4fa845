#include "editor/editunit.h"

namespace dovev {

TForm2::TForm2(TCatalogueState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName("Form2");
    setWindowTitle("Редактирование");
}

}  // namespace dovev
