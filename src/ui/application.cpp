#include "ui/application.h"

#include <exception>
#include <string>

#include "ui/msgbox.h"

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

void ShowEscapedException(std::exception_ptr error) noexcept
{
    try {
        std::string text = "Непредвиденная ошибка";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (*e.what() != '\0')
                text = e.what();
        } catch (...) {
        }
        ShowErrMsg(text);
    } catch (...) {
        // Even the box failed (no memory left, most likely): carrying on is all there is.
    }
}

}  // namespace dovev
