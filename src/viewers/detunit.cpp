#include "viewers/detunit.h"

namespace dovev {

TForm6::TForm6(TCatalogueState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName("Form6");
    setWindowTitle("Просмотр сведений о динамической системе");
}

}  // namespace dovev
