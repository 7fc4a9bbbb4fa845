#include "exchange/odeexpr.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "exchange/replaceword.h"
#include "sysdesc/exprprint.h"

namespace dovev {

namespace {

// A text and the loosest operator outside its brackets, as a level of the
// language it is written in (a larger level binds tighter).
struct TPrinted {
    std::string Text;
    int Level = 0;
};

std::string At(const TPrinted& printed, int need)
{
    return printed.Level < need ? "(" + printed.Text + ")" : printed.Text;
}

// --- the format's expressions, read ------------------------------------------

enum class TOdeKind : unsigned char { okNumber, okName, okCall, okNeg, okBinOp, okGroup };

struct TOdeNode;
using TOdeTree = std::unique_ptr<TOdeNode>;

struct TOdeNode {
    TOdeKind Kind = TOdeKind::okNumber;
    std::string Text;            // number, name, function, or the catalogue's operator
    std::vector<TOdeTree> Args;  // operands, arguments, or the bracketed expression
};

TOdeTree MakeOdeNode(TOdeKind kind, std::string text)
{
    auto node = std::make_unique<TOdeNode>();
    node->Kind = kind;
    node->Text = std::move(text);
    return node;
}

TOdeTree MakeOdeNode(TOdeKind kind, std::string text, TOdeTree arg1, TOdeTree arg2 = nullptr)
{
    TOdeTree node = MakeOdeNode(kind, std::move(text));
    node->Args.push_back(std::move(arg1));
    if (arg2)
        node->Args.push_back(std::move(arg2));
    return node;
}

struct TOdeOp {
    std::string_view Format;
    std::string_view Catalogue;
};

// The binary levels of the format, loosest first; a longer symbol is tried
// before its first character.
constexpr TOdeOp OrOps[] = {{"|", "!"}};
constexpr TOdeOp AndOps[] = {{"&", "&"}};
constexpr TOdeOp CompareOps[] = {{"<=", "<="}, {">=", ">="}, {"==", "="},
                                 {"!=", "<>"}, {"<", "<"},   {">", ">"}};
constexpr TOdeOp SumOps[] = {{"+", "+"}, {"-", "-"}};
constexpr TOdeOp ProductOps[] = {{"*", "*"}, {"/", "/"}};
constexpr std::array<std::span<const TOdeOp>, 5> BinaryLevels{OrOps, AndOps, CompareOps, SumOps,
                                                              ProductOps};

// A right-hand side holds at most 255 characters; this bounds the recursion
// for any text.
constexpr int MaxDepth = 200;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One expression of the format, read by recursive descent; every rule gives
// none on a text it cannot read.
class OdeReader {
public:
    explicit OdeReader(std::string_view text) : text_(text) {}

    TOdeTree ReadAll()
    {
        TOdeTree tree = Expression();
        return tree && AtEnd() ? std::move(tree) : nullptr;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;

    struct DepthGuard {
        int& Depth;
        explicit DepthGuard(int& depth) : Depth(++depth) {}
        ~DepthGuard() { --Depth; }
    };

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return pos_ >= text_.size();
    }
    char Look()
    {
        SkipBlanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    bool Take(std::string_view symbol)
    {
        SkipBlanks();
        if (!text_.substr(pos_).starts_with(symbol))
            return false;
        pos_ += symbol.size();
        return true;
    }
    const TOdeOp* TakeOp(std::span<const TOdeOp> ops)
    {
        SkipBlanks();
        if (text_.substr(pos_).starts_with("**"))
            return nullptr;  // a power, not a product
        for (const TOdeOp& op : ops)
            if (Take(op.Format))
                return &op;
        return nullptr;
    }

    TOdeTree Expression()
    {
        const DepthGuard guard(depth_);
        return depth_ > MaxDepth ? nullptr : Binary(0);
    }

    // level := next (op next)*, left-associative; below the last level, unary
    TOdeTree Binary(std::size_t level)
    {
        if (level == BinaryLevels.size())
            return Unary();
        TOdeTree left = Binary(level + 1);
        while (left) {
            const TOdeOp* op = TakeOp(BinaryLevels[level]);
            if (!op)
                break;
            TOdeTree right = Binary(level + 1);
            if (!right)
                return nullptr;
            left = MakeOdeNode(TOdeKind::okBinOp, std::string(op->Catalogue), std::move(left),
                               std::move(right));
        }
        return left;
    }

    // unary := ("-" | "+") unary | power
    TOdeTree Unary()
    {
        const DepthGuard guard(depth_);
        if (depth_ > MaxDepth)
            return nullptr;
        if (Take("-")) {
            TOdeTree arg = Unary();
            return arg ? MakeOdeNode(TOdeKind::okNeg, "", std::move(arg)) : nullptr;
        }
        if (Take("+"))
            return Unary();
        return Power();
    }

    // power := primary (("^" | "**") exponent)*
    TOdeTree Power()
    {
        TOdeTree left = Primary();
        while (left && (Take("^") || Take("**"))) {
            TOdeTree right = Exponent();
            if (!right)
                return nullptr;
            left = MakeOdeNode(TOdeKind::okBinOp, "^", std::move(left), std::move(right));
        }
        return left;
    }

    // exponent := ("-" | "+") exponent | primary
    TOdeTree Exponent()
    {
        const DepthGuard guard(depth_);
        if (depth_ > MaxDepth)
            return nullptr;
        if (Take("-")) {
            TOdeTree arg = Exponent();
            return arg ? MakeOdeNode(TOdeKind::okNeg, "", std::move(arg)) : nullptr;
        }
        if (Take("+"))
            return Exponent();
        return Primary();
    }

    // primary := number | "(" expression ")" | name [call]
    TOdeTree Primary()
    {
        const char c = Look();
        if (IsDigit(c) || c == '.')
            return Number();
        if (Take("(")) {
            TOdeTree inner = Expression();
            return inner && Take(")") ? MakeOdeNode(TOdeKind::okGroup, "", std::move(inner))
                                      : nullptr;
        }
        if (!IsNameChar(c) || IsDigit(c))
            return nullptr;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_]))
            ++pos_;
        std::string name(text_.substr(start, pos_ - start));
        if (!Take("("))
            return MakeOdeNode(TOdeKind::okName, std::move(name));
        return Call(std::move(name));
    }

    // call := "(" [expression ("," expression)*] ")" [THEN "(" expression ")" ELSE "(" expression
    // ")"] after the name and its "("; the "then" and "else" parts make IF a call of three.
    TOdeTree Call(std::string name)
    {
        TOdeTree call = MakeOdeNode(TOdeKind::okCall, std::move(name));
        if (!Take(")")) {
            do {
                TOdeTree arg = Expression();
                if (!arg)
                    return nullptr;
                call->Args.push_back(std::move(arg));
            } while (Take(","));
            if (!Take(")"))
                return nullptr;
        }
        if (call->Text == "IF" && call->Args.size() == 1 && Take("THEN")) {
            for (std::string_view part : {"", "ELSE"}) {
                if (!Take(part) || !Take("("))
                    return nullptr;
                TOdeTree arg = Expression();
                if (!arg || !Take(")"))
                    return nullptr;
                call->Args.push_back(std::move(arg));
            }
        }
        return call;
    }

    // number := digits ["." digits] ["E" ["+" | "-"] digits], or one that starts with "."
    TOdeTree Number()
    {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && IsDigit(text_[pos_]))
                ++pos_;
            return pos_ > from;
        };
        bool any = digits();
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            any = digits() || any;
        }
        if (!any)
            return nullptr;
        if (pos_ < text_.size() && (text_[pos_] == 'E' || text_[pos_] == 'e')) {
            const std::size_t mark = pos_++;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            if (!digits())
                pos_ = mark;  // a letter after the number, not an exponent
        }
        std::string number(text_.substr(start, pos_ - start));
        if (number.front() == '.')
            number.insert(0, "0");  // the checker wants a digit first
        return MakeOdeNode(TOdeKind::okNumber, std::move(number));
    }
};

// --- the format's tree, written for the checker --------------------------------

// The checker's grammar levels, loosest first.
enum TEqnLevel : int { elExpression, elSimple, elTerm, elPower, elFactor };

int EqnLevelOf(std::string_view op)
{
    if (op == "+" || op == "-" || op == "!")
        return elSimple;
    if (op == "*" || op == "/" || op == "&")
        return elTerm;
    if (op == "^")
        return elPower;
    return elExpression;
}

struct TFuncRename {
    std::string_view Format;
    std::string_view Catalogue;
};

constexpr TFuncRename FuncRenames[] = {{"TAN", "TG"}, {"LOG10", "LG"}, {"LOG", "LN"}};

// The author's brackets (and those of expanded definitions) are kept, or
// only those the checker needs.
enum class TBrackets : unsigned char { bkKept, bkNeeded };

// Writes a tree in the catalogue's spelling. SIGN, MAX and MIN write their
// arguments twice, so nested calls double the text at each level: a text
// that passes `budget` is given up at once instead of being built further.
class TEqnPrinter {
public:
    struct TOverBudget {};

    TEqnPrinter(TBrackets brackets, std::size_t budget) : brackets_(brackets), budget_(budget) {}

    TPrinted Print(const TOdeNode& node) const
    {
        TPrinted printed = PrintNode(node);
        if (printed.Text.size() > budget_)
            throw TOverBudget{};
        return printed;
    }

private:
    TBrackets brackets_;
    std::size_t budget_;

    std::string Arg(const TOdeNode& node, std::size_t index, int need) const
    {
        return At(Print(*node.Args[index]), need);
    }

    // The functions the catalogue writes with IF; none when `node` is none of them.
    std::optional<std::string> CallByCondition(const TOdeNode& node) const
    {
        const std::string& f = node.Text;
        if (node.Args.size() == 1 && (f == "HEAV" || f == "SIGN")) {
            const std::string x = Arg(node, 0, elSimple);
            if (f == "HEAV")
                return "IF(" + x + "<0,0,1)";
            return "IF(" + x + ">0,1,IF(" + x + "<0,-1,0))";
        }
        if (node.Args.size() == 2 && (f == "MAX" || f == "MIN")) {
            const std::string compare = f == "MAX" ? ">" : "<";
            return "IF(" + Arg(node, 0, elSimple) + compare + Arg(node, 1, elSimple) + "," +
                   Arg(node, 0, elExpression) + "," + Arg(node, 1, elExpression) + ")";
        }
        return std::nullopt;
    }

    std::string Call(const TOdeNode& node) const
    {
        if (const std::optional<std::string> text = CallByCondition(node))
            return *text;
        std::string name = node.Text;
        if (node.Args.size() == 1)
            for (const TFuncRename& rename : FuncRenames)
                if (name == rename.Format)
                    name = rename.Catalogue;
        std::string text = name + "(";
        for (std::size_t i = 0; i < node.Args.size(); ++i)
            text += (i > 0 ? "," : "") + Arg(node, i, elExpression);
        return text + ")";
    }

    TPrinted PrintNode(const TOdeNode& node) const
    {
        switch (node.Kind) {
        case TOdeKind::okNumber:
        case TOdeKind::okName:
            return {node.Text, elFactor};
        case TOdeKind::okCall:
            return {Call(node), elFactor};
        case TOdeKind::okGroup: {
            // Brackets around a single name, number or call, as expanded
            // definitions leave them, only cost room.
            TPrinted inner = Print(*node.Args[0]);
            if (inner.Level == elFactor || brackets_ == TBrackets::bkNeeded)
                return inner;
            return {"(" + inner.Text + ")", elFactor};
        }
        case TOdeKind::okNeg:
            // The checker's minus takes a power; brackets keep it off a "^" that follows.
            return {"-" + Arg(node, 0, elPower), elTerm};
        case TOdeKind::okBinOp: {
            const int level = EqnLevelOf(node.Text);
            // Left-associative, and only one comparison is taken.
            const int left = level == elExpression ? elSimple : level;
            const int right = level == elExpression ? elSimple : level + 1;
            return {Arg(node, 0, left) + node.Text + Arg(node, 1, right), level};
        }
        }
        return {};
    }
};

// The tree in the catalogue's spelling, or nothing when the text would pass `budget`.
std::optional<std::string> ToEqn(const TOdeNode& tree, TBrackets brackets, std::size_t budget)
{
    try {
        return TEqnPrinter(brackets, budget).Print(tree).Text;
    } catch (const TEqnPrinter::TOverBudget&) {
        return std::nullopt;
    }
}

// --- the catalogue's tree, written for the format ------------------------------

// The format's levels, loosest first.
enum TOdeLevel : int { olOr, olAnd, olCompare, olSum, olProduct, olUnary, olPower, olAtom };

std::string_view OdeFuncName(TExprFunc func)
{
    switch (func) {
    case TExprFunc::efSin:
        return "sin";
    case TExprFunc::efCos:
        return "cos";
    case TExprFunc::efExp:
        return "exp";
    case TExprFunc::efLn:
        return "ln";
    case TExprFunc::efSqrt:
        return "sqrt";
    case TExprFunc::efAbs:
        return "abs";
    case TExprFunc::efAtan:
        return "atan";
    case TExprFunc::efSh:
        return "sinh";
    case TExprFunc::efCh:
        return "cosh";
    case TExprFunc::efTh:
        return "tanh";
    case TExprFunc::efTg:
        return "tan";
    case TExprFunc::efLg:
        return "log10";
    default:
        return {};  // written by OdeCall itself
    }
}

struct TOdeOpSpelling {
    std::string_view Symbol;
    int Level;
};

TOdeOpSpelling OdeOp(TExprOp op)
{
    switch (op) {
    case TExprOp::eoAdd:
        return {"+", olSum};
    case TExprOp::eoSub:
        return {"-", olSum};
    case TExprOp::eoMul:
        return {"*", olProduct};
    case TExprOp::eoDiv:
        return {"/", olProduct};
    case TExprOp::eoPow:
        return {"^", olPower};
    case TExprOp::eoOr:
        return {"|", olOr};
    case TExprOp::eoAnd:
        return {"&", olAnd};
    case TExprOp::eoLess:
        return {"<", olCompare};
    case TExprOp::eoLessEq:
        return {"<=", olCompare};
    case TExprOp::eoGreater:
        return {">", olCompare};
    case TExprOp::eoGreaterEq:
        return {">=", olCompare};
    case TExprOp::eoEqual:
        return {"==", olCompare};
    case TExprOp::eoNotEqual:
        return {"!=", olCompare};
    }
    return {};
}

class OdeWriter {
public:
    explicit OdeWriter(const TNameTable& vars) : vars_(vars) {}

    TPrinted Write(const TExprNode* node) const
    {
        switch (node->Kind) {
        case TNodeKind::nkNumber:
            return {Number(node->Value), olAtom};
        case TNodeKind::nkVar:
            return {node->Index == 1 ? std::string("t") : vars_.Items[node->Index].Name.str(),
                    olAtom};
        case TNodeKind::nkFunc:
            return Call(node);
        case TNodeKind::nkNeg:
            return {"-" + Arg(node->Arg1.get(), olAtom), olUnary};
        case TNodeKind::nkBinOp:
            return BinOp(node);
        }
        return {};
    }

private:
    const TNameTable& vars_;

    std::string Arg(const TExprNode* node, int need) const { return At(Write(node), need); }

    static std::string Number(double value)
    {
        if (value == ExprPi)
            return "pi";
        if (value == ExprE)
            return "exp(1)";  // the format has no name for e
        return ExprNumberText(value);
    }

    TPrinted Call(const TExprNode* node) const
    {
        const TExprNode* a = node->Arg1.get();
        switch (node->Func) {
        case TExprFunc::efSqr:
            return {Arg(a, olAtom) + "^2", olPower};
        case TExprFunc::efHypot:
            return {"sqrt(" + Arg(a, olAtom) + "^2+" + Arg(node->Arg2.get(), olAtom) + "^2)",
                    olAtom};
        case TExprFunc::efIf:
            // Whether an operator after "else(...)" takes the whole form is
            // not beyond doubt: as an operand the form goes in brackets.
            return {"if(" + Arg(a, olOr) + ")then(" + Arg(node->Arg2.get(), olOr) + ")else(" +
                        Arg(node->Arg3.get(), olOr) + ")",
                    olOr};
        default:
            return {std::string(OdeFuncName(node->Func)) + "(" + Arg(a, olOr) + ")", olAtom};
        }
    }

    // Where the format's precedence is not beyond doubt ("&", "|", "^", a
    // minus after an operator) the operands get brackets of their own.
    TPrinted BinOp(const TExprNode* node) const
    {
        const TOdeOpSpelling op = OdeOp(node->Op);
        const TExprNode* left = node->Left();
        const TExprNode* right = node->Right();
        int leftNeed = op.Level;
        int rightNeed = op.Level + 1;
        if (op.Level == olCompare)
            leftNeed = rightNeed = olSum;
        else if (op.Level == olPower || op.Level == olAnd || op.Level == olOr)
            leftNeed = rightNeed = olAtom;
        if (right->Kind == TNodeKind::nkNeg)
            rightNeed = olAtom;
        return {Arg(left, leftNeed) + std::string(op.Symbol) + Arg(right, rightNeed), op.Level};
    }
};

}  // namespace

std::string OdeExprToEqn(std::string_view text, std::size_t maxLength)
{
    const TOdeTree tree = OdeReader(text).ReadAll();
    if (!tree)
        return std::string(text);
    // Expanded definitions bring many brackets; where they make the text too
    // long for the catalogue, only those the checker needs are written.
    if (std::optional<std::string> kept = ToEqn(*tree, TBrackets::bkKept, maxLength))
        return *kept;
    const std::size_t cap = std::max(maxLength, OdeTranslationCap);
    if (std::optional<std::string> needed = ToEqn(*tree, TBrackets::bkNeeded, cap))
        return *needed;
    return std::string(cap + 1, '?');
}

std::string EqnExprToOde(const TExprNode* tree, const TNameTable& vars)
{
    return tree ? OdeWriter(vars).Write(tree).Text : std::string();
}

}  // namespace dovev
