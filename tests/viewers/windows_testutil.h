#pragma once
// What the viewing windows' tests share: a recorder in place of the desktop's link handler
// and a way to act on a modal window while it is shown.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/programplaces.h"

namespace viewers_test {

struct TStartRecorder {
    struct Call {
        std::string Program;
        std::vector<std::string> Args;
    };
    std::vector<Call> Calls;
    bool Starts = true;  // what the stand-in handler answers

    platform::TStartProcess Handler()
    {
        return [this](const std::string& program, const std::vector<std::string>& args,
                      const std::string&) {
            Calls.push_back({program, args});
            return Starts;
        };
    }
    // The links handed over, one argument each call.
    std::vector<std::string> Links() const
    {
        std::vector<std::string> links;
        for (const Call& call : Calls)
            links.insert(links.end(), call.Args.begin(), call.Args.end());
        return links;
    }
};

// Runs `act` on the modal window the next event loop shows (nullptr when there is none).
inline void WhenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] { act(QApplication::activeModalWidget()); });
}

}  // namespace viewers_test
