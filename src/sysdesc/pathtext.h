#pragma once
// Path texts. On Linux "/" is the only delimiter (":" is an ordinary
// character); on Windows "\" and ":" are. Paths are never cut: long names
// must keep working.

#include <string>
#include <string_view>

namespace dovev {

#ifdef _WIN32
inline constexpr char PathSeparator = '\\';
inline constexpr std::string_view PathDelimiters = "\\:";
#else
inline constexpr char PathSeparator = '/';
inline constexpr std::string_view PathDelimiters = "/";
#endif

bool IsPathDelimiter(char c);
// True when the last "." of the path is not followed by a delimiter;
// `pointPos` is the 1-based position of that last point, 0 when there is none.
bool HasExt(std::string_view path, std::size_t& pointPos);
bool HasExt(std::string_view path);
std::string ExtOfPath(std::string_view path);  // at most 3 bytes
std::string DefaultExt(std::string_view path, std::string_view ext);
std::string NameOfPath(std::string_view path);
std::string DirOfPath(std::string_view path);
std::string AddBackslash(std::string_view dir);  // appends the platform's separator

}  // namespace dovev
