#include "search/fndunit.h"

namespace dovev {

TForm9::TForm9(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form9");
    setWindowTitle("Результаты поиска");
}

}  // namespace dovev
