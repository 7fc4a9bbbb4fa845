#pragma once
// One language for the whole program: the texts the widget library brings itself (file
// choosers, the calendar, the standard buttons) and the way dates and times are written
// follow the edition, as the program's own texts do. The catalogue and the solver both start
// with it.

#include <QLocale>

namespace dovev {

// The locale of the edition `langMode` names (lmLangFile: the English edition, anything else
// the Russian one): the user's own when it speaks that language, so that the order of day and
// month and the like stay theirs; otherwise the language's usual one.
QLocale EditionLocale(int langMode, const QLocale& system = QLocale::system());

// Makes EditionLocale(LangMode()) the default locale and loads the widget library's
// translations for it (none for English, its own language). Called after StartLocalisation;
// a later call replaces what an earlier one loaded. A missing translation leaves the widget
// library's texts in English.
void UseEditionLanguage();

}  // namespace dovev
