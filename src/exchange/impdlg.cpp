#include "exchange/impdlg.h"

namespace dovev {

TForm5::TForm5(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Form5");
    setWindowTitle("Импорт из файла ODE");
}

}  // namespace dovev
