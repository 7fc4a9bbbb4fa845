#pragma once
// The Jacobian ∂Yi'/∂Yj of a system's right-hand sides: exact, as trees that
// can be printed, and compiled like the right-hand sides themselves (see
// derivative.h for the rules and for the values taken where the slope of a
// function does not exist).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "solver/compiledsys.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"

namespace dovev {

struct TSymbolicJacobian {
    int EqCount = 0;
    std::vector<TExprTree> Rhs;      // the tree of Yi' at i-1
    std::vector<TExprTree> Entries;  // ∂Yi'/∂Yj at (i-1)*EqCount + (j-1)

    // i, j are 1-based.
    const TExprNode* Entry(int i, int j) const;
    // As the checker reads it, with the names of MakeVarTable(EqCount):
    // ∂(Y1*Y2)/∂Y1 is "Y2". It may be longer than an equation can be.
    std::string EntryText(int i, int j) const;
};

// Empty when an equation does not pass the checker with the system's own
// variable table (a system that CheckDynSys accepts always passes).
std::optional<TSymbolicJacobian> DifferentiateSystem(const TDynSys& sys);

// The compiled Jacobian. Like TCompiledSystem it keeps scratch registers, so
// a thread uses its own copy; copies are independent and cheap.
class TCompiledJacobian {
public:
    // Empty when DifferentiateSystem is, or when one derivative outgrows a
    // compiled program (the largest we know of from 255 characters, the
    // tower Y1^Y1^...^Y1, takes two thirds of one). The parameter values
    // are those of sys.C at this moment.
    static std::optional<TCompiledJacobian> Compile(const TDynSys& sys);

    int EqCount() const { return eqCount_; }
    // C1..C30: index 1..30, as TCompiledSystem::SetParameter.
    void SetParameter(int index, double value);
    double Parameter(int index) const;

    // dfdy[(i-1)*n + (j-1)] := ∂Yi'/∂Yj at (x, y), n = EqCount(); and, when
    // f is given, f[i-1] := Yi' (the same values TCompiledSystem gives).
    // Returns 0, or the 1-based number of the first equation whose value or
    // one of whose derivatives left the reals: an equation whose value leaves
    // the reals is reported here too, as the compiled system reports it, even
    // where its derivatives alone would be finite (LN(Y1) at Y1 < 0). The
    // outputs are then incomplete.
    int Run(double x, const double* y, double* dfdy, double* f = nullptr);
    int Run(double x, std::span<const double> y, std::span<double> dfdy);

    // As Run, leaving the values where they are made: Values() holds the
    // entries row-major at [0, n*n), then Y1'..Yn'. For the runs that read
    // them once per evaluation and need no copy of their own.
    int Update(double x, const double* y);
    const double* Values() const { return values_.data(); }

private:
    // A program of at most this many steps and registers, below the 16-bit
    // register and jump numbers of TExprProgram.
    static constexpr std::size_t ProgramBudget = 60000;

    // The right-hand sides and the derivatives that are not numbers, in the
    // order of the equations, compiled into as few programs as the budget
    // allows. Slot of each expression: below n*n an entry of dfdy, else
    // n*n + (i-1) for Yi'.
    struct TPart {
        TExprProgram Program;
        std::vector<std::uint16_t> Slots;
        std::size_t Cost = 0;
    };

    explicit TCompiledJacobian(int eqCount);
    bool Add(std::vector<TPart>& parts, const TExprNode* tree, std::uint16_t slot);
    // Computes the entries that read only parameters into values_.
    void UpdateParameterEntries();
    int EquationOfSlot(std::uint16_t slot) const;

    int eqCount_;
    // The entries at [0, n*n), then Y1'..Yn': the programs write theirs by
    // slot, the entries that are numbers stay as Compile put them.
    std::vector<double> values_;
    std::vector<TPart> parts_;
    // The entries that read no X and no Y, computed when a parameter changes;
    // the equation of the first that left the reals then, or 0.
    std::vector<TPart> parameterParts_;
    int parameterFault_ = 0;
};

// The same as TCompiledJacobian::Compile.
std::optional<TCompiledJacobian> CompileJacobian(const TDynSys& sys);

}  // namespace dovev
