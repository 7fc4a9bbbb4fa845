// dovev-cli atlas: the catalogue atlas brought up to date (the work itself is in atlas/).
// The thumbnails are drawn with QtGui's painter, which wants an application object for its
// fonts: the command makes one on the offscreen platform, as no window is shown.

#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "atlas/atlascompute.h"
#include "atlas/thumbnail.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "platform/files.h"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace dovev::cli {

namespace {

// While the application object starts, Qt looks into the user's runtime folder (for the
// marker file of a sandbox) and, when XDG_RUNTIME_DIR is not set (a cron job, a container, a
// remote shell), warns so on standard error on every run. Without the variable the start gets
// a folder of its own, made as the variable asks (new, owned by the user, mode 0700) and
// removed again as soon as the object stands.
class TStartRuntimeDir {
public:
    TStartRuntimeDir()
    {
#ifndef _WIN32
        if (std::getenv("XDG_RUNTIME_DIR"))
            return;
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "dovev-cli-runtime-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data())) {
            dir_ = pattern;
            ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        }
#endif
    }
    ~TStartRuntimeDir()
    {
#ifndef _WIN32
        if (dir_.empty())
            return;
        ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
#endif
    }
    TStartRuntimeDir(const TStartRuntimeDir&) = delete;
    TStartRuntimeDir& operator=(const TStartRuntimeDir&) = delete;

private:
    std::string dir_;
};

// The application object the painter needs, made once when the program has none.
bool EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    static int argc = 3;
    static char name[] = "dovev-cli", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    const TStartRuntimeDir runtime;
    static QGuiApplication app(argc, argv);
    return true;
}

}  // namespace

int RunAtlas(const Args& args, std::ostream& out, std::ostream& err)
{
    std::optional<double> threads;
    std::vector<std::string> positional;
    const std::array<TNumberOption, 1> options{{
        {"--threads", TNumberKind::Whole, &threads, 1, 256},
    }};
    std::string outFile;
    Args rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out") {
            if (i + 1 >= args.size())
                return Usage(err, "atlas: --out needs a value");
            outFile = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    if (const std::string problem = ParseNumberOptions(rest, options, positional); !problem.empty())
        return Usage(err, "atlas: " + problem);
    if (positional.size() != 1)
        return Usage(err, "atlas needs one DIR");
    const std::string& root = positional.front();
    if (!platform::DirExists(root)) {
        err << "dovev-cli: " << root << ": not a directory\n";
        return 1;
    }
    const std::string atlasPath = outFile.empty() ? DefaultAtlasPath(root) : outFile;
    const int threadCount =
        threads ? static_cast<int>(*threads)
                : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

    TThumbnailWriter thumbnail = WritePortraitPng;
    if (!EnsureGuiApplication()) {
        err << "dovev-cli: atlas: no thumbnails without a graphical application object\n";
        thumbnail = nullptr;
    }

    // Ctrl+C or SIGTERM asks the work to stop; what is done is written, and the next run goes on.
    const TInterruptStop interrupt;
    const TAtlasUpdate update = UpdateAtlas(
        root, atlasPath, TAtlasOptions{}, threadCount, thumbnail,
        [&err](const TAtlasProgressStep& step) {
            err << "[" << step.Done << "/" << step.Total << "] " << OneLine(step.Path)
                << (step.Failed ? ": failed" : "") << "\n";
        },
        interrupt.Token());

    if (!update.Error.empty()) {
        err << "dovev-cli: atlas: " << update.Error << "\n";
        return 1;
    }
    if (!update.Discarded.empty())
        err << "dovev-cli: atlas: " << update.Discarded << "; damaged, computed afresh\n";
    for (const std::string& folder : update.Unreadable)
        err << "dovev-cli: atlas: " << OneLine(SystemFilePath(root, folder))
            << ": the folder cannot be read; its rows are kept\n";
    out << OneLine(atlasPath) << "\t" << update.Rows.size() << " systems\t" << update.Computed
        << " computed\t" << update.Reused << " unchanged\t" << update.Failed << " failed\t"
        << update.Removed << " removed\n";
    if (update.Threads < update.ThreadsAsked)
        err << "dovev-cli: atlas: only " << update.Threads << " of " << update.ThreadsAsked
            << " threads could be started; the systems were computed on them\n";
    if (update.Stopped) {
        err << "dovev-cli: atlas: stopped; the systems done are written\n";
        return interrupt.ExitStatus();
    }
    return update.Unreadable.empty() ? 0 : 1;
}

}  // namespace dovev::cli
