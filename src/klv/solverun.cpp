#include "klv/solverun.h"

#include "localisation/translate.h"

namespace dovev {

TSolveRun::TSolveRun(const TDynSys& sys, const TSolveOptions& options) : width_(1 + sys.EqCount)
{
    thread_ = std::thread([this, sys, options] {
        const TPointSink sink = [this](double x, std::span<const double> y) {
            const std::lock_guard lock(mutex_);
            pending_.push_back(x);
            pending_.insert(pending_.end(), y.begin(), y.end());
            return !stop_.load();
        };
        TSolveOutcome outcome = Integrate(sys, options, sink);
        const std::lock_guard lock(mutex_);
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
    rows.insert(rows.end(), pending_.begin(), pending_.end());
    pending_.clear();
    return outcome_.has_value();
}

std::optional<TSolveOutcome> TSolveRun::Outcome() const
{
    const std::lock_guard lock(mutex_);
    return outcome_;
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
