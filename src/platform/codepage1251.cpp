/*
 * Converts between code page 1251 and UTF-8 or QString with a fixed built-in table. ToUnicode is
 * the forward mapping. MakeReverse derives the reverse lookup from ToUnicode at compile time, and
 * FromUnicode uses that lookup. On the UTF-8 side, DecodeUtf8 accepts only well-formed sequences,
 * and every byte it rejects becomes one '?'. Each conversion makes one pass, except AnsiToUtf8,
 * which first sizes its output and then fills it.
 */
#include "platform/codepage1251.h"

#include <array>
#include <cstdint>

namespace dovev::platform {
namespace {

// Unicode of the bytes 0x80..0xBF of code page 1251; 0xC0..0xFF are U+0410..U+044F in order.
// 0x98 is undefined in 1251 and reads as U+FFFD.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Worked example: byte 0xC5 lies in the direct range and gives 0x0410 + 5, which is U+0415. Bytes
// 0x80..0xBF come from kHigh.
constexpr char16_t ToUnicode(unsigned char b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return static_cast<char16_t>(0x0410 + (b - 0xC0));
    return kHigh[b - 0x80];
}

// The reverse of ToUnicode for the characters 1251 holds; 0 when it holds none.
// The Cyrillic block U+0400..U+045F is a direct table; the rest is a short search.
struct Reverse {
    std::array<unsigned char, 0x60> cyrillic{};  // U+0400..U+045F
    // Only bytes 0x80..0xBF can land here, because 0xC0..0xFF map into the Cyrillic block, so the
    // 64 slots cannot overflow.
    std::array<std::pair<char16_t, unsigned char>, 64> other{};
    int otherCount = 0;
};

constexpr Reverse MakeReverse()
{
    Reverse r;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char16_t u = ToUnicode(static_cast<unsigned char>(b));
        // Skipping U+FFFD leaves it without a byte, so FromUnicode turns it into '?'.
        if (u == 0xFFFD)
            continue;
        if (u >= 0x0400 && u < 0x0460)
            r.cyrillic[u - 0x0400] = static_cast<unsigned char>(b);
        else
            r.other[r.otherCount++] = {u, static_cast<unsigned char>(b)};
    }
    return r;
}

constexpr Reverse kReverse = MakeReverse();

char FromUnicode(char32_t u)
{
    // ASCII passes through unchanged. Code points above the Basic Multilingual Plane fall through
    // to the search, find nothing and give '?'.
    if (u < 0x80)
        return static_cast<char>(u);
    if (u >= 0x0400 && u < 0x0460) {
        const unsigned char b = kReverse.cyrillic[u - 0x0400];
        return b ? static_cast<char>(b) : '?';
    }
    for (int i = 0; i < kReverse.otherCount; ++i)
        if (kReverse.other[i].first == u)
            return static_cast<char>(kReverse.other[i].second);
    return '?';
}

// Decodes one well-formed UTF-8 sequence at s[i]; returns its length, or 0 when the bytes
// there are not one (the caller then takes a single byte as "?").
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& out)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = at(i);
    std::size_t len;
    char32_t cp, min;
    // Starting at 0xC2 excludes C0 and C1, which could only encode overlong ASCII. Stopping at
    // 0xF4 excludes every lead byte that must exceed U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else
        return 0;
    // Requires i < s.size(). A sequence cut off by the end of the input is rejected.
    if (s.size() - i < len)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char b = at(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // This rejects overlong 3- and 4-byte forms (cp < min), values past U+10FFFF behind an F4 lead
    // byte, and encoded surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return len;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8)
{
    std::string out(utf8.size(), '\0');  // never longer than the input
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out[n++] = static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        out[n++] = len ? FromUnicode(cp) : '?';
        // A rejected sequence advances by one byte only, so the next byte is examined afresh. For
        // example, C3 28 gives '?' followed by '('.
        i += len ? len : 1;
    }
    out.resize(n);
    return out;
}

std::string AnsiToUtf8(std::string_view cp1251)
{
    std::size_t size = 0;
    // The first pass only counts bytes. ToUnicode never goes above U+FFFF, so three bytes is the
    // most any character needs.
    for (const char c : cp1251) {
        const char16_t u = ToUnicode(static_cast<unsigned char>(c));
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    std::string out(size, '\0');
    char* p = out.data();
    for (const char c : cp1251) {
        const char16_t u = ToUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *p++ = static_cast<char>(0xC0 | (u >> 6));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *p++ = static_cast<char>(0xE0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

QString AnsiToQString(std::string_view cp1251)
{
    QString out(static_cast<qsizetype>(cp1251.size()), Qt::Uninitialized);
    QChar* p = out.data();
    for (const char c : cp1251)
        *p++ = QChar(ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string QStringToAnsi(const QString& text)
{
    // Sized for one byte per UTF-16 unit and trimmed at the end, since a pair gives only one byte.
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    std::size_t n = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text.at(i).unicode();
        // A surrogate pair is one character outside 1251: one "?"; a lone surrogate too.
        if (QChar::isHighSurrogate(u) && i + 1 < size &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        // After a pair, u still holds the high half, so the range test gives the single '?'.
        out[n++] = (u >= 0xD800 && u <= 0xDFFF) ? '?' : FromUnicode(u);
    }
    out.resize(n);
    return out;
}

}  // namespace dovev::platform
