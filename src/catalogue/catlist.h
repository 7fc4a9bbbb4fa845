#pragma once
// The rows of the catalogue list and their order: one directory of the catalogue as its
// sub-directories and its systems, each system with its title (the first line of its file).
// No widgets: the main window shows what is built here, and dovev-cli prints it.

#include <string>
#include <string_view>
#include <vector>

namespace dovev {

// The directory the list shows: the catalogue's part of the catalogue state.
struct TCatalogueDir {
    // The catalogue root: the current directory at start-up; ends in the path separator after
    // every refresh. Nothing but start-up sets it.
    std::string RootDir;
    // The directory shown, relative to RootDir: empty at the root, else directory names each
    // followed by the separator. The search may set one that begins with a separator.
    std::string SubDir;
};

// A row's image index is its kind throughout the main window.
constexpr int ikSystem = -1;
constexpr int ikSubDir = 0;
constexpr int ikUpDir = 1;

struct TListRow {
    std::string Caption;  // file name without its extension, directory name, or ".."
    std::string Title;    // systems only: the first line of the file, in UTF-8
    int ImageIndex = ikSystem;
};

// The list's sort columns: 0 the captions, 1 the titles.
constexpr int scCaption = 0;
constexpr int scTitle = 1;

// The list's sort comparison (negative, 0, positive): ".." first, then sub-directories by
// name, then systems by title (by caption when sorting on column 0). Texts are compared
// after full Unicode upper-casing, byte by byte, ASCII letters folded.
int CompareItems(const TListRow& item1, const TListRow& item2, int sortColumn);

// The text comparison inside CompareItems.
int CompareListTexts(std::string_view text1, std::string_view text2);

// The key CompareListTexts compares: the upper-cased UTF-8 bytes, ASCII letters folded.
std::string ListSortKey(std::string_view text);

// Sorts rows as CompareItems orders them; upper-cases every text once, not per comparison.
void SortListRows(std::vector<TListRow>& rows, int sortColumn);

// The directory shown for a root and a sub-directory: a separator doubled at the joint
// (a sub-directory set by the search begins with one) counts once.
std::string CatalogueDir(std::string_view rootDir, std::string_view subDir);

struct TCatalogueListing {
    bool Ok = false;  // false: the directory could not be read; Rows is then empty
    std::vector<TListRow> Rows;
};

// The rows RefreshList shows for `dir`, unsorted: the systems (every regular, not hidden file
// whose extension is ".EQN" in any letter case and that can be opened), the sub-directories
// that are not hidden, and ".." in front when `withUpRow` is set.
TCatalogueListing ListCatalogueDir(const std::string& dir, bool withUpRow);

// RefreshList without the window: normalises RootDir and SubDir of `dir` (each ends in the
// separator unless empty) and returns the rows of RootDir + SubDir in the list's order.
TCatalogueListing RefreshRows(TCatalogueDir& dir);

// The sub-directory after entering the directory `name` from `subDir`.
std::string EnterSubDir(std::string_view subDir, std::string_view name);
// The sub-directory after going up from `subDir`: "A/B/" gives "A", "A/" gives "".
std::string ParentSubDir(std::string_view subDir);

// The file of the system with the given caption in the directory shown: RootDir + SubDir +
// caption + ".EQN" (or the name with the extension in another letter case, as the list
// matched it). Empty when there is no such file any more.
std::string EqnPathOf(const TCatalogueDir& dir, std::string_view caption);

}  // namespace dovev
