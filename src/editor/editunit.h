#pragma once
// The system editor: edits the main window's working system.

#include "ui/modalform.h"

namespace dovev {

class TForm2 : public TModalForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace dovev
