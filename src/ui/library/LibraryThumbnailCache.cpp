/*
 * Notes a sample as pictureless, checking the cache without counting a use.
 */
#include "ui/library/LibraryThumbnailCache.h"

namespace tulo
{
void LibraryThumbnailCache::markMissing (int64_t id)
{
    if (! decoded.has (id))
        absent.touch (id);
}
} // namespace tulo
