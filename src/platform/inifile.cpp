/*
 * Keeps an INI text as a preamble plus a list of sections, each holding its header line as read
 * and its body lines unchanged, so that ToString rebuilds the text line for line with one
 * remembered line end. Parse fills these lists. Reads go through Find, which takes the first
 * section whose name matches without regard to ASCII case, and FindKey, which takes the first
 * value line of a key; the value is then trimmed and stripped of quotes. Writes change or insert
 * single lines in place, and FindOrAdd appends a missing section, so untouched lines survive a
 * load and save.
 */
#include "platform/inifile.h"

#include "platform/files.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace dovev::platform {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualsCI(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string_view StripQuotes(std::string_view s)
{
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

struct ValueLine {
    std::string_view key;    // trimmed
    std::string_view value;  // trimmed, quotes not yet stripped
    std::size_t eq;          // position of the "=" in the line
};

// A value line: holds "=" and is not a comment.
std::optional<ValueLine> SplitValueLine(std::string_view line)
{
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    // The "=" is searched in the untrimmed line, so `eq` indexes the line as stored.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return ValueLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), eq};
}

// The index of the first value line of `key`, or -1.
std::ptrdiff_t FindKey(const std::vector<std::string>& lines, std::string_view key)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto v = SplitValueLine(lines[i]);
        if (v && EqualsCI(v->key, key))
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Pascal's StrToInt as far as an INI value can hold it: sign, decimal or "$"/"0x" hexadecimal.
std::optional<int> ParseInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    unsigned base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    unsigned long long v = 0;
    for (const char c : s) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f')
            d = static_cast<unsigned>(LowerAscii(c) - 'a' + 10);
        else
            return std::nullopt;
        v = v * base + d;
        // The bound lets the magnitude of INT_MIN through ("-0x80000000" gives r = INT_MIN), and
        // checking after each digit keeps v small enough that v * base + d cannot overflow;
        // "2147483648" then fails the INT_MAX check.
        if (v > 0x80000000ULL)
            return std::nullopt;  // keeps the loop from overflowing too
    }
    const long long r = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (r < INT_MIN || r > INT_MAX)
        return std::nullopt;
    return static_cast<int>(r);
}

}  // namespace

void IniFile::Parse(std::string_view text)
{
    bom_.clear();
    preamble_.clear();
    sections_.clear();
    lineEnd_ = "\r\n";
    if (text.substr(0, kBom.size()) == kBom) {
        bom_ = kBom;
        text.remove_prefix(kBom.size());
    }
    // The first line end found sets the style for the whole file: "a\rb" gives "\r", and "a\r\nb"
    // gives "\r\n".
    if (const std::size_t e = text.find_first_of("\r\n"); e != std::string_view::npos)
        lineEnd_ = text[e] == '\n' ? "\n" : text.substr(e, 2) == "\r\n" ? "\r\n" : "\r";

    std::size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a line end has no CR or LF, so npos is clamped to the text size.
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        // CR LF is skipped as one end. A final line end moves pos to the size, so no empty last
        // line is added; ToString gives it back by ending every line.
        pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        const std::string_view t = Trim(line);
        // The header line is kept raw for writing back, while the name is the trimmed text between
        // the brackets.
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']')
            sections_.push_back(
                {std::string(Trim(t.substr(1, t.size() - 2))), std::string(line), {}});
        else
            (sections_.empty() ? preamble_ : sections_.back().lines).emplace_back(line);
    }
}

bool IniFile::LoadFromFile(const std::string& path)
{
    const std::optional<std::string> bytes = ReadFileBytes(path);
    // A failed read parses empty text, which clears the object and resets the line end to CR LF.
    Parse(bytes ? std::string_view(*bytes) : std::string_view());
    return bytes.has_value();
}

std::string IniFile::ToString() const
{
    std::string out = bom_;
    const auto put = [&](const std::string& line) {
        out += line;
        out += lineEnd_;
    };
    for (const std::string& line : preamble_)
        put(line);
    for (const Section& s : sections_) {
        put(s.header);
        for (const std::string& line : s.lines)
            put(line);
    }
    return out;
}

bool IniFile::SaveToFile(const std::string& path, std::string_view tempName) const
{
    return WriteFileAtomic(path, ToString(), tempName);
}

const IniFile::Section* IniFile::Find(std::string_view section) const
{
    for (const Section& s : sections_)
        if (EqualsCI(s.name, section))
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::Find(std::string_view section)
{
    // The search lives in the const overload; casting the result back is sound because this
    // overload runs on a non-const object.
    return const_cast<Section*>(std::as_const(*this).Find(section));
}

IniFile::Section& IniFile::FindOrAdd(std::string_view section)
{
    if (Section* s = Find(section))
        return *s;
    // A new section gets a plain "[name]" header and goes at the end; the returned reference is
    // valid only until sections_ grows again.
    return sections_.emplace_back(
        Section{std::string(section), "[" + std::string(section) + "]", {}});
}

std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

bool IniFile::HasSection(std::string_view section) const
{
    return Find(section) != nullptr;
}

std::vector<std::string> IniFile::SectionLines(std::string_view section) const
{
    std::vector<std::string> out;
    const Section* s = Find(section);
    if (!s)
        return out;
    for (const std::string& line : s->lines) {
        // Blanks around "=" are dropped: ` Name = "A B" ` gives "Name=A B". Comment lines are not
        // value lines and fall to the branch below, kept trimmed.
        if (const auto v = SplitValueLine(line)) {
            const std::string_view value = StripQuotes(v->value);
            std::string shown;
            shown.reserve(v->key.size() + 1 + value.size());
            shown.append(v->key).append("=").append(value);
            out.push_back(std::move(shown));
        } else if (const std::string_view t = Trim(line); !t.empty()) {
            out.emplace_back(StripQuotes(t));
        }
    }
    return out;
}

std::vector<std::string> IniFile::RawSectionLines(std::string_view section) const
{
    const Section* s = Find(section);
    return s ? s->lines : std::vector<std::string>();
}

void IniFile::ReplaceSectionLines(std::string_view section, std::vector<std::string> lines)
{
    FindOrAdd(section).lines = std::move(lines);
}

bool IniFile::EraseSection(std::string_view section)
{
    // erase_if removes every section of the name, not only the first, and returns how many it
    // removed.
    return std::erase_if(sections_, [&](const Section& s) { return EqualsCI(s.name, section); }) >
           0;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const
{
    const Section* s = Find(section);
    return s && FindKey(s->lines, key) >= 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const
{
    const Section* s = Find(section);
    const std::ptrdiff_t i = s ? FindKey(s->lines, key) : -1;
    if (i < 0)
        return std::string(def);
    // FindKey only returns lines that SplitValueLine accepted, so the optional is filled here.
    return std::string(StripQuotes(SplitValueLine(s->lines[static_cast<std::size_t>(i)])->value));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    return ParseInteger(ReadString(section, key)).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    const std::string v = ReadString(section, key);
    // A number wins over the words: "-1" gives true, "0" gives false, and "yes" gives `def`.
    if (const std::optional<int> n = ParseInteger(v))
        return *n != 0;
    if (EqualsCI(v, "true"))
        return true;
    if (EqualsCI(v, "false"))
        return false;
    return def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string v(value);
    std::replace_if(
        v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    Section& s = FindOrAdd(section);
    if (const std::ptrdiff_t i = FindKey(s.lines, key); i >= 0) {
        std::string& line = s.lines[static_cast<std::size_t>(i)];
        // The line came from FindKey, so it holds "=". Skipping spaces and tabs after it keeps the
        // layout: "Key = old" becomes "Key = new".
        std::size_t cut = line.find('=') + 1;
        while (cut < line.size() && (line[cut] == ' ' || line[cut] == '\t'))
            ++cut;
        line.replace(cut, std::string::npos, v);
        return;
    }
    auto at = s.lines.end();
    // Trailing blank lines are stepped over so that the new line lands above them and a blank line
    // between sections stays in place.
    while (at != s.lines.begin() && Trim(*(at - 1)).empty())
        --at;
    s.lines.insert(at, std::string(key) + "=" + v);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "-1" : "0");
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Section* s = Find(section);
    if (!s)
        return false;
    const std::ptrdiff_t i = FindKey(s->lines, key);
    if (i < 0)
        return false;
    // Only the first line of the key goes, so a repeated key becomes the one ReadString finds.
    s->lines.erase(s->lines.begin() + i);
    return true;
}

}  // namespace dovev::platform
