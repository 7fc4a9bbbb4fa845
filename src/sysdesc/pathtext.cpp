#include "sysdesc/pathtext.h"

namespace dovev {

bool IsPathDelimiter(char c)
{
    return PathDelimiters.find(c) != std::string_view::npos;
}

namespace {

std::size_t LastDelimiter(std::string_view path)
{
    for (std::size_t i = path.size(); i-- > 0;)
        if (IsPathDelimiter(path[i]))
            return i;
    return std::string_view::npos;
}

}  // namespace

bool HasExt(std::string_view path, std::size_t& pointPos)
{
    const std::size_t point = path.rfind('.');
    if (point == std::string_view::npos) {
        pointPos = 0;
        return false;
    }
    pointPos = point + 1;
    // Every byte after the point is inspected, not only the first 64: a long
    // directory name with a point in it must not pass for an extension.
    for (char c : path.substr(point + 1))
        if (IsPathDelimiter(c))
            return false;
    return true;
}

bool HasExt(std::string_view path)
{
    std::size_t ignored = 0;
    return HasExt(path, ignored);
}

std::string ExtOfPath(std::string_view path)
{
    std::size_t point = 0;
    if (!HasExt(path, point))
        return {};
    return std::string(path.substr(point, 3));
}

std::string DefaultExt(std::string_view path, std::string_view ext)
{
    if (HasExt(path))
        return std::string(path);
    std::string out(path);
    out += '.';
    out += ext;
    return out;
}

std::string NameOfPath(std::string_view path)
{
    const std::size_t last = LastDelimiter(path);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string DirOfPath(std::string_view path)
{
    const std::size_t last = LastDelimiter(path);
    if (last == std::string_view::npos)
        return {};
    if (last == 0)
        return std::string(path.substr(0, 1));
    // A drive part ("C:" or "C:\") keeps its delimiter; only Windows has one.
    const bool driveColon = IsPathDelimiter(':');
    if (driveColon && (path[last] == ':' || path[last - 1] == ':'))
        return std::string(path.substr(0, last + 1));
    return std::string(path.substr(0, last));
}

std::string AddBackslash(std::string_view dir)
{
    std::string out(dir);
    if (!out.empty() && !IsPathDelimiter(out.back()))
        out += PathSeparator;
    return out;
}

}  // namespace dovev
