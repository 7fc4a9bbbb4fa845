#pragma once
// The settings with which the graph window asks for the kind of the attracting set and for
// the Lyapunov spectrum of the trajectory it shows: the analyses' own defaults, which
// dovev-cli period and dovev-cli lyapunov --spectrum take too, so that both give the same
// numbers for the same system; with the window's messages when there is nothing to run.

#include <optional>
#include <string>

#include "analysis/period.h"
#include "solver/lyapunovspectrum.h"
#include "sysdesc/dynsys.h"

namespace dovev {

// The interval X0 .. X1 of `sys` is the transient, and as much again is looked at after it.
// Nothing, and `error` (Russian), when the interval is empty.
std::optional<TPeriodOptions> WindowPeriodOptions(const TDynSys& sys, std::string& error);

// A tenth of the interval is the transient, the rest is measured in steps of one. Nothing, and
// `error` (Russian), when the rest is shorter than one step or holds too many of them.
std::optional<TSpectrumOptions> WindowSpectrumOptions(const TDynSys& sys, std::string& error);

}  // namespace dovev
