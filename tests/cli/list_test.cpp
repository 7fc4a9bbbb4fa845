/*
 * Runs the list command directly into string streams on a temporary tree. Each row is a kind, a
 * name and a title joined by tabs, with an empty title for folders. The tests check that folders
 * come before equation files, that a subfolder starts with an up row, and that a bad argument
 * count gives UsageError while a missing folder gives 1, names the folder on the error stream and
 * prints no rows.
 */
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "cli/commands.h"

namespace {

namespace fs = std::filesystem;
using namespace dovev::cli;

class CliList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        fs::create_directories(root_ + "/sub/deeper");
        fs::create_directories(root_ + "/Alpha");
        Put("b.EQN", "alpha\r\n");
        Put("a.EQN", "Beta\r\n");
        Put("sub/x.EQN", "\x8C\xA0\xEF\xE2\xAD\xA8\xAA\r\n");  // "Маятник" in code page 866
        // This file is not an .EQN file, so no listing below shows a row for it.
        Put("__tmp__.___", "leftover\r\n");
    }
    void Put(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(fs::path(root_ + "/" + rel), std::ios::binary) << bytes;
    }
    int Run(const Args& args)
    {
        // Both streams are cleared first, so each check sees only the output of its own Run.
        out_.str("");
        err_.str("");
        return RunList(args, out_, err_);
    }
    QTemporaryDir tmp_;
    std::string root_;
    std::ostringstream out_, err_;
};

TEST_F(CliList, RootRowsInTheListOrder)
{
    // The titles are the first lines of the files: b.EQN shows "alpha", a.EQN shows "Beta".
    EXPECT_EQ(Run({root_}), 0);
    EXPECT_EQ(out_.str(), "dir\tAlpha\t\ndir\tsub\t\neqn\tb\talpha\neqn\ta\tBeta\n");
}

TEST_F(CliList, SubDirectoryStartsWithTheUpRow)
{
    EXPECT_EQ(Run({root_, "sub"}), 0);
    EXPECT_EQ(out_.str(), "up\t..\t\ndir\tdeeper\t\neqn\tx\tМаятник\n");
    EXPECT_EQ(Run({root_, ""}), 0);  // an empty SUBDIR is the root
    EXPECT_EQ(out_.str().substr(0, 4), "dir\t");
}

TEST_F(CliList, BadArgumentsAndUnreadableDirectories)
{
    EXPECT_EQ(Run({}), UsageError);
    EXPECT_EQ(Run({root_, "sub", "extra"}), UsageError);
    EXPECT_EQ(Run({root_ + "/missing"}), 1);
    EXPECT_NE(err_.str().find("missing"), std::string::npos);
    EXPECT_EQ(out_.str(), "");
}

}  // namespace
