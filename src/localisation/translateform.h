#pragma once
// Translating a window once at start-up, and the plain message box used before any window
// exists. The only part of the localisation that knows widgets.

#include <QLabel>
#include <string_view>

class QWidget;

namespace dovev {

// A caption of several lines that is translated line by line. Windows use it instead of a
// QLabel for every multi-line static text, so that TranslateForm can tell the two apart:
// a plain QLabel is translated as one text.
class StaticText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// Translates the window title, then every widget and action the window holds, in the order
// it holds them: labels, push buttons (text and tooltip), menu actions, static texts (line
// by line), group boxes, check boxes, tab page titles, line edits (tooltip only), combo
// boxes (every item) and list views (every column header).
void TranslateForm(QWidget* form);

// A plain critical box with an OK button, untranslated, owned by the active window if any.
void ShowSysMessage(std::string_view text, std::string_view title);

// Routes the localisation's load errors to ShowSysMessage.
void UseSysMessageBox();

}  // namespace dovev
