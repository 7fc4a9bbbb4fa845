#pragma once
// The text file view/edit logic: which files are shown at once, which after a question, how
// their bytes become lines and how the lines are written back.

#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytetext.h"

namespace dovev {

// A file this long or longer is shown only after a question.
inline constexpr std::uintmax_t LargeViewSize = 65535;
// The longest file name the window's title shows, in bytes.
inline constexpr std::size_t ViewTitleNameBytes = 64;

// What ViewTextFile does with a name before any window is made.
enum class TViewStart { vsNoName, vsMissing, vsAskLarge, vsShow };
TViewStart CheckViewStart(const std::string& fileName);

// The messages and questions of the view/edit window, each fixed piece translated.
std::string MissingFileText(std::string_view fileName);
std::string LargeFileQuestion(std::string_view fileName);
std::string ReadFailedText(std::string_view fileName);
std::string ConfirmSaveQuestion(std::string_view fileName);
std::string SaveFailedText(std::string_view fileName);
std::string ViewTitle(std::string_view fileName);

// The lines of a text file; a line ends at CR LF, LF or CR, and a line end at the very end
// makes no empty line after it.
std::vector<std::string_view> TextLines(std::string_view bytes);

// The code page a file is shown in: 866 for the system files this program keeps in it (.EQN,
// .LNG), the system code page 1251 for everything else.
platform::TByteCodePage ViewCodePage(std::string_view fileName);

// The file's bytes in `codePage` as lines for the window. Every byte becomes a character that
// ViewedBytes turns back into that byte, also where the code page has no character for it.
QStringList ViewedLines(std::string_view bytes,
                        platform::TByteCodePage codePage = platform::TByteCodePage::cp1251);
// The lines back in `codePage`, each followed by CR LF. No lines make an empty file.
std::string ViewedBytes(const QStringList& lines,
                        platform::TByteCodePage codePage = platform::TByteCodePage::cp1251);

// Replaces the file by `lines`, completely or not at all. False when the file is
// write-protected or could not be replaced; it is then byte for byte what it was.
bool SaveViewedLines(const std::string& fileName, const QStringList& lines,
                     platform::TByteCodePage codePage = platform::TByteCodePage::cp1251);

}  // namespace dovev
