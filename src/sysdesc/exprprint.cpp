#include "sysdesc/exprprint.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace dovev {

std::string ShortestRealText(double value)
{
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

namespace {

// --- fully bracketed -------------------------------------------------------

void AppendShortestNumber(std::string& out, double value)
{
    out += ShortestRealText(value);
}

// KEYWORD(arg, arg, ...), each argument appended by `appendArg`.
template <typename AppendArg>
void AppendCall(std::string& out, const TExprNode* node, std::string_view separator,
                AppendArg appendArg)
{
    const TExprNode* args[] = {node->Arg1.get(), node->Arg2.get(), node->Arg3.get()};
    out += FuncKeyword(node->Func);
    out += '(';
    for (int i = 0; i < FuncArgCount(node->Func); ++i) {
        if (i > 0)
            out += separator;
        appendArg(args[i]);
    }
    out += ')';
}

void AppendBracketed(std::string& out, const TExprNode* node, const TNameTable& vars)
{
    if (!node)
        return;
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        AppendShortestNumber(out, node->Value);
        break;
    case TNodeKind::nkVar:
        out += vars.Items[node->Index].Name.view();
        break;
    case TNodeKind::nkFunc:
        AppendCall(out, node, ", ", [&](const TExprNode* arg) { AppendBracketed(out, arg, vars); });
        break;
    case TNodeKind::nkNeg:
        out += "(-";
        AppendBracketed(out, node->Arg1.get(), vars);
        out += ')';
        break;
    case TNodeKind::nkBinOp:
        out += '(';
        AppendBracketed(out, node->Arg1.get(), vars);
        out += ' ';
        out += OpSymbol(node->Op);
        out += ' ';
        AppendBracketed(out, node->Arg2.get(), vars);
        out += ')';
        break;
    }
}

// --- as the checker reads it -----------------------------------------------

// Grammar levels, loosest first.
enum Level { lvExpression, lvSimple, lvTerm, lvPower, lvFactor };

Level LevelOf(const TExprNode* node)
{
    if (node->Kind != TNodeKind::nkBinOp)
        return lvFactor;
    switch (node->Op) {
    case TExprOp::eoAdd:
    case TExprOp::eoSub:
    case TExprOp::eoOr:
        return lvSimple;
    case TExprOp::eoMul:
    case TExprOp::eoDiv:
    case TExprOp::eoAnd:
        return lvTerm;
    case TExprOp::eoPow:
        return lvPower;
    default:
        return lvExpression;
    }
}

constexpr int MaxDecimalMagnitude = 35;  // integer digits + exponent, as the checker allows

// The shortest decimal digits that read back as the value, and the power of
// ten of the first of them: value = 0.D x 10^(power + 1).
void ShortestDigits(double value, std::string& digits, int& power)
{
    std::array<char, 64> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    const std::string sci(buf.data(), res.ptr);
    const std::size_t e = sci.find('e');
    digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    power = std::stoi(sci.substr(e + 1));
}

// A number the checker takes: an exponent only where integer digits plus
// exponent stay within its limit. Every form names the same decimal, so the
// checker's correctly rounded reading gives back the very same double.
std::string CheckableNumber(double value)
{
    if (value == ExprPi)
        return "PI";
    if (value == ExprE)
        return "E";
    std::string digits;
    int power = 0;
    ShortestDigits(value, digits, power);
    const int count = static_cast<int>(digits.size());
    std::vector<std::string> forms;
    // Plain: 1234.5, 0.00012, 1200
    if (power >= 0 && power < MaxDecimalMagnitude) {
        std::string plain = digits;
        if (count <= power + 1)
            plain.append(static_cast<std::size_t>(power + 1 - count), '0');
        else
            plain.insert(static_cast<std::size_t>(power + 1), ".");
        forms.push_back(plain);
    } else if (power < 0) {
        forms.push_back("0." + std::string(static_cast<std::size_t>(-power - 1), '0') + digits);
    }
    // Integer digits with an exponent: 12e30, 15e-7
    const int integerExponent = power - count + 1;
    if (count + std::max(integerExponent, -integerExponent) <= MaxDecimalMagnitude)
        forms.push_back(digits + "e" + std::to_string(integerExponent));
    // A point after the first digit: 1.2e31
    const std::string pointed = count > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
    if (1 + std::abs(power) <= MaxDecimalMagnitude)
        forms.push_back(pointed + "e" + std::to_string(power));
    else if (power < 0)  // tiny: 0.000ddd e-34 keeps within the limit
        forms.push_back(
            "0." +
            std::string(static_cast<std::size_t>(-power - 1 - (MaxDecimalMagnitude - 1)), '0') +
            digits + "e-" + std::to_string(MaxDecimalMagnitude - 1));
    // Only a value rounded up to 1e35 is left: 35 nines round to it as well.
    if (forms.empty())
        forms.push_back(std::string(MaxDecimalMagnitude, '9'));
    std::string best = forms.front();
    for (const std::string& form : forms)
        if (form.size() < best.size())
            best = form;
    return best;
}

class CheckablePrinter {
public:
    explicit CheckablePrinter(const TNameTable& vars) : vars_(vars) {}

    // Appends the node so that it reads back at `level`; returns true when
    // the text ends in an unbracketed minus, which would swallow a "^" after it.
    bool Print(std::string& out, const TExprNode* node, Level level)
    {
        if (LevelOf(node) < level || (node->Kind == TNodeKind::nkNeg && level == lvFactor)) {
            out += '(';
            Print(out, node, lvExpression);
            out += ')';
            return false;
        }
        switch (node->Kind) {
        case TNodeKind::nkNumber:
            out += CheckableNumber(node->Value);
            return false;
        case TNodeKind::nkVar:
            out += vars_.Items[node->Index].Name.view();
            return false;
        case TNodeKind::nkFunc:
            PrintCall(out, node);
            return false;
        case TNodeKind::nkNeg:
            out += '-';
            Print(out, node->Arg1.get(), lvPower);
            return true;
        case TNodeKind::nkBinOp:
            return PrintBinOp(out, node);
        }
        return false;
    }

private:
    const TNameTable& vars_;

    void PrintCall(std::string& out, const TExprNode* node)
    {
        AppendCall(out, node, ",", [&](const TExprNode* arg) { Print(out, arg, lvExpression); });
    }

    bool PrintBinOp(std::string& out, const TExprNode* node)
    {
        const Level level = LevelOf(node);
        // Left-associative: the left operand may be of the same level; a
        // relational operand must be bracketed, as only one is taken.
        const Level leftLevel = level == lvExpression ? lvSimple : level;
        const Level rightLevel = level == lvExpression ? lvSimple : static_cast<Level>(level + 1);
        const std::size_t start = out.size();
        const bool openMinus = Print(out, node->Arg1.get(), leftLevel);
        if (node->Op == TExprOp::eoPow && openMinus) {
            out.insert(start, 1, '(');
            out += ')';
        }
        out += OpSymbol(node->Op);
        // A minus right after "^" is read as a factor, so it needs no brackets.
        const TExprNode* right = node->Arg2.get();
        if (node->Op == TExprOp::eoPow && right->Kind == TNodeKind::nkNeg)
            return Print(out, right, lvPower);
        return Print(out, right, rightLevel);
    }
};

}  // namespace

std::string ExprToText(const TExprNode* tree, const TNameTable& vars)
{
    std::string out;
    AppendBracketed(out, tree, vars);
    return out;
}

std::string ExprToCheckableText(const TExprNode* tree, const TNameTable& vars)
{
    std::string out;
    if (tree)
        CheckablePrinter(vars).Print(out, tree, lvExpression);
    return out;
}

std::string ExprNumberText(double value)
{
    return CheckableNumber(value);
}

}  // namespace dovev
