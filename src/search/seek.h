#pragma once
// The walk over the catalogue tree and the order of its results.

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "search/searchcond.h"

namespace dovev {

struct TResultRow {
    std::string Caption;    // "Name" in the root, "/a/b/Name" below it (the platform's separator)
    bool InSubDir = false;  // shown with the folder image
    std::string Title;      // UTF-8, as stored, not trimmed
};

using TResultSink = std::function<void(const TResultRow&)>;

// How far a walk has come; another thread may read it while the walk runs.
struct TSeekProgress {
    std::atomic<std::size_t> Examined{0};  // system files judged
    std::atomic<std::size_t> Found{0};     // of them handed to the sink
};

// Walks the tree under `rootDir` (files of a directory before its
// sub-directories, hidden entries skipped, a directory that cannot be listed
// skipped, a link to a directory already entered not followed) and hands
// every system that meets all of `conds` to `sink`. A stop request ends the
// walk before the next file or directory; the result is false then.
bool DoSeek(const std::string& rootDir, const TCondArr& conds, const TResultSink& sink,
            std::stop_token stop = {}, TSeekProgress* progress = nullptr);
// The same walk to its end, with the directories it could not list put in `unreadable`
// (their paths, without a closing separator).
void DoSeekNamingUnreadable(const std::string& rootDir, const TCondArr& conds,
                            const TResultSink& sink, std::vector<std::string>& unreadable);

// The order of the results list: root rows first, then by caption in
// Unicode upper case, byte by byte. Negative when `a` comes first.
int CompareItems(const TResultRow& a, const TResultRow& b);
// Sorts into that order; rows that compare equal keep the walk's order.
void SortResults(std::vector<TResultRow>& rows);

}  // namespace dovev
