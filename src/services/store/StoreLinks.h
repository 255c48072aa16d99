#pragma once

#include <juce_core/juce_core.h>

namespace tulo
{
/** Whether a catalogue link may be opened: "https://" (case-sensitive) and a host, only
    printable ASCII without spaces (33 to 126), and no "/", "?" or "#" right after the scheme. */
bool isSafeStoreLink (const juce::String& link);
} // namespace tulo
