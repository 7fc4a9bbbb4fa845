#include "search/condunit.h"

namespace dovev {

TForm8::TForm8(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form8");
    setWindowTitle("Задание условий для поиска ...");
}

}  // namespace dovev
