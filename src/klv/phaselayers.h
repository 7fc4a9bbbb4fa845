#pragma once
// What the graph window draws over a phase plane of two variables besides the trajectories:
// the direction field, the nullclines, the equilibria and the separatrices of the saddles,
// computed for the part of the plane in view by the same analyses as the command line. No
// widgets: the window runs this off its thread.

#include <array>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/dirfield.h"
#include "analysis/equilibria.h"
#include "analysis/nullclines.h"
#include "analysis/separatrix.h"
#include "sysdesc/dynsys.h"

namespace dovev {

struct TPhaseRequest {
    TDynSys Sys;               // with the parameters and initial values in use
    int I = 0, J = 1;          // the variables across and up, 0-based
    TInterval RangeI, RangeJ;  // the part of the plane in view
    double X = 0;              // the independent variable, for a non-autonomous system
    bool Field = true, Nullclines = true, Equilibria = true, Separatrices = true;
    int FieldCountI = 24, FieldCountJ = 18;  // arrows across and up
    int NullclineCellsI = 160, NullclineCellsJ = 120;
    long Generation = 0;  // which request the result answers
};

struct TPhaseLayers {
    long Generation = 0;
    std::vector<TFieldVector> Field;
    double MaxSpeed = 0;  // of the defined field vectors
    std::array<TNullcline, 2> Nullclines;
    bool HasNullclines = false;
    std::vector<TEquilibrium> Equilibria;  // those whose point lies in view
    bool NonIsolated = false;
    // Each branch as points of the plane, the saddle first.
    struct TBranch {
        bool Stable = false;
        std::size_t Saddle = 0;  // index into Equilibria
        std::vector<TPlanePoint> Points;
    };
    std::vector<TBranch> Separatrices;
    std::string Problem;  // translated; "" when everything could be computed
    bool Stopped = false;
};

// The plane the request looks at: its ranges, the variables across and up, the other
// variables at their initial values.
TPlane PlaneOf(const TPhaseRequest& request);

// The box the equilibria are looked for in: the view for the two variables, around the
// initial value (±10 times its size, at least ±10) for every other one.
TBox EquilibriumBox(const TPhaseRequest& request);

// Computes the layers the request asks for; stops early (Stopped) when `stop` is asked.
TPhaseLayers ComputePhaseLayers(const TPhaseRequest& request, std::stop_token stop = {});

// The kind of an equilibrium as the window names it (Russian, through the language table).
std::string EquilibriumKindText(TEquilibriumType type);
// "−0.5+1.94i"-like texts of the eigenvalues, separated by "; ".
std::string EigenvaluesText(const TEquilibrium& point);

// How a marker draws a point: filled for a stable one, open for an unstable one, a cross
// for a saddle, a diamond for every other kind.
enum class TMarkerKind { Filled, Open, Cross, Other };
TMarkerKind MarkerKindOf(TEquilibriumType type);

}  // namespace dovev
