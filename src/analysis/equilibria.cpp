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

// A box reaching far from zero is shrunk by this factor at each level of
// starting points.
constexpr double LevelShrink = 1e-6;

// How many times the range can shrink by LevelShrink towards its point
// nearest zero (`anchor`) and still reach as far from it as that point's size
// and 1.
int ShrinkLevels(const TInterval& range, double& anchor)
{
    anchor = std::clamp(0.0, range.Lo, range.Hi);
    const double reach = std::max(range.Hi - anchor, anchor - range.Lo);
    const double unit = std::max(1.0, std::abs(anchor));
    int levels = 0;
    for (double r = reach * LevelShrink; r >= unit; r *= LevelShrink)
        ++levels;
    return levels;
}

// The box itself and its copies shrunk towards the points nearest zero, one
// level more in each (a variable whose range shrinks less keeps its smallest).
std::vector<TBox> SeedBoxes(const TBox& box)
{
    std::vector<double> anchors(box.size());
    std::vector<int> levels(box.size());
    int deepest = 0;
    for (std::size_t k = 0; k < box.size(); ++k) {
        levels[k] = ShrinkLevels(box[k], anchors[k]);
        deepest = std::max(deepest, levels[k]);
    }
    std::vector<TBox> boxes{box};
    for (int level = 1; level <= deepest; ++level) {
        TBox shrunk(box);
        for (std::size_t k = 0; k < box.size(); ++k) {
            const double factor = std::pow(LevelShrink, std::min(level, levels[k]));
            shrunk[k] = {anchors[k] - (anchors[k] - box[k].Lo) * factor,
                         anchors[k] + (box[k].Hi - anchors[k]) * factor};
        }
        boxes.push_back(std::move(shrunk));
    }
    return boxes;
}

// `count` starting points: all in the box, or half in it and the others
// shared among its shrunk copies, each box filled by its own Halton sequence.
std::vector<std::vector<double>> SeedPoints(const TBox& box, int count)
{
    const std::vector<TBox> boxes = SeedBoxes(box);
    const int shrunkCount = static_cast<int>(boxes.size()) - 1;
    std::vector<std::vector<double>> points;
    points.reserve(static_cast<std::size_t>(count));
    const int inBox = shrunkCount == 0 ? count : (count + 1) / 2;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const int share = b == 0 ? inBox
                                 : (count - inBox) / shrunkCount +
                                       (static_cast<int>(b) <= (count - inBox) % shrunkCount);
        for (int s = 0; s < share; ++s) {
            std::vector<double> y(box.size());
            for (std::size_t k = 0; k < box.size(); ++k)
                y[k] = boxes[b][k].Lo + boxes[b][k].Width() *
                                            RadicalInverse(static_cast<unsigned>(s + 1), Primes[k]);
            points.push_back(std::move(y));
        }
    }
    return points;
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

// Whether two points are one equilibrium (TEquilibriumOptions::DuplicateTol).
bool SamePoint(const std::vector<double>& a, const std::vector<double>& b, const TBox& box,
               const TEquilibriumOptions& options)
{
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!(std::abs(a[k] - b[k]) <=
              options.DuplicateTol * std::max(std::abs(a[k]), std::abs(b[k])) +
                  options.DuplicateFloor * std::min(box[k].Width(), 1.0)))
            return false;
    return true;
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
// variables as parts of the box's widths and each Yk' divided by its size at
// the current point (the sum over j of |dYk'/dYj| (|Yj| + floor_j)), so that
// neither the line search nor the rank of the Jacobian depends on the units
// of a variable, nor on how much larger Y' is elsewhere in the box than near
// the root. Whether it has converged is judged at the point's own scale too
// (TEquilibriumOptions::Tolerance), not the box's.
class TNewton {
public:
    TNewton(const TCompiledSystem& sys, TJacobianFn& jacobian, const TBox& box,
            const TEquilibriumOptions& options)
        : sys_(sys), jacobian_(jacobian), box_(box), options_(options),
          n_(static_cast<std::size_t>(sys.EqCount())), widths_(n_), floors_(n_), scales_(n_, 1.0),
          weights_(n_, 1.0), jacobianValues_(n_ * n_), matrix_(n_, n_), scaledF_(n_), step_(n_),
          solver_(n_, n_), trial_(n_), trialF_(n_)
    {
        for (std::size_t k = 0; k < n_; ++k) {
            widths_[k] = box[k].Width();
            floors_[k] = options.ZeroFloor * std::min(widths_[k], 1.0);
        }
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
    // at an equilibrium: Newton's method has converged there.
    bool Solve(std::vector<double>& y, std::vector<double>& f)
    {
        double previousStep = 0, previousRatio = 0;
        for (int iteration = 0; iteration < options_.MaxIterations; ++iteration) {
            if (!NewtonStep(y, f))
                return false;
            double merit = Merit(f);
            if (Converged(y, f)) {
                Polish(y, f, merit);
                return true;
            }
            const double longest = step_.cwiseAbs().maxCoeff();
            // Steps that shrink by a steady ratio: a multiple root, which
            // Newton's method only approaches linearly.
            const double ratio = previousStep > 0 ? longest / previousStep : 0;
            const bool steady =
                ratio >= 0.4 && ratio <= 0.97 && std::abs(ratio - previousRatio) <= 0.02 * ratio;
            previousRatio = ratio;
            previousStep = longest;
            if (steady) {
                if (JumpToMultipleRoot(y, f, ratio, merit)) {
                    previousStep = previousRatio = 0;
                    continue;
                }
                if (!NewtonStep(y, f))
                    return false;
            }
            if (longest > 1)
                step_ /= longest;  // at most one box width at a time
            const double t = LineSearch(y, merit);
            // No decrease along a Newton direction: rounding level reached
            // (or a minimum of |Y'| that is no zero); the test below tells.
            if (t == 0)
                break;
            if (t < 1 || longest > 1)
                previousStep = previousRatio = 0;  // a damped step says nothing of the root
            std::swap(y, trial_);
            std::swap(f, trialF_);
            if (!InReach(y))
                return false;
        }
        return NewtonStep(y, f) && Converged(y, f);
    }

    // The direction, in box-relative units, along which the Jacobian at `y`
    // changes Y' least (its null vector when singular); empty when the
    // Jacobian is not defined there.
    std::vector<double> FlattestDirection(const std::vector<double>& y)
    {
        if (!LocalJacobian(y))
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

    // How far the point `y`, found by this method, may be from the
    // equilibrium in each variable.
    std::vector<double> Uncertainty(const std::vector<double>& y) const
    {
        std::vector<double> u(n_);
        for (std::size_t k = 0; k < n_; ++k)
            u[k] = options_.Tolerance * (std::abs(y[k]) + floors_[k]);
        return u;
    }

private:
    TCompiledSystem sys_;
    TJacobianFn& jacobian_;
    const TBox& box_;
    const TEquilibriumOptions& options_;
    std::size_t n_;
    std::vector<double> widths_, floors_, scales_, weights_, jacobianValues_;
    Eigen::MatrixXd matrix_;
    Eigen::VectorXd scaledF_, step_;
    Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> solver_;
    std::vector<double> trial_, trialF_;

    // The length of the weighted Y', computed without overflow or underflow.
    double Merit(const std::vector<double>& f) const
    {
        double largest = 0;
        for (std::size_t k = 0; k < n_; ++k)
            largest = std::max(largest, std::abs(f[k]) * weights_[k]);
        if (!(largest > 0) || !std::isfinite(largest))
            return largest;
        double sum = 0;
        for (std::size_t k = 0; k < n_; ++k)
            sum += std::pow(std::abs(f[k]) * weights_[k] / largest, 2);
        return largest * std::sqrt(sum);
    }

    // The full Newton step from `y` into step_ (scaled), the Jacobian there
    // in jacobianValues_; false when either is not defined.
    bool NewtonStep(const std::vector<double>& y, const std::vector<double>& f)
    {
        if (!LocalJacobian(y))
            return false;
        for (std::size_t i = 0; i < n_; ++i)
            scaledF_(static_cast<Eigen::Index>(i)) = -f[i] * weights_[i];
        // The least-squares step of least length: on a curve of equilibria
        // the Jacobian is singular, and this step goes straight to the
        // nearest point of the curve.
        solver_.compute(matrix_);
        step_ = solver_.solve(scaledF_);
        return step_.allFinite();
    }

    // Whether the step in step_ and the residual `f` at `y` are both within
    // the tolerance of the point's own scale. At a minimum of |Y'| that is
    // no zero the least-squares step is nought, but Y' is not: it cannot be
    // made by moving the point within its rounding.
    bool Converged(const std::vector<double>& y, const std::vector<double>& f) const
    {
        const std::vector<double> u = Uncertainty(y);
        for (std::size_t k = 0; k < n_; ++k)
            if (!(std::abs(step_(static_cast<Eigen::Index>(k)) * widths_[k]) <= u[k]))
                return false;
        for (std::size_t i = 0; i < n_; ++i) {
            double reach = 0;
            for (std::size_t k = 0; k < n_; ++k)
                reach += std::abs(jacobianValues_[i * n_ + k]) * u[k];
            if (!(std::abs(f[i]) <= reach))
                return false;
        }
        return true;
    }

    // At a root of multiplicity m each Newton step is (m - 1) / m of the one
    // before; m full steps at once land on it. Taken (into `y`, `f` and
    // `merit`) when Y' falls and the step from there is far shorter than
    // the jump: a polynomial seen from afar looks like a multiple root at
    // zero, and there the jump would only lose the way.
    bool JumpToMultipleRoot(std::vector<double>& y, std::vector<double>& f, double ratio,
                            double& merit)
    {
        const double multiplicity = std::round(1 / (1 - ratio));
        if (multiplicity < 2)
            return false;
        const double jump = multiplicity * step_.cwiseAbs().maxCoeff();
        for (std::size_t k = 0; k < n_; ++k)
            trial_[k] = y[k] + multiplicity * step_(static_cast<Eigen::Index>(k)) * widths_[k];
        if (!Evaluate(trial_, trialF_) || !InReach(trial_))
            return false;
        const double trialMerit = Merit(trialF_);
        if (!(trialMerit < merit) || !NewtonStep(trial_, trialF_) ||
            !(step_.cwiseAbs().maxCoeff() <= 1e-3 * jump))
            return false;
        merit = trialMerit;
        std::swap(y, trial_);
        std::swap(f, trialF_);
        return true;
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

    // The Jacobian at `y` (in jacobianValues_), the weights of the Yk' there
    // and the scaled Jacobian (in matrix_). An equation whose derivatives
    // all vanish at `y` keeps its size in the box as its weight.
    bool LocalJacobian(const std::vector<double>& y)
    {
        if (jacobian_(options_.X, y.data(), jacobianValues_.data()) != 0)
            return false;
        const std::vector<double> u = Uncertainty(y);
        for (std::size_t i = 0; i < n_; ++i) {
            double size = 0;
            for (std::size_t k = 0; k < n_; ++k)
                size += std::abs(jacobianValues_[i * n_ + k]) * u[k];
            size /= options_.Tolerance;
            weights_[i] = size > 0 && std::isfinite(1 / size) ? 1 / size : 1 / scales_[i];
            for (std::size_t k = 0; k < n_; ++k)
                matrix_(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) =
                    jacobianValues_[i * n_ + k] * widths_[k] * weights_[i];
        }
        return matrix_.allFinite();
    }

    // Once converged, the last full step too when it does not make Y'
    // larger: a simple root is then met to rounding.
    void Polish(std::vector<double>& y, std::vector<double>& f, double merit)
    {
        for (std::size_t k = 0; k < n_; ++k)
            trial_[k] = y[k] + step_(static_cast<Eigen::Index>(k)) * widths_[k];
        if (Evaluate(trial_, trialF_) && Merit(trialF_) <= merit) {
            std::swap(y, trial_);
            std::swap(f, trialF_);
        }
    }
};

struct TCandidate {
    std::vector<double> Y, F;
    double Residual = 0;  // scaled
};

// The size below which an eigenvalue counts as zero: zeroTol of the largest
// |eigenvalue|, or `zeroBand`.
double ZeroLevel(const std::vector<std::complex<double>>& lambdas, double zeroTol, double zeroBand)
{
    double largest = 0;
    for (const auto& lambda : lambdas)
        largest = std::max(largest, std::abs(lambda));
    return std::max(zeroTol * largest, zeroBand);
}

// The Jacobian at `y` into `matrix`; false when it is not defined there.
bool JacobianAt(TJacobianFn& jacobian, double x, const std::vector<double>& y,
                Eigen::MatrixXd& matrix)
{
    const std::size_t n = y.size();
    std::vector<double> values(n * n);
    if (jacobian(x, y.data(), values.data()) != 0)
        return false;
    matrix.resize(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            matrix(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(k)) = values[i * n + k];
    return matrix.allFinite();
}

// How far the Jacobian moves when the point moves within its uncertainty
// `u` (either way in every variable at once): an eigenvalue within that of
// zero is not told from zero. At a double root the Jacobian vanishes, but a
// point a rounding away from it has a small eigenvalue of either sign.
double JacobianSpread(TJacobianFn& jacobian, double x, const std::vector<double>& y,
                      const std::vector<double>& u, const Eigen::MatrixXd& atPoint)
{
    double spread = 0;
    Eigen::MatrixXd moved;
    for (const double sign : {1.0, -1.0}) {
        std::vector<double> shifted(y);
        for (std::size_t k = 0; k < y.size(); ++k)
            shifted[k] += sign * u[k];
        if (JacobianAt(jacobian, x, shifted, moved))
            spread = std::max(spread, (moved - atPoint).norm());
    }
    return spread;
}

// The eigenvalues of the (unscaled) Jacobian at `point.Y`, and its type;
// `u` is how far the point may be from the equilibrium in each variable.
// Returns the JacobianSpread there.
double Characterise(TEquilibrium& point, TJacobianFn& jacobian, const TEquilibriumOptions& options,
                    const std::vector<double>& u)
{
    Eigen::MatrixXd matrix;
    if (!JacobianAt(jacobian, options.X, point.Y, matrix)) {
        point.Type = TEquilibriumType::Undetermined;
        return 0;
    }
    Eigen::EigenSolver<Eigen::MatrixXd> solver(matrix, false);
    if (solver.info() != Eigen::Success) {
        point.Type = TEquilibriumType::Undetermined;
        return 0;
    }
    const auto& eigenvalues = solver.eigenvalues();
    point.Eigenvalues.assign(eigenvalues.data(), eigenvalues.data() + eigenvalues.size());
    std::sort(point.Eigenvalues.begin(), point.Eigenvalues.end(),
              [](std::complex<double> a, std::complex<double> b) {
                  return a.real() != b.real() ? a.real() < b.real() : a.imag() > b.imag();
              });
    const double spread = JacobianSpread(jacobian, options.X, point.Y, u, matrix);
    ClassifyEquilibrium(point, options.ZeroTol, options.RepeatTol, spread);
    return spread;
}

// Whether some eigenvalue is within ZeroLevel of zero.
bool HasZeroEigenvalue(const TEquilibrium& point, double zeroTol, double zeroBand)
{
    const double zero = ZeroLevel(point.Eigenvalues, zeroTol, zeroBand);
    return std::any_of(point.Eigenvalues.begin(), point.Eigenvalues.end(),
                       [zero](std::complex<double> lambda) { return std::abs(lambda) <= zero; });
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
    case TEquilibriumType::NonIsolated:
        return "non-isolated";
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

void ClassifyEquilibrium(TEquilibrium& point, double zeroTol, double repeatTol, double zeroBand)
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
    const double zero = ZeroLevel(lambdas, zeroTol, zeroBand);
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
    const bool repeated =
        n == 2 && std::abs(lambdas[0] - lambdas[1]) <= std::max(repeatTol * largest, zeroBand);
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

std::string EquilibriumBoxProblem(const TBox& box, int eqCount)
{
    if (std::string problem = BoxProblem(box, eqCount); !problem.empty())
        return problem;
    for (std::size_t k = 0; k < box.size(); ++k) {
        const double end = std::max(std::abs(box[k].Lo), std::abs(box[k].Hi));
        const std::string name = "Y" + std::to_string(k + 1) + ": ";
        if (end > MaxBoxEnd)
            return name + "the box must lie within ±1e150";
        if (box[k].Width() < MinBoxWidth || box[k].Width() < MinBoxWidthShare * end)
            return name + "the box must be at least 1e-150 wide, and at least 1e-12 of its " +
                   "largest end";
    }
    return "";
}

TEquilibria FindEquilibria(const TCompiledSystem& sys, TJacobianFn jacobian, const TBox& box,
                           const TEquilibriumOptions& options, std::stop_token stop)
{
    const int n = sys.EqCount();
    if (const std::string problem = EquilibriumBoxProblem(box, n); !problem.empty())
        throw std::invalid_argument(problem);
    if (!jacobian)
        throw std::invalid_argument("no Jacobian");
    TEquilibria result;
    TNewton newton(sys, jacobian, box, options);

    // The seeds where the system is defined, and Y' there.
    result.Seeds = options.Seeds > 0 ? options.Seeds : DefaultSeedCount(n);
    std::vector<std::vector<double>> seeds, values;
    std::vector<double> f(newton.Size());
    for (std::vector<double>& y : SeedPoints(box, result.Seeds))
        if (newton.Evaluate(y, f)) {
            seeds.push_back(std::move(y));
            values.push_back(f);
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
            return SamePoint(known.Y, candidate.Y, box, options);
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
        const double spread = Characterise(point, jacobian, options, newton.Uncertainty(point.Y));
        if (HasZeroEigenvalue(point, options.ZeroTol, spread) && !IsIsolated(found[m], newton)) {
            point.Isolated = false;
            point.Type = TEquilibriumType::NonIsolated;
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
