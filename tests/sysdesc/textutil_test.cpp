/*
 * Checks the byte-string helpers: fixed-capacity strings that cut on assignment, trimming, case
 * and padding routines that leave bytes from 128 up alone, a UTF-8 cut that never splits a
 * character, conversion between the 1251 and 866 code pages through two 72-letter tables, and the
 * number parsers and formatters. The parsers report failure by writing into the output a 1-based
 * position where parsing stopped.
 */
#include <gtest/gtest.h>

#include "sysdesc/shortstr.h"
#include "sysdesc/textutil.h"

using namespace dovev;

TEST(ShortString, CutsOnAssignmentAndKeepsAnyByte)
{
    // With capacity 5, the seven-byte literal keeps only its first five bytes.
    ShortString<5> s = "ABCDEFG";
    EXPECT_EQ(s.view(), "ABCDE");
    // A zero byte and a high byte count as ordinary characters, so the size is 3.
    s = std::string("\0\x01\xFF", 3);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2], '\xFF');
    Str255 long_ = std::string(300, 'x');
    EXPECT_EQ(long_.size(), 255u);
}

TEST(TextRoutines, TrimCaseAndPadding)
{
    // Control bytes below the blank, such as \x01, are trimmed like blanks.
    EXPECT_EQ(TrimStr(" \t\r\n \x01"), "");
    EXPECT_EQ(TrimStr("  \xC0\xC1\xC2 "), "\xC0\xC1\xC2");  // bytes from 128 up are kept
    // Only spaces go; the tab stays.
    EXPECT_EQ(DelBlanks(" a b\tc "), "ab\tc");
    EXPECT_EQ(UpStr("abz\xE0Y1"), "ABZ\xE0Y1");
    EXPECT_EQ(LowStr("ABZ\xC0y1"), "abz\xC0y1");
    EXPECT_EQ(CharStr('-', 3), "---");
    EXPECT_EQ(CharStr('-', 0), "");
    EXPECT_EQ(PadStr("AB", 4), "AB  ");
    // PadStr never cuts a string already longer than the width.
    EXPECT_EQ(PadStr("ABCDE", 4), "ABCDE");
    // The result holds at most 255 bytes.
    EXPECT_EQ(TrimStr(std::string(300, 'a')).size(), 255u);
}

TEST(TextRoutines, CutUtf8StopsBeforeAWholeCharacter)
{
    // Each of these letters is two bytes. A 5-byte cut would end inside the third letter, so only
    // four bytes, two letters, are kept.
    EXPECT_EQ(CutUtf8("абв", 5), "аб");  // the cut would split "в"
    EXPECT_EQ(CutUtf8("абв", 6), "абв");
    EXPECT_EQ(CutUtf8("a\xE2\x82\xAC", 3), "a");  // a three-byte character goes whole
    EXPECT_EQ(CutUtf8(std::string(90, 'x'), 80), std::string(80, 'x'));
}

TEST(CodePages, LetterTablesConvertBothWays)
{
    // Both tables must have the same length for every letter to have a counterpart.
    ASSERT_EQ(AnsiLetters.size(), 72u);
    ASSERT_EQ(OemLetters.size(), 72u);
    const std::string yolka1251 = "\xA8\xEB\xEA\xE0";  // Ёлка
    EXPECT_EQ(AnsiToOemStr(yolka1251), "\xF0\xAB\xAA\xA0");
    EXPECT_EQ(OemToAnsiStr("\xF0\xAB\xAA\xA0"), yolka1251);
    // Bytes below 128 pass through unchanged.
    EXPECT_EQ(AnsiToOemStr("Lorenz 1963"), "Lorenz 1963");
    // Every table letter survives the round trip; a box-drawing byte of 866 is kept.
    EXPECT_EQ(OemToAnsiStr(AnsiToOemStr(AnsiLetters)), AnsiLetters);
    EXPECT_EQ(OemToAnsiStr("\xC0"), "\xC0");
}

TEST(CodePages, XlatStrTakesFirstOccurrenceAndShortTargets)
{
    // Each byte maps by its first place in the source set: 'a' at 0 becomes 'X' and 'b' at 1
    // becomes 'Y'. The second 'a' at 3 is never reached, and 'c' at 2 has no target because the
    // target is shorter, so it stays.
    EXPECT_EQ(XlatStr("abc", "abca", "XY"), "XYc");
    // Both bytes map through the first 'a' to '1'.
    EXPECT_EQ(XlatStr("aa", "aa", "12"), "11");
}

TEST(NumberTexts, RealStrIsFixedPointRightAligned)
{
    // A width of 18 pads on the left with blanks, and all ten decimals are written.
    EXPECT_EQ(RealStr(0, 18, 10), "      0.0000000000");
    EXPECT_EQ(RealStr(-2.5, 18, 10), "     -2.5000000000");
    // A text wider than the width is not cut: here it is 20 characters.
    EXPECT_EQ(RealStr(123456789, 18, 10), "123456789.0000000000");
    // Width 0 adds no padding and 0 decimals writes no point; 2.75 rounds to 3.
    EXPECT_EQ(RealStr(2.75, 0, 0), "3");
    EXPECT_EQ(RealStr(1e20, 0, 1), "100000000000000000000.0");
    EXPECT_EQ(IntStr(-42), "-42");
}

TEST(NumberTexts, RealStrRoundsTheShortestTextHalfAwayFromZero)
{
    // Rounding works on the shortest decimal text that reads back as the double, not on its exact
    // binary value. A carry can lengthen the integer part, as 9.96 going to 10.0 shows.
    const struct {
        double value;
        int width, decimals;
        std::string text;
    } cases[] = {
        {2.5, 1, 0, "3"},       // a tie goes away from zero, not to the even 2
        {-2.5, 0, 0, "-3"},     //
        {0.125, 4, 2, "0.13"},  //
        {0.15, 3, 1, "0.2"},    // the double below 0.15 still reads as the 0.15 typed
        {1.0 / 2048, 18, 10, "      0.0004882813"},
        {9.96, 0, 1, "10.0"},      // the carry adds an integer digit
        {0.5, 0, 0, "1"},          //
        {0.05, 0, 1, "0.1"},       // rounding up into a place that was a leading zero
        {0.04, 0, 1, "0.0"},       //
        {0.0004, 0, 2, "0.00"},    // every digit lies beyond the places kept
        {-0.0001, 0, 2, "-0.00"},  //
        {1e-300, 0, 3, "0.000"},   //
        {1.7976931348623157e308, 0, 0, "17976931348623157" + std::string(292, '0')},
        {123.456, 0, 5, "123.45600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealStr(c.value, c.width, c.decimals), c.text) << c.value << " " << c.decimals;
}

struct RealCase {
    const char* text;
    bool ok;
    double value;  // the number, or the failure position
};

TEST(NumberTexts, StrToRealAcceptsTheSyntaxAndReportsTheFailurePosition)
{
    // "1,5" stops at the comma, byte 2. Empty or blank text fails at 1. "1E+" fails at 4, past the
    // end, where an exponent digit is needed. "1e999" overflows and reports 1, while "1e-999"
    // underflows to 0 and succeeds.
    const RealCase cases[] = {
        {"  1.5E3  ", true, 1500}, {"5", true, 5},         {"5.", true, 5},
        {".5", true, 0.5},         {"-5.25", true, -5.25}, {"+2e-2", true, 0.02},
        {"\t7", true, 7},          {"1,5", false, 2},      {"", false, 1},
        {"   ", false, 1},         {".", false, 2},        {"1E", false, 3},
        {"1E+", false, 4},         {"--1", false, 2},      {"1 2", false, 2},
        {"1e999", false, 1},       {"1e-999", true, 0},
    };
    for (const RealCase& c : cases) {
        // Starting at -1 shows that the call writes the value on failure too.
        double value = -1;
        EXPECT_EQ(StrToReal(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(NumberTexts, StrToInt16BasesAndFailurePositions)
{
    // The prefixes $, x and 0x read hex, % reads binary and & reads octal. "%2" fails at 2 because
    // 2 is not a binary digit, and "12 3" fails at 3 on the blank inside the number.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"12 ", true, 12},  {" -7", true, -7}, {"$1F", true, 31}, {"x10", true, 16},
        {"0x10", true, 16}, {"%101", true, 5}, {"&17", true, 15}, {"1A", false, 2},
        {"", false, 1},     {"-", false, 2},   {"%2", false, 2},  {"12 3", false, 3},
    };
    for (const auto& c : cases) {
        std::int16_t value = -1;
        EXPECT_EQ(StrToInt16(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(KeyFilters, LetOnlyNumberKeysThrough)
{
    const std::string allInt = "0123456789+-\b\r";
    const std::string allReal = allInt + ".Ee";
    // Keys 1 to 127 are each checked: a filter leaves a key it accepts and sets a rejected one to
    // 0. Backspace and carriage return pass both filters.
    for (int k = 1; k < 128; ++k) {
        char key = static_cast<char>(k);
        IntKeyFilter(key);
        EXPECT_EQ(key != 0, allInt.find(static_cast<char>(k)) != std::string::npos) << k;
        key = static_cast<char>(k);
        RealKeyFilter(key);
        EXPECT_EQ(key != 0, allReal.find(static_cast<char>(k)) != std::string::npos) << k;
    }
}
