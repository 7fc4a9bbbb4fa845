#pragma once
// The details window: a system's summary and the web links of its comment lines.

#include "ui/modalform.h"

namespace dovev {

class TForm6 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};

}  // namespace dovev
