#pragma once
// Exceptions end at the command. A command, a show or close handler or an event filter that
// throws ends there with the error box, and the program goes on: nothing is left to unwind
// through Qt, which cannot carry an exception.

#include <exception>
#include <type_traits>
#include <utility>

namespace dovev {

// The error box for an exception caught at a command: its message, or a fixed text for an
// exception that carries none. While one such box is showing, a repeat of the failure (a
// timer, a paint) opens no other.
void ShowEscapedException(std::exception_ptr error) noexcept;

// Runs `fn`; an exception it throws is shown and swallowed. For a function that returns a
// value, the value-initialised result stands in.
template <typename Fn>
auto GuardedCall(Fn&& fn) noexcept -> std::invoke_result_t<Fn&>
{
    using TResult = std::invoke_result_t<Fn&>;
    try {
        return fn();
    } catch (...) {
        ShowEscapedException(std::current_exception());
    }
    if constexpr (!std::is_void_v<TResult>)
        return TResult{};
}

// A slot for connect() that runs `fn` through GuardedCall, with whatever arguments the signal
// brings that `fn` takes:
//   connect(button, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
template <typename Fn>
auto Guarded(Fn fn)
{
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        GuardedCall([&] {
            if constexpr (std::is_invocable_v<Fn&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        });
    };
}

}  // namespace dovev
