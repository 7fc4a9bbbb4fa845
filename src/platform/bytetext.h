#pragma once
// A text file's bytes as text for editing, and back, so that every byte the user leaves alone
// is written back as it was read: the text view/edit window opens any file, and a byte its
// code page has no character for must not turn into "?" when a single other line is changed.

#include <QString>
#include <string>
#include <string_view>

namespace dovev::platform {

enum class TByteCodePage {
    cp1251,  // the system code page of every text this program keeps
    cp866,   // the system files (.EQN, KLV.LNG)
};

// The first of the private-use characters that stand for bytes without a character of their
// own: byte b becomes U+F700 + b. Nobody types them, and they survive an edit unchanged.
inline constexpr char16_t ByteStandIn = 0xF700;

// Each byte as one character of `codePage`. Code page 866 is read with this program's own
// letter table (F6 and F7 are І and і). A byte without a character (0x98 of 1251) becomes its
// stand-in.
QString TextFromBytes(std::string_view bytes, TByteCodePage codePage);

// The way back: each character as its byte in `codePage`, a stand-in as the byte it stands
// for, and a character the code page cannot hold (a surrogate pair counting as one) as "?".
std::string BytesFromText(const QString& text, TByteCodePage codePage);

}  // namespace dovev::platform
