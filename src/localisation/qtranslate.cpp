/*
 * Translates a UTF-8 text through the language table and returns it as a QString.
 */
#include "localisation/qtranslate.h"

#include "localisation/translate.h"
#include "platform/qtext.h"

namespace dovev {

QString Tr(std::string_view utf8)
{
    return platform::ToQString(TranslateMsg(utf8));
}

}  // namespace dovev
