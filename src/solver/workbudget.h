#pragma once
// A bound on the work of one job (one system of the atlas), counted in evaluations of the
// right-hand sides rather than in time, so that where a job stops does not depend on the machine
// or on what else runs. While a TWorkScope of the budget lives on a thread, every integrator
// working on that thread charges its evaluations to it; past the limit the budget raises its stop
// token, which the job's analyses were given, and they end as on any stop. Exceeded() then tells
// the bound from a stop of the caller's.

#include <atomic>
#include <stop_token>

namespace dovev {

class TWorkBudget {
public:
    // A stop of `outer` stops the job as well.
    explicit TWorkBudget(long limit, std::stop_token outer = {});
    TWorkBudget(const TWorkBudget&) = delete;
    TWorkBudget& operator=(const TWorkBudget&) = delete;

    std::stop_token Token() const { return source_.get_token(); }
    long Limit() const { return limit_; }
    long Spent() const { return spent_; }
    bool Exceeded() const { return spent_ >= limit_; }

    void Charge(long evaluations);

private:
    struct TForward {
        std::stop_source* Target;
        void operator()() const { Target->request_stop(); }
    };
    long limit_;
    std::atomic<long> spent_{0};
    std::stop_source source_;
    std::stop_callback<TForward> forward_;
};

// The budget that the evaluations on this thread are charged to while it lives.
class TWorkScope {
public:
    explicit TWorkScope(TWorkBudget& budget);
    ~TWorkScope();
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;

private:
    TWorkBudget* previous_;
};

// Charges evaluations of a right-hand side to the budget of this thread, if any.
void ChargeWork(long evaluations = 1);

}  // namespace dovev
