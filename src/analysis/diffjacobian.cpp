/*
 * Wraps a compiled system in a function object that builds the row-major n×n Jacobian by central
 * differences, one column per variable. When one shifted point falls outside the domain, that
 * column uses a one-sided difference against the value at the point itself. The object's scratch
 * vectors are reused from call to call. ExactJacobian wraps the symbolic compiled Jacobian in the
 * same function type, so callers can use either one.
 */
#include "analysis/diffjacobian.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace dovev {

namespace {

class TDifferenceJacobian {
public:
    TDifferenceJacobian(const TCompiledSystem& sys, std::vector<double> typical)
        : sys_(sys), n_(static_cast<std::size_t>(sys.EqCount())), typical_(std::move(typical)),
          shifted_(n_), plus_(n_), minus_(n_), centre_(n_)
    {
        // A typical vector shorter than n is padded with 1, and any non-finite or non-positive
        // entry becomes 1, so each step below is at least factor.
        typical_.resize(n_, 1.0);
        for (double& t : typical_)
            t = std::isfinite(t) && t > 0 ? std::abs(t) : 1.0;
    }

    int operator()(double x, const double* y, double* dfdy)
    {
        // cbrt(eps) is about 6.06e-6, so y_k = 2 with typical 1 gives h ≈ 1.21e-5.
        static const double factor = std::cbrt(std::numeric_limits<double>::epsilon());
        bool centreKnown = false;
        shifted_.assign(y, y + n_);
        for (std::size_t k = 0; k < n_; ++k) {
            const double h = factor * std::max(std::abs(y[k]), typical_[k]);
            // Steps that are exact in binary, so that the divisor is the
            // distance actually taken.
            shifted_[k] = y[k] + h;
            // This is the distance y+h actually lies from y after rounding, which can differ from
            // h.
            const double up = shifted_[k] - y[k];
            const int plusCode = sys_.Evaluate(x, shifted_.data(), plus_.data());
            shifted_[k] = y[k] - h;
            const double down = y[k] - shifted_[k];
            const int minusCode = sys_.Evaluate(x, shifted_.data(), minus_.data());
            // Y_k is restored so that the next column shifts only its own variable.
            shifted_[k] = y[k];
            double divisor = up + down;
            if (plusCode != 0 || minusCode != 0) {
                // One side is outside the domain: difference with the centre.
                if (!centreKnown) {
                    // The centre is evaluated at most once per call, and only when a column needs
                    // it; a failure there is returned as is.
                    if (const int code = sys_.Evaluate(x, y, centre_.data()); code != 0)
                        return code;
                    centreKnown = true;
                }
                if (plusCode == 0) {
                    minus_ = centre_;
                    divisor = up;
                } else if (minusCode == 0) {
                    plus_ = centre_;
                    divisor = down;
                } else {
                    // When both sides fail, the plus side's code is returned, and only the columns
                    // before k have been written.
                    return plusCode;
                }
            }
            // Each pass writes column k: entry (i, k) is ∂Y_i'/∂Y_k.
            for (std::size_t i = 0; i < n_; ++i)
                dfdy[i * n_ + k] = (plus_[i] - minus_[i]) / divisor;
        }
        return 0;
    }

private:
    TCompiledSystem sys_;
    std::size_t n_;
    std::vector<double> typical_, shifted_, plus_, minus_, centre_;
};

}  // namespace

TJacobianFn DifferenceJacobian(const TCompiledSystem& sys, std::vector<double> typical)
{
    return TDifferenceJacobian(sys, std::move(typical));
}

TJacobianFn ExactJacobian(const TDynSys& sys)
{
    std::optional<TCompiledJacobian> compiled = CompileJacobian(sys);
    if (!compiled)
        return {};
    return [jacobian = std::move(*compiled)](double x, const double* y, double* dfdy) mutable {
        return jacobian.Run(x, y, dfdy);
    };
}

}  // namespace dovev
