/*
 * Turns checked expression trees into one flat list of register steps and runs that list. Compile
 * and CompileExpr run the checker. TExprProgram::Add then emits each tree in post-order through
 * Emit, EmitIf and PushOp. Every intermediate value gets a fresh register after the fixed X, Y and
 * parameter registers, equal numbers share a register, and a single scEnd follows the last
 * expression. Execute copies x and y into the leading registers and steps through the list until
 * scEnd, mapping the first non-finite result of a checked step back to its expression through
 * codeEnds_. Run and RunScattered then copy each expression's result register out, while
 * parameters stay in their registers between runs.
 */
#include "solver/compiledsys.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "solver/evalrules.h"

namespace dovev {

namespace {

// Step codes. The operators and functions keep the checker's order so that
// a node maps onto its step by an offset.
enum TStepCode : std::uint8_t {
    // The thirteen operator codes come first (0..12), so scFuncFirst is 13.
    scOpFirst = 0,                 // + TExprOp
    scFuncFirst = scOpFirst + 13,  // + TExprFunc (efIf is never a step)
    // Fifteen function codes follow (13..27), so scNeg = 13 + 15 = 28, and scMove, scJump,
    // scJumpIfZero and scEnd take 29..32.
    scNeg = scFuncFirst + 15,
    scMove,
    scJump,        // to Dst
    scJumpIfZero,  // to Dst when register A holds 0
    scEnd,         // the last step of the program
    // d = (a op2 b) op1 c, then d = c op1 (a op2 b), for op1 and op2 each
    // one of + - / * (the checker's codes 0..3): one dispatch instead of two.
    scFusedFirst,
    // Thirty-two fused codes, 33..64: two shapes times four inner times four outer operators.
    scFusedLast = scFusedFirst + 31,
};

constexpr int ArithmeticOps = 4;  // eoAdd, eoSub, eoDiv, eoMul

// A range test, which relies on the arithmetic operators having the checker's codes 0..3.
constexpr bool IsArithmetic(TExprOp op)
{
    return static_cast<int>(op) < ArithmeticOps;
}

// Example: shape 1, inner 3, outer 0 gives 33 + 16 + 12 + 0 = 61. The DOVEV_FUSED cases in Execute
// are generated from the same three numbers, so each code decodes back without a table.
constexpr std::uint8_t FusedStep(int shape, int inner, int outer)
{
    return static_cast<std::uint8_t>(scFusedFirst + shape * 16 + inner * 4 + outer);
}

constexpr std::uint8_t OpStep(TExprOp op)
{
    return static_cast<std::uint8_t>(scOpFirst + static_cast<int>(op));
}
constexpr std::uint8_t FuncStep(TExprFunc func)
{
    return static_cast<std::uint8_t>(scFuncFirst + static_cast<int>(func));
}

// Register 0 is X and 1..eqCount are the Y's, so C1 sits right after them: with 3 equations C1 is
// register 4 and C30 is register 33.
constexpr int FirstParameterRegister(int eqCount)
{
    return 1 + eqCount;
}

}  // namespace

// All parameter registers exist from the start, so the first constant or intermediate register is
// 1 + eqCount + MaxParams. The end mark lets a program with no expression run straight to scEnd.
TExprProgram::TExprProgram(int eqCount) : eqCount_(std::clamp(eqCount, 0, MaxEquations))
{
    regs_.assign(static_cast<std::size_t>(1 + eqCount_ + MaxParams), 0.0);
    Push(scEnd, 0, 0);
}

void TExprProgram::SetParameter(int index, double value)
{
    // An index outside 1..MaxParams is ignored and leaves the flag unchanged.
    if (index < 1 || index > MaxParams)
        return;
    regs_[static_cast<std::size_t>(FirstParameterRegister(eqCount_) + index - 1)] = value;
    const auto first = regs_.begin() + FirstParameterRegister(eqCount_);
    // All parameter registers are retested on each call, so Execute can rely on this one flag
    // instead of testing the parameters on every run.
    parametersFinite_ =
        std::all_of(first, first + MaxParams, [](double c) { return std::isfinite(c); });
}

double TExprProgram::Parameter(int index) const
{
    // An index outside 1..MaxParams reads as 0.
    if (index < 1 || index > MaxParams)
        return 0;
    return regs_[static_cast<std::size_t>(FirstParameterRegister(eqCount_) + index - 1)];
}

std::uint16_t TExprProgram::NewRegister(double value)
{
    // Registers are only appended, never reused, so each node's value has a register of its own.
    regs_.push_back(value);
    return static_cast<std::uint16_t>(regs_.size() - 1);
}

std::uint16_t TExprProgram::Constant(double value)
{
    // Numbers are matched by bit pattern, so 0 and -0 get different registers while a repeated
    // value shares one; the search is linear over the numbers seen so far. No step writes a
    // constant register, so its value lasts across runs.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (const auto& [known, reg] : constants_)
        if (known == bits)
            return reg;
    const std::uint16_t reg = NewRegister(value);
    constants_.emplace_back(bits, reg);
    return reg;
}

std::size_t TExprProgram::Push(std::uint8_t code, std::uint16_t dst, std::uint16_t a,
                               std::uint16_t b)
{
    // C stays 0 except in fused steps; the returned index lets EmitIf patch a jump target later.
    code_.push_back({code, dst, a, b, 0});
    return code_.size() - 1;
}

// An arithmetic step on the value the step before has just computed is
// merged into it. That value is read nowhere else: every node's register is
// read once, by its parent.
void TExprProgram::PushOp(TExprOp op, std::uint16_t dst, std::uint16_t a, std::uint16_t b)
{
    // Only steps emitted since fuseFrom_ may be merged into. That excludes the last step of the
    // previous expression, whose register is that expression's result, and a step before a jump
    // target, which is reached from only one path.
    if (IsArithmetic(op) && code_.size() > fuseFrom_) {
        TInstr& last = code_.back();
        const int inner = last.Code - scOpFirst;
        // A merge needs the last step to be one of + - / * and exactly one operand of the new step
        // to be that step's result; shape 0 is when it is the left operand.
        if (last.Code >= scOpFirst && inner < ArithmeticOps && (last.Dst == a) != (last.Dst == b)) {
            const int shape = last.Dst == a ? 0 : 1;
            // Example: Y1*Y2+C1 first pushes t = Y1*Y2; the addition, with a = t, then becomes one
            // shape-0 step d = (Y1*Y2)+C1 with C holding C1's register, and t is allocated but
            // never written. For (Y1*Y2)+(Y3*Y4) only the second product merges, as shape 1.
            last = {FusedStep(shape, inner, static_cast<int>(op)), dst, last.A, last.B,
                    shape == 0 ? b : a};
            return;
        }
    }
    // Otherwise an ordinary step: a product followed by SIN and then an addition is not merged,
    // since SIN's step comes last.
    Push(OpStep(op), dst, a, b);
}

void TExprProgram::Add(const TExprNode* tree)
{
    // Each expression's code replaces the end mark, so all expressions run back to back and only
    // the last step of the whole program is scEnd.
    if (!code_.empty())
        code_.pop_back();  // the end mark, put back below
    // A new merge region for this expression.
    fuseFrom_ = code_.size();
    std::vector<std::uint16_t> inputs;
    results_.push_back(Emit(tree, inputs));
    // This is where the next expression's first step will go, so codeEnds_ gives both one past
    // this expression and the start of the next.
    codeEnds_.push_back(static_cast<std::uint32_t>(code_.size()));
    Push(scEnd, 0, 0);
    // Sorted and deduplicated, so a variable read several times is tested once.
    std::ranges::sort(inputs);
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    inputs_.push_back(std::move(inputs));
}

std::uint16_t TExprProgram::Emit(const TExprNode* node, std::vector<std::uint16_t>& inputs)
{
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        // A number emits no step; its register is filled once, here.
        return Constant(node->Value);
    case TNodeKind::nkVar: {
        // Table index k maps to register k-1, with X at 0. A variable emits no step and is read
        // straight from its register.
        const auto reg = static_cast<std::uint16_t>(node->Index - 1);
        inputs.push_back(reg);
        return reg;
    }
    case TNodeKind::nkNeg: {
        const std::uint16_t a = Emit(node->Arg1.get(), inputs);
        const std::uint16_t dst = NewRegister();
        Push(scNeg, dst, a);
        return dst;
    }
    case TNodeKind::nkBinOp: {
        // Children come first, left before right, so each operand register is written before the
        // step that reads it.
        const std::uint16_t a = Emit(node->Arg1.get(), inputs);
        const std::uint16_t b = Emit(node->Arg2.get(), inputs);
        const std::uint16_t dst = NewRegister();
        PushOp(node->Op, dst, a, b);
        return dst;
    }
    case TNodeKind::nkFunc:
        break;
    }
    if (node->Func == TExprFunc::efIf)
        return EmitIf(node, inputs);
    const std::uint16_t a = Emit(node->Arg1.get(), inputs);
    // HYPOT is the only function here with two operands; the others get register 0 as an unused B.
    const std::uint16_t b = node->Func == TExprFunc::efHypot ? Emit(node->Arg2.get(), inputs) : 0;
    const std::uint16_t dst = NewRegister();
    Push(FuncStep(node->Func), dst, a, b);
    return dst;
}

// cond; JumpIfZero -> else; then; Move; Jump -> end; else: ...; Move; end:
std::uint16_t TExprProgram::EmitIf(const TExprNode* node, std::vector<std::uint16_t>& inputs)
{
    // The condition is always computed, and both branches write the same dst through a Move, so
    // the parent reads one register whichever path ran. The variables of both branches go into
    // inputs, so a non-finite input counts even when only the branch not taken reads it.
    const std::uint16_t cond = Emit(node->Arg1.get(), inputs);
    const std::uint16_t dst = NewRegister();
    const std::size_t toElse = Push(scJumpIfZero, 0, cond);
    // Emit runs as an argument, before Push, so the then-branch steps come before this Move.
    Push(scMove, dst, Emit(node->Arg2.get(), inputs));
    const std::size_t toEnd = Push(scJump, 0, 0);
    // The else branch starts at the next step pushed.
    code_[toElse].Dst = static_cast<std::uint16_t>(code_.size());
    // A step at a jump target may not merge into the step before it.
    fuseFrom_ = code_.size();
    Push(scMove, dst, Emit(node->Arg3.get(), inputs));
    // The jump after the then-branch lands just past the else Move.
    code_[toEnd].Dst = static_cast<std::uint16_t>(code_.size());
    fuseFrom_ = code_.size();
    return dst;
}

int TExprProgram::FirstBadInput() const
{
    // Called only when some input is non-finite. Expressions are scanned in order, so the
    // lowest-numbered one that reads a bad input is reported.
    for (std::size_t k = 0; k < inputs_.size(); ++k)
        for (const std::uint16_t reg : inputs_[k])
            if (!std::isfinite(regs_[reg]))
                return static_cast<int>(k) + 1;
    return 0;
}

int TExprProgram::ExpressionOfStep(std::size_t step) const
{
    // Example: with codeEnds_ = {5, 9}, step 4 gives expression 1 and step 5, the first step of
    // the second expression, gives 2.
    const auto it = std::ranges::upper_bound(codeEnds_, static_cast<std::uint32_t>(step));
    return static_cast<int>(it - codeEnds_.begin()) + 1;
}

int TExprProgram::Run(double x, const double* y, double* out)
{
    // On a nonzero result nothing is written to out.
    if (const int bad = Execute(x, y); bad != 0)
        return bad;
    const double* r = regs_.data();
    for (std::size_t k = 0, count = results_.size(); k < count; ++k)
        out[k] = r[results_[k]];
    return 0;
}

int TExprProgram::RunScattered(double x, const double* y, double* out, const std::uint16_t* slots)
{
    if (const int bad = Execute(x, y); bad != 0)
        return bad;
    const double* r = regs_.data();
    for (std::size_t k = 0, count = results_.size(); k < count; ++k)
        out[slots[k]] = r[results_[k]];
    return 0;
}

int TExprProgram::Execute(double x, const double* y)
{
    double* r = regs_.data();
    // Registers 0..eqCount are overwritten on each run; parameters and constants keep their
    // values.
    r[0] = x;
    bool inputsFinite = parametersFinite_ && std::isfinite(x);
    for (int i = 0; i < eqCount_; ++i) {
        r[1 + i] = y[i];
        inputsFinite &= std::isfinite(y[i]);
    }
    // The per-expression scan runs only when some input is non-finite. The steps still run, so a
    // fault in an earlier expression can still be reported first.
    const int badInput = inputsFinite ? 0 : FirstBadInput();

    // The steps that may turn finite operands into a value outside the reals
    // are checked; the others (comparisons, SIN, ATAN, ...) cannot.
#define DOVEV_CHECKED(value)                                                                       \
    {                                                                                              \
        const double v = (value);                                                                  \
        r[s->Dst] = v;                                                                             \
        if (!std::isfinite(v)) [[unlikely]]                                                        \
            goto fault;                                                                            \
        ++s;                                                                                       \
        continue;                                                                                  \
    }
#define DOVEV_PLAIN(value)                                                                         \
    {                                                                                              \
        r[s->Dst] = (value);                                                                       \
        ++s;                                                                                       \
        continue;                                                                                  \
    }
    // s walks code_; the loop ends only at scEnd or by a jump to fault.
    const TInstr* s = code_.data();
    for (;;) {
        switch (s->Code) {
        case OpStep(TExprOp::eoAdd):
            DOVEV_CHECKED(ApplyOp(TExprOp::eoAdd, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoSub):
            DOVEV_CHECKED(ApplyOp(TExprOp::eoSub, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoMul):
            DOVEV_CHECKED(ApplyOp(TExprOp::eoMul, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoDiv):
            DOVEV_CHECKED(ApplyOp(TExprOp::eoDiv, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoPow):
            DOVEV_CHECKED(ApplyOp(TExprOp::eoPow, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoOr):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoOr, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoAnd):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoAnd, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoLess):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoLess, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoLessEq):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoLessEq, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoGreater):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoGreater, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoGreaterEq):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoGreaterEq, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoEqual):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoEqual, r[s->A], r[s->B]))
        case OpStep(TExprOp::eoNotEqual):
            DOVEV_PLAIN(ApplyOp(TExprOp::eoNotEqual, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efSin):
            DOVEV_PLAIN(ApplyFunc(TExprFunc::efSin, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efCos):
            DOVEV_PLAIN(ApplyFunc(TExprFunc::efCos, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efExp):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efExp, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efLn):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efLn, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efSqrt):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efSqrt, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efAbs):
            DOVEV_PLAIN(ApplyFunc(TExprFunc::efAbs, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efAtan):
            DOVEV_PLAIN(ApplyFunc(TExprFunc::efAtan, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efSh):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efSh, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efCh):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efCh, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efTh):
            DOVEV_PLAIN(ApplyFunc(TExprFunc::efTh, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efTg):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efTg, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efHypot):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efHypot, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efSqr):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efSqr, r[s->A], r[s->B]))
        case FuncStep(TExprFunc::efLg):
            DOVEV_CHECKED(ApplyFunc(TExprFunc::efLg, r[s->A], r[s->B]))
        case scNeg:
            DOVEV_PLAIN(-r[s->A])
        case scMove:
            DOVEV_PLAIN(r[s->A])
        case scJump:
            s = code_.data() + s->Dst;
            continue;
        case scJumpIfZero:
            // Any value other than exactly 0, NaN included, takes the then-branch, as MakeIf does
            // when it folds a number condition.
            s = r[s->A] == 0 ? code_.data() + s->Dst : s + 1;
            continue;
// For shape 0 an infinite t always leaves v non-finite in floating point, so only the shape-1
// division needs t tested on its own.
#define DOVEV_FUSED(shape, inner, outer)                                                           \
    case FusedStep(shape, inner, outer): {                                                         \
        const double t = ApplyOp(static_cast<TExprOp>(inner), r[s->A], r[s->B]);                   \
        const double v = shape == 0 ? ApplyOp(static_cast<TExprOp>(outer), t, r[s->C])             \
                                    : ApplyOp(static_cast<TExprOp>(outer), r[s->C], t);            \
        r[s->Dst] = v;                                                                             \
        /* an infinite t is lost only in c / t (as 0) */                                           \
        if (!(std::isfinite(v) && (shape == 0 || outer != 2 || std::isfinite(t)))) [[unlikely]]    \
            goto fault;                                                                            \
        ++s;                                                                                       \
        continue;                                                                                  \
    }
#define DOVEV_FUSED_ROW(shape, inner)                                                              \
    DOVEV_FUSED(shape, inner, 0)                                                                   \
    DOVEV_FUSED(shape, inner, 1) DOVEV_FUSED(shape, inner, 2) DOVEV_FUSED(shape, inner, 3)
            DOVEV_FUSED_ROW(0, 0)
            DOVEV_FUSED_ROW(0, 1)
            DOVEV_FUSED_ROW(0, 2)
            DOVEV_FUSED_ROW(0, 3)
            DOVEV_FUSED_ROW(1, 0)
            DOVEV_FUSED_ROW(1, 1)
            DOVEV_FUSED_ROW(1, 2)
            DOVEV_FUSED_ROW(1, 3)
#undef DOVEV_FUSED_ROW
#undef DOVEV_FUSED
        case scEnd:
            // This break leaves only the switch; the break after it leaves the loop.
            break;
        default:
            // Codes come only from Push and PushOp, which produce exactly the cases above.
            __builtin_unreachable();
        }
        break;
    }
#undef DOVEV_CHECKED
#undef DOVEV_PLAIN
    // No step faulted, so the result is the first expression that reads a non-finite input, or 0.
    return badInput;
fault:
    const int bad = ExpressionOfStep(static_cast<std::size_t>(s - code_.data()));
    // Example: expression 2 divides by zero while a NaN Y is read only by expression 3, so bad =
    // 2, badInput = 3, and 2 is returned.
    return badInput != 0 ? std::min(badInput, bad) : bad;
}

std::optional<TCompiledSystem> TCompiledSystem::Compile(const TDynSys& sys)
{
    const int n = sys.EqCount;
    // Zero equations, or more than MaxEquations, compile to nothing.
    if (n < 1 || n > MaxEquations)
        return std::nullopt;
    const TNameTable& vars = StandardVarTable(n);
    TExprProgram program(n);
    for (int i = 1; i <= n; ++i) {
        // Each equation is checked against the table of exactly n Y variables; Eq and C are
        // indexed from 1.
        const TExprResult checked = CheckExpr(sys.Eq[i].view(), vars);
        if (checked.Code != ExprOk)
            return std::nullopt;
        program.Add(checked.Tree.get());
    }
    // Parameter values are copied now; later changes to sys.C reach the program only through
    // SetParameter.
    for (int i = 1; i <= MaxParams; ++i)
        program.SetParameter(i, sys.C[i]);
    return TCompiledSystem(std::move(program));
}

int TCompiledSystem::Evaluate(double x, std::span<const double> y, std::span<double> dy)
{
    return program_.Run(x, y.data(), dy.data());
}

std::optional<double> TCompiledExpr::Evaluate(double x, std::span<const double> y)
{
    if (y.size() < static_cast<std::size_t>(program_.EqCount()))
        return std::nullopt;  // a point of another system: nothing to read Yn from
    double value = 0;
    // The one expression's result goes into value.
    if (program_.Run(x, y.data(), &value) != 0)
        return std::nullopt;
    return value;
}

TExprCompileResult CompileExpr(std::string_view text, const TDynSys& sys)
{
    // An EqCount outside 0..MaxEquations is clamped rather than rejected.
    const int n = std::clamp(int(sys.EqCount), 0, MaxEquations);
    TExprResult checked = CheckExpr(text, StandardVarTable(n));
    TExprCompileResult result;
    // These are copied before the test, so a failed check still reports its code and position.
    result.Code = checked.Code;
    result.Position = checked.Position;
    if (checked.Code != ExprOk)
        return result;
    TExprProgram program(n);
    program.Add(checked.Tree.get());
    for (int i = 1; i <= MaxParams; ++i)
        program.SetParameter(i, sys.C[i]);
    result.Expr.emplace(std::move(program));
    return result;
}

}  // namespace dovev
