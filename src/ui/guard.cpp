#include "ui/guard.h"

#include <string>

#include "ui/msgbox.h"

namespace dovev {

namespace {

// Set while the error box is up: a failure that repeats meanwhile (a paint, a timer, the
// same command reached again through the box's own event loop) is not shown a second time.
bool errorBoxShowing = false;

}  // namespace

void ShowEscapedException(std::exception_ptr error) noexcept
{
    if (errorBoxShowing)
        return;
    try {
        std::string text = "Непредвиденная ошибка";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (*e.what() != '\0')
                text = e.what();
        } catch (...) {
        }
        errorBoxShowing = true;
        ShowErrMsg(text);
    } catch (...) {
        // Even the box failed (no memory left, most likely): carrying on is all there is.
    }
    errorBoxShowing = false;
}

}  // namespace dovev
