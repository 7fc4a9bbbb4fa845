#include "platform/bytetext.h"

#include <array>
#include <unordered_map>

#include "platform/codepage1251.h"

namespace dovev::platform {
namespace {

// Bytes 0x80..0xFF of code page 866 as this program's letter table has them: the usual
// table, with І and і at F6 and F7 where the usual one has Ў and ў.
constexpr std::array<char16_t, 128> kHigh866 = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x0406, 0x0456,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8
};

struct TCodePageTables {
    std::array<char16_t, 256> ToChar{};
    std::unordered_map<char16_t, char> ToByte;
};

constexpr char16_t StandIn(int byte)
{
    return static_cast<char16_t>(ByteStandIn + byte);
}

TCodePageTables MakeTables(TByteCodePage codePage)
{
    TCodePageTables t;
    for (int b = 0; b < 256; ++b) {
        char16_t c;
        // Bytes below 0x80 are ASCII in both code pages, so only the upper half comes from a
        // table; for 1251 that table is reached through AnsiToQString, one byte at a time.
        if (b < 0x80)
            c = static_cast<char16_t>(b);
        else if (codePage == TByteCodePage::cp866)
            c = kHigh866[b - 0x80];
        else
            c = AnsiToQString(std::string(1, static_cast<char>(b))).at(0).unicode();
        // Example: byte 0x98 of 1251 decodes to U+FFFD, so it is stored as StandIn(0x98), which is
        // U+F798, and it reads back as 0x98 rather than '?'.
        if (c == QChar::ReplacementCharacter)
            c = StandIn(b);
        t.ToChar[b] = c;
        // emplace keeps an existing key, so if two bytes give the same character, the lower byte
        // is the one written back.
        t.ToByte.emplace(c, static_cast<char>(b));
    }
    return t;
}

const TCodePageTables& Tables(TByteCodePage codePage)
{
    // Function-local statics are built once, on first use, with thread-safe initialisation. Any
    // value other than cp866 gets the 1251 table.
    static const TCodePageTables cp1251 = MakeTables(TByteCodePage::cp1251);
    static const TCodePageTables cp866 = MakeTables(TByteCodePage::cp866);
    return codePage == TByteCodePage::cp866 ? cp866 : cp1251;
}

}  // namespace

QString TextFromBytes(std::string_view bytes, TByteCodePage codePage)
{
    const TCodePageTables& t = Tables(codePage);
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(t.ToChar[static_cast<unsigned char>(b)]);
    return text;
}

std::string BytesFromText(const QString& text, TByteCodePage codePage)
{
    const TCodePageTables& t = Tables(codePage);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The whole range U+F700..U+F7FF is caught before the map lookup, so such a character
        // always returns its byte.
        if (c >= ByteStandIn && c <= StandIn(0xFF)) {
            bytes += static_cast<char>(c - ByteStandIn);
            continue;
        }
        // A valid pair skips its low half. The high half then finds no entry in the map and gives
        // a single '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        const auto found = t.ToByte.find(c);
        bytes += found == t.ToByte.end() ? '?' : found->second;
    }
    return bytes;
}

}  // namespace dovev::platform
