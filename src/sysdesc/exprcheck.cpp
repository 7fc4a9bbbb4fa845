/*
 * Checks the text of a right-hand side against a small grammar and, for a correct text, builds a
 * tree of owned nodes. The grammar covers one optional relation, sums, products, powers, unary
 * minus, numbers, the constants PI and E, variables from a name table, and the function keywords.
 * CheckExpr refuses over-long texts outright, then a Checker reads one look-ahead character at a
 * time and descends from Expression through SimpleExpression, Term and Power to Factor, each chain
 * level built by LeftChain over the next tighter one. The first Fail records a code and position
 * and forces the look-ahead to ';', so every level unwinds by testing ok_ and returning null. The
 * free functions after it inspect trees, build the standard variable tables and map error codes,
 * functions and operators to their texts.
 */
#include "sysdesc/exprcheck.h"

#include <array>
#include <charconv>

#include "sysdesc/textutil.h"

namespace dovev {

namespace {

// Pairs a keyword's upper-case text with its function, so that Name's comparison after UpStr
// ignores case.
struct Keyword {
    std::string_view Text;
    TExprFunc Func;
};

// Tried in this order; synonyms share a code.
constexpr std::array<Keyword, 18> Keywords{{
    {"COS", TExprFunc::efCos},
    {"SIN", TExprFunc::efSin},
    {"EXP", TExprFunc::efExp},
    {"LN", TExprFunc::efLn},
    {"SQRT", TExprFunc::efSqrt},
    {"ABS", TExprFunc::efAbs},
    {"IF", TExprFunc::efIf},
    {"ATAN", TExprFunc::efAtan},
    {"SH", TExprFunc::efSh},
    {"SINH", TExprFunc::efSh},
    {"CH", TExprFunc::efCh},
    {"COSH", TExprFunc::efCh},
    {"TH", TExprFunc::efTh},
    {"TANH", TExprFunc::efTh},
    {"TG", TExprFunc::efTg},
    {"HYPOT", TExprFunc::efHypot},
    {"SQR", TExprFunc::efSqr},
    {"LG", TExprFunc::efLg},
}};

constexpr int MaxNameLength = 10;
// Caps integer digits plus the exponent's magnitude, whatever its sign: 123E33 gives 3 + 33 = 36
// and fails, and so does 1E-35.
constexpr int MaxDecimalMagnitude = 35;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLatinLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only Kind is set; every other field keeps its default from TExprNode.
TExprTree MakeNode(TNodeKind kind)
{
    auto node = std::make_unique<TExprNode>();
    node->Kind = kind;
    return node;
}

// Holds the read position and the first error of one parse of one text.
class Checker {
public:
    Checker(std::string_view text, const TNameTable& vars) : text_(text), vars_(vars) {}

    // The first NextChar loads the look-ahead. After the expression, only the end marker may
    // remain, so "X)" fails with ExprUnfinished; on any error the partial tree is dropped.
    TExprResult Run()
    {
        TExprResult result;
        NextChar();
        TExprTree tree = Expression();
        if (ok_ && look_ != ';')
            Fail(ExprUnfinished);
        result.Code = code_;
        result.Position = position_;
        if (code_ == ExprOk)
            result.Tree = std::move(tree);
        return result;
    }

private:
    std::string_view text_;
    const TNameTable& vars_;
    std::size_t pos_ = 0;  // 1-based position of the look-ahead, 0 before the first read
    // ';' stands for the end of the text, so a ';' inside the text reads the same as the end.
    char look_ = ';';
    // Cleared by the first Fail; from then on every parsing step returns null.
    bool ok_ = true;
    std::int16_t code_ = ExprOk;
    std::int16_t position_ = 0;

    // Blanks are skipped everywhere; the end of the text reads as ";".
    void NextChar()
    {
        // Past the end, pos_ stays at the text size and the look-ahead ';' also ends the
        // blank-skipping loop.
        do {
            if (pos_ >= text_.size()) {
                look_ = ';';
            } else {
                ++pos_;
                look_ = text_[pos_ - 1];
            }
        } while (look_ == ' ');
    }

    // Later failures return at once, so only the first error is kept. The position moves back over
    // trailing blanks: for "X+  ", the end is reached with pos_ 4, and stepping back over the two
    // blanks reports position 2, at the '+'. Setting the look-ahead to ';' stops every chain loop.
    void Fail(std::int16_t code)
    {
        if (!ok_)
            return;
        std::size_t at = pos_;
        while (at > 1 && at <= text_.size() && text_[at - 1] == ' ')
            --at;
        code_ = code;
        position_ = static_cast<std::int16_t>(at);
        ok_ = false;
        look_ = ';';
    }

    // Reads past `expected`, or reports `error` when the look-ahead is not it.
    bool Expect(char expected, std::int16_t error)
    {
        if (look_ != expected) {
            Fail(error);
            return false;
        }
        NextChar();
        return true;
    }

    TExprTree BinOp(TExprOp op, TExprTree left, TExprTree right)
    {
        auto node = MakeNode(TNodeKind::nkBinOp);
        node->Op = op;
        node->Arg1 = std::move(left);
        node->Arg2 = std::move(right);
        return node;
    }

    // expression = simple [ relop simple ]
    TExprTree Expression()
    {
        TExprTree left = SimpleExpression();
        if (!ok_)
            return nullptr;
        TExprOp op;
        if (look_ == '<') {
            NextChar();
            if (look_ == '=') {
                op = TExprOp::eoLessEq;
                NextChar();
            } else if (look_ == '>') {
                op = TExprOp::eoNotEqual;
                NextChar();
            } else
                op = TExprOp::eoLess;
        } else if (look_ == '>') {
            NextChar();
            if (look_ == '=') {
                op = TExprOp::eoGreaterEq;
                NextChar();
            } else
                op = TExprOp::eoGreater;
        } else if (look_ == '=') {
            NextChar();
            op = TExprOp::eoEqual;
        } else {
            return left;
        }
        TExprTree right = SimpleExpression();
        if (!ok_)
            return nullptr;
        return BinOp(op, std::move(left), std::move(right));
    }

    // A left-associative chain: operand { op operand }, where the operator
    // symbols[k] makes the operation ops[k]; any other look-ahead ends it.
    template <std::size_t N>
    TExprTree LeftChain(TExprTree (Checker::*operand)(), std::string_view symbols,
                        const std::array<TExprOp, N>& ops)
    {
        TExprTree left = (this->*operand)();
        // k indexes symbols and ops alike, so both must list the operators in the same order. ';'
        // is in no symbol list, so both the end of the text and a failure end the chain.
        for (std::size_t k; ok_ && (k = symbols.find(look_)) != std::string_view::npos;) {
            NextChar();
            TExprTree right = (this->*operand)();
            if (!ok_)
                return nullptr;
            left = BinOp(ops[k], std::move(left), std::move(right));
        }
        // Also covers a first operand that failed before the loop ran.
        return ok_ ? std::move(left) : nullptr;
    }

    // simple = term { ("+" | "-" | "!") term }
    TExprTree SimpleExpression()
    {
        // '!' builds eoOr at the level of addition, so "X+Y!Z" groups as (X+Y)!Z.
        return LeftChain(&Checker::Term, "+-!",
                         std::array{TExprOp::eoAdd, TExprOp::eoSub, TExprOp::eoOr});
    }

    // term = power { ("*" | "/" | "&") power }
    TExprTree Term()
    {
        return LeftChain(&Checker::Power, "*/&",
                         std::array{TExprOp::eoMul, TExprOp::eoDiv, TExprOp::eoAnd});
    }

    // power = factor { "^" factor }   (left-associative: 2^3^2 is (2^3)^2)
    TExprTree Power() { return LeftChain(&Checker::Factor, "^", std::array{TExprOp::eoPow}); }

    // factor = number | "(" expression ")" | "-" power | name
    TExprTree Factor()
    {
        // Only a digit starts a number; ".5" falls through to Name, which finds no name and fails
        // with ExprBadElement.
        if (IsDigit(look_))
            return Number();
        if (look_ == '(') {
            NextChar();
            TExprTree inner = Expression();
            if (!ok_ || !Expect(')', ExprRightParenExpected))
                return nullptr;
            return inner;
        }
        // Unary minus takes a whole power, so -2^2 becomes -(2^2). A minus directly after another
        // operator, as in X*-Y, also arrives here.
        if (look_ == '-') {
            NextChar();
            TExprTree operand = Power();
            if (!ok_)
                return nullptr;
            auto node = MakeNode(TNodeKind::nkNeg);
            node->Arg1 = std::move(operand);
            return node;
        }
        return Name();
    }

    // number = digits [ "." digits ] [ ("E" | "e") [ "+" | "-" ] digits ]
    // The value is the correctly rounded double of the decimal read. (Adding
    // digits and dividing by ten step by step, as once done here, drifts by
    // a few units: 1.1E1 came out as 11.000000000000002.)
    TExprTree Number()
    {
        std::string digits;  // the number without blanks, as from_chars reads it
        int integerDigits = 0;
        while (IsDigit(look_)) {
            digits += look_;
            ++integerDigits;
            NextChar();
        }
        // A point needs no digits after it, so "5." passes the grammar.
        if (look_ == '.') {
            digits += '.';
            NextChar();
            while (IsDigit(look_)) {
                digits += look_;
                NextChar();
            }
        }
        int exponent = 0;
        bool negative = false;
        if (look_ == 'E' || look_ == 'e') {
            NextChar();
            // Only '-' makes the exponent negative; a '+' is just skipped.
            negative = look_ == '-';
            if (look_ == '+' || look_ == '-')
                NextChar();
            if (!IsDigit(look_)) {
                Fail(ExprDigitExpected);
                return nullptr;
            }
            while (IsDigit(look_)) {
                if (exponent <= MaxDecimalMagnitude)  // beyond that it is an error anyway
                    exponent = exponent * 10 + (look_ - '0');
                NextChar();
            }
        }
        // Fraction digits do not count: 1.2345E34 passes with 1 + 34 = 35, while 12E34 fails with
        // 36.
        if (integerDigits + exponent > MaxDecimalMagnitude) {
            Fail(ExprExponentTooLarge);
            return nullptr;
        }
        // An exponent is always appended, "e0" when none was written, so "12.5" is read as
        // "12.5e0".
        digits += negative ? "e-" : "e";
        digits += std::to_string(exponent);
        auto node = MakeNode(TNodeKind::nkNumber);
        // digits always begins with a digit, since Number is entered only on one.
        std::from_chars(digits.data(), digits.data() + digits.size(), node->Value);
        return node;
    }

    // Reads a run of letters and digits, keeping only the first ten characters but counting all of
    // them for the length check.
    TExprTree Name()
    {
        std::string name;
        int length = 0;
        while (IsLatinLetter(look_) || IsDigit(look_)) {
            if (length < MaxNameLength)
                name += look_;
            ++length;
            NextChar();
        }
        if (length > MaxNameLength) {
            Fail(ExprNameTooLong);
            return nullptr;
        }
        // Keywords are compared after UpStr; the lookup in FindName upper-cases a-z on its own.
        name = UpStr(name);
        // Keywords are tried before constants and variables, so a table entry spelled like a
        // keyword, such as SH, is never read as a variable.
        for (const Keyword& keyword : Keywords)
            if (keyword.Text == name)
                return FunctionCall(keyword.Func);
        // An empty name means the look-ahead starts no factor, e.g. ')' or '*' where an operand
        // belongs.
        if (name.empty() || !IsLatinLetter(name[0])) {
            Fail(ExprBadElement);
            return nullptr;
        }
        // Tested before the table, so PI and E win over variables of those names.
        if (name == "PI" || name == "E") {
            auto node = MakeNode(TNodeKind::nkNumber);
            node->Value = name == "PI" ? ExprPi : ExprE;
            return node;
        }
        const int index = FindName(vars_, name);
        if (index == 0) {
            Fail(ExprUnknownVariable);
            return nullptr;
        }
        auto node = MakeNode(TNodeKind::nkVar);
        // The index fits in a byte because a table holds at most 100 names.
        node->Index = static_cast<std::uint8_t>(index);
        return node;
    }

    // call = keyword "(" expression { "," expression } ")"
    TExprTree FunctionCall(TExprFunc func)
    {
        if (!Expect('(', ExprLeftParenExpected))
            return nullptr;
        auto node = MakeNode(TNodeKind::nkFunc);
        node->Func = func;
        TExprTree* args[] = {&node->Arg1, &node->Arg2, &node->Arg3};
        const int count = FuncArgCount(func);
        for (int i = 0; i < count; ++i) {
            if (i > 0 && !Expect(',', ExprCommaExpected))
                return nullptr;
            *args[i] = Expression();
            if (!ok_)
                return nullptr;
        }
        if (!Expect(')', ExprRightParenExpected))
            return nullptr;
        return node;
    }
};

// Visits only the arguments a node uses: a function's Arg2 and Arg3 are followed only for HYPOT
// and IF, matching FuncArgCount.
bool TreeHasIndex(const TExprNode* node, int index)
{
    if (!node)
        return false;
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        return false;
    case TNodeKind::nkVar:
        return node->Index == index;
    case TNodeKind::nkFunc:
        if (TreeHasIndex(node->Arg1.get(), index))
            return true;
        if (node->Func == TExprFunc::efIf)
            return TreeHasIndex(node->Arg2.get(), index) || TreeHasIndex(node->Arg3.get(), index);
        if (node->Func == TExprFunc::efHypot)
            return TreeHasIndex(node->Arg2.get(), index);
        return false;
    case TNodeKind::nkNeg:
        return TreeHasIndex(node->Arg1.get(), index);
    case TNodeKind::nkBinOp:
        return TreeHasIndex(node->Arg1.get(), index) || TreeHasIndex(node->Arg2.get(), index);
    }
    return false;
}

}  // namespace

TExprResult CheckExpr(std::string_view text, const TNameTable& vars)
{
    constexpr std::size_t MaxText = 255;
    if (text.size() > MaxText) {
        TExprResult result;
        result.Code = ExprTooLong;
        result.Position = MaxText + 1;
        return result;
    }
    return Checker(text, vars).Run();
}

bool ExprIsValid(std::string_view text, const TNameTable& vars)
{
    return CheckExpr(text, vars).Code == ExprOk;
}

// Clearing first lets a used table be refilled. The indexes run X = 1, Y1..Yn = 2..n+1, then the C
// names; for n = 3, C1 is index 5. At most 1 + 25 + 30 = 56 names, within the capacity of 100.
void MakeVarTable(int n, TNameTable& vars)
{
    ClearNames(vars);
    AddName(vars, "X");
    for (int i = 1; i <= n; ++i)
        AddName(vars, "Y" + IntStr(i));
    for (int i = 1; i <= 30; ++i)
        AddName(vars, "C" + IntStr(i));
}

const TNameTable& StandardVarTable(int n)
{
    // A function-local static, so the 26 tables are built once, on the first call; C++ makes that
    // initialisation thread-safe.
    static const auto tables = [] {
        std::array<TNameTable, 26> all{};
        for (int i = 0; i < 26; ++i)
            MakeVarTable(i, all[static_cast<std::size_t>(i)]);
        return all;
    }();
    // n outside 0..25 is clamped: -1 gives the table for 0, and 40 gives the one for 25.
    return tables[static_cast<std::size_t>(n < 0 ? 0 : n > 25 ? 25 : n)];
}

bool ExprUsesName(const TExprNode* tree, std::string_view name, const TNameTable& vars)
{
    const int index = FindName(vars, name);
    // A name absent from the table gives false, since no node holds index 0.
    return index != 0 && TreeHasIndex(tree, index);
}

void FreeExprTree(TExprTree& tree)
{
    tree.reset();
}

std::string_view ExprErrorText(int code)
{
    switch (code) {
    case ExprOk:
        return "ошибок нет";
    case ExprDigitExpected:
        return "ожидается цифра";
    case ExprNameTooLong:
        return "слишком длинное имя";
    case ExprBadElement:
        return "неверный элемент";
    case ExprLeftParenExpected:
        return "ожидается левая скобка";
    case ExprRightParenExpected:
        return "ожидается правая скобка";
    case ExprUnfinished:
        return "неоконченное выражение";
    case ExprUnknownVariable:
        return "переменная не существует";
    case ExprTooLong:
        return "выражение длиннее 255 символов";
    case ExprCommaExpected:
        return "ожидается запятая";
    case ExprExponentTooLarge:
        return "слишком большая степень";
    default:
        return "";
    }
}

std::string_view FuncKeyword(TExprFunc func)
{
    static constexpr std::array<std::string_view, 15> names{"SIN", "COS", "EXP",   "LN",  "SQRT",
                                                            "ABS", "IF",  "ATAN",  "SH",  "CH",
                                                            "TH",  "TG",  "HYPOT", "SQR", "LG"};
    // Indexed by the enum value, so the array must follow TExprFunc's order; efSh gives "SH", not
    // "SINH".
    return names[static_cast<std::size_t>(func)];
}

std::string_view OpSymbol(TExprOp op)
{
    static constexpr std::array<std::string_view, 13> symbols{"+", "-",  "/", "*",  "^", "!", "&",
                                                              "<", "<=", ">", ">=", "=", "<>"};
    // Indexed by the enum value, so the order must follow TExprOp.
    return symbols[static_cast<std::size_t>(op)];
}

int FuncArgCount(TExprFunc func)
{
    if (func == TExprFunc::efIf)
        return 3;
    if (func == TExprFunc::efHypot)
        return 2;
    return 1;
}

}  // namespace dovev
