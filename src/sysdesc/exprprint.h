#pragma once
// Expression trees written back as text.

#include <string>

#include "sysdesc/exprcheck.h"

namespace dovev {

// The shortest text that reads back as the same double ("0.1", "1e+300",
// "-0"), independent of the locale. Non-finite values give "inf" / "nan".
std::string ShortestRealText(double value);

// Fully bracketed, numbers in shortest round-trip form: "((Y1 * SIN(X)) + C3)",
// "(-(X ^ 2))". Names come from `vars`. Meant for people and scripts.
std::string ExprToText(const TExprNode* tree, const TNameTable& vars);

// The shortest text we can find that the checker reads back as the same
// tree: brackets only where the grammar needs them, no blanks, and each
// number in a form that the checker's own arithmetic turns into the same
// double (or, failing that, one within a unit in the last place).
std::string ExprToCheckableText(const TExprNode* tree, const TNameTable& vars);

// One number as ExprToCheckableText writes it ("PI" and "E" for those two values).
std::string ExprNumberText(double value);

}  // namespace dovev
