#include "search/searchcmd.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "localisation/translate.h"
#include "localisation/translateform.h"
#include "platform/qtext.h"
#include "search/condunit.h"
#include "search/fndunit.h"
#include "search/seek.h"
#include "ui/bgjob.h"
#include "ui/controls.h"
#include "ui/guard.h"
#include "ui/modalform.h"
#include "ui/msgbox.h"
#include "ui/waitcursor.h"

namespace dovev {

namespace {

constexpr int PollMs = 50;

// One walk on a background job, so that the window thread keeps turning: the rows come in
// batches, and a walk that fails (no memory for its rows, say) ends with its exception.
class TSeekRun {
public:
    TSeekRun(const std::string& rootDir, const TCondArr& conds, const TSeekWalk& walk)
    {
        job_.OnBatch = [this](std::vector<TResultRow> batch) {
            rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()),
                         std::make_move_iterator(batch.end()));
        };
        job_.OnFinished = [this](bool) { done_ = true; };
        job_.OnFailed = [this](std::exception_ptr error) {
            error_ = error;
            done_ = true;
        };
        job_.Start(
            [this, rootDir, conds, walk](std::stop_token stop, TProgress<TResultRow>& found) {
                walk(
                    rootDir, conds, [&found](const TResultRow& row) { found.Add(row); }, stop,
                    &progress_);
            });
    }

    // The end is known on the window thread only: the event loop must have turned.
    bool Done() const { return done_; }
    const TSeekProgress& Progress() const { return progress_; }
    void Stop() { job_.Stop(); }
    // The rows, once the walk has ended; the walk's exception, when it failed.
    std::vector<TResultRow> TakeRows()
    {
        job_.Wait();
        if (error_)
            std::rethrow_exception(error_);
        return std::move(rows_);
    }

private:
    std::vector<TResultRow> rows_;
    TSeekProgress progress_;
    bool done_ = false;
    std::exception_ptr error_;
    TBackgroundJob<TResultRow> job_;  // last: stopped and joined before the rest goes
};

// Counts files while the walk runs; closes itself with OK when it ends.
class TSeekProgressForm : public TModalForm {
public:
    explicit TSeekProgressForm(TSeekRun& run) : run_(run)
    {
        setObjectName("SeekProgressForm");
        setWindowTitle("Поиск");
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        Counts = MakeNamed<QLabel>("Counts");
        Counts->setMinimumWidth(320);
        CancelButton = MakeCaptioned<QPushButton>("CancelButton", "Отмена");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Counts);
        layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
        connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });
        connect(&timer_, &QTimer::timeout, this, Guarded([this] { Update(); }));
        timer_.start(PollMs);
        Update();
    }

private:
    void Update()
    {
        if (run_.Done()) {
            done(mrOk);
            return;
        }
        const TSeekProgress& p = run_.Progress();
        Counts->setText(platform::ToQString(
            TranslateMsg("Просмотрено файлов: ") + std::to_string(p.Examined.load()) + "\n" +
            TranslateMsg("Найдено систем: ") + std::to_string(p.Found.load())));
    }

    TSeekRun& run_;
    QTimer timer_;
    QLabel* Counts = nullptr;
    QPushButton* CancelButton = nullptr;
};

// The arrow over the progress window while the hourglass stands for the search.
class TArrowCursor {
public:
    TArrowCursor() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~TArrowCursor() { QApplication::restoreOverrideCursor(); }
    TArrowCursor(const TArrowCursor&) = delete;
    TArrowCursor& operator=(const TArrowCursor&) = delete;
};

// The rows found, or none when the user cancelled the walk.
std::optional<std::vector<TResultRow>> SeekWithProgress(const std::string& rootDir,
                                                        const TCondArr& conds, int delayMs,
                                                        const TSeekWalk& walk)
{
    TSeekRun run(rootDir, conds, walk);
    // A short walk ends without a window; user input waits until it has.
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (run.Done())
            wait.quit();
    });
    poll.start(PollMs);
    QTimer::singleShot(delayMs, &wait, &QEventLoop::quit);
    if (!run.Done())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (!run.Done()) {
        TSeekProgressForm form(run);
        TranslateForm(&form);
        const TArrowCursor arrow;
        if (form.exec() != mrOk) {
            run.Stop();
            run.TakeRows();  // a walk that failed as it was cancelled still says so
            return std::nullopt;
        }
    }
    return run.TakeRows();
}

}  // namespace

void RunSearchCommand(TSearchState& search, const std::string& rootDir, TForm8& conditions,
                      TForm9& results, const TSelectInMainList& select, int progressDelayMs,
                      const TSeekWalk& walk)
{
    if (conditions.exec() != mrOk)
        return;
    if (CondIsEmpty(search.Conds) && !AskYesNo("Условия не заданы,вывести список ВСЕХ систем?"))
        return;
    {
        const TWaitCursor hourglass;
        results.SetResults({});
        search.FindNextEnabled = false;
        std::optional<std::vector<TResultRow>> rows =
            SeekWithProgress(rootDir, search.Conds, progressDelayMs, walk);
        if (!rows)
            return;
        results.SetResults(std::move(*rows));
    }
    if (results.ResultCount() == 0) {
        ShowInfoMsg("Не найдены системы, удовлетворяющие заданным условиям");
        return;
    }
    if (results.exec() == mrOk)
        DoSelect(search, results, select);
}

void RunFindNextCommand(TSearchState& search, TForm9& results, const TSelectInMainList& select)
{
    if (results.exec() == mrOk)
        DoSelect(search, results, select);
}

void DoSelect(TSearchState& search, TForm9& results, const TSelectInMainList& select)
{
    const int row = results.SelectedRow();
    if (row < 0)
        return;
    if (!select(SelectTargetOf(results.Result(row).Caption))) {
        // Each line translated alone; the platform's boxes break lines at LF.
        ShowInfoMsg(TranslateMsg("Не удалось обнаружить выбранную систему.") + "\n" +
                    TranslateMsg("Возможно, файл занят или удален ..."));
        return;
    }
    results.SetCurrentResult(row);
    if (results.ResultCount() > 0)
        search.FindNextEnabled = true;
}

}  // namespace dovev
