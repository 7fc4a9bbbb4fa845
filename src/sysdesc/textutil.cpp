/*
 * Implements the byte-text helpers, the code page letter conversions and the number texts declared
 * in textutil.h. Trim, case, pad and map routines work byte by byte and cut their results to 255
 * bytes, either through Cut255 or by taking the first 255 input bytes. Code page conversions build
 * a 256-entry byte map from two parallel letter tables once, keep it in a function-local static,
 * and apply it one lookup per byte. RealStr gets the shortest read-back decimal digits, rounds
 * them as text and lays them out in fixed point. StrToReal and StrToInt16 share one failure rule:
 * the value receives the 1-based position of the first bad byte.
 */
#include "sysdesc/textutil.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "sysdesc/shortstr.h"

namespace dovev {

namespace {

// A plain '0'..'9' test that takes a char as it is, with no cast to unsigned char as the <cctype>
// tests would need.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only code 32 counts; a trailing tab stays, and the parsers then report it as a bad byte.
std::string_view TrimmedTrailingBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Returns text.size() when only blanks and tabs follow i.
std::size_t SkipBlanksAndTabs(std::string_view text, std::size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    return i;
}

// A byte map equivalent to XlatStr over two fixed tables, built once, so the
// code page conversions of titles cost one lookup per byte.
using ByteMap = std::array<unsigned char, 256>;

// The identity fill lets bytes absent from `source` pass unchanged, and source bytes past the end
// of `target` are ignored. Example: source "aa", target "xy" sets a->y at k=1, then a->x at k=0,
// so 'a' becomes 'x'.
ByteMap MakeByteMap(std::string_view source, std::string_view target)
{
    ByteMap map{};
    for (int b = 0; b < 256; ++b)
        map[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
    // Walk backwards so that the first occurrence in the source table wins.
    for (std::size_t k = source.size(); k-- > 0;)
        if (k < target.size())
            map[static_cast<unsigned char>(source[k])] = static_cast<unsigned char>(target[k]);
    return map;
}

// The input is cut to 255 bytes before mapping; the map never changes the length.
std::string ApplyByteMap(std::string_view text, const ByteMap& map)
{
    std::string out(text.substr(0, 255));
    for (char& c : out)
        c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return out;
}

// The power of ten of the leading significant digit of a decimal real,
// clamped; only its sign matters to tell overflow from underflow.
long DecimalMagnitude(std::string_view body)
{
    // Example: "123.4" leaves magnitude 2 (1.234e2), and "0.005" leaves -3. "1e400" gives 0 + 400,
    // so it is an overflow. Both counters stop growing at 100000 so that long digit runs cannot
    // overflow a long.
    long magnitude = 0;
    bool seenPoint = false, seenSignificant = false;
    std::size_t i = 0;
    for (; i < body.size() && body[i] != 'E' && body[i] != 'e'; ++i) {
        if (body[i] == '.') {
            seenPoint = true;
        } else if (!seenSignificant && body[i] == '0') {
            if (seenPoint)
                --magnitude;
        } else if (!seenPoint) {
            if (seenSignificant && magnitude < 100000)
                ++magnitude;
            seenSignificant = true;
        } else if (!seenSignificant) {
            --magnitude;
            seenSignificant = true;
        }
    }
    long exponent = 0;
    bool negative = false;
    // The exponent digits were already checked by ParseDecimalReal, so each byte after the
    // optional sign is a digit.
    if (i < body.size()) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            negative = body[i++] == '-';
        for (; i < body.size(); ++i)
            if (exponent < 100000)
                exponent = exponent * 10 + (body[i] - '0');
    }
    return magnitude + (negative ? -exponent : exponent);
}

}  // namespace

// Position k of AnsiLetters and of OemLetters holds the same letter, which lets MakeByteMap pair
// the two tables index by index in either direction.
const std::string_view
    AnsiLetters("\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"
                "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
                "\xAA\xBA\xAF\xBF\xB2\xB3\xA8\xB8",
                72);
const std::string_view OemLetters("\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
                                  "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                                  "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
                                  "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
                                  "\xF2\xF3\xF4\xF5\xF6\xF7\xF0\xF1",
                                  72);

std::string_view TrimView(std::string_view text)
{
    // The cast keeps bytes 128..255, such as code page letters and UTF-8 sequences, from reading
    // as negative and being trimmed. The result points into the caller's text.
    auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
    while (!text.empty() && low(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && low(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string TrimStr(std::string_view text)
{
    return Cut255(std::string(TrimView(text)));
}

std::string CutUtf8(std::string_view text, std::size_t limit)
{
    // When the text is longer than `limit`, text[limit] exists, so the loop below may read it.
    if (text.size() <= limit)
        return std::string(text);
    std::size_t end = limit;
    // Step back over continuation bytes so the cut lands before a whole character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // Example: "aé" is 61 C3 A9; limit 2 finds the continuation byte A9 at index 2, steps back to
    // end 1 and returns "a".
    return std::string(text.substr(0, end));
}

std::string DelBlanks(std::string_view text)
{
    // Tabs stay. The cut comes after deletion, so a 300-byte text with 50 blanks keeps all 250 of
    // its other bytes.
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return Cut255(std::move(out));
}

std::string UpStr(std::string_view text)
{
    // Only ASCII letters change; bytes above 127 pass unchanged. The same holds for LowStr.
    std::string out(text.substr(0, 255));
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowStr(std::string_view text)
{
    std::string out(text.substr(0, 255));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string CharStr(char ch, int count)
{
    // A zero or negative count gives an empty text; counts above 255 give 255 bytes.
    if (count <= 0)
        return {};
    return std::string(static_cast<std::size_t>(count > 255 ? 255 : count), ch);
}

std::string PadStr(std::string_view text, int width)
{
    // Pads on the right up to `width`, at most 255. A text already that long, or a negative width,
    // leaves the cut text as it is.
    std::string out = Cut255(std::string(text));
    if (width > 255)
        width = 255;
    if (static_cast<int>(out.size()) < width)
        out.append(static_cast<std::size_t>(width) - out.size(), ' ');
    return out;
}

std::string XlatStr(std::string_view text, std::string_view source, std::string_view target)
{
    // Builds a new map on every call; the fixed conversions below build theirs once.
    return ApplyByteMap(text, MakeByteMap(source, target));
}

std::string AnsiToOemStr(std::string_view text)
{
    // The static is initialised once, on first use, and the language makes that first
    // initialisation thread-safe.
    static const ByteMap map = MakeByteMap(AnsiLetters, OemLetters);
    return ApplyByteMap(text, map);
}

std::string OemToAnsiStr(std::string_view text)
{
    static const ByteMap map = MakeByteMap(OemLetters, AnsiLetters);
    return ApplyByteMap(text, map);
}

std::string IntStr(std::int32_t value)
{
    // No cut is needed, since an int32 text has at most 11 bytes.
    return std::to_string(value);
}

namespace {

// A finite value as its shortest decimal digits that read back as the same double, without
// sign: value = 0.<Digits> * 10^IntDigits, so 0.15 is {"15", 0} and 250 is {"25", 3}.
struct TDecimalDigits {
    std::string Digits;
    // Zero or negative for values below 0.1: 0.0015 is {"15", -2}.
    int IntDigits = 0;
};

TDecimalDigits ShortestDigits(double value)
{
    // to_chars is independent of the process locale (a Qt program sets the user's locale,
    // which may use "," as decimal separator); "d.ddde+XX" without a precision is the
    // shortest text that reads back.
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const std::size_t e = text.find('e');
    TDecimalDigits d;
    // Only the digits before 'e' are kept, with the point dropped: "2.5e+02" gives "25".
    for (char c : text.substr(0, e))
        if (IsDigit(c))
            d.Digits += c;
    int exponent = 0;
    // from_chars rejects a leading '+', so it is skipped. Zero prints as "0e+00", which gives
    // {"0", 1}.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);
    d.IntDigits = exponent + 1;
    return d;
}

// Keeps `decimals` digits after the point, the first digit dropped deciding: 5 or more
// rounds the kept ones up (half away from zero, since the sign is not in the digits).
void RoundToDecimals(TDecimalDigits& d, int decimals)
{
    // keep is the count of leading Digits that lie before the cut. Example: 2.345 with decimals 2
    // gives {"2345", 1} and keep 3; Digits[3] is '5', so "234" becomes "235".
    const long keep = static_cast<long>(d.IntDigits) + decimals;
    if (keep >= static_cast<long>(d.Digits.size()))
        return;
    if (keep < 0) {
        d.Digits.clear();  // even the first digit lies beyond the second place dropped
        return;
    }
    const bool roundUp = d.Digits[static_cast<std::size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(keep));
    if (!roundUp)
        return;
    std::size_t i = d.Digits.size();
    while (i > 0 && d.Digits[i - 1] == '9')
        d.Digits[--i] = '0';
    // With keep 0 the kept part is empty, so i is 0. Example: 0.006 with decimals 2 is {"6", -2};
    // '6' rounds up to {"1", -1}, that is 0.01.
    if (i > 0) {
        ++d.Digits[i - 1];
    } else {
        d.Digits.insert(d.Digits.begin(), '1');  // 9.96 -> 10.0: one more integer digit
        ++d.IntDigits;
    }
}

// The digit `p` places after the first of Digits (negative: the zeros that open a small
// fraction), 0 beyond the digits kept.
char DigitAt(const TDecimalDigits& d, long p)
{
    return p >= 0 && p < static_cast<long>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(p)]
                                                            : '0';
}

}  // namespace

// Example: -0.006, width 7, decimals 2 rounds to {"1", -1} and yields "-" "0" "." then DigitAt(-1)
// '0' and DigitAt(0) '1', which is "-0.01", padded to "  -0.01".
std::string RealStr(double value, int width, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    std::string out;
    if (!std::isfinite(value)) {
        std::array<char, 16> buf{};
        // to_chars writes "inf", "-inf" or "nan"; these texts are padded like any other.
        const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
        out.assign(buf.data(), res.ptr);
    } else {
        TDecimalDigits d = ShortestDigits(value);
        RoundToDecimals(d, decimals);
        // The sign comes from signbit, because Digits hold none.
        if (std::signbit(value))
            out += '-';
        if (d.IntDigits <= 0)
            out += '0';
        for (long p = 0; p < d.IntDigits; ++p)
            out += DigitAt(d, p);
        if (decimals > 0)
            out += '.';
        // The fraction takes positions IntDigits onward; a negative p yields the zeros that open a
        // small fraction.
        for (long p = d.IntDigits; p < static_cast<long>(d.IntDigits) + decimals; ++p)
            out += DigitAt(d, p);
    }
    if (width > 255)
        width = 255;
    if (static_cast<int>(out.size()) < width)
        out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
    return out;
}

// The whole token is checked by hand first; from_chars then reads it without the sign, because
// from_chars rejects a leading '+'. The sign is applied afterwards.
std::size_t ParseDecimalReal(std::string_view token, double& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    const std::size_t mantissaStart = i;
    std::size_t digitCount = 0;
    while (i < token.size() && IsDigit(token[i]))
        ++i, ++digitCount;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && IsDigit(token[i]))
            ++i, ++digitCount;
    }
    // A bare sign or a lone point fails at the index reached so far.
    if (digitCount == 0)
        return i;
    if (i < token.size() && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        // An 'e' needs at least one digit after its optional sign: for "1e" this returns 2, the
        // token's length.
        if (i >= token.size() || !IsDigit(token[i]))
            return i;
        while (i < token.size() && IsDigit(token[i]))
            ++i;
    }
    // The number must fill the whole token, so "1.5x" returns 3.
    if (i != token.size())
        return i;

    double magnitude = 0;
    const std::string_view body = token.substr(mantissaStart);
    const auto res = std::from_chars(body.data(), body.data() + body.size(), magnitude);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on range errors: an overflow is not
        // a number we can hold, an underflow is zero.
        if (DecimalMagnitude(body) > 0)
            return 0;
        magnitude = 0;
    }
    value = negative ? -magnitude : magnitude;
    return std::string_view::npos;
}

bool StrToReal(std::string_view text, double& value)
{
    text = TrimmedTrailingBlanks(text);
    const std::size_t start = SkipBlanksAndTabs(text, 0);
    if (start == text.size()) {
        // For a text of only blanks and tabs, the reported position is one past its last byte that
        // is not a trailing blank: "" gives 1 and "\t" gives 2.
        value = static_cast<double>(start + 1);
        return false;
    }
    double parsed = 0;
    const std::size_t bad = ParseDecimalReal(text.substr(start), parsed);
    if (bad != std::string_view::npos) {
        // Example: "  1.5x" has start 2 and bad 3, so value is 6, the 1-based position of 'x'.
        value = static_cast<double>(start + bad + 1);
        return false;
    }
    value = parsed;
    return true;
}

bool StrToInt16(std::string_view text, std::int16_t& value)
{
    text = TrimmedTrailingBlanks(text);
    std::size_t i = SkipBlanksAndTabs(text, 0);
    auto fail = [&](std::size_t at) {
        value = static_cast<std::int16_t>(at + 1);
        return false;
    };
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    // '$', 'x' or 'X' selects hex, as does "0x"; '%' selects binary and '&' octal. The prefix
    // follows the sign, so "-$10" reads as -16.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X'))
        base = 16, ++i;
    else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        base = 16, i += 2;
    else if (i < text.size() && text[i] == '%')
        base = 2, ++i;
    else if (i < text.size() && text[i] == '&')
        base = 8, ++i;

    // 99 is at least as large as every base, so the single test d >= base rejects both a foreign
    // byte and a digit too large for the base, such as '8' after '&'.
    auto digitValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return 99;
    };
    // A sign or prefix with no digits after it fails: "$" reports 2.
    if (i >= text.size())
        return fail(i);
    std::uint32_t acc = 0;  // only the low 16 bits are kept, as the program always did
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d >= base)
            return fail(i);
        // Unsigned arithmetic wraps modulo 2^32, a multiple of 2^16, so even long digit runs leave
        // the low 16 bits exact. "40000" becomes 0x9C40, which reads as -25536.
        acc = acc * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    if (negative)
        acc = 0u - acc;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(acc & 0xFFFFu));
    return true;
}

void IntKeyFilter(char& key)
{
    // Besides digits and signs, control codes 8 and 13 pass. The hex, binary and octal prefix
    // bytes do not.
    const bool allowed = IsDigit(key) || key == '+' || key == '-' || key == 8 || key == 13;
    if (!allowed)
        key = 0;
}

void RealKeyFilter(char& key)
{
    // Adds exactly the point and exponent letters of ParseDecimalReal's syntax; a comma is
    // refused.
    const bool allowed = IsDigit(key) || key == '+' || key == '-' || key == '.' || key == 'E' ||
                         key == 'e' || key == 8 || key == 13;
    if (!allowed)
        key = 0;
}

}  // namespace dovev
