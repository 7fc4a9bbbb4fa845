#include "exchange/exchangecmd.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <optional>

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
#include "ui/bgjob.h"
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
    return {!result.Done.empty(), {}, {}};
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
    return RunBatchWithProgress(parent, sources, [&](const TBatchGoOn& goOn) {
        return RunBatchImport(mode, sources, folder, goOn);
    });
}

TBatchResult RunBatchWithProgress(QWidget* parent, const std::vector<std::string>& sources,
                                  const TBatchWork& work)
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

    // The one result comes as the job's one item; the window thread turns its own loop
    // meanwhile, and never waits for the worker, which waits for it.
    TBackgroundJob<TBatchResult> job;
    std::optional<TBatchResult> result;
    std::exception_ptr failure;
    QEventLoop loop;
    job.OnBatch = [&](std::vector<TBatchResult> done) { result = std::move(done.back()); };
    job.OnFinished = [&](bool) { loop.quit(); };
    job.OnFailed = [&](std::exception_ptr error) {
        failure = error;
        loop.quit();
    };
    job.Start([&](std::stop_token stop, TProgress<TBatchResult>& done) {
        // The worker asks the window thread before each file and waits for the answer, so that
        // a cancel is seen exactly between files: no file is begun once it was asked for.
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
            return go && !stop.stop_requested();
        };
        done.Add(work(goOn));
    });
    loop.exec();
    progress.setValue(int(sources.size()));
    if (failure)
        std::rethrow_exception(failure);  // to the command's guard, as the command's own
    return result.value_or(TBatchResult{});
}

}  // namespace dovev
