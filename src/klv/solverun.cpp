/*
 * Wraps one integration as a callable job. The system-based constructor copies the system and
 * options into a closure that calls Integrate. operator() turns each point the integrator sends
 * into one row (X, Y1..Yn) for the caller's sink, and tells the work to go on only while no stop
 * has been asked for. FailedSolveOutcome turns an exception carried out of a run into an outcome,
 * and the message functions translate an outcome's text for the window.
 */
#include "klv/solverun.h"

#include <QString>
#include <new>
#include <vector>

#include "localisation/translate.h"

namespace dovev {

// The width is 1 + EqCount, X before the Y values of each point. The lambda captures sys and
// options by value, so the run does not depend on the caller's objects staying alive.
TSolveRun::TSolveRun(const TDynSys& sys, const TSolveOptions& options)
    : TSolveRun(1 + sys.EqCount,
                [sys, options](const TPointSink& sink) { return Integrate(sys, options, sink); })
{}

TSolveRun::TSolveRun(int width, TWork work) : width_(width), work_(std::move(work)) {}

TSolveOutcome TSolveRun::operator()(std::stop_token stop, const TRowSink& rows) const
{
    // One buffer serves every point: it is reserved to width_ once and then refilled, so rows of
    // width_ numbers need no further allocation.
    std::vector<double> row;
    row.reserve(std::size_t(width_));
    return work_([&](double x, std::span<const double> y) {
        row.assign(1, x);
        row.insert(row.end(), y.begin(), y.end());
        rows(row);
        // The sink answers true until a stop is requested; that answer lets the work end at this
        // point.
        return !stop.stop_requested();
    });
}

TSolveOutcome FailedSolveOutcome(std::exception_ptr error, double lastX)
{
    std::string_view failure = InternalErrorText;
    try {
        // Rethrowing is the only way to learn the type held by an exception_ptr. Anything but
        // bad_alloc is reported as an internal error.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        failure = OutOfMemoryText;
    } catch (...) {
    }
    return MakeSolveOutcome(TSolveOutcome::soIntegratorFailure, 0, lastX, failure);
}

namespace {

// A message of the window is a sentence: it begins with a capital letter (the command line's
// messages, which follow a program's name, do not).
std::string Capitalised(const std::string& text)
{
    // The conversion goes through QString so that the first whole character is upper-cased, not
    // the first byte of a multi-byte UTF-8 sequence.
    QString sentence = QString::fromUtf8(text);
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toUpper();
    return sentence.toStdString();
}

}  // namespace

std::string TranslatedSolveMessage(const TSolveOutcome& outcome)
{
    // The message reads "[Yk': ]fault[: detail], X = number"; only its words translate.
    std::string_view text = outcome.Message;
    // rfind finds the last ", X = ", which starts the tail copied untranslated. For "Yk': fault:
    // detail, X = 1.5", words are "Yk': fault: detail" and the tail is ", X = 1.5". With no such
    // tail, the whole message is looked up at once.
    const std::size_t xAt = text.rfind(", X = ");
    if (xAt == std::string_view::npos)
        return Capitalised(TranslateMsg(text));
    std::string_view words = text.substr(0, xAt);
    std::string out;
    // The "Yk': " prefix is split off only when the outcome names an equation. Otherwise a "': "
    // is not taken for an equation prefix.
    if (const std::size_t equationEnd = words.find("': ");
        outcome.Equation > 0 && equationEnd != std::string_view::npos) {
        out = std::string(words.substr(0, equationEnd + 3));
        words.remove_prefix(equationEnd + 3);
    }
    // Only the first ": " separates the fault from its detail. Each side is looked up on its own,
    // so each can have its own entry.
    const std::size_t detailAt = words.find(": ");
    out += TranslateMsg(words.substr(0, detailAt));
    if (detailAt != std::string_view::npos)
        out += ": " + TranslateMsg(words.substr(detailAt + 2));
    return Capitalised(out + std::string(text.substr(xAt)));
}

std::string AnalysisFailureText(const std::string& problem, const TSolveOutcome& outcome)
{
    return problem.empty() ? TranslatedSolveMessage(outcome) : problem;
}

}  // namespace dovev
