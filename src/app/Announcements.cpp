#include "Announcements.h"

#include "ui/face/ScreenReaderAnnouncements.h"

namespace tulo
{
// The face posts through the same sink from below this layer, so one recorder hears both.
void Announcements::post (const juce::String& text)
{
    ui::ScreenReaderAnnouncements::post (text);
}

void Announcements::setSink (Sink sink)
{
    ui::ScreenReaderAnnouncements::setSink (std::move (sink));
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
