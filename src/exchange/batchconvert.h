#pragma once
// Several sources imported in one go into a target folder, each target named after its
// source. The command line and the exchange command share it; the caller may stop it
// between files.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/convert.h"

namespace dovev {

// "osc" for ".../osc.ode": the file name without folder and extension.
std::string NameWithoutExt(std::string_view path);

// The target of `source` in `folder`: "<folder>/osc.EQN" for an import of ".../osc.ode".
std::string BatchTargetName(TExchangeMode mode, std::string_view source, std::string_view folder);

struct TBatchItem {
    std::string Source;
    std::string Target;
    int Code = 0;              // the converter's code
    bool NeedsEditor = false;  // converted, but the system read back has errors
    std::string Detail;        // the converter's detail for its message
    // The target named after the source was taken (by an earlier source of the same run, a
    // file already in the folder, or another process importing at the same moment), so this
    // one went to a name of its own ("osc (2).EQN").
    bool Renamed = false;
};

struct TBatchResult {
    std::vector<TBatchItem> Done;      // in the order of the sources
    std::vector<std::string> Skipped;  // the sources not reached when the run was stopped
};

// Asked before each file, with its 0-based index: false stops the run there.
using TBatchGoOn = std::function<bool(std::size_t index)>;

// Converts the sources one after another. A source is converted whole or not at all; what
// was converted before a stop stays. Each system takes its source's name as its title. No file
// in the folder is ever replaced: when the source's name is taken (by a file already there,
// by an earlier source of the run, by another process), the system goes to the first free
// "osc (2).EQN", "osc (3).EQN", ..., and its item says so.
// `titleUtf8`, when given, is every system's title instead.
TBatchResult RunBatchImport(TExchangeMode mode, const std::vector<std::string>& sources,
                            std::string_view folder, const TBatchGoOn& goOn,
                            const std::optional<std::string>& titleUtf8 = std::nullopt);

// The summary shown when the run ends: one line per source, its name and its result text
// (translated), marked when the system needs the editor or went to a name of its own.
std::string BatchSummary(TExchangeMode mode, const TBatchResult& result);

// The result text of one item (untranslated pieces joined by `translate`).
std::string BatchItemText(TExchangeMode mode, const TBatchItem& item,
                          const std::function<std::string(std::string_view)>& translate);

inline constexpr std::string_view BatchHeadText = "Результаты импорта:";
inline constexpr std::string_view NeedsEditorMark = "нужно отредактировать уравнения";
inline constexpr std::string_view SkippedText = "не обработан (прервано)";
inline constexpr std::string_view RenamedText = "имя уже занято другим файлом, сохранен как ";

}  // namespace dovev
