#include "solver/lyapunovspectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>
#include <variant>

#include "solver/extrapolation.h"

namespace dovev {

namespace {

// The spectrum's integrations. The explicit method's runs go by
// extrapolation: the orbit and its tangent vectors form a smooth flow
// integrated over and over at a tight tolerance, where it takes half the
// evaluations of Dormand-Prince and none of SUNDIALS' vector operations
// around each. The implicit methods (a stiff system's file asks for one)
// keep SUNDIALS' integrators.
class TSpectrumIntegrator {
public:
    TSpectrumIntegrator(const TRhs& rhs, const TIntegratorOptions& options)
        : engine_(Make(rhs, options))
    {}
    TAdvance Reset(double x, std::span<const double> y)
    {
        return std::visit([&](auto& e) { return e.Reset(x, y); }, engine_);
    }
    TAdvance Restart(double x, std::span<const double> y)
    {
        return std::visit([&](auto& e) { return e.Restart(x, y); }, engine_);
    }
    TAdvance AdvanceTo(double x, std::stop_token stop)
    {
        return std::visit([&](auto& e) { return e.AdvanceTo(x, stop); }, engine_);
    }
    std::span<const double> Y() const
    {
        return std::visit([](const auto& e) { return e.Y(); }, engine_);
    }

private:
    using TEngine = std::variant<TExtrapolationIntegrator, TIntegrator>;
    static TEngine Make(const TRhs& rhs, const TIntegratorOptions& options)
    {
        if (options.Method == TMethod::Erk)
            return TEngine(std::in_place_type<TExtrapolationIntegrator>, rhs, options);
        return TEngine(std::in_place_type<TIntegrator>, rhs, options);
    }
    TEngine engine_;
};

// The orbit and its tangent vectors as one state of n + n*n numbers: Y at
// [0, n), vector k at [n + k*n, n + (k+1)*n), so that each vector is
// contiguous for Gram-Schmidt.
class TVariational {
public:
    explicit TVariational(const TCompiledJacobian& jacobian)
        : jacobian_(jacobian), n_(jacobian.EqCount()), rows_(std::size_t(n_) * std::size_t(n_))
    {}
    TVariational(const TVariational&) = delete;
    TVariational& operator=(const TVariational&) = delete;

    int Size() const { return n_ + n_ * n_; }
    TRhs Rhs() { return {Size(), &Evaluate, this}; }

    // For the implicit methods: the block diagonal of the whole system's
    // Jacobian, J for the orbit and for each vector. The blocks that couple
    // the vectors to the orbit, ∂(J V)/∂Y, hold second derivatives and are
    // left out: Newton's iteration needs only an approximation of the
    // matrix, and the error test, not the matrix, holds the solution to the
    // tolerance.
    TJacobianFn JacobianFn()
    {
        return [this](double x, const double* y, double* dfdy) {
            if (const int bad = jacobian_.Run(x, y, rows_.data()); bad != 0)
                return bad;
            const std::size_t n = std::size_t(n_), size = std::size_t(Size());
            std::fill_n(dfdy, size * size, 0.0);
            for (std::size_t block = 0; block <= n; ++block)
                for (std::size_t i = 0; i < n; ++i)
                    std::copy_n(&rows_[i * n], n, &dfdy[(block * n + i) * size + block * n]);
            return 0;
        };
    }

    // Whether a tangent vector's derivative left the reals since the last
    // call: the vectors outgrew the numbers, which is no fault of the
    // system's equations.
    bool TakeOverflow() { return std::exchange(overflowed_, false); }

private:
    // dv := J v for each of the n vectors v, J row-major; returns the sum of
    // every dv, which is finite when each is (or, far out, when they outgrow
    // the numbers only in their sum: a harmless false alarm). The small
    // systems, most of the catalogue, have their sums written out whole.
    template <std::size_t... J>
    static double Dot(const double* row, const double* v, std::index_sequence<J...>)
    {
        return ((row[J] * v[J]) + ...);
    }
    template <std::size_t N, std::size_t... I>
    static double MultiplyOne(const double* J, const double* v, double* dv,
                              std::index_sequence<I...>)
    {
        ((dv[I] = Dot(J + I * N, v, std::make_index_sequence<N>())), ...);
        return (dv[I] + ...);
    }
    template <std::size_t N>
    static double MultiplySmall(const double* J, const double* v, double* dv)
    {
        double total = 0;
        for (std::size_t k = 0; k < N; ++k, v += N, dv += N)
            total += MultiplyOne<N>(J, v, dv, std::make_index_sequence<N>());
        return total;
    }
    static double Multiply(int n, const double* J, const double* v, double* dv)
    {
        double total = 0;
        for (int k = 0; k < n; ++k, v += n, dv += n)
            for (int i = 0; i < n; ++i) {
                const double* row = J + i * n;
                double sum = 0;
                for (int j = 0; j < n; ++j)
                    sum += row[j] * v[j];
                dv[i] = sum;
                total += sum;
            }
        return total;
    }

    static int Evaluate(void* context, double x, const double* y, double* dy)
    {
        auto& self = *static_cast<TVariational*>(context);
        const int n = self.n_;
        if (const int bad = self.jacobian_.Update(x, y); bad != 0)
            return bad;
        const double* J = self.jacobian_.Values();
        for (int i = 0; i < n; ++i)
            dy[i] = J[n * n + i];
        double total = 0;
        switch (n) {
        case 2:
            total = MultiplySmall<2>(J, y + n, dy + n);
            break;
        case 3:
            total = MultiplySmall<3>(J, y + n, dy + n);
            break;
        case 4:
            total = MultiplySmall<4>(J, y + n, dy + n);
            break;
        default:
            total = Multiply(n, J, y + n, dy + n);
            break;
        }
        if (!std::isfinite(total)) [[unlikely]] {
            self.overflowed_ = true;
            for (int i = n, size = n + n * n; i < size; ++i)
                if (!std::isfinite(dy[i]))
                    return (i - n) % n + 1;
            return 1;  // each is finite, their sum is not: shorter pieces will do
        }
        return 0;
    }

    TCompiledJacobian jacobian_;  // our own copy: it keeps scratch registers
    int n_;
    std::vector<double> rows_;  // J, row-major
    bool overflowed_ = false;
};

// What is left of a tangent vector once the others are taken out of it must
// stand clear of the rounding of the vector as a whole, or ln R(k,k) measures
// that rounding rather than the flow. The integration error matters less
// here: the error of each component of a solution of the linear variational
// equations goes with that component, whereas the rounding of a step's large
// components lands on the small ones. On Lorenz's attractor (sum of the
// exponents -13.6667) vectors cancelling down to 1e-11 kept the sum to 1e-5
// even at tolerance 1e-6; down to 1e-17 (every 2 units of X) it was off by
// 6e-3 at any tolerance. A hundred-millionth keeps R(k,k) to about a
// millionth.
constexpr double MinShare = 1e-8;

// Nor may a vector shrink to where the absolute tolerance (RelTol * 1e-3)
// lets go of its relative accuracy: with exponents 1 and -40 and h = 1 the
// second vector ended near 4e-18, all of it integration error, and the
// second exponent came out as -39.3. A vector kept above 100 * RelTol, a
// hundred thousand times the absolute tolerance, keeps R(k,k) to about that
// share. Over h = 1 Lorenz's third vector (-14.57) ends near 5e-7.
constexpr double MinSizePerRelTol = 100;

// An interval is taken again in halves, quarters ... while its vectors cancel
// further than that or outgrow the numbers; past this many halvings the flow
// is beyond the method.
constexpr int MaxHalvings = 20;

// The vectors of `state` := Q of their QR factorisation (modified
// Gram-Schmidt, each projection taken twice so that rounding leaves the
// columns orthogonal however much cancels), logR[k] := ln R(k,k). False when
// a vector is not finite, too nearly dependent on those before it, or what is
// left of it smaller than `minSize`.
bool Orthonormalise(std::vector<double>& state, int n, double minSize, std::vector<double>& logR)
{
    const auto column = [&](int k) { return state.data() + n + k * n; };
    const auto norm = [n](const double* v) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += v[i] * v[i];
        return std::sqrt(sum);
    };
    for (int k = 0; k < n; ++k) {
        double* v = column(k);
        const double whole = norm(v);
        if (!std::isfinite(whole))
            return false;
        for (int pass = 0; pass < 2; ++pass)
            for (int j = 0; j < k; ++j) {
                const double* q = column(j);
                double dot = 0;
                for (int i = 0; i < n; ++i)
                    dot += q[i] * v[i];
                for (int i = 0; i < n; ++i)
                    v[i] -= dot * q[i];
            }
        const double r = norm(v);
        if (!(r >= minSize) || !(r >= MinShare * whole))
            return false;
        for (int i = 0; i < n; ++i)
            v[i] /= r;
        logR[std::size_t(k)] = std::log(r);
    }
    return true;
}

// The tangent vectors to start from: an orthonormal frame in general
// position. The unit vectors will not do: a coordinate axis that the flow
// keeps (Y1' = -Y1 + 2*Y2, Y2' = -0.3*Y2 keeps the Y1 axis) holds the first
// vector to its own rate for good, and the exponents came out as -1, -0.3.
void StartFrame(std::vector<double>& state, int n)
{
    // A fixed matrix with no structure, the same on every run and platform.
    std::uint32_t seed = 12345;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            state[std::size_t(n + k * n + i)] = double(seed >> 8) / double(1u << 24) - 0.5;
        }
    std::vector<double> unused(static_cast<std::size_t>(n));
    Orthonormalise(state, n, 0, unused);
}

// A plot needs no more running estimates than this to show the convergence.
constexpr std::size_t HistoryRows = 4096;

// The sums of each exponent's logarithms over consecutive stretches of the run, SpectrumBatches
// of them (fewer in a shorter run), each of a whole number of intervals.
class TBatches {
public:
    TBatches(long intervals, std::size_t count)
        : intervals_(intervals), batches_(std::size_t(std::min<long>(intervals, SpectrumBatches))),
          sums_(count, std::vector<double>(batches_, 0.0)), lengths_(batches_, 0)
    {}
    // Interval m (1-based) added: its logarithms.
    void Add(long m, std::span<const double> logR)
    {
        const std::size_t b = std::size_t((m - 1) * long(batches_) / intervals_);
        for (std::size_t k = 0; k < logR.size(); ++k)
            sums_[k][b] += logR[k];
        ++lengths_[b];
    }
    // The mean rate of exponent k over each stretch, or of their sum for k = count.
    std::vector<double> Means(std::size_t k, double every) const
    {
        std::vector<double> means(batches_, 0.0);
        for (std::size_t b = 0; b < batches_; ++b) {
            double total = 0;
            for (std::size_t j = 0; j < sums_.size(); ++j)
                if (j == k || k == sums_.size())
                    total += sums_[j][b];
            means[b] = total / (double(lengths_[b]) * every);
        }
        return means;
    }

private:
    long intervals_;
    std::size_t batches_;
    std::vector<std::vector<double>> sums_;
    std::vector<long> lengths_;
};

// Each exponent taken as exactly 0 when its estimate leaves zero possible, otherwise moved by
// `side` times its error (-1, 0 or 1); the dimension of those, the zero ones' errors counted in
// the partial sum that makes its fraction, which stays within 0 .. 1.
double DimensionAtSide(std::span<const TRunEstimate> exponents, int side)
{
    struct TTerm {
        double Value, Slack;
    };
    std::vector<TTerm> terms;
    for (const TRunEstimate& e : exponents)
        terms.push_back(ConsistentWithZero(e) ? TTerm{0, side * e.Error}
                                              : TTerm{e.Value + side * e.Error, 0});
    std::sort(terms.begin(), terms.end(),
              [](const TTerm& a, const TTerm& b) { return a.Value > b.Value; });
    double sum = 0, slack = 0;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        if (sum + terms[k].Value < 0)
            return double(k) + std::clamp((sum + slack) / std::abs(terms[k].Value), 0.0, 1.0);
        sum += terms[k].Value;
        slack += terms[k].Slack;
    }
    return double(terms.size());
}

}  // namespace

double KaplanYorkeDimension(std::span<const double> exponents)
{
    std::vector<TRunEstimate> exact;
    for (const double value : exponents)
        exact.push_back({value, 0, false});
    return DimensionAtSide(exact, 0);
}

namespace {

double Average(std::span<const double> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The standard error of the mean of `values`, from their spread.
double StandardError(std::span<const double> values)
{
    const double centre = Average(values);
    double squares = 0;
    for (const double value : values)
        squares += (value - centre) * (value - centre);
    const double count = double(values.size());
    return std::sqrt(squares / (count - 1) / count);
}

// How many standard errors make the error: the means of 20 stretches, each drawn from the
// same spread, stray by more than three of them once in about a hundred runs.
constexpr double ErrorInStandardErrors = 3;

}  // namespace

TRunEstimate EstimateFromBatches(double mean, std::span<const double> batchMeans, double floor)
{
    TRunEstimate estimate;
    estimate.Value = mean;
    const std::size_t count = batchMeans.size();
    if (count < 2) {
        estimate.Error = std::numeric_limits<double>::infinity();
        return estimate;
    }
    estimate.Error = std::max(ErrorInStandardErrors * StandardError(batchMeans), floor);
    if (count < 4)
        return estimate;
    // The first half's mean holds the early, larger rates of a decay: its spread is the decay's
    // own, and the second half's tells the noise.
    const std::span<const double> early = batchMeans.first(count / 2);
    const std::span<const double> late = batchMeans.subspan(count / 2);
    const double first = Average(early), second = Average(late);
    if (first * mean > 0 && std::abs(second) <= std::abs(first) / 2 &&
        std::abs(first - second) > 4 * std::max(StandardError(late), floor)) {
        estimate.Decaying = true;
        estimate.Error += std::abs(mean);
        estimate.Value = 0;
    }
    return estimate;
}

bool ConsistentWithZero(const TRunEstimate& estimate)
{
    return estimate.Decaying || std::abs(estimate.Value) <= estimate.Error;
}

TDimensionEstimate KaplanYorkeEstimate(std::span<const TRunEstimate> exponents)
{
    TDimensionEstimate dimension;
    dimension.Value = DimensionAtSide(exponents, 0);
    if (std::any_of(exponents.begin(), exponents.end(),
                    [](const TRunEstimate& e) { return std::isinf(e.Error); })) {
        dimension.Error = std::numeric_limits<double>::infinity();
        return dimension;
    }
    dimension.Error = std::max(dimension.Value - DimensionAtSide(exponents, -1),
                               DimensionAtSide(exponents, 1) - dimension.Value);
    return dimension;
}

TLyapunovSpectrum LyapunovSpectrum(const TCompiledSystem& sys, const TCompiledJacobian& jacobian,
                                   std::span<const double> y0, const TSpectrumOptions& options,
                                   std::stop_token stop)
{
    TLyapunovSpectrum result;
    double x = options.X0;
    const auto ended = [&result](const TAdvance& advance) {
        result.Kind = advance.Kind == TAdvance::Stopped ? TLyapunovSpectrum::Stopped
                                                        : TLyapunovSpectrum::Failed;
        result.X = advance.X;
        result.Outcome = advance.Outcome;
        return result;
    };
    const auto badInput = [&](std::string_view why) {
        result.Kind = TLyapunovSpectrum::Failed;
        result.X = x;
        result.Outcome = MakeSolveOutcome(TSolveOutcome::soBadInput, 0, x, why);
        return result;
    };

    const int n = sys.EqCount();
    const std::size_t count = std::size_t(n);
    if (n < 1 || jacobian.EqCount() != n || y0.size() < std::size_t(n))
        return badInput("неверное число уравнений");
    if (!std::isfinite(options.X0) || !(options.Skip >= 0) || !std::isfinite(options.Skip) ||
        !(options.Every > 0) || !std::isfinite(options.Every) || options.Intervals < 1)
        return badInput("неверный интервал");

    // The orbit alone through the transient: n equations rather than n + n*n.
    TCompiledJacobian orbitJacobian = jacobian;
    TIntegratorOptions orbitOptions = options.Integrator;
    orbitOptions.Jacobian = [&orbitJacobian](double at, const double* y, double* dfdy) {
        return orbitJacobian.Run(at, y, dfdy);
    };
    TVariational variational(jacobian);
    const std::size_t size = std::size_t(variational.Size());
    std::vector<double> state(size, 0.0);
    std::copy_n(y0.begin(), n, state.begin());
    TCompiledSystem orbitSystem = sys;  // our own copy: it keeps scratch registers
    TSpectrumIntegrator orbit(RhsOf(orbitSystem), orbitOptions);
    if (options.Skip > 0) {
        if (const TAdvance r = orbit.Reset(x, y0); r.Kind != TAdvance::Reached)
            return ended(r);
        const TAdvance settled = orbit.AdvanceTo(x + options.Skip, stop);
        if (settled.Kind != TAdvance::Reached)
            return ended(settled);
        x = settled.X;
        std::copy_n(orbit.Y().begin(), n, state.begin());
    }
    StartFrame(state, n);

    TIntegratorOptions tangentOptions = options.Integrator;
    tangentOptions.Jacobian = variational.JacobianFn();
    TSpectrumIntegrator integ(variational.Rhs(), tangentOptions);
    const double minSize = MinSizePerRelTol * options.Integrator.RelTol;

    std::vector<double> sums(count, 0.0), logR(count), pieceLogR(count), running(count);
    std::vector<double> trial(size);
    TBatches batches(options.Intervals, count);
    long stride = 1;  // the history keeps every stride-th interval
    for (long m = 1; m <= options.Intervals; ++m) {
        const double next = x + options.Every;
        if (!(next > x)) {
            result.Kind = TLyapunovSpectrum::BelowRounding;
            result.X = x;
            return result;
        }
        std::fill(logR.begin(), logR.end(), 0.0);
        double piece = options.Every;
        int halvings = 0;
        while (x < next) {
            const double to = std::min(x + piece, next);
            // Gram-Schmidt moved the vectors: the integration starts afresh
            // from the new state, but on the same flow, so with the step it
            // had reached rather than one grown again from an estimate.
            TAdvance r = integ.Restart(x, state);
            if (r.Kind == TAdvance::Reached)
                r = integ.AdvanceTo(to, stop);
            bool fine = r.Kind == TAdvance::Reached;
            if (r.Kind == TAdvance::Stopped)
                return ended(r);
            if (!fine) {
                // When the orbit itself breaks down on the way (a blow-up, a value leaving the
                // reals), its message is the one to give, whatever the vectors did. Otherwise
                // vectors that outgrew the numbers want a shorter piece; any other failure of
                // theirs is the run's.
                const bool overflow = variational.TakeOverflow();
                TAdvance alone = orbit.Reset(x, std::span<const double>(state).first(count));
                if (alone.Kind == TAdvance::Reached)
                    alone = orbit.AdvanceTo(to, stop);
                if (alone.Kind != TAdvance::Reached)
                    return ended(alone);
                if (!overflow)
                    return ended(r);
            }
            if (fine) {
                std::copy_n(integ.Y().begin(), size, trial.begin());
                fine = Orthonormalise(trial, n, minSize, pieceLogR);
            }
            if (!fine) {
                piece /= 2;
                if (++halvings > MaxHalvings || !(x + piece > x)) {
                    result.Kind = TLyapunovSpectrum::Degenerate;
                    result.X = x;
                    return result;
                }
                continue;
            }
            state.swap(trial);
            for (std::size_t k = 0; k < count; ++k)
                logR[k] += pieceLogR[k];
            x = to;
        }
        const double time = double(m) * options.Every;
        for (std::size_t k = 0; k < count; ++k) {
            sums[k] += logR[k];
            running[k] = sums[k] / time;
        }
        batches.Add(m, logR);
        if (m % stride == 0 || m == options.Intervals) {
            result.History.push_back({x, running});
            if (result.History.size() > HistoryRows && m != options.Intervals) {
                // Every second row goes, those of the odd multiples of the stride.
                std::vector<TSpectrumSample> kept;
                kept.reserve(HistoryRows / 2 + 1);
                for (std::size_t i = 1; i < result.History.size(); i += 2)
                    kept.push_back(std::move(result.History[i]));
                result.History = std::move(kept);
                stride *= 2;
            }
        }
    }
    result.X = x;
    result.Time = double(options.Intervals) * options.Every;
    // No rate is known closer than the integration keeps the vectors, ten times the tolerance,
    // and no exponent closer than 1/T: a vector's size may change by a factor e over the run
    // without the flow's rate in it (the turn from the starting frame, a bounded swing, the
    // start of a linear shear). The sum, the mean divergence, carries no such term.
    const auto resolution = [&](double rate) {
        return 10 * options.Integrator.RelTol * std::max(1.0, std::abs(rate));
    };
    const double time = double(options.Intervals) * options.Every;
    std::vector<TRunEstimate> exponents;
    for (std::size_t k = 0; k < count; ++k) {
        exponents.push_back(EstimateFromBatches(running[k], batches.Means(k, options.Every),
                                                resolution(running[k])));
        exponents.back().Error = std::max(exponents.back().Error, 1 / time);
        result.Exponents.push_back(exponents.back().Value);
        result.Errors.push_back(exponents.back().Error);
        result.Decaying.push_back(exponents.back().Decaying);
    }
    const double total = std::accumulate(running.begin(), running.end(), 0.0);
    const TRunEstimate sum =
        EstimateFromBatches(total, batches.Means(count, options.Every), resolution(total));
    result.Sum = sum.Value;
    result.SumError = sum.Error;
    result.SumDecaying = sum.Decaying;
    const TDimensionEstimate dimension = KaplanYorkeEstimate(exponents);
    result.Dimension = dimension.Value;
    result.DimensionError = dimension.Error;
    return result;
}

TSpectrumPlan PlanSpectrum(const TDynSys& sys, std::optional<double> skip,
                           std::optional<double> time, double every)
{
    TSpectrumPlan plan;
    const double span = sys.X1 - sys.X0;
    const double skipped = skip.value_or(span / 10);
    const double measured = time.value_or(span - skipped);
    if (!(span > 0) || !std::isfinite(span) || !(every > 0) || !(measured >= every)) {
        plan.Problem = TSpectrumPlan::TooShort;
        return plan;
    }
    const double intervals = std::floor(measured / every);
    if (!(intervals <= MaxSpectrumIntervals)) {
        plan.Problem = TSpectrumPlan::TooMany;
        return plan;
    }
    plan.Options.X0 = sys.X0;
    plan.Options.Skip = skipped;
    plan.Options.Every = every;
    plan.Options.Intervals = static_cast<long>(intervals);
    plan.Options.Integrator = AnalysisIntegratorOptions(sys);
    return plan;
}

TLyapunovOptions LargestExponentOptions(const TSpectrumOptions& run)
{
    TLyapunovOptions options;
    options.X0 = run.X0;
    options.Skip = run.Skip;
    options.Every = run.Every;
    options.Intervals = run.Intervals;
    options.Integrator = run.Integrator;
    return options;
}

}  // namespace dovev
