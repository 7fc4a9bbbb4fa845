#pragma once
// The text file view/edit window. One is made for each file shown and destroyed when it closes.

#include <QDialog>

namespace dovev {

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
};

}  // namespace dovev
