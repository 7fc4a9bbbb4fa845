/*
 * Checks the atlas file format from end to end. AtlasFileText turns rows into tab-separated text
 * and ParseAtlasText reads it back; WriteAtlasFile and ReadAtlasFile do the same through a file on
 * disk. The tests require an exact round trip, empty cells for values never computed, and a
 * missing file read as no rows. Each listed kind of damage must give an error starting with "line
 * N:" and no rows. A last test pins the default atlas path, the thumbnail folder derived from a
 * path, a row's folder and name, and the hash.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "atlas/atlasrow.h"

namespace dovev {
namespace {

// Sets each field to a value that is hard to keep exact as text: Cyrillic and a folder in the
// path; a tab, a backslash and a newline in the title; 1/3 as the period; an empty note; a
// spectrum holding -1e-300 and 5e-324, the smallest denormal double.
TAtlasRow FullRow()
{
    TAtlasRow row;
    row.Path = "Хаотические системы/LORENZ.EQN";
    row.Hash = HashBytes("some bytes");
    row.Title = "Система Лоренца\twith a tab, a \\ and a\nnew line";
    row.Order = 3;
    row.Kind = TAttractorKind::akLimitCycle;
    row.Period = 1.0 / 3.0;
    row.Note = "";
    row.KindMethod = "sections rtol=1e-10";
    row.Lambda1 = 0.9056;
    row.Lambda1Method = "benettin";
    row.Spectrum = std::vector<double>{0.9056, -1e-300, -14.572136543, 5e-324};
    row.Dimension = 2.0622;
    row.SpectrumMethod = "qr";
    row.EquilibriumCount = 3;
    row.EquilibriumTypes = {"saddle", "saddle-focus", "saddle-focus"};
    row.EquilibriaMethod = "newton seeds=0";
    row.Thumbnail = "0123456789abcdef.png";
    row.Version = "0.1";
    row.Settings = "thumb=240x180";
    return row;
}

// The columns of the one row of a file.
std::vector<std::string> RowFields(const std::string& text)
{
    // Takes everything after the second newline, so the magic line and the line after it are
    // skipped; this assumes exactly one row follows.
    std::string line = text.substr(text.find('\n', text.find('\n') + 1) + 1);
    // Drops the row's closing newline so it does not end up in the last field.
    line.pop_back();
    // Starts with one empty field so that N tabs give N+1 fields, and empty cells stay in place:
    // "a\t\tb" gives "a", "", "b".
    std::vector<std::string> fields(1);
    for (const char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

TEST(AtlasFile, RoundTripIsExact)
{
    TAtlasRow empty;  // nothing computed
    empty.Path = "a.eqn";
    TAtlasRow awkward = FullRow();
    awkward.Path = "b/c.EQN";
    // 0.1 + 0.2 is not 0.3 in binary, so the writer must print enough digits to restore this exact
    // double.
    awkward.Period = 0.1 + 0.2;
    // The negative of the smallest denormal checks that both the sign and the denormal range
    // survive the text.
    awkward.Lambda1 = -std::numeric_limits<double>::denorm_min();
    // The next double after 2.0 differs only in its last bit, which a short decimal form would
    // lose.
    awkward.Dimension = std::nextafter(2.0, 3.0);
    const std::vector<TAtlasRow> rows = {empty, FullRow(), awkward};

    const std::string text = AtlasFileText(rows);
    const TAtlasRead read = ParseAtlasText(text);
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(read.Rows, rows);
    // Writing the parsed rows again must give the same bytes, so each row has only one text form.
    EXPECT_EQ(AtlasFileText(read.Rows), text);
    EXPECT_EQ(text.substr(0, text.find('\n')), AtlasMagic);

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/" + ".atlas.tsv";
    ASSERT_TRUE(WriteAtlasFile(path, rows));
    // Starts true so the test can see ReadAtlasFile clear it for a file that exists.
    bool missing = true;
    const TAtlasRead back = ReadAtlasFile(path, &missing);
    EXPECT_FALSE(missing);
    ASSERT_TRUE(back.Ok) << back.Error;
    EXPECT_EQ(back.Rows, rows);
}

TEST(AtlasFile, NotComputedIsAnEmptyCellNeverANumber)
{
    TAtlasRow row;
    row.Path = "x.EQN";
    row.Order = 2;
    // A row with only path and order set; column 3 holds the order and must read "2".
    const std::vector<std::string> fields = RowFields(AtlasFileText({row}));
    ASSERT_EQ(fields.size(), 19u);
    EXPECT_EQ(fields[3], "2");
    for (const int column : {4, 5, 8, 10, 11, 13, 14})  // kind .. equilibrium types
        EXPECT_EQ(fields[std::size_t(column)], "") << "column " << column;

    TAtlasRow none;  // an equilibrium search that found none is a computed 0
    none.Path = "y.EQN";
    none.EquilibriumCount = 0;
    EXPECT_EQ(RowFields(AtlasFileText({none}))[13], "0");
}

TEST(AtlasFile, MissingFileIsNoRows)
{
    QTemporaryDir dir;
    // Starts false so the test can see ReadAtlasFile set it.
    bool missing = false;
    const TAtlasRead read = ReadAtlasFile(dir.path().toStdString() + "/none.tsv", &missing);
    // A missing file is not an error: Ok is true and there are no rows.
    EXPECT_TRUE(read.Ok);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(read.Rows.empty());
}

TEST(AtlasFile, DamagedFilesSayWhere)
{
    const std::string good = AtlasFileText({FullRow()});
    // The first two lines of a good file; the lambda below rebuilds the good row with one cell
    // replaced, so each case differs from valid text in a single column.
    const std::string header = good.substr(0, good.find('\n', good.find('\n') + 1) + 1);
    const std::vector<std::string> fields = RowFields(good);
    const auto with = [&](std::size_t column, const std::string& value) {
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i)
            line += (i ? "\t" : "") + (i == column ? value : fields[i]);
        return header + line + "\n";
    };
    // Versions 2 and 12 are read as later layouts and set Newer. "0" and "2b" are refused as not
    // this format. The five thumbnail cases are all refused: path parts, an absolute path,
    // upper-case hex, a trailing "..", and a name one hex digit short (15 instead of 16).
    struct TCase {
        std::string Text;
        std::string Error;
        bool Newer = false;  // of a later layout: refused, never overwritten
    } cases[] = {
        {"", "line 1:"},
        {"# DOVEV atlas 2\n", "line 1: written by a newer version", true},
        {"# DOVEV atlas 12\n" + header.substr(header.find('\n') + 1), "line 1: written by a newer",
         true},
        {"# DOVEV atlas 0\n", "line 1: not an atlas file of this version"},
        {"# DOVEV atlas 2b\n", "line 1: not an atlas file of this version"},
        {std::string(AtlasMagic) + "\npath\thash\n", "line 2:"},
        {header + "a\tb\n", "line 3: 2 columns instead of 19"},
        {with(3, "2.5"), "line 3: the order"},
        {with(4, "strange"), "line 3: unknown kind \"strange\""},
        {with(5, "1,5"), "line 3: the period"},
        {with(8, "nan"), "line 3: lambda1"},
        {with(8, "inf"), "line 3: lambda1"},
        {with(10, "1;;2"), "line 3: the spectrum"},
        {with(13, "-1"), "line 3: the count of equilibria"},
        {with(2, "a\\q"), "line 3: a bad escape in the column title"},
        {with(2, "ends in \\"), "line 3: a bad escape"},
        // A picture is only ever one of the atlas's own names in its own folder.
        {with(16, "../../victim/victim.txt"), "line 3: the thumbnail"},
        {with(16, "/etc/passwd"), "line 3: the thumbnail"},
        {with(16, "0123456789ABCDEF.png"), "line 3: the thumbnail"},
        {with(16, "0123456789abcdef.png/.."), "line 3: the thumbnail"},
        {with(16, "0123456789abcde.png"), "line 3: the thumbnail"},
    };
    // rfind(prefix, 0) == 0 checks that the error starts with the prefix. Any damage yields no
    // rows at all, not the rows before the bad line.
    for (const TCase& c : cases) {
        const TAtlasRead read = ParseAtlasText(c.Text);
        EXPECT_FALSE(read.Ok) << c.Text;
        EXPECT_EQ(read.Newer, c.Newer) << c.Text;
        EXPECT_TRUE(read.Rows.empty());
        EXPECT_EQ(read.Error.rfind(c.Error, 0), 0u) << read.Error << " for " << c.Text;
    }
}

TEST(AtlasFile, PlacesAndNames)
{
    // A trailing separator is not doubled when the file name is added.
    EXPECT_EQ(DefaultAtlasPath("/cat"), "/cat/.atlas.tsv");
    EXPECT_EQ(DefaultAtlasPath("/cat/"), "/cat/.atlas.tsv");
    EXPECT_EQ(ThumbnailDirOf("/cat/.atlas.tsv"), "/cat/.atlas");
    // A .tsv extension is dropped for the thumbnail folder. A path with no extension gets
    // ".thumbnails" added: /tmp/out gives /tmp/out.thumbnails.
    EXPECT_EQ(ThumbnailDirOf("/tmp/out.tsv"), "/tmp/out");
    EXPECT_EQ(ThumbnailDirOf("/tmp/out"), "/tmp/out.thumbnails");
    TAtlasRow row;
    row.Path = "A/B/lorenz.eqn";
    // Folder is the path before the last slash. Name drops the folder and the extension, which is
    // matched in either case. A path with no slash has an empty folder.
    EXPECT_EQ(row.Folder(), "A/B");
    EXPECT_EQ(row.Name(), "lorenz");
    row.Path = "top.EQN";
    EXPECT_EQ(row.Folder(), "");
    // Pins the lower-case, 64-digit hex digest of a fixed input, so any change of hash function
    // fails here.
    EXPECT_EQ(HashBytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace dovev
