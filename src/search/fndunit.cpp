#include "search/fndunit.h"

namespace dovev {

TForm9::TForm9(TCatalogueState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName("Form9");
    setWindowTitle("Результаты поиска");
}

}  // namespace dovev
