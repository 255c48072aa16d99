#include "Announcements.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
namespace
{
    Announcements::Sink& currentSink()
    {
        static Announcements::Sink sink;
        return sink;
    }
} // namespace

void Announcements::post (const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (const auto& sink = currentSink())
        sink (text);
    else
        juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void Announcements::setSink (Sink sink)
{
    currentSink() = std::move (sink);
}

void AnnouncedVersions::forget (const juce::String& version)
{
    const std::lock_guard<std::mutex> guard (lock);
    versions.erase (version);
}

bool AnnouncedVersions::markAnnounced (const juce::String& version)
{
    const std::lock_guard<std::mutex> guard (lock);
    return versions.insert (version).second;
}

AnnouncedVersions& AnnouncedVersions::process()
{
    static AnnouncedVersions record;
    return record;
}
} // namespace tulo
