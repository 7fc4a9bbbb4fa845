#pragma once
// Window tests that move the focus need their window active. The offscreen platform does not
// activate again a window that was the active one when it was hidden, as a window manager
// would: another window is activated in between.

#include <QApplication>
#include <QWidget>

#include "ui/scripteddialogs.h"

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

// Answers as TScriptedDialogs does, and takes the activation from the window behind each box
// as a real modal box does: that window loses the focus while the box is up, and nothing gives
// it back when the box has gone until the window is activated again.
class TFocusTakingDialogs : public TScriptedDialogs {
public:
    int ShowMessageBox(const TMessageBox& box) override
    {
        QWidget shown;
        shown.show();
        shown.activateWindow();
        QApplication::processEvents();
        return TScriptedDialogs::ShowMessageBox(box);
    }
};

}  // namespace dovev::test
