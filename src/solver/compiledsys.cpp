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
    scOpFirst = 0,                 // + TExprOp
    scFuncFirst = scOpFirst + 13,  // + TExprFunc (efIf is never a step)
    scNeg = scFuncFirst + 15,
    scMove,
    scJump,        // to Dst
    scJumpIfZero,  // to Dst when register A holds 0
};

constexpr std::uint8_t OpStep(TExprOp op)
{
    return static_cast<std::uint8_t>(scOpFirst + static_cast<int>(op));
}
constexpr std::uint8_t FuncStep(TExprFunc func)
{
    return static_cast<std::uint8_t>(scFuncFirst + static_cast<int>(func));
}

constexpr int FirstParameterRegister(int eqCount)
{
    return 1 + eqCount;
}

}  // namespace

TExprProgram::TExprProgram(int eqCount) : eqCount_(std::clamp(eqCount, 0, MaxEquations))
{
    regs_.assign(static_cast<std::size_t>(1 + eqCount_ + MaxParams), 0.0);
}

void TExprProgram::SetParameter(int index, double value)
{
    if (index < 1 || index > MaxParams)
        return;
    regs_[static_cast<std::size_t>(FirstParameterRegister(eqCount_) + index - 1)] = value;
    const auto first = regs_.begin() + FirstParameterRegister(eqCount_);
    parametersFinite_ =
        std::all_of(first, first + MaxParams, [](double c) { return std::isfinite(c); });
}

double TExprProgram::Parameter(int index) const
{
    if (index < 1 || index > MaxParams)
        return 0;
    return regs_[static_cast<std::size_t>(FirstParameterRegister(eqCount_) + index - 1)];
}

std::uint16_t TExprProgram::NewRegister(double value)
{
    regs_.push_back(value);
    return static_cast<std::uint16_t>(regs_.size() - 1);
}

std::uint16_t TExprProgram::Constant(double value)
{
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
    code_.push_back({code, dst, a, b});
    return code_.size() - 1;
}

void TExprProgram::Add(const TExprNode* tree)
{
    std::vector<std::uint16_t> inputs;
    results_.push_back(Emit(tree, inputs));
    codeEnds_.push_back(static_cast<std::uint32_t>(code_.size()));
    std::ranges::sort(inputs);
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    inputs_.push_back(std::move(inputs));
}

std::uint16_t TExprProgram::Emit(const TExprNode* node, std::vector<std::uint16_t>& inputs)
{
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        return Constant(node->Value);
    case TNodeKind::nkVar: {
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
        const std::uint16_t a = Emit(node->Arg1.get(), inputs);
        const std::uint16_t b = Emit(node->Arg2.get(), inputs);
        const std::uint16_t dst = NewRegister();
        Push(OpStep(node->Op), dst, a, b);
        return dst;
    }
    case TNodeKind::nkFunc:
        break;
    }
    if (node->Func == TExprFunc::efIf)
        return EmitIf(node, inputs);
    const std::uint16_t a = Emit(node->Arg1.get(), inputs);
    const std::uint16_t b = node->Func == TExprFunc::efHypot ? Emit(node->Arg2.get(), inputs) : 0;
    const std::uint16_t dst = NewRegister();
    Push(FuncStep(node->Func), dst, a, b);
    return dst;
}

// cond; JumpIfZero -> else; then; Move; Jump -> end; else: ...; Move; end:
std::uint16_t TExprProgram::EmitIf(const TExprNode* node, std::vector<std::uint16_t>& inputs)
{
    const std::uint16_t cond = Emit(node->Arg1.get(), inputs);
    const std::uint16_t dst = NewRegister();
    const std::size_t toElse = Push(scJumpIfZero, 0, cond);
    Push(scMove, dst, Emit(node->Arg2.get(), inputs));
    const std::size_t toEnd = Push(scJump, 0, 0);
    code_[toElse].Dst = static_cast<std::uint16_t>(code_.size());
    Push(scMove, dst, Emit(node->Arg3.get(), inputs));
    code_[toEnd].Dst = static_cast<std::uint16_t>(code_.size());
    return dst;
}

int TExprProgram::FirstBadInput() const
{
    for (std::size_t k = 0; k < inputs_.size(); ++k)
        for (const std::uint16_t reg : inputs_[k])
            if (!std::isfinite(regs_[reg]))
                return static_cast<int>(k) + 1;
    return 0;
}

int TExprProgram::ExpressionOfStep(std::size_t step) const
{
    const auto it = std::ranges::upper_bound(codeEnds_, static_cast<std::uint32_t>(step));
    return static_cast<int>(it - codeEnds_.begin()) + 1;
}

int TExprProgram::Run(double x, const double* y, double* out)
{
    double* r = regs_.data();
    r[0] = x;
    bool inputsFinite = parametersFinite_ && std::isfinite(x);
    for (int i = 0; i < eqCount_; ++i) {
        r[1 + i] = y[i];
        inputsFinite = inputsFinite && std::isfinite(y[i]);
    }
    const int badInput = inputsFinite ? 0 : FirstBadInput();

    const TInstr* code = code_.data();
    const std::size_t size = code_.size();
    std::size_t pc = 0;
    // The steps that may turn finite operands into a value outside the reals
    // are checked; the others (comparisons, SIN, ATAN, ...) cannot.
    auto checked = [&](double value) {
        r[code[pc].Dst] = value;
        return std::isfinite(value);
    };
    for (; pc < size; ++pc) {
        const TInstr& s = code[pc];
        const double a = r[s.A];
        const double b = r[s.B];
        bool ok = true;
        switch (s.Code) {
        case scOpFirst + int(TExprOp::eoAdd):
            ok = checked(a + b);
            break;
        case scOpFirst + int(TExprOp::eoSub):
            ok = checked(a - b);
            break;
        case scOpFirst + int(TExprOp::eoMul):
            ok = checked(a * b);
            break;
        case scOpFirst + int(TExprOp::eoDiv):
            ok = checked(a / b);
            break;
        case scOpFirst + int(TExprOp::eoPow):
            ok = checked(ApplyOp(TExprOp::eoPow, a, b));
            break;
        case scOpFirst + int(TExprOp::eoOr):
        case scOpFirst + int(TExprOp::eoAnd):
        case scOpFirst + int(TExprOp::eoLess):
        case scOpFirst + int(TExprOp::eoLessEq):
        case scOpFirst + int(TExprOp::eoGreater):
        case scOpFirst + int(TExprOp::eoGreaterEq):
        case scOpFirst + int(TExprOp::eoEqual):
        case scOpFirst + int(TExprOp::eoNotEqual):
            r[s.Dst] = ApplyOp(static_cast<TExprOp>(s.Code - scOpFirst), a, b);
            break;
        case scFuncFirst + int(TExprFunc::efSin):
        case scFuncFirst + int(TExprFunc::efCos):
        case scFuncFirst + int(TExprFunc::efAbs):
        case scFuncFirst + int(TExprFunc::efAtan):
        case scFuncFirst + int(TExprFunc::efTh):
            r[s.Dst] = ApplyFunc(static_cast<TExprFunc>(s.Code - scFuncFirst), a);
            break;
        case scFuncFirst + int(TExprFunc::efSqr):
            ok = checked(a * a);
            break;
        case scFuncFirst + int(TExprFunc::efExp):
        case scFuncFirst + int(TExprFunc::efLn):
        case scFuncFirst + int(TExprFunc::efSqrt):
        case scFuncFirst + int(TExprFunc::efSh):
        case scFuncFirst + int(TExprFunc::efCh):
        case scFuncFirst + int(TExprFunc::efTg):
        case scFuncFirst + int(TExprFunc::efHypot):
        case scFuncFirst + int(TExprFunc::efLg):
            ok = checked(ApplyFunc(static_cast<TExprFunc>(s.Code - scFuncFirst), a, b));
            break;
        case scNeg:
            r[s.Dst] = -a;
            break;
        case scMove:
            r[s.Dst] = a;
            break;
        case scJump:
            pc = std::size_t(s.Dst) - 1;
            break;
        case scJumpIfZero:
            if (a == 0)
                pc = std::size_t(s.Dst) - 1;
            break;
        default:
            break;
        }
        if (!ok) [[unlikely]] {
            const int bad = ExpressionOfStep(pc);
            return badInput != 0 ? std::min(badInput, bad) : bad;
        }
    }
    if (badInput != 0)
        return badInput;
    const std::size_t count = results_.size();
    for (std::size_t k = 0; k < count; ++k)
        out[k] = r[results_[k]];
    return 0;
}

std::optional<TCompiledSystem> TCompiledSystem::Compile(const TDynSys& sys)
{
    const int n = sys.EqCount;
    if (n < 1 || n > MaxEquations)
        return std::nullopt;
    const TNameTable& vars = StandardVarTable(n);
    TExprProgram program(n);
    for (int i = 1; i <= n; ++i) {
        const TExprResult checked = CheckExpr(sys.Eq[i].view(), vars);
        if (checked.Code != ExprOk)
            return std::nullopt;
        program.Add(checked.Tree.get());
    }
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
    double value = 0;
    if (program_.Run(x, y.data(), &value) != 0)
        return std::nullopt;
    return value;
}

TExprCompileResult CompileExpr(std::string_view text, const TDynSys& sys)
{
    const int n = std::clamp(int(sys.EqCount), 0, MaxEquations);
    TExprResult checked = CheckExpr(text, StandardVarTable(n));
    TExprCompileResult result;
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
