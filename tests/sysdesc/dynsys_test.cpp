/*
 * Tests the reader and writer of the EQN system file format. The pendulum record built in code is
 * compared against the exact bytes it must be written as, and is read back into a record. Further
 * tests cover the reader's result codes on malformed, truncated and hostile input, and how default
 * lines behave over repeated read and write. File-level tests check that the extension is
 * appended, that existing files are not overwritten, and that non-regular or oversized files are
 * refused. Byte tests go through ReadEqnBytes and EqnFileBytes; file tests go through ReadEqnFile
 * and WriteEqnFile inside a fresh directory per test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "processtemp.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
namespace fs = std::filesystem;

namespace {

// "Маятник" and "Затухающий маятник" in code page 866.
const std::string Pendulum866 = "\x8C\xA0\xEF\xE2\xAD\xA8\xAA";
const std::string Note866 = "\x87\xA0\xE2\xE3\xE5\xA0\xEE\xE9\xA8\xA9 \xAC\xA0\xEF\xE2\xAD\xA8\xAA";

// Arrays are indexed from 1. Fields not set here keep their defaults (X0 and Y0[2] zero, C3 onward
// zero), and PendulumBytes shows how each of them is written.
TDynSys PendulumSystem()
{
    TDynSys sys;
    sys.Title = Pendulum866;
    sys.EqCount = 2;
    sys.Eq[1] = "Y2";
    sys.Eq[2] = "-C1*SIN(Y1)-C2*Y2";
    sys.X1 = 100;
    sys.Y0[1] = 1;
    sys.C[1] = 9.81;
    sys.C[2] = 0.1;
    sys.Notes[1] = Note866;
    return sys;
}

// One field per CRLF line: title, equation count, the equations, X0, X1, one initial value per
// equation, the parameter count and values, then each note after '#'. Reals take the 22-character
// form, but unset parameters are written as a bare "0". The count is 9 although only two
// parameters are set; ParameterCountRule shows it grows to 12 when C12 is set.
const std::string PendulumBytes = Pendulum866 +
                                  "\r\n2\r\nY2\r\n-C1*SIN(Y1)-C2*Y2\r\n"
                                  " 0.00000000000000E+000\r\n 1.00000000000000E+002\r\n"
                                  " 1.00000000000000E+000\r\n 0.00000000000000E+000\r\n"
                                  "9\r\n 9.81000000000000E+000\r\n 1.00000000000000E-001\r\n"
                                  "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n#" +
                                  Note866 + "\r\n";

// Gives each file test a directory named from the run's random seed and the test's name, so tests
// do not share files.
class TempDir : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = test::ProcessTempPath(
            "dovev-sysdesc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left behind by an aborted run is wiped first; otherwise a stale keep.EQN or
        // pendulum.EQN would change what the writer reports.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps CR LF pairs as they are on every platform, so the bytes compared are
    // exactly the bytes on disk.
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

std::uint8_t Read(const std::string& bytes, TDynSys& sys)
{
    return ReadEqnBytes(bytes, sys);
}

// A complete two-equation file up to the parameter section: title "T", count 2, both equations, X0
// 0, X1 10, initial values 1 and 0. substr(3) drops the 3 bytes "T\r\n" so that a test can put its
// own title in front.
const std::string Head2 = "T\r\n2\r\nY2\r\n-Y1\r\n0\r\n10\r\n1\r\n0\r\n";

}  // namespace

TEST(EqnFormat, RealsHaveTwentyTwoCharacters)
{
    EXPECT_EQ(EqnRealStr(10), " 1.00000000000000E+001");
    EXPECT_EQ(EqnRealStr(-0.25), "-2.50000000000000E-001");
    EXPECT_EQ(EqnRealStr(0), " 0.00000000000000E+000");
    EXPECT_EQ(EqnRealStr(-0.0), " 0.00000000000000E+000");
    EXPECT_EQ(EqnRealStr(1e-300), " 1.00000000000000E-300");
    EXPECT_EQ(EqnRealStr(1.0 / 3), " 3.33333333333333E-001");
}

// Fifteen digits cannot hold DBL_MAX exactly, so values are compared to a relative 1e-14. For
// denorm_min the product fabs(value)*1e-14 underflows to 0, so that value must read back exactly.
// Dflt1 takes the magnitude because a default line is written only for a value above 0.
TEST(EqnFormat, ValuesAtBothEndsOfTheRangeReadBack)
{
    constexpr double big = std::numeric_limits<double>::max();
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    constexpr double smallest = std::numeric_limits<double>::min();
    EXPECT_EQ(EqnRealStr(big), " 1.79769313486231E+308");
    EXPECT_EQ(EqnRealStr(-big), "-1.79769313486231E+308");
    for (const double value : {big, -big, 1.797693134862315e308, tiny, -tiny, smallest}) {
        TDynSys sys = PendulumSystem();
        sys.X0 = value;
        sys.Y0[2] = value;
        sys.C[30] = value;
        sys.HasDflt = true;
        sys.Dflt1 = std::fabs(value);
        TDynSys back;
        ASSERT_EQ(Read(EqnFileBytes(sys), back), rcOk) << value;
        for (const double read : {back.X0, back.Y0[2], back.C[30]})
            EXPECT_NEAR(read, value, std::fabs(value) * 1e-14) << value;
        EXPECT_NEAR(back.Dflt1, std::fabs(value), std::fabs(value) * 1e-14) << value;
    }
}

TEST(EqnFormat, WritesThePendulumExactly)
{
    EXPECT_EQ(EqnFileBytes(PendulumSystem()), PendulumBytes);
}

// No $DFLT lines follow the note, so HasDflt must stay false.
TEST(EqnFormat, ReadsThePendulumBack)
{
    TDynSys sys;
    ASSERT_EQ(Read(PendulumBytes, sys), rcOk);
    TDynSys expected = PendulumSystem();
    EXPECT_EQ(sys.Title, expected.Title);
    EXPECT_EQ(sys.EqCount, 2);
    EXPECT_EQ(sys.Eq, expected.Eq);
    EXPECT_EQ(sys.C, expected.C);
    EXPECT_EQ(sys.Y0, expected.Y0);
    EXPECT_EQ(sys.X1, 100);
    EXPECT_EQ(sys.Notes, expected.Notes);
    EXPECT_FALSE(sys.HasDflt);
}

// Every field is set away from its default, then compared with a value-initialised record.
TEST(EqnRecord, ClearEmptiesEveryField)
{
    TDynSys sys = PendulumSystem();
    sys.Modified = true;
    sys.X0 = 1;
    sys.Notes[10] = "n";
    sys.HasDflt = true;
    sys.Dflt1 = sys.Dflt2 = sys.Dflt3 = 1;
    sys.Dflt4 = "Y1";
    sys.Dflt5 = "Y2";
    sys.Dflt6 = 2;
    ClearDynSys(sys);
    const TDynSys fresh{};
    EXPECT_FALSE(sys.Modified);
    EXPECT_TRUE(sys.Title.empty());
    EXPECT_EQ(sys.EqCount, 0);
    EXPECT_EQ(sys.Eq, fresh.Eq);
    EXPECT_EQ(sys.Y0, fresh.Y0);
    EXPECT_EQ(sys.C, fresh.C);
    EXPECT_EQ(sys.Notes, fresh.Notes);
    EXPECT_EQ(sys.X0, 0);
    EXPECT_EQ(sys.X1, 0);
    EXPECT_FALSE(sys.HasDflt);
    EXPECT_EQ(sys.Dflt1 + sys.Dflt2 + sys.Dflt3, 0);
    EXPECT_EQ(sys.Dflt6, 0);
    EXPECT_TRUE(sys.Dflt4.empty() && sys.Dflt5.empty());
}

// With C12 set, the count line reads 12. With no parameter set, the count is still 9, followed by
// nine zeros and then the '#' of the first note.
TEST(EqnFormat, ParameterCountRule)
{
    TDynSys sys = PendulumSystem();
    sys.C = {};
    sys.C[12] = 2;
    std::string bytes = EqnFileBytes(sys);
    EXPECT_NE(bytes.find("\r\n12\r\n"), std::string::npos);
    sys.C = {};
    bytes = EqnFileBytes(sys);
    EXPECT_NE(bytes.find("\r\n9\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n#"),
              std::string::npos);
}

// Notes close up: the empty first note is skipped, so Notes[3] becomes the first '#' line. Default
// lines are written only for Dflt1..3 above 0, non-empty expressions and a set Dflt6. The double
// blank after "$DFLT1" is the separator followed by the real's blank sign column.
TEST(EqnFormat, NotesCloseUpAndDefaultsFollowTheRules)
{
    TDynSys sys = PendulumSystem();
    sys.Notes[1] = "";
    sys.Notes[3] = "third";
    sys.HasDflt = true;
    sys.Dflt1 = 0.5;
    sys.Dflt2 = 0;  // not above 0: no line
    sys.Dflt3 = 2;
    sys.Dflt4 = "Y1";
    sys.Dflt6 = 1;
    const std::string bytes = EqnFileBytes(sys);
    const std::string tail = bytes.substr(bytes.find("#"));
    EXPECT_EQ(tail, "#third\r\n$DFLT1  5.00000000000000E-001\r\n$DFLT3  2.00000000000000E+000\r\n"
                    "$DFLT4 Y1\r\n$DFLT6 1\r\n");
}

struct ReadCase {
    const char* name;
    std::string bytes;
    int code;
};

// The first three cases show the format's tolerance: a file may end right after the initial values
// with no final line end, any of CR, LF or CRLF ends a line, and blank lines before numbers are
// skipped. A count of 256 is refused although its low byte is 0, and counts outside 1..25 are
// refused. The NUL case needs its length, 14, because a char pointer would stop at the first NUL;
// its X0 line is a lone NUL byte.
TEST(EqnReader, ResultCodes)
{
    const ReadCase cases[] = {
        {"ends after the initial values", "T\r\n1\r\nY1\r\n0\r\n1\r\n2", rcOk},
        {"LF and CR line ends", "T\n1\rY1\n0\n1\r2\n", rcOk},
        {"blank lines before numbers", "T\r\n\r\n1\r\nY1\r\n\r\n0\r\n1\r\n2\r\n", rcOk},
        {"empty file", "", rcBadCount},
        {"count not a number", "T\r\nzwei\r\n", rcBadCount},
        {"count low byte zero", "T\r\n256\r\nY1\r\n", rcBadCount},
        {"count above 25", "T\r\n26\r\nY1\r\n", rcBadCount},
        {"negative count", "T\r\n-3\r\nY1\r\n", rcBadCount},
        {"too few equations", "T\r\n3\r\nY1\r\nY2", rcBadEquations},
        {"X0 not a number", "T\r\n1\r\nY1\r\nabc\r\n1\r\n2\r\n", rcBadInitial},
        {"decimal comma", "T\r\n1\r\nY1\r\n0,5\r\n1\r\n2\r\n", rcBadInitial},
        {"ends before the initial values", "T\r\n2\r\nY2\r\n-Y1\r\n0\r\n1\r\n", rcBadInitial},
        {"initial value overflows", "T\r\n1\r\nY1\r\n0\r\n1\r\n1e999\r\n", rcBadInitial},
        {"negative parameter count", Head2 + "-1\r\n", rcBadParams},
        {"parameter not a number", Head2 + "2\r\n1\r\nx\r\n", rcBadParams},
        {"syntax error", "T\r\n1\r\nY1+\r\n0\r\n1\r\n2\r\n", rcCheckFailed},
        {"Y beyond the count", "T\r\n1\r\nY2\r\n0\r\n1\r\n2\r\n", rcCheckFailed},
        {"blank second of three", "T\r\n3\r\nY1\r\n \r\nY3\r\n0\r\n1\r\n1\r\n2\r\n3\r\n",
         rcCheckFailed},
        {"NUL bytes", std::string("T\0\r\n1\r\nY1\r\n\0\r\n", 14), rcBadInitial},
    };
    for (const ReadCase& c : cases) {
        TDynSys sys;
        EXPECT_EQ(Read(c.bytes, sys), c.code) << c.name;
    }
}

// Inputs that used to read as something else without a word: a count whose low byte is 3, and
// a right-hand side whose tail past 255 bytes was dropped.
TEST(EqnReader, HostileCountsAndOverlongRightHandSides)
{
    // 2 + 252 + 1 = 255 bytes, still read whole and then refused by the check. The 262-byte text
    // is 2 + 253 + 7 bytes and is refused while reading, with the equation number and length
    // recorded in the detail.
    const std::string eq255 = "Y1" + std::string(252, ' ') + "+";  // 255 bytes, a syntax error
    const std::string eq262 = "Y1" + std::string(253, ' ') + "+Y1*100";  // 262 bytes
    const struct {
        const char* name;
        std::string bytes;
        int code;
        int equation;
        std::size_t length;
    } cases[] = {
        {"count 259", "T\r\n259\r\nY1\r\nY1\r\nY1\r\n0\r\n1\r\n1\r\n1\r\n1\r\n", rcBadCount, 0, 0},
        {"count -253", "T\r\n-253\r\nY1\r\nY1\r\nY1\r\n0\r\n1\r\n1\r\n1\r\n1\r\n", rcBadCount, 0,
         0},
        {"262-byte right-hand side", "T\r\n2\r\nY2\r\n" + eq262 + "\r\n0\r\n1\r\n1\r\n2\r\n",
         rcBadEquations, 2, 262},
        {"262 bytes up to the end of the file", "T\r\n1\r\n" + eq262, rcBadEquations, 1, 262},
        {"255 bytes fit", "T\r\n1\r\n" + eq255 + "\r\n0\r\n1\r\n2\r\n", rcCheckFailed, 0, 0},
    };
    for (const auto& c : cases) {
        TDynSys sys;
        TEqnReadDetail detail;
        // The detail stays zero unless the reader refuses an overlong right-hand side.
        EXPECT_EQ(ReadEqnBytes(c.bytes, sys, nullptr, &detail), c.code) << c.name;
        EXPECT_EQ(detail.Equation, c.equation) << c.name;
        EXPECT_EQ(detail.Length, c.length) << c.name;
    }
    // The message names the equation as Y2' and gives both lengths, 262 and the 255 limit.
    EXPECT_EQ(ReadResultMessage(rcBadEquations, {2, 262, std::nullopt}),
              "неверные уравнения: Y2': текст длиннее допустимого (262 > 255)");
    // 259 parameter values are listed, not wrapped to 3: the first 30 are kept.
    std::string params = "T\r\n1\r\nY1\r\n0\r\n1\r\n2\r\n259\r\n";
    // Only 40 values follow the count of 259. The record still reads as rcOk, and C4 = 4 shows the
    // count was not taken as its low byte, 3 (259 = 256 + 3; -253 has the same low byte).
    for (int i = 1; i <= 40; ++i)
        params += std::to_string(i) + "\r\n";
    TDynSys sys;
    ASSERT_EQ(ReadEqnBytes(params, sys), rcOk);
    EXPECT_EQ(sys.C[4], 4);
    EXPECT_EQ(sys.C[30], 30);
}

TEST(EqnReader, FieldsAndLimits)
{
    TDynSys sys;
    // A 100-byte title, parameters on one line, 35 parameter lines, 11 notes.
    std::string bytes =
        std::string(100, 'A') + "\r\n" + Head2.substr(3) + "3\r\n1 2\t3 junk\r\n#n1\r\n";
    ASSERT_EQ(Read(bytes, sys), rcOk);
    EXPECT_EQ(sys.Title.view(), std::string(80, 'A'));
    EXPECT_EQ(sys.C[1], 1);
    EXPECT_EQ(sys.C[3], 3);
    EXPECT_EQ(sys.Notes[1].view(), "n1");

    // 35 parameter lines and 11 notes: only C1..C30 and Notes[1..10] are stored, and the surplus
    // is read past without error.
    bytes = Head2 + "35\r\n";
    for (int i = 1; i <= 35; ++i)
        bytes += std::to_string(i) + "\r\n";
    for (int i = 1; i <= 11; ++i)
        bytes += "#note" + std::to_string(i) + "\r\n";
    ASSERT_EQ(Read(bytes, sys), rcOk);
    EXPECT_EQ(sys.C[30], 30);
    EXPECT_EQ(sys.Notes[10].view(), "note10");

    // With a parameter count of 0, the line after it is not taken as a note, so the first stored
    // note is the empty one that follows.
    bytes = Head2 + "0\r\n#skipped\r\n#\r\n#kept\r\n";
    ASSERT_EQ(Read(bytes, sys), rcOk);
    EXPECT_EQ(sys.Notes[1].view(), "");  // an empty note still takes an entry
    EXPECT_EQ(sys.Notes[2].view(), "kept");
}

// $DFLT7, $DFLTx and the lowercase $dflt1 are ignored without error. A later valid key still
// counts, and the expression keeps its trailing blanks.
TEST(EqnReader, DefaultLines)
{
    const std::string full = Head2 +
                             "0\r\n\r\n$DFLT1 0.1\r\n$DFLT2 1e-6\r\n$DFLT3 5\r\n$DFLT4 Y1  \r\n"
                             "$DFLT5 Y2\r\n$DFLT6 2\r\n$DFLT7 1\r\n$DFLTx 1\r\n$dflt1 9\r\n";
    TDynSys sys;
    ASSERT_EQ(Read(full, sys), rcOk);
    EXPECT_TRUE(sys.HasDflt);
    EXPECT_EQ(sys.Dflt1, 0.1);
    EXPECT_EQ(sys.Dflt4.view(), "Y1  ");  // trailing blanks kept
    EXPECT_EQ(sys.Dflt6, 2);

    // $DFLT6 5 and an unreadable $DFLT1 both fall back to 0, and with no valid default left
    // HasDflt is false.
    std::string bad = Head2 + "0\r\n\r\n$DFLT6 5\r\n$DFLT1 abc\r\n";
    ASSERT_EQ(Read(bad, sys), rcOk);
    EXPECT_EQ(sys.Dflt6, 0);
    EXPECT_EQ(sys.Dflt1, 0);
    EXPECT_FALSE(sys.HasDflt);

    // Dflt5 names Y3 in a two-equation system: both expressions are emptied,
    // HasDflt stays, and only the numeric lines are written back.
    std::string beyond = full;
    // The length 9 covers "$DFLT5 Y2" exactly. Y3 is outside a two-equation system, and the check
    // then empties Dflt4 as well, although Y1 alone is valid.
    beyond.replace(beyond.find("$DFLT5 Y2"), 9, "$DFLT5 Y3");
    ASSERT_EQ(Read(beyond, sys), rcOk);
    EXPECT_TRUE(sys.HasDflt);
    EXPECT_TRUE(sys.Dflt4.empty());
    EXPECT_TRUE(sys.Dflt5.empty());
    const std::string written = EqnFileBytes(sys);
    EXPECT_NE(written.find("$DFLT3"), std::string::npos);
    EXPECT_EQ(written.find("$DFLT4"), std::string::npos);
    EXPECT_NE(written.find("$DFLT6 2"), std::string::npos);
}

// Found by fuzzing: defaults kept through a failed check (code 10) are
// written whole; once the equations are mended the check empties the bad
// expressions, the numeric default lines alone are written, and the next
// read no longer counts them as defaults. The file settles there.
TEST(EqnReader, DefaultsEmptiedByTheCheckSettleOneGenerationLater)
{
    // The blank second equation of three makes the check fail with rcCheckFailed, while the
    // defaults, including the invalid "Y1+", are kept.
    const std::string file = "T\r\n3\r\nY1\r\n \r\nY1\r\n0\r\n1\r\n1\r\n2\r\n3\r\n0\r\n\r\n"
                             "$DFLT1 1\r\n$DFLT2 1\r\n$DFLT3 1\r\n$DFLT4 Y1+\r\n$DFLT5 Y1\r\n";
    TDynSys sys;
    ASSERT_EQ(Read(file, sys), rcCheckFailed);
    EXPECT_TRUE(sys.HasDflt);
    const std::string gen1 = EqnFileBytes(sys);
    EXPECT_NE(gen1.find("$DFLT4 Y1+"), std::string::npos);
    // The written file now reads as rcOk, so this read's check runs on the defaults and empties
    // the expression "Y1+".
    ASSERT_EQ(Read(gen1, sys), rcOk);
    EXPECT_TRUE(sys.HasDflt);
    EXPECT_TRUE(sys.Dflt4.empty());
    const std::string gen2 = EqnFileBytes(sys);
    EXPECT_NE(gen2.find("$DFLT1"), std::string::npos);
    EXPECT_EQ(gen2.find("$DFLT4"), std::string::npos);
    ASSERT_EQ(Read(gen2, sys), rcOk);
    EXPECT_FALSE(sys.HasDflt);
    const std::string gen3 = EqnFileBytes(sys);
    EXPECT_EQ(gen3.find("$DFLT"), std::string::npos);
    ASSERT_EQ(Read(gen3, sys), rcOk);
    EXPECT_EQ(EqnFileBytes(sys), gen3);
}

// kind and line are output parameters; line is the 1-based equation number the finding is about.
TEST(EqnReader, CheckDynSysKinds)
{
    TDynSys sys;
    std::int16_t kind = 0, line = 0;
    CheckDynSys(sys, kind, line);
    EXPECT_EQ(kind, dfNoEquations);

    sys.Eq[1] = "Y1";
    sys.Eq[2] = "  ";
    sys.Eq[3] = "Y3";
    CheckDynSys(sys, kind, line);
    // The check also cuts EqCount to the equations before the blank, here 1.
    EXPECT_EQ(kind, dfEquationAfterEmpty);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(sys.EqCount, 1);

    sys.Eq[2] = "Y2";
    sys.Eq[3] = "Y4+";
    CheckDynSys(sys, kind, line);
    EXPECT_EQ(kind, dfBadExpression);
    EXPECT_EQ(line, 3);

    sys.Eq[1] = "Y9";  // valid with 25 equations, not with 3
    sys.Eq[3] = "Y1";
    CheckDynSys(sys, kind, line);
    EXPECT_EQ(kind, dfYBeyondCount);
    EXPECT_EQ(line, 1);
}

TEST(EqnReader, SurvivesHostileBytes)
{
    // The fixed seed makes the 64 KiB of noise the same on every run.
    std::mt19937 random(12345);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const std::string hostile[] = {
        noise,
        std::string(1 << 20, 'x'),
        "T\r\n1\r\n" + std::string(1 << 20, '(') + "\r\n0\r\n1\r\n2\r\n",
        Head2 + "1\r\n" + std::string(1 << 20, '9') + "\r\n",
        std::string(1000, '\r'),
    };
    for (const std::string& bytes : hostile) {
        TDynSys sys;
        // Each input is 64 KiB to 1 MiB of junk, and each must end in one of the reader's own
        // codes, at most rcCheckFailed.
        EXPECT_LE(Read(bytes, sys), rcCheckFailed);
    }
    // The pendulum cut anywhere before its second initial value lacks
    // something the format needs; cut anywhere, it never reads past its end.
    const std::size_t needed = PendulumBytes.find("9\r\n 9.81") - 23;
    for (std::size_t n = 0; n <= PendulumBytes.size(); ++n) {
        TDynSys sys;
        const std::uint8_t code = Read(PendulumBytes.substr(0, n), sys);
        if (n < needed)
            EXPECT_TRUE(code == rcBadCount || code == rcBadEquations || code == rcBadInitial) << n;
        else
            EXPECT_TRUE(code == rcOk || code == rcBadInitial || code == rcBadParams) << n;
    }
}

#ifndef _WIN32
// Named like a system file but no file to read: each is refused before it is opened, so the
// program neither blocks on a FIFO nor reads a huge file into memory.
TEST_F(TempDir, ReaderOpensOnlyRegularFilesOfASystemFilesSize)
{
    ASSERT_EQ(::mkfifo(Path("fifo.EQN").c_str(), 0600), 0);
    fs::create_directory(Path("dir.EQN"));
    // Read through the link, /dev/zero would never end, so the reader must judge the target's kind
    // before opening it.
    fs::create_symlink("/dev/zero", Path("zero.EQN"));  // a device under a system's name
    Put("huge.EQN", PendulumBytes);
    // std::uintmax_t(3) << 30 is 3 GiB, a size far past MaxEqnFileSize that is made without
    // writing data.
    fs::resize_file(Path("huge.EQN"), std::uintmax_t(3) << 30);  // sparse: no 3 GB written
    Put("big.EQN", PendulumBytes);
    // Resizing pads with zero bytes after the note. A file of exactly MaxEqnFileSize still reads
    // as rcOk, so the padding past the last note is tolerated.
    fs::resize_file(Path("big.EQN"), MaxEqnFileSize);  // at the limit: still read
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {Path("fifo.EQN"), rcNotAFile}, {Path("zero.EQN"), rcNotAFile},
        {Path("dir.EQN"), rcNotAFile},  {Path("huge.EQN"), rcTooLarge},
        {Path("big.EQN"), rcOk},
    };
    for (const auto& c : cases) {
        TDynSys sys;
        // 99 is preset so that the assertion proves the call set the code.
        std::uint8_t code = 99;
        ReadEqnFile(c.path, sys, code);
        EXPECT_EQ(code, c.code) << c.path;
    }
    EXPECT_EQ(ReadResultText(rcNotAFile), "это не обычный файл");
    EXPECT_EQ(ReadResultText(rcTooLarge), "файл слишком велик");
    // The writer does not open a FIFO to learn that the name is taken.
    std::uint8_t code = 99;
    WriteEqnFile(Path("fifo.EQN"), PendulumSystem(), code);
    EXPECT_EQ(code, wcExists);
}
#endif

// A line break in a title or a note (a file name, a typed title) would split its line and
// shift every line after it; it is written as a blank, and the file reads back whole.
TEST(EqnWriter, LineBreaksInsideATextStayOnItsLine)
{
    TDynSys sys = PendulumSystem();
    sys.Title = "two\r\nlines";
    sys.Notes[1] = "note\nsplit\r";
    const std::string bytes = EqnFileBytes(sys);
    // The CRLF in the title becomes two blanks. The first 15 bytes are the 10-byte title, CRLF,
    // the count 2 and CRLF.
    EXPECT_EQ(bytes.substr(0, 15), "two  lines\r\n2\r\n");
    TDynSys back;
    ASSERT_EQ(ReadEqnBytes(bytes, back), rcOk);
    EXPECT_EQ(back.Title.view(), "two  lines");
    EXPECT_EQ(back.Notes[1].view(), "note split ");
    EXPECT_EQ(back.Eq[2], sys.Eq[2]);
}

// A name without an extension gets ".EQN". An existing file is left untouched and gives wcExists,
// an empty record gives wcNoEquations and creates no file, and a missing directory gives
// wcCannotCreate.
TEST_F(TempDir, WriterNeverReplacesAndAppendsTheExtension)
{
    std::uint8_t code = 99;
    WriteEqnFile(Path("pendulum"), PendulumSystem(), code);
    EXPECT_EQ(code, wcOk);
    EXPECT_EQ(Get("pendulum.EQN"), PendulumBytes);

    Put("keep.EQN", "old");
    WriteEqnFile(Path("keep.EQN"), PendulumSystem(), code);
    EXPECT_EQ(code, wcExists);
    EXPECT_EQ(Get("keep.EQN"), "old");

    TDynSys empty;
    WriteEqnFile(Path("empty.EQN"), empty, code);
    EXPECT_EQ(code, wcNoEquations);
    EXPECT_FALSE(fs::exists(Path("empty.EQN")));

    WriteEqnFile(Path("no/such/dir/x.EQN"), PendulumSystem(), code);
    EXPECT_EQ(code, wcCannotCreate);
}

TEST_F(TempDir, ReaderFindsTheExtensionAndLeavesTheRecordOnMissingFiles)
{
    Put("System.EQN", PendulumBytes);
    // The dot in "Dir.v2" must not be taken as the file's extension, so ".EQN" is still appended
    // to "System".
    fs::create_directories(dir / "Dir.v2");
    Put("Dir.v2/System.EQN", PendulumBytes);
    TDynSys sys;
    std::uint8_t code = 99;
    ReadEqnFile(Path("System"), sys, code);
    EXPECT_EQ(code, rcOk);
    ReadEqnFile(Path("Dir.v2/System"), sys, code);
    EXPECT_EQ(code, rcOk);

    sys.Title = "kept";
    // A failed open returns rcCannotOpen and leaves the record as it was.
    ReadEqnFile(Path("missing"), sys, code);
    EXPECT_EQ(code, rcCannotOpen);
    EXPECT_EQ(sys.Title.view(), "kept");
    // Given without an extension, a directory path gives rcCannotOpen here, while the non-Windows
    // test gets rcNotAFile for the directory dir.EQN.
    ReadEqnFile(dir.string(), sys, code);  // a directory is not a system file
    EXPECT_EQ(code, rcCannotOpen);
}

TEST_F(TempDir, PathsWithUnusualCharacters)
{
    // Shell metacharacters, non-ASCII letters and a 244-byte name, 240 letters plus ".EQN", must
    // each survive a write and a read.
    for (const std::string& name :
         std::vector<std::string>{"with blank 'quote' $(x) `y`; -dash.EQN", "Σύστημα λ.EQN",
                                  std::string(240, 'n') + ".EQN"}) {
        std::uint8_t code = 99;
        WriteEqnFile(Path(name), PendulumSystem(), code);
        ASSERT_EQ(code, wcOk) << name;
        TDynSys sys;
        ReadEqnFile(Path(name), sys, code);
        EXPECT_EQ(code, rcOk) << name;
    }
}

TEST(EqnResultTexts, KnownCodes)
{
    EXPECT_EQ(ReadResultText(1), "файл не найден");
    EXPECT_EQ(ReadResultText(5), "неверные параметры(константы) системы");
    EXPECT_EQ(ReadResultText(10), "синтаксические ошибки в уравнениях");
    // Code 6 has no text, and an empty string comes back.
    EXPECT_EQ(ReadResultText(6), "");
}
