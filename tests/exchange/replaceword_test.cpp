/*
 * Checks the word search and replacement helpers against tables of cases. FindNthPos gives the
 * 1-based start of the n-th non-overlapping match, or 0 if there is none. ReplaceWord swaps whole
 * names only, under either naming rule and with a length cap. ReplaceWords renames several names
 * in one pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "exchange/replaceword.h"

using namespace dovev;

namespace {

struct FindCase {
    const char* word;
    const char* text;
    int n;
    std::size_t expected;
};

TEST(FindNthPos, CountsNonOverlappingOccurrences)
{
    // Positions count from 1, so the first "AB" in "xABxAB" is at 2 and the second is at 5. An n
    // of 0 or below acts as 1, and a missing match gives 0. "AAA" holds only one non-overlapping
    // "AA".
    const FindCase cases[] = {
        {"AB", "xABxAB", 1, 2}, {"AB", "xABxAB", 0, 2}, {"AB", "xABxAB", -3, 2},
        {"AB", "xABxAB", 2, 5}, {"AB", "xABxAB", 3, 0}, {"AA", "AAAA", 2, 3},
        {"AA", "AAA", 2, 0},    {"x", "", 1, 0},        {"ab", "AB", 1, 0},  // case-sensitive
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(FindNthPos(c.word, c.text, c.n), c.expected)
            << c.word << " in " << c.text << " #" << c.n;
}

struct ReplaceCase {
    const char* text;
    const char* word;
    const char* replacement;
    TNameChars chars;
    const char* expected;
};

TEST(ReplaceWord, ReplacesWholeWordsOnly)
{
    constexpr auto plain = TNameChars::ncPlain;
    constexpr auto bracket = TNameChars::ncBracket;
    // In the first case only the lone X's change: letters, digits or "_" next to an X make AX, XA
    // and X_1 other names.
    const ReplaceCase cases[] = {
        {"X+AX+XA+X_1+X", "X", "Y1", plain, "Y1+AX+XA+X_1+Y1"},
        {"EXP(X)*X2", "X", "t", plain, "EXP(t)*X2"},
        {"x*x[1]", "x", "Y1", plain, "Y1*Y1[1]"},  // plain: "[" ends a name
        {"x*x[1]", "x", "Y1", bracket, "Y1*x[1]"},
        {"x[1]*x[12]-ax[1]", "x[1]", "Y1", bracket, "Y1*x[12]-ax[1]"},
        {"AAA+AA", "AA", "B", plain, "AAA+B"},
        {"a+A", "A", "c1", plain, "a+c1"},    // case-sensitive
        {"X+X", "", "Z", plain, "X+X"},       // an empty word changes nothing
        {"V", "V", "(V+1)", plain, "(V+1)"},  // the replacement is not searched again
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(ReplaceWord(c.text, c.word, c.replacement, c.chars), c.expected)
            << c.text << " / " << c.word;
}

TEST(ReplaceWord, CutsTheResultAt255)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "A+";
    // 100 copies of "A+" are 200 characters; turning each A into LONGNAME gives 900, so the cap
    // must cut the result.
    const std::string result = ReplaceWord(text, "A", "LONGNAME");
    EXPECT_EQ(result.size(), 255u);
    EXPECT_EQ(result.substr(0, 18), "LONGNAME+LONGNAME+");
}

TEST(ReplaceWords, RenamesAllNamesAtOnce)
{
    // Sequential renaming would turn both into Y2.
    const std::vector<TWordPair> swap{{"Y2", "Y1"}, {"Y1", "Y2"}};
    EXPECT_EQ(ReplaceWords("Y2-3*Y1", swap), "Y1-3*Y2");
    // Where two words start at one place, the first listed wins.
    const std::vector<TWordPair> both{{"A", "first"}, {"A", "second"}};
    EXPECT_EQ(ReplaceWords("A", both), "first");
    EXPECT_EQ(ReplaceWords("text", std::vector<TWordPair>{}), "text");
}

}  // namespace
