/*
 * Pins down the bounds of the thumbnail cache: 128 images, dropped by longest time without use,
 * and 8192 ids in the missing set. The two parts are tied together in markMissing, which leaves an
 * id alone while an image is held for it.
 */
#include "ui/library/LibraryThumbnailCache.h"

#include <gtest/gtest.h>

namespace
{
using Cache = tulo::LibraryThumbnailCache;

// The width serves as a mark, telling a replaced image from the first one put under the same id.
juce::Image imageOf (int width)
{
    return juce::Image (juce::Image::ARGB, width, 1, true);
}

TEST (LibraryThumbnailCache, TheImagesKeepTheMostRecentlyUsed128)
{
    {
        Cache cache;
        for (int id = 1; id <= 129; ++id)
            cache.images().put (id, imageOf (1));
        EXPECT_EQ (cache.images().size(), 128u);
        EXPECT_EQ (cache.images().find (1), nullptr) << "the first put, never used, goes";
        EXPECT_NE (cache.images().find (2), nullptr);
    }
    {
        Cache cache;
        for (int id = 1; id <= 128; ++id)
            cache.images().put (id, imageOf (1));
        // This find is both a check and a use: it makes 1 recent and leaves 2 the oldest, so
        // putting 129 drops 2.
        ASSERT_NE (cache.images().find (1), nullptr);
        cache.images().put (129, imageOf (1));
        EXPECT_NE (cache.images().find (1), nullptr) << "a find counts as a use";
        EXPECT_EQ (cache.images().find (2), nullptr);
    }
    {
        Cache cache;
        cache.images().put (7, imageOf (1));
        cache.images().put (7, imageOf (5));
        EXPECT_EQ (cache.images().size(), 1u);
        EXPECT_EQ (cache.images().find (7)->getWidth(), 5);
        // Erasing an id that is not held leaves the others alone.
        cache.images().erase (8);
        EXPECT_EQ (cache.images().size(), 1u);
        cache.images().erase (7);
        EXPECT_EQ (cache.images().size(), 0u);
    }
}

TEST (LibraryThumbnailCache, TheMissingSetKeepsTheLast8192AndYieldsToAnImage)
{
    Cache cache;
    // Ids 0 to 8192 make 8193 touches, one over the limit, so just id 0 falls out.
    for (int id = 0; id < 8193; ++id)
        cache.missing().touch (id);
    EXPECT_EQ (cache.missing().size(), 8192u);
    EXPECT_FALSE (cache.missing().contains (0));
    EXPECT_TRUE (cache.missing().contains (1));
    EXPECT_TRUE (cache.missing().contains (8192));

    // Emptied so that the size check below depends on markMissing (3) alone.
    cache.missing().clear();
    cache.images().put (3, imageOf (1));
    cache.markMissing (3);
    EXPECT_EQ (cache.missing().size(), 0u) << "a decoded picture wins";
    cache.markMissing (4);
    EXPECT_TRUE (cache.missing().contains (4));
}
} // namespace
