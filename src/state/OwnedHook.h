#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace tulo
{
/** Hooks that one owner at a time holds, each owner named by a token (its own address), as
    the keyboard hook is held: the newest installer holds them, and when it goes the owner
    before it holds its own again; an owner that goes while another holds them only drops
    out of line. So a second editor's face never silently loses its hooks to the first one's
    teardown, and no hook outlives its owner's removal. `Hooks` is a plain record of
    callbacks, default-constructed when nobody holds it. Message thread. */
template <typename Hooks>
class OwnedHook
{
public:
    /** `owner` holds `hooks` from now on; installing again replaces its own. */
    void install (const void* owner, Hooks hooks)
    {
        jassert (owner != nullptr);
        drop (owner);
        owners.push_back ({ owner, std::move (hooks) });
    }

    /** `owner`'s hooks go; true when it was the one holding them. */
    bool remove (const void* owner)
    {
        const auto held = isHeldBy (owner);
        drop (owner);
        return held;
    }

    const Hooks& current() const noexcept { return owners.empty() ? none : owners.back().hooks; }
    bool isHeld() const noexcept { return ! owners.empty(); }
    bool isHeldBy (const void* owner) const noexcept { return ! owners.empty() && owners.back().owner == owner; }
    int numOwners() const noexcept { return static_cast<int> (owners.size()); }

private:
    struct Entry
    {
        const void* owner;
        Hooks hooks;
    };

    void drop (const void* owner)
    {
        owners.erase (std::remove_if (owners.begin(), owners.end(), [owner] (const Entry& e)
                                      { return e.owner == owner; }),
                      owners.end());
    }

    std::vector<Entry> owners; // oldest first; the last one holds the hooks
    Hooks none {};
};
} // namespace tulo
