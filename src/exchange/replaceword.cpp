/*
 * Finds names as whole words and replaces them, building the result left to right and cutting it
 * to a byte limit. NextOccurrence is the raw search that every finder shares. FindWholeWord skips
 * occurrences that touch a name character. ReplaceWords asks it for the earliest match among all
 * pairs in the unprocessed rest, so replaced text is never searched again, and ReplaceWord is its
 * one-pair case.
 */
#include "exchange/replaceword.h"

#include <algorithm>

namespace dovev {

namespace {

// 0-based start of the next occurrence of `word` at or after `from`.
std::size_t NextOccurrence(std::string_view word, std::string_view text, std::size_t from)
{
    // An empty word would otherwise be found at every position, and ReplaceWords would then keep
    // inserting its replacement without consuming any text.
    return word.empty() ? std::string_view::npos : text.find(word, from);
}

bool IsWhole(std::string_view text, std::size_t at, std::size_t length, TNameChars chars)
{
    const bool freeBefore = at == 0 || !IsNameChar(text[at - 1], chars);
    const std::size_t end = at + length;
    const bool freeAfter = end >= text.size() || !IsNameChar(text[end], chars);
    return freeBefore && freeAfter;
}

// 0-based start of the first whole occurrence, searching the non-overlapping
// occurrences one after another; npos when there is none.
std::size_t FindWholeWord(std::string_view word, std::string_view text, TNameChars chars)
{
    std::size_t at = NextOccurrence(word, text, 0);
    // Example: "X" in "XY+X" is first found at 0 but followed by "Y", so the search resumes at 1
    // and finds 3, whose end 4 is the end of the text.
    while (at != std::string_view::npos && !IsWhole(text, at, word.size(), chars))
        at = NextOccurrence(word, text, at + word.size());
    return at;
}

}  // namespace

bool IsNameChar(char c, TNameChars chars)
{
    const bool plain =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return plain || (chars == TNameChars::ncBracket && (c == '[' || c == ']'));
}

std::size_t FindNthPos(std::string_view word, std::string_view text, int n)
{
    std::size_t at = NextOccurrence(word, text, 0);
    // Example: "AB" in "ABABAB" with n = 2 finds 0, then searches from 2 and finds 2, so the
    // result is 3.
    for (int found = 1; found < n && at != std::string_view::npos; ++found)
        at = NextOccurrence(word, text, at + word.size());
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string ReplaceWord(std::string_view text, std::string_view word, std::string_view replacement,
                        TNameChars chars, std::size_t maxLength)
{
    const TWordPair pair{std::string(word), std::string(replacement)};
    return ReplaceWords(text, std::span(&pair, 1), chars, maxLength);
}

std::string ReplaceWords(std::string_view text, std::span<const TWordPair> pairs, TNameChars chars,
                         std::size_t maxLength)
{
    std::string out;
    std::string_view rest = text;
    // Once maxLength bytes are out, nothing further can reach the cut result.
    while (out.size() < maxLength) {
        std::size_t best = std::string_view::npos;
        const TWordPair* chosen = nullptr;
        for (const TWordPair& pair : pairs) {
            const std::size_t at = FindWholeWord(pair.Word, rest, chars);
            if (at < best) {
                best = at;
                chosen = &pair;
            }
        }
        if (!chosen)
            break;
        out.append(rest.substr(0, best)).append(chosen->Replacement);
        rest.remove_prefix(best + chosen->Word.size());
    }
    // The budget left is maxLength minus what is already out; min covers a last replacement that
    // ran past maxLength, and resize then cuts that overrun.
    out.append(rest.substr(0, maxLength - std::min(out.size(), maxLength)));
    out.resize(std::min(out.size(), maxLength));
    return out;
}

}  // namespace dovev
