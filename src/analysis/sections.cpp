/*
 * Makes section roots from a user's text or from one of the system's equations, and then collects
 * a trajectory's crossings of such a root through the integrator. PoincareSection checks its
 * options and resets the integrator. It integrates the transient with no roots set, then sets the
 * section and advances in ProgressPieces pieces. Each Root event is recorded and passed to the
 * sink, and the run ends on Count, a stop, a refusal by the sink, a failure or the end of the
 * span. Every exit after the reset goes through `finish`, which clears the roots again. The
 * recorded points then feed ReturnMap and the CSV writers.
 */
#include "analysis/sections.h"

#include <algorithm>
#include <cmath>

#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"

namespace dovev {

namespace {

// The run is advanced in this many pieces, so that the progress function
// hears from it and a stop between pieces costs nothing; a piece ends with a
// step that ends there, which is a few hundred short steps in a run of
// thousands.
constexpr int ProgressPieces = 200;

// Used only before the integrator is touched, so the outcome reports bad input at `x` with no
// steps taken.
TSectionRun FailedRun(double x, std::string problem)
{
    TSectionRun run;
    run.Kind = TSectionRun::Failed;
    run.XReached = x;
    run.Problem = std::move(problem);
    run.Outcome = MakeSolveOutcome(TSolveOutcome::soBadInput, 0, x, "");
    return run;
}

std::string OptionsProblem(const TSectionOptions& o)
{
    if (!std::isfinite(o.X0))
        return "the start X0 must be finite";
    // The negated comparison also refuses NaN, which fails every comparison.
    if (!(o.Skip >= 0) || !std::isfinite(o.Skip))
        return "the transient must be 0 or more";
    if (!(o.Span > 0) || !std::isfinite(o.Span))
        return "the span after the transient must be above 0";
    if (o.Count < 1 || o.Count > MaxSectionPoints)
        return "the count of crossings must be from 1 to " + std::to_string(MaxSectionPoints);
    // The span can be positive and still vanish in X. For example, X0 = 1e17 with Span = 1 gives
    // an end equal to the start in double precision, so nothing would be integrated.
    const double end = o.X0 + o.Skip + o.Span;
    if (!std::isfinite(end) || !(end > o.X0 + o.Skip))
        return "the span is below the resolution of X";
    return "";
}

}  // namespace

TSectionText ParseSection(std::string_view text, const TDynSys& sys, TCrossing direction)
{
    TSectionText result;
    // The clamp keeps the variable table within 0..MaxEquations, even for a system whose EqCount
    // is out of range.
    const int n = std::clamp(int(sys.EqCount), 0, MaxEquations);
    TExprResult checked = CheckExpr(text, StandardVarTable(n));
    if (checked.Code != ExprOk) {
        result.Code = checked.Code;
        result.Position = checked.Position;
        return result;
    }
    // The language reads "A=B" as a comparison; at the top of the tree it
    // is the section's equation instead.
    TExprNode* top = checked.Tree.get();
    if (top->Kind != TNodeKind::nkBinOp || top->Op != TExprOp::eoEqual) {
        result.Problem = "a section is written EXPRESSION=VALUE, with one \"=\" outside brackets";
        return result;
    }
    // Builds LEFT - RIGHT by moving both operands out of the checked tree. After this, `top` has
    // empty children and is not used again.
    auto difference = std::make_unique<TExprNode>();
    difference->Kind = TNodeKind::nkBinOp;
    difference->Op = TExprOp::eoSub;
    difference->Arg1 = std::move(top->Arg1);
    difference->Arg2 = std::move(top->Arg2);
    TExprProgram program(n);
    program.Add(difference.get());
    // Parameters are copied by their 1-based numbers, C1..CMaxParams, from the system's values.
    for (int i = 1; i <= MaxParams; ++i)
        program.SetParameter(i, sys.C[std::size_t(i)]);
    // Because the expression is a difference, the section is that difference crossing the value 0.
    result.Root = TRoot{TCompiledExpr(std::move(program)), 0.0, direction};
    return result;
}

std::optional<TRoot> MaximaSection(const TDynSys& sys, int k)
{
    if (k < 1 || k > std::min<int>(sys.EqCount, MaxEquations))
        return std::nullopt;
    // The equation of Yk is looked up by its 1-based number and compiled as an expression, which
    // gives the slope Yk'.
    TExprCompileResult slope = CompileExpr(sys.Eq[std::size_t(k)].view(), sys);
    if (!slope.Expr)
        return std::nullopt;
    // Down makes only the falling zero crossings of the slope count, so each recorded point is a
    // maximum of Yk and the minima are skipped.
    return TRoot{std::move(*slope.Expr), 0.0, TCrossing::Down};
}

TSectionRun PoincareSection(TIntegrator& integ, std::span<const double> y0, const TRoot& section,
                            const TSectionOptions& options, const TSectionSink& sink,
                            const TProgressFn& progress, std::stop_token stop)
{
    if (const std::string problem = OptionsProblem(options); !problem.empty())
        return FailedRun(options.X0, problem);
    // Only a start that is too short is refused here; a longer one is not.
    if (y0.size() < std::size_t(integ.EqCount()))
        return FailedRun(options.X0, "the start needs one value for each variable");

    TSectionRun run;
    run.XReached = options.X0;
    // Roots left on the integrator by an earlier use are cleared, so no crossing is reported
    // during the transient.
    integ.SetRoots({});
    const auto finish = [&](TSectionRun::TKind kind, const TAdvance& last) {
        integ.SetRoots({});
        run.Kind = kind;
        run.XReached = integ.X();
        run.Outcome = last.Outcome;
        return std::move(run);
    };
    TAdvance step = integ.Reset(options.X0, y0);
    if (step.Kind == TAdvance::Failed)
        return finish(TSectionRun::Failed, step);

    const double start = options.X0 + options.Skip;
    const double end = start + options.Span;
    const double total = end - options.X0;
    bool recording = false;
    for (int piece = 1; piece <= ProgressPieces; ++piece) {
        // Pieces split the whole run, transient included, evenly. For example, X0 = 0, Skip = 10
        // and Span = 90 give targets 0.5, 1.0 and so on. The last piece uses `end` itself, so
        // rounding in the division cannot stop the run short of it.
        double target = piece == ProgressPieces ? end : options.X0 + total * piece / ProgressPieces;
        // The transient ends exactly at X0 + Skip: the piece that passes it
        // is cut there and the section put in place.
        if (!recording && target >= start) {
            // With Skip = 0, the integrator already stands at `start`, so the section is set
            // without advancing.
            if (start > integ.X()) {
                step = integ.AdvanceTo(start, stop);
                if (step.Kind == TAdvance::Stopped)
                    return finish(TSectionRun::Stopped, step);
                if (step.Kind == TAdvance::Failed)
                    return finish(TSectionRun::Failed, step);
            }
            // The section is set only once the integrator stands exactly at the end of the
            // transient.
            integ.SetRoots({section});
            recording = true;
        }
        // AdvanceTo returns early at each located crossing, so it is called again until the
        // piece's target is reached.
        while (integ.X() < target) {
            step = integ.AdvanceTo(target, stop);
            if (step.Kind == TAdvance::Stopped)
                return finish(TSectionRun::Stopped, step);
            if (step.Kind == TAdvance::Failed)
                return finish(TSectionRun::Failed, step);
            if (step.Kind != TAdvance::Root)
                continue;
            const std::span<const double> y = integ.Y();
            // Each point is a copy of the integrator's state at the crossing's X. The integrator
            // reuses its own buffer, so the copy is needed.
            run.Points.push_back({step.X, {y.begin(), y.end()}});
            if (sink && !sink(run.Points.back()))
                return finish(TSectionRun::Stopped, step);
            // Count is checked after the sink, so the crossing that reaches Count has already been
            // passed on.
            if (static_cast<long>(run.Points.size()) >= options.Count)
                return finish(TSectionRun::Done, step);
        }
        // The fraction counts the transient too, so a run with a long Skip reports progress before
        // any crossing is recorded.
        if (progress)
            progress(double(piece) / ProgressPieces);
    }
    return finish(TSectionRun::Done, step);
}

std::vector<TReturnPair> ReturnMap(std::span<const TSectionPoint> points, int k)
{
    std::vector<TReturnPair> pairs;
    // Consecutive points are paired, so n points give at most n - 1 pairs; for example, 3 points
    // give 2 pairs.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const TSectionPoint& now = points[i];
        const TSectionPoint& next = points[i + 1];
        // A pair is skipped when k is negative or either point lacks coordinate k; the other pairs
        // are still made.
        if (k >= 0 && std::size_t(k) < now.Y.size() && std::size_t(k) < next.Y.size())
            pairs.push_back({now.Y[std::size_t(k)], next.Y[std::size_t(k)]});
    }
    return pairs;
}

std::string SectionCsvHeader(int eqCount)
{
    // For example, eqCount = 2 gives "X,Y1,Y2", which matches rows of X followed by each Y.
    std::string header = "X";
    for (int i = 1; i <= eqCount; ++i)
        header += ",Y" + std::to_string(i);
    return header;
}

std::string SectionCsvRow(const TSectionPoint& point)
{
    std::string row = ShortestRealText(point.X);
    for (double y : point.Y)
        row += ',' + ShortestRealText(y);
    return row;
}

}  // namespace dovev
