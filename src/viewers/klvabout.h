#pragma once
// The About window.

#include "ui/modalform.h"

namespace dovev {

class TForm7 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

}  // namespace dovev
