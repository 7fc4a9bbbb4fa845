// Reading and checking a system file against a plain read of the same bytes,
// and the checker on a long right-hand side.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "scratch.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"

using namespace dovev;

namespace {

std::string LorenzFile()
{
    // Runs once per process, on the first call, so that every benchmark reads the same file and
    // its writing stays outside the timed loops.
    static const std::string path = [] {
        TDynSys sys;
        sys.Title = "Lorenz";
        sys.EqCount = 3;
        sys.Eq[1] = "C1*(Y2-Y1)";
        sys.Eq[2] = "Y1*(C2-Y3)-Y2";
        sys.Eq[3] = "Y1*Y2-C3*Y3";
        sys.X1 = 100;
        sys.Y0[1] = 1;
        sys.Y0[2] = 1;
        sys.Y0[3] = 1;
        sys.C[1] = 10;
        sys.C[2] = 28;
        sys.C[3] = 8.0 / 3;
        sys.Notes[1] = "Lorenz 1963, https://doi.org/10.1175/1520-0469(1963)020<0130:DNF>2.0.CO;2";
        const std::string file = dovev::bench::ScratchPath("dovev-bench-lorenz.EQN").string();
        // Deletes any file left at this path before writing the new one.
        std::remove(file.c_str());
        std::uint8_t code = 0;
        WriteEqnFile(file, sys, code);
        return file;
    }();
    return path;
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = LorenzFile();
    char buf[4096];
    // Each iteration opens, reads once into the buffer (up to 4096 bytes) and closes, the bare
    // file-system cost that BM_ReadAndCheckEqn is compared against.
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PlainRead);

void BM_ReadAndCheckEqn(benchmark::State& state)
{
    const std::string path = LorenzFile();
    TDynSys sys;
    for (auto _ : state) {
        std::uint8_t code = 0;
        ReadEqnFile(path, sys, code);  // ReadEqnFile runs CheckDynSys itself
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_ReadAndCheckEqn);

void BM_ParseEqnBytes(benchmark::State& state)
{
    std::FILE* f = std::fopen(LorenzFile().c_str(), "rb");
    char buf[4096];
    // The bytes are read once, before the loop, so the timed loop measures only the parse, with no
    // file access.
    const std::string bytes(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
    TDynSys sys;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadEqnBytes(bytes, sys));
}
BENCHMARK(BM_ParseEqnBytes);

void BM_CheckExpr255(benchmark::State& state)
{
    std::string text = "C1*SIN(Y1)+C2*COS(Y2)-HYPOT(Y3,C4)*EXP(-C5*X)";
    // Starting from 45 characters, eight 26-character pieces bring the text to 253; the resize
    // then pads it with two spaces to 255.
    while (text.size() + 22 <= 255)
        text += "+IF(Y1>C6,SQR(Y2),LN(C7))";
    text.resize(255, ' ');
    const TNameTable& vars = StandardVarTable(25);
    for (auto _ : state) {
        TExprResult r = CheckExpr(text, vars);
        benchmark::DoNotOptimize(r.Code);
    }
    // The label shows the length actually checked.
    state.SetLabel(std::to_string(text.size()) + " bytes");
}
BENCHMARK(BM_CheckExpr255);

}  // namespace

BENCHMARK_MAIN();
