#pragma once
// The yardstick of the Lyapunov spectrum: the same QR method on Lorenz's
// system written out by hand, its right-hand side and Jacobian in C++,
// straight on SUNDIALS with the integrator's method and tolerances
// (Dormand-Prince 5(4), absolute tolerance a thousandth of the relative
// one): the orbit alone through the transient, then the orbit and three
// tangent vectors, orthonormalised by Gram-Schmidt after every interval and
// started again from there with the step size reached.

#include <arkode/arkode_erkstep.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>

#include <array>
#include <cmath>

#include "solver_systems.h"

namespace dovev::bench {

struct TLorenzSpectrumCpp {
    bool Ok = false;
    std::array<double, 3> Exponents{};
};

inline int LorenzTangentCpp(sunrealtype, N_Vector state, N_Vector derivative, void* context)
{
    const auto* p = static_cast<const TLorenzParams*>(context);
    const double* y = N_VGetArrayPointer(state);
    double* dy = N_VGetArrayPointer(derivative);
    dy[0] = p->Sigma * (y[1] - y[0]);
    dy[1] = y[0] * (p->R - y[2]) - y[1];
    dy[2] = y[0] * y[1] - p->B * y[2];
    const double j[3][3] = {
        {-p->Sigma, p->Sigma, 0}, {p->R - y[2], -1, -y[0]}, {y[1], y[0], -p->B}};
    for (int k = 0; k < 3; ++k) {
        const double* v = y + 3 + 3 * k;
        double* dv = dy + 3 + 3 * k;
        for (int i = 0; i < 3; ++i)
            dv[i] = j[i][0] * v[0] + j[i][1] * v[1] + j[i][2] * v[2];
    }
    return 0;
}

inline int LorenzOrbitCpp(sunrealtype x, N_Vector state, N_Vector derivative, void* context)
{
    return LorenzCpp(context, x, N_VGetArrayPointer(state), N_VGetArrayPointer(derivative));
}

inline TLorenzSpectrumCpp LorenzSpectrumCpp(TLorenzParams params, const std::array<double, 3>& y0,
                                            double skip, double every, long intervals, double tol)
{
    TLorenzSpectrumCpp result;
    SUNContext context = nullptr;
    if (SUNContext_Create(nullptr, &context) != 0)
        return result;
    N_Vector orbit = N_VNew_Serial(3, context);
    N_Vector state = N_VNew_Serial(12, context);
    void* orbitMemory = nullptr;
    void* memory = nullptr;
    double* y = N_VGetArrayPointer(state);
    double* o = N_VGetArrayPointer(orbit);
    std::array<double, 3> sums{};
    double x = 0;
    bool ok = false;
    const auto setUp = [&](void* m) {
        return m && ERKStepSetTableNum(m, ARKODE_DORMAND_PRINCE_7_4_5) == 0 &&
               ERKStepSStolerances(m, tol, tol * 1e-3) == 0 &&
               ERKStepSetUserData(m, &params) == 0 && ERKStepSetMaxNumSteps(m, 100'000) == 0;
    };
    for (int i = 0; i < 3; ++i)
        o[i] = y0[std::size_t(i)];
    orbitMemory = ERKStepCreate(LorenzOrbitCpp, 0, orbit, context);
    if (setUp(orbitMemory) && ERKStepSetStopTime(orbitMemory, skip) == 0 &&
        ERKStepEvolve(orbitMemory, skip, orbit, &x, ARK_NORMAL) >= 0) {
        for (int i = 0; i < 12; ++i)
            y[i] = i < 3 ? o[i] : (i - 3) % 4 == 0 ? 1.0 : 0.0;
        memory = ERKStepCreate(LorenzTangentCpp, x, state, context);
        ok = setUp(memory);
        for (long m = 0; ok && m < intervals; ++m) {
            const double next = x + every;
            // Started again from the orthonormalised vectors with the step
            // the run before had reached, as the library's Restart does.
            sunrealtype step = 0;
            ok = (m == 0 || ERKStepGetCurrentStep(memory, &step) == 0) &&
                 ERKStepReInit(memory, LorenzTangentCpp, x, state) == 0 &&
                 ERKStepSetInitStep(memory, step) == 0 && ERKStepSetStopTime(memory, next) == 0 &&
                 ERKStepEvolve(memory, next, state, &x, ARK_NORMAL) >= 0;
            // Modified Gram-Schmidt.
            for (int k = 0; ok && k < 3; ++k) {
                double* v = y + 3 + 3 * k;
                for (int j = 0; j < k; ++j) {
                    const double* q = y + 3 + 3 * j;
                    const double dot = q[0] * v[0] + q[1] * v[1] + q[2] * v[2];
                    for (int i = 0; i < 3; ++i)
                        v[i] -= dot * q[i];
                }
                const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                ok = r > 0 && std::isfinite(r);
                for (int i = 0; i < 3; ++i)
                    v[i] /= r;
                sums[std::size_t(k)] += std::log(r);
            }
        }
    }
    if (ok) {
        result.Ok = true;
        for (std::size_t k = 0; k < 3; ++k)
            result.Exponents[k] = sums[k] / (double(intervals) * every);
    }
    if (memory)
        ERKStepFree(&memory);
    if (orbitMemory)
        ERKStepFree(&orbitMemory);
    N_VDestroy(state);
    N_VDestroy(orbit);
    SUNContext_Free(&context);
    return result;
}

}  // namespace dovev::bench
