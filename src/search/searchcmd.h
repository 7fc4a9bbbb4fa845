#pragma once
// The search commands of the main window: "&Поиск ..." and "П&родолж.поиска",
// and DoSelect, which makes a chosen result the main list's selection.

#include <functional>
#include <string>

#include "search/condedit.h"
#include "search/searchcond.h"
#include "search/seek.h"

namespace dovev {

class TForm8;
class TForm9;

// What the main window does for a chosen result: shows `target.SubDir`
// when it differs from the directory shown (exact comparison) and selects
// the first system row whose name is `target.Name` exactly. False when no row has
// that name (the file is gone).
using TSelectInMainList = std::function<bool(const TSelectTarget& target)>;

// The walk a search runs: DoSeek, or in tests one that fails.
using TSeekWalk =
    std::function<bool(const std::string& rootDir, const TCondArr& conds, const TResultSink& sink,
                       std::stop_token stop, TSeekProgress* progress)>;

// How long a walk runs before its progress window shows.
inline constexpr int SeekProgressDelayMs = 500;

// "&Поиск ...": the conditions window, the walk over the catalogue under
// `rootDir`, the results window and the choice. A walk that runs longer than
// `progressDelayMs` shows how far it has come and can be cancelled; a
// cancelled search finds nothing. An exception of the walk comes back out of here, to the
// command's guard.
void RunSearchCommand(TSearchState& search, const std::string& rootDir, TForm8& conditions,
                      TForm9& results, const TSelectInMainList& select,
                      int progressDelayMs = SeekProgressDelayMs, const TSeekWalk& walk = DoSeek);
// "П&родолж.поиска": the results of the last search again, on the row chosen last.
void RunFindNextCommand(TSearchState& search, TForm9& results, const TSelectInMainList& select);
// The selected result becomes the main list's selection; a result whose file
// is gone is reported.
void DoSelect(TSearchState& search, TForm9& results, const TSelectInMainList& select);

}  // namespace dovev
