#pragma once
// The four exchange commands of the main window: the dialog, the conversion, the messages,
// for imports the read-back with the offer of the editor, and what the list must show after.

#include <functional>
#include <string>
#include <vector>

#include "exchange/batchconvert.h"
#include "exchange/convert.h"

class QWidget;

namespace dovev {

class TForm5;
struct TDynSys;
struct TExchangeFields;

// Opens the editor on `sys` with the window caption given (UTF-8); true when it closed with OK.
using TEditSystemFn = std::function<bool(TDynSys& sys, const std::string& caption)>;

// Runs the several-file import, asking before each file whether to go on.
using TBatchRunner = std::function<TBatchResult(
    TExchangeMode mode, const std::vector<std::string>& sources, const std::string& folder)>;

// What the main window does when a command ends.
struct TExchangeOutcome {
    bool Refresh = false;       // the directory changed: refresh the list
    std::string SelectCaption;  // then select the row with this caption, when not empty
    std::string Target;         // the file imported (the first of several), to find its row
};

struct TExchangeCommand {
    TExchangeFields& Fields;
    TDynSys& DynSys;  // the working record the import is read back into
    TForm5& Dialog;
    TEditSystemFn EditSystem;  // empty: the offer of the editor is not made
    TBatchRunner RunBatch;     // empty: RunBatchWithProgress over the dialog
};

TExchangeOutcome RunExchange(TExchangeMode mode, const TExchangeCommand& command);

// The several-file import with a progress window over `parent` that stops between files when
// cancelled; the work runs off the window thread. An exception of the work comes back out of
// here, to the command's guard.
TBatchResult RunBatchWithProgress(QWidget* parent, TExchangeMode mode,
                                  const std::vector<std::string>& sources,
                                  const std::string& folder);
// The same progress window around any run over `sources` that asks before each file (the
// tests give one that fails).
using TBatchWork = std::function<TBatchResult(const TBatchGoOn& goOn)>;
TBatchResult RunBatchWithProgress(QWidget* parent, const std::vector<std::string>& sources,
                                  const TBatchWork& work);

inline constexpr std::string_view OfferEditorText =
    "Описание системы содержит ошибки. Попробуем отредактировать уравнения?";
inline constexpr std::string_view EditorCaptionText =
    "Редактирование описания динамической системы-";
inline constexpr std::string_view SaveFailedText = "Ошибка при сохранении системы ";
inline constexpr std::string_view BatchProgressText = "Импорт файла ";

}  // namespace dovev
