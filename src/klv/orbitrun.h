#pragma once
// The orbit diagram of the graph window without its widgets: the texts of its page made into
// the options of OrbitDiagram (analysis/orbitdiagram.h) with the panel's system, the points
// it plots, and the points written out as dovev-cli orbit-diagram prints them.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/orbitdiagram.h"
#include "klv/plotgeom.h"
#include "sysdesc/dynsys.h"

namespace dovev {

struct TOrbitTexts {
    int Parameter = 1;  // C1..C30
    std::string From, To;
    int Steps = 100;
    bool Log = false;
    // The maxima of Y<Variable>, or the crossings of Section; either way Y<Variable> is what
    // is plotted against the parameter.
    bool Maxima = true;
    int Variable = 1;  // 1-based
    std::string Section;
    TCrossing Direction = TCrossing::Up;
    std::string Transient;
    int Count = 100;      // crossings per value
    bool Follow = false;  // each value from the end state of the one before
    int Threads = 0;      // 0: one per core
};

// What a run needs, each part its own copy for the worker.
struct TOrbitSetup {
    TCompiledSystem Compiled;
    TRoot Section;
    TOrbitOptions Options;
};

// The field a refused text stands in, for the page to put the cursor there.
enum class TOrbitField { None, From, To, Section, Transient };

struct TOrbitProblem {
    std::string Text;  // translated
    TOrbitField Field = TOrbitField::None;
    int Position = 0;  // 1-based, in the section's text
};

// From `sys`, which holds the panel's X0, X1, initial values, parameters, method and
// tolerance: every value starts at X0 (from the initial values, or following the branch),
// the transient is counted from X0 and the rest of X0 .. X1 is looked at after it.
std::optional<TOrbitSetup> MakeOrbitSetup(const TDynSys& sys, const TOrbitTexts& texts,
                                          TOrbitProblem& problem);

// The parameter's name on the horizontal axis: "C3", or "lg C3" for a logarithmic sweep,
// which is plotted against the logarithm of the value so that its columns stand evenly.
std::string OrbitAxisName(const TSweep& sweep);
// The horizontal range of the diagram: the sweep's ends, lowest first, in the scale its dots
// are drawn in (their logarithms for a logarithmic sweep); a sweep of one value gets a
// visible range about it.
std::pair<double, double> OrbitAxisRange(const TSweep& sweep);
// The dots of one column: the value (or its logarithm) against Y<variable> of each crossing.
void AppendOrbitDots(const TOrbitColumn& column, const TSweep& sweep, int variable,
                     std::vector<TPointD>& dots);

// The header and the rows of the columns, in their order: what dovev-cli orbit-diagram prints.
std::string OrbitCsv(const TSweep& sweep, int eqCount, std::span<const TOrbitColumn> columns);

}  // namespace dovev
