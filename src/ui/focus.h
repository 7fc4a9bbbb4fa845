#pragma once
// Whether a field was really left or entered. A message box, chooser or menu that opens on top
// takes the focus from the window, not from the field: its focus events are no leaving, so that
// a field's check runs once per edit and not again when its own message box opens.

#include <QEvent>
#include <QFocusEvent>

namespace dovev {

// `event` is a FocusIn or FocusOut event.
inline bool FocusMovedForReal(const QEvent* event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace dovev
