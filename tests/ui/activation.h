#pragma once
// Window tests that move the focus need their window active. The offscreen platform does not
// activate again a window that was the active one when it was hidden, as a window manager
// would: another window is activated in between.

#include <QApplication>
#include <QWidget>

namespace dovev::test {

inline void Activate(QWidget& window)
{
    static QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    other.hide();
    window.activateWindow();
    QApplication::processEvents();
}

}  // namespace dovev::test
