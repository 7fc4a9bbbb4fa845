#pragma once
// Right-hand sides compiled once into a flat program of three-address steps
// over one array of registers, so that an integration step neither parses
// text nor walks a tree. Register k-1 holds the variable of table index k
// (X, Y1..Yn, C1..C30); numbers and intermediate values follow.
//
// A value that leaves the reals (division by zero, LN of a negative number,
// an overflow ...) stops the evaluation, and the expression it happened in is
// reported. "IF" computes only the branch it chooses, so IF(X>0, LN(X), 0)
// is fine at X = 0; "&" and "!" compute both operands.
//
// A compiled object keeps scratch registers: use one per thread (copies are
// independent).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"

namespace dovev {

// One step of a program; the operands are register numbers, or for the jumps
// the step to go on with (in Dst). C is the third operand of the steps that
// do two of + - * / at once.
struct TInstr {
    std::uint8_t Code;
    std::uint16_t Dst, A, B, C;
};

// Several expressions over the same registers, computed in one pass.
class TExprProgram {
public:
    // `eqCount` Y variables (0..25); the parameters start as 0.
    explicit TExprProgram(int eqCount);

    // Appends the code of one more expression (a tree the checker built with
    // MakeVarTable(eqCount)); its result is expression number Count().
    void Add(const TExprNode* tree);
    int Count() const { return static_cast<int>(results_.size()); }
    int EqCount() const { return eqCount_; }

    void SetParameter(int index, double value);  // C1..C30: index 1..30
    double Parameter(int index) const;

    // out[k] := expression k+1 at (x, y[0..EqCount-1]). Returns 0, or the
    // 1-based number of the first expression whose value left the reals (the
    // outputs are then incomplete).
    int Run(double x, const double* y, double* out);
    // The same with out[slots[k]] := expression k+1.
    int RunScattered(double x, const double* y, double* out, const std::uint16_t* slots);

    std::size_t StepCount() const { return code_.size(); }

private:
    int eqCount_;
    std::vector<TInstr> code_;
    std::vector<double> regs_;
    std::vector<std::pair<std::uint64_t, std::uint16_t>> constants_;  // bits of a number, register
    bool parametersFinite_ = true;
    std::vector<std::uint16_t> results_;   // register of each expression's value
    std::vector<std::uint32_t> codeEnds_;  // one past the last step of each expression
    // The variables (X, Y, C) each expression reads: an input that is not
    // finite stops the first expression that reads it.
    std::vector<std::vector<std::uint16_t>> inputs_;

    std::uint16_t NewRegister(double value = 0);
    std::uint16_t Constant(double value);
    std::uint16_t Emit(const TExprNode* node, std::vector<std::uint16_t>& inputs);
    std::uint16_t EmitIf(const TExprNode* node, std::vector<std::uint16_t>& inputs);
    std::size_t Push(std::uint8_t code, std::uint16_t dst, std::uint16_t a, std::uint16_t b = 0);
    void PushOp(TExprOp op, std::uint16_t dst, std::uint16_t a, std::uint16_t b);
    std::size_t fuseFrom_ = 0;  // the first step a new step may be merged into
    int FirstBadInput() const;
    int Execute(double x, const double* y);  // 0, or as Run; the values are in the registers
    int ExpressionOfStep(std::size_t step) const;
};

// The right-hand sides Y1' .. Yn' of a system.
class TCompiledSystem {
public:
    // Empty when an equation does not pass the checker with the system's own
    // variable table (a system that CheckDynSys accepts always compiles).
    // The parameter values are those of sys.C at this moment.
    static std::optional<TCompiledSystem> Compile(const TDynSys& sys);

    int EqCount() const { return program_.EqCount(); }
    void SetParameter(int index, double value) { program_.SetParameter(index, value); }

    // dy := Y' at (x, y). Returns 0, or the 1-based number of the first
    // equation whose value left the reals.
    int Evaluate(double x, const double* y, double* dy) { return program_.Run(x, y, dy); }
    int Evaluate(double x, std::span<const double> y, std::span<double> dy);

    const TExprProgram& Program() const { return program_; }

private:
    explicit TCompiledSystem(TExprProgram program) : program_(std::move(program)) {}
    TExprProgram program_;
};

// One expression over X, Y1..Yn, C1..C30, such as an axis of a graph.
class TCompiledExpr {
public:
    explicit TCompiledExpr(TExprProgram program) : program_(std::move(program)) {}
    void SetParameter(int index, double value) { program_.SetParameter(index, value); }
    // Empty when the value leaves the reals, or when y holds fewer values than
    // the system has equations.
    std::optional<double> Evaluate(double x, std::span<const double> y);

private:
    TExprProgram program_;
};

struct TExprCompileResult {
    std::optional<TCompiledExpr> Expr;  // empty when Code != 0
    std::int16_t Code = ExprOk;         // the checker's error code and position
    std::int16_t Position = 0;
};

// Checks `text` with MakeVarTable(sys.EqCount) and compiles it with the
// parameter values of `sys`.
TExprCompileResult CompileExpr(std::string_view text, const TDynSys& sys);

}  // namespace dovev
