#pragma once

#include "ui/library/LruCache.h"

#include <juce_graphics/juce_graphics.h>

namespace tulo
{
/** Decoded row thumbnails and the ids known to have none, both keyed by sample id and both
    dropping the least recently used entry past their capacity. Message thread. */
class LibraryThumbnailCache
{
public:
    static constexpr size_t imageCapacity = 128;
    static constexpr size_t missingCapacity = 8192;

    /** Sample ids without a usable picture: only membership counts. */
    class Missing : public LruCache<bool>
    {
    public:
        Missing() : LruCache (missingCapacity) {}
        void touch (int64_t id) { put (id, true); }
        /** A hit counts as a use. */
        bool contains (int64_t id) { return find (id) != nullptr; }
    };

    LruCache<juce::Image>& images() noexcept { return decoded; }
    Missing& missing() noexcept { return absent; }

    /** Remembers that the sample has no picture, unless one is cached: a decoded picture wins
        over an old "no picture" note. */
    void markMissing (int64_t id);

private:
    LruCache<juce::Image> decoded { imageCapacity };
    Missing absent;
};
} // namespace tulo
