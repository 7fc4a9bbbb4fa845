#pragma once
// The About window.

#include <QDialog>

namespace dovev {

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

}  // namespace dovev
