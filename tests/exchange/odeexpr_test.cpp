#include <gtest/gtest.h>

#include "exchange/odeexpr.h"
#include "sysdesc/exprcheck.h"

using namespace dovev;

namespace {

TEST(OdeExprToEqn, SpellsTheFormatsFunctionsAndOperatorsForTheChecker)
{
    struct ImportCase {
        const char* ode;
        const char* eqn;
    };
    const ImportCase cases[] = {
        {"TAN(X)+LOG10(Y1)", "TG(X)+LG(Y1)"},
        {"LOG(X)*LN(X)", "LN(X)*LN(X)"},  // the format's log is the natural one
        {"SINH(X)*COSH(X)/TANH(X)", "SINH(X)*COSH(X)/TANH(X)"},
        {"HEAV(X-1)", "IF(X-1<0,0,1)"},
        {"SIGN(Y1)", "IF(Y1>0,1,IF(Y1<0,-1,0))"},
        {"MAX(Y1,2*X)", "IF(Y1>2*X,Y1,2*X)"},
        {"MIN(Y1,-X)", "IF(Y1<-X,Y1,-X)"},
        {"IF(X>1)THEN(Y1)ELSE(0)", "IF(X>1,Y1,0)"},
        {"IF(X>0&Y1<1)THEN(1)ELSE(0)", "IF((X>0)&(Y1<1),1,0)"},
        {"X>0|Y1!=2", "(X>0)!(Y1<>2)"},
        {"Y1==2", "Y1=2"},
        {"Y1**2+Y2^3", "Y1^2+Y2^3"},
        {".5*X+2.E-3", "0.5*X+2.E-3"},
        // The format binds "&" looser than "+", the catalogue tighter.
        {"X+Y1&C1", "(X+Y1)&C1"},
        {"-Y1^2", "-Y1^2"},
        {"(-Y1)^2", "(-Y1)^2"},
        {"Y1^-2", "Y1^(-2)"},
        {"2*-Y1+-3", "2*(-Y1)+-3"},
        // The author's own brackets stay, but for those around a single term.
        {"(Y1+Y2)*(X)-(SIN(X))*((2))", "(Y1+Y2)*X-SIN(X)*2"},
        {"+X", "X"},
        // What the catalogue has no word for stays for the editor.
        {"DELAY(Y1,2)+RAN(1)", "DELAY(Y1,2)+RAN(1)"},
        {"MOD(X,2)*HEAV(X)", "MOD(X,2)*IF(X<0,0,1)"},
        {"X[J]+1", "X[J]+1"},
        {"SUM(0,9)OF(SHIFT(Y1,I'))", "SUM(0,9)OF(SHIFT(Y1,I'))"},
        {"SIN(X", "SIN(X"},
        {"", ""},
    };
    for (const ImportCase& c : cases)
        EXPECT_EQ(OdeExprToEqn(c.ode), c.eqn) << c.ode;
}

TEST(OdeExprToEqn, EveryMappedFormPassesTheCheck)
{
    for (const char* ode :
         {"TAN(X)", "LOG10(X)", "LOG(X)", "HEAV(X)", "SIGN(X)", "MAX(X,Y1)", "MIN(-X,Y1^2)",
          "IF(X<1|X>2)THEN(1)ELSE(Y1)", "X!=Y1", "X==Y1", "X>=1&Y1<=2|Y2>0", "-(X)**2", ".5E1"}) {
        const std::string eqn = OdeExprToEqn(ode);
        EXPECT_TRUE(ExprIsValid(eqn, StandardVarTable(2))) << ode << " -> " << eqn;
    }
}

// SIGN, MAX and MIN write their argument twice: forty nested calls would be
// a text of 2^40 bytes, built before its length could be refused.
TEST(OdeExprToEqn, NestedDoublingCallsAreRefusedAsTooLongWithoutBeingBuilt)
{
    for (const char* call : {"SIGN(", "MAX(1,", "MIN(Y1,"}) {
        std::string ode;
        for (int depth = 0; depth < 40; ++depth)
            ode += call;
        ode += "X" + std::string(40, ')');
        EXPECT_GT(OdeExprToEqn(ode).size(), 255u) << call;
    }
    // A few levels still fit and keep their meaning.
    EXPECT_EQ(OdeExprToEqn("SIGN(SIGN(X))"),
              "IF(IF(X>0,1,IF(X<0,-1,0))>0,1,IF(IF(X>0,1,IF(X<0,-1,0))<0,-1,0))");
}

TEST(EqnExprToOde, WritesWhatTheFormatsToolUnderstands)
{
    struct ExportCase {
        const char* eqn;
        const char* ode;
    };
    const ExportCase cases[] = {
        {"-C1*Y1+Y2", "-C1*Y1+Y2"},
        {"EXP(X)*SIN(Y1)-COS(Y2)/LN(X)", "exp(t)*sin(Y1)-cos(Y2)/ln(t)"},
        {"SQRT(ABS(Y1))+ATAN(Y2)", "sqrt(abs(Y1))+atan(Y2)"},
        {"TG(X)+LG(Y1)", "tan(t)+log10(Y1)"},
        {"SH(X)*CH(X)/TH(X)+SINH(Y1)", "sinh(t)*cosh(t)/tanh(t)+sinh(Y1)"},
        {"SQR(Y1+1)+SQR(Y2)", "(Y1+1)^2+Y2^2"},
        {"HYPOT(Y1,Y2-1)", "sqrt(Y1^2+(Y2-1)^2)"},
        {"IF(X>0,1,-1)", "if(t>0)then(1)else(-1)"},
        {"SQR(IF(X>0,1,2))*3", "(if(t>0)then(1)else(2))^2*3"},
        {"Y1!Y2", "Y1|Y2"},
        {"(X>0)&(Y1<1)", "(t>0)&(Y1<1)"},
        {"X+Y1&C1", "t+(Y1&C1)"},  // the catalogue's "&" binds like "*"
        {"X=1", "t==1"},
        {"X<>1", "t!=1"},
        {"X+1>=Y1*2", "t+1>=Y1*2"},
        {"-Y1^2", "-(Y1^2)"},
        {"2^3^2", "(2^3)^2"},
        {"Y1*-Y2", "Y1*(-Y2)"},
        {"Y1-(Y2-1)", "Y1-(Y2-1)"},
        {"PI*E", "pi*exp(1)"},
        {"0.5*X+1E-5", "0.5*t+1e-5"},
    };
    for (const ExportCase& c : cases) {
        const TNameTable& vars = StandardVarTable(2);
        const TExprResult checked = CheckExpr(c.eqn, vars);
        ASSERT_EQ(checked.Code, ExprOk) << c.eqn;
        EXPECT_EQ(EqnExprToOde(checked.Tree.get(), vars), c.ode) << c.eqn;
    }
}

}  // namespace
