#include "editor/editunit.h"

namespace dovev {

TForm2::TForm2(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form2");
    setWindowTitle("Редактирование");
}

}  // namespace dovev
