/*
 * Builds the addresses the viewing windows open and the warning shown when opening one fails.
 * BuiltGuidePlaces gathers the guide's places fixed at build time, UserGuideAddress picks one of
 * them for the running program, EncyclopediaAddress chooses an article by interface language, and
 * OpenLinkFailedText composes the translated warning from how the link handler ended.
 */
#include "viewers/links.h"

#include <QString>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "localisation/translate.h"
#include "platform/fspath.h"
#include "platform/qtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

TGuidePlaces BuiltGuidePlaces()
{
    return {DOVEV_USER_GUIDE_URL, DOVEV_BUILD_PROGRAM_DIR, DOVEV_SOURCE_GUIDE,
            DOVEV_INSTALLED_GUIDE};
}

std::string UserGuideAddress(const std::string& exeDir, const TGuidePlaces& places)
{
    // A web address, when the build has one, wins outright; the program's folder is then not
    // examined at all.
    if (!places.WebAddress.empty())
        return places.WebAddress;
    namespace fs = std::filesystem;
    const fs::path dir = platform::ToFsPath(exeDir);
    std::error_code error;
    // With the error_code overload a folder that cannot be compared yields false instead of
    // throwing, so the program counts as installed.
    const bool inBuild = fs::equivalent(dir, platform::ToFsPath(places.BuildProgramDir), error);
    // Only the installed guide is relative: joined to the program's folder and normalised, a
    // folder /opt/x/bin and a guide ../share/README give /opt/x/share/README.
    const fs::path guide =
        inBuild ? platform::ToFsPath(places.SourceGuide)
                : (dir / platform::ToFsPath(places.InstalledGuide)).lexically_normal();
    return platform::ToUtf8(
        QUrl::fromLocalFile(platform::detail::ToQPath(platform::FromFsPath(guide))).toString());
}

std::string_view EncyclopediaAddress(int langMode)
{
    if (langMode == lmLangFile)
        return "https://en.wikipedia.org/wiki/Dynamical_system";
    // "Динамическая_система", written the way it travels.
    return "https://ru.wikipedia.org/wiki/"
           "%D0%94%D0%B8%D0%BD%D0%B0%D0%BC%D0%B8%D1%87%D0%B5%D1%81%D0%BA%D0%B0%D1%8F_"
           "%D1%81%D0%B8%D1%81%D1%82%D0%B5%D0%BC%D0%B0";
}

std::string OpenLinkFailedText(std::string_view link, const platform::TProcessEnd& end)
{
    std::string text = TranslateMsg("Не удалось открыть ссылку ") + std::string(link);
    // A crash is checked first, since a crashed handler has no exit code worth naming; a handler
    // that never started adds nothing after the link.
    if (end.Started && end.Crashed)
        text += TranslateMsg(" (программа открытия ссылок прервана)");
    else if (end.Started && end.ExitCode != 0)
        text += TranslateMsg(" (код завершения ") + IntStr(end.ExitCode) + ")";
    return text;
}

}  // namespace dovev
