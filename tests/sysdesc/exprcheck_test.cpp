/*
 * Tests the expression checker and its two printers. MakeVarTable builds the name table X, Y1..Yn,
 * C1..C30, and CheckExpr parses a text against it into a result code, an error position and a
 * tree. ExprToText prints the tree fully bracketed, so grammar tests compare shapes as strings.
 * ExprToCheckableText prints the fewest brackets needed, and its output must parse back to the
 * same tree.
 */
#include <gtest/gtest.h>

#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"

using namespace dovev;

namespace {

TNameTable Table(int n)
{
    TNameTable t;
    MakeVarTable(n, t);
    return t;
}

// Flags a failed check as a test failure, with the error position, before printing whatever tree
// came back.
std::string TreeText(const char* text, int n = 2)
{
    const TNameTable vars = Table(n);
    TExprResult r = CheckExpr(text, vars);
    EXPECT_EQ(r.Code, 0) << text << " at " << r.Position;
    return ExprToText(r.Tree.get(), vars);
}

}  // namespace

TEST(ExprChecker, VariableTableOrder)
{
    const TNameTable t = Table(2);
    // 1 X + 2 Y + 30 C gives 33 entries, and with 25 equations 1 + 25 + 30 = 56. Items are
    // 1-based, so a name's tree index is its slot: Y1 is 2, and C3 is 1 + 2 + 3 = 6.
    ASSERT_EQ(t.Count, 33);
    EXPECT_EQ(t.Items[1].Name.view(), "X");
    EXPECT_EQ(t.Items[3].Name.view(), "Y2");
    EXPECT_EQ(t.Items[4].Name.view(), "C1");
    EXPECT_EQ(t.Items[33].Name.view(), "C30");
    EXPECT_EQ(StandardVarTable(25).Count, 56);
}

TEST(ExprChecker, BuildsTheTreeWithItsIndexesAndCodes)
{
    const TNameTable vars = Table(2);
    TExprResult r = CheckExpr("Y1*SIN(X)+C3", vars);
    ASSERT_EQ(r.Code, 0);
    const TExprNode* root = r.Tree.get();
    ASSERT_EQ(root->Kind, TNodeKind::nkBinOp);
    EXPECT_EQ(root->Op, TExprOp::eoAdd);
    ASSERT_EQ(root->Left()->Kind, TNodeKind::nkBinOp);
    EXPECT_EQ(root->Left()->Op, TExprOp::eoMul);
    EXPECT_EQ(root->Left()->Left()->Index, 2);
    EXPECT_EQ(root->Left()->Right()->Kind, TNodeKind::nkFunc);
    EXPECT_EQ(root->Left()->Right()->Func, TExprFunc::efSin);
    EXPECT_EQ(root->Left()->Right()->Arg()->Index, 1);
    EXPECT_EQ(root->Right()->Kind, TNodeKind::nkVar);
    EXPECT_EQ(root->Right()->Index, 6);
    FreeExprTree(r.Tree);
    EXPECT_EQ(r.Tree, nullptr);
}

// '^' groups to the left, and unary minus binds looser than '^' but tighter than '*'. Blanks are
// dropped even inside numbers and names, and text after ';' is ignored. '&' binds tighter than
// '!', and both tighter than comparisons. SINH, COSH and TANH print as SH, CH and TH, while PI and
// E become numbers.
TEST(ExprChecker, GrammarShapes)
{
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"y1 * sin ( x )", "(Y1 * SIN(X))"},
        {"-X^2", "(-(X ^ 2))"},
        {"2^3^2", "((2 ^ 3) ^ 2)"},
        {"-X*Y1", "((-X) * Y1)"},
        {"X*-Y1", "(X * (-Y1))"},
        {"--X", "(-(-X))"},
        {"1 2", "12"},
        {"S IN(X)", "SIN(X)"},
        {"X;garbage", "X"},
        {"(X<Y1)<Y2", "((X < Y1) < Y2)"},
        {"X<=1!X&2", "(X <= (1 ! (X & 2)))"},
        {"X<>2", "(X <> 2)"},
        {"X>=3", "(X >= 3)"},
        {"IF(X>0,C1,C2)+HYPOT(X,Y1)", "(IF((X > 0), C1, C2) + HYPOT(X, Y1))"},
        {"SINH(X)-SH(X)+COSH(X)+TANH(X)", "(((SH(X) - SH(X)) + CH(X)) + TH(X))"},
        {"PI*E", "(3.141592653589793 * 2.718281828459045)"},
        {"1.E2+2.5e-1+1E3", "((100 + 0.25) + 1000)"},
        {"C30", "C30"},
        {"X=Y1", "(X = Y1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreeText(c.text), c.tree) << c.text;
}

// An error leaves no tree. Y3 and C31 fail as unknown names against a two-equation table, and an
// 11-letter name fails with code 2 where a 10-letter one is merely unknown. Code -1 refuses
// numbers of magnitude 1E35 and up, and down to 1E-35. A chained comparison fails at its second
// '<', position 5.
TEST(ExprChecker, ErrorsAndPositions)
{
    const struct {
        const char* text;
        int code;
        int position;
    } cases[] = {
        {"Y3", 7, 2},
        {"C31", 7, 3},
        {"", 3, 0},
        {"   ", 3, 1},
        {"X+", 3, 2},
        {"*X", 3, 1},
        {"(X", 5, 2},
        {"X)", 6, 2},
        {"2X", 6, 2},
        {"SIN X", 7, 5},
        {"SIN", 4, 3},
        {"HYPOT(X)", 13, 8},
        {"IF(X>0,1)", 13, 9},
        {"IF(X>0,1,Q)", 7, 11},
        {"HYPOT(X Y)", 7, 10},
        {"ABCDEFGHIJK", 2, 11},
        {"ABCDEFGHIJ", 7, 10},
        {"1E35", -1, 4},
        {"1E-35", -1, 5},
        {"123E33", -1, 6},
        {"1E", 1, 2},
        {"2EX", 1, 3},
        {"X<Y1<Y2", 6, 5},
        {".5", 3, 1},
        {"+X", 3, 1},
        {"X=<1", 3, 3},
        {"X==1", 3, 3},
        {"X +   ", 3, 3},
        {"SIN(X", 5, 5},
        {"1000000000000000000000000000000000000", -1, 37},
    };
    const TNameTable vars = Table(2);
    for (const auto& c : cases) {
        const TExprResult r = CheckExpr(c.text, vars);
        EXPECT_EQ(r.Code, c.code) << c.text;
        EXPECT_EQ(r.Position, c.position) << c.text;
        EXPECT_EQ(r.Tree, nullptr) << c.text;
    }
}

// A right-hand side holds 255 bytes. A longer text used to be judged by its first 255 bytes
// alone, so that "X+Y1)garbage" past them passed as good; it is an error of its own now.
TEST(ExprChecker, ATextLongerThan255BytesIsAnError)
{
    const TNameTable vars = Table(2);
    // 250 + 12 = 262 bytes, and the error is placed at 256, one past the 255 bytes allowed.
    std::string text(250, ' ');
    text += "X+Y1)garbage";
    const TExprResult r = CheckExpr(text, vars);
    EXPECT_EQ(r.Code, ExprTooLong);
    EXPECT_EQ(r.Position, 256);
    EXPECT_EQ(r.Tree, nullptr);
    // 256 bytes fail even though their first 255, blanks and X, form a valid expression; one byte
    // less passes.
    EXPECT_EQ(CheckExpr(std::string(254, ' ') + "X)", vars).Code, ExprTooLong);
    EXPECT_EQ(CheckExpr(std::string(254, ' ') + "X", vars).Code, ExprOk);  // 255 bytes fit
    EXPECT_EQ(ExprErrorText(ExprTooLong), "выражение длиннее 255 символов");
}

TEST(ExprChecker, DeepNestingIsBounded)
{
    const TNameTable vars = Table(2);
    // 127 nested brackets parse. Runs of 255 '-' or '(' reach the length limit with no operand and
    // end with code 3 like any incomplete expression.
    EXPECT_EQ(CheckExpr(std::string(127, '(') + "X" + std::string(127, ')'), vars).Code, 0);
    EXPECT_EQ(CheckExpr(std::string(255, '-'), vars).Code, 3);
    EXPECT_EQ(CheckExpr(std::string(255, '('), vars).Code, 3);
}

TEST(ExprChecker, UsesName)
{
    const TNameTable vars = Table(2);
    const TExprResult r = CheckExpr("IF(X>0,C1,C2)", vars);
    // Names match whatever their case. Unknown names and a null tree give false, and a name under
    // unary minus inside HYPOT is still found.
    EXPECT_TRUE(ExprUsesName(r.Tree.get(), "C2", vars));
    EXPECT_TRUE(ExprUsesName(r.Tree.get(), "c2", vars));
    EXPECT_FALSE(ExprUsesName(r.Tree.get(), "C5", vars));
    EXPECT_FALSE(ExprUsesName(r.Tree.get(), "NOPE", vars));
    EXPECT_FALSE(ExprUsesName(nullptr, "X", vars));
    const TExprResult h = CheckExpr("HYPOT(C3,-C4)", vars);
    EXPECT_TRUE(ExprUsesName(h.Tree.get(), "C4", vars));
    EXPECT_TRUE(ExprIsValid("Y2", vars));
    EXPECT_FALSE(ExprIsValid("Y3", vars));
}

TEST(ExprChecker, ErrorTexts)
{
    EXPECT_EQ(ExprErrorText(7), "переменная не существует");
    EXPECT_EQ(ExprErrorText(-1), "слишком большая степень");
    EXPECT_EQ(ExprErrorText(13), "ожидается запятая");
}

namespace {

bool SameTree(const TExprNode* a, const TExprNode* b)
{
    // Null equals only null. Otherwise every field and all three children must match, recursively.
    if (!a || !b)
        return a == b;
    return a->Kind == b->Kind && a->Value == b->Value && a->Index == b->Index &&
           a->Func == b->Func && a->Op == b->Op && SameTree(a->Arg1.get(), b->Arg1.get()) &&
           SameTree(a->Arg2.get(), b->Arg2.get()) && SameTree(a->Arg3.get(), b->Arg3.get());
}

}  // namespace

// The tree printed back as the checker reads it gives the very same tree.
TEST(ExprPrinter, CheckableTextReadsBackAsTheSameTree)
{
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"IF(X>5,1.>5,5.52^1)", "IF(X>5,1>5,5.52^1)"},
        {"(-X)^2", "(-X)^2"},
        {"-X^2", "-X^2"},
        {"2^-X^3", "2^-X^3"},
        {"(2^-X)^3", "(2^-X)^3"},
        {"X-(Y1-Y2)", "X-(Y1-Y2)"},
        {"(X-Y1)-Y2", "X-Y1-Y2"},
        {"X*-Y1^2", "X*-Y1^2"},
        {"(X<Y1)<(Y2>=C1)", "(X<Y1)<(Y2>=C1)"},
        {"-(X*Y1)", "-(X*Y1)"},
        {"PI*E*0.1*1E-30*5.52", "PI*E*0.1*1e-30*5.52"},
        {"1.1E1+123E30+0.1E-34+1E-34+100+1E+2+007", "11+123e30+0.1e-34+1e-34+100+100+7"},
        {"33333330503333333333333333333333351", "33333330503333335e18"},
        {"0.&99999999999999999999999999999999993", "0&99999999999999999999999999999999999"},
        {"0.000000000000000000000000000000000000000001", "0.00000001e-34"},
        {"sinh(x)", "SH(X)"},
    };
    const TNameTable vars = Table(2);
    for (const auto& c : cases) {
        // Each text is parsed, printed and parsed again, and both trees must match field for
        // field.
        const TExprResult first = CheckExpr(c.text, vars);
        ASSERT_EQ(first.Code, 0) << c.text;
        const std::string printed = ExprToCheckableText(first.Tree.get(), vars);
        EXPECT_EQ(printed, c.printed) << c.text;
        const TExprResult second = CheckExpr(printed, vars);
        ASSERT_EQ(second.Code, 0) << printed;
        EXPECT_TRUE(SameTree(first.Tree.get(), second.Tree.get())) << c.text;
    }
}
