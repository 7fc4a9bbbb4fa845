#pragma once
// The yardstick of the Lyapunov spectrum: the same QR method on Lorenz's
// system written out by hand, its right-hand side and Jacobian in C++, on the
// same integrator the program uses for it (extrapolation, absolute tolerance
// a thousandth of the relative one): the orbit alone through the transient,
// then the orbit and three tangent vectors, orthonormalised by Gram-Schmidt
// after every interval and started again from there with the step and order
// reached. What the program adds to this is its compiled right-hand side and
// Jacobian, and its checks.

#include <array>
#include <cmath>
#include <span>

#include "solver/extrapolation.h"
#include "solver_systems.h"

namespace dovev::bench {

struct TLorenzSpectrumCpp {
    bool Ok = false;
    std::array<double, 3> Exponents{};
};

inline int LorenzTangentCpp(void* context, double, const double* y, double* dy)
{
    const auto* p = static_cast<const TLorenzParams*>(context);
    dy[0] = p->Sigma * (y[1] - y[0]);
    dy[1] = y[0] * (p->R - y[2]) - y[1];
    dy[2] = y[0] * y[1] - p->B * y[2];
    const double j[3][3] = {
        {-p->Sigma, p->Sigma, 0}, {p->R - y[2], -1, -y[0]}, {y[1], y[0], -p->B}};
    for (int k = 0; k < 3; ++k) {
        const double* v = y + 3 + 3 * k;
        double* dv = dy + 3 + 3 * k;
        for (int i = 0; i < 3; ++i)
            dv[i] = j[i][0] * v[0] + j[i][1] * v[1] + j[i][2] * v[2];
    }
    return 0;
}

inline TLorenzSpectrumCpp LorenzSpectrumCpp(TLorenzParams params, const std::array<double, 3>& y0,
                                            double skip, double every, long intervals, double tol)
{
    TLorenzSpectrumCpp result;
    TIntegratorOptions options;
    options.RelTol = tol;
    TExtrapolationIntegrator orbit(TRhs{3, LorenzCpp, &params}, options);
    if (orbit.Reset(0, y0).Kind != TAdvance::Reached ||
        orbit.AdvanceTo(skip).Kind != TAdvance::Reached)
        return result;
    std::array<double, 12> y{};
    for (int i = 0; i < 12; ++i)
        y[std::size_t(i)] = i < 3 ? orbit.Y()[std::size_t(i)] : (i - 3) % 4 == 0 ? 1.0 : 0.0;
    TExtrapolationIntegrator integ(TRhs{12, LorenzTangentCpp, &params}, options);
    std::array<double, 3> sums{};
    double x = skip;
    for (long m = 0; m < intervals; ++m) {
        if (integ.Restart(x, y).Kind != TAdvance::Reached ||
            integ.AdvanceTo(x + every).Kind != TAdvance::Reached)
            return result;
        x = integ.X();
        std::copy(integ.Y().begin(), integ.Y().end(), y.begin());
        // Modified Gram-Schmidt.
        for (int k = 0; k < 3; ++k) {
            double* v = y.data() + 3 + 3 * k;
            for (int j = 0; j < k; ++j) {
                const double* q = y.data() + 3 + 3 * j;
                const double dot = q[0] * v[0] + q[1] * v[1] + q[2] * v[2];
                for (int i = 0; i < 3; ++i)
                    v[i] -= dot * q[i];
            }
            const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (!(r > 0) || !std::isfinite(r))
                return result;
            for (int i = 0; i < 3; ++i)
                v[i] /= r;
            sums[std::size_t(k)] += std::log(r);
        }
    }
    result.Ok = true;
    for (std::size_t k = 0; k < 3; ++k)
        result.Exponents[k] = sums[k] / (double(intervals) * every);
    return result;
}

}  // namespace dovev::bench
