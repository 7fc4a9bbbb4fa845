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
    // How the stand-in handler ends, told at once: started and successful unless a test says
    // otherwise.
    bool Starts = true;
    int ExitCode = 0;
    bool Crashes = false;

    dovev::platform::TRunProcess Handler()
    {
        return [this](const std::string& program, const std::vector<std::string>& args,
                      const dovev::platform::TProcessEnded& ended) {
            Calls.push_back({program, args});
            ended({Starts, Crashes, ExitCode});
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
