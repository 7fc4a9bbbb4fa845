#include "viewers/detunit.h"

namespace dovev {

TForm6::TForm6(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form6");
    setWindowTitle("Просмотр сведений о динамической системе");
}

}  // namespace dovev
