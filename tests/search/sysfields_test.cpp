/*
 * Checks the facts the search derives from a system's equations: the polynomial degree of an
 * expression in the Y variables, whole-number constants, autonomy, a single higher-order chain,
 * the count of distinct parameters, and a polynomial scan that stops at the first syntax error.
 * The last test compares TSysFacts, which parses lazily and once, with each per-field function
 * over 3000 random systems. It also runs the check with a tree store, so that facts built from
 * kept trees agree with a fresh parse.
 */
#include <gtest/gtest.h>

#include "search/sysfields.h"
#include "testsys.h"

using namespace dovev;
using test::MakeSys;

namespace {

// Parses text against the variable table of a system of order n and returns its degree. A parse
// failure is reported but the degree is still taken.
int DegreeOf(const char* text, int n)
{
    const TExprResult parsed = CheckExpr(text, StandardVarTable(n));
    EXPECT_EQ(parsed.Code, ExprOk) << text;
    return PolyDegree(parsed.Tree.get(), 2, n + 1);
}

// A bare number node, so IsIntConst can be tried on values the parser would not produce as
// written.
TExprNode Number(double value)
{
    TExprNode node;
    node.Kind = TNodeKind::nkNumber;
    node.Value = value;
    return node;
}

}  // namespace

TEST(SysFields, PolyDegreeByNode)
{
    struct Case {
        const char* Text;
        int Degree;
    };
    // By these cases only Y1, Y2 raise the degree: X and C1 count as constants, and -1 means not a
    // polynomial in the Ys. Y1^1E-11 gives 0 because the exponent counts as the whole number 0.
    // (Y1^99999)^99999 would be 9999800001, so the degree stops at the int32 maximum.
    const Case cases[] = {
        {"Y1*Y2+C1", 2},
        {"X^2*Y1", 1},
        {"Y1^3", 3},
        {"C1^2", 0},
        {"Y1/Y2", -1},
        {"SIN(Y1)", -1},
        {"SIN(X)*Y1", 1},
        {"Y1^0.5", -1},
        {"Y1/2", 1},
        {"2/Y1", -1},
        {"-Y1^2", 2},
        {"(Y1^2)^3", 6},
        {"Y1^C1", -1},
        {"Y1^X", -1},
        {"ABS(Y1*Y2)", 2},
        {"ABS(SIN(Y1))", -1},
        {"HYPOT(X,C1)", 0},
        {"HYPOT(X,Y2)", -1},
        {"IF(Y1>0,Y1,Y2*Y2)", 2},
        {"IF(Y1*Y2>0,1,2)", -1},
        {"IF(X>0,Y1,SIN(Y2))", -1},
        {"Y1<Y2*Y2", 2},
        {"Y1&Y2!3", 1},
        {"Y1^1E-11", 0},
        {"(Y1^99999)^99999", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DegreeOf(c.Text, 2), c.Degree) << c.Text;
}

TEST(SysFields, IntConstantsAreWholeNumbersWithin32Bits)
{
    struct Case {
        double Value;
        bool IsInt;
        std::int32_t Int;
    };
    // Both ±2147483647 are accepted and both ±2147483648 refused. A value within about 1e-11 of a
    // whole number counts as that number (2.00000000001 gives 2), while 2.0000001 does not.
    const Case cases[] = {
        {3, true, 3},
        {2.5, false, 0},
        {2147483647, true, 2147483647},
        {2147483648.0, false, 0},
        {-2147483647, true, -2147483647},
        {-2147483648.0, false, 0},
        {1e-11, true, 0},
        {2.00000000001, true, 2},
        {2.0000001, false, 0},
    };
    for (const Case& c : cases) {
        const TExprNode node = Number(c.Value);
        // Only checked when IsInt is true, so the -99 start shows nothing about untouched output
        // on refusal.
        std::int32_t value = -99;
        EXPECT_EQ(IsIntConst(&node, value), c.IsInt) << c.Value;
        if (c.IsInt) {
            EXPECT_EQ(value, c.Int) << c.Value;
        }
    }
    TExprNode variable;
    variable.Kind = TNodeKind::nkVar;
    std::int32_t value = 0;
    EXPECT_FALSE(IsIntConst(&variable, value));
}

TEST(SysFields, Autonomy)
{
    EXPECT_TRUE(IsAutonomous(TDynSys{}));
    EXPECT_TRUE(IsAutonomous(MakeSys({"Y2", "-Y1"})));
    // Lower-case x counts as X, so SIN(x) makes the system depend on X.
    EXPECT_FALSE(IsAutonomous(MakeSys({"Y2", "SIN(x)"})));
    EXPECT_TRUE(IsAutonomous(MakeSys({"X+", "Y1"})));    // a syntax error does not count
    EXPECT_TRUE(IsAutonomous(MakeSys({"Y3*X", "Y1"})));  // Y3 does not exist in a system of order 2
}

TEST(SysFields, SingleHigherOrderChain)
{
    struct Case {
        TDynSys Sys;
        bool Chain;
    };
    // Each equation but the last must be exactly the next Y, in either case and with outer spaces
    // allowed. A single equation is no chain, and Y3,Y2,Y1 fails because the first is not Y2.
    const Case cases[] = {
        {MakeSys({"Y2", "Y3", "-Y1"}), true}, {MakeSys({"y2", "X"}), true},
        {MakeSys({" Y2 ", "1"}), true},       {MakeSys({"Y 2", "1"}), false},
        {MakeSys({"Y2+0", "1"}), false},      {MakeSys({"Y2"}), false},
        {MakeSys({"Y2", "Y2", "Y1"}), false}, {MakeSys({"Y3", "Y2", "Y1"}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSingleHigherOrder(c.Sys), c.Chain) << c.Sys.Eq[1].str();
}

TEST(SysFields, UsedParametersAreCountedOnceEach)
{
    EXPECT_EQ(CountUsedParams(MakeSys({"C1*Y1+C3"})), 2);
    // C1 appears three times in two sides but counts once.
    EXPECT_EQ(CountUsedParams(MakeSys({"C1+C1", "C1*Y2"})), 1);
    EXPECT_EQ(CountUsedParams(MakeSys({"C30*Y2", "C1"})), 2);
    EXPECT_EQ(CountUsedParams(MakeSys({"C5+", "C6"})), 1);  // the broken side is skipped
    EXPECT_EQ(CountUsedParams(MakeSys({"C2*Y3"})), 1);      // any Y1..Y25 parses here
    TDynSys noCount = MakeSys({"C7"});
    noCount.EqCount = 0;
    EXPECT_EQ(CountUsedParams(noCount), 1);  // the first side is always looked at
}

TEST(SysFields, PolynomialScanStopsAtTheFirstSyntaxError)
{
    struct Case {
        TDynSys Sys;
        bool IsPoly;
        int Degree;
    };
    TDynSys noCount = MakeSys({"X^2"});
    noCount.EqCount = 0;
    TDynSys noCountY = MakeSys({"SIN(Y1)"});
    noCountY.EqCount = 0;
    // The scan keeps the largest degree of the sides before it stops. In {Y1*Y1, Y2+, SIN(Y1)} the
    // error at side 2 hides the non-polynomial side 3, giving true, 2. In {Y1^2, SIN(Y2), Y1^7}
    // the result is false, with the 2 already met.
    const Case cases[] = {
        {MakeSys({"Y2", "-Y1^3"}), true, 3},
        {MakeSys({"SIN(Y1)"}), false, 0},
        {MakeSys({"Y1*Y1", "Y2+", "SIN(Y1)"}), true, 2},
        {MakeSys({"Y1", "Y3"}), true, 1},  // Y3 is unknown in order 2: a syntax error
        {MakeSys({"SIN(Y1)", "Y1^5"}), false, 0},
        {MakeSys({"Y1^2", "SIN(Y2)", "Y1^7"}), false, 2},
        {noCount, true, 0},
        {noCountY, true, 0},  // Y1 is unknown without equations
    };
    for (const Case& c : cases) {
        const TPolyScan scan = PolyScan(c.Sys);
        EXPECT_EQ(scan.IsPoly, c.IsPoly) << c.Sys.Eq[1].str();
        EXPECT_EQ(scan.MaxDegree, c.Degree) << c.Sys.Eq[1].str();
    }
}

// The parse-once facts must give exactly what the per-field functions give.
TEST(SysFields, FactsFromOneParseAgreeWithTheFieldFunctions)
{
    // A fixed seed keeps the 3000 systems the same on every run.
    test::TRandomSystems systems(7);
    int polynomials = 0, autonomous = 0, kept = 0;
    for (int i = 0; i < 3000; ++i) {
        const TDynSys sys = systems.Next();
        TSysFacts facts(sys);
        const std::string where = "system " + std::to_string(i) + ": " + sys.Eq[1].str();
        // Asked in a varying order, since the facts parse lazily.
        if (i % 2) {
            EXPECT_EQ(facts.UsedParams(), CountUsedParams(sys)) << where;
        }
        const TPolyScan fast = facts.Poly(), slow = PolyScan(sys);
        EXPECT_EQ(fast.IsPoly, slow.IsPoly) << where;
        EXPECT_EQ(fast.MaxDegree, slow.MaxDegree) << where;
        EXPECT_EQ(facts.Autonomous(), IsAutonomous(sys)) << where;
        EXPECT_EQ(facts.UsedParams(), CountUsedParams(sys)) << where;
        polynomials += slow.IsPoly ? 1 : 0;
        autonomous += facts.Autonomous() ? 1 : 0;

        // The same facts from the trees the reader's check kept.
        TDynSys checked = sys;
        TEqnTrees trees;
        std::int16_t kind = 0, line = 0;
        CheckDynSys(checked, kind, line, &trees);
        // Trees are kept exactly when the check reports no error.
        EXPECT_EQ(trees.Kept, kind == 0) << where;
        TSysFacts fromReader(checked, &trees);
        EXPECT_EQ(fromReader.UsedParams(), CountUsedParams(checked)) << where;
        EXPECT_EQ(fromReader.Autonomous(), IsAutonomous(checked)) << where;
        EXPECT_EQ(fromReader.Poly().MaxDegree, PolyScan(checked).MaxDegree) << where;
        EXPECT_EQ(fromReader.Poly().IsPoly, PolyScan(checked).IsPoly) << where;
        kept += trees.Kept ? 1 : 0;
    }
    // At least 10% of the systems must keep trees, or the reader path is hardly tested.
    EXPECT_GT(kept, 300);
    // The sample must hold both answers of each fact to prove anything.
    EXPECT_GT(polynomials, 300);
    // Between 10% and 90% of the 3000, so both answers are well represented.
    EXPECT_LT(polynomials, 2700);
    EXPECT_GT(autonomous, 300);
    EXPECT_LT(autonomous, 2700);
}
