/*
 * Checks that the compiled form of an expression, and of a whole system, computes the same values
 * as the reference tree walk. Every operator and function is run through CompileExpr and compared
 * with WalkExpr, exactly for real results and as no value against NaN when the value leaves the
 * reals. TCompiledSystem tests cover evaluating all equations at once and changing a parameter
 * without recompiling. They also cover the 1-based number of the first equation that fails,
 * including on non-finite inputs, and refusing systems the checker refuses.
 */
#include "solver/compiledsys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solver/exprwalk.h"
#include "testsys.h"

namespace dovev {
namespace {

// NaN works as a marker in the table, since no real expected value can equal it.
constexpr double Bad = std::numeric_limits<double>::quiet_NaN();  // the value leaves the reals

struct EvalCase {
    const char* Text;
    double X, Y1, Y2;
    double Expected;  // Bad: evaluation stops
};

// Every operator and function, with X, Y1, Y2 as given and C1 = 2, C2 = -3.
const EvalCase EvalCases[] = {
    // arithmetic and precedence
    {"X+Y1*Y2", 1, 2, 3, 7},
    {"X-Y1-Y2", 10, 2, 3, 5},
    {"X/Y1/Y2", 12, 2, 3, 2},
    {"-X^2", 3, 0, 0, -9},
    {"2^3^2", 0, 0, 0, 64},
    {"C1*C2", 0, 0, 0, -6},
    {"PI", 0, 0, 0, 3.141592653589793},
    {"E", 0, 0, 0, 2.718281828459045},
    {"X^0.5", 9, 0, 0, 3},
    {"X^Y1", 0, 0, 0, 1},
    {"X^Y1", -2, 3, 0, -8},
    // relations give 1 or 0
    {"X<Y1", 1, 2, 0, 1},
    {"X<Y1", 2, 2, 0, 0},
    {"X<=Y1", 2, 2, 0, 1},
    {"X>Y1", 3, 2, 0, 1},
    {"X>=Y1", 1, 2, 0, 0},
    {"X=Y1", 2, 2, 0, 1},
    {"X<>Y1", 2, 2, 0, 0},
    {"X<>Y1", 2, 2.5, 0, 1},
    // "&" and "!" are logical and/or, any non-zero value is true
    {"X&Y1", 2, -0.5, 0, 1},
    {"X&Y1", 2, 0, 0, 0},
    {"X!Y1", 0, 0, 0, 0},
    {"X!Y1", 0, -7, 0, 1},
    {"(X>1)&(Y1<0)+Y2", 2, -1, 5, 6},  // "&" binds like "*": (X>1)&(Y1<0) then +Y2
    // IF chooses a branch and computes only that one
    {"IF(X, Y1, Y2)", 1, 2, 3, 2},
    {"IF(X, Y1, Y2)", 0, 2, 3, 3},
    {"IF(X>0, LN(X), 0)", 0, 0, 0, 0},
    {"IF(X>0, 0, LN(X))", 0, 0, 0, Bad},
    {"IF(X<0, 1/0, Y1)", 1, 4, 0, 4},
    // functions
    {"SIN(X)", 0.5, 0, 0, std::sin(0.5)},
    {"COS(X)", 0.5, 0, 0, std::cos(0.5)},
    {"EXP(X)", 1, 0, 0, std::exp(1.0)},
    {"LN(X)", 10, 0, 0, std::log(10.0)},
    {"SQRT(X)", 2, 0, 0, std::sqrt(2.0)},
    {"ABS(X)", -4, 0, 0, 4},
    {"ATAN(X)", 1, 0, 0, std::atan(1.0)},
    {"SH(X)+SINH(X)", 1, 0, 0, 2 * std::sinh(1.0)},
    {"CH(X)-COSH(X)", 1, 0, 0, 0},
    {"TH(X)", 0.3, 0, 0, std::tanh(0.3)},
    {"TANH(X)", 0.3, 0, 0, std::tanh(0.3)},
    {"TG(X)", 0.3, 0, 0, std::tan(0.3)},
    {"HYPOT(X, Y1)", 3, 4, 0, 5},
    {"SQR(X)", -3, 0, 0, 9},
    {"LG(X)", 1000, 0, 0, 3},
    // values that leave the reals
    {"X/Y1", 1, 0, 0, Bad},
    {"0/Y1", 0, 0, 0, Bad},
    {"LN(X)", -1, 0, 0, Bad},
    {"LN(X)", 0, 0, 0, Bad},
    {"LG(X)", 0, 0, 0, Bad},
    {"SQRT(X)", -1, 0, 0, Bad},
    {"EXP(X)", 1000, 0, 0, Bad},
    {"CH(X)", 1000, 0, 0, Bad},
    {"X*Y1", 1e200, 1e200, 0, Bad},
    {"SQR(X)", 1e200, 0, 0, Bad},
    {"X^Y1", -2, 0.5, 0, Bad},
    {"X^Y1", 0, -1, 0, Bad},
    // a value outside the reals is not hidden by what follows
    {"ATAN(1/X)", 0, 0, 0, Bad},
    {"(1/X)>0", 0, 0, 0, Bad},
    {"EXP(-EXP(X))", 1000, 0, 0, Bad},
    {"IF(LN(X), 1, 2)", -1, 0, 0, Bad},
    {"1/(X*Y1)", 1e200, 1e200, 0, Bad},  // two operations done in one step
    {"2/(X/Y1)", 1, 0, 0, Bad},
    {"Y2-X/Y1", 1, 0, 0, Bad},
    {"(X-Y1)*(Y1+Y2)/Y2", 5, 3, 1, 8},
};

class EvalRule : public ::testing::TestWithParam<EvalCase> {};

TEST_P(EvalRule, CompiledAndWalkedAgree)
{
    const EvalCase& c = GetParam();
    // Two equations, with C1 = 2 and C2 = -3 taken from the last list.
    TDynSys sys = test::MakeSystem({"Y1", "Y2"}, 0, 1, {0, 0}, {2, -3});
    TExprCompileResult compiled = CompileExpr(c.Text, sys);
    ASSERT_EQ(compiled.Code, ExprOk) << c.Text;
    const std::vector<double> y{c.Y1, c.Y2};
    // Gives no value when evaluation leaves the reals.
    const std::optional<double> value = compiled.Expr->Evaluate(c.X, y);

    TExprResult tree = CheckExpr(c.Text, StandardVarTable(2));
    // The walker takes one flat array of X, Y1, Y2, then C1 up to MaxParams. sys.C is indexed from
    // 1, so index 0 is skipped.
    std::vector<double> vars{c.X, c.Y1, c.Y2};
    for (int i = 1; i <= MaxParams; ++i)
        vars.push_back(sys.C[static_cast<std::size_t>(i)]);
    const double walked = WalkExpr(tree.Tree.get(), vars);

    if (std::isnan(c.Expected)) {
        EXPECT_FALSE(value.has_value()) << c.Text << " gave " << *value;
        EXPECT_TRUE(std::isnan(walked)) << c.Text;
    } else {
        ASSERT_TRUE(value.has_value()) << c.Text;
        EXPECT_DOUBLE_EQ(*value, c.Expected) << c.Text;
        // Exact equality, not just nearness: both paths must round the same way.
        EXPECT_EQ(*value, walked) << c.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(AllRules, EvalRule, ::testing::ValuesIn(EvalCases));

TEST(CompiledSystem, EvaluatesAllEquationsInOnePass)
{
    TDynSys lorenz = test::MakeSystem({"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}, 0, 100,
                                      {1, 1, 1}, {10, 28, 8.0 / 3});
    auto compiled = TCompiledSystem::Compile(lorenz);
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->EqCount(), 3);
    const double y[] = {1, 2, 3};
    double dy[3] = {};
    // Zero means every equation gave a finite value.
    EXPECT_EQ(compiled->Evaluate(0.5, y, dy), 0);
    EXPECT_DOUBLE_EQ(dy[0], 10 * (2 - 1));
    EXPECT_DOUBLE_EQ(dy[1], 1 * (28 - 3) - 2);
    EXPECT_DOUBLE_EQ(dy[2], 1 * 2 - 8.0 / 3 * 3);

    // C1 becomes 1, so dy[0] = 1*(2-1) = 1.
    compiled->SetParameter(1, 1);  // a changed parameter needs no new compilation
    EXPECT_EQ(compiled->Evaluate(0.5, y, dy), 0);
    EXPECT_DOUBLE_EQ(dy[0], 1);
}

TEST(CompiledSystem, NamesTheFirstEquationThatLeavesTheReals)
{
    TDynSys sys = test::MakeSystem({"Y2", "1/Y1", "LN(Y1-1)", "SQRT(Y1)"}, 0, 1, {0, 0, 0, 0});
    auto compiled = TCompiledSystem::Compile(sys);
    ASSERT_TRUE(compiled);
    double dy[4];
    const double atZero[] = {0, 1, 0, 0};
    // With Y1 = 0, equation 1 gives Y2 = 1 and equation 2, 1/Y1, fails first, so the result is 2.
    EXPECT_EQ(compiled->Evaluate(0, atZero, dy), 2);
    const double atHalf[] = {0.5, 1, 0, 0};
    // Y1 = 0.5 passes 1/Y1 but LN(-0.5) fails, so the result is 3.
    EXPECT_EQ(compiled->Evaluate(0, atHalf, dy), 3);
    const double atTwo[] = {2, 1, 0, 0};
    EXPECT_EQ(compiled->Evaluate(0, atTwo, dy), 0);
    EXPECT_DOUBLE_EQ(dy[1], 0.5);
    // An input that is not finite stops the first equation that names it.
    const double inf = std::numeric_limits<double>::infinity();
    const double badY2[] = {2, inf, 0, 0};
    EXPECT_EQ(compiled->Evaluate(0, badY2, dy), 1);
    const double badY1[] = {inf, 1, 0, 0};
    // 1/inf would be a finite 0, yet equation 2 still fails because it names the infinite Y1.
    EXPECT_EQ(compiled->Evaluate(0, badY1, dy), 2);
}

TEST(CompiledSystem, RefusesWhatTheCheckerRefuses)
{
    EXPECT_FALSE(TCompiledSystem::Compile(test::MakeSystem({"Y1+"}, 0, 1, {0})));
    // Y2 does not exist in a system of one equation.
    EXPECT_FALSE(TCompiledSystem::Compile(test::MakeSystem({"Y2"}, 0, 1, {0})));
    TDynSys none;
    ClearDynSys(none);
    EXPECT_FALSE(TCompiledSystem::Compile(none));

    const TExprCompileResult axis = CompileExpr("Y1*", test::MakeSystem({"Y1"}, 0, 1, {0}));
    EXPECT_FALSE(axis.Expr);
    EXPECT_EQ(axis.Code, ExprBadElement);
    // Position 3 is just past the trailing operator of the 3-character text.
    EXPECT_EQ(axis.Position, 3);

    TExprCompileResult y2 = CompileExpr("Y2", test::MakeSystem({"Y2", "Y1"}, 0, 1, {0, 0}));
    ASSERT_TRUE(y2.Expr);
    EXPECT_EQ(y2.Expr->Evaluate(0, std::vector<double>{1, 2}), 2);
    // A state shorter than the Y the expression names gives no value.
    EXPECT_FALSE(y2.Expr->Evaluate(0, std::vector<double>{1}));
}

}  // namespace
}  // namespace dovev
