#pragma once
// Slopes by central differences: the independent yardstick exact derivatives
// are held against. Seven samples of g at t + k*h (k = -1, -1/2, -1/4, 0,
// 1/4, 1/2, 1) give two Richardson-extrapolated central differences, whose
// agreement bounds the error, and two second differences, whose agreement
// tells a smooth neighbourhood from a kink, a jump or a step too coarse.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace dovev::test {

constexpr std::array<double, 7> SlopeOffsets{-1, -0.5, -0.25, 0, 0.25, 0.5, 1};
constexpr std::size_t SlopeSamples = SlopeOffsets.size();

// A step that is small beside t and beside the scale 1e-2.
inline double SlopeStep(double t)
{
    return 1e-4 * std::max(std::fabs(t), 1e-2);
}

struct TSlope {
    // False when a sample left the reals or the samples do not look smooth:
    // then there is nothing to compare with.
    bool Smooth = false;
    double Value = 0;
    double Tolerance = 0;  // the exact slope lies within Value +- Tolerance

    bool Admits(double exact) const { return std::fabs(exact - Value) <= Tolerance; }
};

// samples[k] = g(t + SlopeOffsets[k] * h). `magnitude` is the size of the
// numbers g computes its value from (its inputs, parameters), where they are
// larger than the samples themselves: rounding scales with them.
inline TSlope SlopeFromSamples(const std::array<double, SlopeSamples>& s, double h,
                               double magnitude = 0)
{
    double scale = magnitude;
    for (const double v : s) {
        if (!std::isfinite(v))
            return {};
        scale = std::max(scale, std::fabs(v));
    }
    const double eps = std::numeric_limits<double>::epsilon();
    const double d1 = (s[6] - s[0]) / (2 * h);
    const double d2 = (s[5] - s[1]) / h;
    const double d4 = (s[4] - s[2]) / (h / 2);
    const double r12 = (4 * d2 - d1) / 3;  // error O(h^4)
    const double r24 = (4 * d4 - d2) / 3;  // about 16 times smaller
    // Rounding: each sample is off by up to eps*scale, and r24 weighs them
    // by about 6/h in all; the margin covers rounding inside g as well.
    const double noise = 64 * eps * scale / h;
    const double q = h / 4;
    const double second4 = (s[4] - 2 * s[3] + s[2]) / (q * q);
    const double second2 = (s[5] - 2 * s[3] + s[1]) / (4 * q * q);
    const double noise2 = 256 * eps * scale / (q * q);

    TSlope slope;
    slope.Value = r24;
    slope.Tolerance = std::fabs(r12 - r24) + noise + 1e-12 * std::fabs(r24);
    slope.Smooth = std::fabs(r12 - r24) <= 1e-5 * std::fabs(r24) + noise &&
                   std::fabs(second4 - second2) <=
                       0.1 * std::max(std::fabs(second4), std::fabs(second2)) + noise2;
    return slope;
}

}  // namespace dovev::test
