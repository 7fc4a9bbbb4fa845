/*
 * Tests which settings file is chosen and when it is deleted, and how the main window's height,
 * width and list column widths are restored from INI text and stored back.
 */
#include "catalogue/settingsfile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/inifile.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev;

// A blank configured name falls back to the program path with its extension replaced by .ini; only
// the file name's extension counts, so the dot in dovev.d stays.
TEST(SettingsFileToCleanTest, NamedFileOrProgramPathWithIni)
{
    EXPECT_EQ(SettingsFileToClean("/cat/dovev.ini", "/opt/dovev/dovev"), "/cat/dovev.ini");
    EXPECT_EQ(SettingsFileToClean("   ", "/opt/dovev/dovev"), "/opt/dovev/dovev.ini");
    EXPECT_EQ(SettingsFileToClean("", "/opt/dovev/dovev.exe"), "/opt/dovev/dovev.ini");
    EXPECT_EQ(SettingsFileToClean("", "/opt/dovev.d/dovev"), "/opt/dovev.d/dovev.ini");
}

// As constructed, the state keeps the file and nothing is deleted. With Keep false the file is
// deleted and true is returned, and a second call returns false without treating the missing file
// as an error.
TEST(CleanUpSettingsFileTest, DeletesOnlyWhenNotKept)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TSettingsFileState file;
    file.FileName = tmp.path().toStdString() + "/dovev.ini";
    std::ofstream(file.FileName) << "[DOVEV]\n";

    EXPECT_FALSE(CleanUpSettingsFile(file, "/nowhere/dovev"));
    EXPECT_TRUE(fs::exists(file.FileName));

    file.Keep = false;
    EXPECT_TRUE(CleanUpSettingsFile(file, "/nowhere/dovev"));
    EXPECT_FALSE(fs::exists(file.FileName));
    // Nothing to delete any more: no fault.
    EXPECT_FALSE(CleanUpSettingsFile(file, "/nowhere/dovev"));
}

TEST(WindowStateFile, RestoredWithinLimitsAndStoredBack)
{
    // With these limits a height of 5000 comes back as 768 and a column width of -4 as 10. A value
    // that is not a number leaves its field unchanged, and an empty INI changes nothing.
    const TWindowLimits limits{280, 768, 420, 1024, 10, 10000};
    const dovev::platform::IniFile ini(
        "[DOVEV]\r\nHeight=5000\r\nWidth=abc\r\n"
        "ListView1.Columns0.Width=-4\r\nListView1.Columns1.Width=321\r\n");
    TWindowState window{300, 505, {90, 450}};
    RestoreWindowState(ini, window, limits);
    EXPECT_EQ(window.Height, 768);  // clamped to the screen
    EXPECT_EQ(window.Width, 505);   // not a number: unchanged
    EXPECT_EQ(window.ColumnWidths, (std::vector<int>{10, 321}));

    dovev::platform::IniFile out;
    // Values stored within the limits must read back exactly.
    StoreWindowState(out, TWindowState{333, 612, {77, 400}});
    TWindowState back{0, 0, {0, 0}};
    RestoreWindowState(dovev::platform::IniFile(out.ToString()), back, limits);
    EXPECT_EQ(back.Height, 333);
    EXPECT_EQ(back.Width, 612);
    EXPECT_EQ(back.ColumnWidths, (std::vector<int>{77, 400}));

    TWindowState untouched{300, 505, {90, 450}};
    RestoreWindowState(dovev::platform::IniFile(""), untouched, limits);
    EXPECT_EQ(untouched.Height, 300);
    EXPECT_EQ(untouched.ColumnWidths, (std::vector<int>{90, 450}));
}

}  // namespace
