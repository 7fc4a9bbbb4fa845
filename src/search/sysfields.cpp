#include "search/sysfields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr int XIndex = 1;
constexpr int FirstYIndex = 2;
// In the wide table X, Y1..Y25, C1..C30 the parameters follow Y25.
constexpr int FirstWideCIndex = FirstYIndex + MaxEquations;

// Degrees are counted in 64 bits and held at the 32-bit maximum, so that a
// tower such as (Y1^99999)^99999 stays a large degree instead of wrapping.
int ClampDegree(std::int64_t degree)
{
    return static_cast<int>(
        std::min<std::int64_t>(degree, std::numeric_limits<std::int32_t>::max()));
}

bool RefersToRange(const TExprNode* node, int lo, int hi)
{
    const TIndexSet used = UsedIndices(node);
    for (int i = std::max(lo, 0); i <= hi && i < static_cast<int>(used.size()); ++i)
        if (used[static_cast<std::size_t>(i)])
            return true;
    return false;
}

int BinOpDegree(const TExprNode* node, int lo, int hi)
{
    const int d = PolyDegree(node->Left(), lo, hi);
    const int c = PolyDegree(node->Right(), lo, hi);
    if (d < 0 || c < 0)
        return -1;
    switch (node->Op) {
    case TExprOp::eoMul:
        return ClampDegree(std::int64_t(d) + c);
    case TExprOp::eoDiv:
        return c == 0 ? d : -1;
    case TExprOp::eoPow: {
        std::int32_t power = 0;
        if (!IsIntConst(node->Right(), power))
            return -1;
        return ClampDegree(std::int64_t(d) * power);
    }
    default:  // + - ! & and the comparisons
        return std::max(d, c);
    }
}

int FuncDegree(const TExprNode* node, int lo, int hi)
{
    if (node->Func == TExprFunc::efIf) {
        const int condition = PolyDegree(node->Arg1.get(), lo, hi);
        const int then = PolyDegree(node->Arg2.get(), lo, hi);
        const int otherwise = PolyDegree(node->Arg3.get(), lo, hi);
        if ((condition != 0 && condition != 1) || then < 0 || otherwise < 0)
            return -1;
        return std::max(then, otherwise);
    }
    if (node->Func == TExprFunc::efAbs)
        return PolyDegree(node->Arg1.get(), lo, hi);
    return RefersToRange(node, lo, hi) ? -1 : 0;
}

// The scan of fields 9 and 10 over the trees of the right-hand sides;
// `treeOf(i)` gives right-hand side i parsed with Y1..Yn, or none when it
// does not parse. The first syntax error ends the scan.
template <typename TreeOf>
TPolyScan ScanPolynomial(int eqCount, TreeOf&& treeOf)
{
    TPolyScan scan;
    for (int i = 1;; ++i) {
        const TExprNode* tree = treeOf(i);
        if (tree) {
            const int degree = PolyDegree(tree, FirstYIndex, eqCount + 1);
            if (degree == -1)
                scan.IsPoly = false;
            else
                scan.MaxDegree = std::max(scan.MaxDegree, degree);
        }
        if (!tree || !scan.IsPoly || i >= eqCount)
            break;
    }
    return scan;
}

}  // namespace

TIndexSet UsedIndices(const TExprNode* node)
{
    TIndexSet used;
    if (!node)
        return used;
    if (node->Kind == TNodeKind::nkVar)
        used.set(node->Index);
    used |= UsedIndices(node->Arg1.get());
    used |= UsedIndices(node->Arg2.get());
    used |= UsedIndices(node->Arg3.get());
    return used;
}

bool IsIntConst(const TExprNode* node, std::int32_t& value)
{
    if (!node || node->Kind != TNodeKind::nkNumber)
        return false;
    const double v = node->Value;
    constexpr double Limit = 2147483647.0;
    if (!(v >= -Limit && v <= Limit) || std::fabs(v - std::trunc(v)) >= 1E-10)
        return false;
    value = static_cast<std::int32_t>(std::lround(v));
    return true;
}

int PolyDegree(const TExprNode* node, int lo, int hi)
{
    if (!node)
        return -1;
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        return 0;
    case TNodeKind::nkVar:
        return node->Index >= lo && node->Index <= hi ? 1 : 0;
    case TNodeKind::nkNeg:
        return PolyDegree(node->Arg1.get(), lo, hi);
    case TNodeKind::nkBinOp:
        return BinOpDegree(node, lo, hi);
    case TNodeKind::nkFunc:
        return FuncDegree(node, lo, hi);
    }
    return -1;
}

bool IsSingleHigherOrder(const TDynSys& sys)
{
    if (sys.EqCount <= 1)
        return false;
    for (int i = 1; i < sys.EqCount; ++i)
        if (UpStr(TrimStr(sys.Eq[static_cast<std::size_t>(i)])) != "Y" + IntStr(i + 1))
            return false;
    return true;
}

int CountUsedParams(const TDynSys& sys)
{
    const TNameTable& wide = StandardVarTable(MaxEquations);
    int count = 0;
    for (int k = 1; k <= MaxParams; ++k) {
        const std::string name = "C" + IntStr(k);
        bool used = false;
        for (int j = 1; !used; ++j) {
            TExprResult parsed = CheckExpr(sys.Eq[static_cast<std::size_t>(j)], wide);
            used = parsed.Code == ExprOk && ExprUsesName(parsed.Tree.get(), name, wide);
            FreeExprTree(parsed.Tree);
            if (j >= sys.EqCount)
                break;
        }
        if (used)
            ++count;
    }
    return count;
}

TPolyScan PolyScan(const TDynSys& sys)
{
    const TNameTable& vars = StandardVarTable(sys.EqCount);
    TExprTree current;
    return ScanPolynomial(sys.EqCount, [&](int i) -> const TExprNode* {
        current = CheckExpr(sys.Eq[static_cast<std::size_t>(i)], vars).Tree;
        return current.get();
    });
}

// A right-hand side parsed with the wide table parses with the table of the
// system's own order exactly when it names no Y beyond that order: the tables
// differ in nothing else, and X and Y1..Yn sit at the same positions in both.
const TSysFacts::TEqParse& TSysFacts::Eq(int i)
{
    const auto slot = static_cast<std::size_t>(i - 1);
    TEqParse& eq = eqs_[slot];
    if (parsed_[slot])
        return eq;
    parsed_.set(slot);
    if (trees_ && trees_->Kept && trees_->Eq[slot]) {
        // Parsed by the reader with the system's own table: the parameters sit
        // right after Y<EqCount> there, and are moved to their wide places.
        eq.Tree = trees_->Eq[slot].get();
        const TIndexSet own = UsedIndices(eq.Tree);
        const std::size_t firstOwnC = FirstYIndex + sys_.EqCount;
        for (std::size_t p = 0; p < own.size(); ++p)
            if (own[p])
                eq.Used.set(p < firstOwnC ? p : p + (MaxEquations - sys_.EqCount));
        eq.ParsesInOrder = true;
        return eq;
    }
    eq.Owned = CheckExpr(sys_.Eq[static_cast<std::size_t>(i)], StandardVarTable(MaxEquations)).Tree;
    eq.Tree = eq.Owned.get();
    if (!eq.Tree)
        return eq;
    eq.Used = UsedIndices(eq.Tree);
    eq.ParsesInOrder = true;
    for (int y = sys_.EqCount + 1; y <= MaxEquations; ++y)
        if (eq.Used[static_cast<std::size_t>(FirstYIndex + y - 1)])
            eq.ParsesInOrder = false;
    return eq;
}

bool TSysFacts::Autonomous()
{
    if (!autonomous_) {
        autonomous_ = true;
        for (int i = 1; i <= sys_.EqCount && *autonomous_; ++i) {
            const TEqParse& eq = Eq(i);
            if (eq.ParsesInOrder && eq.Used[XIndex])
                autonomous_ = false;
        }
    }
    return *autonomous_;
}

int TSysFacts::UsedParams()
{
    if (!usedParams_) {
        TIndexSet used;
        for (int i = 1; i <= std::max<int>(1, sys_.EqCount); ++i)
            if (Eq(i).Tree)
                used |= Eq(i).Used;
        int count = 0;
        for (int k = 0; k < MaxParams; ++k)
            count += used[static_cast<std::size_t>(FirstWideCIndex + k)] ? 1 : 0;
        usedParams_ = count;
    }
    return *usedParams_;
}

TPolyScan TSysFacts::Poly()
{
    if (!poly_)
        poly_ = ScanPolynomial(sys_.EqCount, [this](int i) -> const TExprNode* {
            const TEqParse& eq = Eq(i);
            return eq.ParsesInOrder ? eq.Tree : nullptr;
        });
    return *poly_;
}

}  // namespace dovev
