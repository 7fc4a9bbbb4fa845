#include "viewers/impedit.h"

namespace dovev {

TForm10::TForm10(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form10");
    setWindowTitle("Просмотр/редактирование - ");
}

}  // namespace dovev
