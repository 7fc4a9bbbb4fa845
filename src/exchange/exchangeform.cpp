/*
 * Keeps the exchange dialog's decisions apart from its widgets. A table with one row per exchange
 * mode supplies captions, labels, chooser titles and filters. Helpers build filter texts, chooser
 * folders and proposed target names from that table and from the folders remembered per mode. The
 * two checks run when OK is pressed return the first failing message, or else whether an existing
 * target must be confirmed first.
 */
#include "exchange/exchangeform.h"

#include "exchange/batchconvert.h"
#include "exchange/exchangeio.h"
#include "localisation/translate.h"
#include "platform/codepage866.h"
#include "platform/files.h"
#include "platform/firstline.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr std::string_view OdeUrl =
    "https://sites.pitt.edu/~phase/bard/bardware/xpp/help/xppodes.html";
constexpr std::string_view DsUrl = "http://tp.lc.ehu.es/jma/ds/ds.html";

// The two endings of a filter: "all files" with and without a blank after the first bar.
constexpr std::string_view AllFilesSpaced = "| Все файлы *.*|*.*";
constexpr std::string_view AllFiles = "|Все файлы *.*|*.*";

// The import source filters end with the spaced "all files" piece; the .EQN filter and the export
// targets end with the unspaced one.
constexpr TFilterSpec OdeSourceFilter{"Файлы ODE ", "ODE", AllFilesSpaced};
constexpr TFilterSpec DsSourceFilter{"Файлы Dynamics Solver ", "DS", AllFilesSpaced};
constexpr TFilterSpec EqnFilter{"Динамическая система ", "EQN", AllFiles};

// Row i is found as static_cast<std::size_t>(mode) % 4, so the rows must stand in the order of the
// enum's values. Only the import rows enable the title and have a view hint; only the export rows
// give the source box the focus.
constexpr std::array<TExchangeModeInfo, ExchangeModeCount> ModeTable{{
    {"Импорт из файла ODE", "Имя исходного файла .ODE", "Имя выходного файла .EQN", true,
     "Что такое файлы *.ODE", OdeUrl, "Имя файла .ODE для импорта ...", OdeSourceFilter,
     "Сохранить в файле .EQN", EqnFilter, "Просмотр/редактирование файла .ODE", false},
    {"Экспорт в файл ODE",
     "Имя исходного файла .EQN",
     "Имя выходного файла .ODE",
     false,
     "Что такое файлы *.ODE",
     OdeUrl,
     "Имя файла .EQN для экспорта ...",
     EqnFilter,
     "Сохранить в файле .ODE",
     {"Файлы ODE ", "ODE", AllFiles},
     {},
     true},
    {"Импорт из файла Dynamics Solver", "Имя исходного файла .DS", "Имя выходного файла .EQN", true,
     "Что такое файлы *.DS", DsUrl, "Имя исходного файла .DS", DsSourceFilter,
     "Сохранить в файле .EQN", EqnFilter, "Просмотр/редактирование файла .DS", false},
    {"Экспорт в файл Dynamics Solver",
     "Имя исходного файла .EQN",
     "Имя выходного файла .DS",
     false,
     "Что такое файлы *.DS",
     DsUrl,
     "Имя файла .EQN для экспорта ...",
     EqnFilter,
     "Сохранить в файле .DS",
     {"Файлы Dynamics Solver", "DS", AllFiles},
     {},
     true},
}};

// A name of blanks only counts as blank, like an empty one.
bool IsBlank(std::string_view text)
{
    return TrimStr(text).empty();
}

// A path with no extension comes back whole.
std::string WithoutExt(std::string_view path)
{
    std::size_t point = 0;
    return std::string(HasExt(path, point) ? path.substr(0, point - 1) : path);
}

// The trimmed folder only when it names an existing directory; otherwise empty, so callers fall
// back to their default.
std::string ExistingFolder(std::string_view folder)
{
    const std::string trimmed = TrimStr(folder);
    return !trimmed.empty() && platform::DirExists(trimmed) ? trimmed : std::string();
}

}  // namespace

const TExchangeModeInfo& ModeInfo(TExchangeMode mode)
{
    return ModeTable[ModeIndex(mode)];
}

// The modulo keeps every value inside the table: a value of 5 would give row 1.
std::size_t ModeIndex(TExchangeMode mode)
{
    return static_cast<std::size_t>(mode) % ExchangeModeCount;
}

bool IsImportMode(TExchangeMode mode)
{
    return mode == TExchangeMode::emImportOde || mode == TExchangeMode::emImportDs;
}

// For {"Файлы ODE ", "ODE", AllFilesSpaced} this gives the translated name, then "*.ODE|*.ODE",
// then the translated ending.
std::string ChooserFilter(const TFilterSpec& spec)
{
    const std::string pattern = "*." + std::string(spec.Ext);
    return TranslateMsg(spec.Name) + pattern + "|" + pattern + TranslateMsg(spec.All);
}

std::string ChooserDefaultExt(const TFilterSpec& spec)
{
    return ExtOfPath("*." + std::string(spec.Ext));
}

std::string ChooserFolder(std::string_view remembered, std::string_view catalogueDir)
{
    const std::string folder = ExistingFolder(remembered);
    return folder.empty() ? std::string(catalogueDir) : folder;
}

// Everything before the file-name part is kept, so the folder keeps its trailing separator.
std::string FolderToRemember(std::string_view boxText)
{
    const std::string name = TrimStr(boxText);
    return name.substr(0, name.size() - NameOfPath(name).size());
}

// WithoutExt is applied twice to strip up to two extensions. A remembered folder gets a separator
// added; rootDir is joined as given.
std::string ProposeTargetFromChooser(TExchangeMode mode, std::string_view chosen,
                                     std::string_view rememberedTarget, std::string_view rootDir)
{
    const std::string remembered = ExistingFolder(rememberedTarget);
    const std::string folder = remembered.empty() ? std::string(rootDir) : AddBackslash(remembered);
    return folder + WithoutExt(WithoutExt(NameOfPath(chosen))) + "." + std::string(TargetExt(mode));
}

std::string ProposeTargetFromSource(TExchangeMode mode, std::string_view source)
{
    return WithoutExt(source) + "." + std::string(TargetExt(mode));
}

bool ViewButtonVisible(TExchangeMode mode, std::string_view source)
{
    return IsImportMode(mode) && !IsBlank(source);
}

// At most 255 bytes of the first line are read, then converted from code page 866; a failed read
// gives empty.
std::string ReadFirstLine(const std::string& path)
{
    constexpr std::size_t MaxLineBytes = 255;
    if (IsBlank(path))
        return {};
    const std::optional<std::string> line = platform::ReadFirstLine(path, MaxLineBytes);
    return line ? platform::OemToUtf8(*line) : std::string();
}

// Checks run in a fixed order and the first failure wins. Only an empty title fails, not one of
// blanks, and the title is needed only in the import modes.
TOkVerdict CheckExchangeEntries(TExchangeMode mode, std::string_view source,
                                std::string_view target, std::string_view title)
{
    const std::string sourceName = TrimStr(source);
    const std::string targetName = TrimStr(target);
    if (sourceName.empty())
        return {NoSourceText};
    if (!platform::FileExists(sourceName))
        return {SourceNotFoundText};
    if (targetName.empty())
        return {NoTargetText};
    if (IsImportMode(mode) && title.empty())
        return {NoTitleText};
    return {{}, platform::FileExists(targetName)};
}

// Sources are taken untrimmed and each must exist. AskOverwrite is set when the target name built
// for any source already exists in the folder.
TOkVerdict CheckBatchEntries(TExchangeMode mode, const std::vector<std::string>& sources,
                             std::string_view targetFolder)
{
    if (sources.empty())
        return {NoSourceText};
    for (const std::string& source : sources)
        if (!platform::FileExists(source))
            return {SourceNotFoundText};
    const std::string folder = TrimStr(targetFolder);
    if (folder.empty())
        return {NoTargetText};
    if (!platform::DirExists(folder))
        return {NoTargetFolderText};
    bool anyExists = false;
    for (const std::string& source : sources)
        anyExists = anyExists || platform::FileExists(BatchTargetName(mode, source, folder));
    return {{}, anyExists};
}

}  // namespace dovev
