#pragma once
// Our INI reader and writer, for "dovev.ini" and the .DS exchange files. It keeps every
// line of the file as it was read, so that a file read and written again changes only where
// it was written to; text is bytes (code page 1251 passes through untouched).
//
// Reading rules:
// - Lines end at CR LF, LF or CR. A UTF-8 byte order mark at the start is kept aside.
// - A line that, trimmed, begins with "[" and ends with "]" starts a section; its name is the
//   text between, trimmed. Lines before the first section are the preamble.
// - Section names and keys are compared without regard to ASCII letter case; the first section
//   or key of a name wins where a name repeats.
// - A value line holds "=": its key (before the first "=") and value (after it) are trimmed.
//   A line whose first non-blank character is ";" is a comment, never a value line.
// - Quote stripping: a value, or a free line, of two or more characters that begins
//   and ends with the same quote character (" or ') is taken without those two quotes.
// - Trimming removes blanks and control characters (bytes up to 0x20) at both ends.
//
// Writing: the line end style of the text read (the first line end found), CR LF for a new file,
// as the Windows original wrote; every line, the last one included, gets one.

#include "platform/atomicfile.h"

#include <string>
#include <string_view>
#include <vector>

namespace dovev::platform {

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(std::string_view text) { Parse(text); }

    // Replaces the whole content by `text`.
    void Parse(std::string_view text);
    // Reads a file (at most 64 MiB, regular files only); false leaves the object empty.
    bool LoadFromFile(const std::string& path);

    std::string ToString() const;
    // Writes ToString() through the atomic replace (WriteFileAtomic with `tempName`).
    bool SaveToFile(const std::string& path, std::string_view tempName = kTmpSave) const;

    // --- sections ---
    std::vector<std::string> SectionNames() const;  // in file order
    bool HasSection(std::string_view section) const;
    // The section's line list as the .DS reader wants it: blank lines left out, each line trimmed,
    // value lines as key "=" value without blanks around "=", quotes stripped.
    std::vector<std::string> SectionLines(std::string_view section) const;
    // The section's lines exactly as in the file (blank lines and comments included).
    std::vector<std::string> RawSectionLines(std::string_view section) const;
    // Replaces the lines of a section (one line each, without line ends); a missing section is
    // added at the end.
    void ReplaceSectionLines(std::string_view section, std::vector<std::string> lines);
    // Removes every section of this name with its lines; false when there was none.
    bool EraseSection(std::string_view section);
    // Lines before the first section.
    const std::vector<std::string>& Preamble() const { return preamble_; }

    // --- keys ---
    bool HasKey(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    // A decimal integer (optional sign), or hexadecimal after "$" or "0x", within 32 bits;
    // `def` when the key is absent or its value is anything else.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // Settings booleans: a number is false when 0 and true otherwise; "True" and "False" in any
    // letter case are understood; `def` when the key is absent or its value is anything else.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Replaces the value of the key's line in place, keeping the text up to the value (the key's
    // spelling and the blanks around "="); appends "key=value" after the section's last non-blank
    // line when the key is missing, and adds the section at the end when that is missing too.
    // A line end inside `value` would split the line: CR and LF are written as blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "-1" / "0"
    bool DeleteKey(std::string_view section, std::string_view key);

    const std::string& LineEnd() const { return lineEnd_; }
    void SetLineEnd(std::string lineEnd) { lineEnd_ = std::move(lineEnd); }

private:
    struct Section {
        std::string name;
        std::string header;  // the header line as read, written back unchanged
        std::vector<std::string> lines;
    };

    const Section* Find(std::string_view section) const;
    Section* Find(std::string_view section);
    Section& FindOrAdd(std::string_view section);

    std::string bom_;
    std::vector<std::string> preamble_;
    std::vector<Section> sections_;
    std::string lineEnd_ = "\r\n";
};

}  // namespace dovev::platform
