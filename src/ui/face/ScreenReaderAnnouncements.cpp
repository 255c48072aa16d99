/*
 * Hands each non-empty announcement to one process-wide sink, or to JUCE's accessibility layer
 * while no sink is set.
 */
#include "ui/face/ScreenReaderAnnouncements.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo::ui
{
namespace
{
    ScreenReaderAnnouncements::Sink& currentSink()
    {
        // Built on first use, so a sink can be set whatever the order of static initialisation.
        static ScreenReaderAnnouncements::Sink sink;
        return sink;
    }
} // namespace

void ScreenReaderAnnouncements::post (const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (const auto& sink = currentSink())
        sink (text);
    else
        juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void ScreenReaderAnnouncements::setSink (Sink sink)
{
    currentSink() = std::move (sink);
}
} // namespace tulo::ui
