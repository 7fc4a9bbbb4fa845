#pragma once
// The systems the solver's speed is measured on, each both as the text of a
// system and as the same right-hand side written in C++.

#include <string>

#include "sysdesc/dynsys.h"

namespace dovev::bench {

struct TLorenzParams {
    double Sigma, R, B;
};

inline int LorenzCpp(void* context, double, const double* y, double* dy)
{
    const auto* p = static_cast<const TLorenzParams*>(context);
    dy[0] = p->Sigma * (y[1] - y[0]);
    dy[1] = y[0] * (p->R - y[2]) - y[1];
    dy[2] = y[0] * y[1] - p->B * y[2];
    return 0;
}

inline TDynSys LorenzSystem()
{
    TDynSys sys;
    ClearDynSys(sys);
    sys.EqCount = 3;
    sys.Eq[1] = "C1*(Y2-Y1)";
    sys.Eq[2] = "Y1*(C2-Y3)-Y2";
    sys.Eq[3] = "Y1*Y2-C3*Y3";
    sys.X1 = 100;
    sys.Y0[2] = 1;
    sys.C[1] = 10;
    sys.C[2] = 28;
    sys.C[3] = 8.0 / 3;
    return sys;
}

// Lorenz-96 with 25 variables: Yi' = (Y(i+1) - Y(i-2)) * Y(i-1) - Yi + C1, cyclic.
constexpr int Lorenz96Size = 25;

inline int Lorenz96Cpp(void* context, double, const double* y, double* dy)
{
    const double forcing = *static_cast<const double*>(context);
    constexpr int n = Lorenz96Size;
    for (int i = 0; i < n; ++i)
        dy[i] = (y[(i + 1) % n] - y[(i + n - 2) % n]) * y[(i + n - 1) % n] - y[i] + forcing;
    return 0;
}

inline TDynSys Lorenz96System()
{
    TDynSys sys;
    ClearDynSys(sys);
    constexpr int n = Lorenz96Size;
    sys.EqCount = n;
    const auto y = [](int i) { return "Y" + std::to_string((i + n) % n + 1); };
    for (int i = 0; i < n; ++i) {
        sys.Eq[std::size_t(i + 1)] =
            "(" + y(i + 1) + "-" + y(i - 2) + ")*" + y(i - 1) + "-" + y(i) + "+C1";
        sys.Y0[std::size_t(i + 1)] = i == 0 ? 8.01 : 8;
    }
    sys.X1 = 30;
    sys.C[1] = 8;
    return sys;
}

// Y1'' = -Y1 over 100 periods, from Y1 = 1.
inline TDynSys OscillatorSystem()
{
    TDynSys sys;
    ClearDynSys(sys);
    sys.EqCount = 2;
    sys.Eq[1] = "Y2";
    sys.Eq[2] = "-Y1";
    sys.X1 = 200 * 3.141592653589793;
    sys.Y0[1] = 1;
    return sys;
}

// Robertson's chemical kinetics, a stiff system, to X = 40.
inline TDynSys RobertsonSystem()
{
    TDynSys sys;
    ClearDynSys(sys);
    sys.EqCount = 3;
    sys.Eq[1] = "-0.04*Y1+1E4*Y2*Y3";
    sys.Eq[2] = "0.04*Y1-1E4*Y2*Y3-3E7*SQR(Y2)";
    sys.Eq[3] = "3E7*SQR(Y2)";
    sys.X1 = 40;
    sys.Y0[1] = 1;
    return sys;
}

}  // namespace dovev::bench
