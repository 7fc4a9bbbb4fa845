// The catalogue search against a plain read of the same files, on a
// synthetic catalogue of a few thousand systems. The whole-catalogue figures
// (100000 files against find and cat) come from search_vs_read.sh.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "failing.h"
#include "scratch.h"
#include "search/seek.h"
#include "synthetic_catalogue.h"

using namespace dovev;
namespace fs = std::filesystem;

namespace {

constexpr int FileCount = 5000;

const std::string& Catalogue()
{
    // The catalogue of FileCount systems is written once, on first use, and then shared by every
    // benchmark below.
    static const std::string root = [] {
        const fs::path dir = bench::ScratchPath("dovev-bench-search");
        fs::remove_all(dir);
        bench::WriteSyntheticCatalogue(dir.string(), FileCount);
        return dir.string();
    }();
    return root;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string& root = Catalogue();
    // A 16 KiB buffer is reused for every file.
    char buf[16384];
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            // Each file is read to its end. The byte total goes through DoNotOptimize so the reads
            // cannot be dropped.
            const int fd = ::open(entry.path().c_str(), O_RDONLY);
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
                bytes += static_cast<std::size_t>(n);
            ::close(fd);
        }
        benchmark::DoNotOptimize(bytes);
    }
    // Items are counted as files, so every benchmark here reports files per second on the same
    // scale.
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void RunSearch(benchmark::State& state, int field, int op, const char* value)
{
    const std::string& root = Catalogue();
    TCondArr conds;
    // Field 0 adds no condition: conds stays as constructed, and the search matches every system.
    // Any other field is set in slot 1, and a refused condition fails the benchmark before timing
    // starts.
    if (field != 0 && SetCondFromText(conds[1], field, op, value) != ccOk) {
        dovev::bench::Fail(state, "condition refused");
        return;
    }
    for (auto _ : state) {
        std::size_t found = 0;
        // The callback only counts rows, so the time is the search's own.
        DoSeek(root, conds, [&found](const TResultRow&) { ++found; });
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}

void BM_SearchAll(benchmark::State& state)
{
    // No condition: the whole catalogue is walked, to set against BM_PlainRead.
    RunSearch(state, 0, 0, "");
}
void BM_SearchTitle(benchmark::State& state)
{
    RunSearch(state, sfTitle, soContains, "маят");
}
void BM_SearchUsedParams(benchmark::State& state)
{
    RunSearch(state, sfParamCount, soGreaterEq, "3");
}
void BM_SearchPolynomial(benchmark::State& state)
{
    RunSearch(state, sfPolynomial, soEqual, "yes");
}
void BM_SearchDegree(benchmark::State& state)
{
    RunSearch(state, sfPolyDegree, soGreater, "2");
}

}  // namespace

// The registrations follow the namespace, and benchmarks run in the order listed here.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchUsedParams)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPolynomial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDegree)->Unit(benchmark::kMillisecond);

DOVEV_BENCHMARK_MAIN()
