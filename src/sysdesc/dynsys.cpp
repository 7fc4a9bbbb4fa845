/*
 * Reads and writes the .EQN system file and the TDynSys record it fills. ReadEqnFile checks the
 * path's status and size, loads the bytes whole and passes them to ReadEqnBytes. ReadEqnBytes
 * clears the record, reads the title, count, right-hand sides, initial values and parameters, then
 * the notes and $DFLT lines, through one TextReader, and lets CheckDynSys parse the right-hand
 * sides. EqnFileBytes writes the same lines in the same order with CR LF ends, and WriteEqnFile
 * only creates a new file. ReadResultMessage turns a read code and its detail into the text shown.
 */
#include "sysdesc/dynsys.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sysdesc/exprcheck.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Reading position over the bytes of a text file, with the line and number
// reads of the file format. Line ends may be CR LF, LF or CR.
class TextReader {
public:
    explicit TextReader(std::string_view bytes) : data_(bytes) {}

    bool Eof() const { return pos_ >= data_.size(); }

    // Up to `limit` bytes of the current line; the rest stays for SkipLine.
    std::string_view ReadLinePart(std::size_t limit)
    {
        // Stops at the limit, a line end or the end of data, and leaves the position on the first
        // unread byte: a 300-byte line read with limit 255 leaves 45 bytes for RestOfLine.
        const std::size_t start = pos_;
        while (pos_ < data_.size() && pos_ - start < limit && !IsLineEnd(data_[pos_]))
            ++pos_;
        return data_.substr(start, pos_ - start);
    }

    // The bytes of the current line not yet read.
    std::size_t RestOfLine() const
    {
        // Scans ahead without moving pos_, so a caller can measure what a limited read left and
        // fail before SkipLine drops it.
        std::size_t end = pos_;
        while (end < data_.size() && !IsLineEnd(data_[end]))
            ++end;
        return end - pos_;
    }

    void SkipLine()
    {
        while (pos_ < data_.size() && !IsLineEnd(data_[pos_]))
            ++pos_;
        // CR LF counts as one line end, and so does a lone CR or LF; CR CR is two line ends.
        if (pos_ < data_.size() && data_[pos_] == '\r') {
            ++pos_;
            if (pos_ < data_.size() && data_[pos_] == '\n')
                ++pos_;
        } else if (pos_ < data_.size()) {
            ++pos_;
        }
    }

    // The run of bytes above code 32 after skipping blanks, tabs and line
    // ends; empty at the end of the file.
    std::string_view NextToken()
    {
        // Every byte at or below 32 separates tokens, line ends included, so a blank line before a
        // number is skipped and the number is taken from the next line.
        while (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) <= 32)
            ++pos_;
        const std::size_t start = pos_;
        while (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) > 32)
            ++pos_;
        return data_.substr(start, pos_ - start);
    }

    bool ReadReal(double& value)
    {
        const std::string_view token = NextToken();
        if (token.empty()) {
            value = 0;  // a number asked for at the very end reads as 0
            return true;
        }
        double parsed = 0;
        // Only npos is taken as a whole parse; any other result fails the read and leaves `value`
        // as it was.
        if (ParseDecimalReal(token, parsed) != std::string_view::npos)
            return false;
        value = parsed;
        return true;
    }

    bool ReadInteger(bool allowMinus, std::int64_t& value)
    {
        std::string_view token = NextToken();
        value = 0;
        // An empty token at the end of data reads as 0, as in ReadReal.
        if (token.empty())
            return true;
        bool negative = false;
        // A '+' is always allowed, a '-' only with allowMinus; without it "-3" fails on the '-' as
        // a non-digit.
        if (token[0] == '+' || (allowMinus && token[0] == '-')) {
            negative = token[0] == '-';
            token.remove_prefix(1);
        }
        if (token.empty())
            return false;
        for (char c : token) {
            if (c < '0' || c > '9')
                return false;
            // Tested after each digit, so the value never goes past 2147483647 * 10 + 9 before it
            // fails; 2147483648 is refused.
            value = value * 10 + (c - '0');
            if (value > 0x7FFFFFFF)
                return false;  // not a number the format can hold
        }
        if (negative)
            value = -value;
        return true;
    }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
};

const std::string_view CommentMark = "#";
const std::string_view DefaultMark = "$DFLT";

// A line reads "$DFLTk value": the key is byte 5 and the value starts at byte 7, so "$DFLT1 0.5"
// gives key '1' and value "0.5"; byte 6 is not checked.
void ReadDefaultLine(std::string_view line, TDynSys& sys)
{
    // A bare "$DFLT" has no key and changes nothing.
    if (line.size() < 6)
        return;
    const char key = line[5];
    // The value is empty when the line ends at or before byte 7.
    const std::string_view value = line.size() > 7 ? line.substr(7) : std::string_view{};
    auto realOrZero = [&](double& field) {
        if (!StrToReal(value, field))
            field = 0;
    };
    switch (key) {
    case '1':
        realOrZero(sys.Dflt1);
        break;
    case '2':
        realOrZero(sys.Dflt2);
        break;
    case '3':
        realOrZero(sys.Dflt3);
        break;
    case '4':
        sys.Dflt4 = value;
        break;
    case '5':
        sys.Dflt5 = value;
        break;
    case '6': {
        std::int16_t method = 0;
        // A method that does not parse or lies outside 0..2 becomes 0.
        if (!StrToInt16(value, method) || method < 0 || method > 2)
            method = 0;
        sys.Dflt6 = method;
        break;
    }
    default:
        break;
    }
}

void ReadTail(TextReader& in, TDynSys& sys)
{
    // Reads every remaining line: lines starting with the comment mark fill Notes in order from
    // index 1, and those after the tenth are dropped; lines starting with $DFLT set the defaults;
    // other lines are ignored.
    int notes = 0;
    while (!in.Eof()) {
        // Only the first 255 bytes of a tail line are kept; SkipLine drops the rest.
        const std::string_view line = in.ReadLinePart(255);
        in.SkipLine();
        if (line.substr(0, 1) == CommentMark && notes < MaxNotes)
            sys.Notes[static_cast<std::size_t>(++notes)] = line.substr(1);
        else if (line.substr(0, 5) == DefaultMark)
            ReadDefaultLine(line, sys);
    }
    // HasDflt needs all three reals above 0 and both texts non-empty; Dflt6 plays no part.
    sys.HasDflt =
        sys.Dflt1 > 0 && sys.Dflt2 > 0 && sys.Dflt3 > 0 && !sys.Dflt4.empty() && !sys.Dflt5.empty();
}

// Steps 4 to 11 of the reader; returns the first failure's code.
std::uint8_t ReadBody(TextReader& in, TDynSys& sys, TEqnReadDetail& detail)
{
    // The title is cut to 80 bytes and the rest of its line dropped, unlike a right-hand side,
    // which fails when too long.
    sys.Title = in.ReadLinePart(80);
    in.SkipLine();

    std::int64_t count = 0;
    // A minus is allowed here so that a negative count parses and reaches the range check, which
    // reports it in detail.Count.
    if (!in.ReadInteger(true, count))
        return rcBadCount;
    in.SkipLine();
    // The count itself, not its low byte: 259 or -253 would pass as 3.
    if (count < 1 || count > MaxEquations) {
        detail.Count = count;
        return rcBadCount;
    }
    sys.EqCount = static_cast<std::uint8_t>(count);

    std::size_t read = 0;
    // The loop also stops at the end of data, and `read` counts the lines taken: a file ending
    // after 2 of 3 right-hand sides gives rcBadEquations below.
    for (std::size_t i = 1; i <= sys.EqCount && !in.Eof(); ++i, ++read) {
        sys.Eq[i] = in.ReadLinePart(Str255::MaxLength);
        // For a 300-byte line the read takes 255 bytes and 45 remain, so detail.Length is 300.
        if (const std::size_t rest = in.RestOfLine(); rest > 0) {
            // The rest of the right-hand side would change its meaning if dropped.
            detail.Equation = static_cast<int>(i);
            detail.Length = sys.Eq[i].size() + rest;
            // Cleared so that no cut text stays in the record after the failure.
            sys.Eq[i].clear();
            return rcBadEquations;
        }
        in.SkipLine();
    }
    if (read < sys.EqCount)
        return rcBadEquations;

    // X0 and X1 each take the first token found and drop the rest of its line.
    if (!in.ReadReal(sys.X0))
        return rcBadInitial;
    in.SkipLine();
    if (!in.ReadReal(sys.X1))
        return rcBadInitial;
    in.SkipLine();
    read = 0;
    // Like the right-hand sides, fewer values than EqCount before the end of data fail below.
    for (std::size_t i = 1; i <= sys.EqCount && !in.Eof(); ++i, ++read) {
        if (!in.ReadReal(sys.Y0[i]))
            return rcBadInitial;
        in.SkipLine();
    }
    if (read < sys.EqCount)
        return rcBadInitial;

    // Without allowMinus a negative parameter count fails as rcBadParams.
    std::int64_t params = 0;
    if (!in.ReadInteger(false, params))
        return rcBadParams;
    in.SkipLine();
    // More than 30 values are listed, not wrapped: a count of 259 reads 30, not 3.
    const auto m = static_cast<std::size_t>(std::min<std::int64_t>(params, MaxParams));
    // Values are taken token by token, so several may share a line; only the rest of the last line
    // is skipped after the loop.
    for (std::size_t i = 1; i <= m; ++i)
        if (!in.ReadReal(sys.C[i]))
            return rcBadParams;
    in.SkipLine();

    ReadTail(in, sys);
    return rcOk;
}

// Why a file was not read whole.
enum class TOpenResult { Read, Missing, Unreadable, Failed, NotAFile, TooLarge };

TOpenResult ReadWholeFile(const std::string& path, std::string& bytes)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Judged before opening: a FIFO or a device would block the open or never end, and a
    // huge file would be read whole into memory.
    const fs::file_status st = fs::status(path, ec);
    // A status that could not be read also counts as Missing, since its type is then not an
    // existing one.
    if (!fs::exists(st))
        return TOpenResult::Missing;
    if (!fs::is_regular_file(st))
        return TOpenResult::NotAFile;
    // A size that cannot be read is reported as Missing.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return TOpenResult::Missing;
    if (size > MaxEqnFileSize)
        return TOpenResult::TooLarge;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // When the open fails, a name that still exists counts as unreadable, and one that has gone
    // counts as missing.
    if (!f)
        return fs::exists(fs::symlink_status(path, ec)) ? TOpenResult::Unreadable
                                                        : TOpenResult::Missing;
    // Unbuffered: the reads below go straight into our own buffer, which
    // saves the stream's buffer on every one of many small files.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::array<char, 16384> buf;
    TOpenResult result = TOpenResult::Read;
    // Reads 16 KB chunks until a short read; a file of exactly 16 KB ends on a following read of 0
    // bytes.
    for (;;) {
        const std::size_t n = std::fread(buf.data(), 1, buf.size(), f);
        bytes.append(buf.data(), n);
        if (bytes.size() > MaxEqnFileSize) {  // it grew after it was measured
            result = TOpenResult::TooLarge;
            break;
        }
        // A short read means end of file or an error, and ferror tells which.
        if (n < buf.size()) {
            result = std::ferror(f) ? TOpenResult::Failed : TOpenResult::Read;
            break;
        }
    }
    std::fclose(f);
    return result;
}

// Drops trailing zero parameters but never goes below nine: with C[12] the last non-zero value, 12
// are written; with all of them zero, 9.
int WrittenParamCount(const TDynSys& sys)
{
    int m = MaxParams;
    while (m > 9 && sys.C[static_cast<std::size_t>(m)] == 0)
        --m;
    return m;
}

}  // namespace

// Field by field: the texts only need their lengths set, which spares
// zeroing some ten kilobytes for every file the search reads.
void ClearDynSys(TDynSys& sys)
{
    sys.Modified = false;
    sys.Title.clear();
    sys.EqCount = 0;
    for (Str255& eq : sys.Eq)
        eq.clear();
    sys.X0 = 0;
    sys.Y0 = {};
    sys.X1 = 0;
    sys.C = {};
    for (Str255& note : sys.Notes)
        note.clear();
    sys.HasDflt = false;
    sys.Dflt1 = sys.Dflt2 = sys.Dflt3 = 0;
    sys.Dflt6 = 0;
    sys.Dflt4.clear();
    sys.Dflt5.clear();
}

void CheckDynSys(TDynSys& sys, std::int16_t& kind, std::int16_t& line, TEqnTrees* trees)
{
    if (trees)
        *trees = TEqnTrees{};
    kind = dfNone;
    line = 0;
    // EqCount is recounted from the texts as the number of leading non-blank right-hand sides,
    // whatever count the file gave.
    int count = 0;
    while (count < MaxEquations && !TrimStr(sys.Eq[static_cast<std::size_t>(count + 1)]).empty())
        ++count;
    sys.EqCount = static_cast<std::uint8_t>(count);
    if (count == 0) {
        kind = dfNoEquations;
        return;
    }
    for (int i = count + 1; i <= MaxEquations; ++i) {
        if (!TrimStr(sys.Eq[static_cast<std::size_t>(i)]).empty()) {
            kind = dfEquationAfterEmpty;
            line = static_cast<std::int16_t>(i);
            return;
        }
    }
    // Trees are stored as each text parses and kept only when all of them do.
    const TNameTable& vars = StandardVarTable(count);
    for (int i = 1; i <= count; ++i) {
        TExprResult parsed = CheckExpr(sys.Eq[static_cast<std::size_t>(i)], vars);
        if (parsed.Code == ExprOk) {
            if (trees)
                trees->Eq[static_cast<std::size_t>(i - 1)] = std::move(parsed.Tree);
            continue;
        }
        // On the first failure, partial trees are dropped and all texts are checked again with the
        // table for all 25 equations: one still invalid gives dfBadExpression at its index;
        // otherwise the failing text is reported as dfYBeyondCount.
        if (trees)
            *trees = TEqnTrees{};
        const TNameTable& wide = StandardVarTable(MaxEquations);
        for (int j = 1; j <= count; ++j) {
            if (!ExprIsValid(sys.Eq[static_cast<std::size_t>(j)], wide)) {
                kind = dfBadExpression;
                line = static_cast<std::int16_t>(j);
                return;
            }
        }
        kind = dfYBeyondCount;
        line = static_cast<std::int16_t>(i);
        return;
    }
    if (trees)
        trees->Kept = true;
    // Both default texts are checked against the same names, and both are cleared when either
    // fails.
    if (!ExprIsValid(sys.Dflt4, vars) || !ExprIsValid(sys.Dflt5, vars)) {
        sys.Dflt4.clear();
        sys.Dflt5.clear();
    }
}

std::uint8_t ReadEqnBytes(std::string_view bytes, TDynSys& sys, TEqnTrees* trees,
                          TEqnReadDetail* detail)
{
    ClearDynSys(sys);
    if (trees)
        *trees = TEqnTrees{};
    // The detail is filled even on success, so a caller then sees its defaults.
    TEqnReadDetail found;
    TextReader in(bytes);
    std::uint8_t code = ReadBody(in, sys, found);
    if (detail)
        *detail = found;
    // The check runs only after a whole read; its kind and line are dropped and only rcCheckFailed
    // is returned.
    if (code == rcOk) {
        std::int16_t kind = 0, line = 0;
        CheckDynSys(sys, kind, line, trees);
        if (kind != dfNone)
            code = rcCheckFailed;
    }
    return code;
}

void ReadEqnFile(std::string_view fileName, TDynSys& sys, std::uint8_t& code,
                 TEqnReadDetail* detail)
{
    if (detail)
        *detail = TEqnReadDetail{};
    const std::string path = DefaultExt(fileName, "EQN");
    std::string bytes;
    switch (ReadWholeFile(path, bytes)) {
    case TOpenResult::Missing:
        code = rcCannotOpen;  // the record is left untouched
        return;
    case TOpenResult::Unreadable:
        code = rcCannotRead;  // the record is left untouched
        return;
    // Like missing and unreadable paths, a path that is not a regular file leaves the record as it
    // was.
    case TOpenResult::NotAFile:
        code = rcNotAFile;
        return;
    // A file that was found but not read whole clears the record.
    case TOpenResult::TooLarge:
        ClearDynSys(sys);
        code = rcTooLarge;
        return;
    // A read error shares rcCannotOpen and its text with a missing file.
    case TOpenResult::Failed:
        ClearDynSys(sys);
        code = rcCannotOpen;
        return;
    case TOpenResult::Read:
        break;
    }
    code = ReadEqnBytes(bytes, sys, nullptr, detail);
}

std::string EqnRealStr(double value)
{
    // Fifteen digits of the largest doubles round up past the largest double, a text no reader
    // takes back; such values are written as the largest fifteen-digit text that reads.
    constexpr double largestWritten = 1.79769313486231e308;
    if (std::fabs(value) > largestWritten && std::isfinite(value))
        value = std::copysign(largestWritten, value);
    // Scientific form with 14 fractional digits gives "1.00000000000000e+01" for 10; below, the
    // sign becomes '-' or a blank, 'e' becomes 'E' and the exponent is padded to three digits: "
    // 1.00000000000000E+001".
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::scientific, 14);
    std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    // Zero is written with a blank, also a negative zero.
    const bool negative = !text.empty() && text[0] == '-' && value != 0;
    if (!text.empty() && text[0] == '-')
        text.remove_prefix(1);
    const std::size_t e = text.find('e');
    // Infinity and NaN have no 'e' and are passed through UpStr after the sign.
    if (e == std::string_view::npos)  // not a finite number
        return std::string(negative ? "-" : " ") + UpStr(text);
    std::string out(1, negative ? '-' : ' ');
    out += text.substr(0, e);
    out += 'E';
    // Byte e + 1 is the exponent's sign, which the scientific form always writes.
    out += text[e + 1];
    const std::string_view digits = text.substr(e + 2);
    out.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
    out += digits;
    return out;
}

void AppendEqnLine(std::string& out, std::string_view line)
{
    const std::size_t start = out.size();
    out += line;
    // Only the appended part is scanned, so the CR LF ends already in `out` stay.
    std::replace_if(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), IsLineEnd, ' ');
    out += "\r\n";
}

void AppendEqnBody(std::string& out, const TDynSys& sys, int paramCount)
{
    // The lines come in the order ReadBody reads them.
    AppendEqnLine(out, IntStr(sys.EqCount));
    for (std::size_t i = 1; i <= sys.EqCount; ++i)
        AppendEqnLine(out, sys.Eq[i]);
    AppendEqnLine(out, EqnRealStr(sys.X0));
    AppendEqnLine(out, EqnRealStr(sys.X1));
    for (std::size_t i = 1; i <= sys.EqCount; ++i)
        AppendEqnLine(out, EqnRealStr(sys.Y0[i]));
    AppendEqnLine(out, IntStr(paramCount));
    for (std::size_t i = 1; i <= static_cast<std::size_t>(paramCount); ++i)
        AppendEqnLine(out, sys.C[i] == 0 ? std::string("0") : EqnRealStr(sys.C[i]));
}

std::string EqnFileBytes(const TDynSys& sys)
{
    std::string out;
    out.reserve(1024);
    AppendEqnLine(out, sys.Title);
    AppendEqnBody(out, sys, WrittenParamCount(sys));

    bool anyNote = false;
    for (const Str255& note : sys.Notes)
        anyNote = anyNote || !note.empty();
    if (anyNote)
        for (const Str255& note : sys.Notes)
            if (!note.empty())
                AppendEqnLine(out, Cut255(std::string(CommentMark) + note.str()));

    // A default is written only when set: reals above 0, texts non-empty, and Dflt6 only in the
    // 0..2 that ReadDefaultLine accepts.
    if (sys.HasDflt) {
        const double reals[] = {sys.Dflt1, sys.Dflt2, sys.Dflt3};
        for (int k = 0; k < 3; ++k)
            if (reals[k] > 0)
                AppendEqnLine(out, "$DFLT" + IntStr(k + 1) + " " + EqnRealStr(reals[k]));
        if (!sys.Dflt4.empty())
            AppendEqnLine(out, "$DFLT4 " + sys.Dflt4.str());
        if (!sys.Dflt5.empty())
            AppendEqnLine(out, "$DFLT5 " + sys.Dflt5.str());
        if (sys.Dflt6 >= 0 && sys.Dflt6 <= 2)
            AppendEqnLine(out, "$DFLT6 " + IntStr(sys.Dflt6));
    }
    return out;
}

void WriteEqnFile(std::string_view fileName, const TDynSys& sys, std::uint8_t& code)
{
    const std::string path = DefaultExt(fileName, "EQN");
    // Asked of the name, not by opening it: opening a FIFO would block.
    std::error_code ec;
    // Any existing name, even a link to nothing, gives wcExists.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        code = wcExists;
        return;
    }
    // An empty system is refused before any file is created.
    if (sys.EqCount == 0) {
        code = wcNoEquations;
        return;
    }
    // "x": create only, never replace a file that appeared meanwhile.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) {
        code = wcCannotCreate;
        return;
    }
    const std::string bytes = EqnFileBytes(sys);
    // The write and the close are both checked, since buffered bytes may fail to reach the file
    // only at close.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());  // a partial system file must not stay behind
        code = wcCannotCreate;
        return;
    }
    code = wcOk;
}

// rcOk and rcBadTail have no case here and get the empty text.
std::string_view ReadResultText(int code)
{
    switch (code) {
    case rcCannotOpen:
        return "файл не найден";
    case rcBadCount:
        return "неверная структура файла";
    case rcBadEquations:
        return "неверные уравнения";
    case rcBadInitial:
        return "неверные начальные условия";
    case rcBadParams:
        return "неверные параметры(константы) системы";
    case rcNotAFile:
        return "это не обычный файл";
    case rcTooLarge:
        return "файл слишком велик";
    case rcCannotRead:
        return "файл не удается прочитать (нет доступа)";
    case rcCheckFailed:
        return "синтаксические ошибки в уравнениях";
    default:
        return "";
    }
}

// Field "Y3'", length 262 and limit 255 give "Y3': " + text + " (262 > 255)".
std::string TooLongMessage(std::string_view field, std::size_t length, std::size_t limit,
                           std::string_view text)
{
    return std::string(field) + ": " + std::string(text) + " (" + std::to_string(length) + " > " +
           std::to_string(limit) + ")";
}

std::string EquationField(int k)
{
    return "Y" + std::to_string(k) + "'";
}

std::string ReadResultMessage(int code, const TEqnReadDetail& detail,
                              std::string (*translate)(std::string_view))
{
    // Each fixed text goes through `translate`; without it the text stays as written.
    const auto fixed = [translate](std::string_view text) {
        return translate ? translate(text) : std::string(text);
    };
    std::string text = fixed(ReadResultText(code));
    static_assert(MaxEquations == 25, "CountRangeText names the limit");
    // Count is set only when the count was a number out of range, so a count that did not parse
    // adds nothing; 250 adds ": " + range text + " (250)".
    if (code == rcBadCount && detail.Count)
        text += ": " + fixed(CountRangeText) + " (" + std::to_string(*detail.Count) + ")";
    // An equation index comes only with a right-hand side too long for its field, and its length
    // is shown against Str255::MaxLength.
    if (detail.Equation > 0)
        text += ": " + TooLongMessage(EquationField(detail.Equation), detail.Length,
                                      Str255::MaxLength, fixed(TooLongText));
    return text;
}

bool IsAutonomous(const TDynSys& sys)
{
    const TNameTable& vars = StandardVarTable(sys.EqCount);
    for (int i = 1; i <= sys.EqCount; ++i) {
        // Each text is parsed again here; a text that fails to parse counts as not reading X.
        TExprResult parsed = CheckExpr(sys.Eq[static_cast<std::size_t>(i)], vars);
        const bool usesX = parsed.Code == ExprOk && ExprUsesName(parsed.Tree.get(), "X", vars);
        // The tree is freed before the early return, so none is left behind.
        FreeExprTree(parsed.Tree);
        if (usesX)
            return false;
    }
    return true;
}

}  // namespace dovev
