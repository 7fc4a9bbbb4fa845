/*
 * Tests RunDetails directly rather than through the command table, writing files into a
 * QTemporaryDir that is deleted along with the fixture. Run empties both string streams before
 * each call, so every expectation sees only the latest run's text. The cases cover the full
 * printout, the --links form, read errors reported as the window reports them, and usage errors.
 */
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "cli/commands.h"

namespace {

using namespace dovev::cli;

class CliDetails : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        const std::string path = tmp_.path().toStdString() + "/" + name;
        std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
        return path;
    }
    int Run(const Args& args)
    {
        out_.str("");
        err_.str("");
        return RunDetails(args, out_, err_);
    }
    QTemporaryDir tmp_;
    std::ostringstream out_, err_;
};

TEST_F(CliDetails, PrintsTheTextOrOnlyTheLinks)
{
    // The last line is a # comment holding a link; C1 is given the value 2.
    const std::string path =
        Put("osc.EQN", "Osc\r\n1\r\n-C1*Y1\r\n0\r\n1\r\n1\r\n1\r\n2\r\n#see https://a.org, x\r\n");
    EXPECT_EQ(Run({path}), 0);
    EXPECT_EQ(out_.str().substr(0, 4), "Osc\n");
    EXPECT_NE(out_.str().find("\nC1  = 2\n"), std::string::npos);
    // The comment is printed without its #.
    EXPECT_NE(out_.str().find("\nsee https://a.org, x\n"), std::string::npos);
    EXPECT_EQ(Run({"--links", path}), 0);
    // With --links only the address is printed, ending before the comma.
    EXPECT_EQ(out_.str(), "https://a.org\n");
}

TEST_F(CliDetails, ReportsReadResultsLikeTheWindow)
{
    const std::string syntax = Put("bad.EQN", "t\r\n1\r\nY1+(\r\n0\r\n1\r\n1\r\n0\r\n");
    EXPECT_EQ(Run({syntax}), 0);  // the window opens on syntax errors too
    EXPECT_EQ(err_.str(), "dovev-cli: bad.EQN: синтаксические ошибки в уравнениях\n");
    // A missing file is a failure with status 1, and the message names the file alone, not its
    // full path.
    EXPECT_EQ(Run({tmp_.path().toStdString() + "/gone.EQN"}), 1);
    EXPECT_EQ(err_.str(), "dovev-cli: gone.EQN: файл не найден\n");
    EXPECT_EQ(Run({}), UsageError);
    // --links with no file is a usage error, as is no argument at all.
    EXPECT_EQ(Run({"--links"}), UsageError);
}

}  // namespace
