#pragma once
// UTF-8 texts to and from Qt's strings: the one pair every window and command uses.

#include <QString>
#include <string>
#include <string_view>

namespace dovev::platform {

inline QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Full Unicode upper case of a UTF-8 text, so that byte-wise comparisons of the results
// ignore case in every alphabet.
inline std::string UpperUtf8(std::string_view utf8)
{
    return ToUtf8(ToQString(utf8).toUpper());
}

}  // namespace dovev::platform
