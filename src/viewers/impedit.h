#pragma once
// The text file view/edit window. One is made for each file shown, on the stack of the
// command that shows it.

#include "ui/modalform.h"

namespace dovev {

class TForm10 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
};

}  // namespace dovev
