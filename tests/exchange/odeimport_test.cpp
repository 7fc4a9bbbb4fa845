/*
 * Checks that ODE-format text is read into the equation-system record. The OdeImport fixture
 * writes the source to a temporary file and imports it into out.EQN under a title. It then reads
 * the written bytes back through ReadEqnBytes, so a test can check the return code, the exact file
 * and the parsed equations, initial values, interval, parameters and notes together. Equations and
 * NoteLines are shortcuts over that parsed record. GetOptValue and the function table are tested
 * directly, without a file. Most tests are tables of source text and expected values, and each
 * failure is labelled with its source.
 */
#include <set>
#include <vector>

#include "exchange/exchangemsgs.h"
#include "exchange/odeimport.h"
#include "exchange_testutil.h"
#include "localisation/translate.h"
#include "sysdesc/dynsys.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

// Holds one import: the code returned by ImportOdeFile, the raw bytes of out.EQN, and the record
// parsed from those bytes.
struct Imported {
    int code = -1;
    std::string bytes;
    TDynSys sys;
};

class OdeImport : public TempDirTest {
protected:
    Imported Import(std::string_view source, std::string_view title = "T",
                    std::string_view name = "src.ode")
    {
        Imported r;
        r.code = ImportOdeFile(Write(name, source), Path("out.EQN"), title);
        r.bytes = ReadBytes(dir / "out.EQN");
        ReadEqnBytes(r.bytes, r.sys);  // fills the record; its own check is not the point here
        return r;
    }

    std::vector<std::string> Equations(std::string_view source)
    {
        const Imported r = Import(source);
        EXPECT_EQ(r.code, ioOk) << source;
        std::vector<std::string> eqs;
        // Equations are stored from index 1 to EqCount.
        for (std::size_t k = 1; k <= r.sys.EqCount; ++k)
            eqs.push_back(r.sys.Eq[k].str());
        return eqs;
    }

    std::vector<std::string> NoteLines(const Imported& r)
    {
        std::vector<std::string> notes;
        // Empty note slots are skipped. In the tests below, entry 0 names the source file and
        // entry 1 lists the variables.
        for (const Str255& note : r.sys.Notes)
            if (!note.empty())
                notes.push_back(note.str());
        return notes;
    }
};

TEST_F(OdeImport, WritesTheExactTargetFile)
{
    const std::string source = ReadBytes(fs::path(DOVEV_EXCHANGE_DATA) / "osc.ode");
    const Imported r = Import(source, In866("Осциллятор"), "osc.ode");
    ASSERT_EQ(r.code, ioOk);
    EXPECT_EQ(r.bytes, ReadBytes(fs::path(DOVEV_EXCHANGE_DATA) / "osc.EQN"));
    EXPECT_EQ(r.sys.X0, 1);
    // X0 is the file's T0 and X1 is T0 plus TOTAL, here 1 + 50.
    EXPECT_EQ(r.sys.X1, 51);  // TOTAL is a duration from T0
}

struct EquationCase {
    const char* source;
    std::vector<std::string> expected;
};

TEST_F(OdeImport, ExpandsDefinitionsAndNamesVariables)
{
    // Variables are numbered Y1, Y2… in the order their derivatives appear. A call is replaced by
    // its body with the arguments filled in. The body is bracketed when it stands inside a larger
    // expression and left bare when it is the whole equation or the only argument. Definitions
    // that are never called, aux lines and # comments add nothing, which is why the commented-out
    // a stays as the name A. Two derivatives of the same variable become two equations.
    const EquationCase cases[] = {
        {"f(u,v)=u*v+1\nz'=2*f(z,3)\n", {"2*(Y1*3+1)"}},
        {"f(u,v)=u*v+1\nz'=f(z,3)\n", {"Y1*3+1"}},
        {"f(u,v)=u*v+1\nz'=sin(f(z,3))\n", {"SIN(Y1*3+1)"}},
        {"f(u,v)=u*v\nz'=f(z,z)\n", {"Y1*Y1"}},
        // Arguments are whole expressions, bracketed where they need it.
        {"f(u,v)=u+v\nx'=f(sin(x),1)\n", {"SIN(Y1)+1"}},
        {"f(u)=u*2\nx'=f(x+1)-f(g(x,-1))\ng(a,b)=a*b\n", {"((Y1+1)*2)-((Y1*(-1))*2)"}},
        {"w=x+y\nx'=w*2\ny'=0\n", {"(Y1+Y2)*2", "0"}},
        {"w=x*y\nx'=w*2\ny'=0\n", {"(Y1*Y2)*2", "0"}},
        {"w=sin(x)\nx'=w*2\n", {"SIN(Y1)*2"}},
        {"n(a)=a+1\nx'=sin(x)\n", {"SIN(Y1)"}},
        // Arguments are bound all at once: u and v are swapped, not merged.
        {"f(u,v)=u-v\nu'=f(v,u)\nv'=0\n", {"Y2-Y1", "0"}},
        // A variable named like another's catalogue name is renamed once.
        {"y2'=y1\ny1'=-y2\n", {"Y2", "-Y1"}},
        // Definitions are expanded whichever comes first in the file.
        {"g(a)=h(a)*2\nh(b)=b+1\nx'=g(x)\n", {"(Y1+1)*2"}},
        {"h(b)=b+1\ng(a)=h(a)*2\nx'=g(x)\n", {"(Y1+1)*2"}},
        {"lam=1-r^2\nr=sqrt(x^2)\nx'=lam*x\n", {"(1-SQRT(Y1^2)^2)*Y1"}},
        {"x'=1\nx'=2\n", {"1", "2"}},
        {"aux q=x*y\n# a=1\nx'=a\n", {"A"}},
    };
    for (const EquationCase& c : cases)
        EXPECT_EQ(Equations(c.source), c.expected) << c.source;
}

TEST_F(OdeImport, SetsValuesFromDeclarationsAndOptions)
{
    struct ValueCase {
        const char* source;
        double x0, x1, y0;
        double c1;
    };
    // Defaults are an interval of 0 to 20 with Y0 and c1 at 0. Of two par values for k, the later
    // one wins. Of two @ lines, the values of the first are kept. An indented @ is not an options
    // line. "xt0=5" sets X0, so a key is found even inside a longer word.
    const ValueCase cases[] = {
        {"x'=-x\n", 0, 20, 0, 0},
        {"x'=-x\nx(0)=3\n", 0, 20, 3, 0},
        {"x'=-x*k\ninit x=4\npar k=1.5\n", 0, 20, 4, 1.5},
        {"x'=-x*k\npar k=1, k=2\n", 0, 20, 0, 2},
        {"x'=-x\n@ total=50, t0=1\n@ total=70, t0=5\n", 1, 51, 0, 0},
        {"x'=-x\n  @ t0=2\n", 0, 20, 0, 0},  // not an options line
        {"x'=-x\n@ xt0=5\n", 5, 25, 0, 0},
    };
    for (const ValueCase& c : cases) {
        const Imported r = Import(c.source);
        ASSERT_EQ(r.code, ioOk) << c.source;
        EXPECT_EQ(r.sys.X0, c.x0) << c.source;
        EXPECT_EQ(r.sys.X1, c.x1) << c.source;
        EXPECT_EQ(r.sys.Y0[1], c.y0) << c.source;
        EXPECT_EQ(r.sys.C[1], c.c1) << c.source;
    }
}

// Lines starting with # or " are ignored. The 40 commented-out definitions therefore do not count
// against the 30-function limit, and total=100 in the quoted line leaves X1 at 20. The call g(x)
// expands with the parameter a as c1, giving "(c1*Y1)".
TEST_F(OdeImport, CommentLinesSayNothing)
{
    // A comment that looks like a derivative, commented-out definitions past
    // the limit of 30 and a tutorial line that holds options.
    std::string source = "# Lotka-Volterra, don't use y'=1 here\n"
                         "  # x'=2 is the old form\n"
                         "\" {total=100,a=2} Integrate again\n";
    for (int k = 1; k <= 40; ++k)
        source += "#f" + std::to_string(k) + "(u)=u*" + std::to_string(k) + "\n";
    source += "g(u)=a*u\n"
              "x'=g(x)-x*y\n"
              "y'=x*y-y\n"
              "par a=1.5\n"
              "done\n";
    const Imported r = Import(source);
    ASSERT_EQ(r.code, ioOk);
    ASSERT_EQ(r.sys.EqCount, 2);
    EXPECT_EQ(r.sys.Eq[1], "(c1*Y1)-Y1*Y2");
    EXPECT_EQ(r.sys.Eq[2], "Y1*Y2-Y2");
    EXPECT_EQ(r.sys.X1, 20);
    EXPECT_EQ(NoteLines(r)[1], In866(" Переменные: Y1=X,Y2=Y"));
}

TEST_F(OdeImport, KeepsInitialValuesGivenBeforeTheirVariables)
{
    struct InitCase {
        const char* source;
        std::vector<double> y0;
    };
    // An init given before its variable's derivative still applies. When a value is given twice,
    // the later one wins. A name that is not a variable is skipped, and the import still succeeds.
    const InitCase cases[] = {
        {"init x=1,y=2\nx'=y\ny'=-x\n", {1, 2}},
        {"x(0)=0.5\ny(0)=-1\nx'=y\ny'=-x\n", {0.5, -1}},
        // The last value given wins, wherever it stands.
        {"init x=1\nx'=y\ny'=-x\nx(0)=3\n", {3, 0}},
        {"init x=1, q=5\nx'=-x\n", {1}},  // q is no variable: skipped
    };
    for (const InitCase& c : cases) {
        const Imported r = Import(c.source);
        ASSERT_EQ(r.code, ioOk) << c.source;
        ASSERT_EQ(r.sys.EqCount, c.y0.size()) << c.source;
        for (std::size_t k = 1; k <= c.y0.size(); ++k)
            EXPECT_EQ(r.sys.Y0[k], c.y0[k - 1]) << c.source << " Y" << k;
    }
}

TEST_F(OdeImport, TotalIsADurationFromT0)
{
    struct IntervalCase {
        const char* options;
        double x0, x1;
    };
    // Keys from separate @ lines combine. With only t0 given, the duration is 20, so t0=5 gives
    // 5..25.
    const IntervalCase cases[] = {
        {"@ t0=100, total=50\n", 100, 150},
        {"@ t0=-10,total=12\n", -10, 2},
        {"@ t0=5\n", 5, 25},  // the format's own default duration
        {"@ total=30,dt=.05\n", 0, 30},
        {"@ total=30\n@ t0=-5\n", -5, 25},
    };
    for (const IntervalCase& c : cases) {
        const Imported r = Import(std::string("x'=-x\n") + c.options);
        ASSERT_EQ(r.code, ioOk) << c.options;
        EXPECT_EQ(r.sys.X0, c.x0) << c.options;
        EXPECT_EQ(r.sys.X1, c.x1) << c.options;
    }
}

TEST_F(OdeImport, TheIndependentVariableBecomesX)
{
    // Both t and T become X, because names are matched without regard to case. pi becomes PI and
    // heav becomes an IF. Once the file declares t itself, as a parameter, a variable or a
    // definition, t keeps that meaning.
    const EquationCase cases[] = {
        {"dx/dt=t*x\n", {"X*Y1"}},
        {"v'=-v+i0*sin(2*pi*t/T)\npar i0=1\n", {"-Y1+c1*SIN(2*PI*X/X)"}},
        {"is(t)=heav(t-1)\nx'=is(t)-x\n", {"IF(X-1<0,0,1)-Y1"}},
        // A file that makes t a name of its own keeps it.
        {"x'=-x*t\npar t=2\n", {"-Y1*c1"}},
        {"t'=1\nx'=t\n", {"1", "Y1"}},
        {"t=x+1\nx'=t\n", {"(Y1+1)"}},
    };
    for (const EquationCase& c : cases)
        EXPECT_EQ(Equations(c.source), c.expected) << c.source;
}

TEST_F(OdeImport, ReadsListsAsRealFilesWriteThem)
{
    struct ListCase {
        const char* declarations;
        std::vector<double> c;
        double y0, x1;
    };
    // Entries in a list may be separated by commas, spaces or tabs, with spaces allowed around
    // "=". The keywords par, param and p and the keywords init and i are read alike. Any slot past
    // the list stays 0.
    const ListCase cases[] = {
        {"par a=1 b=2\n", {1, 2}, 0, 20},
        {"par a=1, b=2 c=3\n", {1, 2, 3}, 0, 20},
        {"param a = 1, b = .5\n", {1, 0.5}, 0, 20},
        {"p a=1\tb=2\n", {1, 2}, 0, 20},
        {"par a=1 b=2\ninit x=4 y=5\n", {1, 2}, 4, 20},
        {"i x = 4\np a=1,b=2\n@ total = 10, dt = 0.01\n", {1, 2}, 4, 10},
    };
    for (const ListCase& c : cases) {
        const Imported r = Import(std::string("x'=a*x+b*y\ny'=-x\n") + c.declarations);
        ASSERT_EQ(r.code, ioOk) << c.declarations;
        EXPECT_EQ(r.sys.Eq[1], "c1*Y1+c2*Y2") << c.declarations;
        for (std::size_t k = 1; k <= c.c.size(); ++k)
            EXPECT_EQ(r.sys.C[k], c.c[k - 1]) << c.declarations << " c" << k;
        EXPECT_EQ(r.sys.C[c.c.size() + 1], 0) << c.declarations;
        EXPECT_EQ(r.sys.Y0[1], c.y0) << c.declarations;
        EXPECT_EQ(r.sys.X1, c.x1) << c.declarations;
    }
}

TEST_F(OdeImport, ReadsConstantsDerivedParametersAndContinuedLines)
{
    // Constants from number and num are written in as their values. A derived parameter (!a2) is
    // expanded like a definition, in brackets. A trailing backslash joins a line to the next. The
    // global and set lines define nothing.
    const EquationCase cases[] = {
        {"number g=9.81, l=2\nx'=y\ny'=-g/l*sin(x)\n", {"Y2", "-9.81/2*SIN(Y1)"}},
        {"num f=60\nx'=f*x\n", {"60*Y1"}},
        {"par a=2\n!a2=a*a\nx'=-a2*x\n", {"-(c1*c1)*Y1"}},
        {"x'=-x+\\\n  y\ny'=0\n", {"-Y1+Y2", "0"}},
        // Keywords that say nothing to the catalogue are not definitions.
        {"global 1 x-1 {x=0}\nset fast {a=1}\nx'=1\n", {"1"}},
    };
    for (const EquationCase& c : cases)
        EXPECT_EQ(Equations(c.source), c.expected) << c.source;
}

TEST(GetOptValue, ReadsTheNumberAfterTheKey)
{
    struct OptCase {
        const char* line;
        const char* key;
        double expected;
    };
    // Keys match without regard to case, may sit anywhere on the line, and are separated by commas
    // or spaces. A missing key or a value that is not a number gives 0.
    const OptCase cases[] = {
        {"@ TOTAL=50, T0=1", "TOTAL", 50},
        {"@ TOTAL=50, T0=1", "T0", 1},
        {"@ TOTAL=50 T0=1", "TOTAL", 50},
        {"@ TOTAL=50 T0=1", "t0", 1},
        {"@ T0=1 TOTAL=50,DT=0.1", "T0", 1},
        {"@ total = 10, dt = 0.01", "TOTAL", 10},
        {"@ dt=.1 total=7", "TOTAL", 7},
        {"@ total=2.5e1", "TOTAL", 25},
        {"@ DT=0.1", "TOTAL", 0},
        {"@ TOTAL=abc", "TOTAL", 0},
    };
    for (const OptCase& c : cases)
        EXPECT_EQ(GetOptValue(c.line, c.key), c.expected) << c.line << " / " << c.key;
}

// There are only 30 parameter slots. The 31st parameter is written into the equation as its value,
// and the note records the substitution as "7=K31".
TEST_F(OdeImport, ParametersBeyondThe30thBecomeNumbers)
{
    std::string source = "x'=k31*x\n";
    for (int k = 1; k <= 30; ++k)
        source += "par k" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    source += "par k31=7\n";
    const Imported r = Import(source);
    ASSERT_EQ(r.code, ioOk);
    EXPECT_EQ(r.sys.Eq[1], "7*Y1");
    EXPECT_EQ(r.sys.C[30], 30);
    const std::vector<std::string> notes = NoteLines(r);
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes.back().ends_with(",c30=K30,7=K31")) << notes.back();
}

// Notes wrap so that each line, with its leading "#", fits in 80 characters. The variable list
// carries on into the next note, starting at Y4.
TEST_F(OdeImport, WrapsLongNotesAt80Characters)
{
    std::string source;
    for (int k = 1; k <= 20; ++k)
        source += "longvariable" + std::to_string(k) + "'=0\n";
    const Imported r = Import(source);
    ASSERT_EQ(r.code, ioOk);
    const std::vector<std::string> notes = NoteLines(r);
    ASSERT_GE(notes.size(), 4u);
    EXPECT_TRUE(notes[1].starts_with(In866(" Переменные: Y1=LONGVARIABLE1,")));
    for (const std::string& note : notes)
        EXPECT_LE(note.size() + 1, 80u) << note;  // +1: the "#" of the line
    EXPECT_EQ(notes[2].substr(0, 3), "Y4=");
}

// The notes are built while the English language file is loaded. Localisation is then reset to the
// built-in texts by loading a file that does not exist, with the message handler silenced during
// that failed load and restored afterwards. All of this happens before the check, so later tests
// start from the built-in texts.
TEST_F(OdeImport, NoteLiteralsFollowTheLanguageFile)
{
    StartLocalisationFrom(DOVEV_ENGLISH_LNG);
    ASSERT_TRUE(LangLoaded());
    const Imported r = Import("x'=-k*x\npar k=1\n");
    SetSysMessageHandler([](std::string_view, std::string_view) {});
    StartLocalisationFrom(Path("none.lng"));  // back to the built-in texts
    SetSysMessageHandler({});
    EXPECT_EQ(NoteLines(r), (std::vector<std::string>{" Imported from: SRC.ODE", " Variables: Y1=X",
                                                      " Parameters: c1=K"}));
}

// A system of no equation is no system: the import says so and writes nothing (it used to
// write a file of 0 equations under "Импорт выполнен").
TEST_F(OdeImport, ASourceWithoutADifferentialEquationIsRefused)
{
    // None of these sources has a derivative line, so the import returns ioNoEquations and writes
    // no file.
    const char* sources[] = {
        "",                                                 // empty
        "\x01\xFF\xFE binary \x7F\x00\x10",                 // binary
        "x(t+1)=a*x*(1-x)\npar a=3.7\ninit x=0.1\ndone\n",  // a map, no derivative
        "# nothing but a comment\naux q=1\n",               // statements without equations
    };
    for (const char* source : sources) {
        const Imported r = Import(source);
        EXPECT_EQ(r.code, ioNoEquations) << source;
        EXPECT_FALSE(fs::exists(dir / "out.EQN")) << source;
    }
}

TEST_F(OdeImport, ReportsFullTables)
{
    // Each source is one past a limit: 31 definitions against 30, 101 parameters against the
    // table's limit, and 26 derivatives against MaxEquations.
    std::string manyVars, manyFuncs, manyParams = "x'=0\n";
    for (int k = 1; k <= 26; ++k)
        manyVars += "v" + std::to_string(k) + "'=" + std::to_string(k) + "\n";
    for (int k = 1; k <= 31; ++k)
        manyFuncs += "f" + std::to_string(k) + "=" + std::to_string(k) + "\n";
    for (int k = 1; k <= 101; ++k)
        manyParams += "par k" + std::to_string(k) + "=1\n";

    EXPECT_EQ(Import(manyFuncs).code, ioTooManyFuncs);
    EXPECT_EQ(Import(manyParams).code, ioTooManyParams);
    // The v1(0)=9 after the 26th derivative is never read, so Y0[1] stays 0, yet the 25 equations
    // read so far are still written.
    const Imported vars = Import(manyVars + "v1(0)=9\n");
    EXPECT_EQ(vars.code, ioTooManyVars);
    // The 25 equations read so far are written; nothing after the refusal is read.
    EXPECT_EQ(vars.sys.EqCount, MaxEquations);
    EXPECT_EQ(vars.sys.Eq[25], "25");
    EXPECT_EQ(vars.sys.Y0[1], 0);
}

TEST_F(OdeImport, ReportsFilesThatCannotBeUsed)
{
    EXPECT_EQ(ImportOdeFile(Path("missing.ode"), Path("out.EQN"), "T"), ioCannotOpen);
    EXPECT_FALSE(fs::exists(dir / "out.EQN"));
    Write("src.ode", "x'=1\n");
    EXPECT_EQ(ImportOdeFile(Path("src.ode"), Path("no/such/folder/out.EQN"), "T"), ioCannotCreate);
    // The default extensions.
    Write("bare.ODE", "x'=1\n");
    EXPECT_EQ(ImportOdeFile(Path("bare"), Path("plain"), "T"), ioOk);
    EXPECT_TRUE(fs::exists(dir / "plain.EQN"));
}

// The expansion ends; what grows past the field is reported, never cut (a cut used to pass as
// "Импорт выполнен").
TEST_F(OdeImport, SelfCallingDefinitionsEnd)
{
    // Each source defines a function through itself, directly or through another function. The
    // import must return either ioOk with an equation of at most 255 characters or ioTextTooLong.
    for (const char* source :
         {"f(a)=f(a)+1\nx'=f(x)\n", "f(a)=g(a)\ng(a)=f(a)\nx'=f(x)\n", "f(a)=f(f(a))\nx'=f(x)\n"}) {
        const Imported r = Import(source);
        EXPECT_TRUE(r.code == ioOk || r.code == ioTextTooLong) << source << r.code;
        if (r.code == ioOk) {
            EXPECT_LE(r.sys.Eq[1].size(), 255u);
        }
    }
}

// The sources are seeded random bytes, a line of 1 MiB, 5000 nested calls, and 30 definitions that
// each call the next twice, which would double the text at each level. The rest are a run of "="
// and fragments without names. No case may report a file error or leave an equation over 255
// characters, and a file exists exactly when the code is not one of the refusals.
TEST_F(OdeImport, SurvivesHostileInput)
{
    std::string binary;
    std::mt19937 random(7);
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>(random());
    const std::string hugeLine = "x'=" + std::string(1 << 20, 'x') + "\n";
    std::string nested = "x'=";
    for (int i = 0; i < 5000; ++i)
        nested += "f(";
    nested += "x" + std::string(5000, ')') + "\nf(a)=(a+1)\n";
    std::string deepDefs;
    for (int k = 1; k <= 30; ++k)
        deepDefs += "d" + std::to_string(k) + "(a)=d" + std::to_string(k + 1) + "(a)+d" +
                    std::to_string(k + 1) + "(a)\n";
    deepDefs += "x'=d1(x)\n";
    const std::string cases[] = {
        binary, hugeLine, nested, deepDefs, std::string(3000, '='), "\r\r\n\n@", "=\n'=\n(0)=\n"};
    // What is refused writes nothing; random bytes are refused as no text.
    const std::set<int> refused{ioTextTooLong, ioBadNumber, ioNoEquations, ioNotText};
    for (const std::string& source : cases) {
        fs::remove(dir / "out.EQN");
        const Imported r = Import(source);
        EXPECT_NE(r.code, ioCannotOpen);
        EXPECT_NE(r.code, ioCannotCreate);
        EXPECT_LE(r.sys.Eq[1].size(), 255u);
        EXPECT_EQ(fs::exists(dir / "out.EQN"), !refused.contains(r.code)) << r.code;
    }
    EXPECT_EQ(Import(binary).code, ioNotText);
}

// Names match without regard to case. A second definition of a known name leaves the first in
// place and still returns true. The table holds 30 items, indexed from 1. After that, only new
// names are refused.
TEST(OdeFuncTable, KeepsTheFirstDefinitionOfANameAndHolds30)
{
    TOdeFuncTable table;
    const TNameTable none;
    EXPECT_TRUE(AddOdeFunc(table, "F", none, "1"));
    EXPECT_TRUE(AddOdeFunc(table, "f", none, "2"));
    EXPECT_EQ(table.Count, 1);
    EXPECT_EQ(table.Items[1].Body, "1");
    EXPECT_EQ(FindOdeFunc(table, "f"), 1);
    EXPECT_EQ(FindOdeFunc(table, "G"), 0);
    for (int k = 2; k <= 30; ++k)
        EXPECT_TRUE(AddOdeFunc(table, "G" + std::to_string(k), none, ""));
    EXPECT_FALSE(AddOdeFunc(table, "H", none, ""));
    EXPECT_TRUE(AddOdeFunc(table, "G5", none, ""));  // known names are still accepted
}

}  // namespace
