/*
 * Hands the update check's result from its writer to readers without a lock. A record is allocated
 * and filled, its pointer is set once by an atomic exchange, and the state that makes it visible
 * follows. The free functions at the end work on one process-wide instance.
 */
#include "UpdateNoticeState.h"

namespace vyr::update
{
PublishedUpdateCheck::~PublishedUpdateCheck()
{
    // Withdrawn records are owned by `withdrawn`, so only the current one, or null, is deleted
    // here.
    delete record.load (std::memory_order_acquire);
}

bool PublishedUpdateCheck::publish (bool newerVersionFound, std::string version, std::string link)
{
    auto* fresh = new Record { std::move (version), std::move (link) };
    const Record* expected = nullptr;
    // Succeeds only while the pointer is null, so a second result is dropped and the first stays.
    // After `withdraw` the pointer is null again and a new result can be published.
    if (! record.compare_exchange_strong (expected, fresh, std::memory_order_release, std::memory_order_relaxed))
    {
        delete fresh;
        return false;
    }

    state.store (newerVersionFound ? newerVersion : noNewerVersion, std::memory_order_release);
    return true;
}

void PublishedUpdateCheck::withdraw()
{
    // The state goes first: a reader that still sees a final state may find the pointer gone,
    // and then shows nothing.
    state.store (unfinished, std::memory_order_release);
    if (const auto* taken = record.exchange (nullptr, std::memory_order_acq_rel))
        withdrawn.emplace_back (taken);
}

const PublishedUpdateCheck::Record* PublishedUpdateCheck::finishedRecord() const
{
    // The pointer is set before the state, so a final state means the record is visible.
    if (state.load (std::memory_order_acquire) == unfinished)
        return nullptr;

    return record.load (std::memory_order_acquire);
}

UpdateNoticeState PublishedUpdateCheck::read() const
{
    const auto currentState = state.load (std::memory_order_acquire);
    if (currentState == unfinished)
        return {};

    // The pointer can be null despite a final state when `withdraw` runs between the two loads.
    const auto* published = record.load (std::memory_order_acquire);
    if (published == nullptr)
        return {};
    return { currentState == newerVersion, published->version, published->link };
}

std::string PublishedUpdateCheck::link() const
{
    const auto* published = finishedRecord();
    return published != nullptr ? published->link : std::string();
}

PublishedUpdateCheck& publishedUpdateCheck()
{
    static PublishedUpdateCheck instance;
    return instance;
}

bool publishNoticeState (bool newerVersionFound, std::string version, std::string link)
{
    return publishedUpdateCheck().publish (newerVersionFound, std::move (version), std::move (link));
}

UpdateNoticeState currentNoticeState()
{
    return publishedUpdateCheck().read();
}

std::string publishedLink()
{
    return publishedUpdateCheck().link();
}
} // namespace vyr::update
