#pragma once
// The search conditions window.

#include <QDialog>

namespace dovev {

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
};

}  // namespace dovev
