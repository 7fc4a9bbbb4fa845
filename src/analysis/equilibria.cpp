#include "analysis/equilibria.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace dovev {

namespace {

// The bases of the Halton sequence, one per variable.
constexpr std::array<unsigned, MaxEquations> Primes{
    2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

// The digits of `index` in `base` mirrored about the point: a number in
// [0, 1) that fills the interval more evenly than random numbers do.
double RadicalInverse(unsigned index, unsigned base)
{
    double result = 0, unit = 1.0 / base;
    for (; index > 0; index /= base, unit /= base)
        result += unit * (index % base);
    return result;
}

int DefaultSeedCount(int n)
{
    return n <= 3 ? 1000 : std::min(10000, 1000 * (n - 2));
}

// The largest distance in one variable, as a part of the box's width.
double RelativeDistance(const std::vector<double>& a, const std::vector<double>& b,
                        const std::vector<double>& widths)
{
    double distance = 0;
    for (std::size_t k = 0; k < a.size(); ++k)
        distance = std::max(distance, std::abs(a[k] - b[k]) / widths[k]);
    return distance;
}

// |Yk'| in the middle of its values over the seeds: a size of Yk' in the box
// that a pole or two do not spoil.
double MedianMagnitude(std::vector<double> values)
{
    if (values.empty())
        return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Newton's method over one system in one box, its scratch space reused from
// one starting point to the next. It works in scaled quantities: the
// variables as parts of the box's widths and each Yk' divided by its size in
// the box, so that neither the line search nor the rank of the Jacobian
// depends on the units of a variable.
class TNewton {
public:
    TNewton(const TCompiledSystem& sys, TJacobianFn& jacobian, const TBox& box,
            const TEquilibriumOptions& options)
        : sys_(sys), jacobian_(jacobian), box_(box), options_(options),
          n_(static_cast<std::size_t>(sys.EqCount())), widths_(n_), scales_(n_, 1.0),
          jacobianValues_(n_ * n_), matrix_(n_, n_), scaledF_(n_), step_(n_), solver_(n_, n_),
          trial_(n_), trialF_(n_)
    {
        for (std::size_t k = 0; k < n_; ++k)
            widths_[k] = box[k].Width();
    }

    std::size_t Size() const { return n_; }
    const std::vector<double>& Widths() const { return widths_; }

    bool Evaluate(const std::vector<double>& y, std::vector<double>& f)
    {
        return sys_.Evaluate(options_.X, y.data(), f.data()) == 0;
    }

    void SetScales(const std::vector<std::vector<double>>& values)
    {
        double largest = 0;
        for (std::size_t k = 0; k < n_; ++k) {
            std::vector<double> magnitudes;
            magnitudes.reserve(values.size());
            double finiteMax = 0;
            for (const std::vector<double>& f : values) {
                magnitudes.push_back(std::abs(f[k]));
                finiteMax = std::max(finiteMax, std::abs(f[k]));
            }
            // Zero in more than half of the box: the largest value instead.
            const double median = MedianMagnitude(std::move(magnitudes));
            scales_[k] = median > 0 ? median : finiteMax;
            largest = std::max(largest, scales_[k]);
        }
        // An equation that is zero at every seed borrows the size of the others.
        for (double& scale : scales_)
            if (!(scale > 0))
                scale = largest > 0 ? largest : 1.0;
    }

    double ScaledResidual(const std::vector<double>& f) const
    {
        double worst = 0;
        for (std::size_t k = 0; k < n_; ++k)
            worst = std::max(worst, std::abs(f[k]) / scales_[k]);
        return worst;
    }

    // From `y` (with f = Y' there) towards a zero of Y'; true when `y` ends
    // at an equilibrium.
    bool Solve(std::vector<double>& y, std::vector<double>& f)
    {
        double merit = Merit(f);
        for (int iteration = 0; iteration < options_.MaxIterations && merit > 0; ++iteration) {
            if (!ScaledJacobian(y))
                return false;
            for (std::size_t i = 0; i < n_; ++i)
                scaledF_(static_cast<Eigen::Index>(i)) = -f[i] / scales_[i];
            // The least-squares step of least length: on a curve of
            // equilibria the Jacobian is singular, and this step goes
            // straight to the nearest point of the curve.
            solver_.compute(matrix_);
            step_ = solver_.solve(scaledF_);
            if (!step_.allFinite())
                return false;
            const double longest = step_.cwiseAbs().maxCoeff();
            if (longest > 1)
                step_ /= longest;  // at most one box width at a time
            const double t = LineSearch(y, merit);
            // No decrease along a Newton direction: rounding level reached
            // (or a minimum of |Y'| that is no zero); the residual tells.
            if (t == 0)
                break;
            std::swap(y, trial_);
            std::swap(f, trialF_);
            if (!InReach(y))
                return false;
            if (t * std::min(longest, 1.0) <= 1e-13)
                break;
        }
        return ScaledResidual(f) <= options_.ResidualTol;
    }

    // The direction, in box-relative units, along which the Jacobian at `y`
    // changes Y' least (its null vector when singular); empty when the
    // Jacobian is not defined there.
    std::vector<double> FlattestDirection(const std::vector<double>& y)
    {
        if (!ScaledJacobian(y))
            return {};
        Eigen::JacobiSVD<Eigen::MatrixXd> svd(matrix_, Eigen::ComputeFullV);
        const Eigen::VectorXd v = svd.matrixV().col(static_cast<Eigen::Index>(n_ - 1));
        std::vector<double> direction(n_);
        for (std::size_t k = 0; k < n_; ++k)
            direction[k] = v(static_cast<Eigen::Index>(k)) * widths_[k];
        return direction;
    }

    bool InBox(const std::vector<double>& y, double margin) const
    {
        for (std::size_t k = 0; k < n_; ++k) {
            const double u = (y[k] - box_[k].Lo) / widths_[k];
            if (!(u >= -margin && u <= 1 + margin))
                return false;
        }
        return true;
    }

private:
    TCompiledSystem sys_;
    TJacobianFn& jacobian_;
    const TBox& box_;
    const TEquilibriumOptions& options_;
    std::size_t n_;
    std::vector<double> widths_, scales_, jacobianValues_;
    Eigen::MatrixXd matrix_;
    Eigen::VectorXd scaledF_, step_;
    Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> solver_;
    std::vector<double> trial_, trialF_;

    double Merit(const std::vector<double>& f) const
    {
        double sum = 0;
        for (std::size_t k = 0; k < n_; ++k)
            sum += (f[k] / scales_[k]) * (f[k] / scales_[k]);
        return sum / 2;
    }

    // The part of step_ to take from `y` (then in trial_, with Y' in
    // trialF_ and `merit` updated), halving it until the merit falls
    // enough; 0 when it does not.
    double LineSearch(const std::vector<double>& y, double& merit)
    {
        double t = 1;
        for (int halving = 0; halving < 20; ++halving, t /= 2) {
            for (std::size_t k = 0; k < n_; ++k)
                trial_[k] = y[k] + t * step_(static_cast<Eigen::Index>(k)) * widths_[k];
            if (!Evaluate(trial_, trialF_))
                continue;
            const double trialMerit = Merit(trialF_);
            if (trialMerit < (1 - 1e-4 * t) * merit) {
                merit = trialMerit;
                return t;
            }
        }
        return 0;
    }

    // Newton may wander a box width beyond the box, not further: a root
    // found out there is dropped anyway, and the way there costs time.
    bool InReach(const std::vector<double>& y) const { return InBox(y, 1.0); }

    bool ScaledJacobian(const std::vector<double>& y)
    {
        if (jacobian_(options_.X, y.data(), jacobianValues_.data()) != 0)
            return false;
        for (std::size_t i = 0; i < n_; ++i)
            for (std::size_t k = 0; k < n_; ++k)
                matrix_(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) =
                    jacobianValues_[i * n_ + k] * widths_[k] / scales_[i];
        return matrix_.allFinite();
    }
};

struct TCandidate {
    std::vector<double> Y, F;
    double Residual = 0;  // scaled
};

// The eigenvalues of the (unscaled) Jacobian at `point.Y`, and its type.
void Characterise(TEquilibrium& point, TJacobianFn& jacobian, const TEquilibriumOptions& options)
{
    const std::size_t n = point.Y.size();
    std::vector<double> values(n * n);
    if (jacobian(options.X, point.Y.data(), values.data()) != 0) {
        point.Type = TEquilibriumType::Undetermined;
        return;
    }
    Eigen::MatrixXd matrix(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            matrix(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) = values[i * n + k];
    if (!matrix.allFinite()) {
        point.Type = TEquilibriumType::Undetermined;
        return;
    }
    Eigen::EigenSolver<Eigen::MatrixXd> solver(matrix, false);
    if (solver.info() != Eigen::Success) {
        point.Type = TEquilibriumType::Undetermined;
        return;
    }
    const auto& eigenvalues = solver.eigenvalues();
    point.Eigenvalues.assign(eigenvalues.data(), eigenvalues.data() + eigenvalues.size());
    std::sort(point.Eigenvalues.begin(), point.Eigenvalues.end(),
              [](std::complex<double> a, std::complex<double> b) {
                  return a.real() != b.real() ? a.real() < b.real() : a.imag() > b.imag();
              });
    ClassifyEquilibrium(point, options.ZeroTol, options.RepeatTol);
}

bool HasZeroEigenvalue(const TEquilibrium& point, double zeroTol)
{
    double largest = 0;
    for (const auto& lambda : point.Eigenvalues)
        largest = std::max(largest, std::abs(lambda));
    for (const auto& lambda : point.Eigenvalues)
        if (std::abs(lambda) <= zeroTol * largest)
            return true;
    return false;
}

// Whether an equilibrium with a singular Jacobian has others right beside
// it: from a point a thousandth of the box away along the Jacobian's null
// direction, Newton's method goes back to an isolated point but stays near
// the start on a curve or surface of equilibria.
bool IsIsolated(const TCandidate& point, TNewton& newton)
{
    constexpr double probe = 1e-3;
    std::vector<double> direction = newton.FlattestDirection(point.Y);
    if (direction.empty())
        return true;
    double longest = 0;
    for (std::size_t k = 0; k < direction.size(); ++k)
        longest = std::max(longest, std::abs(direction[k]) / newton.Widths()[k]);
    if (!(longest > 0))
        return true;
    for (const double sign : {1.0, -1.0}) {
        std::vector<double> y(point.Y), f(y.size());
        for (std::size_t k = 0; k < y.size(); ++k)
            y[k] += sign * probe * direction[k] / longest;
        if (!newton.Evaluate(y, f) || !newton.Solve(y, f))
            continue;
        return RelativeDistance(y, point.Y, newton.Widths()) < probe / 10;
    }
    return true;
}

// Up to `count` of the points, each as far from those chosen before as can
// be, starting with the one nearest the box's centre.
std::vector<std::size_t> SpreadChoice(const std::vector<TCandidate>& points,
                                      const std::vector<std::size_t>& among, const TBox& box,
                                      const std::vector<double>& widths, int count)
{
    std::vector<std::size_t> chosen;
    if (among.empty() || count <= 0)
        return chosen;
    std::vector<double> centre(box.size());
    for (std::size_t k = 0; k < box.size(); ++k)
        centre[k] = (box[k].Lo + box[k].Hi) / 2;
    std::vector<double> nearest(among.size());
    for (std::size_t m = 0; m < among.size(); ++m)
        nearest[m] = -RelativeDistance(points[among[m]].Y, centre, widths);
    while (static_cast<int>(chosen.size()) < count) {
        const std::size_t best = static_cast<std::size_t>(
            std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
        // Nothing left but points beside those chosen.
        if (!chosen.empty() && !(nearest[best] > 1e-3))
            break;
        chosen.push_back(among[best]);
        for (std::size_t m = 0; m < among.size(); ++m) {
            const double d = RelativeDistance(points[among[m]].Y, points[among[best]].Y, widths);
            nearest[m] = chosen.size() == 1 ? d : std::min(nearest[m], d);
        }
    }
    return chosen;
}

}  // namespace

std::string_view EquilibriumTypeName(TEquilibriumType type)
{
    switch (type) {
    case TEquilibriumType::StableNode:
        return "stable node";
    case TEquilibriumType::UnstableNode:
        return "unstable node";
    case TEquilibriumType::StableFocus:
        return "stable focus";
    case TEquilibriumType::UnstableFocus:
        return "unstable focus";
    case TEquilibriumType::Saddle:
        return "saddle";
    case TEquilibriumType::SaddleFocus:
        return "saddle-focus";
    case TEquilibriumType::Centre:
        return "centre";
    case TEquilibriumType::NonHyperbolic:
        return "non-hyperbolic";
    case TEquilibriumType::Degenerate:
        return "degenerate";
    case TEquilibriumType::Undetermined:
        break;
    }
    return "undetermined";
}

std::optional<TEquilibriumType> EquilibriumTypeOfName(std::string_view name)
{
    for (int k = 0; k <= static_cast<int>(TEquilibriumType::Undetermined); ++k) {
        const auto type = static_cast<TEquilibriumType>(k);
        if (EquilibriumTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

void ClassifyEquilibrium(TEquilibrium& point, double zeroTol, double repeatTol)
{
    const auto& lambdas = point.Eigenvalues;
    const int n = static_cast<int>(lambdas.size());
    point.StableDim = point.UnstableDim = point.CentreDim = 0;
    if (n == 0) {
        point.Type = TEquilibriumType::Undetermined;
        return;
    }
    double largest = 0;
    for (const auto& lambda : lambdas)
        largest = std::max(largest, std::abs(lambda));
    const double zero = zeroTol * largest;
    bool zeroEigenvalue = largest == 0, complexPair = false;
    for (const auto& lambda : lambdas) {
        if (lambda.real() < -zero)
            ++point.StableDim;
        else if (lambda.real() > zero)
            ++point.UnstableDim;
        else
            ++point.CentreDim;
        zeroEigenvalue = zeroEigenvalue || std::abs(lambda) <= zero;
        complexPair = complexPair || std::abs(lambda.imag()) > repeatTol * largest;
    }
    // In the plane a repeated eigenvalue sits on the border of nodes and
    // foci, and a rounding error moves it to either side.
    const bool repeated = n == 2 && std::abs(lambdas[0] - lambdas[1]) <= repeatTol * largest;
    if (zeroEigenvalue || repeated)
        point.Type = TEquilibriumType::Degenerate;
    else if (point.CentreDim == n)
        point.Type = TEquilibriumType::Centre;
    else if (point.CentreDim > 0)
        point.Type = TEquilibriumType::NonHyperbolic;
    else if (point.StableDim == n)
        point.Type = complexPair ? TEquilibriumType::StableFocus : TEquilibriumType::StableNode;
    else if (point.UnstableDim == n)
        point.Type = complexPair ? TEquilibriumType::UnstableFocus : TEquilibriumType::UnstableNode;
    else
        point.Type = complexPair ? TEquilibriumType::SaddleFocus : TEquilibriumType::Saddle;
}

TEquilibria FindEquilibria(const TCompiledSystem& sys, TJacobianFn jacobian, const TBox& box,
                           const TEquilibriumOptions& options, std::stop_token stop)
{
    const int n = sys.EqCount();
    if (const std::string problem = BoxProblem(box, n); !problem.empty())
        throw std::invalid_argument(problem);
    if (!jacobian)
        throw std::invalid_argument("no Jacobian");
    TEquilibria result;
    TNewton newton(sys, jacobian, box, options);
    const std::size_t size = newton.Size();

    // The seeds where the system is defined, and Y' there.
    result.Seeds = options.Seeds > 0 ? options.Seeds : DefaultSeedCount(n);
    std::vector<std::vector<double>> seeds, values;
    seeds.reserve(static_cast<std::size_t>(result.Seeds));
    values.reserve(static_cast<std::size_t>(result.Seeds));
    std::vector<double> y(size), f(size);
    for (int s = 0; s < result.Seeds; ++s) {
        for (std::size_t k = 0; k < size; ++k)
            y[k] = box[k].Lo +
                   box[k].Width() * RadicalInverse(static_cast<unsigned>(s + 1), Primes[k]);
        if (newton.Evaluate(y, f)) {
            seeds.push_back(y);
            values.push_back(f);
        }
    }
    newton.SetScales(values);

    std::vector<TCandidate> found;
    for (std::size_t s = 0; s < seeds.size(); ++s) {
        if (stop.stop_requested()) {
            result.Stopped = true;
            break;
        }
        if (!newton.Solve(seeds[s], values[s]) || !newton.InBox(seeds[s], options.Margin))
            continue;
        ++result.Converged;
        TCandidate candidate{std::move(seeds[s]), std::move(values[s]), 0};
        candidate.Residual = newton.ScaledResidual(candidate.F);
        auto same = std::find_if(found.begin(), found.end(), [&](const TCandidate& known) {
            return RelativeDistance(known.Y, candidate.Y, newton.Widths()) <= options.DuplicateTol;
        });
        if (same == found.end())
            found.push_back(std::move(candidate));
        else if (candidate.Residual < same->Residual)
            *same = std::move(candidate);
    }

    std::vector<TEquilibrium> points(found.size());
    std::vector<std::size_t> continuum;
    for (std::size_t m = 0; m < found.size(); ++m) {
        TEquilibrium& point = points[m];
        point.Y = found[m].Y;
        for (double value : found[m].F)
            point.Residual = std::max(point.Residual, std::abs(value));
        Characterise(point, jacobian, options);
        if (HasZeroEigenvalue(point, options.ZeroTol) && !IsIsolated(found[m], newton)) {
            point.Isolated = false;
            continuum.push_back(m);
        }
    }
    result.NonIsolated = !continuum.empty();
    result.NonIsolatedFound = static_cast<int>(continuum.size());
    const std::vector<std::size_t> kept =
        SpreadChoice(found, continuum, box, newton.Widths(), options.MaxRepresentatives);
    for (std::size_t m = 0; m < points.size(); ++m)
        if (points[m].Isolated || std::find(kept.begin(), kept.end(), m) != kept.end())
            result.Points.push_back(std::move(points[m]));
    std::sort(result.Points.begin(), result.Points.end(),
              [](const TEquilibrium& a, const TEquilibrium& b) { return a.Y < b.Y; });
    return result;
}

}  // namespace dovev
