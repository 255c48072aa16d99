#pragma once

#include <juce_core/juce_core.h>

namespace tulo::project
{
/** The size and count limits of a project container, for the writer, the reader, the
    history and the shared sample store alike. */
struct ContainerLimits
{
    /** One entry read into memory: a pad entry, a history blob, a store entry. */
    static constexpr juce::int64 maxEntryBytes = 1073741824; // 1 GiB
    /** All entry data of one container: what a save may write and what a read may inflate. */
    static constexpr juce::int64 maxContainerBytes = 4294967296; // 4 GiB
    static constexpr juce::int32 maxEntries = 65535;
    /** A pad entry's frames, as the audio buffers count them. */
    static constexpr juce::int64 maxEntryFrames = 2147483647; // 2^31 - 1
    /** Channels of one pad entry; a pad plays one or two, a foreign WAV may hold more. */
    static constexpr juce::int64 maxEntryChannels = 1024;
    static constexpr int maxGainShift = 60;
    /** Disk images are taken only at exactly their format's size. */
    static constexpr juce::int64 sp12ImageBytes = 824546;
    static constexpr juce::int64 hfeImageBytes = 2540544;
};
} // namespace tulo::project
