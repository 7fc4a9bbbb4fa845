/*
 * Tests the Jacobian built from a system's equation texts. CompileJacobian yields an object whose
 * Run fills an n×n row-major buffer with ∂f_i/∂Y_j and returns 0, or else the 1-based number of
 * the first equation whose value or slope leaves the reals or overflows. It is checked against
 * hand-written derivatives, chosen values at kinks, parameter changes and copies, and
 * TCompiledSystem's right-hand sides. It is also checked against invalid input, a maximal power
 * tower, DifferentiateSystem's simplified text, and difference quotients over the bundled
 * catalogue.
 */
#include "solver/jacobian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "catalogue_files.h"
#include "numdiff.h"
#include "solver/derivative.h"
#include "testsys.h"

namespace dovev {
namespace {

// --- exact derivatives, derived by hand ------------------------------------

// Y1' = Text, Y2' = 0, with C1 = 2, C2 = -3. Slope is ∂Text/∂Y(Wrt) as
// written out by hand, at each point (X, Y1, Y2).
struct SlopeCase {
    const char* Text;
    int Wrt;
    std::vector<std::array<double, 3>> Points;
    std::function<double(double x, double y1, double y2)> Slope;
};

const double C1 = 2, C2 = -3;

// Anywhere holds points of either sign. Positive keeps Y1 and Y2 above zero for LN, SQRT and
// non-integer powers. X is free in both, since only Text reads it.
const std::vector<std::array<double, 3>> Anywhere{{0, 0.7, 1.3}, {1, -1.9, 0.4}, {-2, 2.5, -3}};
const std::vector<std::array<double, 3>> Positive{{0, 0.7, 1.3}, {1, 1.9, 0.4}, {-2, 2.5, 3}};

// Each case becomes one instantiated test. Wrt selects which column of row 1 is compared; the
// other column is not checked.
const SlopeCase SlopeCases[] = {
    // operators
    {"X+Y1*Y2", 1, Anywhere, [](double, double, double y2) { return y2; }},
    {"X+Y1*Y2", 2, Anywhere, [](double, double y1, double) { return y1; }},
    {"Y1-Y2", 2, Anywhere, [](double, double, double) { return -1; }},
    {"-Y1*X", 1, Anywhere, [](double x, double, double) { return -x; }},
    {"Y1/Y2", 1, Anywhere, [](double, double, double y2) { return 1 / y2; }},
    {"Y1/Y2", 2, Anywhere, [](double, double y1, double y2) { return -y1 / (y2 * y2); }},
    {"(Y1+1)/(Y1*Y1+2)", 1, Anywhere,
     [](double, double y, double) { return (2 - 2 * y - y * y) / ((y * y + 2) * (y * y + 2)); }},
    {"-Y1^3", 1, Anywhere, [](double, double y1, double) { return -3 * y1 * y1; }},
    {"Y1^C1", 1, Anywhere, [](double, double y1, double) { return C1 * std::pow(y1, C1 - 1); }},
    {"Y1^C2", 1, Anywhere, [](double, double y1, double) { return C2 * std::pow(y1, C2 - 1); }},
    {"Y1^0.5", 1, Positive, [](double, double y1, double) { return 0.5 / std::sqrt(y1); }},
    {"Y1^(1/3)", 1, Positive, [](double, double y1, double) { return std::pow(y1, -2.0 / 3) / 3; }},
    {"Y1^Y2", 1, Positive, [](double, double y1, double y2) { return y2 * std::pow(y1, y2 - 1); }},
    {"Y1^Y2", 2, Positive,
     [](double, double y1, double y2) { return std::pow(y1, y2) * std::log(y1); }},
    {"Y1^Y1", 1, Positive,
     [](double, double y, double) { return std::pow(y, y) * (std::log(y) + 1); }},
    {"2^Y1", 1, Anywhere,
     [](double, double y1, double) { return std::pow(2, y1) * std::numbers::ln2; }},
    {"2^3^Y1", 1, Anywhere,  // (2^3)^Y1
     [](double, double y1, double) { return std::pow(8, y1) * std::log(8.0); }},
    {"E^(Y1*Y2)", 2, Anywhere, [](double, double y1, double y2) { return y1 * std::exp(y1 * y2); }},
    // functions and their other names
    {"SIN(Y1*Y2)", 1, Anywhere,
     [](double, double y1, double y2) { return y2 * std::cos(y1 * y2); }},
    {"COS(2*Y1)", 1, Anywhere, [](double, double y1, double) { return -2 * std::sin(2 * y1); }},
    {"TG(Y1)", 1, Anywhere,
     [](double, double y1, double) { return 1 / (std::cos(y1) * std::cos(y1)); }},
    {"ATAN(Y1^2)", 1, Anywhere,
     [](double, double y, double) { return 2 * y / (1 + y * y * y * y); }},
    {"EXP(-Y1)", 1, Anywhere, [](double, double y1, double) { return -std::exp(-y1); }},
    {"LN(Y1*Y2)", 1, Positive, [](double, double y1, double) { return 1 / y1; }},
    {"LG(Y1)", 1, Positive,
     [](double, double y1, double) { return 1 / (y1 * std::numbers::ln10); }},
    {"SQRT(Y1)", 1, Positive, [](double, double y1, double) { return 0.5 / std::sqrt(y1); }},
    {"SQR(Y1+Y2)", 2, Anywhere, [](double, double y1, double y2) { return 2 * (y1 + y2); }},
    {"ABS(Y1*Y2)", 1, Anywhere,
     [](double, double y1, double y2) { return y1 * y2 > 0 ? y2 : -y2; }},
    {"SH(Y1)+SINH(2*Y1)", 1, Anywhere,
     [](double, double y, double) { return std::cosh(y) + 2 * std::cosh(2 * y); }},
    {"CH(Y1)+COSH(2*Y1)", 1, Anywhere,
     [](double, double y, double) { return std::sinh(y) + 2 * std::sinh(2 * y); }},
    {"TH(Y1)+TANH(2*Y1)", 1, Anywhere,
     [](double, double y, double) {
         return 1 / (std::cosh(y) * std::cosh(y)) + 2 / (std::cosh(2 * y) * std::cosh(2 * y));
     }},
    {"HYPOT(Y1, 3*Y2)", 2, Anywhere,
     [](double, double y1, double y2) { return 9 * y2 / std::hypot(y1, 3 * y2); }},
    {"HYPOT(Y1, 3*Y2)", 1, Anywhere,
     [](double, double y1, double y2) { return y1 / std::hypot(y1, 3 * y2); }},
    // IF: the branch the condition picks; comparisons, "&" and "!" are steps
    {"IF(Y1>Y2, Y1^2, SIN(Y1))", 1, Anywhere,
     [](double, double y1, double y2) { return y1 > y2 ? 2 * y1 : std::cos(y1); }},
    {"IF(Y1<0, LN(-Y1), Y2*Y1)", 1, Anywhere,
     [](double, double y1, double y2) { return y1 < 0 ? 1 / y1 : y2; }},
    {"(Y1<Y2)*Y1", 1, Anywhere, [](double, double y1, double y2) { return y1 < y2 ? 1 : 0; }},
    {"(Y1>0)+(Y1<=Y2)+(Y1>=1)+(Y1=Y2)+(Y1<>Y2)+Y1&Y2+(Y1!Y2)", 1, Anywhere,
     [](double, double, double) { return 0; }},
    // chains
    {"EXP(SIN(Y1^2))", 1, Anywhere,
     [](double, double y, double) { return std::exp(std::sin(y * y)) * std::cos(y * y) * 2 * y; }},
    {"LN(SQRT(HYPOT(Y1, Y2)))", 1, Anywhere,
     [](double, double y1, double y2) { return 0.5 * y1 / (y1 * y1 + y2 * y2); }},
    {"Y1*SIN(1/Y1)", 1, Anywhere,
     [](double, double y, double) { return std::sin(1 / y) - std::cos(1 / y) / y; }},
    {"ATAN(TG(Y1/4))", 1, Anywhere, [](double, double, double) { return 0.25; }},
    {"X*C1*Y1^2+C2*Y2", 1, Anywhere, [](double x, double y1, double) { return 2 * x * C1 * y1; }},
    {"X*C1*Y1^2+C2*Y2", 2, Anywhere, [](double, double, double) { return C2; }},
};

class ExactSlope : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(ExactSlope, MatchesTheDerivativeWrittenByHand)
{
    const SlopeCase& c = GetParam();
    // The second equation "0" makes row 2 all zero. The trailing list sets C1 and C2 in order, as
    // Parameter(2) == 28 for Lorenz shows below.
    const TDynSys sys = test::MakeSystem({c.Text, "0"}, 0, 1, {0, 0}, {C1, C2});
    auto jac = CompileJacobian(sys);
    // A falsy result means the text was rejected, so the case cannot be run at all.
    ASSERT_TRUE(jac) << c.Text;
    for (const auto& [x, y1, y2] : c.Points) {
        const double y[] = {y1, y2};
        // Row-major 2×2: dfdy[0..1] is row 1 (∂Y1'/∂Y1, ∂Y1'/∂Y2), dfdy[2..3] is row 2.
        double dfdy[4] = {};
        ASSERT_EQ(jac->Run(x, y, dfdy), 0) << c.Text << " at Y1=" << y1 << " Y2=" << y2;
        const double expected = c.Slope(x, y1, y2);
        // The tolerance is relative above magnitude 1 and absolute below. For example, expected
        // 500 allows 5e-11, while expected 0.01 allows 1e-13.
        EXPECT_NEAR(dfdy[c.Wrt - 1], expected, 1e-13 * std::max(1.0, std::fabs(expected)))
            << c.Text << " by Y" << c.Wrt << " at X=" << x << " Y1=" << y1 << " Y2=" << y2;
        EXPECT_EQ(dfdy[2], 0);  // Y2' = 0
        EXPECT_EQ(dfdy[3], 0);
    }
}

// ValuesIn runs every SlopeCases entry as its own parameterised test.
INSTANTIATE_TEST_SUITE_P(EveryRule, ExactSlope, ::testing::ValuesIn(SlopeCases));

// --- where the slope does not exist or leaves the reals ---------------------

constexpr double Bad = std::numeric_limits<double>::quiet_NaN();

struct EdgeCase {
    const char* Text;
    int Wrt;
    double Y1, Y2;
    // Wrt and the Y values pick one entry of row 1 at one point. Expected is compared exactly,
    // since these are values the code chooses rather than computes.
    double Expected;  // Bad: the run reports equation 1
};

const EdgeCase EdgeCases[] = {
    // no slope, a value chosen
    {"ABS(Y1)", 1, 0, 0, 0},
    {"SQRT(Y1)", 1, 0, 0, 0},
    {"SQRT(SQR(Y1))", 1, 0, 0, 0},
    {"Y1^0.25", 1, 0, 0, 0},
    {"HYPOT(Y1, Y2)", 1, 0, 0, 0},
    {"HYPOT(Y1, Y2)", 2, 0, 0, 0},
    {"Y2^Y1", 1, 2, 0, 0},  // 0^Y1 is 0 for every Y1 > 0
    {"Y1^C1", 1, 0, 0, 0},  // C1 = 0.5: SQRT(Y1) under another name
    {"(Y1-Y1+Y2)^C1", 1, 0, 0, 0},
    {"(-2)^Y2", 2, 0, 2, 0},  // real only at whole Y2
    // slopes that exist at the edge
    {"Y1^Y2", 1, 0, 3, 0},
    {"Y1^Y2", 1, 0, 1, 1},
    {"Y1^1.5", 1, 0, 0, 0},
    {"IF(Y1>0, LN(Y1), 0)", 1, 0, 0, 0},
    // the value leaves the reals: so does the Jacobian, whatever the slope
    {"LN(Y1)", 1, -1, 0, Bad},
    {"SQRT(Y1)", 1, -4, 0, Bad},
    {"1/Y1", 2, 0, 1, Bad},
    {"EXP(Y1)-EXP(Y1)", 1, 800, 0, Bad},
    // the value is real, the slope is beyond the largest number
    {"LN(Y1)", 1, 1e-320, 0, Bad},
};

class EdgeSlope : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeSlope, TakesTheChosenValueOrReportsTheEquation)
{
    const EdgeCase& c = GetParam();
    // C1 = 0.5 here, as two cases rely on. The second equation "Y1" gives row 2 = {1, 0}, which is
    // finite at every point, so any report of 1 comes from the first equation.
    const TDynSys sys = test::MakeSystem({c.Text, "Y1"}, 0, 1, {0, 0}, {0.5});
    auto jac = CompileJacobian(sys);
    ASSERT_TRUE(jac) << c.Text;
    const double y[] = {c.Y1, c.Y2};
    double dfdy[4] = {};
    // Run returns 0 on success, or the number of the equation at fault.
    const int bad = jac->Run(0, y, dfdy);
    if (std::isnan(c.Expected)) {
        // Only the returned number is checked here. The printed entry is for diagnosis, whatever
        // Run left in the buffer.
        EXPECT_EQ(bad, 1) << c.Text << " gave " << dfdy[c.Wrt - 1];
    } else {
        ASSERT_EQ(bad, 0) << c.Text;
        EXPECT_EQ(dfdy[c.Wrt - 1], c.Expected) << c.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeSlope, ::testing::ValuesIn(EdgeCases));

TEST(CompiledJacobian, NamesTheFirstEquationThatLeavesTheReals)
{
    // Only equations 2 and 3 can fail. Equation 1 reads nothing that can leave the reals.
    const TDynSys sys = test::MakeSystem({"Y1", "LN(Y2)", "LN(Y3)"}, 0, 1, {0, 0, 0});
    auto jac = CompileJacobian(sys);
    ASSERT_TRUE(jac);
    double dfdy[9];
    const double lnFails[] = {1, -1, 1e-320};
    // Both equations 2 and 3 fail at this point: LN(-1) is not real, and 1/1e-320 overflows. The
    // lower number, 2, is reported.
    EXPECT_EQ(jac->Run(0, lnFails, dfdy), 2);
    const double slopeFails[] = {1, 1, 1e-320};  // LN(Y3) is finite, 1/Y3 is not
    EXPECT_EQ(jac->Run(0, slopeFails, dfdy), 3);
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite Y3 is charged to equation 3, the only equation that reads Y3.
    const double badInput[] = {1, 1, inf};
    EXPECT_EQ(jac->Run(0, badInput, dfdy), 3);
    const double fine[] = {1, 1, 4};
    EXPECT_EQ(jac->Run(0, fine, dfdy), 0);
    // At Y3 = 4, ∂LN(Y3)/∂Y3 = 1/4 sits at row 3, column 3 (index 2·3+2 = 8). At Y2 = 1, row 2's
    // 1/Y2 = 1 sits at index 4.
    EXPECT_EQ(dfdy[8], 0.25);
    EXPECT_EQ(dfdy[4], 1);
}

// An entry that reads only parameters (1/C1 here) is computed when a parameter changes, not at
// every point: it must still follow the parameter, and a fault in it still names its equation,
// after the faults of the equations before.
TEST(CompiledJacobian, EntriesOfParametersAloneFollowThemAndReportTheirEquation)
{
    // Equation 2's only slope is ∂(Y2/C1)/∂Y2 = 1/C1. With C1 = 0 this is infinite wherever Y is.
    auto jac = CompileJacobian(test::MakeSystem({"LN(Y1)", "Y2/C1"}, 0, 1, {1, 1}, {0}));
    ASSERT_TRUE(jac);
    double dfdy[4];
    const double lnFails[] = {-1, 1}, lnFine[] = {1, 1};
    EXPECT_EQ(jac->Run(0, lnFails, dfdy), 1);
    EXPECT_EQ(jac->Run(0, lnFine, dfdy), 2);
    jac->SetParameter(1, 4);
    ASSERT_EQ(jac->Run(0, lnFine, dfdy), 0);
    // After SetParameter(1, 4), the entry becomes 1/C1 = 0.25 at row 2, column 2.
    EXPECT_EQ(dfdy[3], 0.25);
    jac->SetParameter(1, 0);
    EXPECT_EQ(jac->Run(0, lnFine, dfdy), 2);
}

// --- the compiled object ----------------------------------------------------

TDynSys Lorenz()
{
    // Equations and parameters are σ = 10, ρ = 28, β = 8/3. Y0 = {1, 1, 1}.
    return test::MakeSystem({"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3"}, 0, 100, {1, 1, 1},
                            {10, 28, 8.0 / 3});
}

TEST(CompiledJacobian, GivesTheRightHandSidesAsTheCompiledSystem)
{
    const TDynSys sys =
        test::MakeSystem({"SIN(X*Y2)", "EXP(Y1)/Y3", "IF(Y1>Y2, ATAN(Y3), Y1)"}, 0, 1, {0, 0, 0});
    auto jac = CompileJacobian(sys);
    auto rhs = TCompiledSystem::Compile(sys);
    ASSERT_TRUE(jac && rhs);
    // The two points send the IF down each branch. At 0.3 > -1.2 it takes ATAN(Y3); at -2 < 1 it
    // takes Y1.
    for (const auto& y : {std::array{0.3, -1.2, 2.0}, std::array{-2.0, 1.0, 0.1}}) {
        double dfdy[9], f[3] = {}, expected[3] = {};
        // The optional fourth argument of Run receives the right-hand sides. These are compared
        // exactly with Evaluate at the same X = 1.5.
        ASSERT_EQ(jac->Run(1.5, y.data(), dfdy, f), 0);
        ASSERT_EQ(rhs->Evaluate(1.5, y.data(), expected), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f[i], expected[i]) << i;
    }
}

TEST(CompiledJacobian, ParametersAreSetAsInTheSystemAndCopiesAreIndependent)
{
    auto jac = CompileJacobian(Lorenz());
    ASSERT_TRUE(jac);
    // Parameters are indexed from 1: Parameter(2) is the second value of Lorenz's list, ρ = 28.
    EXPECT_EQ(jac->EqCount(), 3);
    EXPECT_EQ(jac->Parameter(2), 28);
    // Copied by value. The two Runs below prove that changing the copy's parameters leaves the
    // original's entries unchanged.
    TCompiledJacobian copy = *jac;
    copy.SetParameter(1, 5);
    copy.SetParameter(3, 1);
    const double y[] = {1, 2, 3};
    double a[9], b[9];
    ASSERT_EQ(jac->Run(0, y, a), 0);
    ASSERT_EQ(copy.Run(0, y, b), 0);
    // ∂/∂Y of σ(Y2-Y1), Y1(r-Y3)-Y2, Y1*Y2-b*Y3
    const double original[] = {-10, 10, 0, 28 - 3, -1, -1, 2, 1, -8.0 / 3};
    // With σ = 5 the first row becomes ±5. With β = 1 the last entry becomes -1. Rows are
    // evaluated at Y = (1, 2, 3), so ρ - Y3 = 25 and -Y1 = -1.
    const double changed[] = {-5, 5, 0, 28 - 3, -1, -1, 2, 1, -1};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(a[k], original[k]) << k;
        EXPECT_EQ(b[k], changed[k]) << k;
    }
    EXPECT_EQ(copy.Parameter(1), 5);
    EXPECT_EQ(jac->Parameter(1), 10);
}

TEST(CompiledJacobian, RefusesWhatTheCheckerRefuses)
{
    // In order, the three refusals are: a syntax error, a reference to Y3 in a two-equation
    // system, and a system that has only been through ClearDynSys.
    EXPECT_FALSE(CompileJacobian(test::MakeSystem({"Y1+"}, 0, 1, {0})));
    EXPECT_FALSE(CompileJacobian(test::MakeSystem({"Y1", "Y3"}, 0, 1, {0, 0})));
    TDynSys none;
    ClearDynSys(none);
    EXPECT_FALSE(CompileJacobian(none));
}

// A tower of powers grows the most for its length: each level's derivative
// repeats the whole level below four times. 25 equations of the tallest one
// an equation holds still compile, and agree with the difference quotient.
TEST(CompiledJacobian, CompilesTheLargestDerivatives)
{
    std::string tower = "Y1";
    // Starting from 2 characters and adding 3 at a time up to 255 stops at 84 powers and 254
    // characters.
    while (tower.size() + 3 <= 255)
        tower += "^Y1";  // ((Y1^Y1)^Y1)^...
    std::vector<std::string> equations(25, tower);
    TDynSys sys;
    ClearDynSys(sys);
    sys.EqCount = 25;
    for (int i = 1; i <= 25; ++i)
        sys.Eq[static_cast<std::size_t>(i)] = equations[static_cast<std::size_t>(i - 1)];
    auto jac = CompileJacobian(sys);
    ASSERT_TRUE(jac);
    // Y = 1.01 keeps every power real and near 1, so the tower stays finite. The buffer holds 25 ×
    // 25 = 625 entries.
    std::vector<double> y(25, 1.01), dfdy(625);
    ASSERT_EQ(jac->Run(0, y.data(), dfdy.data()), 0);
    auto rhs = TCompiledSystem::Compile(sys);
    const double h = test::SlopeStep(y[0]);
    std::array<double, test::SlopeSamples> samples{};
    for (std::size_t k = 0; k < samples.size(); ++k) {
        std::vector<double> shifted = y, f(25);
        shifted[0] += test::SlopeOffsets[k] * h;
        ASSERT_EQ(rhs->Evaluate(0, shifted.data(), f.data()), 0);
        // Only the last equation is sampled, as Y1 is shifted. Its slope is compared with
        // dfdy[24·25], row 25, column 1.
        samples[k] = f[24];
    }
    const test::TSlope slope = test::SlopeFromSamples(samples, h);
    ASSERT_TRUE(slope.Smooth);
    EXPECT_TRUE(slope.Admits(dfdy[24 * 25])) << dfdy[24 * 25] << " vs " << slope.Value;
}

// --- readable, small trees -------------------------------------------------

struct PrintCase {
    const char* Text;
    int Wrt;
    const char* Derivative;
};

const PrintCase PrintCases[] = {
    {"Y1*Y2", 1, "Y2"},
    {"Y1*Y2*Y3", 1, "Y2*Y3"},
    {"C1*(Y2-Y1)", 1, "-C1"},
    {"C1*(Y2-Y1)", 2, "C1"},
    {"C1*(Y2-Y1)", 3, "0"},
    {"Y1*(C2-Y3)-Y2", 1, "C2-Y3"},
    {"Y1*(C2-Y3)-Y2", 2, "-1"},
    {"Y1*(C2-Y3)-Y2", 3, "-Y1"},
    {"2*X+Y1-Y1", 1, "0"},
    {"3*SIN(2*Y1)", 1, "6*COS(2*Y1)"},
    {"Y1^3", 1, "3*SQR(Y1)"},
    {"Y1^2/4", 1, "2*Y1/4"},
    {"E^Y1", 1, "E^Y1"},
    {"-COS(Y1)", 1, "SIN(Y1)"},
    {"ABS(Y1)", 1, "(Y1>0)-(Y1<0)"},
    {"SQRT(Y1)", 1, "IF(Y1=0,0,0.5/SQRT(Y1))"},
    {"1/Y1", 1, "-(1/Y1)/Y1"},
    {"IF(Y1>0, Y2, 2)", 1, "0"},
    {"IF(Y1>0, Y2, 2)", 2, "IF(Y1>0,1,0)"},
    {"-C1*Y2*Y3+0.69*Y1", 2, "-C1*Y3"},
    {"SIN(2)*Y1+LN(3)", 1, "SIN(2)"},
};

TEST(SymbolicJacobian, SimplifiesToTheShortForm)
{
    for (const PrintCase& c : PrintCases) {
        // Three equations exist so that Y3 is a valid variable for Wrt = 3. Only row 1's text is
        // checked.
        const TDynSys sys = test::MakeSystem({c.Text, "0", "0"}, 0, 1, {0, 0, 0});
        auto jac = DifferentiateSystem(sys);
        ASSERT_TRUE(jac) << c.Text;
        EXPECT_EQ(jac->EntryText(1, c.Wrt), c.Derivative) << c.Text << " by Y" << c.Wrt;
    }
}

// A linear system has a constant Jacobian: numbers only, the coefficients.
TEST(SymbolicJacobian, LinearSystemGivesNumbers)
{
    const TDynSys sys =
        test::MakeSystem({"-1.71*Y1+0.43*Y2+8.32*Y3+0.0007", "1.71*Y1-8.75*Y2", "-(Y3-2*Y1)/4+3*X"},
                         0, 1, {0, 0, 0});
    auto jac = DifferentiateSystem(sys);
    ASSERT_TRUE(jac);
    // Row-major by equation. The third row follows from -(Y3 - 2·Y1)/4 + 3·X: 2/4 = 0.5 for Y1 and
    // -1/4 for Y3. The X term and the constant 0.0007 vanish.
    const double coefficients[] = {-1.71, 0.43, 8.32, 1.71, -8.75, 0, 0.5, 0, -0.25};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const TExprNode* entry = jac->Entry(i, j);
            // At most two nodes means the entry has been folded to a number rather than left as
            // the unsimplified expression.
            EXPECT_LE(ExprNodeCount(entry), 2u) << jac->EntryText(i, j);
            EXPECT_DOUBLE_EQ(ConstantExprValue(entry), coefficients[(i - 1) * 3 + (j - 1)])
                << i << "," << j << ": " << jac->EntryText(i, j);
        }
}

// --- the bundled catalogue against difference quotients ---------------------

// Uniform in [-1, 1), the same on every platform.
double Jitter(std::mt19937_64& random)
{
    // The top 53 bits of the 64-bit draw, times 2^-52, span [0, 2). Subtracting 1 gives [-1, 1).
    return static_cast<double>(random() >> 11) * 0x1p-52 - 1;
}

// Each system at a few points near its initial values: every entry of the
// exact Jacobian lies within the error bound of a Richardson-extrapolated
// central difference of the compiled right-hand side, except where the
// right-hand side leaves the reals or is not smooth near the point (an IF
// switching, an ABS kink), which the differences themselves show.
TEST(BundledCatalogueJacobian, AgreesWithDifferenceQuotients)
{
    // A fixed seed gives the same points on every run, so a failure can be repeated.
    std::mt19937_64 random(20261216);
    long compared = 0, skipped = 0;
    for (const auto& [name, path] : test::SystemFiles(test::kEnglishCatalogue)) {
        const TDynSys sys = test::ReadSystem(path);
        auto rhs = TCompiledSystem::Compile(sys);
        auto jac = CompileJacobian(sys);
        ASSERT_TRUE(rhs && jac) << name;
        const int n = sys.EqCount;
        long systemCompared = 0;
        for (int point = 0; point < 4; ++point) {
            std::vector<double> y(static_cast<std::size_t>(n));
            for (int j = 1; j <= n; ++j) {
                const double y0 = sys.Y0[static_cast<std::size_t>(j)];
                y[static_cast<std::size_t>(j - 1)] =
                    y0 + (0.1 * std::fabs(y0) + 0.05) * Jitter(random);
            }
            // 0.5·(1 + Jitter) lies in [0, 1), so X falls in [X0, X1).
            const double x = sys.X0 + (sys.X1 - sys.X0) * 0.5 * (1 + Jitter(random));
            // The largest absolute parameter or state is handed to SlopeFromSamples with each set
            // of samples.
            double magnitude = 0;
            for (int k = 1; k <= MaxParams; ++k)
                magnitude = std::max(magnitude, std::fabs(sys.C[static_cast<std::size_t>(k)]));
            for (const double v : y)
                magnitude = std::max(magnitude, std::fabs(v));
            std::vector<double> dfdy(static_cast<std::size_t>(n * n));
            // When the Jacobian reports an equation, the right-hand side must also refuse this
            // point. The point then counts as one skip, not n² skips.
            if (jac->Run(x, y.data(), dfdy.data()) != 0) {
                ++skipped;  // outside the reals here: the right-hand side says the same
                std::vector<double> f(static_cast<std::size_t>(n));
                EXPECT_NE(rhs->Evaluate(x, y.data(), f.data()), 0) << name;
                continue;
            }
            for (int j = 0; j < n; ++j) {
                const double h = test::SlopeStep(y[static_cast<std::size_t>(j)]);
                std::vector<std::array<double, test::SlopeSamples>> samples(
                    static_cast<std::size_t>(n));
                for (std::size_t k = 0; k < test::SlopeSamples; ++k) {
                    std::vector<double> shifted = y, f(static_cast<std::size_t>(n));
                    shifted[static_cast<std::size_t>(j)] += test::SlopeOffsets[k] * h;
                    // A shifted point where the right-hand side fails gives Bad for every
                    // equation. That sample is then left for SlopeFromSamples to judge.
                    const bool real = rhs->Evaluate(x, shifted.data(), f.data()) == 0;
                    for (int i = 0; i < n; ++i)
                        samples[static_cast<std::size_t>(i)][k] =
                            real ? f[static_cast<std::size_t>(i)] : Bad;
                }
                for (int i = 0; i < n; ++i) {
                    const test::TSlope slope =
                        test::SlopeFromSamples(samples[static_cast<std::size_t>(i)], h, magnitude);
                    // Entries that the differences show are not smooth, such as near an IF switch
                    // or an ABS kink, are counted as skipped rather than compared.
                    if (!slope.Smooth) {
                        ++skipped;
                        continue;
                    }
                    ++compared;
                    ++systemCompared;
                    // Row i is equation i+1, column j is variable Y(j+1), matching the row-major
                    // layout of Run.
                    const double exact = dfdy[static_cast<std::size_t>(i * n + j)];
                    EXPECT_TRUE(slope.Admits(exact))
                        << name << ": d(" << sys.Eq[static_cast<std::size_t>(i + 1)].view()
                        << ")/dY" << j + 1 << " = " << exact << ", differences give " << slope.Value
                        << " +- " << slope.Tolerance;
                }
            }
        }
        // Each system must yield at least one comparison over its four points, or it would pass
        // without testing anything.
        EXPECT_GT(systemCompared, 0) << name << ": no point to compare at";
    }
    // The totals are written into the test report, narrowed to int as RecordProperty takes them.
    RecordProperty("compared", static_cast<int>(compared));
    RecordProperty("skipped", static_cast<int>(skipped));
    // Nearly every entry is compared; the skipped ones are the few points
    // near kinks and switches.
    EXPECT_GT(compared, 20 * skipped) << compared << " compared, " << skipped << " skipped";
}

}  // namespace
}  // namespace dovev
