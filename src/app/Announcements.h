#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo
{
/** Screen-reader announcements pass through here: JUCE 7's Linux accessibility layer drops
    them, so tests put a recorder in the sink's place. Message thread. */
class Announcements
{
public:
    using Sink = std::function<void (const juce::String& text)>;

    /** Posts the text unless it is empty. */
    static void post (const juce::String& text);

    /** Replaces where announcements go (the framework's accessibility layer by default);
        an empty sink restores the default. */
    static void setSink (Sink sink);
};
} // namespace tulo
