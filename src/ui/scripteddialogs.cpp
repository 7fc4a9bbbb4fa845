/*
 * Answers boxes and choosers from two first-in-first-out queues, which AnswerNext, ChooseNext and
 * ChooseNextFiles fill. Each box and chooser is recorded before it is answered.
 */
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
    // A single-button box is a notice: it gets its own result and is not counted as unanswered.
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
    const std::optional<QStringList> paths = files_.front();
    files_.pop_front();
    // A null or empty entry cancels the chooser, and `choice` is left as it was.
    if (!paths || paths->isEmpty())
        return false;
    choice.FileNames = *paths;
    choice.FileName = paths->constFirst();
    return true;
}

}  // namespace dovev
