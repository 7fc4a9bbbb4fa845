#pragma once
// The base of every modal window: Escape, the close box and a cancel button all end it with
// mrCancel, and it is set up each time it is shown, not again when a box of its own closes.

#include <QDialog>
#include <QShowEvent>

#include "ui/dialogseam.h"
#include "ui/guard.h"

namespace dovev {

class TModalForm : public QDialog {
public:
    using QDialog::QDialog;

    // done(mrCancel) emits neither accepted() nor rejected(): callers use exec()'s result or
    // finished(int).
    void reject() override { done(mrCancel); }

protected:
    // Fills the window from the state it edits; runs on every showing.
    virtual void FormActivate() {}

    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // A spontaneous show is the window system's (a window restored from the task bar).
        if (!event->spontaneous())
            GuardedCall([this] { FormActivate(); });
    }
};

}  // namespace dovev
