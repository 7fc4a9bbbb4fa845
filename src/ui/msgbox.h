#pragma once
// The four message boxes through which every window reports to the user. Each passes its
// text through TranslateMsg, titles itself "DOVEV - " + a translated word and shows itself
// through the dialog seam.

#include <string_view>

#include "ui/dialogseam.h"

namespace dovev {

inline constexpr std::string_view AppTitle = "DOVEV";

// The program's name at the head of every box's caption: AppTitle until the program's main
// names itself otherwise (the solver's boxes carry the solver's name).
void SetMessageBoxProgramName(std::string_view name);

// The box ShowWarnMsg and the others show, without showing it.
TMessageBox MakeMessageBox(TMsgType type, std::string_view utf8Text);

void ShowWarnMsg(std::string_view utf8Text);
void ShowInfoMsg(std::string_view utf8Text);
void ShowErrMsg(std::string_view utf8Text);
// True only when the user chose Yes; closing the box otherwise gives false. `defaultResult`
// is the answer Enter gives: mrNo for a question whose Yes writes or deletes.
bool AskYesNo(std::string_view utf8Text, int defaultResult = mrYes);
// The same question with a text already put together (and translated piece by piece): it is
// shown whole, neither translated again nor cut.
bool AskYesNoText(std::string_view utf8Text, int defaultResult = mrYes);

}  // namespace dovev
