#pragma once
// The search conditions window.

#include "ui/modalform.h"

namespace dovev {

class TForm8 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
};

}  // namespace dovev
