#pragma once
// The checker of right-hand sides: a recursive-descent parser with one
// character of look-ahead. It reports the first error by code and position
// and, for a correct text, builds an expression tree. Nothing is evaluated.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sysdesc/nametable.h"

namespace dovev {

enum class TNodeKind : std::uint8_t { nkNumber = 0, nkVar = 1, nkFunc = 2, nkNeg = 3, nkBinOp = 4 };

enum class TExprFunc : std::uint8_t {
    efSin = 0,
    efCos = 1,
    efExp = 2,
    efLn = 3,
    efSqrt = 4,
    efAbs = 5,
    efIf = 6,
    efAtan = 7,
    efSh = 8,
    efCh = 9,
    efTh = 10,
    efTg = 11,
    efHypot = 12,
    efSqr = 13,
    efLg = 14,
};

enum class TExprOp : std::uint8_t {
    eoAdd = 0,
    eoSub = 1,
    eoDiv = 2,
    eoMul = 3,
    eoPow = 4,
    eoOr = 5,
    eoAnd = 6,
    eoLess = 7,
    eoLessEq = 8,
    eoGreater = 9,
    eoGreaterEq = 10,
    eoEqual = 11,
    eoNotEqual = 12,
};

// Error codes of a run; 0 means the text is correct.
enum ExprError : std::int16_t {
    ExprOk = 0,
    ExprDigitExpected = 1,
    ExprNameTooLong = 2,
    ExprBadElement = 3,
    ExprLeftParenExpected = 4,
    ExprRightParenExpected = 5,
    ExprUnfinished = 6,
    ExprUnknownVariable = 7,
    ExprTooLong = 8,  // the text does not fit the 255 bytes of a right-hand side; position 256
    ExprCommaExpected = 13,
    ExprExponentTooLarge = -1,
};

// The values of the named constants "PI" and "E".
constexpr double ExprPi = 3.141592653589793;
constexpr double ExprE = 2.718281828459045;

struct TExprNode;
using TExprTree = std::unique_ptr<TExprNode>;

struct TExprNode {
    TNodeKind Kind = TNodeKind::nkNumber;
    double Value = 0;                   // nkNumber
    std::uint8_t Index = 0;             // nkVar: 1-based index in the variable table
    TExprFunc Func = TExprFunc::efSin;  // nkFunc
    TExprOp Op = TExprOp::eoAdd;        // nkBinOp
    // nkFunc: Arg1..Arg3; nkNeg: Arg1; nkBinOp: Arg1 = left, Arg2 = right.
    TExprTree Arg1, Arg2, Arg3;

    const TExprNode* Left() const { return Arg1.get(); }
    const TExprNode* Right() const { return Arg2.get(); }
    const TExprNode* Arg() const { return Arg1.get(); }
};

struct TExprResult {
    TExprTree Tree;  // none when Code != 0
    std::int16_t Code = ExprOk;
    std::int16_t Position = 0;  // 1-based, set only when Code != 0
};

// `text` is used untrimmed. One longer than the 255 bytes of a right-hand side is an error
// (ExprTooLong at position 256), never judged by its first 255 bytes alone.
TExprResult CheckExpr(std::string_view text, const TNameTable& vars);
bool ExprIsValid(std::string_view text, const TNameTable& vars);
// X, Y1..Yn, C1..C30 in this order (n is 0..25).
void MakeVarTable(int n, TNameTable& vars);
// The table MakeVarTable(n) fills, built once per n (0..25) for hot paths.
const TNameTable& StandardVarTable(int n);
bool ExprUsesName(const TExprNode* tree, std::string_view name, const TNameTable& vars);
void FreeExprTree(TExprTree& tree);

// The message shown for an error code ("" for an unknown code).
std::string_view ExprErrorText(int code);
// The first keyword of a function and the symbol of an operator.
std::string_view FuncKeyword(TExprFunc func);
std::string_view OpSymbol(TExprOp op);
int FuncArgCount(TExprFunc func);

}  // namespace dovev
