/*
 * Matches a stored plug-in identity to an entry of the known list, checking the blacklist both
 * before the search and on the result. The caller's output is written only on success.
 */
#include "effects/HostingContext.h"

namespace tulo
{
bool HostingContext::isBlacklisted (const juce::String& file) const
{
    if (blacklist == nullptr)
        return false;
    if (blacklistLock == nullptr)
        return blacklist->contains (file);

    const juce::ScopedLock guard (*blacklistLock);
    return blacklist->contains (file);
}

bool HostingContext::findKnownDescription (const juce::PluginDescription& stored, juce::PluginDescription& resolved) const
{
    if (! isUsable() || isBlacklisted (stored.fileOrIdentifier))
        return false;

    const auto known = knownList->getTypes(); // a copy taken under the list's own lock

    const juce::PluginDescription* match = nullptr;
    // An id of 0 counts as no id and goes straight to the search by name.
    if (stored.uniqueId != 0)
        for (const auto& entry : known)
            if (entry.uniqueId == stored.uniqueId
                && (stored.pluginFormatName.isEmpty() || entry.pluginFormatName == stored.pluginFormatName))
            {
                match = &entry;
                break;
            }

    // Here the format must be equal even when the stored one is empty, whereas the id search skips
    // an empty format.
    if (match == nullptr && stored.name.isNotEmpty())
        for (const auto& entry : known)
            if (entry.name == stored.name && entry.manufacturerName == stored.manufacturerName
                && entry.pluginFormatName == stored.pluginFormatName)
            {
                match = &entry;
                break;
            }

    if (match == nullptr || isBlacklisted (match->fileOrIdentifier))
        return false;

    // Copied out because the match points into the local list, which ends with this call.
    resolved = *match;
    return true;
}
} // namespace tulo
