#pragma once
// What the exchange dialog decides, without its widgets: the texts and states of each mode,
// the target names it proposes, the folders it remembers and the checks before it closes.
// The dialog only moves these between its controls and the exchange fields.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/convert.h"

namespace dovev {

inline constexpr std::size_t ExchangeModeCount = 4;

// The folders the choosers of each mode opened in last time, kept while the program runs.
struct TExchangeFolders {
    std::array<std::string, ExchangeModeCount> LastSourceDir;
    std::array<std::string, ExchangeModeCount> LastTargetDir;
};

// What an exchange command and the dialog hand each other. The command sets the mode; OK
// sets the rest.
struct TExchangeFields {
    TExchangeMode ExchangeMode = TExchangeMode::emImportOde;
    std::string ExchangeSource;  // UTF-8, as the source box holds it
    std::string ExchangeTarget;  // UTF-8, as the target box holds it
    std::string ExchangeTitle;   // code page 866, at most 255 bytes (imports)
    // Several sources chosen at once (imports only): then ExchangeTarget is the folder they
    // are converted into and ExchangeSource is empty.
    std::vector<std::string> ExchangeSources;
    TExchangeFolders Folders;
    // The system file selected in the catalogue when the command starts (UTF-8); an export
    // proposes it as its source. Empty: no system row is selected.
    std::string SelectedSystem;
};

// A chooser filter "<a>*.<e>|*.<e><b>": the format's files and every file.
struct TFilterSpec {
    std::string_view Name;  // a, translated
    std::string_view Ext;   // e
    std::string_view All;   // b, translated
};

// One column of the mode table. Texts are the built-in ones; the window translates them.
struct TExchangeModeInfo {
    std::string_view Caption;
    std::string_view SourceLabel;
    std::string_view TargetLabel;
    bool TitleEnabled;  // also: the title box shows its hint
    std::string_view LinkCaption;
    std::string_view LinkUrl;  // also the link's hint
    std::string_view SourceChooserTitle;
    TFilterSpec SourceFilter;
    std::string_view TargetChooserTitle;
    TFilterSpec TargetFilter;
    std::string_view ViewHint;  // empty: the view button is never shown in this mode
    bool SourceGetsFocus;
};

const TExchangeModeInfo& ModeInfo(TExchangeMode mode);
std::size_t ModeIndex(TExchangeMode mode);
bool IsImportMode(TExchangeMode mode);

// The filter text of a chooser, its pieces translated.
std::string ChooserFilter(const TFilterSpec& spec);
// The chooser's default extension, "ODE" for "*.ODE".
std::string ChooserDefaultExt(const TFilterSpec& spec);

// The folder a chooser opens in: the one remembered for the mode when it still exists, else
// the catalogue directory shown.
std::string ChooserFolder(std::string_view remembered, std::string_view catalogueDir);

// The folder part of a name in a box, kept when the dialog is left; empty for a blank name.
std::string FolderToRemember(std::string_view boxText);

// The target proposed when a source is picked in the chooser: named after the source without
// up to two extensions ("A.B.ODE" gives "A"), in the remembered target folder when it still
// exists, else in the catalogue root.
std::string ProposeTargetFromChooser(TExchangeMode mode, std::string_view chosen,
                                     std::string_view rememberedTarget, std::string_view rootDir);
// The target proposed when the source box is left: the source without its extension, in the
// source's folder.
std::string ProposeTargetFromSource(TExchangeMode mode, std::string_view source);

// The view button shows for a named source in the import modes.
bool ViewButtonVisible(TExchangeMode mode, std::string_view source);

// The first line of a system file in UTF-8; empty for a blank name or a file that cannot be
// read. The export modes show it as the title.
std::string ReadFirstLine(const std::string& path);

// The verdict on the dialog's entries when OK is pressed.
struct TOkVerdict {
    std::string_view Error;     // the first failing check's message; empty when all pass
    bool AskOverwrite = false;  // the target exists: ask before going on
};
TOkVerdict CheckExchangeEntries(TExchangeMode mode, std::string_view source,
                                std::string_view target, std::string_view title);
// The same for several sources converted into a target folder.
TOkVerdict CheckBatchEntries(TExchangeMode mode, const std::vector<std::string>& sources,
                             std::string_view targetFolder);

// Texts of the exchange dialog and commands.
inline constexpr std::string_view NoSourceText = "Не задан исходный файл";
inline constexpr std::string_view SourceNotFoundText = "Не найден исходный файл";
inline constexpr std::string_view NoTargetText = "Не задан выходной файл";
inline constexpr std::string_view NoTitleText = "Не задано название системы";
inline constexpr std::string_view OverwriteText = "Выходной файл существует.Переписать?";
inline constexpr std::string_view NoTargetFolderText = "Не найдена папка для выходных файлов";
inline constexpr std::string_view OverwriteSomeText =
    "Некоторые выходные файлы существуют.Переписать?";

}  // namespace dovev
