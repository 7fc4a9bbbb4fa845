/*
 * Lists one catalogue folder as rows for the list: its subfolders, a ".." row when below the root,
 * and one row per EQN file with the file's first line as its title. Rows are ordered first by
 * kind, the higher ImageIndex first, then by a key that upper-cases the text and is compared byte
 * by byte. SortListRows gives the same order as CompareItems but builds each key only once. The
 * remaining functions join, enter and leave relative folder paths and find a system's file
 * whatever the letter case of its extension.
 */
#include "catalogue/catlist.h"

#include <QString>
#include <algorithm>
#include <numeric>

#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/firstline.h"
#include "platform/qtext.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr std::string_view EqnExt = "EQN";
constexpr std::size_t MaxFirstLineBytes = 255;  // a title line is read at most this far

unsigned char FoldAscii(unsigned char c)
{
    // Only ASCII a-z is folded; bytes of multi-byte UTF-8 characters are at least 0x80, so they
    // pass unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// The first line of a system file as the list shows it: code page 866 through 1251 to UTF-8.
std::optional<std::string> ReadTitle(const std::string& path)
{
    const std::optional<std::string> line = platform::ReadFirstLine(path, MaxFirstLineBytes);
    if (!line)
        return std::nullopt;
    return platform::OemToUtf8(*line);
}

// Compares two keys made by ListSortKey: the first differing bytes, else the lengths.
int CompareKeys(std::string_view key1, std::string_view key2)
{
    // Bytes are compared as unsigned, so UTF-8 letters sort after ASCII; when one key is a prefix
    // of the other, the shorter sorts first ("AB" before "ABC").
    const std::size_t common = std::min(key1.size(), key2.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto b1 = static_cast<unsigned char>(key1[i]);
        const auto b2 = static_cast<unsigned char>(key2[i]);
        if (b1 != b2)
            return int(b1) - int(b2);
    }
    return int(key1.size()) - int(key2.size());
}

// Which text of a row orders it (CompareItems steps 2 and 3).
const std::string& SortText(const TListRow& row, int sortColumn)
{
    // Only system rows can sort by title; folder rows and the ".." row always sort by their
    // caption.
    return sortColumn != scCaption && row.ImageIndex == ikSystem ? row.Title : row.Caption;
}

}  // namespace

std::string ListSortKey(std::string_view text)
{
    std::string key = platform::UpperUtf8(text);
    for (char& c : key)
        c = char(FoldAscii(static_cast<unsigned char>(c)));
    return key;
}

int CompareListTexts(std::string_view text1, std::string_view text2)
{
    return CompareKeys(ListSortKey(text1), ListSortKey(text2));
}

int CompareItems(const TListRow& item1, const TListRow& item2, int sortColumn)
{
    // Rows of different kinds are never compared by text; the higher ImageIndex comes first.
    if (item1.ImageIndex != item2.ImageIndex)
        return item1.ImageIndex > item2.ImageIndex ? -1 : 1;
    return CompareListTexts(SortText(item1, sortColumn), SortText(item2, sortColumn));
}

void SortListRows(std::vector<TListRow>& rows, int sortColumn)
{
    // The same order as CompareItems, with every key made once: a directory of thousands of
    // systems would otherwise upper-case each title some twenty times.
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const TListRow& row : rows)
        keys.push_back(ListSortKey(SortText(row, sortColumn)));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // std::sort is not stable, so rows with equal keys and kinds may come out in any order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rows[a].ImageIndex != rows[b].ImageIndex)
            return rows[a].ImageIndex > rows[b].ImageIndex;
        return CompareKeys(keys[a], keys[b]) < 0;
    });
    std::vector<TListRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::string CatalogueDir(std::string_view rootDir, std::string_view subDir)
{
    // Drops one doubled separator at the join: root "C:\cat\" with sub "\x" gives "C:\cat\x".
    if (!rootDir.empty() && !subDir.empty() && IsPathDelimiter(rootDir.back()) &&
        IsPathDelimiter(subDir.front()))
        subDir.remove_prefix(1);
    std::string dir(rootDir);
    dir += subDir;
    return dir;
}

TCatalogueListing ListCatalogueDir(const std::string& dir, bool withUpRow)
{
    TCatalogueListing listing;
    const platform::DirListing entries = platform::ListDirectory(dir);
    if (!entries.ok)
        return listing;
    listing.Ok = true;
    const std::string dirWithSep = AddBackslash(dir);
    if (withUpRow)
        listing.Rows.push_back({"..", "", ikUpDir});
    for (const platform::DirEntry& entry : entries.entries) {
        if (entry.isDir) {
            listing.Rows.push_back({entry.name, "", ikSubDir});
        } else if (entry.isFile && platform::HasExtensionCI(entry.name, EqnExt)) {
            std::optional<std::string> title = ReadTitle(dirWithSep + entry.name);
            if (!title)
                continue;  // a file that cannot be opened gets no row
            // Strips the dot and the three extension letters: "lorenz.eqn" becomes the caption
            // "lorenz".
            const std::string caption = entry.name.substr(0, entry.name.size() - EqnExt.size() - 1);
            listing.Rows.push_back({caption, std::move(*title), ikSystem});
        }
    }
    return listing;
}

TCatalogueListing RefreshRows(TCatalogueDir& dir)
{
    // The paths are written back into dir with trailing separators, so later joins need none; the
    // ".." row appears only when SubDir is not empty.
    dir.RootDir = AddBackslash(dir.RootDir);
    dir.SubDir = AddBackslash(dir.SubDir);
    TCatalogueListing listing =
        ListCatalogueDir(CatalogueDir(dir.RootDir, dir.SubDir), !dir.SubDir.empty());
    SortListRows(listing.Rows, scTitle);
    return listing;
}

std::string EnterSubDir(std::string_view subDir, std::string_view name)
{
    std::string out = AddBackslash(subDir);
    out += name;
    return out;
}

std::string ParentSubDir(std::string_view subDir)
{
    // Trims one trailing separator, then cuts at the last remaining one: "a\b\" gives "a", and "a"
    // gives "".
    if (!subDir.empty() && IsPathDelimiter(subDir.back()))
        subDir.remove_suffix(1);
    std::size_t last = subDir.size();
    while (last > 0 && !IsPathDelimiter(subDir[last - 1]))
        --last;
    if (last == 0)
        return {};
    return std::string(subDir.substr(0, last - 1));
}

std::string EqnPathOf(const TCatalogueDir& shown, std::string_view caption)
{
    const std::string dir = AddBackslash(CatalogueDir(shown.RootDir, shown.SubDir));
    const std::string name = std::string(caption) + "." + ExtOfPath("*.EQN");
    // The name built from the caption is tried first; the folder is listed only when that file is
    // missing.
    if (platform::FileExists(dir + name))
        return dir + name;
    // The list also shows "x.eqn"; its name differs from the built one in letter case only.
    for (const platform::DirEntry& entry : platform::ListDirectory(dir).entries) {
        // A match needs the same length and the caption's exact bytes, with only the extension
        // compared ignoring case; "" is returned when nothing matches or the folder cannot be
        // listed.
        if (entry.isFile && entry.name.size() == name.size() &&
            entry.name.compare(0, caption.size(), caption) == 0 &&
            platform::HasExtensionCI(entry.name, EqnExt))
            return dir + entry.name;
    }
    return {};
}

}  // namespace dovev
