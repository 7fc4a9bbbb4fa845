/*
 * Checks how language-file lines become a sorted table of key and text, and how texts are looked
 * up in it. Lines are built by hand or with the shared helpers: `LangLine` writes the key in code
 * page 866 (see the `Oem` keys it yields), and `Oem` turns the UTF-8 literals here into the same
 * bytes. `ParseLangLine` makes one entry. `LoadLangFile` reads a whole file and reports through a
 * message callback. `SortLangTable` must run before `FindTranslation` or `LookupText` sees the
 * table, which is why every lookup test sorts after adding entries.
 */
#include "localisation/langtable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <vector>

#include "langtest_util.h"

namespace dovev {
namespace {

using testing::LangLine;
using testing::Oem;
using testing::TempDir;

// The byte 253, which the hand-built lines here put between key and text.
const std::string Sep(1, char(253));

// Collects each reported message as "title: text", so a test can check both the count and the
// wording.
struct Messages {
    std::vector<std::string> shown;
    // The callback keeps `this`, so the `Messages` object must outlive every load it is passed to.
    SysMessageFn Fn()
    {
        return [this](std::string_view text, std::string_view title) {
            shown.push_back(std::string(title) + ": " + std::string(text));
        };
    }
};

TEST(ParseLangLine, SplitsAtTheFirstSeparatorAndCutsBothPartsAt80Bytes)
{
    struct Case {
        std::string line, key, text;
    } cases[] = {
        {LangLine("Выход", "Exit"), Oem("Выход"), "Exit"},
        {Oem("Выход"), Oem("Выход"), ""},                     // no separator: empty text
        {"a" + Sep + "b" + Sep + "c", "a", "b" + Sep + "c"},  // the second one is text
        {"", "", ""},
        {Sep + "x", "", "x"},
        {std::string(90, 'k') + Sep + std::string(90, 't'), std::string(80, 'k'),
         std::string(80, 't')},
    };
    for (const Case& c : cases) {
        const TLangEntry entry = ParseLangLine(c.line);
        EXPECT_EQ(entry.Key.str(), c.key) << c.line;
        EXPECT_EQ(entry.Text.str(), c.text) << c.line;
    }
}

// Read as lines: the header comment, the Exit entry ending in CR LF, an empty line, the commented
// File line ending in LF, and the Yes line with no line end at all.
TEST(LoadLangFile, SkipsCommentsTakesEveryOtherLineAndAcceptsBothLineEnds)
{
    TempDir dir;
    const std::string bytes = "# header\r\n" + LangLine("Выход", "Exit") + "\r\n" + "\n" + "#" +
                              LangLine("Файл", "File") + "\n" + LangLine("Да", "Yes");
    const std::string file = dir.Write("KLV.LNG", bytes);
    TLangTable table;
    Messages messages;
    ASSERT_EQ(LoadLangFile(file, table, messages.Fn()), lfOk);
    ASSERT_EQ(table.Entries.size(), 3u);  // the empty line is an entry, the comments are not
    EXPECT_EQ(table.Entries[0].Key, Oem("Выход"));
    EXPECT_EQ(table.Entries[0].Text, "Exit");  // no CR left on the text
    EXPECT_TRUE(table.Entries[1].Key.empty());
    EXPECT_EQ(table.Entries[2].Text, "Yes");  // last line without a line end
    EXPECT_TRUE(messages.shown.empty());
}

TEST(LoadLangFile, ReadsALineUpTo255BytesAndIgnoresTheRest)
{
    TempDir dir;
    // The separator at byte 260 lies in the ignored part, so the line has no text.
    const std::string longLine = std::string(259, 'k') + Sep + "T";
    // The separator is the 255th byte, so it is still read but nothing follows it, and the text is
    // empty.
    const std::string fullLine = std::string(254, 'm') + Sep;  // 255 bytes, then CR LF
    // The third entry is read in full, so the ignored tail of the first line was dropped rather
    // than taken as a line of its own.
    const std::string file = dir.WriteLines("KLV.LNG", {longLine, fullLine, "next" + Sep + "N"});
    TLangTable table;
    ASSERT_EQ(LoadLangFile(file, table, {}), lfOk);
    ASSERT_EQ(table.Entries.size(), 3u);
    EXPECT_EQ(table.Entries[0].Key, std::string(80, 'k'));
    EXPECT_TRUE(table.Entries[0].Text.empty());
    EXPECT_TRUE(table.Entries[1].Text.empty());
    EXPECT_EQ(table.Entries[2].Text, "N");
}

TEST(LoadLangFile, ReportsErrorCodes)
{
    TempDir dir;
    // The same table serves every failing load, and the last check shows that none of them left an
    // entry in it.
    TLangTable table;
    EXPECT_EQ(LoadLangFile(dir.Path() + "/missing.lng", table, {}), lfCannotOpen);
    EXPECT_EQ(LoadLangFile(dir.Write("comments.lng", "# one\r\n# two\r\n"), table, {}),
              lfNoEntries);
    EXPECT_EQ(LoadLangFile(dir.Write("empty.lng", ""), table, {}), lfNoEntries);
    // A directory opens as a file here but cannot be read.
    EXPECT_EQ(LoadLangFile(dir.Path(), table, {}), lfReadError);
    EXPECT_TRUE(table.Entries.empty());
}

// A FIFO or a device named like the language file used to block the program before any window;
// a huge file was read line by line. Each is refused unread now.
TEST(LoadLangFile, OpensOnlyARegularFileOfALanguageFilesSize)
{
    TempDir dir;
    TLangTable table;
    // Writing "fifo.lng" only yields a path inside the temporary directory, and the FIFO gets a
    // name next to it.
    const std::string fifo = dir.Write("fifo.lng", "") + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(LoadLangFile(fifo, table, {}), lfReadError);
    EXPECT_EQ(LoadLangFile("/dev/zero", table, {}), lfReadError);
    const std::string huge = dir.Write("huge.lng", "key\xFDtext\r\n");
    // 3 << 30 bytes is 3 GiB, far beyond any language file.
    std::filesystem::resize_file(huge, std::uintmax_t(3) << 30);  // sparse
    EXPECT_EQ(LoadLangFile(huge, table, {}), lfReadError);
    EXPECT_TRUE(table.Entries.empty());
}

class LangFileLimit : public ::testing::Test {
protected:
    // Writes `entries` lines "key0", "key1", … each with the text "text" and CR LF, then `tail` as
    // given.
    std::string LinesFile(std::size_t entries, std::string_view tail)
    {
        std::string bytes;
        for (std::size_t i = 0; i < entries; ++i)
            bytes += "key" + std::to_string(i) + Sep + "text\r\n";
        return dir.Write("KLV.LNG", bytes + std::string(tail));
    }
    TempDir dir;
    TLangTable table;
    Messages messages;
};

TEST_F(LangFileLimit, KeepsTheFirst900EntriesAndSaysSoWhenMoreFollow)
{
    ASSERT_EQ(LoadLangFile(LinesFile(901, ""), table, messages.Fn()), lfOk);
    EXPECT_EQ(table.Entries.size(), MaxLangEntries);
    // Of keys 0 to 900, only key0 to key899 are kept.
    EXPECT_EQ(table.Entries.back().Key, "key899");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Error: Localization error-too many lines in KLV.LNG");
}

TEST_F(LangFileLimit, Exactly900EntriesAreNoError)
{
    ASSERT_EQ(LoadLangFile(LinesFile(900, ""), table, messages.Fn()), lfOk);
    EXPECT_EQ(table.Entries.size(), MaxLangEntries);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LangFileLimit, CommentsBeforeTheLimitDoNotCount)
{
    // Only comments: no entry, and no message either, since `messages` is still empty at the check
    // below.
    ASSERT_EQ(LoadLangFile(LinesFile(0, "# a\r\n# b\r\n"), table, messages.Fn()), lfNoEntries);
    std::string bytes = "# c\r\n";
    // Each line here has no separator, so it is an entry with an empty text, and a comment follows
    // each one.
    for (int i = 0; i < 900; ++i)
        bytes += "k" + std::to_string(i) + "\r\n# comment\r\n";
    ASSERT_EQ(LoadLangFile(dir.Write("c.lng", bytes), table, messages.Fn()), lfOk);
    EXPECT_EQ(table.Entries.size(), MaxLangEntries);
    EXPECT_EQ(messages.shown.size(), 1u);  // the comment after the 900th entry is a further line
}

TEST(FindTranslation, FindsExactKeysInByteOrderOnly)
{
    TLangTable table;
    for (const std::string& line :
         {LangLine("Ось X", "X axis"), LangLine("Ось", "Axis"), std::string("Zoo") + Sep + "zoo",
          LangLine("Выход", ""), std::string("dup") + Sep + "first",
          std::string("dup") + Sep + "second"})
        table.Entries.push_back(ParseLangLine(line));
    // Keys are sorted in byte order, so "Zoo" (ASCII) comes before every Cyrillic key, and "Ось"
    // comes before "Ось X".
    SortLangTable(table);
    // Cyrillic keys (bytes above 127) sort after ASCII ones; a prefix sorts first.
    EXPECT_EQ(table.Entries.front().Key, "Zoo");
    EXPECT_EQ(FindTranslation(table, Oem("Ось")), "Axis");
    EXPECT_EQ(FindTranslation(table, Oem("Ось X")), "X axis");
    EXPECT_EQ(FindTranslation(table, "Zoo"), "zoo");
    EXPECT_EQ(FindTranslation(table, "dup"), "first");    // the earlier line of the file wins
    EXPECT_EQ(FindTranslation(table, Oem("Выход")), "");  // empty text: not found
    EXPECT_EQ(FindTranslation(table, Oem("Ос")), "");
    EXPECT_EQ(FindTranslation(table, "Zoo "), "");
    EXPECT_EQ(FindTranslation(table, "zzz"), "");  // past the last key
    EXPECT_EQ(FindTranslation(TLangTable{}, "Zoo"), "");
}

TEST(IsCyrLetter, CoversTheLetterRangesOfCodePage866)
{
    for (int b = 0; b < 256; ++b) {
        // Code page 866 letters lie at 0x80–0xAF and 0xE0–0xF7; the bytes 0xB0–0xDF between them
        // count as no letter.
        const bool expected = (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF7);
        EXPECT_EQ(IsCyrLetter(char(b)), expected) << b;
    }
}

TEST(SplitCyrText, CutsAroundTheFirstAndLastCyrillicLetter)
{
    struct Case {
        std::string text, prefix, middle, suffix;
    } cases[] = {
        {"3. Ось X (м/с):", "3. ", "Ось X (м/с", "):"},
        {"Файл: система.EQN", "", "Файл: система", ".EQN"},
        {"3. Ось X", "3. ", "Ось", " X"},
        {"ab Я", "ab ", "Я", ""},
        {"Я", "", "Я", ""},
        // Without a letter the first is taken to be the last byte and the whole text is the suffix.
        {"abc", "ab", "", "abc"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const TCyrSplit split = SplitCyrText(Oem(c.text));
        EXPECT_EQ(split.Prefix, Oem(c.prefix)) << c.text;
        EXPECT_EQ(split.Middle, Oem(c.middle)) << c.text;
        EXPECT_EQ(split.Suffix, Oem(c.suffix)) << c.text;
    }
}

class LookupTextTest : public ::testing::Test {
protected:
    // Sorts again after each entry, so the table is ready for lookup after every `Add`.
    void Add(std::string_view key, std::string_view text)
    {
        table.Entries.push_back(ParseLangLine(LangLine(key, text)));
        SortLangTable(table);
    }
    // Converts the UTF-8 text to code page 866 first, because the keys are stored in that
    // encoding.
    std::string Lookup(std::string_view utf8) { return LookupText(table, Oem(utf8)); }
    TLangTable table;
};

TEST_F(LookupTextTest, KeepsTheSurroundingBlanksAsCounts)
{
    Add("Выход", "Exit");
    Add("Ошибка при чтении файла", "Error reading the file");
    EXPECT_EQ(Lookup("  Выход  "), "  Exit  ");
    // The tab gives one blank and CR LF gives two, each whitespace byte counted as one blank.
    EXPECT_EQ(Lookup("\tВыход\r\n"), " Exit  ");  // tabs and line breaks come back as blanks
    EXPECT_EQ(Lookup("Ошибка при чтении файла "), "Error reading the file ");
    EXPECT_EQ(Lookup("   "), "   ");
}

TEST_F(LookupTextTest, PrefersTheWholeTextThenMiddleWithSuffixThenMiddle)
{
    Add("Ось", "Axis");
    // Neither the whole text nor "Ось X" has an entry, so only the middle "Ось" is replaced.
    EXPECT_EQ(Lookup("3. Ось X"), "3. Axis X");
    Add("Ось X", "X axis");
    // Middle plus suffix, "Ось" + " X", now matches before the middle alone.
    EXPECT_EQ(Lookup("3. Ось X"), "3. X axis");
    Add("3. Ось X", "Axis three");
    // The leading blank is trimmed before the whole-text match and put back afterwards.
    EXPECT_EQ(Lookup(" 3. Ось X"), " Axis three");
    Add("Файл: система", "File: system");
    // The middle "Файл: система" matches, and the suffix ".EQN" is appended unchanged.
    EXPECT_EQ(Lookup("Файл: система.EQN"), "File: system.EQN");
}

TEST_F(LookupTextTest, LeavesTextsWithoutAnEntryAsTheyAre)
{
    Add("Ось", "");  // an entry without a text translates nothing
    Add("Выход", "Exit");
    // "Выходной день" has the whole text as its middle, and a key that is only its beginning does
    // not match; "Exit" has no letter at all.
    for (const char* text : {"3. Ось X", "Выходной день", "Exit", "  Вход  "})
        EXPECT_EQ(Lookup(text), Oem(text)) << text;
}

TEST_F(LookupTextTest, AnEmptyKeyNeverMatchesTextsWithoutLetters)
{
    // An entry whose key is empty; texts without letters have an empty middle, and that empty
    // middle must not match it.
    table.Entries.push_back(ParseLangLine(Sep + "oops"));
    SortLangTable(table);
    EXPECT_EQ(Lookup("3.14"), "3.14");
    EXPECT_EQ(Lookup(""), "");
}

TEST_F(LookupTextTest, CutsLongKeysSoOnlyTheirFirst80BytesMatch)
{
    const std::string key90(90, 'q');
    // The key is cut to 80 bytes when the line is parsed, so the 90-byte text no longer equals it,
    // while its first 80 bytes do.
    table.Entries.push_back(ParseLangLine(key90 + Sep + "cut"));
    SortLangTable(table);
    EXPECT_EQ(LookupText(table, key90), key90);
    EXPECT_EQ(LookupText(table, key90.substr(0, 80)), "cut");
}

}  // namespace
}  // namespace dovev
