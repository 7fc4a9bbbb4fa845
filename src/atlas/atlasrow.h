#pragma once
// One row of the catalogue atlas: what the analyses found for one system file, with how each
// was computed and the hash of the file it was computed from, so that a row whose file has
// changed since is recognised. A value that was not computed is empty, never a number.
// The atlas file keeps the rows as tab-separated text, one row a line, read back exactly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dovev {

// The kind of the attracting set reached from the file's initial values.
enum class TAttractorKind {
    akNotComputed,
    akFixedPoint,
    akLimitCycle,
    // A periodic orbit that is not isolated: nearby orbits neither approach nor leave it (a
    // second Lyapunov exponent is zero, as on the closed orbits of a conservative system).
    akClosedOrbit,
    akQuasiPeriodic,
    akChaotic,
    akUnbounded,
    akFailed,  // the system could not be read, compiled or integrated: the row's Note says why
};

// The words of the atlas file and of the filter: "", "fixed-point", "limit-cycle",
// "closed-orbit", "quasi-periodic", "chaotic", "unbounded", "failed".
std::string_view AttractorKindWord(TAttractorKind kind);
std::optional<TAttractorKind> AttractorKindOfWord(std::string_view word);

// How far a Lyapunov exponent must lie from zero to count as off it: its error, and the
// resolution of the run, a thousandth of the spectrum's largest |exponent| and at least 1/T (a
// neutral direction's finite-time estimate is off by about the log of a bounded ratio over the
// time T measured). The kinds are decided by it, and a row's kind is checked against it.
constexpr double ExponentScaleResolution = 1e-3;
double ExponentZeroMargin(double error, double largestAbsExponent, double time);

struct TAtlasRow {
    std::string Path;   // relative to the catalogue root, "/" between folders, as the OS names it
    std::string Hash;   // SHA-256 of the file's bytes, in lower-case hex
    std::string Title;  // UTF-8
    int Order = 0;      // the number of equations; 0 when the file could not be read
    TAttractorKind Kind = TAttractorKind::akNotComputed;
    std::optional<double> Period;  // of a limit cycle
    std::string Note;              // why a failed row failed
    std::string KindMethod;
    std::optional<double> Lambda1;  // the largest Lyapunov exponent
    std::string Lambda1Method;
    std::optional<std::vector<double>> Spectrum;  // every Lyapunov exponent, largest first
    std::optional<double> Dimension;              // Kaplan-Yorke
    std::string SpectrumMethod;
    std::optional<int> EquilibriumCount;        // in the box searched; empty when not searched
    std::vector<std::string> EquilibriumTypes;  // "saddle", "stable focus", ... one per point
    std::string EquilibriaMethod;
    std::string Thumbnail;  // the picture's file name in the thumbnail folder; "" none
    std::string Version;    // of the program that computed the row
    std::string Settings;   // the options it was computed with (AtlasSettingsText)

    // The folder part of Path ("" at the root) and the file name without its extension.
    std::string Folder() const;
    std::string Name() const;

    friend bool operator==(const TAtlasRow&, const TAtlasRow&) = default;
};

// The first line of every atlas file; the number is the layout's version.
inline constexpr std::string_view AtlasMagic = "# DOVEV atlas 1";

// The whole file: the magic line, the column names, then the rows in the order given
// (callers keep them sorted by path, so that two atlases compare line by line). Numbers are
// written in their shortest form that reads back to the same double.
std::string AtlasFileText(const std::vector<TAtlasRow>& rows);

struct TAtlasRead {
    bool Ok = false;
    std::string Error;   // "line 3: ..." when not Ok
    bool Newer = false;  // not Ok: the file is of a later layout, written by a newer version
    std::vector<TAtlasRow> Rows;
};
TAtlasRead ParseAtlasText(std::string_view text);

// The atlas file of a catalogue: ".atlas.tsv" in its root, hidden so that neither the list
// nor the search sees it; its pictures in the folder named after it without the extension.
std::string DefaultAtlasPath(const std::string& catalogueRoot);
std::string ThumbnailDirOf(const std::string& atlasPath);

// Why the atlas file at `path` cannot be written, told before anything is computed; "" when
// it can. Something there that is not a regular file (a device such as /dev/null, a FIFO) is
// never replaced, and the folder must take new files.
std::string AtlasWriteProblem(const std::string& path);

// True when `path` is a symbolic link that leads out of the folder holding it (or nowhere):
// the atlas's own files are never read or written through such a link.
bool LinkLeadsOut(const std::string& path);

// Makes the thumbnail folder; a link in its place that leads out of the atlas's folder is
// replaced by a folder of its own.
void PrepareThumbnailDir(const std::string& thumbDir);

// Reads an atlas file; a missing file is Ok with no rows and `missing` set.
TAtlasRead ReadAtlasFile(const std::string& path, bool* missing = nullptr);
// Writes it through a temporary file that then replaces it in one step. A symbolic link of
// that name is replaced, never written through.
bool WriteAtlasFile(const std::string& path, const std::vector<TAtlasRow>& rows);

// The picture of the system at `relPath` in the thumbnail folder: sixteen hex digits of the
// hash of the path, ".png". A row names no other file: an atlas whose thumbnail cell holds
// anything else ("../x") is not read.
std::string ThumbnailNameOf(const std::string& relPath);
bool IsThumbnailName(std::string_view name);

// SHA-256 of some bytes, lower-case hex.
std::string HashBytes(std::string_view bytes);

}  // namespace dovev
