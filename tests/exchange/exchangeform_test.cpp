/*
 * Checks the rules behind the exchange window that need no widgets. It covers the texts, chooser
 * filters and focus that ModeInfo gives each mode, and the folder a file chooser opens in and the
 * folder that is remembered. It also covers the target name proposed from a chosen or typed
 * source, and the order in which CheckExchangeEntries and CheckBatchEntries refuse entries. Tests
 * that need real files derive from TempDirTest, so names such as "gone" or "none.ode" never exist
 * in their fresh folder. Each case table is walked under SCOPED_TRACE or a streamed label, so a
 * failure names its case.
 */
#include "exchange/exchangeform.h"
#include "exchange_testutil.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

// Short aliases for the four modes keep every case table at one row per case.
constexpr TExchangeMode ImportOde = TExchangeMode::emImportOde;
constexpr TExchangeMode ExportOde = TExchangeMode::emExportOde;
constexpr TExchangeMode ImportDs = TExchangeMode::emImportDs;
constexpr TExchangeMode ExportDs = TExchangeMode::emExportDs;

TEST(ExchangeModes, EachModeHasItsTextsFiltersAndStates)
{
    // One row per mode. titleEnabled is also the expected IsImportMode, because only the imports
    // take a title.
    const struct {
        TExchangeMode mode;
        const char* caption;
        const char* sourceLabel;
        bool titleEnabled;
        const char* sourceFilter;
        const char* sourceExt;
        const char* targetFilter;
        const char* targetExt;
        bool viewable;
        bool sourceFocus;
        const char* urlPart;
    } modes[] = {
        {ImportOde, "Импорт из файла ODE", "Имя исходного файла .ODE", true,
         "Файлы ODE *.ODE|*.ODE| Все файлы *.*|*.*", "ODE",
         "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*", "EQN", true, false, "xppodes"},
        {ExportOde, "Экспорт в файл ODE", "Имя исходного файла .EQN", false,
         "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*", "EQN",
         "Файлы ODE *.ODE|*.ODE|Все файлы *.*|*.*", "ODE", false, true, "xppodes"},
        {ImportDs, "Импорт из файла Dynamics Solver", "Имя исходного файла .DS", true,
         "Файлы Dynamics Solver *.DS|*.DS| Все файлы *.*|*.*", "DS",
         "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*", "EQN", true, false, "ds.html"},
        {ExportDs, "Экспорт в файл Dynamics Solver", "Имя исходного файла .EQN", false,
         "Динамическая система *.EQN|*.EQN|Все файлы *.*|*.*", "EQN",
         "Файлы Dynamics Solver*.DS|*.DS|Все файлы *.*|*.*", "DS", false, true, "ds.html"},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.caption);
        const TExchangeModeInfo& info = ModeInfo(m.mode);
        EXPECT_EQ(info.Caption, m.caption);
        EXPECT_EQ(info.SourceLabel, m.sourceLabel);
        EXPECT_EQ(info.TitleEnabled, m.titleEnabled);
        EXPECT_EQ(IsImportMode(m.mode), m.titleEnabled);
        // ChooserFilter and ChooserDefaultExt are both read from the same filter value. The
        // target's default extension must also equal TargetExt, which names the proposed targets.
        EXPECT_EQ(ChooserFilter(info.SourceFilter), m.sourceFilter);
        EXPECT_EQ(ChooserDefaultExt(info.SourceFilter), m.sourceExt);
        EXPECT_EQ(ChooserFilter(info.TargetFilter), m.targetFilter);
        EXPECT_EQ(ChooserDefaultExt(info.TargetFilter), m.targetExt);
        EXPECT_EQ(ChooserDefaultExt(info.TargetFilter), TargetExt(m.mode));
        // A non-empty ViewHint marks exactly the viewable modes. ViewButtonVisible also needs a
        // source name that is not blank, so "  " hides the button in every mode.
        EXPECT_EQ(!info.ViewHint.empty(), m.viewable);
        EXPECT_EQ(ViewButtonVisible(m.mode, "a.ode"), m.viewable);
        EXPECT_FALSE(ViewButtonVisible(m.mode, "  "));
        EXPECT_EQ(info.SourceGetsFocus, m.sourceFocus);
        // Only a fragment of the link is compared, so the rest of the URL may change freely.
        EXPECT_NE(info.LinkUrl.find(m.urlPart), std::string_view::npos);
    }
}

class ExchangeFolders : public TempDirTest {};

TEST_F(ExchangeFolders, ChoosersOpenInTheRememberedFolderWhileItExists)
{
    // The catalogue folder is only a fallback and is never checked for existence; it comes back
    // exactly as given.
    const std::string catalogue = "/catalogue/sub/";
    // The remembered folder is trimmed and used while it exists. A blank entry or a folder that
    // has vanished falls back to the catalogue folder.
    EXPECT_EQ(ChooserFolder(dir.string(), catalogue), dir.string());
    EXPECT_EQ(ChooserFolder("  " + dir.string() + " ", catalogue), dir.string());
    EXPECT_EQ(ChooserFolder("", catalogue), catalogue);
    EXPECT_EQ(ChooserFolder("   ", catalogue), catalogue);
    EXPECT_EQ(ChooserFolder(Path("gone"), catalogue), catalogue);

    // FolderToRemember trims the name and keeps the trailing separator. A bare file name has no
    // folder, so an empty string is remembered.
    EXPECT_EQ(FolderToRemember("/d/a/x.ode"), "/d/a/");
    EXPECT_EQ(FolderToRemember(" /d/a/x.ode "), "/d/a/");
    EXPECT_EQ(FolderToRemember("x.ode"), "");
    EXPECT_EQ(FolderToRemember("   "), "");
}

TEST_F(ExchangeFolders, TheChooserProposesATargetNamedAfterTheSource)
{
    // root is passed as the catalogue folder, which receives the proposal whenever the remembered
    // folder is empty or gone.
    const std::string root = "/root/";
    const struct {
        TExchangeMode mode;
        const char* chosen;
        std::string remembered;
        std::string expected;
    } cases[] = {
        {ImportOde, "/work/osc.ode", "", root + "osc.EQN"},
        {ImportOde, "/work/A.B.ODE", "", root + "A.EQN"},
        {ImportOde, "/work/A.B.C.ODE", "", root + "A.B.EQN"},
        {ImportOde, "/work/plain", "", root + "plain.EQN"},
        {ImportDs, "/work/osc.ds", Path("gone"), root + "osc.EQN"},
        {ImportDs, "/work/osc.ds", dir.string(), Path("osc.EQN")},
        {ExportOde, "/cat/lorenz.EQN", dir.string() + "/", Path("lorenz.ODE")},
        {ExportDs, "/cat/lorenz.EQN", "", root + "lorenz.DS"},
    };
    // The chooser proposal drops one more dotted part than the source-box proposal. "A.B.ODE"
    // becomes "A.EQN" here, "A.B.C.ODE" becomes "A.B.EQN", and a name without a dot just gains the
    // extension. The folder is the remembered one when it exists, with or without a trailing
    // separator, and otherwise root.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(ProposeTargetFromChooser(c.mode, c.chosen, c.remembered, root), c.expected);
    }
}

// Leaving the source box proposes a target beside the source and replaces only the last dotted
// part. "A.B.ODE" becomes "A.B.EQN", a dot in a folder name ("/dir.old/osc") is not taken as an
// extension, and a bare name stays bare.
TEST(ExchangeProposals, LeavingTheSourceBoxProposesATargetBesideTheSource)
{
    const struct {
        TExchangeMode mode;
        const char* source;
        const char* expected;
    } cases[] = {
        {ImportOde, "/work/osc.ode", "/work/osc.EQN"},
        {ImportOde, "/work/A.B.ODE", "/work/A.B.EQN"},
        {ImportDs, "/dir.old/osc", "/dir.old/osc.EQN"},
        {ExportOde, "lorenz.EQN", "lorenz.ODE"},
        {ExportDs, "/cat/lorenz.EQN", "/cat/lorenz.DS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposeTargetFromSource(c.mode, c.source), c.expected) << c.source;
}

class ExchangeChecks : public TempDirTest {};

TEST_F(ExchangeChecks, TheFirstFailingCheckGivesItsMessage)
{
    // source and existing are real files; fresh names a file that is never made.
    const std::string source = Write("osc.ode", "x'=-x\n");
    const std::string existing = Write("osc.EQN", "old");
    const std::string fresh = Path("new.EQN");
    // Each row shows one check winning over the checks after it. A blank source is reported before
    // the empty target, and a folder fails as a missing source. Entries are trimmed, so a source
    // padded with blanks still passes. A title of blanks counts as given, exports skip the title
    // check, and an existing target raises no error but sets AskOverwrite.
    const struct {
        const char* what;
        TExchangeMode mode;
        std::string source, target, title;
        std::string_view error;
        bool ask;
    } cases[] = {
        {"no source before no target", ImportOde, "  ", "", "", NoSourceText, false},
        {"missing source", ImportOde, Path("none.ode"), "", "", SourceNotFoundText, false},
        {"a folder is no source", ImportOde, dir.string(), fresh, "T", SourceNotFoundText, false},
        {"no target", ImportOde, " " + source + " ", " ", "T", NoTargetText, false},
        {"no title in an import", ImportDs, source, fresh, "", NoTitleText, false},
        {"blanks are a title", ImportOde, source, fresh, " ", {}, false},
        {"exports need no title", ExportOde, source, fresh, "", {}, false},
        {"existing target", ExportDs, source, " " + existing, "", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TOkVerdict verdict = CheckExchangeEntries(c.mode, c.source, c.target, c.title);
        EXPECT_EQ(verdict.Error, c.error);
        EXPECT_EQ(verdict.AskOverwrite, c.ask);
    }
}

// The batch checks run in this order: an empty list, then any member that is missing, then a blank
// target, then a target that is absent or is a file rather than a folder.
TEST_F(ExchangeChecks, SeveralSourcesNeedAnExistingFolder)
{
    const std::vector<std::string> sources{Write("a.ode", "x'=1\n"), Write("b.ode", "x'=2\n")};
    fs::create_directory(dir / "out");
    const std::string out = Path("out");
    EXPECT_EQ(CheckBatchEntries(ImportOde, {}, out).Error, NoSourceText);
    EXPECT_EQ(CheckBatchEntries(ImportOde, {sources[0], Path("c.ode")}, out).Error,
              SourceNotFoundText);
    EXPECT_EQ(CheckBatchEntries(ImportOde, sources, " ").Error, NoTargetText);
    EXPECT_EQ(CheckBatchEntries(ImportOde, sources, Path("none")).Error, NoTargetFolderText);
    EXPECT_EQ(CheckBatchEntries(ImportOde, sources, sources[0]).Error, NoTargetFolderText);

    TOkVerdict verdict = CheckBatchEntries(ImportOde, sources, out);
    EXPECT_TRUE(verdict.Error.empty());
    EXPECT_FALSE(verdict.AskOverwrite);
    // The overwrite question depends on the names the sources map to. "b.ode" becomes "b.EQN" in
    // the target folder, so once that one file exists the verdict asks.
    WriteBytes(dir / "out" / "b.EQN", "old");
    verdict = CheckBatchEntries(ImportOde, sources, out);
    EXPECT_TRUE(verdict.Error.empty());
    EXPECT_TRUE(verdict.AskOverwrite);
}

// ReadFirstLine decodes the line stored in code page 866 to UTF-8 and drops the CR LF. An empty
// file, a missing file and a blank name all give an empty string.
TEST_F(ExchangeChecks, TheFirstLineOfASystemIsItsTitleInUtf8)
{
    EXPECT_EQ(ReadFirstLine(Write("a.EQN", In866("Осциллятор") + "\r\n1\r\n")), "Осциллятор");
    EXPECT_EQ(ReadFirstLine(Write("b.EQN", "")), "");
    EXPECT_EQ(ReadFirstLine(Path("none.EQN")), "");
    EXPECT_EQ(ReadFirstLine("  "), "");
}

}  // namespace
