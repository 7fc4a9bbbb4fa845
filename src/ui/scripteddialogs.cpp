#include "ui/scripteddialogs.h"

namespace dovev {

int TScriptedDialogs::ShowMessageBox(const TMessageBox& box)
{
    Shown.push_back(box);
    if (!answers_.empty()) {
        const int result = answers_.front();
        answers_.pop_front();
        return result;
    }
    if (box.Buttons.size() == 1)
        return box.Buttons.front().Result;
    ++UnansweredQuestions;
    return mrCancel;
}

bool TScriptedDialogs::ChooseFile(TFileChoice& choice)
{
    Choosers.push_back(choice);
    if (files_.empty())
        return false;
    const std::optional<QString> path = files_.front();
    files_.pop_front();
    if (!path)
        return false;
    choice.FileName = *path;
    return true;
}

}  // namespace dovev
