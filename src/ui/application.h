#pragma once
// The application object: the last net under the commands' own guards (ui/guard.h). An
// exception that still escapes an event handler ends with the error box, and the program goes
// on; nothing escapes into Qt's event loop, which cannot carry an exception.

#include <QApplication>
#include <QSize>

namespace dovev {

class TDovevApplication : public QApplication {
public:
    TDovevApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The size of the screen the solver's graph window has to fit: the primary screen's, or the
// smallest graph window without a screen.
QSize PrimaryScreenSize();

}  // namespace dovev
