/*
 * Traces the one-dimensional stable and unstable manifolds of a saddle equilibrium as curves. For
 * each real, nonzero eigenvalue whose side of the saddle has dimension one, it finds the matching
 * eigenvector of the Jacobian with Eigen. From that vector it starts one trajectory a small offset
 * away on each side of the point. Unstable branches are integrated forward in X and stable ones
 * backward. A branch stops at the end of its span, on its first point outside the bounds, on a
 * failure or on a stop. Each branch stores its states flat, n values per state, with the
 * equilibrium first.
 */
#include "analysis/separatrix.h"

#include <Eigen/Eigenvalues>
#include <cmath>

#include "solver/integrator.h"

namespace dovev {

namespace {

bool Inside(const TBox& box, std::span<const double> y)
{
    // Only the coordinates both the box and the state have are compared, so an empty box holds
    // every state. A NaN coordinate fails the comparison and counts as outside.
    for (std::size_t k = 0; k < box.size() && k < y.size(); ++k)
        if (!(y[k] >= box[k].Lo && y[k] <= box[k].Hi))
            return false;
    return true;
}

// The unit real eigenvector of `lambda` (a real eigenvalue of J), empty when
// the decomposition finds none near it.
std::vector<double> Eigenvector(const Eigen::MatrixXd& j, double lambda)
{
    // The matrix is decomposed again, and the eigenvalue is matched by distance, because the
    // decomposition's vectors are needed and its order of eigenvalues is not known.
    const Eigen::EigenSolver<Eigen::MatrixXd> solver(j);
    if (solver.info() != Eigen::Success)
        return {};
    const auto values = solver.eigenvalues();
    Eigen::Index best = -1;
    double nearest = HUGE_VAL;
    for (Eigen::Index k = 0; k < values.size(); ++k) {
        const double distance = std::abs(values[k] - std::complex<double>(lambda, 0));
        // Only eigenvalues whose imaginary part is exactly zero can be chosen, since a complex one
        // has no real eigenvector.
        if (std::abs(values[k].imag()) == 0 && distance < nearest) {
            nearest = distance;
            best = k;
        }
    }
    if (best < 0)
        return {};
    // The vector is scaled to unit length, so options.Offset is the distance of the start from the
    // equilibrium.
    const Eigen::VectorXd v = solver.eigenvectors().col(best).real();
    const double norm = v.norm();
    if (!(norm > 0))
        return {};
    std::vector<double> out(std::size_t(v.size()));
    for (Eigen::Index k = 0; k < v.size(); ++k)
        out[std::size_t(k)] = v[k] / norm;
    return out;
}

void Trace(const TCompiledSystem& sys, const TSeparatrixOptions& options, const TEquilibrium& point,
           TSeparatrix& branch, std::stop_token stop)
{
    const std::size_t n = point.Y.size();
    // States begins with the equilibrium itself, so a drawn branch starts at the point.
    branch.States = point.Y;
    std::vector<double> start(n);
    for (std::size_t k = 0; k < n; ++k)
        start[k] = point.Y[k] + branch.Side * options.Offset * branch.Direction[k];
    TIntegratorOptions integratorOptions;
    integratorOptions.RelTol = options.RelTol;
    TIntegrator integrator(sys, integratorOptions);
    if (integrator.Reset(options.X, start).Kind == TAdvance::Failed)
        return;
    branch.States.insert(branch.States.end(), start.begin(), start.end());
    // A stable branch approaches the saddle as X grows, so it is traced away from the saddle by
    // integrating backward in X.
    const double step = branch.Stable ? -options.Step : options.Step;
    // The step count is rounded up. For example, Span 10 and Step 0.3 give 34 steps, which end at
    // 10.2 from X.
    const int steps = int(std::ceil(options.Span / options.Step));
    for (int i = 1; i <= steps; ++i) {
        const TAdvance advance = integrator.AdvanceTo(options.X + i * step, stop);
        // On a failure or a stop, the branch keeps the states it has reached so far.
        if (advance.Kind == TAdvance::Failed || advance.Kind == TAdvance::Stopped)
            return;
        const std::span<const double> y = integrator.Y();
        branch.States.insert(branch.States.end(), y.begin(), y.end());
        if (!Inside(options.Bounds, y))
            return;  // the first point outside is kept: the branch reaches the border
    }
}

}  // namespace

std::vector<TSeparatrix> Separatrices(const TCompiledSystem& sys, const TJacobianFn& jacobian,
                                      const TEquilibrium& point, const TSeparatrixOptions& options,
                                      std::stop_token stop)
{
    std::vector<TSeparatrix> out;
    if (point.Type != TEquilibriumType::Saddle && point.Type != TEquilibriumType::SaddleFocus)
        return out;
    const int n = sys.EqCount();
    if (int(point.Y.size()) != n || !jacobian)
        return out;
    std::vector<double> dfdy(std::size_t(n) * std::size_t(n));
    // The Jacobian is filled row by row, entry (r, c) at r * n + c, and a nonzero return means it
    // could not be computed.
    if (jacobian(options.X, point.Y.data(), dfdy.data()) != 0)
        return out;
    Eigen::MatrixXd j(n, n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            j(r, c) = dfdy[std::size_t(r * n + c)];
    for (const std::complex<double>& lambda : point.Eigenvalues) {
        // Complex and zero eigenvalues are skipped, since they give no curve leaving or entering
        // along one real direction.
        if (lambda.imag() != 0 || lambda.real() == 0)
            continue;
        const bool stable = lambda.real() < 0;
        if ((stable ? point.StableDim : point.UnstableDim) != 1)
            continue;  // a manifold of two or more dimensions is no curve
        const std::vector<double> direction = Eigenvector(j, lambda.real());
        if (direction.empty())
            continue;
        for (const int side : {1, -1}) {
            // The stop is checked between branches and is also passed to Trace, so a long branch
            // can end early.
            if (stop.stop_requested())
                return out;
            TSeparatrix branch;
            branch.Stable = stable;
            branch.Side = side;
            branch.Direction = direction;
            Trace(sys, options, point, branch, stop);
            // A branch is kept even when Trace returned at once, in which case it holds only the
            // equilibrium.
            out.push_back(std::move(branch));
        }
    }
    return out;
}

}  // namespace dovev
