// The atlas of the bundled catalogue: every system computed (cold) with one and two threads,
// and the run that finds nothing changed. A run that fails or computes the wrong number of
// systems fails the benchmark.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "atlas/atlascompute.h"
#include "atlas/thumbnail.h"
#include "failing.h"
#include "scratch.h"

using namespace dovev;
namespace fs = std::filesystem;

namespace {

// A copy of the bundled catalogue, so that the atlas is written beside the copy.
const std::string& Catalogue()
{
    static const std::string root = [] {
        const fs::path dir = bench::ScratchPath("dovev-bench-atlas");
        fs::remove_all(dir);
        fs::copy(fs::path(DOVEV_SOURCE_DIR) / "resources" / "catalogue", dir,
                 fs::copy_options::recursive);
        return dir.string();
    }();
    return root;
}

bool Check(benchmark::State& state, const TAtlasUpdate& update, int computed)
{
    if (!update.Written || update.Stopped || update.Computed != computed || update.Failed > 0) {
        bench::Fail(state, "the atlas run did not compute what it should");
        return false;
    }
    return true;
}

void BM_AtlasCold(benchmark::State& state)
{
    const std::string& root = Catalogue();
    const std::string atlas = DefaultAtlasPath(root);
    const int systems = static_cast<int>(CatalogueSystems(root).size());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(atlas);
        fs::remove_all(ThumbnailDirOf(atlas));
        state.ResumeTiming();
        const TAtlasUpdate update =
            UpdateAtlas(root, atlas, {}, static_cast<int>(state.range(0)), WritePortraitPng, {});
        if (!Check(state, update, systems))
            return;
    }
    state.counters["systems"] = systems;
}
BENCHMARK(BM_AtlasCold)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_AtlasUnchanged(benchmark::State& state)
{
    const std::string& root = Catalogue();
    const std::string atlas = DefaultAtlasPath(root);
    const int systems = static_cast<int>(CatalogueSystems(root).size());
    if (!AtlasStatus(root, atlas, {}).UpToDate() &&
        !Check(state, UpdateAtlas(root, atlas, {}, 2, WritePortraitPng, {}), systems))
        return;
    for (auto _ : state) {
        const TAtlasUpdate update =
            UpdateAtlas(root, atlas, {}, static_cast<int>(state.range(0)), WritePortraitPng, {});
        if (!Check(state, update, 0))
            return;
    }
}
BENCHMARK(BM_AtlasUnchanged)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The thumbnails draw texts: the painter needs an application object, no window.
    int qtArgc = 3;
    char name[] = "bench_atlas", option[] = "-platform", platform[] = "offscreen";
    char* qtArgv[] = {name, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    return bench::RunBenchmarks(argc, argv);
}
