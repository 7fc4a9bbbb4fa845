#pragma once
// Our std::string paths to and from std::filesystem, for code that needs a std::filesystem
// path or stream of its own (the search walk, the language file). On Windows our strings are
// UTF-8 and the file system's are wide; elsewhere both are the same bytes, so that a name the
// file system gives comes back to it unchanged.

#include <QFile>
#include <QString>
#include <filesystem>

#include "platform/qtext.h"
#include <string>
#include <string_view>

namespace dovev::platform {

inline std::filesystem::path ToFsPath(std::string_view path)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(std::string(path));
#endif
}

inline std::string FromFsPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
#else
    return path.native();
#endif
}

namespace detail {

// For the few calls that need Qt (starting a process). Qt decodes names as UTF-8 off Windows.
inline QString ToQPath(const std::string& path)
{
#ifdef _WIN32
    return ToQString(path);
#else
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
#endif
}

}  // namespace detail
}  // namespace dovev::platform
