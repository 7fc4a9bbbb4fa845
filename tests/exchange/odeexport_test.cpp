/*
 * Checks that an equation-system record is turned into the ODE text format, byte for byte where a
 * reference file exists and line by line elsewhere. The OdeExport fixture writes a TDynSys to a
 * temporary EQN file, exports that file and returns the output. Each test builds its system with
 * OneEquation, changes a field or two and searches the output for an expected line. Expected text
 * is written with "\n" and passed through WithPlatformLineEnds, so the same strings also hold
 * where lines end in CRLF.
 */
#include "exchange/exchangemsgs.h"
#include "exchange/odeexport.h"
#include "exchange_testutil.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

std::string WithPlatformLineEnds(std::string text)
{
#ifdef _WIN32
    // After an insert at `at` the '\n' sits at at+1, so the search resumes at at+2. For "a\nb\n"
    // the first '\n' is at 1, the text becomes "a\r\nb\n", and the next search from 3 finds the
    // '\n' at 4.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
#endif
    return text;
}

class OdeExport : public TempDirTest {
protected:
    // The lines of the export of `sys`.
    std::string Export(const TDynSys& sys)
    {
        std::uint8_t code = 0;
        WriteEqnFile(Path("sys.EQN"), sys, code);
        EXPECT_EQ(code, wcOk);
        EXPECT_EQ(ExportOdeFile(Path("sys.EQN"), Path("out.ode")), exOk);
        return ReadBytes(dir / "out.ode");
    }

    // The system has X1 = 20 and c1 = 3. A test can then tell from "PARAM c1=3.00000000000000E+00"
    // whether the export declared c1.
    static TDynSys OneEquation(std::string_view eq)
    {
        TDynSys sys;
        sys.Title = "T";
        sys.EqCount = 1;
        sys.Eq[1] = eq;
        sys.X1 = 20;
        sys.C[1] = 3;
        return sys;
    }
};

TEST_F(OdeExport, WritesTheExactFile)
{
    fs::copy_file(fs::path(DOVEV_EXCHANGE_DATA) / "oscexport.EQN", dir / "osc.EQN");
    // Both names are given without an extension: the source is read as osc.EQN and the output
    // lands in osc.ODE.
    ASSERT_EQ(ExportOdeFile(Path("osc"), Path("osc")), exOk);  // both extensions by default
    EXPECT_EQ(ReadBytes(dir / "osc.ODE"),
              WithPlatformLineEnds(ReadBytes(fs::path(DOVEV_EXCHANGE_DATA) / "oscexport.ode")));
}

TEST(ExportNumbers, LongAndShortFormats)
{
    // The long form always has one digit before the point and fourteen after it, and an exponent
    // with a sign and at least two digits. 1e-100 needs three exponent digits.
    const std::pair<double, const char*> longCases[] = {
        {0.5, "5.00000000000000E-01"},     {0, "0.00000000000000E+00"},
        {-3, "-3.00000000000000E+00"},     {12.5, "1.25000000000000E+01"},
        {1e-100, "1.00000000000000E-100"}, {1.0 / 3, "3.33333333333333E-01"},
    };
    for (const auto& [value, text] : longCases)
        EXPECT_EQ(LongRealStr(value), text);
    // These cases round at the fifth decimal and drop trailing zeros. A value that rounds to zero
    // is written "0" with no sign, and 1e15 is written in plain digits rather than with an
    // exponent.
    const std::pair<double, const char*> shortCases[] = {
        {20, "20"},
        {0, "0"},
        {-3, "-3"},
        {12.5, "12.5"},
        {0.123456, "0.12346"},
        {1.000001, "1"},
        {-0.000001, "0"},
        {1e15, "1000000000000000"},
    };
    for (const auto& [value, text] : shortCases)
        EXPECT_EQ(ShortRealStr(value), text);
}

TEST_F(OdeExport, WritesTheIntervalInTheShortestFittingForm)
{
    struct IntervalCase {
        double x0, x1;
        const char* line;
    };
    // TOTAL is x1 - x0, so -10..2 gives 12. T0 is written only when x0 is not 0. Whole numbers
    // take the short form and fractions take the long form, so -3..12.5 gives TOTAL 15.5 in long
    // form and T0=-3 in short form.
    const IntervalCase cases[] = {
        {0, 50, "@TOTAL=50\n"},
        // TOTAL is the duration the format integrates for, from T0.
        {-10, 2, "@TOTAL=12,T0=-10\n"},
        {-3, 12.5, "@TOTAL=1.55000000000000E+01,T0=-3\n"},
        {0.25, 1, "@TOTAL=7.50000000000000E-01,T0=2.50000000000000E-01\n"},
    };
    for (const IntervalCase& c : cases) {
        TDynSys sys = OneEquation("1");
        sys.X0 = c.x0;
        sys.X1 = c.x1;
        // Each case removes the EQN file of the previous case before writing its own.
        fs::remove(dir / "sys.EQN");
        EXPECT_NE(Export(sys).find(WithPlatformLineEnds(c.line)), std::string::npos) << c.line;
    }
}

TEST_F(OdeExport, DeclaresOnlyUsedParametersAndRenamesX)
{
    struct UseCase {
        const char* eq;
        const char* expectedEq;
        bool declared;
    };
    // X is written as t and IF as if()then()else(). c1 is declared only when the equation uses it,
    // and c2 is never used, so it is never declared.
    const UseCase cases[] = {
        {"EXP(X)*C1", "Y1' = exp(t)*C1", true},
        {"-Y1", "Y1' = -Y1", false},
        {"IF(X>0,1,C1)", "Y1' = if(t>0)then(1)else(C1)", true},
    };
    for (const UseCase& c : cases) {
        fs::remove(dir / "sys.EQN");
        const std::string out = Export(OneEquation(c.eq));
        EXPECT_NE(out.find(c.expectedEq), std::string::npos) << c.eq;
        EXPECT_EQ(out.find("PARAM c1=3.00000000000000E+00") != std::string::npos, c.declared)
            << c.eq;
        EXPECT_EQ(out.find("PARAM c2"), std::string::npos) << c.eq;
    }
}

TEST_F(OdeExport, ReportsSourcesAndTargetsItCannotUse)
{
    EXPECT_EQ(ExportOdeFile(Path("missing.EQN"), Path("out.ode")), exCannotOpen);
    // A title followed by a count of 0 is refused as a bad source, and no output file is created.
    EXPECT_EQ(ExportOdeFile(Write("bad.EQN", "title\r\n0\r\n"), Path("out.ode")), exBadSource);
    EXPECT_FALSE(fs::exists(dir / "out.ode"));
    fs::copy_file(fs::path(DOVEV_EXCHANGE_DATA) / "oscexport.EQN", dir / "osc.EQN");
    EXPECT_EQ(ExportOdeFile(Path("osc.EQN"), Path("no/folder/out.ode")), exCannotCreate);
}

}  // namespace
