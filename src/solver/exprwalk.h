#pragma once
// The plain reading of an expression tree, node by node: the yardstick the
// compiled program is held against. Slow, and never used to integrate.

#include <span>

#include "sysdesc/exprcheck.h"

namespace dovev {

// `vars[k-1]` is the value of the variable of table index k. NaN when the
// value of any node that is computed leaves the reals, or when a variable
// the tree names (computed or not) is not finite.
double WalkExpr(const TExprNode* tree, std::span<const double> vars);

}  // namespace dovev
