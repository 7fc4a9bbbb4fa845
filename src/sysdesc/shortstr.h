#pragma once
// Bounded single-byte texts. A ShortString<N> keeps at most N bytes; assigning a
// longer text keeps the first N bytes and silently drops the rest, so no caller
// can forget the cut. It is a plain value (no heap), so records built from it
// copy and clear as a whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dovev {

template <std::size_t N>
class ShortString {
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 bytes");

public:
    static constexpr std::size_t MaxLength = N;

    ShortString() = default;
    ShortString(std::string_view text) { assign(text); }  // NOLINT: cutting conversion is the point
    ShortString(const char* text) { assign(text); }       // NOLINT
    ShortString(const std::string& text) { assign(text); }  // NOLINT

    ShortString& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    ShortString& operator=(const char* text)
    {
        assign(text);
        return *this;
    }
    ShortString& operator=(const std::string& text)
    {
        assign(text);
        return *this;
    }

    void assign(std::string_view text)
    {
        len_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
        if (len_ > 0)
            std::memcpy(data_.data(), text.data(), len_);
    }
    void clear() { len_ = 0; }

    std::string_view view() const { return {data_.data(), len_}; }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }

    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    char operator[](std::size_t i) const { return data_[i]; }

    friend bool operator==(const ShortString& a, const ShortString& b)
    {
        return a.view() == b.view();
    }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.view() == b; }

private:
    std::uint8_t len_ = 0;
    std::array<char, N> data_{};
};

using Str255 = ShortString<255>;

// A fixed array indexed from 1, so that code reads like the record it models
// (Eq[1] is the right-hand side of Y1').
template <typename T, std::size_t N>
struct Array1 {
    std::array<T, N> items{};

    T& operator[](std::size_t i) { return items[i - 1]; }
    const T& operator[](std::size_t i) const { return items[i - 1]; }
    static constexpr std::size_t size() { return N; }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    friend bool operator==(const Array1&, const Array1&) = default;
};

// Cuts a computed text to the 255 bytes that every routine result may hold.
inline std::string Cut255(std::string text)
{
    if (text.size() > 255)
        text.resize(255);
    return text;
}

}  // namespace dovev
