// Conversions that used to lose a file or put another system in its place, and inputs that
// used to hang, fill memory or come out as other numbers under "Импорт выполнен".

#include <thread>
#include <vector>

#include "exchange/convert.h"
#include "exchange/dsexport.h"
#include "exchange/exchangemsgs.h"
#include "exchange/odeimport.h"
#include "exchange_testutil.h"
#include "platform/atomicfile.h"
#include "sysdesc/dynsys.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace dovev;
using namespace dovev::testing;

namespace {

constexpr TExchangeMode ImportOde = TExchangeMode::emImportOde;
constexpr TExchangeMode ImportDs = TExchangeMode::emImportDs;
constexpr TExchangeMode ExportOde = TExchangeMode::emExportOde;
constexpr TExchangeMode ExportDs = TExchangeMode::emExportDs;

const std::string DsSource = "Version = 187\n;\n[Type]\nSystem of ODEs = Yes\nSingle ODE = No\n"
                             "Dimension/Order = 1\n[Variables]\nIndependent variable = t\n"
                             "Dependent variable(s) = u\n[Equations]\nDefinitions:\n-u[1]\n"
                             "[Parameters]\nParameters = 0\n[Initial values]\n"
                             "Dependent variable(s):\n1\n";

class Hostile : public TempDirTest {
protected:
    TDynSys ReadBack(const std::string& path, std::uint8_t& code) const
    {
        TDynSys sys;
        ReadEqnFile(path, sys, code);
        return sys;
    }
    bool TempLeft() const
    {
        return !NamesStartingWith(dir, dovev::platform::kTmpConvert).empty() ||
               !NamesStartingWith(dir, DsWorkingCopyName).empty();
    }
};

// 32 conversions into one folder at once used to share one temporary file, so that reported
// successes held another conversion's system. Each target now holds its own.
TEST_F(Hostile, ConversionsInParallelKeepTheirOwnSystems)
{
    constexpr int Jobs = 32;
    std::vector<std::thread> jobs;
    std::vector<int> codes(Jobs, -1);
    for (int i = 0; i < Jobs; ++i) {
        const std::string source =
            Write("s" + std::to_string(i) + ".ode", "x'=-" + std::to_string(i + 1) + "*x\n");
        jobs.emplace_back([&, i, source] {
            codes[std::size_t(i)] = ConvertFile(ImportOde, source, Path(std::to_string(i) + ".EQN"),
                                                "job " + std::to_string(i));
        });
    }
    for (std::thread& job : jobs)
        job.join();
    for (int i = 0; i < Jobs; ++i) {
        ASSERT_EQ(codes[std::size_t(i)], ioOk) << i;
        std::uint8_t code = 99;
        const TDynSys sys = ReadBack(Path(std::to_string(i) + ".EQN"), code);
        EXPECT_EQ(code, rcOk) << i;
        EXPECT_EQ(sys.Title, "job " + std::to_string(i));
        EXPECT_EQ(sys.Eq[1], "-" + std::to_string(i + 1) + "*Y1");
    }
    EXPECT_FALSE(TempLeft());
}

#ifndef _WIN32
// A link named like the temporary file, pointing out of the folder, used to be written
// through. Every converter now makes a new file of its own and leaves the link alone.
TEST_F(Hostile, APlantedTemporaryLinkIsNeverWrittenThrough)
{
    const std::string victim = Write("victim.txt", "not yours");
    fs::create_directory(dir / "out");
    fs::create_symlink(victim, dir / "out" / dovev::platform::kTmpConvert);
    fs::create_symlink(victim, dir / "out" / DsWorkingCopyName);
    const std::string ode = Write("osc.ode", "x'=-x\n");
    const std::string ds = Write("osc.ds", DsSource);
    const struct {
        TExchangeMode mode;
        std::string source, target;
    } cases[] = {
        {ImportOde, ode, Path("out/a.EQN")},
        {ImportDs, ds, Path("out/b.EQN")},
        {ExportOde, Path("out/a.EQN"), Path("out/c.ODE")},
        {ExportDs, Path("out/a.EQN"), Path("out/d.DS")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertFile(c.mode, c.source, c.target, "T"), 0) << c.target;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target))) << c.target;
        EXPECT_EQ(ReadBytes(victim), "not yours") << c.target;
    }
}

// The target as the user keeps it: a write-protected file is refused with its own message,
// a private file stays private, and a link stays a link to the file that gets the system.
TEST_F(Hostile, TheTargetKeepsItsProtectionPermissionsAndLink)
{
    const std::string source = Write("osc.ode", "x'=-x\n");
    ASSERT_EQ(ConvertFile(ImportOde, source, Path("osc.EQN"), "T"), ioOk);

    const std::string locked = Write("locked.ODE", "old");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(ConvertFile(ExportOde, Path("osc.EQN"), locked, ""), xcTargetReadOnly);
    EXPECT_EQ(ReadBytes(locked), "old");
    EXPECT_EQ(ExchangeMessage(ExportOde, xcTargetReadOnly), "Выходной файл защищен от записи");

    const std::string mine = Write("mine.EQN", "old");
    fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(ConvertFile(ImportOde, source, mine, "T"), ioOk);
    EXPECT_EQ(fs::status(mine).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);

    fs::create_directory(dir / "real");
    const std::string real = Write("real/sys.ODE", "old");
    fs::create_symlink(real, dir / "link.ODE");
    ASSERT_EQ(ConvertFile(ExportOde, Path("osc.EQN"), Path("link.ODE"), ""), exOk);
    EXPECT_TRUE(fs::is_symlink(dir / "link.ODE"));
    EXPECT_NE(ReadBytes(real).find("Y1' = -Y1"), std::string::npos);
    EXPECT_FALSE(TempLeft());
    EXPECT_TRUE(NamesStartingWith(dir / "real", dovev::platform::kTmpConvert).empty());
}

// A FIFO or a device at the target used to be replaced by a regular file; it is refused, as
// `format` refuses it, and stays what it was.
TEST_F(Hostile, ATargetThatIsNotARegularFileIsRefused)
{
    const std::string source = Write("osc.ode", "x'=-x\n");
    ASSERT_EQ(ConvertFile(ImportOde, source, Path("osc.EQN"), "T"), ioOk);
    ASSERT_EQ(::mkfifo(Path("fifo.ODE").c_str(), 0600), 0);
    fs::create_symlink(Path("fifo.ODE"), dir / "link.EQN");
    const struct {
        TExchangeMode mode;
        std::string source, target;
    } cases[] = {
        {ExportOde, Path("osc.EQN"), Path("fifo.ODE")},
        {ImportOde, source, Path("link.EQN")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertFile(c.mode, c.source, c.target, "T"), xcTargetNotAFile) << c.target;
        EXPECT_TRUE(fs::is_fifo(c.target)) << c.target;
    }
    EXPECT_FALSE(TempLeft());
    EXPECT_EQ(ExchangeMessage(ImportOde, xcTargetNotAFile), "Выходной файл - не обычный файл");
}
#endif

// A target without a name, or with a hidden one, used to write a file the list never shows.
TEST_F(Hostile, HiddenOrEmptyTargetsAreRefused)
{
    const std::string source = Write("osc.ode", "x'=-x\n");
    ASSERT_EQ(ConvertFile(ImportOde, source, Path("osc.EQN"), "T"), ioOk);
    const struct {
        TExchangeMode mode;
        std::string source, target;
    } cases[] = {
        {ImportOde, source, Path("sub/")},
        {ImportOde, source, ""},
        {ImportOde, source, ".EQN"},
        {ExportOde, Path("osc.EQN"), Path("..ode")},
        {ExportDs, Path("osc.EQN"), Path(".DS")},
    };
    fs::create_directory(dir / "sub");
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertFile(c.mode, c.source, c.target, "T"), xcBadTargetName) << c.target;
    }
    EXPECT_EQ(NamesStartingWith(dir, "."), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
    EXPECT_EQ(ExchangeMessage(ImportDs, xcBadTargetName), "Неверное имя выходного файла");
}

// A line break in a title or in the source's name used to go into the file, which then read as
// another system or not at all.
TEST_F(Hostile, LineBreaksInTitlesAndNamesStayOnTheirLine)
{
    const std::string odd = Write("two\r\nlines.ode", "x'=-x\npar a=1\n");
    ASSERT_EQ(ConvertFile(ImportOde, odd, Path("a.EQN"), ExchangeTitle("first\r\nsecond")), ioOk);
    ASSERT_EQ(ConvertFile(ImportDs, Write("b\nc.ds", DsSource), Path("b.EQN"),
                          ExchangeTitle("ds\ntitle")),
              idOk);
    std::uint8_t code = 99;
    const TDynSys a = ReadBack(Path("a.EQN"), code);
    EXPECT_EQ(code, rcOk);
    EXPECT_EQ(a.Title, "first  second");
    EXPECT_EQ(a.EqCount, 1);
    EXPECT_EQ(a.C[1], 1);
    EXPECT_NE(a.Notes[1].view().find("TWO  LINES.ODE"), std::string_view::npos);
    const TDynSys b = ReadBack(Path("b.EQN"), code);
    EXPECT_EQ(code, rcOk);
    EXPECT_EQ(b.Title, "ds title");
}

#ifndef _WIN32
// The working copy of the template used to go to the current folder: a read-only or full one
// made the export say the template was missing. It goes beside the target now.
TEST_F(Hostile, ExportDsNeedsNoWritableCurrentFolder)
{
    ASSERT_EQ(ConvertFile(ImportOde, Write("osc.ode", "x'=-x\n"), Path("osc.EQN"), "T"), ioOk);
    const fs::path before = fs::current_path();
    fs::current_path("/proc");  // no file can be made here, not even by root
    const int code = ConvertFile(ExportDs, Path("osc.EQN"), Path("osc.DS"), "");
    fs::current_path(before);
    EXPECT_EQ(code, exOk);
    EXPECT_NE(ReadBytes(dir / "osc.DS").find("Definitions:"), std::string::npos);
    EXPECT_FALSE(TempLeft());
}
#endif

// Sources whose content used to pass as something else: the .ODE importer read past "done",
// took a value that is not a number as 0, cut right-hand sides at 255 bytes and imported files
// without any differential equation as systems of none.
TEST_F(Hostile, OdeSourcesThatAreNotWhatTheySeem)
{
    std::string longRhs = "x'=";
    for (int i = 0; i < 40; ++i)
        longRhs += "+x*1.2345";  // 360 bytes
    const struct {
        const char* name;
        std::string source;
        int code;
        std::string detail;
        std::string eq1;
        double y0;
    } cases[] = {
        {"free text after done", "x'=-x\ndone\nY4' = ASIN^2TH|F|^2,\nq'=1\n", ioOk, "", "-Y1", 0},
        {"Unicode minus",
         "x'=-x\ninit x=\xE2\x88\x92"
         "1.04\n",
         ioOk, "", "-Y1", -1.04},
        {"not a number", "x'=-x\n# a comment\ninit x=abc\n", ioBadNumber, "3: X=ABC", "", 0},
        {"not a parameter value", "x'=-k*x\npar k=2*pi\n", ioBadNumber, "2: K=2*PI", "", 0},
        {"a line of 363 bytes", longRhs + "\n", ioTextTooLong, "Y1' (400 > 255)", "", 0},
        {"definitions past 255 bytes",
         "f(a)=a*a*a*a*a*a*a*a*a*a\ng(a)=f(a)+f(a)+f(a)+f(a)\nx'=g(x)+g(x)+g(x)\n", ioTextTooLong,
         "Y1' (389 > 255)", "", 0},
        {"maps only", "x(t+1)=r*x*(1-x)\npar r=3.9\n", ioNoEquations, "", "", 0},
        {"binary",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         ioNoEquations, "", "", 0},
        // Random bytes that happen to hold "x'=": they imported as equations of binary.
        {"binary with an equation's shape",
         std::string("\x89PNG\0\x1A\nx'=\x02\xFF\0-y\ny'=x\n", 21), ioNotText, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "out.EQN");
        std::string detail = "stale";
        const int code =
            ConvertFile(ImportOde, Write("src.ode", c.source), Path("out.EQN"), "T", &detail);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(fs::exists(dir / "out.EQN"), c.code == ioOk);
        if (c.code != ioOk)
            continue;
        std::uint8_t read = 99;
        const TDynSys sys = ReadBack(Path("out.EQN"), read);
        EXPECT_EQ(read, rcOk);
        EXPECT_EQ(sys.EqCount, 1);
        EXPECT_EQ(sys.Eq[1], c.eq1);
        EXPECT_EQ(sys.Y0[1], c.y0);
    }
    EXPECT_EQ(WithDetail(ImportOdeMessage(ioBadNumber), "3: X=ABC"), "Не число в строке 3: X=ABC");
}

TEST_F(Hostile, LongEquationLinesOfDsAndEqnSourcesAreReported)
{
    const std::string longLine = "-u[1]" + std::string(300, ' ') + "+u[1]";
    std::string ds = DsSource;
    ds.replace(ds.find("-u[1]\n"), 5, longLine);
    std::string detail;
    EXPECT_EQ(ConvertFile(ImportDs, Write("long.ds", ds), Path("out.EQN"), "T", &detail),
              idTextTooLong);
    EXPECT_EQ(detail, "Y1' (306 > 255)");
    EXPECT_FALSE(fs::exists(dir / "out.EQN"));

    // A system file whose right-hand side goes past 255 bytes is no source for an export.
    const std::string eqn =
        Write("long.EQN", "T\r\n1\r\n-Y1" + std::string(300, ' ') + "+Y1\r\n0\r\n1\r\n1\r\n");
    EXPECT_EQ(ConvertFile(ExportOde, eqn, Path("out.ODE"), "", &detail), exBadSource);
    EXPECT_EQ(detail, "Y1' (306 > 255)");
    EXPECT_FALSE(fs::exists(dir / "out.ODE"));
}

#ifndef _WIN32
// Sources that are no file to read, or far too large for one: refused unread, never blocking.
TEST_F(Hostile, SourcesThatAreNoFileOrTooLarge)
{
    ASSERT_EQ(::mkfifo(Path("fifo.ode").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("fifo.EQN").c_str(), 0600), 0);
    fs::create_directory(dir / "dir.ds");
    const std::string huge = Write("huge.ode", "x'=-x\n");
    fs::resize_file(huge, MaxSourceSize + 1);  // sparse
    const std::string hugeDs = Write("huge.ds", DsSource);
    fs::resize_file(hugeDs, std::uintmax_t(3) << 30);
    const std::string hugeEqn = Write("huge.EQN", "T\r\n1\r\n-Y1\r\n0\r\n1\r\n1\r\n");
    fs::resize_file(hugeEqn, std::uintmax_t(3) << 30);
    const struct {
        TExchangeMode mode;
        std::string source;
        int code;
    } cases[] = {
        {ImportOde, Path("fifo.ode"), xcSourceNotAFile}, {ImportOde, huge, xcSourceTooLarge},
        {ImportDs, Path("dir.ds"), xcSourceNotAFile},    {ImportDs, hugeDs, xcSourceTooLarge},
        {ExportOde, Path("fifo.EQN"), xcSourceNotAFile}, {ExportDs, hugeEqn, xcSourceTooLarge},
    };
    for (const auto& c : cases) {
        const std::string target = Path(c.mode == ExportOde  ? "out.ODE"
                                        : c.mode == ExportDs ? "out.DS"
                                                             : "out.EQN");
        EXPECT_EQ(ConvertFile(c.mode, c.source, target, "T"), c.code) << c.source;
        EXPECT_FALSE(fs::exists(target)) << c.source;
    }
    EXPECT_FALSE(TempLeft());
    EXPECT_EQ(ExchangeMessage(ImportOde, xcSourceTooLarge), "Исходный файл слишком велик");
    EXPECT_EQ(ExchangeMessage(ExportDs, xcSourceNotAFile), "Исходный файл - не обычный файл");
}
#endif

}  // namespace
