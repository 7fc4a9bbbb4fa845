/*
 * Tests ConvertFile, which runs one of the four exchange modes from a source path to a target path
 * with a title, along with the ExchangeTitle and ExchangeMessage helpers. Each Convert test works
 * in the fixture's folder `dir` and checks after every call that no file with the kTmpConvert
 * prefix is left, whatever the call returned. The tests show that the target is replaced only when
 * the mode returns its success code. They also show that faults injected into the atomic-file
 * layer through ScopedAtomicHooks leave an existing target unchanged and come back as the mode's
 * cannot-create code.
 */
#include "exchange/convert.h"
#include "exchange/dsexport.h"
#include "exchange/exchangemsgs.h"
#include "exchange_testutil.h"
#include "platform/atomicfile.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

class Convert : public TempDirTest {
protected:
    // True when any entry of `dir` begins with the temporary prefix. It is checked after
    // successful and failed calls alike.
    bool TempLeft() const { return !NamesStartingWith(dir, dovev::platform::kTmpConvert).empty(); }
};

TEST_F(Convert, ReplacesTheTargetOnlyOnSuccess)
{
    // The target exists before the first call, so each failure below can be compared with these
    // unchanged bytes.
    const std::string target = Write("osc.EQN", "old system");
    EXPECT_EQ(ConvertFile(TExchangeMode::emImportOde, Path("missing.ode"), target, "T"),
              ioCannotOpen);
    EXPECT_EQ(ReadBytes(target), "old system");
    EXPECT_FALSE(TempLeft());

    // Code 5 still writes the temporary file; it must neither replace the target nor stay.
    std::string manyVars;
    // Twenty-six equations, v1 to v26, are enough for the ODE importer to return ioTooManyVars.
    for (int k = 1; k <= 26; ++k)
        manyVars += "v" + std::to_string(k) + "'=1\n";
    EXPECT_EQ(ConvertFile(TExchangeMode::emImportOde, Write("many.ode", manyVars), target, "T"),
              ioTooManyVars);
    EXPECT_EQ(ReadBytes(target), "old system");
    EXPECT_FALSE(TempLeft());

    // Only this call succeeds. The title "T" becomes the first line, then CR LF, the equation
    // count 1 and the equation with x renamed to Y1.
    EXPECT_EQ(ConvertFile(TExchangeMode::emImportOde, Write("osc.ode", "x'=-x\n"), target, "T"),
              ioOk);
    EXPECT_EQ(ReadBytes(target).substr(0, 9), "T\r\n1\r\n-Y1");
    EXPECT_FALSE(TempLeft());
}

TEST_F(Convert, RunsEveryMode)
{
    // Each step reads the previous step's output: ODE import, then ODE export, then DS export,
    // then DS import. The first step is an ASSERT because every later step depends on a.EQN.
    ASSERT_EQ(ConvertFile(TExchangeMode::emImportOde, Write("a.ode", "x'=-k*x\npar k=2\n"),
                          Path("a.EQN"), "T"),
              0);
    EXPECT_EQ(ConvertFile(TExchangeMode::emExportOde, Path("a.EQN"), Path("b.ode"), ""), exOk);
    // The parameter k becomes C1 and the variable x becomes Y1 in the exported ODE text.
    EXPECT_NE(ReadBytes(dir / "b.ode").find("Y1' = -C1*Y1"), std::string::npos);
    // The build puts the template beside the test program; the working copy goes to the current
    // folder.
    EXPECT_EQ(ConvertFile(TExchangeMode::emExportDs, Path("a.EQN"), Path("c.ds"), ""), exOk);
    EXPECT_EQ(ConvertFile(TExchangeMode::emImportDs, Path("c.ds"), Path("d.EQN"), "T"), idOk);
    EXPECT_FALSE(fs::exists(fs::current_path() / DsWorkingCopyName));
    EXPECT_FALSE(TempLeft());
}

// The last step, replacing the target, fails: the old target stays byte for
// byte, the converter reports that it could not create its file, and no
// temporary file is left to be mistaken for anything.
TEST_F(Convert, AFailedReplaceKeepsTheOldTarget)
{
    // Each case sets one member of AtomicHooks to a function that returns false. The other members
    // stay empty.
    const struct {
        const char* fault;
        dovev::platform::testing::AtomicHooks hooks;
    } faults[] = {
        {"rename fails", {{}, {}, [] { return false; }}},
        {"flush fails", {{}, [] { return false; }, {}}},
    };
    const std::string source = Write("osc.ode", "x'=-x\n");
    const std::string system = Path("good.EQN");
    // Made before any hook is installed, so the export under the hooks has a readable source and
    // can fail only while writing.
    ASSERT_EQ(ConvertFile(TExchangeMode::emImportOde, source, system, "T"), ioOk);
    for (const auto& f : faults) {
        SCOPED_TRACE(f.fault);
        // Rewritten on each pass, so both faults start from the same old bytes.
        const std::string target = Write("osc.EQN", "old system");
        const std::string exported = Write("old.ode", "old export");
        {
            dovev::platform::testing::ScopedAtomicHooks hooks(f.hooks);
            // Import and export both go through the hooked atomic replacement. Each reports the
            // fault with its own mode's cannot-create code.
            EXPECT_EQ(ConvertFile(TExchangeMode::emImportOde, source, target, "T"), ioCannotCreate);
            EXPECT_EQ(ConvertFile(TExchangeMode::emExportOde, system, exported, ""),
                      exCannotCreate);
        }
        EXPECT_EQ(ReadBytes(target), "old system");
        EXPECT_EQ(ReadBytes(exported), "old export");
        EXPECT_FALSE(TempLeft());
    }
}

TEST(ExchangeTitle, ConvertsAsTheDialogDoes)
{
    EXPECT_EQ(ExchangeTitle("Осциллятор Ван дер Поля"), In866("Осциллятор Ван дер Поля"));
    EXPECT_EQ(ExchangeTitle("日本"), "??");
    std::string longTitle;
    for (int i = 0; i < 200; ++i)
        longTitle += "Я";
    // 300 ASCII letters are cut to the 255-byte limit.
    EXPECT_EQ(ExchangeTitle(longTitle).size(), 200u);  // one byte per letter
    EXPECT_EQ(ExchangeTitle(std::string(300, 'a')).size(), 255u);
}

// Each mode has its own table, so one number can give different text. Code 4 means an unknown
// error for ODE export but a missing template for DS export.
TEST(ExchangeMessage, EveryModeHasItsTable)
{
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emImportOde, 5), "Слишком много переменных");
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emImportOde, 2), "Неизвестная ошибка при импорте");
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emImportDs, 107),
              "Неверная структура исходного файла");
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emImportDs, 3), "Не удалось создать вых.файл");
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emExportOde, 4), "Неизвестная ошибка при экспорте");
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emExportDs, 4), "Не найден файл-шаблон");
    // The success text for DS export ends in a space.
    EXPECT_EQ(ExchangeMessage(TExchangeMode::emExportDs, 0), "Экспорт выполнен, создан файл ");
}

}  // namespace
