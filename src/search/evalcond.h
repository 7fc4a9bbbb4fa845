#pragma once
// One condition on one system, and the four conditions of a search on the
// files of a walk.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "search/searchcond.h"
#include "sysdesc/dynsys.h"

namespace dovev {

// `fileName` is the file's name without its extension (UTF-8), `readCode`
// what ReadEqnFile returned, `filePath` the path it read (for the date).
// Each call parses the right-hand sides that the field needs.
bool EvalCond(const TSearchCond& cond, const TDynSys& sys, std::string_view fileName, int readCode,
              const std::string& filePath);
bool EvalDateCond(const std::string& filePath, const TSearchCond& cond);

// The conditions of one search, their operands prepared once. A file is
// judged with each right-hand side parsed at most once, and only when a
// condition that is reached needs it.
class TCondEvaluator {
public:
    explicit TCondEvaluator(const TCondArr& conds);
    // `trees`: the reader's trees of the right-hand sides, when it kept them.
    bool Matches(const TDynSys& sys, std::string_view fileName, int readCode,
                 const std::string& filePath, const TEqnTrees* trees = nullptr) const;

private:
    struct TPrepared {
        TSearchCond Cond;
        std::string Operand;  // text operands in upper-case UTF-8
    };
    std::array<TPrepared, 4> conds_;
    int count_ = 0;  // conditions with a field 1..13, in order
};

}  // namespace dovev
