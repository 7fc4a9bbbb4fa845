#pragma once
// The import/export dialog of the four exchange commands; its caption follows the mode.

#include "ui/modalform.h"

namespace dovev {

class TForm5 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};

}  // namespace dovev
