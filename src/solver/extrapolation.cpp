#include "solver/extrapolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "solver/workbudget.h"

namespace dovev {

namespace {

// Row j (1-based) takes 2j midpoint substeps.
constexpr int Substeps(int j)
{
    return 2 * j;
}

// Evaluations of rows 1..j with the one at the start of the step: 1 + sum of (2i - 1).
constexpr double Work(int j)
{
    return 1.0 + double(j) * double(j);
}

constexpr int TableRows = TExtrapolationIntegrator::MaxRows;

// 1 / ((n_j / n_l)^2 - 1) of the Aitken-Neville recursion, for l < j.
constexpr std::array<std::array<double, TableRows + 1>, TableRows + 1> NevilleWeights()
{
    std::array<std::array<double, TableRows + 1>, TableRows + 1> w{};
    for (int j = 1; j <= TableRows; ++j)
        for (int l = 1; l < j; ++l)
            w[std::size_t(j)][std::size_t(l)] = double(l * l) / double(j * j - l * l);
    return w;
}
constexpr auto Neville = NevilleWeights();

// The step that would give row j an error of Safety1 of the tolerance,
// shrunk by Safety2 and kept within [MinFactor, MaxFactor] of this one.
constexpr double Safety1 = 0.65, Safety2 = 0.85, MinFactor = 0.02, MaxFactor = 4;

// With k the row a step aims at: an error this far above the tolerance at
// row k - 1 (HopelessBeforeLast) or at row k (HopelessAtLast) gives the step
// up at once, since the rows left would not bring it down.
constexpr double HopelessBeforeLast(int k)
{
    const double q = double(Substeps(k + 1)) * Substeps(k) / (Substeps(1) * Substeps(1));
    return q * q;
}
constexpr double HopelessAtLast(int k)
{
    const double q = double(Substeps(k + 1)) / Substeps(1);
    return q * q;
}

// A step that needs a fault's quarter: the value left the reals inside it.
constexpr double FaultShrink = 0.25;

// A step that would stop short of the end of an AdvanceTo by less than a
// hundredth of itself is stretched to that end.
constexpr double StretchLastStep = 1.01;

}  // namespace

TExtrapolationIntegrator::TExtrapolationIntegrator(const TRhs& rhs,
                                                   const TIntegratorOptions& options)
    : rhs_(rhs), options_(options),
      // A count out of range keeps no arrays: every start is then refused.
      n_(rhs.EqCount >= 1 && rhs.EqCount <= MaxIntegratorEquations ? std::size_t(rhs.EqCount) : 0),
      absTol_(options.RelTol * AbsTolPerRelTol)
{
    y_.resize(n_);
    f0_.resize(n_);
    table_.resize((std::size_t(MaxRows) + 1) * n_);
    z0_.resize(n_);
    z1_.resize(n_);
    f_.resize(n_);
}

TAdvance TExtrapolationIntegrator::Failed(TSolveOutcome::TKind kind, int equation, double x,
                                          std::string_view detail)
{
    if (kind != TSolveOutcome::soStopped)
        ready_ = false;
    TAdvance result;
    result.Kind = kind == TSolveOutcome::soStopped ? TAdvance::Stopped : TAdvance::Failed;
    result.X = x_;
    result.Outcome = MakeSolveOutcome(kind, equation, x, detail);
    return result;
}

TAdvance TExtrapolationIntegrator::Reached() const
{
    TAdvance result;
    result.Kind = TAdvance::Reached;
    result.X = x_;
    return result;
}

TAdvance TExtrapolationIntegrator::Reset(double x0, std::span<const double> y0)
{
    return Start(x0, y0, false);
}

TAdvance TExtrapolationIntegrator::Restart(double x0, std::span<const double> y0)
{
    return Start(x0, y0, ready_ && h_ > 0);
}

TAdvance TExtrapolationIntegrator::Start(double x0, std::span<const double> y0, bool keepStep)
{
    ready_ = false;
    x_ = x0;
    const std::string_view bad =
        rhs_.Function ? StartProblem(int(n_), y0.size(), x0, options_) : "неверное число уравнений";
    if (!bad.empty())
        return Failed(TSolveOutcome::soBadInput, 0, x0, bad);
    std::copy_n(y0.begin(), n_, y_.begin());
    ++evaluations_;
    if (const int eq = rhs_.Function(rhs_.Context, x0, y_.data(), f0_.data()); eq != 0)
        return Failed(TSolveOutcome::soDomainError, eq, x0, "");
    if (!keepStep) {
        h_ = options_.InitialStep > 0 ? options_.InitialStep : FirstStep();
        // Tighter tolerances want more rows; the control moves on from here.
        const int rows = int(std::lround(-0.6 * std::log10(options_.RelTol) + 1.5));
        rows_ = std::clamp(rows, 2, MaxRows - 1);
        rejectedBefore_ = false;
    }
    ready_ = true;
    return Reached();
}

// The first-order guess: a step over which Y moves by a hundredth of its
// size in the weighted norm.
double TExtrapolationIntegrator::FirstStep() const
{
    double sizeY = 0, sizeF = 0;
    for (std::size_t i = 0; i < n_; ++i) {
        const double scale = absTol_ + options_.RelTol * std::abs(y_[i]);
        sizeY += (y_[i] / scale) * (y_[i] / scale);
        sizeF += (f0_[i] / scale) * (f0_[i] / scale);
    }
    sizeY = std::sqrt(sizeY / double(n_));
    sizeF = std::sqrt(sizeF / double(n_));
    if (sizeY < 1e-5 || sizeF < 1e-5 || !std::isfinite(sizeY / sizeF))
        return 1e-6;
    return 0.01 * sizeY / sizeF;
}

double TExtrapolationIntegrator::ErrorNorm(const double* high, const double* low) const
{
    double sum = 0;
    for (std::size_t i = 0; i < n_; ++i) {
        const double scale =
            absTol_ + options_.RelTol * std::max(std::abs(y_[i]), std::abs(high[i]));
        const double e = (high[i] - low[i]) / scale;
        sum += e * e;
    }
    const double norm = std::sqrt(sum / double(n_));
    return std::isfinite(norm) ? norm : std::numeric_limits<double>::infinity();
}

// Row j: the midpoint rule over h with 2j substeps from (x, Y), then the
// Aitken-Neville recursion, which leaves the corner T(j,j) in row 1 and
// T(j,j-1) in row 2.
bool TExtrapolationIntegrator::Row(int j, double h)
{
    const std::size_t n = n_;
    const int substeps = Substeps(j);
    const double sub = h / substeps, twice = 2 * sub;
    // The midpoint rule's two last values take turns in `even` and `odd`:
    // z(m+1) = z(m-1) + 2 sub f(z(m)) overwrites z(m-1).
    double* even = z0_.data();
    double* odd = z1_.data();
    double* f = f_.data();
    const double* y = y_.data();
    const double* f0 = f0_.data();
    for (std::size_t i = 0; i < n; ++i) {
        even[i] = y[i];
        odd[i] = y[i] + sub * f0[i];
    }
    for (int m = 1; m < substeps; ++m) {
        const double at = x_ + m * sub;
        double* now = m % 2 == 1 ? odd : even;
        double* before = m % 2 == 1 ? even : odd;
        ++evaluations_;
        ChargeWork();
        if (const int eq = rhs_.Function(rhs_.Context, at, now, f); eq != 0) {
            faultEquation_ = eq;
            faultX_ = at;
            return false;
        }
        for (std::size_t i = 0; i < n; ++i)
            before[i] += twice * f[i];
    }
    // 2j substeps: the last value written is z(2j), in `even`.
    const double* z1 = even;
    double* table = table_.data();
    std::copy_n(z1, n, table + std::size_t(j) * n);
    for (int l = j - 1; l >= 1; --l) {
        const double w = Neville[std::size_t(j)][std::size_t(l)];
        double* low = table + std::size_t(l) * n;
        const double* high = low + n;
        for (std::size_t i = 0; i < n; ++i)
            low[i] = high[i] + (high[i] - low[i]) * w;
    }
    return true;
}

TExtrapolationIntegrator::TStepResult TExtrapolationIntegrator::Step(double h, double& next,
                                                                     std::stop_token& stop)
{
    std::array<double, MaxRows + 2> best{}, work{};  // per row: the step it asks for, its cost
    const int k = rows_;
    const int top = std::min(k + 1, MaxRows);
    int row = 0, accepted = 0;
    for (int j = 1; j <= top; ++j) {
        if (stop.stop_requested())
            return TStepResult::Stopped;
        if (!Row(j, h)) {
            ++rejected_;
            rejectedBefore_ = true;
            next = h * FaultShrink;
            return TStepResult::Fault;
        }
        row = j;
        if (j < 2 || j < k - 2)
            continue;
        const double err = ErrorNorm(&table_[n_], &table_[2 * n_]);
        const double factor =
            Safety2 * std::pow(Safety1 / std::max(err, 1e-300), 1.0 / double(2 * j - 1));
        best[std::size_t(j)] = h * std::clamp(factor, MinFactor, MaxFactor);
        work[std::size_t(j)] = Work(j) / best[std::size_t(j)];
        if (j < k - 1)
            continue;
        if (err <= 1) {
            accepted = j;
            break;
        }
        if ((j == k - 1 && err > HopelessBeforeLast(k)) || (j == k && err > HopelessAtLast(k)))
            break;
    }
    // The order for the next step: one row fewer when that is cheaper per
    // unit of X, one more when this one was and the step went through.
    int rows = row;
    if (row >= 3 && work[std::size_t(row - 1)] < 0.8 * work[std::size_t(row)])
        rows = row - 1;
    double step = best[std::size_t(rows)];
    if (accepted != 0) {
        // Y' at the new point now: a point where it cannot be computed is
        // no place to end a step.
        const double end = x_ + h;
        ++evaluations_;
        ChargeWork();
        if (const int eq = rhs_.Function(rhs_.Context, end, &table_[n_], f_.data()); eq != 0) {
            faultEquation_ = eq;
            faultX_ = end;
            ++rejected_;
            rejectedBefore_ = true;
            next = h * FaultShrink;
            return TStepResult::Fault;
        }
        if (rows == row && row + 1 < MaxRows && !rejectedBefore_ &&
            (row == 2 || work[std::size_t(row)] < 0.9 * work[std::size_t(row - 1)])) {
            rows = row + 1;
            step = best[std::size_t(row)] * Work(row + 1) / Work(row);
        }
        std::copy_n(&table_[n_], n_, y_.begin());
        std::copy(f_.begin(), f_.end(), f0_.begin());
        rows_ = std::max(2, rows);
        rejectedBefore_ = false;
        next = step;
        return TStepResult::Accepted;
    }
    ++rejected_;
    rejectedBefore_ = true;
    rows_ = std::max(2, std::min(rows, k));
    next = std::min(step, 0.9 * h);
    return TStepResult::Rejected;
}

// Steps that shrink to nothing on a way where values left the reals: the
// solution runs out of them here.
TAdvance TExtrapolationIntegrator::StepTooSmall()
{
    if (faultEquation_ != 0)
        return Failed(TSolveOutcome::soDomainError, faultEquation_, faultX_, "");
    return Failed(TSolveOutcome::soIntegratorFailure, 0, x_, "шаг стал слишком мал");
}

TAdvance TExtrapolationIntegrator::AdvanceTo(double x, std::stop_token stop)
{
    if (!ready_)
        return Failed(TSolveOutcome::soBadInput, 0, x_, "");
    if (!std::isfinite(x) || x < x_)
        return Failed(TSolveOutcome::soBadInput, 0, x_, "неверный интервал");
    if (stop.stop_requested())
        return Failed(TSolveOutcome::soStopped, 0, x_, "");
    const double eps = std::numeric_limits<double>::epsilon();
    long attempts = 0;
    faultEquation_ = 0;
    while (x_ < x) {
        if (++attempts > options_.MaxSteps)
            return Failed(TSolveOutcome::soIntegratorFailure, 0, x_, "слишком много шагов");
        const double minStep = 16 * eps * std::max(std::abs(x_), std::abs(x));
        bool last = x_ + StretchLastStep * h_ >= x;
        const double h = last ? x - x_ : h_;
        if (!last && !(h >= minStep))
            return StepTooSmall();
        double next = 0;
        switch (Step(h, next, stop)) {
        case TStepResult::Accepted:
            x_ = last ? x : x_ + h;
            ++steps_;
            // A last step cut short says little of the step the flow allows.
            h_ = last ? std::max(next, h_) : next;
            break;
        case TStepResult::Rejected:
        case TStepResult::Fault:
            h_ = next;
            if (!(h_ >= minStep))
                return StepTooSmall();
            break;
        case TStepResult::Stopped:
            return Failed(TSolveOutcome::soStopped, 0, x_, "");
        }
    }
    return Reached();
}

}  // namespace dovev
