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
} // namespace tulo
