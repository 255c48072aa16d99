/*
 * Judges a link by its characters alone, without parsing it; the length test comes first so that a
 * ninth character exists.
 */
#include "StoreLinks.h"

namespace tulo
{
bool isSafeStoreLink (const juce::String& link)
{
    static constexpr const char* scheme = "https://";
    if (! link.startsWith (scheme) || link.length() <= 8)
        return false;

    for (auto character : link)
        if (character < 33 || character > 126)
            return false;

    const auto ninth = link[8];
    return ninth != '/' && ninth != '?' && ninth != '#';
}
} // namespace tulo
