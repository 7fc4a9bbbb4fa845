/*
 * Checks the catalogue list. Rows are compared and sorted, sub-directory paths are entered, left
 * and joined to the root, and RefreshRows builds rows from a real directory. Each row has a kind
 * (up row, sub-directory, system), a caption and a title; comparison orders the kinds first, then
 * upper-cased bytes within a kind. The fixture points a TCatalogueDir at a temporary directory and
 * refreshes it. The refresh also ends RootDir and SubDir with the separator, and EqnPathOf later
 * maps a caption back to a file that must still exist.
 */
#include "catalogue/catlist.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "sysdesc/pathtext.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// A system row: in the listing the caption is the file name without its extension and the title is
// the file's first line.
TListRow System(const std::string& caption, const std::string& title)
{
    return {caption, title, ikSystem};
}
// Directory rows carry no title.
TListRow SubDir(const std::string& name)
{
    return {name, "", ikSubDir};
}

std::vector<std::string> Captions(const std::vector<TListRow>& rows)
{
    std::vector<std::string> out;
    for (const TListRow& row : rows)
        out.push_back(row.Caption);
    return out;
}

TEST(CompareListTextsTest, OrdersByUpperCaseBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;  // expected sign of CompareListTexts(a, b)
    };
    // Texts are compared as UTF-8 bytes after full upper-casing. All Cyrillic therefore follows
    // all Latin letters, since its lead bytes are above any ASCII byte. "b" against "a_" is
    // decided by the first byte alone, B after A.
    const Case cases[] = {
        {"alpha", "Beta", -1},  // case does not count
        {"ALPHA", "alpha", 0},
        {"ёж", "ЁЖ", 0},        // Cyrillic upper-cased too
        {"Ёж", "Аист", -1},     // Ё (D0 81) before А (D0 90)
        {"zebra", "аист", -1},  // Latin before Cyrillic
        {"abc", "ab", 1},       // a prefix comes first
        {"", "a", -1},
        {"straße", "STRASSE", 0},  // full upper-casing: ß becomes SS
        {"b", "a_", 1},
        {"a_", "aB", 1},  // "_" (5F) sorts after the letters once they are upper case
    };
    for (const Case& c : cases) {
        const int r = CompareListTexts(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(CompareListTextsTest, ResultIsTheByteOrLengthDifference)
{
    // Like strcmp, the result is the first differing byte difference, 'B' - 'D' = -2. When one
    // text is a prefix of the other, it is the length difference, 3 - 1 = 2.
    EXPECT_EQ(CompareListTexts("AB", "AD"), 'B' - 'D');
    EXPECT_EQ(CompareListTexts("abc", "a"), 2);
}

// The kind decides before any text, so "zzz" as a directory still precedes a system named "a".
TEST(CompareItemsTest, KindsComeUpThenDirectoriesThenSystems)
{
    const TListRow up{"..", "", ikUpDir};
    EXPECT_LT(CompareItems(up, SubDir("a"), scTitle), 0);
    EXPECT_GT(CompareItems(SubDir("zzz"), up, scTitle), 0);
    EXPECT_LT(CompareItems(SubDir("zzz"), System("a", "a"), scTitle), 0);
    EXPECT_GT(CompareItems(System("a", "a"), SubDir("zzz"), scTitle), 0);
}

TEST(CompareItemsTest, SystemsByTitleOnColumnOneByCaptionOnColumnZero)
{
    const TListRow b = System("b", "alpha");
    const TListRow a = System("a", "Beta");
    // By title "ALPHA" < "BETA", so b comes first; by caption "A" < "B", so a comes first.
    EXPECT_LT(CompareItems(b, a, scTitle), 0);
    EXPECT_GT(CompareItems(b, a, scCaption), 0);
    // Directories have no title: always by name.
    EXPECT_LT(CompareItems(SubDir("Alpha"), SubDir("beta"), scTitle), 0);
}

TEST(SortListRowsTest, SortsLikeCompareItems)
{
    std::vector<TListRow> rows = {System("b", "alpha"), SubDir("beta"),      System("a", "Beta"),
                                  SubDir("Alpha"),      {"..", "", ikUpDir}, System("c", "Ёж"),
                                  System("d", "аист"),  System("e", "")};
    // Expected order: the up row, then directories by name, Alpha then beta. Then systems by
    // title: e (an empty title precedes all), b (alpha), a (Beta), c (Ёж), d (аист). Ё upper-cases
    // to D0 81, which sorts before А at D0 90.
    SortListRows(rows, scTitle);
    EXPECT_EQ(Captions(rows),
              (std::vector<std::string>{"..", "Alpha", "beta", "e", "b", "a", "c", "d"}));
    // Every neighbouring pair must agree with CompareItems, so the sort uses no other order.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(CompareItems(rows[i - 1], rows[i], scTitle), 0) << i;
}

TEST(SubDirTest, EnteringAndGoingUp)
{
    const std::string sep(1, PathSeparator);
    // EnterSubDir adds a separator only when the current sub-directory lacks one.
    EXPECT_EQ(EnterSubDir("", "A"), "A");
    EXPECT_EQ(EnterSubDir("A" + sep, "B"), "A" + sep + "B");
    EXPECT_EQ(EnterSubDir("A", "B"), "A" + sep + "B");
    // ParentSubDir drops the last name together with its trailing separator; a single name has the
    // root, "", as its parent.
    EXPECT_EQ(ParentSubDir("A" + sep + "B" + sep), "A");
    EXPECT_EQ(ParentSubDir("A" + sep), "");
    EXPECT_EQ(ParentSubDir("A"), "");
    // A sub-directory set by the search begins with the separator.
    EXPECT_EQ(ParentSubDir(sep + "a" + sep + "b" + sep), sep + "a");
    EXPECT_EQ(ParentSubDir(sep + "a" + sep), "");
}

TEST(CatalogueDirTest, DoubledSeparatorAtTheJointCountsOnce)
{
    const std::string sep(1, PathSeparator);
    const std::string root = sep + "cat" + sep;
    // CatalogueDir appends the sub-directory to the root. A sub-directory that starts with the
    // separator, as the search sets it, must not yield a doubled one.
    EXPECT_EQ(CatalogueDir(root, ""), root);
    EXPECT_EQ(CatalogueDir(root, "a" + sep), root + "a" + sep);
    EXPECT_EQ(CatalogueDir(root, sep + "a" + sep), root + "a" + sep);
}

// A catalogue directory on disk.
class CatalogueDirFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        // RootDir is set without a trailing separator; the first fixture test checks that
        // RefreshRows adds it.
        state_.RootDir = tmp_.path().toStdString();
    }
    std::string Path(const std::string& rel) const { return tmp_.path().toStdString() + "/" + rel; }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        // Binary mode writes the bytes unchanged, so CR LF and lone CR line ends reach the file as
        // given.
        std::ofstream(fs::path(Path(rel)), std::ios::binary) << bytes;
    }
    void MakeDir(const std::string& rel) const { fs::create_directories(Path(rel)); }
    std::vector<TListRow> Rows()
    {
        // Every listing through this helper must succeed; the unreadable-directory test calls
        // RefreshRows directly instead.
        const TCatalogueListing listing = RefreshRows(state_);
        EXPECT_TRUE(listing.Ok);
        return listing.Rows;
    }
    // Returns a pointer into rows, valid only while that vector lives and is not changed.
    const TListRow* Find(const std::vector<TListRow>& rows, const std::string& caption)
    {
        for (const TListRow& row : rows)
            if (row.Caption == caption)
                return &row;
        return nullptr;
    }

    QTemporaryDir tmp_;
    TCatalogueDir state_;
};

TEST_F(CatalogueDirFixture, RootHasNoUpRowAndSystemsAreOrderedByTitle)
{
    Write("b.EQN", "alpha\r\n2\r\n");
    Write("a.EQN", "Beta\r\n2\r\n");
    MakeDir("beta");
    MakeDir("Alpha");
    // Directories come first by name, Alpha then beta. Then systems by title, alpha (b) then Beta
    // (a), not by file name.
    EXPECT_EQ(Captions(Rows()), (std::vector<std::string>{"Alpha", "beta", "b", "a"}));
    EXPECT_EQ(state_.RootDir.back(), PathSeparator);
    EXPECT_EQ(state_.SubDir, "");
}

TEST_F(CatalogueDirFixture, SubDirectoryStartsWithTheUpRow)
{
    // Also creates A and A/B.
    MakeDir("A/B/C");
    Write("A/B/x.EQN", "X\r\n");
    // SubDir is given without its trailing separator; the refresh adds it.
    state_.SubDir = "A/B";
    const std::vector<TListRow> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Caption, "..");
    EXPECT_EQ(rows[0].ImageIndex, ikUpDir);
    EXPECT_EQ(rows[1].Caption, "C");
    EXPECT_EQ(rows[1].ImageIndex, ikSubDir);
    EXPECT_EQ(rows[2].Caption, "x");
    EXPECT_EQ(rows[2].ImageIndex, ikSystem);
    EXPECT_EQ(state_.SubDir, std::string("A/B") + PathSeparator);
}

TEST_F(CatalogueDirFixture, TitlesAndCaptions)
{
    // "Маятник" in code page 866, a title line of 300 bytes, an empty first line, a lone CR.
    Write("pend.EQN", "\x8C\xA0\xEF\xE2\xAD\xA8\xAA\r\n1\r\n");
    Write("long.EQN", std::string(300, 'L') + "\r\n");
    Write("x.EQN", "\r\n1\r\n");
    Write("cr.EQN", "first\rsecond");
    Write("model.v2.EQN", "v2");
    Write("lower.eqn", "lower case extension");
    Write("empty.EQN", "");
    const std::vector<TListRow> rows = Rows();
    ASSERT_NE(Find(rows, "pend"), nullptr);
    // The title is read from its code page and returned as UTF-8.
    EXPECT_EQ(Find(rows, "pend")->Title, "Маятник");
    // A 300-byte title line is cut to 255 bytes.
    EXPECT_EQ(Find(rows, "long")->Title, std::string(255, 'L'));
    EXPECT_EQ(Find(rows, "x")->Title, "");
    // A lone CR ends the title line as CR LF does.
    EXPECT_EQ(Find(rows, "cr")->Title, "first");
    ASSERT_NE(Find(rows, "model.v2"), nullptr);
    // Only the final ".EQN" is dropped from the caption, so "model.v2" keeps its inner dot.
    EXPECT_EQ(Find(rows, "model.v2")->Title, "v2");
    // The extension is matched in either letter case.
    ASSERT_NE(Find(rows, "lower"), nullptr);
    ASSERT_NE(Find(rows, "empty"), nullptr);
    // An empty file is still listed, with an empty title.
    EXPECT_EQ(Find(rows, "empty")->Title, "");
}

TEST_F(CatalogueDirFixture, HiddenTemporaryAndForeignFilesAreNotSystems)
{
    Write("good.EQN", "Good\r\n");
    Write(".hidden.EQN", "Hidden\r\n");
    MakeDir(".hiddendir");
    Write("_tmp__.___", "Left over from a save\r\n");
    Write("_tmp_.___", "Left over from a rename\r\n");
    Write("__tmp__.___", "Left over from a conversion\r\n");
    Write("dovev.ini", "[DOVEV]\r\n");
    Write("_default.cfg", std::string(360, '\0'));
    Write("notes.EQN.bak", "backup\r\n");
    Write("EQN", "no extension\r\n");
    MakeDir("dir.EQN");  // a directory with the extension is a directory
    const std::vector<TListRow> rows = Rows();
    // Dot files and directories, leftover "_tmp" files, other extensions, a bare "EQN" and
    // "notes.EQN.bak" give no rows. A directory named "dir.EQN" is listed as a directory, ahead of
    // the system.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Caption, "dir.EQN");
    EXPECT_EQ(rows[0].ImageIndex, ikSubDir);
    EXPECT_EQ(rows[1].Caption, "good");
}

#ifndef _WIN32
TEST_F(CatalogueDirFixture, UnreadableFileGetsNoRowAndUnreadableDirFails)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Write("locked.EQN", "Locked\r\n");
    Write("open.EQN", "Open\r\n");
    // An unreadable file is left out instead of failing the listing.
    fs::permissions(Path("locked.EQN"), fs::perms::none);
    EXPECT_EQ(Captions(Rows()), (std::vector<std::string>{"open"}));
    MakeDir("shut");
    fs::permissions(Path("shut"), fs::perms::none);
    state_.SubDir = "shut";
    // An unreadable directory fails the whole listing.
    EXPECT_FALSE(RefreshRows(state_).Ok);
    // Restores access so that QTemporaryDir can delete the directory afterwards.
    fs::permissions(Path("shut"), fs::perms::owner_all);
}
#endif

TEST_F(CatalogueDirFixture, EqnPathOfFindsTheFileOrNothing)
{
    MakeDir("sub dir");
    Write("sub dir/Lorenz.EQN", "Lorenz\r\n");
    Write("sub dir/small.eqn", "small\r\n");
    state_.SubDir = std::string("sub dir") + PathSeparator;
    // Called only for its effect on state_, whose sub-directory EqnPathOf uses.
    Rows();
    EXPECT_EQ(EqnPathOf(state_, "Lorenz"), Path("sub dir/Lorenz.EQN"));
    // The file is found under its real extension case, ".eqn" here.
    EXPECT_EQ(EqnPathOf(state_, "small"), Path("sub dir/small.eqn"));
    EXPECT_EQ(EqnPathOf(state_, "lorenz"), "");  // another file by letter case
    fs::remove(Path("sub dir/Lorenz.EQN"));      // deleted by another program
    // EqnPathOf checks the disk each time, so a file deleted after the refresh gives "".
    EXPECT_EQ(EqnPathOf(state_, "Lorenz"), "");
}

TEST_F(CatalogueDirFixture, SearchSubDirWithLeadingSeparatorLists)
{
    MakeDir("a/b");
    Write("a/b/sys.EQN", "Sys\r\n");
    // The sub-directory starts with a separator and lacks a trailing one. The listing still starts
    // with the up row, and EqnPathOf joins the path without doubling the separator.
    state_.SubDir = std::string(1, PathSeparator) + "a" + PathSeparator + "b";
    const std::vector<TListRow> rows = Rows();
    EXPECT_EQ(Captions(rows), (std::vector<std::string>{"..", "sys"}));
    EXPECT_EQ(EqnPathOf(state_, "sys"), Path("a/b/sys.EQN"));
}

}  // namespace
