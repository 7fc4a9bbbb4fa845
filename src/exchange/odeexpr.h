#pragma once
// Right-hand sides between the .ODE format's expression language and the
// catalogue's: the functions and operators the two spell differently, and
// the brackets their different operator precedences need.
//
// The format binds like C: "|" loosest, then "&", then the comparisons, then
// "+" "-", "*" "/", unary minus, "^". The catalogue takes one comparison at
// the top, "!" with "+" "-", "&" with "*" "/".

#include <string>
#include <string_view>

#include "sysdesc/exprcheck.h"

namespace dovev {

// An upper-case right-hand side of the format, rewritten for the checker:
// TAN, LOG10, LOG, HEAV, SIGN, MAX, MIN, IF(c)THEN(a)ELSE(b), "|", "!=",
// "==" and "**" become what the catalogue's language says for them, ".5"
// becomes "0.5", and brackets are added where the catalogue would read the
// text otherwise. Functions the catalogue has no word for stay as written;
// a text that is no expression of the format comes back unchanged. Where
// the result would be longer than `maxLength`, the brackets the catalogue
// does not need are left out. A translation that would pass
// `OdeTranslationCap` (nested SIGN, MAX and MIN double their arguments) is
// not built: `cap + 1` question marks stand for it, too long for any field.
inline constexpr std::size_t OdeTranslationCap = 4096;
std::string OdeExprToEqn(std::string_view text, std::size_t maxLength = 255);

// A checked tree in the format's spelling: X is written as "t", TG as tan,
// LG as log10, SH CH TH as sinh cosh tanh, SQR(a) as a^2, HYPOT(a,b) as
// sqrt(a^2+b^2), IF(c,a,b) as if(c)then(a)else(b), "!" as "|", "=" as "==",
// "<>" as "!="; brackets wherever the format might read the text otherwise.
std::string EqnExprToOde(const TExprNode* tree, const TNameTable& vars);

}  // namespace dovev
