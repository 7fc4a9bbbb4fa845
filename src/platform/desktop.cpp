/*
 * Builds the command that hands a link to the desktop's opener: explorer on Windows, open on macOS
 * and xdg-open elsewhere.
 */
#include "platform/desktop.h"

#include <algorithm>
#include <cctype>

namespace dovev::platform {

#ifndef _WIN32
namespace {

bool StartsWithWww(std::string_view link)
{
    constexpr std::string_view www = "www.";
    return link.size() >= www.size() &&
           std::equal(www.begin(), www.end(), link.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace
#endif

TCommand DesktopOpenCommand(std::string_view link)
{
#if defined(_WIN32)
    return {"explorer", {std::string(link)}, false};
#else
    const std::string argument =
        StartsWithWww(link) ? "http://" + std::string(link) : std::string(link);
#if defined(__APPLE__)
    return {"open", {argument}};
#else
    return {"xdg-open", {argument}};
#endif
#endif
}

}  // namespace dovev::platform
