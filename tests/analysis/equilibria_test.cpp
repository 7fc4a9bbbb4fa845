#include "analysis/equilibria.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis_systems.h"

// Tolerances, met by the central-difference Jacobian (and more easily by an
// exact one):
// - coordinates within 1e-9 (absolute; the boxes are a few units to a few
//   tens wide), as Newton's method ends at rounding level;
// - eigenvalues within 1e-7 for linear right-hand sides and 1e-6 relative
//   for the polynomial ones, the differences being exact up to rounding for
//   polynomials of degree two; a defective (repeated, one eigenvector)
//   eigenvalue moves by the square root of the Jacobian's error, so there
//   1e-4.

namespace dovev {
namespace {

using test::EqnSystem;
using test::TestJacobian;
using Complex = std::complex<double>;
using Type = TEquilibriumType;

TEquilibria Find(const std::vector<std::string>& equations, const TBox& box,
                 const std::vector<double>& parameters = {}, TEquilibriumOptions options = {})
{
    const TCompiledSystem sys = EqnSystem(equations, parameters);
    return FindEquilibria(sys, TestJacobian(sys), box, options);
}

void ExpectEigenvalues(const TEquilibrium& point, const std::vector<Complex>& expected,
                       double tolerance, const std::string& what)
{
    ASSERT_EQ(point.Eigenvalues.size(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_LE(std::abs(point.Eigenvalues[k] - expected[k]), tolerance)
            << what << ": eigenvalue " << k << " is " << point.Eigenvalues[k] << ", expected "
            << expected[k];
}

void ExpectAt(const TEquilibrium& point, const std::vector<double>& expected, double tolerance,
              const std::string& what)
{
    ASSERT_EQ(point.Y.size(), expected.size()) << what;
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(point.Y[k], expected[k], tolerance) << what << ": Y" << k + 1;
}

// Y' = A (Y - p) with p = (1, -2) (and a non-autonomous one), one of each
// kind of equilibrium of the plane.
TEST(Equilibria, LinearSystemsOfEveryType)
{
    struct Case {
        const char* name;
        std::vector<std::string> equations;
        double x;
        std::vector<Complex> eigenvalues;  // sorted by real part, +imaginary first
        Type type;
        double tolerance;
    };
    const Case cases[] = {
        {"stable node",
         {"-2*(Y1-1)+(Y2+2)", "(Y1-1)-2*(Y2+2)"},
         0,
         {-3, -1},
         Type::StableNode,
         1e-7},
        {"unstable node",
         {"2*(Y1-1)+(Y2+2)", "(Y1-1)+2*(Y2+2)"},
         0,
         {1, 3},
         Type::UnstableNode,
         1e-7},
        {"stable focus",
         {"-(Y1-1)-2*(Y2+2)", "2*(Y1-1)-(Y2+2)"},
         0,
         {{-1, 2}, {-1, -2}},
         Type::StableFocus,
         1e-7},
        {"unstable focus",
         {"(Y1-1)-2*(Y2+2)", "2*(Y1-1)+(Y2+2)"},
         0,
         {{1, 2}, {1, -2}},
         Type::UnstableFocus,
         1e-7},
        {"saddle", {"(Y1-1)+2*(Y2+2)", "2*(Y1-1)+(Y2+2)"}, 0, {-1, 3}, Type::Saddle, 1e-7},
        {"centre", {"-4*(Y2+2)", "Y1-1"}, 0, {{0, 2}, {0, -2}}, Type::Centre, 1e-7},
        {"repeated, one eigenvector",
         {"-(Y1-1)+(Y2+2)", "-(Y2+2)"},
         0,
         {-1, -1},
         Type::Degenerate,
         1e-4},
        {"repeated, star", {"-2*(Y1-1)", "-2*(Y2+2)"}, 0, {-2, -2}, Type::Degenerate, 1e-7},
        {"zero eigenvalue (saddle-node)",
         {"(Y1-1)^2", "-(Y2+2)"},
         0,
         {-1, 0},
         Type::Degenerate,
         1e-7},
        // The equilibrium moves with X: Y1 = X - 1.
        {"non-autonomous at X = 2",
         {"(X-1)-Y1", "(Y1-X+1)-3*(Y2+2)"},
         2,
         {-3, -1},
         Type::StableNode,
         1e-7},
    };
    const TBox box{{-4, 5}, {-6, 3}};
    for (const Case& c : cases) {
        TEquilibriumOptions options;
        options.X = c.x;
        options.Seeds = 200;  // one equilibrium to find: fewer seeds than the default do
        const TEquilibria found = Find(c.equations, box, {}, options);
        ASSERT_EQ(found.Points.size(), 1u) << c.name;
        const TEquilibrium& point = found.Points[0];
        ExpectAt(point, {1, -2}, 1e-9, c.name);
        ExpectEigenvalues(point, c.eigenvalues, c.tolerance, c.name);
        EXPECT_EQ(point.Type, c.type) << c.name << ": " << EquilibriumTypeName(point.Type);
        EXPECT_TRUE(point.Isolated) << c.name;
        EXPECT_FALSE(found.NonIsolated) << c.name;
        EXPECT_LE(point.Residual, 1e-9) << c.name;
    }
}

// A curve or a plane of equilibria (a singular Jacobian all along it) is
// reported as such, with a few points of it, not with one point per seed.
TEST(Equilibria, TypeNamesReadBack)
{
    for (int k = 0; k <= static_cast<int>(TEquilibriumType::Undetermined); ++k) {
        const auto type = static_cast<TEquilibriumType>(k);
        EXPECT_EQ(EquilibriumTypeOfName(EquilibriumTypeName(type)), type) << k;
    }
    EXPECT_FALSE(EquilibriumTypeOfName("saddle "));
    EXPECT_FALSE(EquilibriumTypeOfName("седло"));
}

TEST(Equilibria, NonIsolatedEquilibriaGiveAFewRepresentatives)
{
    struct Case {
        const char* name;
        std::vector<std::string> equations;
        double (*offCurve)(double y1, double y2);  // 0 on the set of equilibria
    };
    const Case cases[] = {
        {"line Y1 = Y2", {"Y1-Y2", "2*(Y1-Y2)"}, [](double a, double b) { return a - b; }},
        {"circle",
         {"Y1^2+Y2^2-1", "2*(Y1^2+Y2^2-1)"},
         [](double a, double b) { return a * a + b * b - 1; }},
        {"whole plane", {"0", "0*Y1"}, [](double, double) { return 0.0; }},
    };
    for (const Case& c : cases) {
        const TEquilibria found = Find(c.equations, {{-2, 2}, {-2, 2.5}});
        EXPECT_TRUE(found.NonIsolated) << c.name;
        EXPECT_GT(found.NonIsolatedFound, 100) << c.name;
        // Spread over the set: at least two, at most the five asked for.
        EXPECT_GE(found.Points.size(), 2u) << c.name;
        EXPECT_LE(found.Points.size(), 5u) << c.name;
        for (const TEquilibrium& point : found.Points) {
            EXPECT_FALSE(point.Isolated) << c.name;
            EXPECT_NEAR(c.offCurve(point.Y[0], point.Y[1]), 0, 1e-9) << c.name;
            EXPECT_EQ(point.Type, Type::NonIsolated) << c.name;
        }
    }
}

// Prey Y1, predators Y2: Y1' = a Y1 - b Y1 Y2, Y2' = -c Y2 + d Y1 Y2 with
// a = 1.5, b = 1, c = 3, d = 1 as C1..C4. A saddle at the origin with
// eigenvalues -c and a, and a centre at (c/d, a/b) with ±i sqrt(ac).
TEST(Equilibria, LotkaVolterra)
{
    const double a = 1.5, b = 1, c = 3, d = 1;
    const TEquilibria found =
        Find({"C1*Y1-C2*Y1*Y2", "-C3*Y2+C4*Y1*Y2"}, {{-1, 6}, {-1, 4}}, {a, b, c, d});
    ASSERT_EQ(found.Points.size(), 2u);
    ExpectAt(found.Points[0], {0, 0}, 1e-9, "origin");
    ExpectEigenvalues(found.Points[0], {-c, a}, 1e-6 * c, "origin");
    EXPECT_EQ(found.Points[0].Type, Type::Saddle);
    ExpectAt(found.Points[1], {c / d, a / b}, 1e-9, "centre");
    const double w = std::sqrt(a * c);
    ExpectEigenvalues(found.Points[1], {{0, w}, {0, -w}}, 1e-6 * w, "centre");
    EXPECT_EQ(found.Points[1].Type, Type::Centre);
}

// x'' + δx' + αx + βx³ = 0 as Y1' = Y2, Y2' = -δ Y2 - α Y1 - β Y1³ with
// α = -2, β = 0.5: a saddle at 0 with eigenvalues (-δ ± sqrt(δ² - 4α))/2 and
// at ±sqrt(-α/β) = ±2, where the Jacobian is [[0, 1], [2α, -δ]], eigenvalues
// (-δ ± sqrt(δ² + 8α))/2: a stable focus for small damping, a node for large.
TEST(Equilibria, DuffingHasASaddleBetweenTwoSinks)
{
    const double alpha = -2, beta = 0.5;
    struct Case {
        double delta;
        Type sinks;
    };
    for (const Case& c : {Case{0.5, Type::StableFocus}, Case{5, Type::StableNode}}) {
        const std::string name = "delta " + std::to_string(c.delta);
        const TEquilibria found =
            Find({"Y2", "-C1*Y2-C2*Y1-C3*Y1^3"}, {{-3, 3.5}, {-3, 3}}, {c.delta, alpha, beta});
        ASSERT_EQ(found.Points.size(), 3u) << name;
        const double root = std::sqrt(-alpha / beta);
        const Complex saddleRoot = std::sqrt(Complex(c.delta * c.delta - 4 * alpha));
        const Complex sinkRoot = std::sqrt(Complex(c.delta * c.delta + 8 * alpha));
        const Complex sink[2] = {(-c.delta - sinkRoot) / 2.0, (-c.delta + sinkRoot) / 2.0};
        // A complex pair is listed with its positive imaginary part first.
        const std::vector<Complex> sinks =
            sink[0].imag() < 0 ? std::vector{sink[1], sink[0]} : std::vector{sink[0], sink[1]};
        for (int k = 0; k < 3; ++k) {
            const TEquilibrium& point = found.Points[static_cast<std::size_t>(k)];
            ExpectAt(point, {(k - 1) * root, 0}, 1e-9, name);
            if (k == 1) {
                ExpectEigenvalues(point,
                                  {(-c.delta - saddleRoot) / 2.0, (-c.delta + saddleRoot) / 2.0},
                                  1e-6, name + " saddle");
                EXPECT_EQ(point.Type, Type::Saddle) << name;
            } else {
                ExpectEigenvalues(point, sinks, 1e-6, name + " sink");
                EXPECT_EQ(point.Type, c.sinks) << name << ": " << EquilibriumTypeName(point.Type);
            }
        }
    }
}

// σ = 10, ρ = 28, β = 8/3. The origin: -β and (-(σ+1) ± sqrt((σ+1)² + 4σ(ρ-1)))/2
// = (-11 ± sqrt(1201))/2, a saddle with a two-dimensional stable manifold.
// C± = (±sqrt(β(ρ-1)), ±sqrt(β(ρ-1)), ρ-1): the roots of
// λ³ + (σ+β+1)λ² + β(σ+ρ)λ + 2σβ(ρ-1), one real ≈ -13.8546 and a pair
// ≈ 0.0940 ± 10.1945i (Newton's method on the cubic, deflated), a
// saddle-focus with a two-dimensional unstable manifold.
TEST(Equilibria, LorenzSystem)
{
    const double sigma = 10, rho = 28, beta = 8.0 / 3.0;
    const TEquilibria found =
        Find({"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-8/3*Y3"}, {{-20, 20}, {-25, 25}, {-5, 40}});
    ASSERT_EQ(found.Points.size(), 3u);
    const double q = std::sqrt(beta * (rho - 1));
    const std::vector<Complex> atC{-13.854577914596035,
                                   {0.0939556239646846, 10.19450522092785},
                                   {0.0939556239646846, -10.19450522092785}};
    auto cubic = [&](Complex l) {
        return l * l * l + (sigma + beta + 1) * l * l + beta * (sigma + rho) * l +
               2 * sigma * beta * (rho - 1);
    };
    for (const Complex& l : atC)  // the figures above are the cubic's roots
        ASSERT_LT(std::abs(cubic(l)), 1e-9);

    ExpectAt(found.Points[0], {-q, -q, rho - 1}, 1e-9, "C-");
    ExpectAt(found.Points[1], {0, 0, 0}, 1e-9, "origin");
    ExpectAt(found.Points[2], {q, q, rho - 1}, 1e-9, "C+");
    const double s = std::sqrt(1201.0);
    ExpectEigenvalues(found.Points[1], {(-11 - s) / 2, -beta, (-11 + s) / 2}, 1e-6 * 23, "origin");
    EXPECT_EQ(found.Points[1].Type, Type::Saddle);
    EXPECT_EQ(found.Points[1].StableDim, 2);
    EXPECT_EQ(found.Points[1].UnstableDim, 1);
    for (const std::size_t k : {0u, 2u}) {
        const TEquilibrium& point = found.Points[k];
        ExpectEigenvalues(point, atC, 1e-6 * 14, "C±");
        for (const Complex& l : point.Eigenvalues)
            EXPECT_LT(std::abs(cubic(l)), 1e-5 * std::abs(l * l * l));
        EXPECT_EQ(point.Type, Type::SaddleFocus);
        EXPECT_EQ(point.StableDim, 1);
        EXPECT_EQ(point.UnstableDim, 2);
        EXPECT_EQ(point.CentreDim, 0);
    }
}

// Points on the box's border count, points beyond it do not; seeds where
// the system is not defined and minima of |Y'| that are no zeros are
// passed over.
TEST(Equilibria, BoxDomainAndFalseMinima)
{
    struct Case {
        const char* name;
        std::vector<std::string> equations;
        TBox box;
        std::vector<std::vector<double>> expected;
    };
    const double e = std::exp(1.0);
    const Case cases[] = {
        {"on the border", {"Y1-3", "-Y2"}, {{0, 3}, {-1, 1}}, {{3, 0}}},
        {"just beyond it", {"Y1-3", "-Y2"}, {{0, 2.999}, {-1, 1}}, {}},
        {"undefined for Y1 <= 0", {"LN(Y1)-1", "-Y2"}, {{-2, 5}, {-1, 1}}, {{e, 0}}},
        {"a minimum of |Y'| that is not zero", {"Y1^2+1", "-Y2"}, {{-2, 2}, {-1, 1}}, {}},
        {"a pole and no zero", {"1/Y1", "-Y2"}, {{-2, 2}, {-1, 1}}, {}},
    };
    for (const Case& c : cases) {
        const TEquilibria found = Find(c.equations, c.box);
        ASSERT_EQ(found.Points.size(), c.expected.size()) << c.name;
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            ExpectAt(found.Points[k], c.expected[k], 1e-9, c.name);
    }
}

// Only points where Newton's method has converged count, judged at the
// point's own scale: a minimum of |Y'| a hair above zero is no equilibrium
// (and leaves no false one between two close roots); a multiple root, which
// Newton's method approaches only linearly, is found and is degenerate; two
// roots far closer than the box is wide stay two. The roots are exact.
TEST(Equilibria, OnlyConvergedPointsAtTheirOwnScale)
{
    struct Root {
        std::vector<double> at;
        Type type;
    };
    struct Case {
        const char* name;
        std::vector<std::string> equations;
        TBox box;
        std::vector<Root> expected;
    };
    const Case cases[] = {
        {"no real root", {"1e-8+Y1^2"}, {{-10, 10}}, {}},
        {"no real root, two variables", {"1e-8+Y1^2", "-Y2"}, {{-10, 10}, {-10, 10}}, {}},
        {"two roots 2e-4 apart",
         {"-1e-8+Y1^2"},
         {{-10, 10}},
         {{{-1e-4}, Type::StableNode}, {{1e-4}, Type::UnstableNode}}},
        {"double root at 0", {"Y1^2"}, {{-10, 10}}, {{{0}, Type::Degenerate}}},
        {"double root at 1", {"(Y1-1)^2"}, {{-9, 11}}, {{{1}, Type::Degenerate}}},
        {"triple root at 0", {"-Y1^3"}, {{-10, 10}}, {{{0}, Type::Degenerate}}},
        {"double root beside a saddle",
         {"(Y1-2)^2", "Y2"},
         {{-8, 12}, {-10, 10}},
         {{{2, 0}, Type::Degenerate}}},
        {"roots 1e-5 apart in a box 2000 wide",
         {"(Y1-1)*(Y1-1.00001)"},
         {{-1000, 1000}},
         {{{1}, Type::StableNode}, {{1.00001}, Type::UnstableNode}}},
    };
    // With the exact Jacobian, as the command line has it, every root is met
    // to rounding and typed; with differences (for equations whose
    // derivatives do not compile) the quotient's own error, larger than the
    // eigenvalue near a multiple root, leaves the type open and the point
    // within 1e-9 of it.
    for (const Case& c : cases) {
        const TDynSys record = test::EqnRecord(c.equations);
        const TCompiledSystem sys = *TCompiledSystem::Compile(record);
        for (const bool exact : {true, false}) {
            const std::string name = c.name + std::string(exact ? "" : ", differences");
            const TEquilibria found =
                FindEquilibria(sys, exact ? ExactJacobian(record) : DifferenceJacobian(sys), c.box);
            ASSERT_EQ(found.Points.size(), c.expected.size()) << name;
            for (std::size_t m = 0; m < c.expected.size(); ++m) {
                const TEquilibrium& point = found.Points[m];
                for (std::size_t k = 0; k < point.Y.size(); ++k)
                    EXPECT_NEAR(point.Y[k], c.expected[m].at[k],
                                1e-9 * std::abs(c.expected[m].at[k]) + (exact ? 1e-15 : 1e-9))
                        << name << ": Y" << k + 1;
                if (exact) {
                    EXPECT_EQ(point.Type, c.expected[m].type)
                        << name << ": " << EquilibriumTypeName(point.Type);
                }
                EXPECT_TRUE(point.Isolated) << name;
            }
        }
    }
}

// Lorenz's equilibria (0, 0, 0) and (±q, ±q, 27), q = sqrt(72), in boxes of
// very different sizes: found, and nothing else, wherever the box allows
// the arithmetic; boxes beyond it are refused.
TEST(Equilibria, LorenzAtEveryScaleOfTheBox)
{
    const TCompiledSystem sys = EqnSystem({"10*(Y2-Y1)", "Y1*(28-Y3)-Y2", "Y1*Y2-8/3*Y3"});
    const double q = std::sqrt(72.0);
    const std::vector<std::vector<double>> all{{-q, -q, 27}, {0, 0, 0}, {q, q, 27}};
    struct Case {
        double reach;  // the box is +-reach in every variable
        std::vector<std::vector<double>> expected;
    };
    for (const Case& c : {Case{1, {{0, 0, 0}}}, Case{40, all}, Case{1e8, all}, Case{1e50, all},
                          Case{1e-30, {{0, 0, 0}}}}) {
        const std::string name = "box +-" + std::to_string(c.reach);
        const TBox box(3, TInterval{-c.reach, c.reach});
        const TEquilibria found = FindEquilibria(sys, TestJacobian(sys), box);
        ASSERT_EQ(found.Points.size(), c.expected.size()) << name;
        for (std::size_t m = 0; m < c.expected.size(); ++m) {
            ExpectAt(found.Points[m], c.expected[m], 1e-9 * 27, name);
            EXPECT_EQ(found.Points[m].Type,
                      m == 1 || c.expected.size() == 1 ? Type::Saddle : Type::SaddleFocus)
                << name;
        }
    }
    for (const TBox& box : {TBox{{1e-320, 1e-300}, {-10, 10}, {-10, 10}},
                            TBox{{-1e200, 1e200}, {-1e200, 1e200}, {-1e200, 1e200}},
                            TBox{{1, 1 + 1e-14}, {-10, 10}, {-10, 10}}})
        EXPECT_THROW(FindEquilibria(sys, TestJacobian(sys), box), std::invalid_argument);
}

TEST(Equilibria, RejectsABoxThatDoesNotFit)
{
    const TCompiledSystem sys = EqnSystem({"-Y1", "-Y2"});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TBox& box :
         {TBox{{-1, 1}}, TBox{{-1, 1}, {1, 1}}, TBox{{-1, 1}, {2, 1}}, TBox{{nan, 1}, {-1, 1}},
          TBox{{-1, 1}, {-1, HUGE_VAL}}, TBox{{-1e308, 1.7e308}, {-1, 1}}})
        EXPECT_THROW(FindEquilibria(sys, TestJacobian(sys), box), std::invalid_argument);
}

TEST(Equilibria, StopsWhenAsked)
{
    const TCompiledSystem sys = EqnSystem({"-Y1", "-Y2"});
    std::stop_source source;
    source.request_stop();
    const TEquilibria found =
        FindEquilibria(sys, TestJacobian(sys), {{-1, 1}, {-1, 1}}, {}, source.get_token());
    EXPECT_TRUE(found.Stopped);
    EXPECT_TRUE(found.Points.empty());
}

}  // namespace
}  // namespace dovev
