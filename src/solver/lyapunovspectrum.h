#pragma once
// All n Lyapunov exponents of a system and its Kaplan-Yorke dimension, by the
// discrete QR method. The orbit and n tangent vectors are integrated together
// as one system of n + n*n equations, Y' = f(X, Y) and V' = J(X, Y) V for each
// vector V, with the exact Jacobian J; after every interval h the vectors are
// orthonormalised again by Gram-Schmidt (V = QR), ln R(k,k) is added to the
// k-th sum, and the integration starts again from the orbit's point and Q.
// The k-th exponent is the k-th sum over the time measured. An interval over
// which the vectors grow so far apart in size that what is left of one, once
// the others are taken out, lies near the rounding of the whole (a strongly
// contracting direction beside an expanding one) is taken again in halves,
// quarters ... as far as needed. The first vector
// follows the most expanding direction, the first two the most expanding
// plane, and so on: once converged the exponents come out in descending
// order, and their sum is the mean divergence of the flow along the orbit.
//
// The largest exponent alone is lyapunov.h's (two trajectories, no
// derivatives); this one needs the Jacobian and n times the equations.

#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "solver/compiledsys.h"
#include "solver/integrator.h"
#include "solver/jacobian.h"
#include "solver/lyapunov.h"

namespace dovev {

struct TSpectrumOptions {
    double X0 = 0;
    double Skip = 0;     // the transient: the orbit alone, before measuring
    double Every = 1;    // h, the longest interval between orthonormalisations, > 0
    long Intervals = 1;  // how many of them are measured, > 0
    // Method, tolerance, step limits. Its Jacobian is not used: the exact
    // one given to LyapunovSpectrum serves the orbit and the tangent vectors.
    // The explicit method integrates by extrapolation (extrapolation.h), the
    // implicit ones with SUNDIALS as everywhere else.
    TIntegratorOptions Integrator;
};

// The running estimates after one interval: X, and the estimate of each
// exponent (in the order of the vectors) from the time measured up to X.
struct TSpectrumSample {
    double X = 0;
    std::vector<double> Exponents;
};

// A mean over a long run and how far from the truth it may be, judged from the means of
// SpectrumBatches consecutive stretches of the run (batch means): `Error` is three standard
// errors of the mean (their spread divided by the square root of their count, thrice), at least
// `floor`. A mean whose stretches fall towards zero (the second half's mean under half the
// first's, and the fall beyond four standard errors of the second half's) is the ln T / T of
// regular motion, which never settles on the zero it tends to: `Decaying`, `Value` 0 and
// `Error` the size of the mean plus that error.
struct TRunEstimate {
    double Value = 0;
    double Error = 0;  // infinite from fewer than two stretches
    bool Decaying = false;
};
constexpr int SpectrumBatches = 20;
TRunEstimate EstimateFromBatches(double mean, std::span<const double> batchMeans, double floor);

// Whether an estimate leaves zero possible: a decaying one, or one within its error of zero.
bool ConsistentWithZero(const TRunEstimate& estimate);

// The Kaplan-Yorke dimension of a measured spectrum and its error, from the exponents' errors:
// an exponent consistent with zero counts as zero when deciding k (a ratio of two estimates that
// both tend to zero is no dimension), and the fraction's interval, with every exponent within its
// error, gives the error, the fraction kept within 0 .. 1.
struct TDimensionEstimate {
    double Value = 0;
    double Error = 0;
};
TDimensionEstimate KaplanYorkeEstimate(std::span<const TRunEstimate> exponents);

struct TLyapunovSpectrum {
    enum TKind {
        Done,
        Failed,         // the integration failed: Outcome says why, at X
        Stopped,        // the stop token was raised: History holds what was measured
        BelowRounding,  // X so large that X + h rounds to X: at X
        // At X the tangent vectors outgrew the numbers, or cancelled into the
        // rounding, even over a millionth of h: a flow beyond the method.
        Degenerate,
    };
    TKind Kind = Done;
    // Done only. In the order of the vectors: descending once converged.
    // Each as EstimateFromBatches gives it: 0 for one decaying to zero.
    std::vector<double> Exponents;
    std::vector<double> Errors;
    std::vector<bool> Decaying;
    double Sum = 0, SumError = 0;  // the same for the sum
    bool SumDecaying = false;
    double Dimension = 0, DimensionError = 0;  // KaplanYorkeEstimate of the exponents
    double Time = 0;                           // the time measured: Intervals * Every
    double X = 0;                              // where the run ended
    // The running estimates, oldest first, for a plot of the convergence. A
    // long run keeps every interval's up to a few thousand, then every second
    // one, every fourth ..., and always the last.
    std::vector<TSpectrumSample> History;
    TSolveOutcome Outcome;  // Failed and Stopped
};

// k + (λ1 + ... + λk) / |λ(k+1)| for the largest k whose partial sum is not
// negative, over the exponents sorted in descending order: 0 when the largest
// is negative, n when the whole sum is not negative.
double KaplanYorkeDimension(std::span<const double> exponents);

// From `y0` at options.X0. `jacobian` is that of `sys` (CompileJacobian of the
// same system, with the same parameter values).
TLyapunovSpectrum LyapunovSpectrum(const TCompiledSystem& sys, const TCompiledJacobian& jacobian,
                                   std::span<const double> y0, const TSpectrumOptions& options,
                                   std::stop_token stop = {});

// Each interval integrates n + n*n equations: more than this many is hours of work, and far more
// than an estimate needs.
constexpr double MaxSpectrumIntervals = 1e7;

// The run that measures the exponents of `sys` by default: `skip` as transient (a tenth of the
// file's interval when not given), then `time` (the rest of the interval when not given) in
// intervals of `every`, integrated as AnalysisIntegratorOptions says. The window, the command
// line's --spectrum and its largest exponent all plan their run here.
struct TSpectrumPlan {
    enum TProblem {
        Fine,
        TooShort,  // the interval is empty, or the time measured is shorter than `every`
        TooMany,   // more than MaxSpectrumIntervals intervals
    };
    TProblem Problem = Fine;
    TSpectrumOptions Options;  // set when Fine
};
TSpectrumPlan PlanSpectrum(const TDynSys& sys, std::optional<double> skip = {},
                           std::optional<double> time = {}, double every = 1);

// The largest exponent by two trajectories over the same run as a spectrum's, so that both
// estimates of one system measure the same stretch of its orbit.
TLyapunovOptions LargestExponentOptions(const TSpectrumOptions& run);

}  // namespace dovev
