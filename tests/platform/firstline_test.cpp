/*
 * Checks ReadFirstLine, which returns a file's bytes up to the first CR, LF or CRLF or up to a
 * byte limit, and nothing for a missing path, a directory or, off Windows, a FIFO. The fixture
 * writes each case through a binary ofstream into a temporary directory, so the bytes on disk are
 * exactly those given.
 */
#include "platform/firstline.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using dovev::platform::ReadFirstLine;

class FirstLineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp_.isValid()); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = tmp_.path().toStdString() + "/" + name;
        std::ofstream(fs::path(path), std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir tmp_;
};

TEST_F(FirstLineTest, StopsAtTheLineEndOrTheLimit)
{
    struct Case {
        std::string bytes;
        std::size_t limit;
        std::string line;
    };
    // With a limit of 3 the line is cut at three bytes though its line end comes later, and a NUL
    // inside the line is kept as a byte.
    const Case cases[] = {
        {"title\r\nrest\r\n", 255, "title"},
        {"title\nrest", 255, "title"},
        {"title\rrest", 255, "title"},
        {"no line end", 255, "no line end"},
        {"", 255, ""},
        {"\r\nsecond", 255, ""},
        {"abcdef\r\n", 3, "abc"},
        {std::string("nul\0byte\r\n", 10), 255, std::string("nul\0byte", 8)},
    };
    for (const Case& c : cases) {
        // Every case writes the same name, so each overwrites the file of the previous one.
        const std::optional<std::string> line = ReadFirstLine(Write("f.EQN", c.bytes), c.limit);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, c.line);
    }
}

TEST_F(FirstLineTest, NothingForMissingDirectoryOrSpecialFiles)
{
    EXPECT_FALSE(ReadFirstLine(tmp_.path().toStdString() + "/missing.EQN", 255));
    EXPECT_FALSE(ReadFirstLine(tmp_.path().toStdString(), 255));
#ifndef _WIN32
    const std::string fifo = tmp_.path().toStdString() + "/pipe.EQN";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadFirstLine(fifo, 255));  // and it did not hang waiting for a writer
#endif
}

TEST_F(FirstLineTest, OddNamesAreReadAsGiven)
{
    const std::string path = Write("Ёлка с \"кавычками\" и пробелом.EQN", "Ёлка\r\n");
    EXPECT_EQ(ReadFirstLine(path, 255), std::optional<std::string>("Ёлка"));
}

}  // namespace
