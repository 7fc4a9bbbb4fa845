#include "atlas/atlascompute.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "analysis/diffjacobian.h"
#include "analysis/equilibria.h"
#include "klv/plotdata.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/fspath.h"
#include "solver/compiledsys.h"
#include "solver/lyapunov.h"
#include "sysdesc/exprprint.h"
#include "sysdesc/pathtext.h"

#ifndef DOVEV_VERSION
#define DOVEV_VERSION "unknown"
#endif

namespace dovev {

std::string SystemFilePath(const std::string& root, const std::string& relPath)
{
    std::string path = root;
    if (!path.empty() && path.back() != PathSeparator)
        path += PathSeparator;
    for (const char c : relPath)
        path += c == '/' ? PathSeparator : c;
    return path;
}

namespace {

void Fail(TAtlasRow& row, std::string note)
{
    row.Kind = TAttractorKind::akFailed;
    row.Note = std::move(note);
}

std::string Number(double value)
{
    return ShortestRealText(value);
}

// The default orbit: the file's interval with the file's solver settings, each point also put
// on the default axes for the thumbnail.
TOrbit RunOrbit(const TDynSys& sys, TPortrait& portrait, std::stop_token stop)
{
    TOrbit orbit;
    const int n = sys.EqCount;
    orbit.Min.assign(n, INFINITY);
    orbit.Max.assign(n, -INFINITY);
    const TAxisTexts texts = DefaultAxes(sys);
    TAxes::TError axisError;
    std::optional<TAxes> axes = TAxes::Compile(texts.X, texts.Y, sys, axisError);
    portrait.TitleX = texts.X;
    portrait.TitleY = texts.Y;
    const TSolveOptions options = DefaultSolveOptions(sys);
    orbit.Outcome = Integrate(
        sys, options,
        [&](double x, std::span<const double> y) {
            for (int k = 0; k < n; ++k) {
                orbit.Min[k] = std::min(orbit.Min[k], y[k]);
                orbit.Max[k] = std::max(orbit.Max[k], y[k]);
            }
            orbit.Last.assign(y.begin(), y.begin() + n);
            ++orbit.Points;
            if (axes) {
                const TPointD point = axes->At(x, y);
                portrait.X.push_back(point.X);
                portrait.Y.push_back(point.Y);
            }
            return true;
        },
        stop);
    return orbit;
}

// The box of the orbit, widened; around Y0 when the orbit has no point.
TBox OrbitBox(const TDynSys& sys, const TOrbit& orbit, double growth)
{
    TBox box;
    for (int k = 0; k < sys.EqCount; ++k) {
        double lo = orbit.Min[k], hi = orbit.Max[k];
        if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
            lo = hi = sys.Y0[static_cast<std::size_t>(k + 1)];
        const double widen = std::max(1.0, growth * (hi - lo));
        box.push_back({lo - widen, hi + widen});
    }
    return box;
}

void FindRowEquilibria(const TDynSys& sys, const TCompiledSystem& compiled, const TOrbit& orbit,
                       const TAtlasOptions& options, TAtlasRow& row, std::stop_token stop)
{
    TEquilibriumOptions eq;
    eq.Seeds = options.EquilibriumSeeds;
    eq.X = sys.X0;
    row.EquilibriaMethod = "newton seeds=" + std::to_string(options.EquilibriumSeeds) +
                           " box=orbit+" + Number(options.BoxGrowth) + "*width";
    try {
        TJacobianFn jacobian = ExactJacobian(sys);
        if (!jacobian) {
            jacobian = DifferenceJacobian(compiled);
            row.EquilibriaMethod += " jacobian=differences";
        }
        const TEquilibria found =
            FindEquilibria(compiled, jacobian, OrbitBox(sys, orbit, options.BoxGrowth), eq, stop);
        if (found.Stopped)
            return;
        row.EquilibriumCount = static_cast<int>(found.Points.size());
        for (const TEquilibrium& point : found.Points)
            row.EquilibriumTypes.emplace_back(EquilibriumTypeName(point.Type));
        if (found.NonIsolated)
            row.EquilibriaMethod += " non-isolated";
    } catch (const std::exception& error) {
        row.EquilibriumCount.reset();
        row.EquilibriumTypes.clear();
        row.EquilibriaMethod += std::string(" failed: ") + error.what();
    }
}

void LargestExponent(const TDynSys& sys, const TCompiledSystem& compiled,
                     const TAtlasOptions& options, TAtlasRow& row, std::stop_token stop)
{
    const double span = sys.X1 - sys.X0;
    const double skip = span / 10;
    const double measured = span - skip;
    // One unit of X between renormalisations, fewer when the interval is short or long.
    double every = std::min(1.0, measured / 100);
    if (measured / every > static_cast<double>(options.LyapunovIntervals))
        every = measured / static_cast<double>(options.LyapunovIntervals);
    const long intervals = static_cast<long>(std::floor(measured / every));
    const TSolveOptions defaults = DefaultSolveOptions(sys);
    TLyapunovOptions lyapunov;
    lyapunov.X0 = sys.X0;
    lyapunov.Skip = skip;
    lyapunov.Every = every;
    lyapunov.Intervals = intervals;
    lyapunov.Integrator.Method = defaults.Method;
    lyapunov.Integrator.RelTol = std::min(defaults.RelTol, options.LyapunovRelTol);
    row.Lambda1Method = "benettin two-trajectory rtol=" + Number(lyapunov.Integrator.RelTol) +
                        " method=" + std::to_string(static_cast<int>(defaults.Method)) +
                        " transient=" + Number(skip) + " time=" + Number(intervals * every) +
                        " every=" + Number(every) + " d0=" + Number(lyapunov.Distance);
    if (!(span > 0) || !std::isfinite(span) || intervals < 1) {
        row.Lambda1Method += " not computed: no interval to measure";
        return;
    }
    const std::vector<double> y0(sys.Y0.begin(), sys.Y0.begin() + sys.EqCount);
    const TLyapunovResult result = LargestLyapunovExponent(compiled, y0, lyapunov, stop);
    if (result.Kind == TLyapunovResult::Done && std::isfinite(result.Exponent)) {
        row.Lambda1 = result.Exponent;
        return;
    }
    row.Lambda1Method += result.Kind == TLyapunovResult::Degenerate
                             ? " not computed: the trajectories met or parted for good"
                         : result.Kind == TLyapunovResult::BelowRounding
                             ? " not computed: the interval is below the resolution of X"
                             : " not computed: " + result.Outcome.Message;
}

}  // namespace

std::string AtlasSettingsText(const TAtlasOptions& options)
{
    // The revision of the computation itself: raised when a change of this file changes what a
    // row holds, so that rows computed before are stale.
    constexpr int Revision = 2;
    return "rev=" + std::to_string(Revision) + " thumb=" + std::to_string(options.ThumbWidth) +
           "x" + std::to_string(options.ThumbHeight) + " box=" + Number(options.BoxGrowth) +
           " seeds=" + std::to_string(options.EquilibriumSeeds) +
           " lyap-rtol=" + Number(options.LyapunovRelTol) +
           " lyap-intervals=" + std::to_string(options.LyapunovIntervals);
}

std::string AtlasProgramVersion()
{
    return DOVEV_VERSION;
}

void ClassifyAttractingSet(const TDynSys&, const TOrbit&, TAtlasRow& row, std::stop_token)
{
    // The analysis of the attracting set (sections and periods) comes from its own work; until
    // then the row says plainly that the kind was not computed.
    row.Kind = TAttractorKind::akNotComputed;
    row.Period.reset();
    row.KindMethod.clear();
}

void ComputeLyapunovSpectrum(const TDynSys&, const TOrbit&, TAtlasRow& row, std::stop_token)
{
    // Likewise the whole spectrum and the Kaplan-Yorke dimension.
    row.Spectrum.reset();
    row.Dimension.reset();
    row.SpectrumMethod.clear();
}

TAtlasRow AnalyseSystem(const std::string& root, const std::string& relPath,
                        const TAtlasOptions& options, const std::string& thumbDir,
                        const TThumbnailWriter& thumbnail, std::stop_token stop)
{
    TAtlasRow row;
    row.Path = relPath;
    row.Version = AtlasProgramVersion();
    row.Settings = AtlasSettingsText(options);
    try {
        const std::optional<std::string> bytes =
            platform::ReadFileBytes(SystemFilePath(root, relPath), MaxEqnFileSize);
        if (!bytes) {
            Fail(row, std::string(ReadResultText(rcCannotOpen)));
            return row;
        }
        row.Hash = HashBytes(*bytes);
        TDynSys sys;
        const std::uint8_t code = ReadEqnBytes(*bytes, sys);
        if (code != rcOk && code != rcBadTail) {
            Fail(row, std::string(ReadResultText(code)));
            return row;
        }
        row.Title = platform::OemToUtf8(std::string(sys.Title));
        row.Order = sys.EqCount;
        const std::optional<TCompiledSystem> compiled = TCompiledSystem::Compile(sys);
        if (!compiled) {
            Fail(row, "Ошибка в правых частях уравнений");
            return row;
        }
        TPortrait portrait;
        const TOrbit orbit = RunOrbit(sys, portrait, stop);
        if (stop.stop_requested())
            return row;
        if (thumbnail && !thumbDir.empty() && !portrait.X.empty()) {
            const std::string name = HashBytes(relPath).substr(0, 16) + ".png";
            if (thumbnail(portrait, options.ThumbWidth, options.ThumbHeight,
                          SystemFilePath(thumbDir, name)))
                row.Thumbnail = name;
        }
        FindRowEquilibria(sys, *compiled, orbit, options, row, stop);
        if (orbit.Outcome.Kind != TSolveOutcome::soDone) {
            Fail(row, orbit.Outcome.Message);
            row.Lambda1Method = "not computed: the default orbit failed";
            return row;
        }
        ClassifyAttractingSet(sys, orbit, row, stop);
        LargestExponent(sys, *compiled, options, row, stop);
        ComputeLyapunovSpectrum(sys, orbit, row, stop);
    } catch (const std::exception& error) {
        Fail(row, error.what());
    } catch (...) {
        Fail(row, "internal error");
    }
    return row;
}

std::vector<std::string> CatalogueSystems(const std::string& root)
{
    std::vector<std::string> found;
    // Folders by their relative path; a symbolic link to a folder is not followed, so that a
    // link back up cannot make the walk endless.
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string rel = pending.back();
        pending.pop_back();
        const platform::DirListing listing = platform::ListDirectory(SystemFilePath(root, rel));
        for (const platform::DirEntry& entry : listing.entries) {
            const std::string path = rel.empty() ? entry.name : rel + "/" + entry.name;
            if (entry.isDir && !entry.isSymlink)
                pending.push_back(path);
            else if (entry.isFile && platform::HasExtensionCI(entry.name, "EQN"))
                found.push_back(path);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool RowIsCurrent(const TAtlasRow& row, const std::string& hash, const std::string& settings,
                  const std::string& thumbDir)
{
    return !hash.empty() && row.Hash == hash && row.Settings == settings &&
           row.Version == AtlasProgramVersion() &&
           (row.Thumbnail.empty() || platform::FileExists(SystemFilePath(thumbDir, row.Thumbnail)));
}

namespace {

std::string FileHash(const std::string& root, const std::string& relPath)
{
    const std::optional<std::string> bytes =
        platform::ReadFileBytes(SystemFilePath(root, relPath), MaxEqnFileSize);
    return bytes ? HashBytes(*bytes) : std::string();
}

}  // namespace

TAtlasStatus AtlasStatus(const std::string& root, const std::string& atlasPath,
                         const TAtlasOptions& options)
{
    TAtlasStatus status;
    const TAtlasRead read = ReadAtlasFile(atlasPath, &status.Missing);
    if (!read.Ok)
        status.Error = read.Error;
    const std::vector<std::string> systems = CatalogueSystems(root);
    status.Systems = static_cast<int>(systems.size());
    std::map<std::string, const TAtlasRow*> byPath;
    for (const TAtlasRow& row : read.Rows)
        byPath[row.Path] = &row;
    const std::string settings = AtlasSettingsText(options);
    const std::string thumbDir = ThumbnailDirOf(atlasPath);
    for (const std::string& path : systems) {
        const auto it = byPath.find(path);
        if (it == byPath.end())
            continue;
        if (RowIsCurrent(*it->second, FileHash(root, path), settings, thumbDir))
            ++status.Current;
        byPath.erase(it);
    }
    status.Extra = static_cast<int>(byPath.size());
    return status;
}

TAtlasUpdate UpdateAtlas(const std::string& root, const std::string& atlasPath,
                         const TAtlasOptions& options, int threads,
                         const TThumbnailWriter& thumbnail, const TAtlasProgressFn& progress,
                         std::stop_token stop, TAnalyseFn analyse)
{
    TAtlasUpdate update;
    const std::string thumbDir = ThumbnailDirOf(atlasPath);
    std::error_code ignored;
    std::filesystem::create_directories(platform::ToFsPath(thumbDir), ignored);
    if (!analyse)
        analyse = [&](const std::string& relPath, std::stop_token token) {
            return AnalyseSystem(root, relPath, options, thumbDir, thumbnail, token);
        };

    // A file that cannot be read is computed afresh as a whole: the atlas is derived data.
    const TAtlasRead old = ReadAtlasFile(atlasPath);
    std::map<std::string, TAtlasRow> oldRows;
    for (const TAtlasRow& row : old.Rows)
        oldRows.emplace(row.Path, row);

    const std::vector<std::string> systems = CatalogueSystems(root);
    const std::string settings = AtlasSettingsText(options);
    std::vector<std::optional<TAtlasRow>> rows(systems.size());
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const auto it = oldRows.find(systems[i]);
        if (it != oldRows.end() &&
            RowIsCurrent(it->second, FileHash(root, systems[i]), settings, thumbDir)) {
            rows[i] = it->second;
            ++update.Reused;
        } else {
            todo.push_back(i);
        }
    }

    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    int done = 0;
    const auto work = [&] {
        for (;;) {
            if (stop.stop_requested())
                return;
            const std::size_t k = next.fetch_add(1);
            if (k >= todo.size())
                return;
            const std::size_t i = todo[k];
            TAtlasRow row;
            try {
                row = analyse(systems[i], stop);
            } catch (const std::exception& error) {
                row = TAtlasRow{};
                row.Path = systems[i];
                row.Version = AtlasProgramVersion();
                row.Settings = settings;
                Fail(row, error.what());
            }
            // A row cut short by a stop is not a result: the old one stays.
            if (stop.stop_requested())
                return;
            const std::lock_guard lock(mutex);
            const bool failed = row.Kind == TAttractorKind::akFailed;
            update.Failed += failed ? 1 : 0;
            ++update.Computed;
            rows[i] = std::move(row);
            ++done;
            if (progress)
                progress({done, static_cast<int>(todo.size()), systems[i], failed});
        }
    };
    {
        std::vector<std::jthread> pool;
        const int count = std::clamp(threads, 1, std::max(1, static_cast<int>(todo.size())));
        for (int t = 1; t < count; ++t)
            pool.emplace_back(work);
        work();
    }
    update.Stopped = stop.stop_requested() && done < static_cast<int>(todo.size());

    for (std::size_t i = 0; i < systems.size(); ++i) {
        if (!rows[i]) {
            const auto it = oldRows.find(systems[i]);
            if (it != oldRows.end())
                rows[i] = it->second;
        }
        if (rows[i]) {
            oldRows.erase(systems[i]);
            update.Rows.push_back(std::move(*rows[i]));
        }
    }
    // The pictures of systems that are gone go with them.
    for (const auto& [path, row] : oldRows) {
        ++update.Removed;
        if (!row.Thumbnail.empty())
            platform::DeleteFileAt(SystemFilePath(thumbDir, row.Thumbnail));
    }
    update.Written = WriteAtlasFile(atlasPath, update.Rows);
    if (!update.Written)
        update.Error = "cannot write " + atlasPath;
    return update;
}

}  // namespace dovev
