#pragma once
// The hourglass while a long action runs, restored however the action ends.

#include <QApplication>
#include <QCursor>

namespace dovev {

class TWaitCursor {
public:
    TWaitCursor() : shown_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (shown_)
            QApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool shown_;
};

}  // namespace dovev
