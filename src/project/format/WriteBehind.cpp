#include "project/format/WriteBehind.h"

#include "project/format/AtomicFileReplace.h"

namespace tulo::project
{
WriteBehind::WriteBehind() : thread ([this]
                                     { run(); })
{
}

WriteBehind::~WriteBehind()
{
    stopping.store (true, std::memory_order_release);
    wake.signal();
    thread.join();
}

int WriteBehind::add (const juce::File& file)
{
    if (used >= maxFiles)
        return -1;
    files[(size_t) used] = file; // published to the thread by the request that names it
    return used++;
}

void WriteBehind::request (int slot) noexcept
{
    if (slot < 0 || slot >= used)
        return;
    requested.fetch_or (std::uint64_t { 1 } << slot, std::memory_order_release);
    wake.signal();
}

void WriteBehind::run()
{
    while (! stopping.load (std::memory_order_acquire))
    {
        auto slots = requested.exchange (0, std::memory_order_acquire);
        if (slots == 0)
        {
            wake.wait (-1);
            continue;
        }
        for (int slot = 0; slots != 0 && ! stopping.load (std::memory_order_acquire); ++slot, slots >>= 1)
            if ((slots & 1u) != 0)
            {
                // A file already renamed or discarded cannot be opened: nothing is left to do.
                syncPath (files[(size_t) slot], false);
                flushesDone.fetch_add (1, std::memory_order_acq_rel);
            }
    }
}
} // namespace tulo::project
