#include "exchange/impdlg.h"

namespace dovev {

TForm5::TForm5(TCatalogueState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName("Form5");
    setWindowTitle("Импорт из файла ODE");
}

}  // namespace dovev
