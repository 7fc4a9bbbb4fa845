/*
 * Compiles a system's exact Jacobian, together with its right-hand sides, into expression programs
 * and evaluates them at points. DifferentiateSystem checks each equation into a tree and
 * differentiates it by every Y. Compile then sorts the entries three ways: one with a finite
 * constant value is written into values_ once; one that reads no X or Y goes to parameterParts_
 * and is recomputed only on SetParameter; every other entry, and each equation's value, goes to
 * parts_ and is run by Update at each point. Run copies the results out, and a fault comes back as
 * the 1-based number of the equation concerned.
 */
#include "solver/jacobian.h"

#include <algorithm>
#include <cmath>

#include "solver/derivative.h"
#include "sysdesc/exprprint.h"

namespace dovev {

namespace {

// An upper bound of both the steps and the registers TExprProgram spends on
// a tree: one of each for every node, and three more steps for an IF's jumps
// and moves; one more step ends the expression.
std::size_t ProgramCost(const TExprNode* node)
{
    if (!node)
        return 0;
    // An IF costs its own step plus three for its jumps and moves, hence 4.
    const bool isIf = node->Kind == TNodeKind::nkFunc && node->Func == TExprFunc::efIf;
    return (isIf ? 4 : 1) + ProgramCost(node->Arg1.get()) + ProgramCost(node->Arg2.get()) +
           ProgramCost(node->Arg3.get());
}

// Whether a tree reads X or one of Y1..Yn (table indices 1..n+1). One that
// reads only parameters and numbers keeps its value until a parameter
// changes, and is computed then rather than at every point.
bool ReadsState(const TExprNode* node, int n)
{
    if (!node)
        return false;
    // Index 1 is X and 2..n+1 are Y1..Yn, so any higher index does not count as state.
    if (node->Kind == TNodeKind::nkVar && node->Index <= n + 1)
        return true;
    return ReadsState(node->Arg1.get(), n) || ReadsState(node->Arg2.get(), n) ||
           ReadsState(node->Arg3.get(), n);
}

}  // namespace

const TExprNode* TSymbolicJacobian::Entry(int i, int j) const
{
    // Row-major: with EqCount 3, Entry(2, 1) is Entries[3].
    return Entries[static_cast<std::size_t>((i - 1) * EqCount + (j - 1))].get();
}

std::string TSymbolicJacobian::EntryText(int i, int j) const
{
    return ExprToCheckableText(Entry(i, j), StandardVarTable(EqCount));
}

std::optional<TSymbolicJacobian> DifferentiateSystem(const TDynSys& sys)
{
    const int n = sys.EqCount;
    if (n < 1 || n > MaxEquations)
        return std::nullopt;
    const TNameTable& vars = StandardVarTable(n);
    TSymbolicJacobian jac;
    jac.EqCount = n;
    for (int i = 1; i <= n; ++i) {
        // Equations are indexed from 1 in sys.Eq.
        TExprResult checked = CheckExpr(sys.Eq[i].view(), vars);
        if (checked.Code != ExprOk)
            return std::nullopt;
        jac.Rhs.push_back(std::move(checked.Tree));
    }
    for (const TExprTree& rhs : jac.Rhs)
        for (int j = 1; j <= n; ++j)
            jac.Entries.push_back(DiffExpr(rhs.get(), 1 + j));  // Yj is table index j+1
    return jac;
}

TCompiledJacobian::TCompiledJacobian(int eqCount)
    : eqCount_(eqCount), values_(static_cast<std::size_t>(eqCount * (eqCount + 1)), 0.0)
{}

bool TCompiledJacobian::Add(std::vector<TPart>& parts, const TExprNode* tree, std::uint16_t slot)
{
    // The extra 1 is the step that ends the expression, so a lone leaf costs 2.
    const std::size_t cost = ProgramCost(tree) + 1;
    if (cost > ProgramBudget)
        return false;
    // A tree that would push the last part past the budget opens a new part. It always fits there,
    // because its cost was already checked against the whole budget.
    if (parts.empty() || parts.back().Cost + cost > ProgramBudget)
        parts.push_back({TExprProgram(eqCount_), {}, 0});
    TPart& part = parts.back();
    part.Program.Add(tree);
    part.Slots.push_back(slot);
    part.Cost += cost;
    return true;
}

std::optional<TCompiledJacobian> TCompiledJacobian::Compile(const TDynSys& sys)
{
    const std::optional<TSymbolicJacobian> symbolic = DifferentiateSystem(sys);
    if (!symbolic)
        return std::nullopt;
    const int n = symbolic->EqCount;
    const auto entries = static_cast<std::size_t>(n * n);
    TCompiledJacobian jac(n);
    // Each equation's value goes before its derivatives: it is what decides
    // whether the point is inside the reals, and a fault in it is reported
    // before a fault in a derivative.
    for (int i = 1; i <= n; ++i) {
        if (!jac.Add(jac.parts_, symbolic->Rhs[static_cast<std::size_t>(i - 1)].get(),
                     static_cast<std::uint16_t>(entries + static_cast<std::size_t>(i - 1))))
            return std::nullopt;
        for (int j = 1; j <= n; ++j) {
            const auto slot = static_cast<std::size_t>((i - 1) * n + (j - 1));
            const TExprNode* entry = symbolic->Entries[slot].get();
            // An entry with a finite constant value is stored once and never compiled. Any other
            // entry becomes a program, in parts_ or parameterParts_.
            const double value = ConstantExprValue(entry);
            if (std::isfinite(value))
                jac.values_[slot] = value;
            else if (!jac.Add(ReadsState(entry, n) ? jac.parts_ : jac.parameterParts_, entry,
                              static_cast<std::uint16_t>(slot)))
                return std::nullopt;
        }
    }
    // Every program gets sys.C before UpdateParameterEntries, which reads them.
    for (std::vector<TPart>* parts : {&jac.parts_, &jac.parameterParts_})
        for (TPart& part : *parts)
            for (int c = 1; c <= MaxParams; ++c)
                part.Program.SetParameter(c, sys.C[c]);
    jac.UpdateParameterEntries();
    return jac;
}

void TCompiledJacobian::SetParameter(int index, double value)
{
    for (std::vector<TPart>* parts : {&parts_, &parameterParts_})
        for (TPart& part : *parts)
            part.Program.SetParameter(index, value);
    UpdateParameterEntries();
}

void TCompiledJacobian::UpdateParameterEntries()
{
    parameterFault_ = 0;
    // These programs read no X or Y, so zeros stand in for the state.
    const std::vector<double> unread(std::size_t(eqCount_), 0.0);
    for (TPart& part : parameterParts_)
        if (const int bad =
                part.Program.RunScattered(0, unread.data(), values_.data(), part.Slots.data());
            bad != 0) {
            // RunScattered returns a 1-based position within the part, and Slots maps it back to
            // its slot and so to its equation.
            parameterFault_ = EquationOfSlot(part.Slots[static_cast<std::size_t>(bad - 1)]);
            return;
        }
}

double TCompiledJacobian::Parameter(int index) const
{
    // All parts hold the same parameters. parts_ is never empty after Compile, since each
    // equation's value is added to it.
    return parts_.empty() ? 0 : parts_.front().Program.Parameter(index);
}

int TCompiledJacobian::EquationOfSlot(std::uint16_t slot) const
{
    const std::size_t entries = std::size_t(eqCount_) * std::size_t(eqCount_);
    // With n = 3, slot 5 gives 5/3 = 1, which is equation 2. Slot 10 gives 10 - 9 = 1, also
    // equation 2.
    return static_cast<int>(slot < entries ? slot / static_cast<std::size_t>(eqCount_)
                                           : slot - entries) +
           1;
}

int TCompiledJacobian::Update(double x, const double* y)
{
    for (TPart& part : parts_)
        if (const int bad = part.Program.RunScattered(x, y, values_.data(), part.Slots.data());
            bad != 0) {
            const int equation = EquationOfSlot(part.Slots[static_cast<std::size_t>(bad - 1)]);
            // A parameter fault found earlier may belong to a lower equation, and the lower number
            // wins.
            return parameterFault_ != 0 ? std::min(equation, parameterFault_) : equation;
        }
    return parameterFault_;
}

int TCompiledJacobian::Run(double x, const double* y, double* dfdy, double* f)
{
    if (const int bad = Update(x, y); bad != 0)
        return bad;
    const std::size_t entries = std::size_t(eqCount_) * std::size_t(eqCount_);
    // dfdy must hold n*n values and f must hold n.
    std::copy_n(values_.begin(), entries, dfdy);
    if (f)
        std::copy_n(values_.begin() + std::ptrdiff_t(entries), eqCount_, f);
    return 0;
}

int TCompiledJacobian::Run(double x, std::span<const double> y, std::span<double> dfdy)
{
    return Run(x, y.data(), dfdy.data());
}

std::optional<TCompiledJacobian> CompileJacobian(const TDynSys& sys)
{
    return TCompiledJacobian::Compile(sys);
}

}  // namespace dovev
