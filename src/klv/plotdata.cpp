/*
 * Compiles the two axis expressions of a graph and keeps each trajectory twice: as the raw rows of
 * the system (X, Y1..Yn, `width_` values per point) and as those points projected onto the axes.
 * TAxes::Compile checks X before Y and stops at the first error; it also notes whether the axes
 * are two different plain Y variables. TPlotData::Append extends Rows and Plot together, Truncate
 * cuts both to the same point count, and Reproject rebuilds every Plot from the kept Rows when the
 * axes change. Csv writes the rows back out.
 */
#include "klv/plotdata.h"

#include <cmath>
#include <limits>

#include "localisation/translate.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// The Y number of a tree that is one variable Yi of a system of n equations, else 0.
int PlainY(const std::string& text, int n)
{
    const TExprResult checked = CheckExpr(text, StandardVarTable(n));
    if (checked.Code != ExprOk || checked.Tree->Kind != TNodeKind::nkVar)
        return 0;
    const int index = checked.Tree->Index;  // 1 is X, 2..n+1 are Y1..Yn
    // Example with n = 3: index 3 stands for Y2 and gives 2; index 1 (X) or 5 (past Yn) gives 0.
    return index >= 2 && index <= n + 1 ? index - 1 : 0;
}

}  // namespace

std::optional<TAxes> TAxes::Compile(const std::string& textX, const std::string& textY,
                                    const TDynSys& sys, TError& error)
{
    TExprCompileResult x = CompileExpr(textX, sys);
    if (x.Code != ExprOk) {
        error = {1, x.Code, x.Position};
        return std::nullopt;
    }
    TExprCompileResult y = CompileExpr(textY, sys);
    if (y.Code != ExprOk) {
        error = {2, y.Code, y.Position};
        return std::nullopt;
    }
    TAxes axes(std::move(*x.Expr), std::move(*y.Expr));
    axes.textX_ = textX;
    axes.textY_ = textY;
    // Only two distinct plain variables make a phase plane; Y1 against Y1, or any expression,
    // leaves both at 0.
    const int i = PlainY(textX, sys.EqCount), j = PlainY(textY, sys.EqCount);
    if (i != 0 && j != 0 && i != j) {
        axes.phaseY1_ = i;
        axes.phaseY2_ = j;
    }
    return axes;
}

TPointD TAxes::At(double x, std::span<const double> y)
{
    // A failed evaluation becomes NaN, which PixelPath and DrawDots treat as a break in the line.
    constexpr double gap = std::numeric_limits<double>::quiet_NaN();
    return {x_.Evaluate(x, y).value_or(gap), y_.Evaluate(x, y).value_or(gap)};
}

TAxisTexts DefaultAxes(const TDynSys& sys)
{
    // Both defaults must be non-blank after trimming; one set alone is ignored.
    if (!TrimStr(sys.Dflt4.view()).empty() && !TrimStr(sys.Dflt5.view()).empty())
        return {sys.Dflt4.str(), sys.Dflt5.str()};
    if (sys.EqCount <= 1)
        return {"X", "Y1"};
    return {"Y1", "Y2"};
}

std::string AxisErrorMessage(const TAxes::TError& error)
{
    const std::string_view axis = error.Axis == 1 ? "Ось X" : "Ось Y";
    return TranslateMsg(axis) + ": " + ExprErrorMessage(error.Code, error.Position);
}

TTrajectory& TPlotData::Add(bool fromClick)
{
    // At MaxTrajectories the oldest is erased first, so the list never grows past the limit;
    // references taken earlier into the vector may no longer be valid after erase or emplace_back.
    if (trajectories_.size() >= MaxTrajectories)
        trajectories_.erase(trajectories_.begin());
    TTrajectory& added = trajectories_.emplace_back();
    added.FromClick = fromClick;
    // Serial keeps counting past dropped trajectories, so the colours of the others do not shift;
    // only Clear resets it.
    added.Serial = serial_++;
    return added;
}

void TPlotData::Remove(std::size_t index)
{
    // An index past the end is ignored.
    if (index < trajectories_.size())
        trajectories_.erase(trajectories_.begin() + std::ptrdiff_t(index));
}

void TPlotData::Append(TTrajectory& trajectory, std::span<const double> rows, TAxes& axes)
{
    const auto width = static_cast<std::size_t>(width_);
    trajectory.Rows.insert(trajectory.Rows.end(), rows.begin(), rows.end());
    // Only whole groups of `width` values become points: rows[at] is X and the next width - 1
    // values are Y1..Yn.
    for (std::size_t at = 0; at + width <= rows.size(); at += width)
        trajectory.Plot.push_back(axes.At(rows[at], rows.subspan(at + 1, width - 1)));
}

void TPlotData::Truncate(TTrajectory& trajectory, std::size_t points) const
{
    if (points >= trajectory.Plot.size())
        return;
    trajectory.Plot.resize(points);
    // Rows shrinks to points * width so that row k still belongs to plot point k.
    trajectory.Rows.resize(points * static_cast<std::size_t>(width_));
}

void TPlotData::Reproject(TAxes& axes)
{
    for (TTrajectory& trajectory : trajectories_) {
        std::vector<double> rows;
        // The swap empties Rows, so Append refills them from the saved copy while recomputing
        // Plot.
        rows.swap(trajectory.Rows);
        trajectory.Plot.clear();
        Append(trajectory, rows, axes);
    }
}

std::string TPlotData::Csv() const
{
    std::string out = "trajectory,X";
    for (int i = 1; i < width_; ++i)
        out += ",Y" + std::to_string(i);
    out += "\n";
    const auto width = static_cast<std::size_t>(width_);
    for (std::size_t t = 0; t < trajectories_.size(); ++t) {
        const std::vector<double>& rows = trajectories_[t].Rows;
        for (std::size_t at = 0; at + width <= rows.size(); at += width) {
            // Trajectories are numbered from 1 in list order, not by Serial.
            out += std::to_string(t + 1);
            for (std::size_t k = 0; k < width; ++k) {
                out += ',';
                out += ShortestRealText(rows[at + k]);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace dovev
