#pragma once
// Whole-word replacement of names inside right-hand sides. A name character
// is a digit, an ASCII letter or "_"; the bracket form also counts "[" and
// "]", so that "x" is not found inside "x[1]" while "x[1]" is found whole.
// Matching is case-sensitive and every result is cut to `maxLength` bytes,
// 255 unless a caller works on longer texts.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace dovev {

enum class TNameChars : unsigned char { ncPlain, ncBracket };

bool IsNameChar(char c, TNameChars chars = TNameChars::ncPlain);

// 1-based position of the N-th non-overlapping occurrence of `word` in
// `text` (N <= 1 means the first), 0 when there are fewer than N.
std::size_t FindNthPos(std::string_view word, std::string_view text, int n);

std::string ReplaceWord(std::string_view text, std::string_view word, std::string_view replacement,
                        TNameChars chars = TNameChars::ncPlain, std::size_t maxLength = 255);

struct TWordPair {
    std::string Word;
    std::string Replacement;
};

// Replaces every listed word in one left-to-right pass, so that a
// replacement is never searched again: renaming "Y2" to "Y1" and "Y1" to
// "Y2" swaps them instead of merging them. Where two words start at the same
// place, the one listed first wins. Empty words are never found.
std::string ReplaceWords(std::string_view text, std::span<const TWordPair> pairs,
                         TNameChars chars = TNameChars::ncPlain, std::size_t maxLength = 255);

}  // namespace dovev
