// Any text through the expression checker: never a crash, and an accepted
// text gives the same tree when the tree is printed back and checked again
// (numbers equal to within one unit in the last place).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"

using namespace dovev;

namespace {

bool WithinOneUlp(double a, double b)
{
    return a == b || std::nextafter(a, b) == b;
}

bool SameTree(const TExprNode* a, const TExprNode* b)
{
    if (!a || !b)
        return a == b;
    if (a->Kind != b->Kind)
        return false;
    switch (a->Kind) {
    case TNodeKind::nkNumber:
        return WithinOneUlp(a->Value, b->Value);
    case TNodeKind::nkVar:
        return a->Index == b->Index;
    case TNodeKind::nkFunc:
        return a->Func == b->Func && SameTree(a->Arg1.get(), b->Arg1.get()) &&
               SameTree(a->Arg2.get(), b->Arg2.get()) && SameTree(a->Arg3.get(), b->Arg3.get());
    case TNodeKind::nkNeg:
        return SameTree(a->Arg1.get(), b->Arg1.get());
    case TNodeKind::nkBinOp:
        return a->Op == b->Op && SameTree(a->Arg1.get(), b->Arg1.get()) &&
               SameTree(a->Arg2.get(), b->Arg2.get());
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the number of equations, the rest is the text.
    const int equations = data[0] % 26;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TNameTable& vars = StandardVarTable(equations);
    const TExprResult first = CheckExpr(text, vars);
    if (first.Code != ExprOk) {
        if (first.Tree || first.Position < 0 ||
            static_cast<std::size_t>(first.Position) > text.size())
            std::abort();
        return 0;
    }
    const std::string printed = ExprToCheckableText(first.Tree.get(), vars);
    const TExprResult second = CheckExpr(printed, vars);
    if (second.Code != ExprOk || !SameTree(first.Tree.get(), second.Tree.get()))
        std::abort();
    return 0;
}
