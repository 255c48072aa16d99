#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tulo
{
/** What every hosted plug-in (a pad instrument or a chain effect) needs to find and create
    its instance: the format manager, the known plug-in list and the blacklist of files that
    failed. All three belong to the plug-in list store; a hosted object only points at them.
    The blacklist is read under its lock when one is given, since a scan may write it. */
struct HostingContext
{
    juce::AudioPluginFormatManager* formatManager = nullptr;
    juce::KnownPluginList* knownList = nullptr;
    const juce::StringArray* blacklist = nullptr;
    const juce::CriticalSection* blacklistLock = nullptr;

    bool isUsable() const noexcept { return formatManager != nullptr && knownList != nullptr; }

    /** Message thread: resolves a stored identity against the known list, first by unique id
        (and format, when one is stored), then by name, maker and format. A blacklisted file,
        stored or matched, ends the search. The first matching entry wins. */
    bool findKnownDescription (const juce::PluginDescription& stored, juce::PluginDescription& resolved) const;

    bool isBlacklisted (const juce::String& file) const;
};
} // namespace tulo
