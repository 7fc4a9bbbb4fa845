#include "viewers/klvabout.h"

namespace dovev {

TForm7::TForm7(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form7");
    setWindowTitle("О программе");
}

}  // namespace dovev
