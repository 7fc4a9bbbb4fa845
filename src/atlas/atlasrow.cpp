/*
 * Writes and reads the atlas file, with helpers for its paths and checks before writing. The file
 * is tab-separated text: a magic first line, a line of the 19 column names, then one line per row.
 * Texts are escaped so tabs and line breaks cannot split a field or a row. AtlasFileText and
 * ParseAtlasText are inverses over the same Columns order; parsing rejects the whole file at its
 * first bad line, giving that line's 1-based number. Thumbnail names derive from a SHA-256 of the
 * system's relative path, and the symlink checks run before the atlas and its thumbnail folder are
 * written.
 */
#include "atlas/atlasrow.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/pathtext.h"

namespace dovev {

namespace {

// Indexed by the numeric value of TAttractorKind, so its order must follow the enum. The empty
// word belongs to the kind with value 0, so an empty kind column reads back as that kind.
constexpr std::array<std::string_view, 8> KindWords = {
    "",        "fixed-point", "limit-cycle", "closed-orbit", "quasi-periodic",
    "chaotic", "unbounded",   "failed"};

// AtlasFileText's fields and ParseRow's text[i] use this order, and the header line must match it
// exactly. Renaming, adding or reordering a column makes every existing file fail to read.
constexpr std::array<std::string_view, 19> Columns = {"path",
                                                      "hash",
                                                      "title",
                                                      "order",
                                                      "kind",
                                                      "period",
                                                      "note",
                                                      "kind_method",
                                                      "lambda1",
                                                      "lambda1_method",
                                                      "spectrum",
                                                      "dimension",
                                                      "spectrum_method",
                                                      "equilibria",
                                                      "equilibrium_types",
                                                      "equilibria_method",
                                                      "thumbnail",
                                                      "version",
                                                      "settings"};

// Texts may hold anything but must not break the line or the columns.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        // Backslash is doubled first so that Unescape never mistakes an escaped letter for an
        // escape. Example: "a<tab>b" is written as "a\tb" with a literal backslash.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A lone backslash at the end of a field is malformed.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        // Only the four escapes AppendEscaped writes are accepted; anything else fails the row.
        default:
            return false;
        }
    }
    return true;
}

std::string NumberText(const std::optional<double>& value)
{
    return value ? ShortestRealText(*value) : std::string();
}

bool ParseDouble(std::string_view text, double& value)
{
    // from_chars ignores the locale and takes no leading whitespace or '+'. The whole text must be
    // used up. "inf" and "nan" parse but are refused as not finite, and an empty text fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseOptional(std::string_view text, std::optional<double>& value)
{
    value.reset();
    // An empty field is a value that was not computed, not an error.
    if (text.empty())
        return true;
    double number = 0;
    if (!ParseDouble(text, number))
        return false;
    value = number;
    return true;
}

// n separators give n+1 parts, and an empty text gives one empty part. That is why callers check
// for emptiness before splitting a list column.
std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::string Joined(const std::vector<std::string>& parts, char separator)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += separator;
        out += parts[i];
    }
    return out;
}

// The problem with one row's fields, or "".
std::string ParseRow(const std::vector<std::string_view>& fields, TAtlasRow& row)
{
    // Caller ensures fields holds exactly Columns.size() entries. Fields of row are filled as
    // parsing goes, so a failure leaves a partly filled row that the caller discards.
    std::array<std::string, Columns.size()> text;
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (!Unescape(fields[i], text[i]))
            return "a bad escape in the column " + std::string(Columns[i]);
    row.Path = text[0];
    row.Hash = text[1];
    row.Title = text[2];
    double order = 0;
    // Written with to_string, so "3" reads back; "2.5", "-1" and "26" fail.
    if (!ParseDouble(text[3], order) || order != std::floor(order) || order < 0 || order > 25)
        return "the order is not a whole number from 0 to 25";
    row.Order = static_cast<int>(order);
    // The kind must be one of KindWords exactly, including the empty word.
    const std::optional<TAttractorKind> kind = AttractorKindOfWord(text[4]);
    if (!kind)
        return "unknown kind \"" + text[4] + "\"";
    row.Kind = *kind;
    if (!ParseOptional(text[5], row.Period))
        return "the period is not a number";
    row.Note = text[6];
    row.KindMethod = text[7];
    if (!ParseOptional(text[8], row.Lambda1))
        return "lambda1 is not a number";
    row.Lambda1Method = text[9];
    row.Spectrum.reset();
    if (!text[10].empty()) {
        std::vector<double> spectrum;
        // Every part must be a number: "1;;2" fails on its empty part.
        for (const std::string_view part : Split(text[10], ';')) {
            double value = 0;
            if (!ParseDouble(part, value))
                return "the spectrum is not a list of numbers";
            spectrum.push_back(value);
        }
        row.Spectrum = std::move(spectrum);
    }
    if (!ParseOptional(text[11], row.Dimension))
        return "the dimension is not a number";
    row.SpectrumMethod = text[12];
    row.EquilibriumCount.reset();
    if (!text[13].empty()) {
        double count = 0;
        // The limit of 1e9 keeps the count within an int.
        if (!ParseDouble(text[13], count) || count != std::floor(count) || count < 0 || count > 1e9)
            return "the count of equilibria is not a whole number";
        row.EquilibriumCount = static_cast<int>(count);
    }
    row.EquilibriumTypes.clear();
    // Types are kept as written, empty parts included; no type name is checked here.
    if (!text[14].empty())
        for (const std::string_view part : Split(text[14], ';'))
            row.EquilibriumTypes.emplace_back(part);
    row.EquilibriaMethod = text[15];
    row.Thumbnail = text[16];
    // A non-empty thumbnail must have the shape ThumbnailNameOf gives: 16 lowercase hex digits and
    // ".png".
    if (!row.Thumbnail.empty() && !IsThumbnailName(row.Thumbnail))
        return "the thumbnail is not a picture name of the atlas";
    row.Version = text[17];
    row.Settings = text[18];
    return "";
}

// The first 16 of SHA-256's 64 hex digits.
constexpr std::size_t ThumbnailHexDigits = 16;

// "# DOVEV atlas 2" and up: the magic line of a layout this version does not know.
bool IsLaterLayout(std::string_view line)
{
    // The magic is split at its last space into a prefix and its own layout number N. The line
    // must share that prefix and end in a whole number greater than N; trailing characters such as
    // "2x" fail.
    const std::string_view ours = AtlasMagic;
    const std::size_t space = ours.rfind(' ');
    if (!line.starts_with(ours.substr(0, space + 1)))
        return false;
    int version = 0, later = 0;
    const std::string_view number = line.substr(space + 1);
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), later);
    std::from_chars(ours.data() + space + 1, ours.data() + ours.size(), version);
    return error == std::errc() && end == number.data() + number.size() && later > version;
}

}  // namespace

std::string ThumbnailNameOf(const std::string& relPath)
{
    // The same relative path always gives the same name, whatever folder the atlas is in.
    return HashBytes(relPath).substr(0, ThumbnailHexDigits) + ".png";
}

bool IsThumbnailName(std::string_view name)
{
    const std::string_view ext = ".png";
    if (name.size() != ThumbnailHexDigits + ext.size() || !name.ends_with(ext))
        return false;
    // Only lowercase digits are accepted, which is what HashBytes produces.
    return std::all_of(name.begin(), name.end() - std::ptrdiff_t(ext.size()),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string_view AttractorKindWord(TAttractorKind kind)
{
    return KindWords[static_cast<std::size_t>(kind)];
}

std::optional<TAttractorKind> AttractorKindOfWord(std::string_view word)
{
    // A linear search over the eight words; "" finds the kind with value 0.
    for (std::size_t i = 0; i < KindWords.size(); ++i)
        if (KindWords[i] == word)
            return static_cast<TAttractorKind>(i);
    return std::nullopt;
}

std::string TAtlasRow::Folder() const
{
    // Paths in the atlas use '/' on every platform. Example: "a/b/c.eqn" gives "a/b", and a path
    // without a slash gives "".
    const std::size_t slash = Path.rfind('/');
    return slash == std::string::npos ? std::string() : Path.substr(0, slash);
}

std::string TAtlasRow::Name() const
{
    const std::size_t slash = Path.rfind('/');
    std::string name = slash == std::string::npos ? Path : Path.substr(slash + 1);
    // Example: "a/b/c.eqn" gives "c", and "x.tar.gz" gives "x.tar". A name that starts with its
    // only dot, such as ".cfg", is kept whole.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string AtlasFileText(const std::vector<TAtlasRow>& rows)
{
    // Every line, the last one included, ends with '\n', and ParseAtlasText drops the empty piece
    // this leaves.
    std::string out(AtlasMagic);
    out += '\n';
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (i)
            out += '\t';
        out += Columns[i];
    }
    out += '\n';
    for (const TAtlasRow& row : rows) {
        std::vector<std::string> spectrum;
        if (row.Spectrum)
            for (const double value : *row.Spectrum)
                spectrum.push_back(ShortestRealText(value));
        const std::array<std::string, Columns.size()> fields = {
            row.Path,
            row.Hash,
            row.Title,
            std::to_string(row.Order),
            std::string(AttractorKindWord(row.Kind)),
            NumberText(row.Period),
            row.Note,
            row.KindMethod,
            NumberText(row.Lambda1),
            row.Lambda1Method,
            Joined(spectrum, ';'),
            NumberText(row.Dimension),
            row.SpectrumMethod,
            row.EquilibriumCount ? std::to_string(*row.EquilibriumCount) : std::string(),
            Joined(row.EquilibriumTypes, ';'),
            row.EquilibriaMethod,
            row.Thumbnail,
            row.Version,
            row.Settings,
        };
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += '\t';
            AppendEscaped(out, fields[i]);
        }
        out += '\n';
    }
    return out;
}

TAtlasRead ParseAtlasText(std::string_view text)
{
    TAtlasRead read;
    std::vector<std::string_view> lines = Split(text, '\n');
    // The final '\n' leaves an empty last piece; any other blank line stays and fails with 1
    // column instead of 19.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    const auto fail = [&read](std::size_t line, const std::string& problem) {
        read.Rows.clear();
        read.Error = "line " + std::to_string(line) + ": " + problem;
        return read;
    };
    // Checked before the magic comparison so that a newer file sets Newer instead of reading as a
    // foreign one.
    if (!lines.empty() && IsLaterLayout(lines[0])) {
        read.Newer = true;
        return fail(1, "written by a newer version of the program (\"" + std::string(lines[0]) +
                           "\")");
    }
    if (lines.empty() || lines[0] != AtlasMagic)
        return fail(1, "not an atlas file of this version (\"" + std::string(AtlasMagic) +
                           "\" expected)");
    if (lines.size() < 2 || Split(lines[1], '\t').size() != Columns.size())
        return fail(2, "the column names are not those of this version");
    const std::vector<std::string_view> names = Split(lines[1], '\t');
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (names[i] != Columns[i])
            return fail(2, "the column names are not those of this version");
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = Split(lines[i], '\t');
        if (fields.size() != Columns.size())
            return fail(i + 1, std::to_string(fields.size()) + " columns instead of " +
                                   std::to_string(Columns.size()));
        TAtlasRow row;
        if (const std::string problem = ParseRow(fields, row); !problem.empty())
            return fail(i + 1, problem);
        read.Rows.push_back(std::move(row));
    }
    read.Ok = true;
    return read;
}

std::string DefaultAtlasPath(const std::string& catalogueRoot)
{
    std::string path = catalogueRoot;
    // Example: "/cat" gives "/cat/.atlas.tsv". An empty root gives a relative ".atlas.tsv".
    if (!path.empty() && path.back() != PathSeparator)
        path += PathSeparator;
    return path + ".atlas.tsv";
}

std::string ThumbnailDirOf(const std::string& atlasPath)
{
    const std::size_t slash = atlasPath.rfind(PathSeparator);
    const std::size_t dot = atlasPath.rfind('.');
    // ".atlas.tsv" gives ".atlas"; a name with no extension gets one to tell the two apart.
    if (dot == std::string::npos || (slash != std::string::npos && dot <= slash + 1))
        return atlasPath + ".thumbnails";
    return atlasPath.substr(0, dot);
}

TAtlasRead ReadAtlasFile(const std::string& path, bool* missing)
{
    if (missing)
        *missing = false;
    platform::ReadFailure why = platform::ReadFailure::None;
    // The read is capped at 256 MiB (256 << 20 bytes).
    const std::optional<std::string> bytes =
        platform::ReadFileBytes(path, std::uintmax_t(256) << 20, &why);
    if (!bytes) {
        TAtlasRead read;
        // Only a path that cannot be opened and names nothing counts as missing. It reads as Ok
        // with no rows, while any other failure leaves Ok false with an error.
        if (why == platform::ReadFailure::CannotOpen && !platform::PathTaken(path)) {
            if (missing)
                *missing = true;
            read.Ok = true;
            return read;
        }
        read.Error = "cannot read " + path;
        return read;
    }
    return ParseAtlasText(*bytes);
}

// Returns "" when none of its checks finds a problem. For a symlink, the checks on the file itself
// are skipped and only the folder's check runs.
std::string AtlasWriteProblem(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool link = fs::is_symlink(fs::symlink_status(platform::ToFsPath(path), ec));
    if (!link && platform::ReplaceNotAFile(path))
        return path + ": not a regular file; the atlas is not written there";
    std::string folder = platform::FromFsPath(platform::ToFsPath(path).parent_path());
    // A bare file name has an empty parent, which means the current folder.
    if (folder.empty())
        folder = ".";
    if ((!link && platform::ReplaceRefused(path)) || !platform::FolderTakesNewFiles(folder))
        return "cannot write " + path;
    return "";
}

bool LinkLeadsOut(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path p = platform::ToFsPath(path);
    std::error_code ec;
    // A path that is not a symlink, or whose status cannot be read, returns false.
    if (!fs::is_symlink(fs::symlink_status(p, ec)))
        return false;
    const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    const fs::path folder = fs::canonical(parent, ec);
    // A folder or target that cannot be resolved counts as leading out.
    if (ec)
        return true;
    const fs::path target = fs::weakly_canonical(p, ec);
    if (ec)
        return true;
    // Leads out when the folder is not a prefix of the target, or when the target is the folder
    // itself. Example: folder /cat with target /cat/x stays inside; /other leads out.
    const auto [end, rest] =
        std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    return end != folder.end() || rest == target.end();
}

void PrepareThumbnailDir(const std::string& thumbDir)
{
    namespace fs = std::filesystem;
    const fs::path dir = platform::ToFsPath(thumbDir);
    std::error_code ec;
    if (LinkLeadsOut(thumbDir))
        fs::remove(dir, ec);  // the link itself; what it names stays as it was
    // Errors are dropped through ec.
    fs::create_directories(dir, ec);
}

bool WriteAtlasFile(const std::string& path, const std::vector<TAtlasRow>& rows)
{
    return platform::WriteOwnFileAtomic(path, AtlasFileText(rows));
}

std::string HashBytes(std::string_view bytes)
{
    // The 32-byte SHA-256 digest as 64 lowercase hex digits.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

double ExponentZeroMargin(double error, double largestAbsExponent, double time)
{
    // The margin is the error plus the larger of a share of the largest exponent's size and
    // 1/time. Example: with time 200, at least 0.005 is added to the error. A time of 0 or below
    // drops that term.
    return error +
           std::max(ExponentScaleResolution * largestAbsExponent, time > 0 ? 1 / time : 0.0);
}

}  // namespace dovev
