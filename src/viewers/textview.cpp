/*
 * Decides how a text file is opened for viewing, builds the view window's translated messages, and
 * converts between the file's bytes and editable lines. CheckViewStart is consulted before
 * anything is read. ViewedLines splits the bytes with TextLines and decodes each line in the code
 * page ViewCodePage picks from the extension. On saving, ViewedBytes encodes the lines back in
 * that same code page and SaveViewedLines writes the result through WriteFileAtomic.
 */
#include "viewers/textview.h"

#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

TViewStart CheckViewStart(const std::string& fileName)
{
    // A name made only of blanks counts as no name, so it never reaches the file system.
    if (TrimStr(fileName).empty())
        return TViewStart::vsNoName;
    if (!platform::FileExists(fileName))
        return TViewStart::vsMissing;
    const auto size = platform::FileSize(fileName);
    // When the size cannot be read the file is shown without the question; 65535 bytes or more
    // asks first.
    return size && *size >= LargeViewSize ? TViewStart::vsAskLarge : TViewStart::vsShow;
}

std::string MissingFileText(std::string_view fileName)
{
    return TranslateMsg("Не найден файл ") + std::string(fileName);
}

std::string LargeFileQuestion(std::string_view fileName)
{
    return TranslateMsg("Файл ") + std::string(fileName) +
           TranslateMsg(" великоват для просмотра/редактирования. ") +
           TranslateMsg("Все равно просматривать?");
}

std::string ReadFailedText(std::string_view fileName)
{
    return TranslateMsg("Ошибка при чтении файла ") + std::string(fileName);
}

std::string ConfirmSaveQuestion(std::string_view fileName)
{
    return TranslateMsg("Вы АБСОЛЮТНО уверены, что хотите изменить файл ") + std::string(fileName) +
           "?";
}

std::string SaveFailedText(std::string_view fileName)
{
    return TranslateMsg("Не удалось сохранить изменения в файле ") + std::string(fileName) +
           TranslateMsg(". Файл остался прежним.");
}

std::string ViewTitle(std::string_view fileName)
{
    // Only the file's own name, without its folder, goes into the title, cut to at most
    // ViewTitleNameBytes bytes.
    return TranslateMsg("Просмотр/редактирование - ") +
           CutUtf8(NameOfPath(fileName), ViewTitleNameBytes);
}

std::vector<std::string_view> TextLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        // A CR directly followed by LF is one line end: "a\r\nb\r" gives "a" and "b", and after
        // "b" start reaches the size, so no empty line follows. "a\n\nb" keeps its empty middle
        // line.
        start = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() &&
            bytes[start] == '\n')
            ++start;
    }
    return lines;
}

platform::TByteCodePage ViewCodePage(std::string_view fileName)
{
    // The extension is compared in upper case, so .eqn and .Eqn are read in 866 too.
    const std::string ext = UpStr(ExtOfPath(fileName));
    return ext == "EQN" || ext == "LNG" ? platform::TByteCodePage::cp866
                                        : platform::TByteCodePage::cp1251;
}

QStringList ViewedLines(std::string_view bytes, platform::TByteCodePage codePage)
{
    QStringList lines;
    for (const std::string_view line : TextLines(bytes))
        lines.append(platform::TextFromBytes(line, codePage));
    return lines;
}

std::string ViewedBytes(const QStringList& lines, platform::TByteCodePage codePage)
{
    std::string bytes;
    for (const QString& line : lines) {
        bytes += platform::BytesFromText(line, codePage);
        // Every line, the last included, gets CR LF, so a file without a final line end gains one
        // when saved.
        bytes += "\r\n";
    }
    return bytes;
}

bool SaveViewedLines(const std::string& fileName, const QStringList& lines,
                     platform::TByteCodePage codePage)
{
    // The write-protection check comes first, so a read-only file fails without any write being
    // tried.
    return platform::FileWritable(fileName) &&
           platform::WriteFileAtomic(fileName, ViewedBytes(lines, codePage), platform::kTmpSave);
}

}  // namespace dovev
