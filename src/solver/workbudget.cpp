/*
 * Keeps a thread-local pointer to the budget that ChargeWork adds evaluations to, set by the
 * newest TWorkScope on the thread; each scope restores the previous pointer when it ends, so
 * scopes nest.
 */
#include "solver/workbudget.h"

namespace dovev {

namespace {

thread_local TWorkBudget* current = nullptr;

}  // namespace

TWorkBudget::TWorkBudget(long limit, std::stop_token outer)
    : limit_(limit), forward_(std::move(outer), TForward{&source_})
{}

void TWorkBudget::Charge(long evaluations)
{
    if (spent_.fetch_add(evaluations) + evaluations >= limit_)
        source_.request_stop();
}

TWorkScope::TWorkScope(TWorkBudget& budget) : previous_(current)
{
    current = &budget;
}

TWorkScope::~TWorkScope()
{
    current = previous_;
}

void ChargeWork(long evaluations)
{
    if (current)
        current->Charge(evaluations);
}

}  // namespace dovev
