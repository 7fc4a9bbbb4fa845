/*
 * Tests the translate command by writing a language file into a per-process temporary directory,
 * running RunTranslate with captured output and error streams, and checking the exit code and both
 * texts. SetUp and TearDown give each test a fresh, empty directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "processtemp.h"

namespace dovev::cli {
namespace {

namespace fs = std::filesystem;

// "Выход" and "Exit" as a line of a language file (code page 866, byte 253 between them).
const std::string ExitLine = "\x82\xEB\xE5\xAE\xA4\xFD"
                             "Exit\r\n";

class TranslateCommand : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // The streams keep what earlier calls in the same test wrote, so a later check sees both runs
    // unless a stream is emptied first.
    int Run(const Args& args) { return RunTranslate(args, out, err); }

    fs::path dir = dovev::test::ProcessTempPath("dovev-cli-translate");
    std::ostringstream out, err;
};

TEST_F(TranslateCommand, PrintsEachTextTranslatedOnItsOwnLine)
{
    const fs::path lang = dir / "KLV.LNG";
    std::ofstream(lang, std::ios::binary) << "# test\r\n" << ExitLine;
    // Blanks around a known text and a trailing full stop survive translation, while a text with
    // no entry is printed unchanged.
    EXPECT_EQ(Run({"--lang", lang.string(), "  Выход  ", "Выход.", "Вход"}), 0);
    EXPECT_EQ(out.str(), "  Exit  \nExit.\nВход\n");
    EXPECT_EQ(err.str(), "");
}

TEST_F(TranslateCommand, ReportsALoadErrorAndFailsAfterTheBuiltInTexts)
{
    EXPECT_EQ(Run({"--lang", (dir / "missing.lng").string(), "Выход"}), 1);
    EXPECT_EQ(err.str(), "Localization Error, ErrCode 1\n");
    EXPECT_EQ(out.str(), "Выход\n");
    std::ofstream(dir / "comments.lng", std::ios::binary) << "# only\r\n";
    // Only the error stream is emptied, so the expected output below holds the lines of both runs.
    err.str("");
    EXPECT_EQ(Run({"--lang", (dir / "comments.lng").string(), "Ђ"}), 1);
    EXPECT_EQ(err.str(), "Localization Error, ErrCode 3\n");
    EXPECT_EQ(out.str(), "Выход\nА\n");  // still through the code pages
}

TEST_F(TranslateCommand, NeedsATextAndAFileAfterLang)
{
    EXPECT_EQ(Run({}), UsageError);
    EXPECT_EQ(Run({"--lang"}), UsageError);
    EXPECT_EQ(Run({"--lang", "x.lng"}), UsageError);
}

}  // namespace
}  // namespace dovev::cli
