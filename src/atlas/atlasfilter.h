#pragma once
// The atlas window's filter: conditions such as `kind = chaotic and dim < 2.1` over the fields
// of a row, joined by "and" and "or" ("and" binds first) and grouped by brackets. A parser
// with one function per rule of the grammar; it never throws and says where a filter is wrong.
//
//   filter    := or-expr end
//   or-expr   := and-expr { "or" and-expr }
//   and-expr  := condition { "and" condition }
//   condition := "(" or-expr ")" | field operator value
//   operator  := "=" | "!=" | "<" | "<=" | ">" | ">=" | "~"  ("~": the text contains)
//   value     := number | word | "quoted text" | none
//
// Fields: order, lambda1 (l1), dim (dimension), period, equilibria (eq) take numbers; kind
// takes a kind's word of the file, its Russian name or its name as the table shows it, in one
// or two words or quoted; title, folder and name take texts; types (the equilibria's types,
// by the file's word or as the table shows them) is true for = when one of them is the value.
// `field = none` holds where the value was not computed; every other comparison is false there, so
// `dim < 2.1` leaves such rows out.

#include <memory>
#include <string>
#include <string_view>

#include "atlas/atlasrow.h"

namespace dovev {

struct TFilterNode;

class TAtlasFilter {
public:
    // The filter of `text`; an empty or blank text keeps every row.
    static TAtlasFilter Parse(std::string_view text);

    bool Ok() const { return error_.empty(); }
    // What is wrong, in the language of the program, and where: the 1-based character (not
    // byte) the problem starts at.
    const std::string& Error() const { return error_; }
    int ErrorPosition() const { return errorPosition_; }

    // True when the row passes; a filter that did not parse passes nothing.
    bool Matches(const TAtlasRow& row) const;

private:
    std::shared_ptr<const TFilterNode> root_;
    std::string error_;
    int errorPosition_ = 0;
};

}  // namespace dovev
