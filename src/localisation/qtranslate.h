#pragma once
// The translation of a text that a widget shows: TranslateMsg, handed over as a QString.

#include <QString>
#include <string_view>

namespace dovev {

// TranslateMsg(utf8) as the widgets hold it.
QString Tr(std::string_view utf8);

}  // namespace dovev
