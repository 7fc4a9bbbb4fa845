#include "localisation/langtable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/fspath.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// Reads one line (ending in LF or CR LF, or at the end of the file), keeping at most
// MaxLangLine bytes of it. False when nothing was left to read.
bool ReadLangLine(std::istream& in, std::string& line)
{
    line.clear();
    std::size_t total = 0;
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n')
            break;
        // One byte more than the limit, so that a CR ending a full-length line can go.
        if (line.size() <= MaxLangLine)
            line.push_back(char(c));
        ++total;
    }
    if (total == line.size() && !line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > MaxLangLine)
        line.resize(MaxLangLine);
    return any;
}

bool KeyLess(const TLangEntry& a, const TLangEntry& b)
{
    return a.Key.view() < b.Key.view();  // char_traits<char> compares bytes as unsigned
}

}  // namespace

TLangEntry ParseLangLine(std::string_view line)
{
    TLangEntry entry;
    const std::size_t sep = line.find(LangSeparator);
    entry.Key = line.substr(0, sep);
    if (sep != std::string_view::npos)
        entry.Text = line.substr(sep + 1);
    return entry;
}

int LoadLangFile(const std::string& path, TLangTable& table, const SysMessageFn& showSysMessage)
{
    table.Entries.clear();
    // Judged before opening: a FIFO or a device would block the program before any window,
    // and a file far larger than 900 lines can fill is not a language file.
    std::error_code ec;
    const std::filesystem::path fsPath = platform::ToFsPath(path);
    const std::filesystem::file_status st = std::filesystem::status(fsPath, ec);
    if (!std::filesystem::exists(st))
        return lfCannotOpen;
    if (!std::filesystem::is_regular_file(st))
        return lfReadError;  // there, but no file to read lines from
    const std::uintmax_t size = std::filesystem::file_size(fsPath, ec);
    if (ec || size > MaxLangFileSize)
        return lfReadError;
    // An ifstream rather than the platform's whole-file read: a file that cannot be opened
    // (code 1) and one that fails while being read (code 2) are reported apart.
    std::ifstream in(fsPath, std::ios::binary);
    if (!in.is_open())
        return lfCannotOpen;
    std::string line;
    while (table.Entries.size() < MaxLangEntries && ReadLangLine(in, line) && !in.bad()) {
        if (!line.empty() && line.front() == LangCommentMark)
            continue;
        table.Entries.push_back(ParseLangLine(line));
    }
    const bool readError = in.bad();
    const bool moreLines = !readError && table.Entries.size() == MaxLangEntries &&
                           in.peek() != std::char_traits<char>::eof();
    if (moreLines && showSysMessage)
        showSysMessage(TooManyLangLinesMsg, SysMessageTitle);
    if (readError) {
        table.Entries.clear();
        return lfReadError;
    }
    return table.Entries.empty() ? lfNoEntries : lfOk;
}

bool TranslatesNothing(const TLangTable& table)
{
    return std::all_of(table.Entries.begin(), table.Entries.end(), [](const TLangEntry& e) {
        return e.Text.empty() || e.Text.view() == e.Key.view();
    });
}

void SortLangTable(TLangTable& table)
{
    // Stable, so that of two entries with the same key the one earlier in the file wins.
    std::stable_sort(table.Entries.begin(), table.Entries.end(), KeyLess);
}

std::string FindTranslation(const TLangTable& table, std::string_view key)
{
    TLangEntry probe;
    probe.Key = key;
    if (key.size() > probe.Key.size())
        return {};  // longer than any key can be
    const auto it = std::lower_bound(table.Entries.begin(), table.Entries.end(), probe, KeyLess);
    if (it == table.Entries.end() || it->Key.view() != key)
        return {};
    return it->Text.str();
}

bool IsCyrLetter(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF7);
}

TCyrSplit SplitCyrText(std::string_view text)
{
    const std::size_t n = text.size();
    if (n == 0)
        return {};
    // The first letter is looked for before the last byte only, the last one anywhere;
    // without any letter the whole text is the suffix.
    std::size_t first = n - 1;
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (IsCyrLetter(text[k])) {
            first = k;
            break;
        }
    std::size_t end = 0;  // one past the last letter
    for (std::size_t k = n; k > 0; --k)
        if (IsCyrLetter(text[k - 1])) {
            end = k;
            break;
        }
    TCyrSplit split;
    split.Prefix = text.substr(0, first);
    if (end > first)
        split.Middle = text.substr(first, end - first);
    split.Suffix = text.substr(end);
    return split;
}

std::string LookupText(const TLangTable& table, std::string_view text)
{
    const std::string core = TrimStr(text);
    if (core.empty())
        return std::string(text);
    const std::size_t lead = text.find(core);
    const std::string before(lead, ' ');
    const std::string after(text.size() - lead - core.size(), ' ');

    if (std::string r = FindTranslation(table, core); !r.empty())
        return Cut255(before + r + after);
    const TCyrSplit split = SplitCyrText(core);
    if (split.Middle.empty())
        return std::string(text);  // nothing Russian in it
    if (std::string r = FindTranslation(table, split.Middle + split.Suffix); !r.empty())
        return Cut255(before + split.Prefix + r + after);
    if (std::string r = FindTranslation(table, split.Middle); !r.empty())
        return Cut255(before + split.Prefix + r + split.Suffix + after);
    return std::string(text);
}

}  // namespace dovev
