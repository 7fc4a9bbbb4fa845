/*
 * Walks the catalogue tree depth-first and judges every file with the EQN extension against the
 * conditions. Each match is handed to the sink as a result row. TSeeker keeps the canonical paths
 * of the directories it has entered, shares its counters with a watcher through TSeekProgress, and
 * checks the stop token between entries. DoSeek and DoSeekNamingUnreadable differ only in whether
 * a stop token is used and whether unlistable directories are collected. CompareKeys gives the
 * results order that both CompareItems and SortResults use.
 */
#include "search/seek.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "platform/qtext.h"
#include "search/evalcond.h"
#include "sysdesc/pathtext.h"

namespace dovev {

namespace {

constexpr std::string_view EqnExt = "EQN";

// The walk of one search. Directories are known by their canonical paths so
// that a link leading back into the tree is not walked twice (or forever).
class TSeeker {
public:
    TSeeker(const std::string& rootDir, const TCondArr& conds, const TResultSink& sink,
            std::stop_token stop, TSeekProgress* progress, std::vector<std::string>* unreadable)
        : root_(AddBackslash(rootDir)), eval_(conds), sink_(sink), stop_(std::move(stop)),
          progress_(progress ? progress : &ownProgress_), unreadable_(unreadable)
    {}

    // False when the walk was stopped before its end.
    bool Run()
    {
        std::error_code ec;
        const std::filesystem::path canonical =
            std::filesystem::canonical(platform::ToFsPath(root_), ec);
        // A root that cannot be made canonical is not walked; Run still returns true unless a stop
        // was requested.
        if (!ec) {
            entered_.insert(canonical);
            SeekIn("", canonical);
        }
        return !stop_.stop_requested();
    }

private:
    std::string root_;
    TCondEvaluator eval_;
    const TResultSink& sink_;
    std::stop_token stop_;
    TSeekProgress ownProgress_;
    TSeekProgress* progress_;
    std::vector<std::string>* unreadable_;
    std::set<std::filesystem::path> entered_;

    void SeekIn(const std::string& sub, const std::filesystem::path& canonicalDir)
    {
        const platform::DirListing listing = platform::ListDirectory(root_ + sub);
        if (!listing.ok && unreadable_) {
            std::string folder = root_ + sub;
            // The closing separator is dropped, but a one-character root keeps it.
            if (folder.size() > 1 && folder.back() == PathSeparator)
                folder.pop_back();
            unreadable_->push_back(std::move(folder));
        }
        for (const platform::DirEntry& entry : listing.entries) {
            if (stop_.stop_requested())
                return;
            // All files of a directory are judged before any sub-directory is entered.
            if (entry.isFile && platform::HasExtensionCI(entry.name, EqnExt))
                JudgeFile(sub, entry.name);
        }
        for (const platform::DirEntry& entry : listing.entries) {
            if (!entry.isDir || stop_.stop_requested())
                continue;
            // For a plain directory the canonical path is built by joining names, without asking
            // the file system. Only links are resolved.
            std::filesystem::path canonical = canonicalDir / platform::ToFsPath(entry.name);
            if (entry.isSymlink && !ResolveLink(sub + entry.name, canonical))
                continue;
            // A link is followed only to a directory that the walk has not entered.
            if (entered_.insert(canonical).second)
                SeekIn(AddBackslash(sub + entry.name), canonical);
        }
    }

    bool ResolveLink(const std::string& subPath, std::filesystem::path& canonical)
    {
        std::error_code ec;
        canonical = std::filesystem::canonical(platform::ToFsPath(root_ + subPath), ec);
        return !ec;
    }

    void JudgeFile(const std::string& sub, const std::string& fileName)
    {
        // The extension and its dot are dropped: "SYS.EQN" gives "SYS".
        const std::string name = fileName.substr(0, fileName.size() - EqnExt.size() - 1);
        const std::string path = root_ + sub + fileName;
        TDynSys sys;
        TEqnTrees
            trees;  // one parse of each right-hand side serves the reader's check and the search
        int code = rcCannotOpen;
        if (const auto bytes = platform::ReadFileBytes(path, MaxEqnFileSize))
            code = ReadEqnBytes(*bytes, sys, &trees);
        // The evaluator gets the read code as well as the system, including rcCannotOpen when
        // ReadFileBytes gave nothing.
        const bool matches = eval_.Matches(sys, name, code, path, &trees);
        // Counters use relaxed order because a reader only needs the counts, not ordering with
        // other memory.
        progress_->Examined.fetch_add(1, std::memory_order_relaxed);
        if (!matches)
            return;
        progress_->Found.fetch_add(1, std::memory_order_relaxed);
        TResultRow row;
        row.InSubDir = !sub.empty();
        // sub ends with a separator, so sub "a/b/" and name "SYS" give the caption "/a/b/SYS".
        row.Caption = row.InSubDir ? PathSeparator + sub + name : name;
        row.Title = platform::OemToUtf8(sys.Title);
        sink_(row);
    }
};

int CompareKeys(bool aInSub, std::string_view aKey, bool bInSub, std::string_view bKey)
{
    if (aInSub != bInSub)
        return aInSub ? 1 : -1;
    const std::size_t common = std::min(aKey.size(), bKey.size());
    for (std::size_t i = 0; i < common; ++i)
        if (aKey[i] != bKey[i])
            return int(static_cast<unsigned char>(aKey[i])) -
                   int(static_cast<unsigned char>(bKey[i]));
    // When one key is a prefix of the other, the shorter key comes first: "AB" before "ABC".
    return int(aKey.size()) - int(bKey.size());
}

}  // namespace

bool DoSeek(const std::string& rootDir, const TCondArr& conds, const TResultSink& sink,
            std::stop_token stop, TSeekProgress* progress)
{
    return TSeeker(rootDir, conds, sink, std::move(stop), progress, nullptr).Run();
}

void DoSeekNamingUnreadable(const std::string& rootDir, const TCondArr& conds,
                            const TResultSink& sink, std::vector<std::string>& unreadable)
{
    TSeeker(rootDir, conds, sink, {}, nullptr, &unreadable).Run();
}

int CompareItems(const TResultRow& a, const TResultRow& b)
{
    // Upper-cases both captions on every call; SortResults avoids repeating this by computing each
    // key once.
    return CompareKeys(a.InSubDir, platform::UpperUtf8(a.Caption), b.InSubDir,
                       platform::UpperUtf8(b.Caption));
}

void SortResults(std::vector<TResultRow>& rows)
{
    struct TKeyed {
        std::string Key;
        TResultRow Row;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(rows.size());
    for (TResultRow& row : rows) {
        std::string key = platform::UpperUtf8(row.Caption);
        keyed.push_back({std::move(key), std::move(row)});
    }
    // A stable sort keeps the walk's order for captions that compare equal.
    std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
        return CompareKeys(a.Row.InSubDir, a.Key, b.Row.InSubDir, b.Key) < 0;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = std::move(keyed[i].Row);
}

}  // namespace dovev
