#pragma once
// Systems for the analysis tests, written as .EQN text and read by the
// program's own reader, and the Jacobian the analyses are tested with.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/diffjacobian.h"
#include "solver/compiledsys.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprprint.h"

namespace dovev::test {

// A system record with these equations and parameters C1, C2, ... (X0 = 0,
// X1 = 10, every Y0 = 0), read from .EQN text.
inline TDynSys EqnRecord(const std::vector<std::string>& equations,
                         const std::vector<double>& parameters = {})
{
    std::string bytes = "Analysis test\r\n" + std::to_string(equations.size()) + "\r\n";
    for (const std::string& equation : equations)
        bytes += equation + "\r\n";
    bytes += "0\r\n10\r\n";
    for (std::size_t k = 0; k < equations.size(); ++k)
        bytes += "0\r\n";
    bytes += std::to_string(parameters.size()) + "\r\n";
    for (double c : parameters)
        bytes += ShortestRealText(c) + "\r\n";
    TDynSys sys;
    const std::uint8_t code = ReadEqnBytes(bytes, sys);
    EXPECT_EQ(code, rcOk) << bytes;
    if (code != rcOk)
        throw std::runtime_error("the test system does not read: " + bytes);
    return sys;
}

// The compiled right-hand sides of such a system.
inline TCompiledSystem EqnSystem(const std::vector<std::string>& equations,
                                 const std::vector<double>& parameters = {})
{
    std::optional<TCompiledSystem> compiled =
        TCompiledSystem::Compile(EqnRecord(equations, parameters));
    if (!compiled)
        throw std::runtime_error("the test system does not compile");
    return *compiled;
}

// The Jacobian under test: central differences of the compiled system until
// the exact symbolic one takes its place through the same type.
inline TJacobianFn TestJacobian(const TCompiledSystem& sys)
{
    return DifferenceJacobian(sys);
}

}  // namespace dovev::test
