#pragma once
// The text toolbox: trimming and case of byte texts, the 866 <-> 1251 letter
// tables, number texts and the key filters of number-entry fields. All results
// are cut to 255 bytes like every other routine result.

#include <cstdint>
#include <string>
#include <string_view>

namespace dovev {

std::string TrimStr(std::string_view text);  // drops bytes below 33 at both ends
// The same without the cut at 255 bytes, for a UTF-8 text that is cut only
// after it has been converted to a single-byte code page.
std::string_view TrimView(std::string_view text);
std::string DelBlanks(std::string_view text);  // drops every blank (code 32)
std::string UpStr(std::string_view text);      // a..z -> A..Z only
std::string LowStr(std::string_view text);     // A..Z -> a..z only
std::string CharStr(char ch, int count);
std::string PadStr(std::string_view text, int width);
std::string XlatStr(std::string_view text, std::string_view source, std::string_view target);
// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t limit);

// The 72 Cyrillic letters in the order а..я, А..Я, Є є Ї ї І і Ё ё.
extern const std::string_view AnsiLetters;        // code page 1251
extern const std::string_view OemLetters;         // code page 866
std::string AnsiToOemStr(std::string_view text);  // 1251 -> 866
std::string OemToAnsiStr(std::string_view text);  // 866 -> 1251

std::string IntStr(std::int32_t value);
// Fixed-point text, never an exponent, right-aligned in `width`; not cut when longer. The last
// digit is rounded as a reader expects: the shortest decimal text that reads back as `value`
// (0.15, not 0.1499999...) is rounded half away from zero.
std::string RealStr(double value, int width, int decimals);

// On failure the result flag is false and `value` holds the 1-based position of
// the first byte that does not fit the syntax.
bool StrToReal(std::string_view text, double& value);
bool StrToInt16(std::string_view text, std::int16_t& value);

// Key filters of number-entry fields: a key that is not allowed becomes code 0.
void IntKeyFilter(char& key);
void RealKeyFilter(char& key);

// Reads a decimal real from an already isolated token (optional sign, digits,
// optional point and fraction, optional exponent). Shared by StrToReal and the
// .EQN reader. Returns the index of the first bad byte, or npos on success.
std::size_t ParseDecimalReal(std::string_view token, double& value);

}  // namespace dovev
