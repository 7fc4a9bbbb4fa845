#pragma once
// Exact derivatives of the checker's expression trees, as trees again: the
// stiff integrators, the Newton search for equilibria and the variational
// equations all want ∂f/∂y without the guesswork of a difference quotient.
//
// The rules are the textbook ones, written so that a derivative leaves the
// reals only where the function itself does, or where the slope is beyond
// the range of a double (LN(u) at u = 1E-320):
//   (u^v)'  = v*u^(v-1)*u' + u^v*LN(u)*v'   (each part only where it is not 0)
//   (a/b)'  = (a' - (a/b)*b') / b           (no SQR(b) that could overflow
//                                            where a/b does not)
//   ATAN'   = u' / HYPOT(1,u) / HYPOT(1,u)   (1+u^2 would overflow for huge u)
//   TH'     = (1 - SQR(TH(u))) * u'          (SQR(CH(u)) would overflow)
//   IF(c, a, b)' = IF(c, a', b'): the condition is not differentiated, and the
//   comparisons, "&" and "!" count as constants: they are piecewise constant,
//   and at their switch points no derivative exists at all.
//
// Where the function has a finite value but no derivative, the derivative
// takes these values:
//   ABS(u) at u = 0: 0, the mean of the slopes -1 and +1 on either side
//     (ABS'(u) = ((u>0)-(u<0))*u').
//   SQRT(u) at u = 0, and u^v at u = 0 for 0 < v < 1: 0. The slope from
//     the right is infinite, which no finite Jacobian holds; 0 makes
//     SQRT(SQR(u)) agree with ABS(u) and HYPOT(u,0). (For v > 1 the slope
//     there is 0 anyway, for v = 1 it is u'.)
//   HYPOT(a, b) at a = b = 0: 0 (a cone's tip), as ABS.
//   u^v, the part through the exponent (u^v*LN(u)*v') for u <= 0: 0. At
//     u = 0, u^v is 0 for every v > 0; for u < 0 it is real only at whole v
//     and has no slope along v: 0 is taken, as if v stayed whole.
//
// Simplification keeps the trees small and readable: 0*u = 0, 1*u = u,
// -1*u = -u, u+0 = u, 0-u = -u, u^1 = u, u^2 = SQR(u), --u = u, constant
// factors gather in front (3*(2*u) = 6*u), numbers are folded where the
// result is finite, and IF with a number as condition picks its branch. A
// negative number is kept as a minus before a number, as the checker builds
// it. Nothing that is folded away could have left the reals.

#include <cstddef>

#include "sysdesc/exprcheck.h"

namespace dovev {

// A deep copy.
TExprTree CloneExpr(const TExprNode* tree);

// All the nodes of the tree.
std::size_t ExprNodeCount(const TExprNode* tree);

// The derivative of `tree` with respect to the variable of table index
// `index` (TExprNode::Index: with MakeVarTable(n), 1 is X, 2..n+1 are
// Y1..Yn, then C1..C30), simplified. Never empty: a tree that does not
// depend on the variable gives the number 0.
TExprTree DiffExpr(const TExprNode* tree, int index);

// The value of a tree that names no variable, or NaN (it names one, or its
// value leaves the reals).
double ConstantExprValue(const TExprNode* tree);

}  // namespace dovev
