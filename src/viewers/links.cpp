#include "viewers/links.h"

#include "localisation/translate.h"

namespace dovev {

std::string_view UserGuideAddress()
{
    // Set by the build: the README of the source tree until the guide has a web site.
    return DOVEV_USER_GUIDE_URL;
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

std::string OpenLinkFailedText(std::string_view link)
{
    return TranslateMsg("Не удалось открыть ссылку ") + std::string(link);
}

}  // namespace dovev
