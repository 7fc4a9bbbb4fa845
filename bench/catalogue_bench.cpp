// The catalogue list of a large directory, against the least any listing must do: walk the
// directory and read the first line of every file. Run e.g.
//   build/bin/bench_catalogue --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catlist.h"
#include "failing.h"
#include "platform/codepage1251.h"
#include "scratch.h"
#include "sysdesc/textutil.h"

namespace {

namespace fs = std::filesystem;

constexpr int SystemCount = 10000;

// A directory of SystemCount systems with Cyrillic titles in code page 866, made once.
const std::string& LargeCatalogue()
{
    // The directory is built on the first call only, and the static keeps it for every later
    // benchmark in the process. Removing the path first leaves exactly the SystemCount files
    // written here.
    static const std::string dir = [] {
        const fs::path path = dovev::bench::ScratchPath("dovev-bench-catalogue");
        fs::remove_all(path);
        fs::create_directories(path);
        const std::string body = "3\r\nC1*(Y2-Y1)\r\n(C3-C1)*Y1-Y1*Y3+C3*Y2\r\nY1*Y2-C2*Y3\r\n";
        for (int i = 0; i < SystemCount; ++i) {
            // The title goes from UTF-8 to ANSI and then to OEM text. Because 7919 shares no
            // factor with 10000, (i * 7919) % SystemCount visits each number once but out of file
            // order: i = 1 gives 7919, i = 2 gives 5838.
            const std::string title = dovev::AnsiToOemStr(dovev::platform::Utf8ToAnsi(
                "Система Лоренца номер " + std::to_string((i * 7919) % SystemCount)));
            // Binary mode keeps the \r\n line ends byte for byte.
            std::ofstream(path / ("SYS" + std::to_string(i) + ".EQN"), std::ios::binary)
                << title << "\r\n"
                << body;
        }
        return path.string();
    }();
    return dir;
}

void BM_PlainListingAndFirstLines(benchmark::State& state)
{
    const std::string& dir = LargeCatalogue();
    for (auto _ : state) {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            // A file that does not open is skipped. fgets keeps at most 255 bytes of the first
            // line, and a null result becomes an empty title.
            std::FILE* f = std::fopen(entry.path().c_str(), "rb");
            if (!f)
                continue;
            char line[256];
            const char* got = std::fgets(line, sizeof line, f);
            std::fclose(f);
            rows.emplace_back(entry.path().filename().string(), got ? got : "");
        }
        benchmark::DoNotOptimize(rows.data());
    }
    // Items are counted as files, so the files-per-second figure compares directly with
    // BM_RefreshRows.
    state.SetItemsProcessed(state.iterations() * SystemCount);
}
BENCHMARK(BM_PlainListingAndFirstLines)->Unit(benchmark::kMillisecond);

void BM_RefreshRows(benchmark::State& state)
{
    dovev::TCatalogueDir catalogue;
    catalogue.RootDir = LargeCatalogue();
    for (auto _ : state) {
        const dovev::TCatalogueListing listing = dovev::RefreshRows(catalogue);
        // A listing that misses files fails the run, so it cannot pass as merely faster.
        if (listing.Rows.size() != std::size_t(SystemCount))
            dovev::bench::Fail(state, "not every system was listed");
        benchmark::DoNotOptimize(listing.Rows.data());
    }
    state.SetItemsProcessed(state.iterations() * SystemCount);
}
BENCHMARK(BM_RefreshRows)->Unit(benchmark::kMillisecond);

}  // namespace

DOVEV_BENCHMARK_MAIN()
