#pragma once
// An atlas row told in words, in the language of the program: the kinds' names, the record of
// how a value was computed ("qr spectrum rtol=1e-10 ... error=0.0015") as a reader wants it,
// and where a row's own numbers contradict its kind.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/atlasrow.h"

namespace dovev {

// The kind's Russian name as the window shows it before translation ("хаотический");
// "" for not computed.
std::string_view AttractorKindRussian(TAttractorKind kind);
// The same through the language table: the name in the language of the program.
std::string AttractorKindText(TAttractorKind kind);

// The value of "key=value" in a method record; empty when the record has no such key.
std::optional<std::string> MethodField(std::string_view method, std::string_view key);
// The same read as a number ("inf" reads as infinity); empty when missing or not a number.
std::optional<double> MethodNumber(std::string_view method, std::string_view key);

// A method record as lines for a reader: what was done, then the settings and the error, and
// why the value was not computed when it was not. Keys the program does not know are kept
// as they are written.
std::vector<std::string> MethodDescription(std::string_view method);

// Where the row's numbers disagree with its kind, one text each ("предельный цикл, но λ1 > 0"):
// a value counts as off zero only beyond its error estimate and the run's resolution 1/T.
// Empty for a row that holds together, and for a row whose numbers were not computed.
std::vector<std::string> RowContradictions(const TAtlasRow& row);

}  // namespace dovev
