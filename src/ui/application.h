#pragma once
// The application object: an exception that escapes an event handler ends that handler's
// command with an error box, and the program goes on. Nothing escapes into Qt's event loop,
// which cannot carry an exception.

#include <QApplication>

namespace dovev {

class TDovevApplication : public QApplication {
public:
    TDovevApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The error box for an exception caught at the event loop: its message, or a fixed text for
// an exception that carries none.
void ShowEscapedException(std::exception_ptr error) noexcept;

}  // namespace dovev
