#pragma once
// The decisions of the conditions window and of choosing a result, kept
// apart from the widgets so that they are tested without a window.

#include <string>
#include <string_view>

#include "search/searchcond.h"

namespace dovev {

// The three operand editors of a row; exactly one is shown.
enum TOperandEditor { oeTextBox, oeYesNoList, oeDateEdit };
TOperandEditor EditorFor(TFieldKind kind);

// The text box's text after the row's field changed from `oldKind` to
// `newKind`: a text becomes a number by keeping its numeric beginning (the
// leading digits; for a real also "." and the digits after it when digits
// stand before it); every other change keeps the text.
std::string TextAfterFieldChange(std::string_view text, TFieldKind oldKind, TFieldKind newKind);

// The stored operand of a text, integer or real field as the text box
// shows it; a real shows as many decimals as were typed.
std::string OperandText(const TSearchCond& cond);

// Whether a key typed into the text box of a row with a field of `kind`
// passes: nothing before a field is chosen, the number keys for numbers,
// everything for texts.
bool KeyAllowed(TFieldKind kind, char key);

// A date typed as day, month and year (any separators): a year of 99 or
// less means 1990..2089 (0..89 -> 2000..2089, 90..99 -> 1990..1999). 0 when
// the text is not such a date or the date is not valid (ValidDate).
double DateFromTyped(std::string_view text);
// "dd.mm.yyyy"; empty for 0 or a date that is not valid.
std::string DateText(double date);

// Where a result lives: the sub-directory part of its caption (before the
// last separator, empty for a root row) and the name after it.
struct TSelectTarget {
    std::string SubDir;
    std::string Name;
};
TSelectTarget SelectTargetOf(std::string_view caption);

}  // namespace dovev
