/*
 * Checks the expr, check and format commands through RunCli: the tree or error line that expr
 * prints, the status line that check prints for each file, and how format reads one file and
 * writes another. Good is the exact byte layout that format must produce from a loose file. The
 * error cases pin the exit status, the numeric code and the message together, so a change to any
 * one of them shows up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli_fixture.h"

using namespace dovev::cli;
namespace fs = std::filesystem;

namespace {

using test::CliRun;
using test::RunCli;
using CliFiles = test::CliTempDir;

// Each line ends in CR LF, and the numbers 0, 1 and 2 of the loose file below appear in 15-digit
// exponent form; format's output is compared with this text byte for byte.
const std::string Good =
    "T\r\n1\r\nY1\r\n 0.00000000000000E+000\r\n 1.00000000000000E+000\r\n"
    " 2.00000000000000E+000\r\n9\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";

}  // namespace

TEST(CliExpr, PrintsTheTreeOrTheError)
{
    // Full parentheses show the precedence chosen: * binds tighter than +, and in -X^2 the minus
    // applies to the whole power.
    CliRun r = RunCli("expr", {"Y1*SIN(X)+C3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ok\t((Y1 * SIN(X)) + C3)\n");
    r = RunCli("expr", {"-X^2"});
    EXPECT_EQ(r.out, "ok\t(-(X ^ 2))\n");
    // With --equations 2 only Y1 and Y2 exist, so Y3 gives an error line with two numbers and the
    // message, and status 1.
    r = RunCli("expr", {"--equations", "2", "Y3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "error\t7\t2\tпеременная не существует\n");
    // 26 is above the 25 equations a file may hold, so the command line itself is refused.
    r = RunCli("expr", {"--equations", "26", "X"});
    EXPECT_EQ(r.status, UsageError);
    r = RunCli("expr", {});
    EXPECT_EQ(r.status, UsageError);
    EXPECT_NE(r.err.find("usage"), std::string::npos);
}

TEST_F(CliFiles, CheckReportsEachFile)
{
    const std::string good = Put("good.EQN", Good);
    const std::string bad = Put("bad.EQN", "T\r\n1\r\nY1+\r\n0\r\n1\r\n2\r\n");
    // Built without Put, so no file exists at this path.
    const std::string missing = (dir / "missing.EQN").string();
    CliRun r = RunCli("check", {good});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, good + "\t0\tok\n");
    // One bad file makes the run fail with status 1, but every file still gets its own line, in
    // the order given.
    r = RunCli("check", {good, bad, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, good + "\t0\tok\n" + bad + "\t10\tсинтаксические ошибки в уравнениях\n" +
                         missing + "\t1\tфайл не найден\n");
}

// Texts longer than a right-hand side's 255 bytes used to be judged, read and rewritten by
// their first 255 bytes, and called good: each is an error now that names the field and length.
TEST_F(CliFiles, TooLongRightHandSidesAreErrorsWithTheirLength)
{
    // 1 + 397 + 3 = 401 characters; the reported position, 256, lies just past the 255 bytes the
    // field holds.
    const std::string expr401 = "X" + std::string(397, ' ') + "+Q)";  // "X" and blanks fit 255
    CliRun r = RunCli("expr", {expr401});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "error\t8\t256\tвыражение длиннее 255 символов (401 > 255)\n");

    // 3 + 255 + 5 = 263 bytes, the length the message must give.
    const std::string eq262 = "-Y1" + std::string(255, ' ') + "+Y1*2";
    const std::string file = Put("long.EQN", "T\r\n1\r\n" + eq262 + "\r\n0\r\n1\r\n2\r\n");
    r = RunCli("check", {file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              file + "\t3\tневерные уравнения: Y1': текст длиннее допустимого (263 > 255)\n");
    // format must refuse this file rather than write a shortened copy, so no target appears.
    r = RunCli("format", {file, (dir / "cut.EQN").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir / "cut.EQN"));
}

// A count of equations out of range was only "неверная структура файла": the message names
// the limit and the count the file gives.
TEST_F(CliFiles, ACountOutOfRangeNamesTheLimit)
{
    // Below 1, just above 25, far above and negative all get the same message, with the count
    // echoed as the file wrote it.
    for (const char* count : {"0", "26", "250", "-3"}) {
        const std::string file = Put("many.EQN", std::string("T\r\n") + count + "\r\nY1\r\n");
        const CliRun r = RunCli("check", {file});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, file +
                             "\t2\tневерная структура файла: число уравнений должно быть от 1 до "
                             "25 (" +
                             count + ")\n");
    }
}

TEST_F(CliFiles, FormatRewritesInTheFileLayout)
{
    // LF-only line endings and bare numbers, which format must turn into Good's layout.
    const std::string src = Put("loose.EQN", "T\n1\nY1\n0\n1\n2\n");
    const std::string dst = (dir / "tidy.EQN").string();
    CliRun r = RunCli("format", {src, dst});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "read\t0\nwrite\t0\n");
    std::ifstream in(dst, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Good);

    r = RunCli("format", {src, dst});  // never replaces a file
    EXPECT_EQ(r.status, 1);
    // Reading succeeds (0); writing reports 1 because dst exists from the first run.
    EXPECT_EQ(r.out, "read\t0\nwrite\t1\n");
    r = RunCli("format", {(dir / "missing.EQN").string(), dst});
    // When reading fails, no write line is printed at all.
    EXPECT_EQ(r.out, "read\t1\n");
    EXPECT_EQ(r.status, 1);
}
