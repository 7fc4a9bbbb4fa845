/*
 * Checks conversion in both directions between code page 1251 bytes and UTF-8 or QString. Every
 * defined byte must round trip, and the undefined 0x98 must decode to U+FFFD. Characters 1251
 * cannot hold become one question mark each, and so does each byte of invalid UTF-8. On glibc,
 * each high byte is also compared with iconv's CP1251 table.
 */
#include "platform/codepage1251.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <iconv.h>
#endif

namespace {

using dovev::platform::AnsiToQString;
using dovev::platform::AnsiToUtf8;
using dovev::platform::QStringToAnsi;
using dovev::platform::Utf8ToAnsi;

TEST(CodePage1251, EveryDefinedByteRoundTrips)
{
    std::string all;
    // 0x98 is left out because it decodes to U+FFFD, which encodes back as '?', so 255 bytes
    // remain.
    for (int b = 0; b < 256; ++b)
        if (b != 0x98)
            all.push_back(static_cast<char>(b));
    ASSERT_EQ(all.size(), 255u);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
    // Converting bytes one at a time as well shows that no byte's result depends on its
    // neighbours.
    for (const char c : all)
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(std::string(1, c))), std::string(1, c));
    EXPECT_EQ(QStringToAnsi(AnsiToQString(all)), all);
}

TEST(CodePage1251, KnownLetters)
{
    EXPECT_EQ(Utf8ToAnsi("Ёлка"), "\xA8\xEB\xEA\xE0");
    EXPECT_EQ(AnsiToUtf8("\xA8\xEB\xEA\xE0"), "Ёлка");
    EXPECT_EQ(AnsiToUtf8("\xC0\xFF\xB8\xB9\x88\x96\xA0"), "Аяё№€–\u00A0");
    EXPECT_EQ(AnsiToQString("\xA8\xEB\xEA\xE0"), QString::fromUtf8("Ёлка"));
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("Ёлка")), "\xA8\xEB\xEA\xE0");
}

TEST(CodePage1251, UndefinedByteReadsAsReplacementCharacter)
{
    EXPECT_EQ(AnsiToUtf8("a\x98z"), "a\uFFFDz");
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8("a\x98z")), "a?z");
    EXPECT_EQ(AnsiToQString("\x98"), QString(QChar(0xFFFD)));
}

TEST(CodePage1251, CharactersOutside1251BecomeQuestionMarks)
{
    EXPECT_EQ(Utf8ToAnsi("a中b"), "a?b");
    EXPECT_EQ(Utf8ToAnsi("é"), "?");
    EXPECT_EQ(Utf8ToAnsi("\u0098"), "?");  // the undefined byte's C1 twin is not in 1251 either
    EXPECT_EQ(Utf8ToAnsi("x😀y"), "x?y");
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("Ёж😀中")), "\xA8\xE6??");
}

TEST(CodePage1251, InvalidUtf8BytesBecomeQuestionMarksOneEach)
{
    // The expected output has one question mark for each invalid byte. For example, a four-byte
    // sequence above U+10FFFF gives four.
    const struct {
        std::string in, out;
    } cases[] = {
        {"\xFF", "?"},                 // never in UTF-8
        {"\x80", "?"},                 // stray continuation byte
        {"a\xC3", "a?"},               // cut at the end
        {"\xE2\x82z", "??z"},          // cut before another character
        {"\xC0\xAF", "??"},            // overlong "/"
        {"\xED\xA0\x80", "???"},       // encoded surrogate
        {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
        {"\xD0\x81\xD0", "\xA8?"},     // "Ё" then a cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToAnsi(c.in), c.out) << c.in;
}

TEST(CodePage1251, NulBytesAndEmptyTextPassThrough)
{
    const std::string withNul("a\0\xE0", 3);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(withNul)), withNul);
    EXPECT_EQ(AnsiToUtf8(""), "");
    EXPECT_EQ(Utf8ToAnsi(""), "");
}

#if defined(__GLIBC__)
// Our table against the C library's own, byte by byte (it also finds 0x98 undefined).
TEST(CodePage1251, TableAgreesWithIconv)
{
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "iconv has no CP1251";
    // Bytes below 0x80 are not compared with iconv here.
    for (int b = 0x80; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* ip = in;
        char* op = out;
        std::size_t il = 1, ol = sizeof out;
        const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
        // Resets the conversion state after every byte, including the failed 0x98, so nothing
        // carries over to the next byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (b == 0x98) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok) << b;
        // op has been advanced past the bytes iconv wrote, so (out, op) is exactly its UTF-8
        // output.
        EXPECT_EQ(AnsiToUtf8(std::string(1, in[0])), std::string(out, op)) << "byte " << b;
    }
    iconv_close(cd);
}
#endif

}  // namespace
