#pragma once
// The searchable facts that come from the right-hand sides: autonomy, the
// parameters used, the polynomial form, the chain Y1' = Y2, Y2' = Y3, ...
// The free functions parse the right-hand sides anew on each call; TSysFacts
// gives the same answers from one parse of each right-hand side.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"

namespace dovev {

struct TPolyScan {
    bool IsPoly = true;
    int MaxDegree = 0;
};

bool IsSingleHigherOrder(const TDynSys& sys);
int CountUsedParams(const TDynSys& sys);
TPolyScan PolyScan(const TDynSys& sys);
// The degree of `node` in the names at table positions lo..hi, or -1 when it
// is not a polynomial in them.
int PolyDegree(const TExprNode* node, int lo, int hi);
// A number node with an integral value within 32 bits (|fraction| < 1E-10);
// `value` gets it rounded.
bool IsIntConst(const TExprNode* node, std::int32_t& value);

// The set of table positions (1..100) that a tree refers to.
using TIndexSet = std::bitset<TNameTable::Capacity + 1>;
TIndexSet UsedIndices(const TExprNode* node);

// The facts of one system, each right-hand side parsed at most once and only
// when a fact is first asked for.
class TSysFacts {
public:
    // `trees`, when given, are the trees the reader's check built of the
    // right-hand sides; they are used instead of parsing them again.
    explicit TSysFacts(const TDynSys& sys, const TEqnTrees* trees = nullptr)
        : sys_(sys), trees_(trees)
    {}

    bool Autonomous();
    int UsedParams();
    TPolyScan Poly();

private:
    struct TEqParse {
        const TExprNode* Tree = nullptr;  // none on error
        TExprTree Owned;                  // parsed here with X, Y1..Y25, C1..C30
        TIndexSet Used;                   // positions in that wide table
        bool ParsesInOrder = false;       // parses with only Y1..Y<EqCount>
    };

    const TDynSys& sys_;
    const TEqnTrees* trees_;
    std::bitset<MaxEquations> parsed_;
    std::array<TEqParse, MaxEquations> eqs_;
    std::optional<bool> autonomous_;
    std::optional<int> usedParams_;
    std::optional<TPolyScan> poly_;

    const TEqParse& Eq(int i);
};

}  // namespace dovev
