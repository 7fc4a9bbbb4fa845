#pragma once
// A benchmark whose work fails must fail the run: Google Benchmark's
// SkipWithError alone leaves the exit status 0. Benchmarks report through
// Fail, and main is DOVEV_BENCHMARK_MAIN, which exits 1 after any failure.

#include <benchmark/benchmark.h>

namespace dovev::bench {

inline bool& AnyFailed()
{
    static bool failed = false;
    return failed;
}

inline void Fail(benchmark::State& state, const char* why)
{
    AnyFailed() = true;
    state.SkipWithError(why);
}

inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return AnyFailed() ? 1 : 0;
}

}  // namespace dovev::bench

#define DOVEV_BENCHMARK_MAIN()                                                                     \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return dovev::bench::RunBenchmarks(argc, argv);                                            \
    }
