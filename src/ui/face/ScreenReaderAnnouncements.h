#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tulo::ui
{
/** Where the face's screen-reader announcements go. JUCE 7's Linux accessibility layer drops
    them, so the application's announcements share this one sink and tests can record it.
    Message thread. */
class ScreenReaderAnnouncements
{
public:
    using Sink = std::function<void (const juce::String& text)>;

    /** Posts the text unless it is empty. */
    static void post (const juce::String& text);

    /** Replaces where announcements go (the framework's accessibility layer by default);
        an empty sink restores the default. */
    static void setSink (Sink sink);
};
} // namespace tulo::ui
