/*
 * Builds the symbolic derivative of a checked expression tree with respect to one table variable.
 * Differentiator walks the tree recursively and applies the sum, product, quotient, power and
 * per-function rules. It assembles each result through the Make builders, which fold numbers, drop
 * zero and unit factors, and keep negative numbers as a minus before a number. The input tree is
 * only read: each rule clones the parts it reuses, while the builders take ownership of fresh
 * subtrees and may rewrite them in place. Where a slope is infinite or undefined, an IF node
 * selects 0 instead.
 */
#include "solver/derivative.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "solver/evalrules.h"
#include "solver/exprwalk.h"
#include "sysdesc/dynsys.h"

namespace dovev {

namespace {

// A fresh node of the given kind; every other field keeps its default.
TExprTree NewNode(TNodeKind kind)
{
    auto node = std::make_unique<TExprNode>();
    node->Kind = kind;
    return node;
}

// --- building with simplification ------------------------------------------

// A number as the checker would have built it: never a negative number node
// (the printers write the checker's grammar, which has only a minus before a
// number), and never -0.
TExprTree Constant(double value)
{
    auto number = NewNode(TNodeKind::nkNumber);
    // Example: Constant(-2.5) gives a minus before 2.5. -0 fails the value < 0 test and gives a
    // plain 0, and NaN also stays a plain number node.
    number->Value = std::fabs(value);
    if (!(value < 0))
        return number;
    auto neg = NewNode(TNodeKind::nkNeg);
    neg->Arg1 = std::move(number);
    return neg;
}

// A number, or a minus before a number.
bool IsConstant(const TExprNode* node, double& value)
{
    if (node->Kind == TNodeKind::nkNumber) {
        value = node->Value;
        return true;
    }
    // A minus before anything else, even before another minus, is not a constant.
    if (node->Kind == TNodeKind::nkNeg && node->Arg1->Kind == TNodeKind::nkNumber) {
        value = -node->Arg1->Value;
        return true;
    }
    return false;
}

bool IsNumber(const TExprNode* node, double expected)
{
    double value = 0;
    // An exact comparison, so NaN never matches.
    return IsConstant(node, value) && value == expected;
}

bool IsZero(const TExprNode* node)
{
    return IsNumber(node, 0);
}

bool IsBinOp(const TExprNode* node, TExprOp op)
{
    return node->Kind == TNodeKind::nkBinOp && node->Op == op;
}

TExprTree RawBinOp(TExprOp op, TExprTree a, TExprTree b)
{
    // No simplification; the builders fall back to this when no rule applies.
    auto node = NewNode(TNodeKind::nkBinOp);
    node->Op = op;
    node->Arg1 = std::move(a);
    node->Arg2 = std::move(b);
    return node;
}

// a op b as one number when both are numbers and the result is finite; a
// result outside the reals stays an operation, to be reported when it runs.
bool FoldOp(TExprOp op, const TExprNode* a, const TExprNode* b, TExprTree& folded)
{
    double x = 0, y = 0;
    // Example: 2 * 3 folds to 6 and -2 + 5 to 3; a non-finite result keeps the operation.
    if (!IsConstant(a, x) || !IsConstant(b, y))
        return false;
    const double value = ApplyOp(op, x, y);
    if (!std::isfinite(value))
        return false;
    folded = Constant(value);
    return true;
}

// Declared ahead because the builders below hand rewritten operands back to MakeBinOp, so folding
// and simplification run again on them.
TExprTree MakeBinOp(TExprOp op, TExprTree a, TExprTree b);

TExprTree MakeNeg(TExprTree a)
{
    double value = 0;
    // Example: -(2) gives -2, and -(-2) gives a plain 2.
    if (IsConstant(a.get(), value))
        return Constant(-value);
    // --u gives u; the minus node itself is dropped.
    if (a->Kind == TNodeKind::nkNeg)
        return std::move(a->Arg1);
    // The c*u node is rewritten in place: -(2*Y1) becomes (-2)*Y1.
    if (IsBinOp(a.get(), TExprOp::eoMul) && IsConstant(a->Left(), value)) {
        a->Arg1 = Constant(-value);  // -(c*u) = (-c)*u
        return a;
    }
    if (IsBinOp(a.get(), TExprOp::eoSub)) {
        std::swap(a->Arg1, a->Arg2);  // -(p-q) = q-p, exactly in floating point
        return a;
    }
    auto node = NewNode(TNodeKind::nkNeg);
    node->Arg1 = std::move(a);
    return node;
}

TExprTree MakeAdd(TExprTree a, TExprTree b)
{
    // Zero terms vanish. u + (-v) becomes u - v and (-u) + v becomes v - u, both through
    // MakeBinOp, so the difference is simplified too.
    if (IsZero(a.get()))
        return b;
    if (IsZero(b.get()))
        return a;
    if (b->Kind == TNodeKind::nkNeg)
        return MakeBinOp(TExprOp::eoSub, std::move(a), std::move(b->Arg1));
    if (a->Kind == TNodeKind::nkNeg)
        return MakeBinOp(TExprOp::eoSub, std::move(b), std::move(a->Arg1));
    return RawBinOp(TExprOp::eoAdd, std::move(a), std::move(b));
}

TExprTree MakeSub(TExprTree a, TExprTree b)
{
    if (IsZero(b.get()))
        return a;
    // 0 - v becomes -v, and u - (-v) becomes u + v.
    if (IsZero(a.get()))
        return MakeNeg(std::move(b));
    if (b->Kind == TNodeKind::nkNeg)
        return MakeBinOp(TExprOp::eoAdd, std::move(a), std::move(b->Arg1));
    return RawBinOp(TExprOp::eoSub, std::move(a), std::move(b));
}

TExprTree MakeMul(TExprTree a, TExprTree b)
{
    // A zero factor makes the product 0 without looking at the other factor.
    if (IsZero(a.get()) || IsZero(b.get()))
        return Constant(0);
    double c = 0;
    // Only a number times a non-number is swapped: Y1*3 becomes 3*Y1, while 2*3 keeps its order.
    if (IsConstant(b.get(), c) && !IsConstant(a.get(), c))
        std::swap(a, b);  // numbers in front
    if (!IsConstant(a.get(), c))
        return RawBinOp(TExprOp::eoMul, std::move(a), std::move(b));
    // From here on a is the number c.
    if (c == 1)
        return b;
    if (c == -1)
        return MakeNeg(std::move(b));
    double inner = 0;
    // Example: 3*(2*Y1) becomes 6*Y1 through a second MakeMul; a product that is not finite keeps
    // the nesting.
    if (IsBinOp(b.get(), TExprOp::eoMul) && IsConstant(b->Left(), inner) &&
        std::isfinite(c * inner))
        return MakeMul(Constant(c * inner), std::move(b->Arg2));  // c*(d*u) = (c*d)*u
    // 2*(-Y1) becomes (-2)*Y1.
    if (b->Kind == TNodeKind::nkNeg)
        return MakeMul(Constant(-c), std::move(b->Arg1));
    return RawBinOp(TExprOp::eoMul, std::move(a), std::move(b));
}

TExprTree MakeDiv(TExprTree a, TExprTree b)
{
    // 0/v becomes 0, and u/1 and u/(-1) become u and -u.
    if (IsZero(a.get()))
        return Constant(0);
    if (IsNumber(b.get(), 1))
        return a;
    if (IsNumber(b.get(), -1))
        return MakeNeg(std::move(a));
    return RawBinOp(TExprOp::eoDiv, std::move(a), std::move(b));
}

TExprTree MakeFunc(TExprFunc func, TExprTree a, TExprTree b = nullptr);

TExprTree MakePow(TExprTree u, TExprTree v)
{
    // u^1 gives u, u^0 gives 1 even for u = 0, and u^2 becomes SQR(u).
    if (IsNumber(v.get(), 1))
        return u;
    if (IsNumber(v.get(), 0))
        return Constant(1);
    if (IsNumber(v.get(), 2))
        return MakeFunc(TExprFunc::efSqr, std::move(u));
    return RawBinOp(TExprOp::eoPow, std::move(u), std::move(v));
}

TExprTree MakeBinOp(TExprOp op, TExprTree a, TExprTree b)
{
    TExprTree folded;
    // Folding comes first, so two numbers reach the rules below only when their result is not
    // finite.
    if (FoldOp(op, a.get(), b.get(), folded))
        return folded;
    switch (op) {
    case TExprOp::eoAdd:
        return MakeAdd(std::move(a), std::move(b));
    case TExprOp::eoSub:
        return MakeSub(std::move(a), std::move(b));
    case TExprOp::eoMul:
        return MakeMul(std::move(a), std::move(b));
    case TExprOp::eoDiv:
        return MakeDiv(std::move(a), std::move(b));
    case TExprOp::eoPow:
        return MakePow(std::move(a), std::move(b));
    default:
        // Comparisons and the logical operators are only ever folded.
        return RawBinOp(op, std::move(a), std::move(b));
    }
}

TExprTree MakeFunc(TExprFunc func, TExprTree a, TExprTree b)
{
    double x = 0, y = 0;
    // For a one-operand function b is null and y stays 0.
    if (IsConstant(a.get(), x) && (!b || IsConstant(b.get(), y))) {
        const double value = ApplyFunc(func, x, y);
        // A non-finite value keeps the call, so it is reported when it runs.
        if (std::isfinite(value))
            return Constant(value);
    }
    auto node = NewNode(TNodeKind::nkFunc);
    node->Func = func;
    node->Arg1 = std::move(a);
    node->Arg2 = std::move(b);
    return node;
}

TExprTree MakeIf(TExprTree condition, TExprTree then, TExprTree otherwise)
{
    double c = 0, t = 0, o = 0;
    // A number condition picks its branch: any value other than 0, NaN included, picks then.
    if (IsConstant(condition.get(), c))
        return c != 0 ? std::move(then) : std::move(otherwise);
    // Two equal number branches make the test unneeded.
    if (IsConstant(then.get(), t) && IsConstant(otherwise.get(), o) && t == o)
        return then;
    auto node = NewNode(TNodeKind::nkFunc);
    node->Func = TExprFunc::efIf;
    node->Arg1 = std::move(condition);
    node->Arg2 = std::move(then);
    node->Arg3 = std::move(otherwise);
    return node;
}

// IF(u = 0, 0, d): the value chosen where a slope is infinite or undefined.
TExprTree ZeroWhereZero(const TExprNode* u, TExprTree d)
{
    // When d is already 0 the test would change nothing.
    if (IsZero(d.get()))
        return d;
    return MakeIf(MakeBinOp(TExprOp::eoEqual, CloneExpr(u), Constant(0)), Constant(0),
                  std::move(d));
}

// --- the rules -------------------------------------------------------------

class Differentiator {
public:
    // index is the table index of the variable to differentiate by.
    explicit Differentiator(int index) : index_(index) {}

    TExprTree Diff(const TExprNode* node)
    {
        switch (node->Kind) {
        case TNodeKind::nkNumber:
            return Constant(0);
        case TNodeKind::nkVar:
            // X and the parameters are table variables too; only the one at index_ has slope 1.
            return Constant(node->Index == index_ ? 1 : 0);
        case TNodeKind::nkNeg:
            return MakeNeg(Diff(node->Arg()));
        case TNodeKind::nkBinOp:
            return DiffBinOp(node);
        case TNodeKind::nkFunc:
            return DiffFunc(node);
        }
        return Constant(0);
    }

private:
    int index_;

    static TExprTree Clone(const TExprNode* node) { return CloneExpr(node); }

    // du * factor(), or factor() * du, without building the factor when du
    // is 0. The order only decides how the product reads: "Y2*COS(Y1*Y2)",
    // "-C1*Y3".
    template <typename Factor>
    static TExprTree Chain(TExprTree du, Factor factor, bool derivativeFirst = true)
    {
        // A zero du is returned as it is, and the factor is never built or cloned.
        if (IsZero(du.get()))
            return du;
        if (derivativeFirst)
            return MakeBinOp(TExprOp::eoMul, std::move(du), factor());
        return MakeBinOp(TExprOp::eoMul, factor(), std::move(du));
    }

    TExprTree DiffBinOp(const TExprNode* node)
    {
        const TExprNode* a = node->Left();
        const TExprNode* b = node->Right();
        switch (node->Op) {
        case TExprOp::eoAdd:
        case TExprOp::eoSub:
            // The sum and difference rules keep the operator.
            return MakeBinOp(node->Op, Diff(a), Diff(b));
        case TExprOp::eoMul:
            // Product rule a'*b + a*b'. Example by Y1 for Y1*Y2: the first part is 1*Y2,
            // simplified to Y2, the second is 0, and the sum is Y2.
            return MakeBinOp(TExprOp::eoAdd, Chain(Diff(a), [&] { return Clone(b); }),
                             Chain(
                                 Diff(b), [&] { return Clone(a); }, false));
        // Example by Y1 for Y1/Y2: da = 1 and db = 0, so top folds to 1 and the result is 1/Y2.
        case TExprOp::eoDiv: {
            TExprTree da = Diff(a);
            TExprTree db = Diff(b);
            // (a' - (a/b)*b') / b
            TExprTree top = MakeBinOp(
                TExprOp::eoSub, std::move(da),
                Chain(
                    std::move(db), [&] { return MakeBinOp(TExprOp::eoDiv, Clone(a), Clone(b)); },
                    false));
            // A zero top gives 0 without cloning b.
            if (IsZero(top.get()))
                return top;
            return MakeBinOp(TExprOp::eoDiv, std::move(top), Clone(b));
        }
        case TExprOp::eoPow:
            return DiffPow(a, b);
        default:  // comparisons, "&", "!": piecewise constant
            return Constant(0);
        }
    }

    TExprTree DiffPow(const TExprNode* u, const TExprNode* v)
    {
        // v is evaluated with every variable as NaN; a number exponent gets the simpler form
        // below.
        const double c = ConstantExprValue(v);  // NaN: the exponent is not a number
        // Through the base: v*u^(v-1)*u'.
        TExprTree viaBase = Chain(
            Diff(u),
            [&]() -> TExprTree {
                // With a symbolic exponent, v and v-1 stay as trees.
                if (std::isnan(c))
                    return MakeBinOp(TExprOp::eoMul, Clone(v),
                                     MakeBinOp(TExprOp::eoPow, Clone(u),
                                               MakeBinOp(TExprOp::eoSub, Clone(v), Constant(1))));
                // Example by Y1 for Y1^3: c = 3 and the factor is 3*Y1^2, which MakePow turns into
                // 3*SQR(Y1); multiplying by u' = 1 leaves 3*SQR(Y1).
                return MakeBinOp(TExprOp::eoMul, Constant(c),
                                 MakeBinOp(TExprOp::eoPow, Clone(u), Constant(c - 1)));
            },
            false);
        // At u = 0 that part is 0 unless v = 1 (the formula then gives u'):
        // the slope for v > 1, the chosen value for 0 < v < 1, and u^v is
        // not real near there for v < 0. A number exponent needs the test
        // only between 0 and 1 (1 itself has been simplified away).
        if (c > 0 && c < 1)
            viaBase = ZeroWhereZero(u, std::move(viaBase));
        else if (std::isnan(c) && !IsZero(viaBase.get()))
            viaBase =
                MakeIf(MakeBinOp(TExprOp::eoAnd, MakeBinOp(TExprOp::eoEqual, Clone(u), Constant(0)),
                                 MakeBinOp(TExprOp::eoNotEqual, Clone(v), Constant(1))),
                       Constant(0), std::move(viaBase));
        // Through the exponent: u^v*LN(u)*v', taken as 0 for u <= 0.
        TExprTree viaExponent = Chain(
            Diff(v),
            [&] {
                // The guard u > 0 keeps LN out of any point where it is not real, since IF
                // computes only the branch it picks.
                return MakeIf(MakeBinOp(TExprOp::eoGreater, Clone(u), Constant(0)),
                              MakeBinOp(TExprOp::eoMul,
                                        MakeBinOp(TExprOp::eoPow, Clone(u), Clone(v)),
                                        MakeFunc(TExprFunc::efLn, Clone(u))),
                              Constant(0));
            },
            false);
        // For a number exponent v' is 0, so viaExponent is 0 and only viaBase remains, wrapped for
        // 0 < c < 1 in IF(u = 0, 0, ...).
        return MakeBinOp(TExprOp::eoAdd, std::move(viaBase), std::move(viaExponent));
    }

    TExprTree DiffFunc(const TExprNode* node)
    {
        const TExprNode* u = node->Arg1.get();
        // The derivative of IF keeps the condition and differentiates each branch; the condition
        // itself contributes nothing.
        if (node->Func == TExprFunc::efIf)
            return MakeIf(Clone(u), Diff(node->Arg2.get()), Diff(node->Arg3.get()));
        if (node->Func == TExprFunc::efHypot)
            return DiffHypot(u, node->Arg2.get());
        TExprTree du = Diff(u);
        // A zero u' returns 0 before any clone of u is made.
        if (IsZero(du.get()))
            return du;
        // Each call clones u, so every use of u in the result is its own subtree.
        const auto f = [&](TExprFunc func) { return MakeFunc(func, Clone(u)); };
        const auto mul = [](TExprTree p, TExprTree q) {
            return MakeBinOp(TExprOp::eoMul, std::move(p), std::move(q));
        };
        // u' first: "Y2*COS(Y1*Y2)"
        const auto div = [](TExprTree p, TExprTree q) {
            return MakeBinOp(TExprOp::eoDiv, std::move(p), std::move(q));
        };
        switch (node->Func) {
        case TExprFunc::efSin:
            return mul(std::move(du), f(TExprFunc::efCos));
        case TExprFunc::efCos:
            // COS gives u'*(-SIN(u)), which MakeMul reduces to -SIN(u) when u' is 1.
            return mul(std::move(du), MakeNeg(f(TExprFunc::efSin)));
        case TExprFunc::efExp:
            return mul(std::move(du), f(TExprFunc::efExp));
        case TExprFunc::efLn:
            return div(std::move(du), Clone(u));
        case TExprFunc::efLg:
            // LG(u)' = log10(e)*u'/u.
            return div(mul(Constant(std::numbers::log10e), std::move(du)), Clone(u));
        case TExprFunc::efSqrt:
            // The result is 0.5*u'/SQRT(u), and 0 where u = 0.
            return ZeroWhereZero(u, div(mul(Constant(0.5), std::move(du)), f(TExprFunc::efSqrt)));
        case TExprFunc::efAbs: {
            // The factor (u > 0) - (u < 0) stands for the sign of u.
            TExprTree sign =
                MakeBinOp(TExprOp::eoSub, MakeBinOp(TExprOp::eoGreater, Clone(u), Constant(0)),
                          MakeBinOp(TExprOp::eoLess, Clone(u), Constant(0)));
            return mul(std::move(sign), std::move(du));
        }
        case TExprFunc::efAtan: {
            // u'/(1+u^2) is written as two divisions by HYPOT(1, u), whose square is 1+u^2.
            const auto hypot = [&] { return MakeFunc(TExprFunc::efHypot, Constant(1), Clone(u)); };
            return div(div(std::move(du), hypot()), hypot());
        }
        case TExprFunc::efSh:
            return mul(std::move(du), f(TExprFunc::efCh));
        case TExprFunc::efCh:
            return mul(std::move(du), f(TExprFunc::efSh));
        case TExprFunc::efTh:
            // TH(u)' = (1 - SQR(TH(u)))*u'.
            return mul(MakeBinOp(TExprOp::eoSub, Constant(1),
                                 MakeFunc(TExprFunc::efSqr, f(TExprFunc::efTh))),
                       std::move(du));
        case TExprFunc::efTg:
            // TG(u)' = u'/SQR(COS(u)).
            return div(std::move(du), MakeFunc(TExprFunc::efSqr, f(TExprFunc::efCos)));
        case TExprFunc::efSqr:
            // SQR(u)' = 2*u*u'.
            return mul(mul(Constant(2), Clone(u)), std::move(du));
        case TExprFunc::efHypot:
        case TExprFunc::efIf:
            // IF and HYPOT are handled above, before du is built.
            break;
        }
        return Constant(0);
    }

    // (a*a' + b*b') / HYPOT(a,b), written a/h*a' + b/h*b' so that no product
    // overflows where the slope does not; 0 at the origin.
    TExprTree DiffHypot(const TExprNode* a, const TExprNode* b)
    {
        // Each call builds a new HYPOT(a, b), so the result can hold up to three copies.
        const auto hypot = [&] { return MakeFunc(TExprFunc::efHypot, Clone(a), Clone(b)); };
        const auto part = [&](const TExprNode* arg) {
            return Chain(
                Diff(arg), [&] { return MakeBinOp(TExprOp::eoDiv, Clone(arg), hypot()); }, false);
        };
        // Each part is (arg/HYPOT)*arg', and a part whose arg' is 0 drops out.
        TExprTree sum = MakeBinOp(TExprOp::eoAdd, part(a), part(b));
        if (IsZero(sum.get()))
            return sum;
        // Example by Y1 for HYPOT(Y1, Y2): the result is IF(HYPOT(Y1,Y2) = 0, 0, Y1/HYPOT(Y1,Y2)).
        return MakeIf(MakeBinOp(TExprOp::eoEqual, hypot(), Constant(0)), Constant(0),
                      std::move(sum));
    }
};

}  // namespace

TExprTree CloneExpr(const TExprNode* tree)
{
    // A deep copy: a null tree copies to null, and null operands stay null.
    if (!tree)
        return nullptr;
    auto copy = std::make_unique<TExprNode>();
    copy->Kind = tree->Kind;
    copy->Value = tree->Value;
    copy->Index = tree->Index;
    copy->Func = tree->Func;
    copy->Op = tree->Op;
    copy->Arg1 = CloneExpr(tree->Arg1.get());
    copy->Arg2 = CloneExpr(tree->Arg2.get());
    copy->Arg3 = CloneExpr(tree->Arg3.get());
    return copy;
}

std::size_t ExprNodeCount(const TExprNode* tree)
{
    if (!tree)
        return 0;
    // Counts every node, including the operands in all three slots; null counts 0.
    return 1 + ExprNodeCount(tree->Arg1.get()) + ExprNodeCount(tree->Arg2.get()) +
           ExprNodeCount(tree->Arg3.get());
}

double ConstantExprValue(const TExprNode* tree)
{
    // Every variable reads as NaN, and a tree that names one is NaN.
    static const std::array<double, 1 + MaxEquations + MaxParams> unknown = [] {
        // Built once, on the first call, with one entry for X, each possible Y and each parameter.
        std::array<double, 1 + MaxEquations + MaxParams> all{};
        all.fill(std::numeric_limits<double>::quiet_NaN());
        return all;
    }();
    return WalkExpr(tree, unknown);
}

TExprTree DiffExpr(const TExprNode* tree, int index)
{
    // A null tree has derivative 0.
    if (!tree)
        return Constant(0);
    return Differentiator(index).Diff(tree);
}

}  // namespace dovev
