/*
 * Converts between code page 866 and UTF-8 by passing through code page 1251 in both directions.
 */
#include "platform/codepage866.h"

#include "platform/codepage1251.h"
#include "sysdesc/textutil.h"

namespace dovev::platform {

std::string OemToUtf8(std::string_view oem)
{
    return AnsiToUtf8(dovev::OemToAnsiStr(oem));
}

std::string Utf8ToOem(std::string_view utf8)
{
    return dovev::AnsiToOemStr(Utf8ToAnsi(utf8));
}

}  // namespace dovev::platform
