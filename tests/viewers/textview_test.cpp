/*
 * Checks the text viewer's logic without a window: whether a named file can be shown, the messages
 * and title, how bytes become lines and lines become bytes in code page 1251 or 866, and how a
 * save replaces the file. TextFileTest gives each test its own temporary folder. The save tests
 * inject faults through the atomic file hooks and then check that the old bytes and no temporary
 * file remain.
 */
#include "viewers/textview.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/atomicfile.h"
#include "viewers_testutil.h"

namespace {

using namespace dovev;
using viewers_test::Slurp;
using viewers_test::WriteBytes;
namespace fs = std::filesystem;

// Writes named files into a fresh temporary folder; Write returns the full path so a test can pass
// it straight to the code under test.
class TextFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const
    {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        WriteBytes(PathOf(name), bytes);
        return PathOf(name);
    }
    // QTemporaryDir removes the folder and its files when the fixture is destroyed after each
    // test.
    QTemporaryDir dir;
};

TEST_F(TextFileTest, NamesSizesAndTheQuestionBeforeALargeFile)
{
    EXPECT_EQ(CheckViewStart(""), TViewStart::vsNoName);
    EXPECT_EQ(CheckViewStart("   "), TViewStart::vsNoName);
    EXPECT_EQ(CheckViewStart(PathOf("absent.SOL")), TViewStart::vsMissing);
    // A folder counts as a missing file, not as something to show.
    EXPECT_EQ(CheckViewStart(dir.path().toStdString()), TViewStart::vsMissing);  // a folder
    EXPECT_EQ(CheckViewStart(Write("empty.TXT", "")), TViewStart::vsShow);
    // The size limit falls between these two: 65534 bytes are shown at once, while 65535 needs the
    // user's consent.
    EXPECT_EQ(CheckViewStart(Write("below.DAT", std::string(65534, 'x'))), TViewStart::vsShow);
    EXPECT_EQ(CheckViewStart(Write("at.DAT", std::string(65535, 'x'))), TViewStart::vsAskLarge);
    // A name made only of blanks counts as no name, but blanks around other characters are kept.
    EXPECT_EQ(CheckViewStart(Write(" blank ", "x")), TViewStart::vsShow);  // blanks are the name
}

TEST(TextViewTexts, MessagesNameTheFileAndTheTitleShowsAtMost64BytesOfItsName)
{
    EXPECT_EQ(MissingFileText("/d/a.SOL"), "Не найден файл /d/a.SOL");
    EXPECT_EQ(LargeFileQuestion("/d/a.SOL"),
              "Файл /d/a.SOL великоват для просмотра/редактирования. Все равно просматривать?");
    EXPECT_EQ(ConfirmSaveQuestion("/d/a.SOL"),
              "Вы АБСОЛЮТНО уверены, что хотите изменить файл /d/a.SOL?");
    EXPECT_EQ(ViewTitle("/d/a.SOL"), "Просмотр/редактирование - a.SOL");
    const std::string longName = std::string(63, 'n') + "ж.TXT";  // "ж" is bytes 64 and 65
    // Cutting at 64 bytes would split the two-byte "ж", so the title keeps only the 63 whole bytes
    // before it.
    EXPECT_EQ(ViewTitle("/d/" + longName), "Просмотр/редактирование - " + std::string(63, 'n'));
}

TEST(TextViewLines, LinesEndAtCrLfLfOrCrAndComeFromCodePage1251)
{
    struct Case {
        std::string bytes;
        QStringList lines;
    };
    // A final line end adds no empty line, and text after the last end is still a line. In
    // "a\rb\r\r\n" the lone CRs end "a" and "b", and the CRLF then ends an empty third line.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\r\n", {"a", "b", ""}},
        {"\r\n\r\n", {"", ""}},
        {"\xCF\xF0\xE8\xE2\xE5\xF2 1\r\n", {QStringLiteral("Привет 1")}},  // code page 1251
        {"\x8F\xE0\xA8", {QStringLiteral("ЏаЁ")}},  // code page 866 bytes read as 1251
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewedLines(c.bytes), c.lines) << c.bytes;
}

TEST(TextViewLines, EveryLineIsWrittenBackWithCrLfInCodePage1251)
{
    EXPECT_EQ(ViewedBytes({}), "");
    // Every line, the last one too, gets CRLF, so an empty line becomes a bare CRLF.
    EXPECT_EQ(ViewedBytes({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(ViewedBytes({QStringLiteral("Привет"), QStringLiteral("日")}),
              "\xCF\xF0\xE8\xE2\xE5\xF2\r\n?\r\n");
    const std::string file = "x 1\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n\r\n\xA0nbsp\r\n";
    // Reading and writing back a CRLF file gives the same bytes.
    EXPECT_EQ(ViewedBytes(ViewedLines(file)), file);
}

TEST(TextViewLines, SystemFilesAreShownInCodePage866AndEveryOtherFileIn1251)
{
    using dovev::platform::TByteCodePage;
    struct Case {
        const char* name;
        TByteCodePage codePage;
    };
    // Only .EQN and .LNG names, in any case, are read as 866. An extension on a folder name does
    // not count.
    const Case cases[] = {
        {"/d/LORENZ.EQN", TByteCodePage::cp866}, {"/d/lorenz.eqn", TByteCodePage::cp866},
        {"/bin/KLV.LNG", TByteCodePage::cp866},  {"/d/r.SOL", TByteCodePage::cp1251},
        {"/d/notes.TXT", TByteCodePage::cp1251}, {"/d.EQN/README", TByteCodePage::cp1251}};
    for (const Case& c : cases)
        EXPECT_EQ(ViewCodePage(c.name), c.codePage) << c.name;
    // "Шимицу" and a frame line as a system file holds them.
    EXPECT_EQ(ViewedLines("\x98\xA8\xAC\xA8\xE6\xE3 \xC9\xCD\xBB\xF6\xF7", TByteCodePage::cp866),
              QStringList{QStringLiteral("Шимицу ╔═╗Іі")});
    EXPECT_EQ(ViewedBytes({QStringLiteral("Шимицу ╔═╗Іі")}, TByteCodePage::cp866),
              "\x98\xA8\xAC\xA8\xE6\xE3 \xC9\xCD\xBB\xF6\xF7\r\n");
}

TEST(TextViewLines, EveryByteComesBackAsItWasReadInEitherCodePage)
{
    // All 256 bytes but the line ends, 0x98 (no character in 1251) among them.
    std::string all;
    // Builds 254 bytes: all 256 values except CR and LF, so the text stays one line.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all += char(b);
    for (const auto codePage :
         {dovev::platform::TByteCodePage::cp1251, dovev::platform::TByteCodePage::cp866}) {
        const QStringList lines = ViewedLines(all + "\r\n", codePage);
        ASSERT_EQ(lines.size(), 1);
        // Each byte is one character, so no byte is lost or merged on reading.
        EXPECT_EQ(lines[0].size(), qsizetype(all.size()));
        EXPECT_EQ(ViewedBytes(lines, codePage), all + "\r\n");
    }
    // What the user types that a code page cannot hold is still a "?".
    EXPECT_EQ(ViewedBytes({QStringLiteral("日\u0098")}, dovev::platform::TByteCodePage::cp1251),
              "??\r\n");
}

TEST_F(TextFileTest, SavingReplacesTheWholeFile)
{
    const std::string path = Write("r.SOL", "old\nlines\n");
    // The file had LF endings and is written back with CRLF, in code page 1251.
    ASSERT_TRUE(SaveViewedLines(path, {"new", QStringLiteral("строка")}));
    EXPECT_EQ(Slurp(path), "new\r\n\xF1\xF2\xF0\xEE\xEA\xE0\r\n");
    // The temporary save file must not be left behind after a successful replace.
    EXPECT_FALSE(fs::exists(PathOf(dovev::platform::kTmpSave)));
}

TEST_F(TextFileTest, AFailedSaveLeavesTheOldFileByteForByte)
{
    const std::string old = "1 2 3\r\n4 5 6\r\n";
    const std::string path = Write("r.DAT", old);
    // The 5000-character line makes the save write well past the 100 given to FailWriteAfter.
    const QStringList lines = {"changed", QString(5000, 'x')};
    {
        // The hooks act only inside this block, so the next save meets a different fault.
        dovev::platform::testing::ScopedAtomicHooks fault(
            dovev::platform::testing::FailWriteAfter(100));
        EXPECT_FALSE(SaveViewedLines(path, lines));
    }
    {
        // Here writing succeeds, but the final rename is made to fail.
        dovev::platform::testing::AtomicHooks hooks;
        hooks.rename = [] { return false; };
        dovev::platform::testing::ScopedAtomicHooks fault(hooks);
        EXPECT_FALSE(SaveViewedLines(path, lines));
    }
    // Neither failure may touch the original file or leave the temporary file.
    EXPECT_EQ(Slurp(path), old);
    EXPECT_FALSE(fs::exists(PathOf(dovev::platform::kTmpSave)));
}

TEST_F(TextFileTest, AWriteProtectedFileIsNotReplaced)
{
    const std::string old = "keep\r\n";
    const std::string path = Write("ro.TXT", old);
    // The file is made read-only for everyone, so a save must be refused.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(SaveViewedLines(path, {"changed"}));
    EXPECT_EQ(Slurp(path), old);
    // Once the owner can write again, the same save succeeds, which shows the refusal came from
    // the permission.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(SaveViewedLines(path, {"changed"}));
    EXPECT_EQ(Slurp(path), "changed\r\n");
}

}  // namespace
