#pragma once
// Computing the atlas: each system of a catalogue analysed on its own (its default orbit and
// phase portrait, its equilibria in a box around that orbit, the kind of its attracting set,
// its Lyapunov exponents), the systems shared among threads, and only those whose file or
// whose settings changed since the atlas was last written computed again.

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "analysis/workthreads.h"
#include "atlas/atlasrow.h"
#include "solver/compiledsys.h"
#include "solver/integrate.h"
#include "solver/integrator.h"
#include "sysdesc/dynsys.h"

namespace dovev {

struct TAtlasOptions {
    // The thumbnail of the default phase portrait, in pixels.
    int ThumbWidth = 240;
    int ThumbHeight = 180;
    // The equilibria are looked for in the box of the default orbit, widened on each side by
    // this part of its width, and by at least 1.
    double BoxGrowth = 0.5;
    int EquilibriumSeeds = 0;  // 0: the analysis's own choice for the order
    // The Lyapunov exponents after a tenth of the file's interval as transient, at this
    // tolerance, over this many renormalisations, each min(1, 0.009 * the interval) of X
    // apart: all of them by QR when the derivatives are known, otherwise the largest by
    // Benettin's two trajectories.
    double LyapunovRelTol = AnalysisRelTol;
    long LyapunovIntervals = 2000;
    // The returns to a section are looked for after the file's interval over this many times
    // that interval.
    double PeriodWindow = 1;
    // Evaluations of the right-hand sides one system may take, at most (a bound in work, not in
    // time, so that rows do not depend on the machine): a system that needs more (a stiff one
    // given the explicit method over a long interval) is a failed row that says so.
    long WorkLimit = 100'000'000;
};

// The options as the text a row keeps: a row computed otherwise is stale.
std::string AtlasSettingsText(const TAtlasOptions& options);

// The program's version, recorded in every row.
std::string AtlasProgramVersion();

// Draws the thumbnail of a row: the default orbit on the default axes, to a PNG file.
// Returns false when it could not be written. Given by the caller, as drawing needs QtGui.
struct TPortrait {
    std::vector<double> X, Y;  // the points on the plane; a non-finite one breaks the line
    std::string TitleX, TitleY;
};
using TThumbnailWriter =
    std::function<bool(const TPortrait& portrait, int width, int height, const std::string& path)>;

// The default orbit: the run over the file's interval from its initial values.
struct TOrbit {
    TSolveOutcome Outcome;         // how the run over the file's interval ended
    std::vector<double> Last;      // Y1..Yn at its last point
    std::vector<double> Min, Max;  // of each Yk over the run
    // Of each Yk over the second half of the run: the first of the stretches whose sizes tell
    // a solution that keeps growing from one that keeps closing in on a point.
    std::vector<double> LateMin, LateMax;
    long Points = 0;
};

// What the spectrum gave besides the row's fields: the error estimate of each exponent, for the
// decision of the kind. Empty when the spectrum was not computed.
struct TSpectrumFinding {
    std::vector<double> Exponents, Errors;  // largest first
    // Of each: decaying to zero from below (-1), from above (1), or not decaying (0).
    std::vector<int> DecayFrom;
    double Time = 0;  // measured
    // Of a non-autonomous system: where the exponent 0 of the direction of X was put; -1 none.
    int TimeDirection = -1;
};

// The whole Lyapunov spectrum by QR over the variational equations (needs the exact
// derivatives of the right-hand sides): Spectrum, Dimension, Lambda1 and their provenance with
// the error estimates in SpectrumMethod. When it cannot be computed, Lambda1 comes from the two
// trajectories instead and the spectrum stays empty with the reason in SpectrumMethod.
TSpectrumFinding ComputeLyapunovSpectrum(const TDynSys& sys, const TCompiledSystem& compiled,
                                         const TAtlasOptions& options, TAtlasRow& row,
                                         std::stop_token stop);

// The kind of the attracting set (Kind, Period, KindMethod, and Note when failed) from the
// returns to a section after the default orbit and from the spectrum; the thresholds are
// described at the definition.
void ClassifyAttractingSet(const TDynSys& sys, const TCompiledSystem& compiled, const TOrbit& orbit,
                           const TSpectrumFinding& spectrum, const TAtlasOptions& options,
                           TAtlasRow& row, std::stop_token stop);

// One system, `root` + `relPath` ("/" between folders). Every failure ends as a row of the
// kind "failed" with the reason in its Note: nothing is thrown for a bad system. `thumbDir`
// empty or `thumbnail` empty: no picture.
TAtlasRow AnalyseSystem(const std::string& root, const std::string& relPath,
                        const TAtlasOptions& options, const std::string& thumbDir,
                        const TThumbnailWriter& thumbnail, std::stop_token stop = {});

// The file of a row: `root` + `relPath` with the platform's separators.
std::string SystemFilePath(const std::string& root, const std::string& relPath);

// Every system file under `root`: ".EQN" in any letter case, hidden files and folders left
// out, relative paths with "/", sorted by their bytes. `unreadable`, when given, gets the
// folders that could not be listed (relative, "" for the root itself), sorted.
std::vector<std::string> CatalogueSystems(const std::string& root,
                                          std::vector<std::string>* unreadable = nullptr);

// A row is stale when its file is gone or changed, it was computed with other settings or by
// another version of the program, or its picture is missing.
bool RowIsCurrent(const TAtlasRow& row, const std::string& hash, const std::string& settings,
                  const std::string& thumbDir);

struct TAtlasStatus {
    bool Missing = false;  // no atlas file
    std::string Error;     // the atlas file cannot be read
    int Systems = 0;       // in the catalogue
    int Current = 0;       // of them with a current row
    int Absent = 0;        // of them with no row at all (never computed, or a run stopped)
    bool UpToDate() const { return !Missing && Error.empty() && Current == Systems && Extra == 0; }
    int Extra = 0;  // rows of files that are gone
};
TAtlasStatus AtlasStatus(const std::string& root, const std::string& atlasPath,
                         const TAtlasOptions& options);

struct TAtlasProgressStep {
    int Done = 0, Total = 0;  // systems to compute, done so far
    std::string Path;         // the one just finished
    bool Failed = false;
};
using TAtlasProgressFn = std::function<void(const TAtlasProgressStep& step)>;
using TAnalyseFn = std::function<TAtlasRow(const std::string& relPath, std::stop_token stop)>;

struct TAtlasUpdate {
    std::vector<TAtlasRow> Rows;  // sorted by path; what a stop left undone keeps its old row
    int Computed = 0, Reused = 0, Failed = 0, Removed = 0;
    bool Stopped = false;
    bool Written = false;
    // The threads asked for (at most one per system to compute) and those that computed: fewer
    // when the system would not start them all.
    int ThreadsAsked = 0, Threads = 0;
    std::string Error;  // the atlas file could not be read or written; nothing was computed
    // The old atlas file was damaged and not read: everything was computed afresh. Says why.
    std::string Discarded;
    // Folders of the catalogue that could not be listed (relative, "" for the root): the old
    // rows of systems in them are kept, neither removed nor computed.
    std::vector<std::string> Unreadable;
};

// Brings the atlas file at `atlasPath` up to date with the catalogue under `root` with
// `threads` threads (at least one), and writes it (also after a stop, with what was done).
// Nothing is computed when the atlas cannot be written (AtlasWriteProblem) or the old file is
// of a newer layout: Error says why.
// `analyse` is AnalyseSystem with these options unless given (tests count the calls).
// `progress` is called from the worker threads, one call at a time. The threads are started by
// `startThread` (the system's when empty); those it cannot start are done without.
TAtlasUpdate UpdateAtlas(const std::string& root, const std::string& atlasPath,
                         const TAtlasOptions& options, int threads,
                         const TThumbnailWriter& thumbnail, const TAtlasProgressFn& progress,
                         std::stop_token stop = {}, TAnalyseFn analyse = {},
                         const TThreadStarter& startThread = {});

}  // namespace dovev
