/*
 * Checks the conversion between code page 866 bytes and UTF-8 in both directions: a round trip
 * over the ASCII range plus the letter bytes, a table of single letters, each checked both ways,
 * and the '?' that stands for a character the code page lacks.
 */
#include "platform/codepage866.h"

#include <gtest/gtest.h>

#include "sysdesc/textutil.h"

namespace {

using dovev::platform::OemToUtf8;
using dovev::platform::Utf8ToOem;

// Every byte that stands for a character of its own in both code pages: ASCII and the letters.
TEST(CodePage866, AsciiAndEveryLetterRoundTrip)
{
    std::string all;
    for (int b = 0; b < 0x80; ++b)
        all += static_cast<char>(b);
    all += dovev::OemLetters;
    EXPECT_EQ(Utf8ToOem(OemToUtf8(all)), all);
}

TEST(CodePage866, KnownLetters)
{
    struct Row {
        const char* Oem;
        const char* Utf8;
    };
    const Row rows[] = {
        {"\x80", "А"}, {"\x9F", "Я"}, {"\xA0", "а"}, {"\xAF", "п"}, {"\xE0", "р"},
        {"\xEF", "я"}, {"\xF0", "Ё"}, {"\xF1", "ё"}, {"\xF6", "І"}, {"\xF7", "і"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OemToUtf8(row.Oem), row.Utf8) << row.Utf8;
        EXPECT_EQ(Utf8ToOem(row.Utf8), row.Oem) << row.Utf8;
    }
}

TEST(CodePage866, CharacterOutsideTheCodePageBecomesQuestionMark)
{
    // The three bytes in the middle form one UTF-8 character with no 866 byte, so a single '?'
    // replaces all three while the ASCII neighbours pass unchanged.
    EXPECT_EQ(Utf8ToOem("a\xE4\xB8\xAD"
                        "b"),
              "a?b");
}

}  // namespace
