// Any accepted expression, as Y1' of a system of 1..25 equations: its exact
// Jacobian compiles and runs, and
//   - where the right-hand side leaves the reals, the Jacobian reports that
//     equation too; where both run, they give the same values of Y';
//   - where the expression is smooth near a moderate point (every value
//     computed on the way is 0 or between 1e-50 and 1e50 in size, and the
//     difference quotients of seven samples agree), the Jacobian is finite
//     and agrees with the difference quotient, to within the rounding of
//     the largest of those values. A disagreement at the point
//     alone that is gone a little to either side is a branch chosen at an
//     isolated point (IF(Y1=0.3, 0.3, Y1) has slope 0 at 0.3), not a fault.
//
// Input: byte 0 picks the number of equations, byte 1 spreads a pool of
// values over X, Y1..Yn and C1..C30, byte 2 chooses the pool (bit 0: huge,
// tiny and non-finite values besides, where only the first rule is held),
// bytes 3..10 are one raw double for the pool; the rest is the text.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numdiff.h"
#include "solver/compiledsys.h"
#include "solver/exprwalk.h"
#include "solver/jacobian.h"
#include "spread_values.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"

using namespace dovev;

namespace {

constexpr std::size_t HeaderSize = 11;

bool Moderate(double v)
{
    const double a = std::fabs(v);
    return a == 0 || (a >= 1e-50 && a <= 1e50);
}

// Every value the compiled program computes for the tree, following the
// branches IF chooses, is moderate; `largest` grows to the largest of them.
bool AllModerate(const TExprNode* node, std::span<const double> vars, double& largest)
{
    if (!node)
        return true;
    const double value = WalkExpr(node, vars);
    if (!Moderate(value))
        return false;
    largest = std::max(largest, std::fabs(value));
    if (node->Kind == TNodeKind::nkFunc && node->Func == TExprFunc::efIf)
        return AllModerate(node->Arg1.get(), vars, largest) &&
               AllModerate(WalkExpr(node->Arg1.get(), vars) != 0 ? node->Arg2.get()
                                                                 : node->Arg3.get(),
                           vars, largest);
    return AllModerate(node->Arg1.get(), vars, largest) &&
           AllModerate(node->Arg2.get(), vars, largest) &&
           AllModerate(node->Arg3.get(), vars, largest);
}

bool Same(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

struct TPoint {
    double X;
    std::vector<double> Y;
};

// ∂Y1'/∂Yj, or NaN where the Jacobian reports equation 1.
double Slope(TCompiledJacobian& jac, const TPoint& p, int j)
{
    const int n = jac.EqCount();
    std::vector<double> dfdy(static_cast<std::size_t>(n * n));
    if (jac.Run(p.X, p.Y.data(), dfdy.data()) != 0)
        return NAN;
    return dfdy[static_cast<std::size_t>(j)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < HeaderSize)
        return 0;
    const int n = 1 + data[0] % MaxEquations;
    const std::uint8_t spread = data[1];
    const bool extreme = (data[2] & 1) != 0;
    double raw = 0;
    std::memcpy(&raw, data + 3, sizeof raw);
    const double inf = std::numeric_limits<double>::infinity();
    const double tame =
        std::isfinite(raw) && std::fabs(raw) >= 1e-3 && std::fabs(raw) <= 1e3 ? raw : 0.75;
    const std::array<double, 16> moderatePool{0.3, -1.7, 2.5, 0.9, -0.6, 4,     1.1, -2.2,
                                              0,   1,    -1,  0.5, 3,    -0.25, 7.5, tame};
    const std::array<double, 16> extremePool{raw,   0.0,    -0.0,   1.0,    -1.0, 2.0,  0.5, -3.5,
                                             1e300, -1e300, 1e-310, ExprPi, inf,  -inf, NAN, 1e-3};
    const auto& pool = extreme ? extremePool : moderatePool;

    const std::string_view text(reinterpret_cast<const char*>(data + HeaderSize),
                                size - HeaderSize);
    const TExprResult checked = CheckExpr(text, StandardVarTable(n));
    if (checked.Code != ExprOk)
        return 0;

    const std::vector<double> vars = fuzz::SpreadValues(pool, spread, n);

    TDynSys sys;
    ClearDynSys(sys);
    sys.EqCount = static_cast<std::uint8_t>(n);
    sys.Eq[1] = std::string(text.substr(0, 255));
    for (int k = 2; k <= n; ++k)
        sys.Eq[static_cast<std::size_t>(k)] = "Y" + std::to_string(k);
    for (int i = 1; i <= MaxParams; ++i)
        sys.C[static_cast<std::size_t>(i)] = vars[static_cast<std::size_t>(n + i)];
    auto rhs = TCompiledSystem::Compile(sys);
    auto jac = CompileJacobian(sys);
    if (!rhs || !jac)
        std::abort();  // every expression the checker takes has a Jacobian

    const TPoint point{vars[0], std::vector<double>(vars.begin() + 1, vars.begin() + 1 + n)};
    std::vector<double> f(static_cast<std::size_t>(n)), fj(f.size());
    std::vector<double> dfdy(static_cast<std::size_t>(n * n));
    const int rhsBad = rhs->Evaluate(point.X, point.Y.data(), f.data());
    const int jacBad = jac->Run(point.X, point.Y.data(), dfdy.data(), fj.data());
    if (rhsBad != 0 && (jacBad == 0 || jacBad > rhsBad))
        std::abort();  // the value left the reals, the Jacobian did not say so
    if (rhsBad == 0 && jacBad == 0)
        for (int i = 0; i < n; ++i)
            if (!Same(f[static_cast<std::size_t>(i)], fj[static_cast<std::size_t>(i)]))
                std::abort();
    // Rounding in the samples scales with the largest number computed on
    // the way: 1E20+Y1 is flat in Y1 to the last bit, its slope is not.
    double magnitude = 0;
    for (const double v : vars)
        magnitude = std::max(magnitude, std::fabs(v));
    // Past a million on the way, the arguments themselves carry rounding that
    // a steep function turns into more than the comparison allows, on both
    // sides alike (TG(1E11+Y1): its argument is off by 1E11 * eps, and the
    // exact and the sampled slope by a part in 1E5): only the checks above hold.
    if (extreme || rhsBad != 0 || !AllModerate(checked.Tree.get(), vars, magnitude) ||
        magnitude > 1e6)
        return 0;
    for (int j = 0; j < n; ++j) {
        const double t = point.Y[static_cast<std::size_t>(j)];
        const double h = test::SlopeStep(t);
        std::array<double, test::SlopeSamples> samples{};
        for (std::size_t k = 0; k < samples.size(); ++k) {
            TPoint shifted = point;
            shifted.Y[static_cast<std::size_t>(j)] = t + test::SlopeOffsets[k] * h;
            samples[k] = rhs->Evaluate(shifted.X, shifted.Y.data(), f.data()) == 0 ? f[0] : NAN;
        }
        // Samples far smaller than a number computed on the way carry its
        // rounding and little else (TG(1E23*Y1) is noise at any step).
        double sampleScale = 0;
        for (const double v : samples)
            sampleScale = std::max(sampleScale, std::fabs(v));
        const test::TSlope slope = test::SlopeFromSamples(samples, h, magnitude);
        if (!slope.Smooth || magnitude > 1e8 * sampleScale)
            continue;
        const auto agrees = [&](double exact) {
            return std::fabs(exact - slope.Value) <=
                   100 * slope.Tolerance +
                       1e-6 * std::max(std::fabs(exact), std::fabs(slope.Value));
        };
        const double exact = jacBad == 0 ? dfdy[static_cast<std::size_t>(j)] : NAN;
        if (agrees(exact))
            continue;
        // An isolated point: the slope a little to either side agrees.
        TPoint left = point, right = point;
        left.Y[static_cast<std::size_t>(j)] = t - h / 8;
        right.Y[static_cast<std::size_t>(j)] = t + h / 8;
        if (agrees(Slope(*jac, left, j)) && agrees(Slope(*jac, right, j)))
            continue;
        std::abort();
    }
    return 0;
}
