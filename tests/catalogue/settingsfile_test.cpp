#include "catalogue/settingsfile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace dovev;

TEST(SettingsFileToCleanTest, NamedFileOrProgramPathWithIni)
{
    EXPECT_EQ(SettingsFileToClean("/cat/dovev.ini", "/opt/dovev/dovev"), "/cat/dovev.ini");
    EXPECT_EQ(SettingsFileToClean("   ", "/opt/dovev/dovev"), "/opt/dovev/dovev.ini");
    EXPECT_EQ(SettingsFileToClean("", "/opt/dovev/dovev.exe"), "/opt/dovev/dovev.ini");
    EXPECT_EQ(SettingsFileToClean("", "/opt/dovev.d/dovev"), "/opt/dovev.d/dovev.ini");
}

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

}  // namespace
