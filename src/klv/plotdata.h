#pragma once
// The trajectories on a graph: the points of the system as computed (X, Y1..Yn) and the
// same points on the two axes chosen, with the axis expressions compiled once.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "klv/plotgeom.h"
#include "solver/compiledsys.h"
#include "sysdesc/dynsys.h"

namespace dovev {

// The two axis expressions of a graph, checked and compiled for a system.
class TAxes {
public:
    struct TError {
        int Axis = 0;  // 1 horizontal, 2 vertical
        int Code = 0;  // the checker's error code and position
        int Position = 0;
    };
    // The axes, or the first error the checker finds in them.
    static std::optional<TAxes> Compile(const std::string& textX, const std::string& textY,
                                        const TDynSys& sys, TError& error);

    // The point on the plane; a value that leaves the reals gives a gap (not a number).
    TPointD At(double x, std::span<const double> y);
    // 1-based Y numbers when both axes are plain variables Yi and Yj (a phase plane where a
    // click can start a trajectory); 0 and 0 otherwise.
    int PhaseY1() const { return phaseY1_; }
    int PhaseY2() const { return phaseY2_; }
    const std::string& TextX() const { return textX_; }
    const std::string& TextY() const { return textY_; }

private:
    TAxes(TCompiledExpr x, TCompiledExpr y) : x_(std::move(x)), y_(std::move(y)) {}
    TCompiledExpr x_, y_;
    std::string textX_, textY_;
    int phaseY1_ = 0, phaseY2_ = 0;
};

// The axes a system asks for: Dflt4 and Dflt5 when both are set; otherwise X-Y1 for one
// equation and Y1-Y2 for more.
struct TAxisTexts {
    std::string X, Y;
};
TAxisTexts DefaultAxes(const TDynSys& sys);

// The checker's message for an axis error, translated, naming the axis and the position.
std::string AxisErrorMessage(const TAxes::TError& error);

struct TTrajectory {
    std::vector<double> Rows;  // X, Y1..Yn for each point
    // Y1..Yn it was started from, kept apart from the rows: a run stopped before its first
    // point still knows where it begins.
    std::vector<double> Start;
    std::vector<TPointD> Plot;
    bool FromClick = false;
    bool Backward = false;  // integrated from X0 back in X
    int Serial = 0;         // the how-manieth since the last Clear: picks its colour
};

class TPlotData {
public:
    static constexpr std::size_t MaxTrajectories = 20;

    explicit TPlotData(int eqCount) : width_(1 + eqCount) {}
    int Width() const { return width_; }

    // A new trajectory, last in the list; beyond the limit the oldest goes.
    TTrajectory& Add(bool fromClick);
    void Append(TTrajectory& trajectory, std::span<const double> rows, TAxes& axes);
    // Keeps the first `points` points of a trajectory.
    void Truncate(TTrajectory& trajectory, std::size_t points) const;
    // The axes changed: every point again on the new ones.
    void Reproject(TAxes& axes);
    void Clear()
    {
        trajectories_.clear();
        serial_ = 0;
    }
    // Takes one trajectory away (an index into Trajectories()); others keep their places.
    void Remove(std::size_t index);

    const std::vector<TTrajectory>& Trajectories() const { return trajectories_; }
    TTrajectory& Last() { return trajectories_.back(); }
    bool Empty() const { return trajectories_.empty(); }

    // "trajectory,X,Y1,...,Yn" and one line per point, numbers in shortest round-trip form.
    std::string Csv() const;

private:
    int width_;
    std::vector<TTrajectory> trajectories_;
    int serial_ = 0;
};

}  // namespace dovev
