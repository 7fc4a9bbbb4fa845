#include "analysis/nullclines.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace dovev {

namespace {

// Halvings of an edge: the crossing is then placed within 1e-9 of the edge.
constexpr int BisectionSteps = 30;
// After the halvings the values at the two ends of the last bracket differ
// by about 1e-9 of their difference at the edge's ends when Yk' is smooth
// there (a zero of odd order or a cube root, which is steeper, gives at most
// 1e-3); when they still differ by this part, Yk' jumps, through infinity or
// by a step, and the edge has no zero.
constexpr double JumpRatio = 1e-2;

constexpr int NoCrossing = -1, NotLooked = -2;

// The grid, the values of Yi' and Yj' at its points, and the polylines of one
// nullcline at a time.
class TMarcher {
public:
    TMarcher(const TCompiledSystem& sys, const TPlane& plane, int cellsI, int cellsJ)
        : sys_(sys), plane_(plane), ci_(cellsI), cj_(cellsJ),
          horizontalEdges_(static_cast<std::size_t>(cellsI) * (cellsJ + 1))
    {
        const int n = sys.EqCount();
        FillPlaneState(plane, n, state_);
        rates_.resize(static_cast<std::size_t>(n));
        values_.resize(2 * Vertex(ci_, cj_) + 2);
        for (int b = 0; b <= cj_; ++b)
            for (int a = 0; a <= ci_; ++a)
                for (int k = 0; k < 2; ++k)
                    values_[2 * Vertex(a, b) + static_cast<std::size_t>(k)] =
                        Value({GridI(a), GridJ(b)}, k, k == 0);  // one evaluation gives both
    }

    TNullcline Trace(int k)
    {
        k_ = k;
        crossing_.assign(horizontalEdges_ + static_cast<std::size_t>(ci_ + 1) * cj_, NotLooked);
        points_.clear();
        links_.clear();
        for (int b = 0; b < cj_; ++b)
            for (int a = 0; a < ci_; ++a)
                MarchCell(a, b);
        TNullcline nullcline;
        nullcline.Equation = k == 0 ? plane_.I : plane_.J;
        Join(nullcline.Branches);
        return nullcline;
    }

private:
    TCompiledSystem sys_;
    const TPlane& plane_;
    int ci_, cj_;
    std::size_t horizontalEdges_;
    std::vector<double> state_, rates_;
    std::vector<double> values_;  // Yi', Yj' at each grid point (NaN: not defined)
    std::vector<double> kept_{0, 0};
    int k_ = 0;
    std::vector<int> crossing_;  // per edge: a point number, NoCrossing or NotLooked
    std::vector<TPlanePoint> points_;
    std::vector<std::array<int, 2>> links_;  // the (up to two) neighbours of each point

    std::size_t Vertex(int a, int b) const
    {
        return static_cast<std::size_t>(b) * static_cast<std::size_t>(ci_ + 1) +
               static_cast<std::size_t>(a);
    }
    double GridI(int a) const
    {
        return a == ci_ ? plane_.RangeI.Hi : plane_.RangeI.Lo + plane_.RangeI.Width() * a / ci_;
    }
    double GridJ(int b) const
    {
        return b == cj_ ? plane_.RangeJ.Hi : plane_.RangeJ.Lo + plane_.RangeJ.Width() * b / cj_;
    }
    double At(int a, int b) const
    {
        return values_[2 * Vertex(a, b) + static_cast<std::size_t>(k_)];
    }

    // Yi' (k = 0) or Yj' (k = 1) at a point, NaN where it is not defined.
    // With `evaluate` false the values of the last evaluation are read.
    double Value(TPlanePoint p, int k, bool evaluate = true)
    {
        if (evaluate) {
            state_[static_cast<std::size_t>(plane_.I)] = p.Yi;
            state_[static_cast<std::size_t>(plane_.J)] = p.Yj;
            const bool ok = sys_.Evaluate(plane_.X, state_.data(), rates_.data()) == 0;
            kept_[0] = ok ? rates_[static_cast<std::size_t>(plane_.I)]
                          : std::numeric_limits<double>::quiet_NaN();
            kept_[1] = ok ? rates_[static_cast<std::size_t>(plane_.J)]
                          : std::numeric_limits<double>::quiet_NaN();
        }
        return kept_[static_cast<std::size_t>(k)];
    }

    // The ends of an edge: horizontal edges first, then vertical ones.
    void EdgeEnds(std::size_t edge, int& a0, int& b0, int& a1, int& b1) const
    {
        if (edge < horizontalEdges_) {
            a0 = static_cast<int>(edge % static_cast<std::size_t>(ci_));
            b0 = static_cast<int>(edge / static_cast<std::size_t>(ci_));
            a1 = a0 + 1;
            b1 = b0;
        } else {
            const std::size_t v = edge - horizontalEdges_;
            a0 = static_cast<int>(v % static_cast<std::size_t>(ci_ + 1));
            b0 = static_cast<int>(v / static_cast<std::size_t>(ci_ + 1));
            a1 = a0;
            b1 = b0 + 1;
        }
    }
    std::size_t HorizontalEdge(int a, int b) const
    {
        return static_cast<std::size_t>(b) * static_cast<std::size_t>(ci_) +
               static_cast<std::size_t>(a);
    }
    std::size_t VerticalEdge(int a, int b) const { return horizontalEdges_ + Vertex(a, b); }

    // The point where the nullcline crosses `edge` (whose ends have values
    // of different signs), or NoCrossing.
    int Crossing(std::size_t edge)
    {
        int& known = crossing_[edge];
        if (known != NotLooked)
            return known;
        int a0, b0, a1, b1;
        EdgeEnds(edge, a0, b0, a1, b1);
        const TPlanePoint p{GridI(a0), GridJ(b0)}, q{GridI(a1), GridJ(b1)};
        const double fp = At(a0, b0), fq = At(a1, b1);
        double ta = 0, tb = 1, fa = fp, fb = fq;
        if (fp == 0) {
            tb = 0;
        } else if (fq == 0) {
            ta = 1;
        } else {
            for (int step = 0; step < BisectionSteps; ++step) {
                const double tm = (ta + tb) / 2;
                const double fm = Value({p.Yi + tm * (q.Yi - p.Yi), p.Yj + tm * (q.Yj - p.Yj)}, k_);
                if (!std::isfinite(fm))
                    return known = NoCrossing;
                if (fm == 0) {
                    ta = tb = tm;
                    break;
                }
                if ((fm > 0) == (fa > 0)) {
                    ta = tm;
                    fa = fm;
                } else {
                    tb = tm;
                    fb = fm;
                }
            }
            if (ta != tb && std::abs(fa - fb) > JumpRatio * std::abs(fp - fq))
                return known = NoCrossing;
        }
        // Within the last bracket, where Yk' is close to a straight line.
        const double t = ta == tb ? ta : ta + (tb - ta) * fa / (fa - fb);
        known = static_cast<int>(points_.size());
        points_.push_back({p.Yi + t * (q.Yi - p.Yi), p.Yj + t * (q.Yj - p.Yj)});
        links_.push_back({-1, -1});
        return known;
    }

    void Link(std::size_t edgeA, std::size_t edgeB)
    {
        const int a = Crossing(edgeA), b = Crossing(edgeB);
        if (a == NoCrossing || b == NoCrossing)
            return;  // one end is a jump: no piece through this cell
        auto attach = [this](int from, int to) {
            auto& slots = links_[static_cast<std::size_t>(from)];
            (slots[0] < 0 ? slots[0] : slots[1]) = to;
        };
        attach(a, b);
        attach(b, a);
    }

    void MarchCell(int a, int b)
    {
        const double v[4] = {At(a, b), At(a + 1, b), At(a + 1, b + 1), At(a, b + 1)};
        for (double value : v)
            if (std::isnan(value))
                return;
        // Corners counter-clockwise from the lower left; edge e joins
        // corners e and e+1 (bottom, right, top, left).
        const std::size_t edges[4] = {HorizontalEdge(a, b), VerticalEdge(a + 1, b),
                                      HorizontalEdge(a, b + 1), VerticalEdge(a, b)};
        bool positive[4];
        for (int c = 0; c < 4; ++c)
            positive[c] = v[c] > 0;
        int crossed[4], count = 0;
        for (int e = 0; e < 4; ++e)
            if (positive[e] != positive[(e + 1) % 4])
                crossed[count++] = e;
        if (count == 2) {
            Link(edges[crossed[0]], edges[crossed[1]]);
        } else if (count == 4) {
            // Two opposite corners of each sign: the centre says whether the
            // curve cuts off the corners 1 and 3 or the corners 0 and 2.
            const double centre =
                Value({(GridI(a) + GridI(a + 1)) / 2, (GridJ(b) + GridJ(b + 1)) / 2}, k_);
            if (std::isnan(centre))
                return;
            if ((centre > 0) == positive[0]) {
                Link(edges[0], edges[1]);
                Link(edges[2], edges[3]);
            } else {
                Link(edges[3], edges[0]);
                Link(edges[1], edges[2]);
            }
        }
    }

    // Chains of linked points: from each free end first, then the loops.
    void Join(std::vector<TPolyline>& branches)
    {
        std::vector<bool> visited(points_.size(), false);
        auto walk = [&](int start) {
            TPolyline line;
            int previous = -1, current = start;
            while (current >= 0 && !visited[static_cast<std::size_t>(current)]) {
                visited[static_cast<std::size_t>(current)] = true;
                const TPlanePoint& p = points_[static_cast<std::size_t>(current)];
                // A zero at a grid point ends the crossings of two edges there.
                if (line.Points.empty() || line.Points.back().Yi != p.Yi ||
                    line.Points.back().Yj != p.Yj)
                    line.Points.push_back(p);
                const auto& slots = links_[static_cast<std::size_t>(current)];
                const int next = slots[0] != previous ? slots[0] : slots[1];
                previous = current;
                current = next;
            }
            line.Closed = current == start && line.Points.size() > 2;
            if (line.Closed && line.Points.back().Yi == line.Points.front().Yi &&
                line.Points.back().Yj == line.Points.front().Yj)
                line.Points.pop_back();
            if (line.Points.size() >= 2)
                branches.push_back(std::move(line));
        };
        for (std::size_t p = 0; p < points_.size(); ++p)
            if (!visited[p] && links_[p][0] >= 0 && links_[p][1] < 0)
                walk(static_cast<int>(p));
        for (std::size_t p = 0; p < points_.size(); ++p)
            if (!visited[p] && links_[p][1] >= 0)
                walk(static_cast<int>(p));
    }
};

}  // namespace

std::array<TNullcline, 2> Nullclines(const TCompiledSystem& sys, const TPlane& plane, int cellsI,
                                     int cellsJ)
{
    if (const std::string problem = PlaneProblem(plane, sys.EqCount()); !problem.empty())
        throw std::invalid_argument(problem);
    if (cellsI < 1 || cellsJ < 1)
        throw std::invalid_argument("the grid needs at least one cell each way");
    TMarcher marcher(sys, plane, cellsI, cellsJ);
    return {marcher.Trace(0), marcher.Trace(1)};
}

}  // namespace dovev
