/*
 * Tests ImportDsFile, which turns a .DS text file into an .EQN system. DsParts builds a complete
 * two-equation source from sections that a test can replace. The DsImport fixture writes that
 * source as src.ds, imports it into out.EQN with a title and reads the written file back with
 * ReadEqnBytes, so each test checks both the returned code and the stored system. The cases cover
 * how dependent, individual, independent and parameter names become Y, X and c names. They also
 * cover the rejection codes, the choice of the X interval, notes and title, and input built to be
 * hostile.
 */
#include <vector>

#include "exchange/dsimport.h"
#include "exchange/exchangemsgs.h"
#include "exchange_testutil.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

// The parts of a .DS file that the tests change; the rest is a sound system
// of two equations.
struct DsParts {
    // The type must say exactly "Yes", since the lower-case case below is rejected, and it must
    // give an order.
    std::string type = "System of ODEs = Yes\nSingle ODE = No\nMap = No\nDimension/Order = 2\n";
    std::string variables = "Independent variable = t\nDependent variable(s) = u\n";
    // The vector variable u and the independent variable t become Y1, Y2 and X in the imported
    // equations.
    std::string equations = "Definitions:\nu[2]\n-u[1]*t\n";
    std::string parameters = "Parameters = 0\n";
    std::string initial = "Dependent variable(s):\n1\n0\n";
    std::string range = "First value = 0\nLast value = 10\n";
    std::string notes;

    std::string Text() const
    {
        // The sections are joined with LF endings under a Version line and a ";" line. The notes
        // section comes last and may be empty.
        return "Version = 187\n;\n[Type]\n" + type + "[Variables]\n" + variables + "[Equations]\n" +
               equations + "[Parameters]\n" + parameters + "[Initial values]\n" + initial +
               "[Range]\n" + range + "[Notes]\n" + notes;
    }
};

struct DsImported {
    // Stays at -1 only until the import sets it.
    int code = -1;
    TDynSys sys;
};

class DsImport : public TempDirTest {
protected:
    DsImported Import(const DsParts& parts, std::string_view title = "T")
    {
        return ImportText(parts.Text(), title);
    }

    DsImported ImportText(std::string_view text, std::string_view title = "T")
    {
        DsImported r;
        r.code = ImportDsFile(Write("src.ds", text), Path("out.EQN"), title);
        // The result is read back even when the import failed, so failing cases see whatever
        // out.EQN holds.
        ReadEqnBytes(ReadBytes(dir / "out.EQN"), r.sys);
        return r;
    }

    static std::vector<std::string> Equations(const TDynSys& sys)
    {
        std::vector<std::string> eqs;
        // Equations are numbered from 1 to EqCount.
        for (std::size_t k = 1; k <= sys.EqCount; ++k)
            eqs.push_back(sys.Eq[k].str());
        return eqs;
    }
};

TEST_F(DsImport, ReadsASystemWithVectorNames)
{
    // The default parts give u[2] as Y2 and -u[1]*t as -Y1*X, and Last value 10 becomes X1.
    const DsImported r = Import(DsParts{});
    ASSERT_EQ(r.code, idOk);
    EXPECT_EQ(Equations(r.sys), (std::vector<std::string>{"Y2", "-Y1*X"}));
    EXPECT_EQ(r.sys.Y0[1], 1);
    EXPECT_EQ(r.sys.X1, 10);
}

TEST_F(DsImport, NamesEverySourceName)
{
    struct NameCase {
        const char* label;
        DsParts parts;
        std::vector<std::string> expected;
    };
    DsParts single;
    // For a single ODE of order 2, x is Y1 and x[1] is Y2.
    single.type = "System of ODEs=No\nSingle ODE=Yes\nDimension/Order=2\n";
    single.variables = "Independent variable=t\nDependent variable(s)=x\n";
    single.equations = "Definitions:\n-x-0.1*x[1]\n";
    DsParts individual;
    individual.variables =
        "Independent variable=t\nDependent variable(s)=\nIndividual names:\np\nq\n";
    individual.equations = "Definitions:\nq\n-p\n";
    DsParts quoted = individual;
    // The surrounding quotes and the trailing backslash-n are both removed from the equation text.
    quoted.equations = "Definitions:\n\"q*t\"\n-p\\n\n";
    DsParts params = individual;
    params.parameters = "Parameters = 2\nk = 0.5\nm = 2\n";
    params.equations = "Definitions:\nk*q\n-m*p\n";
    DsParts capture = individual;  // an individual name that is also the catalogue's X
    // The individual name X becomes Y1 while t becomes X. The expected "Y2*X" and "-Y1" show that
    // the two renamings happen at once: applied one after the other, they would give Y2*Y1.
    capture.variables = "Independent variable=t\nDependent variable(s)=\nIndividual names:\nX\nq\n";
    capture.equations = "Definitions:\nq*t\n-X\n";
    const NameCase cases[] = {
        {"single ODE", single, {"Y2", "-Y1-0.1*Y2"}},
        {"individual names", individual, {"Y2", "-Y1"}},
        {"quotes and \\n", quoted, {"Y2*X", "-Y1"}},
        {"parameters", params, {"c1*Y2", "-c2*Y1"}},
        {"renamed at once", capture, {"Y2*X", "-Y1"}},
    };
    for (const NameCase& c : cases) {
        const DsImported r = Import(c.parts);
        EXPECT_EQ(r.code, idOk) << c.label;
        EXPECT_EQ(Equations(r.sys), c.expected) << c.label;
    }
}

TEST_F(DsImport, RefusesWhatItCannotTake)
{
    struct CodeCase {
        const char* label;
        DsParts parts;
        int expected;
    };
    // Starts from the sound default parts and applies a single change.
    auto with = [](auto change) {
        DsParts parts;
        change(parts);
        return parts;
    };
    // After each rejection, the loop below checks that no target was written. A parameter count of
    // INT_MAX with one line is reported as a short block.
    const CodeCase cases[] = {
        {"map", with([](DsParts& p) {
             p.type = "System of ODEs=No\nSingle ODE=No\nMap=Yes\nDimension/Order=2\n";
         }),
         idBadType},
        {"lower-case yes",
         with([](DsParts& p) { p.type = "System of ODEs=yes\nDimension/Order=2\n"; }), idBadType},
        {"order 26", with([](DsParts& p) { p.type = "System of ODEs=Yes\nDimension/Order=26\n"; }),
         idBadOrder},
        {"order missing", with([](DsParts& p) { p.type = "System of ODEs=Yes\n"; }), idBadOrder},
        {"no system key", with([](DsParts& p) { p.type = "Single ODE=Yes\nDimension/Order=2\n"; }),
         idNotDsFile},
        {"no independent", with([](DsParts& p) { p.variables = "Dependent variable(s)=u\n"; }),
         idBadIndependent},
        {"blank name", with([](DsParts& p) {
             p.variables = "Independent variable=t\nIndividual names:\np\n\"\"\n";
         }),
         idBadVariableName},
        {"short names",
         with([](DsParts& p) { p.variables = "Independent variable=t\nIndividual names:\np\n"; }),
         idShortBlock},
        {"short equations", with([](DsParts& p) { p.equations = "Definitions:\nu[2]\n"; }),
         idShortBlock},
        {"short parameters", with([](DsParts& p) { p.parameters = "Parameters=3\na=1\n"; }),
         idShortBlock},
        {"short initial values",
         with([](DsParts& p) { p.initial = "Dependent variable(s):\n1\n"; }), idShortBlock},
        {"huge parameter count",
         with([](DsParts& p) { p.parameters = "Parameters=2147483647\na=1\n"; }), idShortBlock},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(Import(c.parts).code, c.expected) << c.label;
        EXPECT_FALSE(fs::exists(dir / "out.EQN")) << c.label;
    }
    // A missing source gives idCannotOpen. A target in a missing folder gives idCannotCreate.
    EXPECT_EQ(ImportDsFile(Path("missing.ds"), Path("out.EQN"), "T"), idCannotOpen);
    EXPECT_EQ(ImportDsFile(Write("src.ds", DsParts{}.Text()), Path("no/folder/out.EQN"), "T"),
              idCannotCreate);
}

TEST_F(DsImport, ChoosesTheInterval)
{
    struct RangeCase {
        const char* range;
        double x0, x1;
    };
    // Each pair is checked against both X0 and X1. Values that cannot be read as numbers give 0
    // and 20.
    const RangeCase cases[] = {
        {"First value=2\nLast value=5\n", 2, 5},     {"First value=2\nLast value=0\n", 2, 22},
        {"First value=1\nLast value=1001\n", 1, 21}, {"Last value=-1000\n", 0, -1000},
        {"First value=x\nLast value=y\n", 0, 20},
    };
    for (const RangeCase& c : cases) {
        DsParts parts;
        parts.range = c.range;
        const DsImported r = Import(parts);
        ASSERT_EQ(r.code, idOk) << c.range;
        EXPECT_EQ(r.sys.X0, c.x0) << c.range;
        EXPECT_EQ(r.sys.X1, c.x1) << c.range;
    }
}

TEST_F(DsImport, KeepsParametersBeyondThe30thByName)
{
    DsParts parts;
    // Only 30 C slots exist, so p1 to p30 become c1 to c30 while p31 and p32 keep their names in
    // the equations.
    parts.parameters = "Parameters = 32\n";
    for (int k = 1; k <= 32; ++k)
        parts.parameters += "p" + std::to_string(k) + " = " + std::to_string(k) + "\n";
    parts.equations = "Definitions:\np1*u[2]\np31+p32*p30\n";
    const DsImported r = Import(parts);
    ASSERT_EQ(r.code, idOk);
    EXPECT_EQ(Equations(r.sys), (std::vector<std::string>{"c1*Y2", "p31+p32*c30"}));
    EXPECT_EQ(r.sys.C[30], 30);
    // Each entry "c11=p11," takes 8 characters, so the ten entries c11 to c20 make exactly 80.
    EXPECT_EQ(r.sys.Notes[3].size(), 80u);  // c11 ... c20 fill the line exactly
    EXPECT_TRUE(r.sys.Notes[4].str().ends_with("c30=p30,")) << r.sys.Notes[4].str();
    EXPECT_EQ(r.sys.Notes[5], "p31=p31,p32=p32");
}

TEST_F(DsImport, ARepeatedParameterNameKeepsItsOwnValue)
{
    DsParts parts;
    parts.parameters = "Parameters = 3\nA = 1\nA = 2\nB = 3\n";
    parts.equations = "Definitions:\nA*u[2]\nB\n";
    const DsImported r = Import(parts);
    ASSERT_EQ(r.code, idOk);
    EXPECT_EQ(Equations(r.sys), (std::vector<std::string>{"c1*Y2", "c2"}));
    // The second "A" gives the value of A's only slot, c1, so B takes c2.
    EXPECT_EQ(r.sys.C[1], 2);
    EXPECT_EQ(r.sys.C[2], 3);
}

TEST_F(DsImport, WritesNotesAndTitle)
{
    DsParts parts;
    parts.parameters = "Parameters = 1\nk = 2\n";
    // The notes are given in the 1251 code page and stored in the In866 code page. The blank line
    // is dropped, and spaces around '=' and at both ends are trimmed. The 100-character title is
    // cut to 80.
    parts.notes = In1251("Первая строка") + "\n\n  second = line  \nlast line\n";
    const std::string title(100, 'T');
    const DsImported r = Import(parts, title);
    ASSERT_EQ(r.code, idOk);
    EXPECT_EQ(r.sys.Title, title.substr(0, 80));
    // Notes[1] names the source file and Notes[2] maps parameters to c names. The DS notes start
    // at Notes[3].
    EXPECT_EQ(r.sys.Notes[1], In866("Импортировано из: ") + "src.ds");
    EXPECT_EQ(r.sys.Notes[2], In866("Параметры: ") + "c1=k");
    EXPECT_EQ(r.sys.Notes[3], In866("Первая строка"));
    EXPECT_EQ(r.sys.Notes[4], "second=line");
    EXPECT_EQ(r.sys.Notes[5], "last line");  // the last line is a note too
    EXPECT_TRUE(r.sys.Notes[6].empty());

    std::string many;
    for (int k = 1; k <= 15; ++k)
        many += "note " + std::to_string(k) + "\n";
    parts.notes = many;
    const DsImported full = Import(parts);
    // The first note goes to Notes[3], so Notes[10] holds note 8.
    EXPECT_EQ(full.sys.Notes[10], "note 8");
}

TEST_F(DsImport, ReplacesAnExistingTarget)
{
    Write("out.EQN", "old");
    // The target "out" is given the .EQN extension, and the old file under that name is replaced.
    EXPECT_EQ(ImportDsFile(Write("src.ds", DsParts{}.Text()), Path("out"), "T"), idOk);
    EXPECT_NE(ReadBytes(dir / "out.EQN"), "old");
}

TEST_F(DsImport, SurvivesHostileInput)
{
    std::string binary;
    // The fixed seed makes the 100000 random bytes the same on every run.
    std::mt19937 random(11);
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>(random());
    DsParts hugeLine;
    // One line of 1 MiB and a nesting of 10000 parentheses.
    hugeLine.equations = "Definitions:\n" + std::string(1 << 20, 'u') + "\n-u[1]\n";
    DsParts nested;
    nested.equations =
        "Definitions:\n" + std::string(10000, '(') + "u[1]" + std::string(10000, ')') + "\nu[2]\n";
    for (const std::string& text :
         {binary, hugeLine.Text(), nested.Text(), std::string(), std::string("[Type]\n")}) {
        const DsImported r = ImportText(text);
        // Any input must give a known code, and the first equation never goes over 255 bytes.
        EXPECT_TRUE(r.code == idOk || (r.code >= idCannotOpen && r.code <= idTextTooLong))
            << r.code;
        EXPECT_LE(r.sys.Eq[1].size(), 255u);
    }
}

}  // namespace
