#pragma once
// The process-wide localisation: the language table loaded once at start-up, the language
// mode the windows read, and the translation of every text the program shows.
// Texts in and out are UTF-8, as the windows hold them.

#include <string>
#include <string_view>

#include "localisation/langtable.h"

namespace dovev {

// LangMode values. Readers treat every value other than lmLangFile like lmBuiltIn.
constexpr int lmLangFile = 1;  // a language file is in use
constexpr int lmBuiltIn = 2;   // the built-in Russian texts

// Marks a text that must never be translated (a name, a link ...).
inline constexpr std::string_view NoTranslateMark = "\xC2\xA9";  // "©" in UTF-8

// Loads "KLV.LNG" from the executable's directory, sorts it and sets LangMode. A load error
// is shown through the system message handler ("Localization Error, ErrCode N"). A file that
// translates nothing (the Russian edition's) loads quietly and leaves the built-in texts.
void StartLocalisation();
// The same from a given file; the command line and the tests use it. Every call starts afresh.
// False when the file could not be loaded (the error went to the message handler).
bool StartLocalisationFrom(const std::string& langFilePath);

// 1 when the language file is in use, 2 otherwise (also before StartLocalisation).
int LangMode();
bool LangLoaded();

// Where load errors go. The window layer installs ShowSysMessage; the default writes
// "title: text" to standard error. An empty function restores the default.
void SetSysMessageHandler(SysMessageFn handler);

// A UTF-8 text through code pages 1251 and 866 and the language table, at most 255 bytes.
// Texts starting with "©" come back unchanged. Never fails.
std::string TranslateMsg(std::string_view utf8);

// The checker's error `code` at the 1-based character `position` of an expression, translated,
// as every window and command says it: "ожидается правая скобка, позиция 6".
std::string ExprErrorMessage(int code, int position);

// A multi-line caption translated line by line (lines end in CR LF), at most 255 bytes.
std::string TranslateStaticText(std::string_view utf8);

// The captions of the standard message-box buttons: Russian ("&Да", "&Нет", "Отмена") with
// the built-in texts, the widget library's own ("&Yes", "&No", "Cancel") with a language file.
std::string YesCaption();
std::string NoCaption();
std::string CancelCaption();

}  // namespace dovev
