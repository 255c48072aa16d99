#include "state/IdCounter.h"

#include <algorithm>
#include <limits>

namespace tulo
{
namespace
{
    constexpr int topId = std::numeric_limits<int>::max();
} // namespace

bool IdCounter::isLive (int id) const noexcept
{
    return std::binary_search (live.begin(), live.end(), id);
}

int IdCounter::firstFreeFrom (int id) const noexcept
{
    // At most every live id is skipped once before a free one turns up, unless all two
    // thousand million are live, which no project holds.
    for (auto skipped = live.size() + 1; skipped > 0 && isLive (id); --skipped)
        id = id < topId ? id + 1 : 1;

    return id;
}

IdCounter& IdCounter::operator= (int value) noexcept
{
    next = firstFreeFrom (std::max (value, 1));
    return *this;
}

int IdCounter::operator++ (int) noexcept
{
    const auto taken = next;

    if (taken == topId)
    {
        live.push_back (taken); // the wrap below must not come back to it
        next = firstFreeFrom (1);
    }
    else
    {
        next = firstFreeFrom (taken + 1);
    }

    return taken;
}

int IdCounter::recompute (std::vector<int> liveIds)
{
    liveIds.erase (std::remove_if (liveIds.begin(), liveIds.end(), [] (int id)
                                   { return id < 1; }),
                   liveIds.end());
    std::sort (liveIds.begin(), liveIds.end());
    liveIds.erase (std::unique (liveIds.begin(), liveIds.end()), liveIds.end());
    live = std::move (liveIds);

    if (live.empty())
        next = 1;
    else if (live.back() < topId)
        next = live.back() + 1;
    else
        next = firstFreeFrom (1);

    return next;
}
} // namespace tulo
