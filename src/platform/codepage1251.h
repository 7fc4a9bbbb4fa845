#pragma once
// UTF-8 <-> Windows code page 1251, the code page of every text this program keeps in files
// (titles and notes shown, .ODE output, .DS notes, the text view window, titles in "dovev.ini"),
// on every platform alike. The table is our own: the result must not depend
// on the system locale or on ICU. File names are never passed through here.

#include <QString>
#include <string>
#include <string_view>

namespace dovev::platform {

// UTF-8 to code page 1251. A character that 1251 cannot hold becomes one "?"; so does every
// byte that is not part of a well-formed UTF-8 sequence (a cut or overlong sequence, an encoded
// surrogate, a stray continuation byte), byte by byte.
std::string Utf8ToAnsi(std::string_view utf8);

// Code page 1251 to UTF-8. Every byte maps; 0x98, which 1251 leaves undefined, becomes U+FFFD
// (the replacement character), so that the reader sees that something was there. It does not
// come back: Utf8ToAnsi turns U+FFFD into "?".
std::string AnsiToUtf8(std::string_view cp1251);

// The same two conversions to and from the widgets' QString. A character outside the Basic
// Multilingual Plane (a surrogate pair) becomes a single "?".
QString AnsiToQString(std::string_view cp1251);
std::string QStringToAnsi(const QString& text);

}  // namespace dovev::platform
