#pragma once
// What each operator and function of the expression language computes. The
// compiled program and the plain tree walk both call these, so the meaning is
// written down once. A result that is not finite means the value has left the
// reals; the callers turn it into a stop.

#include <cmath>

#include "sysdesc/exprcheck.h"

namespace dovev {

inline double Truth(bool value)
{
    return value ? 1.0 : 0.0;
}

inline double ApplyOp(TExprOp op, double a, double b)
{
    switch (op) {
    case TExprOp::eoAdd:
        return a + b;
    case TExprOp::eoSub:
        return a - b;
    case TExprOp::eoDiv:
        return a / b;
    case TExprOp::eoMul:
        return a * b;
    case TExprOp::eoPow:
        return std::pow(a, b);
    case TExprOp::eoOr:
        return Truth(a != 0 || b != 0);
    case TExprOp::eoAnd:
        return Truth(a != 0 && b != 0);
    case TExprOp::eoLess:
        return Truth(a < b);
    case TExprOp::eoLessEq:
        return Truth(a <= b);
    case TExprOp::eoGreater:
        return Truth(a > b);
    case TExprOp::eoGreaterEq:
        return Truth(a >= b);
    case TExprOp::eoEqual:
        return Truth(a == b);
    case TExprOp::eoNotEqual:
        return Truth(a != b);
    }
    return NAN;
}

// The functions of one or two arguments ("IF" chooses a branch and is left to
// the callers, as only the chosen branch is computed).
inline double ApplyFunc(TExprFunc func, double a, double b = 0)
{
    switch (func) {
    case TExprFunc::efSin:
        return std::sin(a);
    case TExprFunc::efCos:
        return std::cos(a);
    case TExprFunc::efExp:
        return std::exp(a);
    case TExprFunc::efLn:
        return std::log(a);
    case TExprFunc::efSqrt:
        return std::sqrt(a);
    case TExprFunc::efAbs:
        return std::fabs(a);
    case TExprFunc::efAtan:
        return std::atan(a);
    case TExprFunc::efSh:
        return std::sinh(a);
    case TExprFunc::efCh:
        return std::cosh(a);
    case TExprFunc::efTh:
        return std::tanh(a);
    case TExprFunc::efTg:
        return std::tan(a);
    case TExprFunc::efHypot:
        return std::hypot(a, b);
    case TExprFunc::efSqr:
        return a * a;
    case TExprFunc::efLg:
        return std::log10(a);
    case TExprFunc::efIf:
        break;
    }
    return NAN;
}

}  // namespace dovev
