#pragma once
// The settings with which the graph window asks for the kind of the attracting set and for
// the Lyapunov spectrum of the trajectory it shows: the same as dovev-cli period and
// dovev-cli lyapunov --spectrum take from the file by default, so that both give the same
// numbers for the same system.

#include <optional>
#include <string>

#include "analysis/period.h"
#include "solver/lyapunovspectrum.h"
#include "sysdesc/dynsys.h"

namespace dovev {

// The period is printed to the digits it is good to: the integration is at least this tight.
constexpr double ChaosRelTol = 1e-10;
// Each interval of the spectrum integrates n + n*n equations: more than this is hours.
constexpr double MaxSpectrumIntervals = 1e7;

// The method, tolerance and first step of `sys` as a run of the panel takes them: a section
// and an orbit diagram are integrated with these, as dovev-cli does by default.
TIntegratorOptions PanelIntegratorOptions(const TDynSys& sys);

// The interval X0 .. X1 of `sys` is the transient, and as much again is looked at after it.
// Nothing, and `error` (Russian), when the interval is empty.
std::optional<TPeriodOptions> WindowPeriodOptions(const TDynSys& sys, std::string& error);

// A tenth of the interval is the transient, the rest is measured in steps of one. Nothing, and
// `error` (Russian), when the rest is shorter than one step or holds too many of them.
std::optional<TSpectrumOptions> WindowSpectrumOptions(const TDynSys& sys, std::string& error);

}  // namespace dovev
