#include "klv/solverun.h"

#include <new>

#include "localisation/translate.h"

namespace dovev {

TSolveRun::TSolveRun(const TDynSys& sys, const TSolveOptions& options)
    : TSolveRun(1 + sys.EqCount,
                [sys, options](const TPointSink& sink) { return Integrate(sys, options, sink); })
{}

TSolveRun::TSolveRun(int width, TWork work) : width_(width)
{
    thread_ = std::thread([this, work = std::move(work)] {
        const TPointSink sink = [this](double x, std::span<const double> y) {
            const std::lock_guard lock(mutex_);
            pending_.push_back(x);
            pending_.insert(pending_.end(), y.begin(), y.end());
            lastX_ = x;
            return !stop_.load();
        };
        TSolveOutcome outcome;
        std::string_view failure;
        try {
            outcome = work(sink);
        } catch (const std::bad_alloc&) {
            failure = OutOfMemoryText;
        } catch (...) {
            failure = InternalErrorText;
        }
        const std::lock_guard lock(mutex_);
        if (!failure.empty())
            outcome = MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, lastX_, failure);
        outcome_ = std::move(outcome);
    });
}

TSolveRun::~TSolveRun()
{
    Stop();
    thread_.join();
}

bool TSolveRun::Take(std::vector<double>& rows)
{
    const std::lock_guard lock(mutex_);
    if (takeFailure_)
        return true;
    try {
        rows.insert(rows.end(), pending_.begin(), pending_.end());
    } catch (const std::bad_alloc&) {
        // The points already taken stay; the run ends here rather than the program.
        stop_ = true;
        takeFailure_ =
            MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, lastX_, OutOfMemoryText);
        return true;
    }
    pending_.clear();
    return outcome_.has_value();
}

std::optional<TSolveOutcome> TSolveRun::Outcome() const
{
    const std::lock_guard lock(mutex_);
    return takeFailure_ ? takeFailure_ : outcome_;
}

std::string TranslatedSolveMessage(const TSolveOutcome& outcome)
{
    // The message reads "[Yk': ]fault[: detail], X = number"; only its words translate.
    std::string_view text = outcome.Message;
    const std::size_t xAt = text.rfind(", X = ");
    if (xAt == std::string_view::npos)
        return TranslateMsg(text);
    std::string_view words = text.substr(0, xAt);
    std::string out;
    if (const std::size_t equationEnd = words.find("': ");
        outcome.Equation > 0 && equationEnd != std::string_view::npos) {
        out = std::string(words.substr(0, equationEnd + 3));
        words.remove_prefix(equationEnd + 3);
    }
    const std::size_t detailAt = words.find(": ");
    out += TranslateMsg(words.substr(0, detailAt));
    if (detailAt != std::string_view::npos)
        out += ": " + TranslateMsg(words.substr(detailAt + 2));
    return out + std::string(text.substr(xAt));
}

}  // namespace dovev
