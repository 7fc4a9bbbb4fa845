// The yardstick of `dovev-cli solve` on a Lorenz system: the same file, the
// same options and the same integrator, with the right-hand side written in
// C++, and the same CSV on standard output.
//   lorenz_cpp_solve FILE.EQN TOL

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "solver/integrate.h"
#include "solver_systems.h"
#include "sysdesc/exprprint.h"

using namespace dovev;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lorenz_cpp_solve FILE.EQN TOL\n";
        return 2;
    }
    TDynSys sys;
    std::uint8_t code = 0;
    ReadEqnFile(argv[1], sys, code);
    if (code != rcOk || sys.EqCount != 3) {
        std::cerr << "lorenz_cpp_solve: not a Lorenz system\n";
        return 1;
    }
    TSolveOptions options = DefaultSolveOptions(sys);
    options.RelTol = std::strtod(argv[2], nullptr);
    bench::TLorenzParams p{sys.C[1], sys.C[2], sys.C[3]};
    const TRhs rhs{3, bench::LorenzCpp, &p};
    const std::vector<double> y0{sys.Y0[1], sys.Y0[2], sys.Y0[3]};
    std::cout << "X,Y1,Y2,Y3\n";
    const TSolveOutcome outcome =
        IntegrateRhs(rhs, y0, options, [](double x, std::span<const double> y) {
            std::string row = ShortestRealText(x);
            for (const double v : y)
                row += "," + ShortestRealText(v);
            row += '\n';
            std::cout << row;
            return true;
        });
    return outcome.Kind == TSolveOutcome::soDone ? 0 : 1;
}
