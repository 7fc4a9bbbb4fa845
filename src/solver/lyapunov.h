#pragma once
// The largest Lyapunov exponent of a system, estimated by Benettin's method
// with two trajectories. A reference trajectory and a copy displaced by d0
// are integrated side by side with the same settings (one at a time, as a
// doubled system may exceed the solver's 25 equations); after every
// renormalisation interval tau the distance d between them is measured,
// log(d/d0) is summed, and the copy is pulled back along the same direction
// to the distance d0. The exponent is the sum over the time measured. A
// transient is integrated first so that the measurement starts on the
// attractor.
//
// Each trajectory has an integrator of its own, made once: the reference one
// goes on from interval to interval, the copy's restarts from the pulled-back
// point with SUNDIALS' re-initialisation.

#include <span>
#include <stop_token>

#include "solver/compiledsys.h"
#include "solver/integrator.h"

namespace dovev {

struct TLyapunovOptions {
    double X0 = 0;
    double Skip = 0;         // the transient, integrated before measuring
    double Every = 1;        // renormalisation interval tau, > 0
    long Intervals = 1;      // how many of them are measured, > 0
    double Distance = 1e-6;  // d0, relative to the largest |Yi| when that exceeds 1
    TIntegratorOptions Integrator;
};

struct TLyapunovResult {
    enum TKind {
        Done,
        Failed,         // a trajectory could not be integrated: Outcome says why
        Stopped,        // the stop token was raised
        BelowRounding,  // X so large that X + tau rounds to X: at X
        Degenerate,     // the two trajectories met or parted for good
    };
    TKind Kind = Done;
    double Exponent = 0;
    double Time = 0;  // the time measured: Intervals * Every
    double X = 0;     // where the estimate stopped, when it did
    TSolveOutcome Outcome;
};

TLyapunovResult LargestLyapunovExponent(const TCompiledSystem& sys, std::span<const double> y0,
                                        const TLyapunovOptions& options, std::stop_token stop = {});

}  // namespace dovev
