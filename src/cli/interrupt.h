#pragma once
// Ctrl+C (SIGINT) and SIGTERM in a long command. While a TInterruptStop lives, either signal
// raises its stop token instead of ending the process at once: the command finishes the row it
// is writing (every row goes out whole), keeps what it has done, says on standard error where
// it stopped and exits with 128 + the signal's number, as a shell reports a process that the
// signal ended (130 for Ctrl+C, 143 for SIGTERM). A second signal ends the process at once.

#include <atomic>
#include <csignal>
#include <stop_token>
#include <thread>

namespace dovev::cli {

class TInterruptStop {
public:
    TInterruptStop();   // takes over both signals
    ~TInterruptStop();  // gives them back to the handlers before
    TInterruptStop(const TInterruptStop&) = delete;
    TInterruptStop& operator=(const TInterruptStop&) = delete;

    std::stop_token Token() const { return source_.get_token(); }
    // The signal that came, 0 while none did.
    int Signal() const;
    // The exit status of a command that stopped: 128 + Signal(), or 1 when no signal stopped it.
    int ExitStatus() const { return Signal() != 0 ? 128 + Signal() : 1; }

private:
    std::stop_source source_;
    void (*previousInt_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
    // A signal handler may only touch a lock-free atomic; this thread passes the signal on to
    // the stop token.
    std::jthread watcher_;
};

}  // namespace dovev::cli
