/*
 * Evaluates an expression tree by recursion for given variable values, refusing first any tree
 * that names a non-finite variable, even inside an IF branch that is never taken. NaN is the one
 * signal that a value left the reals: Walk passes a NaN operand straight up, and Real turns
 * infinities into NaN. IF computes only the branch its condition picks.
 */
#include "solver/exprwalk.h"

#include <cmath>

#include "solver/evalrules.h"

namespace dovev {

namespace {

// Searches all three arguments, so a variable in an untaken IF branch still counts.
bool NamesBadVariable(const TExprNode* node, std::span<const double> vars)
{
    if (!node)
        return false;
    if (node->Kind == TNodeKind::nkVar)
        return !std::isfinite(vars[node->Index - 1]);
    return NamesBadVariable(node->Arg1.get(), vars) || NamesBadVariable(node->Arg2.get(), vars) ||
           NamesBadVariable(node->Arg3.get(), vars);
}

double Real(double value)
{
    return std::isfinite(value) ? value : NAN;
}

double Walk(const TExprNode* node, std::span<const double> vars)
{
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        return node->Value;
    case TNodeKind::nkVar:
        return vars[node->Index - 1];
    case TNodeKind::nkNeg:
        return -Walk(node->Arg1.get(), vars);
    case TNodeKind::nkBinOp: {
        const double a = Walk(node->Arg1.get(), vars);
        const double b = Walk(node->Arg2.get(), vars);
        // Without this check, comparisons and "|" would turn a NaN operand into 0 or 1.
        if (std::isnan(a) || std::isnan(b))
            return NAN;
        return Real(ApplyOp(node->Op, a, b));
    }
    case TNodeKind::nkFunc:
        break;
    }
    const double a = Walk(node->Arg1.get(), vars);
    if (std::isnan(a))
        return NAN;
    // Any nonzero condition picks Arg2; zero picks Arg3.
    if (node->Func == TExprFunc::efIf)
        return Walk(a != 0 ? node->Arg2.get() : node->Arg3.get(), vars);
    double b = 0;
    // Only HYPOT computes a second argument; other functions get b = 0.
    if (node->Func == TExprFunc::efHypot) {
        b = Walk(node->Arg2.get(), vars);
        if (std::isnan(b))
            return NAN;
    }
    return Real(ApplyFunc(node->Func, a, b));
}

}  // namespace

double WalkExpr(const TExprNode* tree, std::span<const double> vars)
{
    if (!tree || NamesBadVariable(tree, vars))
        return NAN;
    return Walk(tree, vars);
}

}  // namespace dovev
