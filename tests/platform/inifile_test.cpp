/*
 * Tests IniFile, a reader and writer for INI-style text such as the .DS text in kDs. Section and
 * key lookups ignore letter case and surrounding blanks, the first of repeated names wins, lines
 * before the first header form a preamble, and lines without '=' stay as free section lines.
 * Untouched text writes back byte for byte, a write changes only the line it touches or appends
 * one, and typed reads parse integers and booleans, falling back to a default.
 */
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;
using dovev::platform::IniFile;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// A .DS file in the shape Parts 5.2 and 5.5 read: head lines before the first section, value
// lines with and without blanks, free header lines with their blocks, quotes, a comment.
constexpr const char* kDs = "Version = 187\r\n"
                            "Identifier = ZT\r\n"
                            ";\r\n"
                            "[Type]\r\n"
                            "Single ODE=No\r\n"
                            "System of ODEs = Yes\r\n"
                            "Dimension/Order=2\r\n"
                            "\r\n"
                            "[Variables]\r\n"
                            "  Independent variable = t  \r\n"
                            "Dependent variable(s)=\"x\"\r\n"
                            "Individual names:\r\n"
                            "  p\r\n"
                            "'q'\r\n"
                            "\r\n"
                            "[Equations]\r\n"
                            "; the right-hand sides\r\n"
                            "Definitions:\r\n"
                            "q\r\n"
                            "-p*a=b\r\n";

TEST(IniFile, ReadsKeysWhateverTheLetterCaseAndBlanks)
{
    const IniFile ini(kDs);
    const struct {
        const char *section, *key, *value;
    } cases[] = {
        {"Type", "System of ODEs", "Yes"},
        {"TYPE", "system of odes", "Yes"},
        {"type", "Dimension/Order", "2"},
        {"Variables", "Independent variable", "t"},
        {"Variables", "Dependent variable(s)", "x"},  // quotes stripped
        {"Equations", "-p*a", "b"},                   // a value line is any line with "="
        {"Type", "Map", "default"},
        {"Nowhere", "Map", "default"},
        {"Equations", "; the right-hand sides", "default"},
    };
    // Every lookup passes 'default', so a missing key, a missing section and a comment line all
    // show up as that value.
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.value)
            << c.section << "/" << c.key;
    EXPECT_TRUE(ini.HasKey("type", "SINGLE ODE"));
    EXPECT_FALSE(ini.HasKey("Type", "Map"));
    // Preamble lines belong to no section, so their keys cannot be reached by naming them.
    EXPECT_FALSE(ini.HasKey("Version", "Version"));
}

TEST(IniFile, SectionsInFileOrderAndThePreambleApart)
{
    const IniFile ini(kDs);
    EXPECT_EQ(ini.SectionNames(), (Lines{"Type", "Variables", "Equations"}));
    EXPECT_EQ(ini.Preamble(), (Lines{"Version = 187", "Identifier = ZT", ";"}));
    EXPECT_TRUE(ini.HasSection("EQUATIONS"));
    EXPECT_FALSE(ini.HasSection("Version"));
}

TEST(IniFile, SectionLineListsAsPart52ReadsThem)
{
    const IniFile ini(kDs);
    // SectionLines trims each line, rejoins key lines as key=value without blanks around '=',
    // strips quotes and drops blank lines but keeps comment lines; RawSectionLines keeps every
    // line as written, the trailing blank one included.
    EXPECT_EQ(ini.SectionLines("variables"),
              (Lines{"Independent variable=t", "Dependent variable(s)=x", "Individual names:", "p",
                     "q"}));
    EXPECT_EQ(ini.SectionLines("Equations"),
              (Lines{"; the right-hand sides", "Definitions:", "q", "-p*a=b"}));
    EXPECT_EQ(ini.RawSectionLines("Variables"),
              (Lines{"  Independent variable = t  ", "Dependent variable(s)=\"x\"",
                     "Individual names:", "  p", "'q'", ""}));
    EXPECT_TRUE(ini.SectionLines("none").empty());
}

TEST(IniFile, QuoteStripping)
{
    // Quotes come off only when the trimmed value starts and ends with the same quote character
    // and is at least two long; mismatched pairs, a lone quote and quotes in the middle stay, and
    // blanks inside the quotes survive the trim.
    const struct {
        const char *line, *value;
    } cases[] = {
        {"k=\"a b\"", "a b"}, {"k='a'", "a"},       {"k=\"a'", "\"a'"},     {"k=\"", "\""},
        {"k=\"\"", ""},       {"k= ' x ' ", " x "}, {"k=a\"b\"", "a\"b\""}, {"k=\"a\"b", "\"a\"b"},
    };
    for (const auto& c : cases) {
        const IniFile ini(std::string("[s]\n") + c.line + "\n");
        EXPECT_EQ(ini.ReadString("s", "k"), c.value) << c.line;
    }
    // Free lines are stripped by the same rule.
    EXPECT_EQ(IniFile("[s]\n\"free line\"\n\"\n").SectionLines("s"), (Lines{"free line", "\""}));
}

TEST(IniFile, EveryLineEndStyleReadsTheSame)
{
    // Mixed CRLF, LF and lone CR within one text split into the same lines.
    for (const char* text : {"[S]\r\na=1\r\n[T]\r\nb=2\r\n", "[S]\na=1\n[T]\nb=2",
                             "[S]\ra=1\r[T]\rb=2\r", "[S]\r\na=1\n[T]\rb=2"}) {
        const IniFile ini(text);
        EXPECT_EQ(ini.SectionNames(), (Lines{"S", "T"})) << text;
        EXPECT_EQ(ini.ReadString("S", "a"), "1");
        EXPECT_EQ(ini.ReadString("T", "b"), "2");
    }
}

TEST(IniFile, RepeatedNamesTakeTheFirst)
{
    // Two sections differing only in case are both listed, but lookups go to the first, so j in
    // the second cannot be reached.
    const IniFile ini("[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n");
    EXPECT_EQ(ini.SectionNames(), (Lines{"A", "a"}));
    EXPECT_EQ(ini.ReadString("A", "k"), "1");
    EXPECT_EQ(ini.ReadString("a", "j", "none"), "none");
}

TEST(IniFile, HeaderLines)
{
    // A header is a whole trimmed line in brackets, with its inside trimmed too; '[]' makes a
    // section with an empty name, and bracket text that does not fill the line becomes a free line
    // of the current section.
    const IniFile ini("[ Spaced ]\n  [Indented]  \n[]\n[not a header\nx]\n[Notes] trailing\n");
    EXPECT_EQ(ini.SectionNames(), (Lines{"Spaced", "Indented", ""}));
    EXPECT_EQ(ini.SectionLines(""), (Lines{"[not a header", "x]", "[Notes] trailing"}));
}

TEST(IniFile, AnUntouchedFileWritesBackByteForByte)
{
    const std::string cp1251Bytes = "[DOVEV]\r\nGrfHdrMain=\xCA\xC5\xCB\xC2\xCE \x98\r\n\r\n";
    // The cases cover high bytes, a byte order mark, lone CR ends, a NUL inside a line, which
    // needs the s literal, and the empty text.
    for (const std::string& text :
         {std::string(kDs), std::string("top\n[S]\n  a = 1 ; x\n\n[T]\n"), cp1251Bytes,
          std::string("\xEF\xBB\xBF[S]\r\nk=v\r\n"), std::string("[S]\ra\rb\r"),
          "[S]\nnul\0byte=1\n"s, std::string()}) {
        EXPECT_EQ(IniFile(text).ToString(), text);
    }
    // A missing last line end is added.
    EXPECT_EQ(IniFile("[S]\nk=v").ToString(), "[S]\nk=v\n");
}

TEST(IniFile, WritingAValueKeepsTheLineAndEveryOtherLine)
{
    IniFile ini(kDs);
    // The case used in the call does not matter; the key keeps its spelling and the text up to the
    // value is left as it was, while the old value and anything after it, trailing blanks
    // included, is replaced.
    ini.WriteString("type", "dimension/order", "3");
    ini.WriteString("Type", "System of ODEs", "No");
    ini.WriteString("Variables", "Independent variable", "x");
    std::string expected = kDs;
    expected.replace(expected.find("Dimension/Order=2"), 17, "Dimension/Order=3");
    expected.replace(expected.find("System of ODEs = Yes"), 20, "System of ODEs = No");
    expected.replace(expected.find("  Independent variable = t  "), 28,
                     "  Independent variable = x");
    EXPECT_EQ(ini.ToString(), expected);
}

TEST(IniFile, WritingAMissingKeyOrSectionAppends)
{
    IniFile ini("[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n");
    ini.WriteString("a", "Map", "No");                // after the last non-blank line of [A]
    ini.WriteString("Mathematica", "Title", "Ёлка");  // a new section at the end
    ini.WriteString("Mathematica", "Min. X", "-1");
    // Appended lines take the file's own CRLF end, the new section follows the last line with no
    // blank line between, and the non-ASCII value goes in unchanged.
    EXPECT_EQ(
        ini.ToString(),
        "[A]\r\nk=1\r\nMap=No\r\n\r\n[B]\r\nj=2\r\n[Mathematica]\r\nTitle=Ёлка\r\nMin. X=-1\r\n");
}

TEST(IniFile, ANewFileIsWrittenWithCrLf)
{
    IniFile ini;
    // Booleans are written as -1 and 0, and each CR and LF inside a value becomes a blank, so the
    // value stays on one line.
    ini.WriteInteger("DOVEV", "GrfMode", 3);
    ini.WriteBool("DOVEV", "GrfGrid", true);
    ini.WriteBool("DOVEV", "UseGrfParm", false);
    ini.WriteString("DOVEV", "GrfHdrX", "line\r\nbreak");
    EXPECT_EQ(ini.ToString(),
              "[DOVEV]\r\nGrfMode=3\r\nGrfGrid=-1\r\nUseGrfParm=0\r\nGrfHdrX=line  break\r\n");
    // LineEnd follows the style found in loaded text, while an empty IniFile uses CRLF.
    EXPECT_EQ(IniFile("[S]\nk=v\n").LineEnd(), "\n");
}

TEST(IniFile, ReplaceEraseAndDelete)
{
    IniFile ini("[A]\nk=1\n[B]\nx\n[a]\nm=2\n");
    // The body of the first matching section is replaced whole, and a section that does not exist
    // yet is added at the end.
    ini.ReplaceSectionLines("b", {"Definitions:", "y1", "-y2"});
    ini.ReplaceSectionLines("Notes", {"Ёлка"});
    EXPECT_EQ(ini.ToString(), "[A]\nk=1\n[B]\nDefinitions:\ny1\n-y2\n[a]\nm=2\n[Notes]\nЁлка\n");
    EXPECT_TRUE(ini.EraseSection("A"));  // both sections of the name
    EXPECT_FALSE(ini.EraseSection("A"));
    EXPECT_EQ(ini.SectionNames(), (Lines{"B", "Notes"}));
    EXPECT_FALSE(ini.DeleteKey("B", "y1"));  // a free line is no key
    ini.WriteString("B", "k", "v");
    EXPECT_TRUE(ini.DeleteKey("b", "K"));
    EXPECT_FALSE(ini.HasKey("B", "k"));
    EXPECT_FALSE(ini.DeleteKey("none", "k"));
}

TEST(IniFile, ReadInteger)
{
    // Accepts an optional sign, '$' or '0x' hex, surrounding blanks and quotes; leftover text, an
    // empty value, a bare sign or prefix, a decimal point and anything outside 32 bits give the
    // default. -2147483647 - 1 spells the lowest int without overflowing the literal.
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+3", 3},
        {"$1F", 31},
        {"0x10", 16},
        {" 42 ", 42},
        {"\"5\"", 5},
        {"abc", -99},
        {"", -99},
        {"12abc", -99},
        {"1 2", -99},
        {"-", -99},
        {"$", -99},
        {"1.5", -99},
        {"2147483647", 2147483647},
        {"2147483648", -99},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", -99},
    };
    for (const auto& c : cases) {
        const IniFile ini(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", -99), c.expected) << "'" << c.value << "'";
    }
    // A missing key gives the default as well.
    EXPECT_EQ(IniFile("[S]\n").ReadInteger("S", "k", 7), 7);
}

TEST(IniFile, ReadBoolAsPart24)
{
    // Any integer but 0 is true and 0 is false; 'true' and 'false' are read in any case, while
    // other text, the empty value and 'yes' included, gives the default.
    const struct {
        const char* value;
        bool def, expected;
    } cases[] = {
        {"0", true, false},    {"-1", false, true},    {"5", false, true},  {"True", false, true},
        {"TRUE", false, true}, {"fAlSe", true, false}, {"abc", true, true}, {"abc", false, false},
        {"", true, true},      {"yes", false, false},
    };
    for (const auto& c : cases) {
        const IniFile ini(std::string("[DOVEV]\nGrfGrid=") + c.value + "\n");
        EXPECT_EQ(ini.ReadBool("DOVEV", "GrfGrid", c.def), c.expected) << c.value;
    }
    // An empty file gives the default.
    EXPECT_TRUE(IniFile().ReadBool("DOVEV", "GrfGrid", true));
}

TEST(IniFile, BinaryAndHugeInputNeitherCrashesNorHangs)
{
    const std::string longValue(1 << 20, 'v');
    // A 1 MB value, then a 1 MB line of '[' that never closes.
    const IniFile big("[S]\nk=" + longValue + "\n" + std::string(1 << 20, '[') + "\n");
    EXPECT_EQ(big.ReadString("S", "k"), longValue);

    // The fixed seed gives the same noise in every run.
    std::mt19937 rng(1251);
    std::string noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    IniFile ini(noise);
    for (const std::string& name : ini.SectionNames())
        ini.SectionLines(name);
    // Whatever the noise left behind, a written key must read back through a fresh parse of
    // ToString.
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(IniFile(ini.ToString()).ReadString("S", "k"), "v");
}

TEST(IniFile, SavesAndLoadsThroughFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string path = tmp.path().toStdString() + "/dovev dir 'x'.ini";
    IniFile ini(kDs);
    ini.WriteString("Type", "Map", "No");
    ASSERT_TRUE(ini.SaveToFile(path));
    // No file named kTmpSave may be left in the target's directory after a successful save.
    EXPECT_FALSE(fs::exists(fs::path(tmp.path().toStdString()) / dovev::platform::kTmpSave));
    IniFile back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.ToString(), ini.ToString());

    EXPECT_FALSE(back.LoadFromFile(path + ".missing"));
    // A failed load leaves the object empty rather than keeping the earlier content.
    EXPECT_TRUE(back.SectionNames().empty());
    EXPECT_FALSE(back.LoadFromFile(tmp.path().toStdString()));  // a directory
}

}  // namespace
