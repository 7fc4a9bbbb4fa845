#pragma once
// The seam for tests: answers come from a script, and every box and chooser shown is kept so
// that a test can read its texts. Nothing is ever shown on the screen.

#include <deque>
#include <optional>
#include <vector>

#include "ui/dialogseam.h"

namespace dovev {

class TScriptedDialogs : public TDialogSeam {
public:
    // The results the next message boxes return, in order. A box with a single button that
    // finds no scripted answer returns that button's result; a question that finds none
    // returns mrCancel, as if its window had been closed.
    void AnswerNext(int result) { answers_.push_back(result); }
    // The files the next choosers return, in order; std::nullopt cancels the chooser. A
    // chooser that finds no scripted answer is cancelled.
    void ChooseNext(std::optional<QString> path)
    {
        files_.push_back(path ? std::optional<QStringList>(QStringList{*path}) : std::nullopt);
    }
    // Several files chosen at once in the next chooser.
    void ChooseNextFiles(QStringList paths) { files_.push_back(std::move(paths)); }

    int ShowMessageBox(const TMessageBox& box) override;
    bool ChooseFile(TFileChoice& choice) override;

    std::vector<TMessageBox> Shown;     // every box, in order
    std::vector<TFileChoice> Choosers;  // every chooser as it was opened
    int UnansweredQuestions = 0;        // questions that found no scripted answer

private:
    std::deque<int> answers_;
    std::deque<std::optional<QStringList>> files_;
};

}  // namespace dovev
