#include "exchange/exchangecmd.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include "catalogue/fileops.h"
#include "exchange/exchangeform.h"
#include "exchange/exchangemsgs.h"
#include "exchange/impdlg.h"
#include "localisation/translate.h"
#include "platform/atomicfile.h"
#include "platform/qtext.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"
#include "ui/msgbox.h"

namespace dovev {

namespace {

std::string ResultText(TExchangeMode mode, int code, const std::string& target,
                       const std::string& detail)
{
    std::string text = WithDetail(TranslateMsg(ExchangeMessage(mode, code)), detail);
    if (mode == TExchangeMode::emExportDs && code == 0)
        text += target;  // "... создан файл " names the file
    return text;
}

// The new system read back into the working record; when it has errors, the editor is
// offered and what it saves replaces the file.
void ReadBackImport(const TExchangeCommand& command, const std::string& target)
{
    std::uint8_t code = rcOk;
    ReadEqnFile(target, command.DynSys, code);
    if (code == rcOk || !command.EditSystem || !AskYesNo(OfferEditorText))
        return;
    const std::string caption = TranslateMsg(EditorCaptionText) + NameOfPath(target);
    if (command.EditSystem(command.DynSys, caption) &&
        !ReplaceEqnFile(target, command.DynSys, platform::kTmpEdit))
        ShowErrMsg(TranslateMsg(SaveFailedText) + target);
}

TExchangeOutcome RunSingle(TExchangeMode mode, const TExchangeCommand& command)
{
    const TExchangeFields& fields = command.Fields;
    // The dialog checked the names trimmed; the conversion takes them the same way.
    const std::string source = TrimStr(fields.ExchangeSource);
    const std::string target = TrimStr(fields.ExchangeTarget);
    std::string detail;
    const int code = ConvertFile(mode, source, target, fields.ExchangeTitle, &detail);
    if (code != 0) {
        ShowErrMsg(ResultText(mode, code, target, detail));
        return {};
    }
    ShowInfoMsg(ResultText(mode, code, target, detail));
    if (!IsImportMode(mode))
        return {};
    ReadBackImport(command, target);
    return {true, RowCaptionOfFile(target), target};
}

TExchangeOutcome RunSeveral(TExchangeMode mode, const TExchangeCommand& command)
{
    const std::string folder = TrimStr(command.Fields.ExchangeTarget);
    const TBatchResult result =
        command.RunBatch
            ? command.RunBatch(mode, command.Fields.ExchangeSources, folder)
            : RunBatchWithProgress(&command.Dialog, mode, command.Fields.ExchangeSources, folder);
    // The summary is longer than a message: it is put together here, not cut.
    TMessageBox box = MakeMessageBox(mtInformation, {});
    box.Text = platform::ToQString(BatchSummary(mode, result));
    DialogSeam().ShowMessageBox(box);
    for (const TBatchItem& item : result.Done)
        if (item.Code == 0)
            return {true, RowCaptionOfFile(item.Target), item.Target};
    return {!result.Done.empty(), {}};
}

}  // namespace

TExchangeOutcome RunExchange(TExchangeMode mode, const TExchangeCommand& command)
{
    command.Fields.ExchangeMode = mode;
    if (command.Dialog.exec() != mrOk)
        return {};
    if (IsImportMode(mode) && !command.Fields.ExchangeSources.empty())
        return RunSeveral(mode, command);
    return RunSingle(mode, command);
}

TBatchResult RunBatchWithProgress(QWidget* parent, TExchangeMode mode,
                                  const std::vector<std::string>& sources,
                                  const std::string& folder)
{
    QProgressDialog progress(platform::ToQString(TranslateMsg(BatchProgressText)),
                             platform::ToQString(TranslateMsg("Отказаться")), 0,
                             int(sources.size()), parent);
    progress.setObjectName("BatchProgress");
    progress.setWindowTitle(platform::ToQString(std::string(AppTitle)));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);

    progress.show();

    // The worker asks the window thread before each file, so a cancel is seen between files.
    const TBatchGoOn goOn = [&](std::size_t index) {
        bool go = false;
        QMetaObject::invokeMethod(
            &progress,
            [&] {
                progress.setLabelText(platform::ToQString(TranslateMsg(BatchProgressText) +
                                                          NameOfPath(sources[index])));
                progress.setValue(int(index));
                go = !progress.wasCanceled();
            },
            Qt::BlockingQueuedConnection);
        return go;
    };
    QFutureWatcher<TBatchResult> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<TBatchResult>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(
        QtConcurrent::run([&] { return RunBatchImport(mode, sources, folder, goOn); }));
    if (!watcher.isFinished())
        loop.exec();
    progress.setValue(int(sources.size()));
    return watcher.result();
}

}  // namespace dovev
