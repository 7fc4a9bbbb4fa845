/*
 * Catches, in notify, any exception that escapes Qt's event delivery, shows it through
 * ShowEscapedException and returns false as for an unhandled event. PrimaryScreenSize falls back
 * to 640x480 when no primary screen exists.
 */
#include "ui/application.h"

#include <QScreen>
#include <exception>

#include "ui/guard.h"

namespace dovev {

TDovevApplication::TDovevApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TDovevApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedException(std::current_exception());
    }
    return false;
}

QSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize(640, 480);
}

}  // namespace dovev
