#pragma once
// The language table: the entries of "KLV.LNG", sorted by key, and the lookups over it.
// Keys and texts are code page 866 bytes, like the system files, so that one language file
// serves this program and the DOS solver's family alike. Nothing here touches widgets.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sysdesc/shortstr.h"

namespace dovev {

constexpr std::size_t MaxLangEntries = 900;
constexpr std::size_t MaxLangLine = 255;
// 900 lines of 255 bytes are some 230 KB; a larger file is refused unread (code 2).
constexpr std::uintmax_t MaxLangFileSize = std::uintmax_t(4) << 20;
constexpr char LangSeparator = char(253);  // "¤" in code page 866
constexpr char LangCommentMark = '#';

using TLangText = ShortString<80>;

struct TLangEntry {
    TLangText Key;
    TLangText Text;  // empty: the entry never translates anything
};

struct TLangTable {
    std::vector<TLangEntry> Entries;  // at most MaxLangEntries
};

// Result codes of LoadLangFile.
constexpr int lfOk = 0;
constexpr int lfCannotOpen = 1;
constexpr int lfReadError = 2;
constexpr int lfNoEntries = 3;

// Shown (in English, untranslated) before any window may exist; the window layer
// replaces the default, which writes to standard error.
using SysMessageFn = std::function<void(std::string_view text, std::string_view title)>;

inline constexpr std::string_view TooManyLangLinesMsg =
    "Localization error-too many lines in KLV.LNG";
inline constexpr std::string_view SysMessageTitle = "Error";

// One line of the file as an entry: key before the first separator, text after it.
TLangEntry ParseLangLine(std::string_view line);

// Reads the language file at `path` into `table` (unsorted); returns lfOk ... lfNoEntries.
// Anything but a regular file (a FIFO, a device, a directory) is never opened, and neither is
// one above MaxLangFileSize: both are code 2.
// Having to drop lines beyond MaxLangEntries is reported through `showSysMessage`, and the
// first MaxLangEntries entries are kept.
int LoadLangFile(const std::string& path, TLangTable& table, const SysMessageFn& showSysMessage);

// True when no entry changes a text: each text is empty or its own key. Such a file is the
// built-in language's own (the Russian edition's).
bool TranslatesNothing(const TLangTable& table);

// Ascending by key, bytes compared as unsigned values, a prefix first.
void SortLangTable(TLangTable& table);

// The text of the entry whose key equals `key` byte for byte; empty when there is none
// (or when the entry's text is empty). The table must be sorted.
std::string FindTranslation(const TLangTable& table, std::string_view key);

// A Cyrillic letter of code page 866: bytes 80..AF and E0..F7.
bool IsCyrLetter(char c);

struct TCyrSplit {
    std::string Prefix;  // before the first Cyrillic letter
    std::string Middle;  // first to last Cyrillic letter
    std::string Suffix;  // after the last Cyrillic letter
};
TCyrSplit SplitCyrText(std::string_view text);

// A code page 866 text through the table: the whole trimmed text, then middle + suffix, then
// the middle alone; the blanks around the text are kept as counts. Unchanged when nothing
// matches. The table must be sorted.
std::string LookupText(const TLangTable& table, std::string_view text);

}  // namespace dovev
