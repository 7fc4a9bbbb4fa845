/*
 * Tests ExportDsFile, which fills a .DS template with a system read from an .EQN file. The
 * fixture's SetUp writes a two-equation oscillator with WriteEqnFile and points TDsExportPaths at
 * the shipped template. ExportWith swaps in a small template written during the test. The tests
 * compare output against a stored expected file or look for known blocks in it. They check the
 * error codes, check that no file with the DsWorkingCopyName prefix stays behind, and import the
 * result with ImportDsFile to show it reads back as the same system.
 */
#include "exchange/dsexport.h"
#include "exchange/dsimport.h"
#include "exchange/exchangemsgs.h"
#include "exchange_testutil.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

// The equations use C1, C2 and X. C3 is set but unused, which lets the tests show that an unused
// parameter is not exported. Text fields are stored in the In866 code page.
TDynSys Oscillator()
{
    TDynSys sys;
    sys.Title = In866("Осциллятор");
    sys.EqCount = 2;
    sys.Eq[1] = "-C1*Y1+Y2";
    sys.Eq[2] = "Y1-C2*Y2*X";
    sys.X1 = 20;
    sys.Y0[1] = 1;
    sys.Y0[2] = 2;
    sys.C[1] = 0.5;
    sys.C[2] = 2;
    sys.C[3] = 7;
    sys.Notes[1] = In866("Затухающий осциллятор");
    return sys;
}

class DsExport : public TempDirTest {
protected:
    TDsExportPaths paths;

    void SetUp() override
    {
        TempDirTest::SetUp();
        // The first member of TDsExportPaths is the template path.
        paths = {DOVEV_TEMPLATE_DS};
        std::uint8_t code = 0;
        WriteEqnFile(Path("osc.EQN"), Oscillator(), code);
        // If the source system cannot be written, every test of the fixture stops here.
        ASSERT_EQ(code, wcOk);
    }

    // Writes templateText as template.ds, exports osc.EQN into out.ds and returns the bytes. A
    // failed export is recorded by the EXPECT without stopping the test.
    std::string ExportWith(std::string_view templateText)
    {
        paths.Template = Write("template.ds", templateText);
        EXPECT_EQ(ExportDsFile(Path("osc.EQN"), Path("out.ds"), paths), exOk);
        return ReadBytes(dir / "out.ds");
    }
};

TEST_F(DsExport, FillsTheTemplateExactly)
{
    paths.Template = (fs::path(DOVEV_EXCHANGE_DATA) / "template3.ds").string();
    // Both names lack an extension: "osc" is read as osc.EQN, and the output goes to out.DS, as
    // the ReadBytes below shows.
    ASSERT_EQ(ExportDsFile(Path("osc"), Path("out"), paths), exOk);  // both extensions by default
    EXPECT_EQ(ReadBytes(dir / "out.DS"),
              ReadBytes(fs::path(DOVEV_EXCHANGE_DATA) / "template3_out.ds"));
    // After success, the working copy is gone and the template itself still exists.
    EXPECT_TRUE(NamesStartingWith(dir, DsWorkingCopyName).empty());
    EXPECT_TRUE(fs::exists(paths.Template));
}

TEST_F(DsExport, TheShippedTemplateGivesTheExpectedBlocks)
{
    ASSERT_EQ(ExportDsFile(Path("osc.EQN"), Path("out.ds"), paths), exOk);
    const std::string out = ReadBytes(dir / "out.ds");
    // Names come out lower-case (c1, y1) while X stays upper-case. Numbers use fourteen fraction
    // digits and an exponent, so 0.5 becomes 5.00000000000000E-01. X1 = 20 becomes Max. X.
    for (const char* part :
         {"Version = 187\r\nIdentifier = ZT\r\n;\r\n[",
          "Definitions:\r\n-c1*y1+y2\r\ny1-c2*y2*X\r\n[",
          "Parameters = 2\r\nc1 = 5.00000000000000E-01\r\nc2 = 2.00000000000000E+00\r\n[",
          "Individual names:\r\ny1\r\ny2\r\nIndividual names(0):\r\ny1_0\r\ny2_0\r\n\r\n\r\n",
          "Min. X = -1.00000000000000E+00\r\nMax. X = 2.00000000000000E+01\r\n"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
    // C3 is absent because no equation refers to it.
    EXPECT_EQ(out.find("c3 ="), std::string::npos);
}

TEST_F(DsExport, AZeroParameterCountLeavesTheParametersAlone)
{
    // This template uses LF endings, and the output keeps them. Each line is rewritten without the
    // spaces around '=', and with a count of 0 the extra line "keep" is kept.
    const std::string out =
        ExportWith("[Type]\nSystem of ODEs=Yes\n[Parameters]\nParameters = 0\nkeep = 1\n");
    EXPECT_NE(out.find("[Parameters]\nParameters=0\nkeep=1\n"), std::string::npos) << out;
}

TEST_F(DsExport, MissingHeaderLinesLeaveTheirBlocks)
{
    // Without a "Definitions:" header, the equations block is left as it stands.
    const std::string out = ExportWith("[Equations]\nsomething\n[Variables]\nIndividual names:\n");
    EXPECT_NE(out.find("[Equations]\nsomething\n"), std::string::npos) << out;
    // A header at the end: nothing to remove, the new lines still follow it.
    EXPECT_NE(out.find("Individual names:\ny1\ny2\n"), std::string::npos) << out;
}

TEST_F(DsExport, ReportsWhatItCannotDo)
{
    // The bad source names Y5 in a system declared with one equation.
    EXPECT_EQ(ExportDsFile(Path("missing.EQN"), Path("out.ds"), paths), exCannotOpen);
    EXPECT_EQ(ExportDsFile(Write("bad.EQN", "t\r\n1\r\nY5\r\n"), Path("out.ds"), paths),
              exBadSource);
    // With no template, the call fails before anything is written, so no target exists afterwards.
    TDsExportPaths noTemplate{Path("none.ds")};
    EXPECT_EQ(ExportDsFile(Path("osc.EQN"), Path("out.ds"), noTemplate), exNoTemplate);
    EXPECT_FALSE(fs::exists(dir / "out.ds"));
    // The working copy goes beside the target: a folder that takes no file is the target's
    // problem, not a missing template.
    EXPECT_EQ(ExportDsFile(Path("osc.EQN"), Path("no/folder/out.ds"), paths), exCannotCreate);
    EXPECT_TRUE(NamesStartingWith(dir, DsWorkingCopyName).empty());  // not left after a failure
}

TEST_F(DsExport, ReadsBackAsTheSameSystem)
{
    ASSERT_EQ(ExportDsFile(Path("osc.EQN"), Path("out.ds"), paths), exOk);
    ASSERT_EQ(ImportDsFile(Path("out.ds"), Path("back.EQN"), "T"), idOk);
    TDynSys back;
    std::uint8_t code = 0;
    ReadEqnFile(Path("back.EQN"), back, code);
    ASSERT_EQ(code, rcOk);
    const TDynSys sys = Oscillator();
    // Parameters come back under lower-case c names, and y names come back as Y.
    EXPECT_EQ(back.Eq[1], "-c1*Y1+Y2");
    EXPECT_EQ(back.Eq[2], "Y1-c2*Y2*X");
    EXPECT_EQ(back.Y0, sys.Y0);
    EXPECT_EQ(back.C[1], 0.5);
    EXPECT_EQ(back.C[2], 2);
    EXPECT_EQ(back.C[3], 0);  // not used, not exported
    EXPECT_EQ(back.X0, sys.X0);
    EXPECT_EQ(back.X1, sys.X1);
    // The exported notes begin with the title, so on import it lands in Notes[3] and the original
    // first note in Notes[4]. Import fills Notes[1] and Notes[2] itself.
    EXPECT_EQ(back.Notes[3], sys.Title);
    EXPECT_EQ(back.Notes[4], sys.Notes[1]);
}

}  // namespace
