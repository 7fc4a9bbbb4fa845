#pragma once
// The search results window.

#include "ui/modalform.h"

namespace dovev {

class TForm9 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
};

}  // namespace dovev
