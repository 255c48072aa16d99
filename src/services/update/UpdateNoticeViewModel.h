#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string_view>

namespace tulo::update
{
/** What the update notice shows: a newer version with its action, or a one-off message.
    Message thread. */
class UpdateNoticeViewModel
{
public:
    struct Options
    {
        bool linkToOfferPage = false;
        bool suppress = false;
        std::function<juce::String()> readDismissedVersion;
        std::function<void (const juce::String&)> writeDismissedVersion;
        juce::String downloadPageAddress;
    };

    /** The update check's result as the editor copies it in (UTF-8 texts taken as given). */
    struct UpdateInfo
    {
        bool available = false;
        juce::String version;
        juce::String link;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Visible, headline, action label or action address changed. */
        virtual void updateNoticeChanged() = 0;
    };

    explicit UpdateNoticeViewModel (Options options);

    /** Takes the published offer (its availability, version and own page) and refreshes. */
    void setUpdateResult (bool available, std::string_view version, std::string_view link = {});
    void setOneOffMessage (const juce::String& message) { oneOff = message; }

    /** Recomputes the notice and tells the listeners when it changed. */
    void refresh();

    /** Clears a one-off message, or remembers the offered version as dismissed; then refreshes. */
    void dismiss();

    bool isVisible() const noexcept { return shown.visible; }
    const juce::String& getHeadline() const noexcept { return shown.headline; }
    const juce::String& getActionLabel() const noexcept { return shown.actionLabel; }
    const juce::String& getActionAddress() const noexcept { return shown.actionAddress; }
    const juce::String& getOneOffMessage() const noexcept { return oneOff; }
    const juce::String& getOfferedVersion() const noexcept { return update.version; }

    const juce::String& getLastAnnouncedOneOffMessage() const noexcept { return lastAnnounced; }
    void setLastAnnouncedOneOffMessage (const juce::String& message) { lastAnnounced = message; }

    /** Whether the shown offer's version has not been announced yet in this process. */
    bool needsAnnouncement() const;
    /** Records the shown offer's version as announced, for every editor of the process. */
    void markAnnounced();
    /** The version announced last in this process (empty at start); message thread. */
    static juce::String& lastAnnouncedVersion();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Whether the offered version is a valid version later than the dismissed one; an empty
        or unreadable dismissed text hides nothing, an unreadable offer is never newer. */
    static bool isNewerThanDismissed (const juce::String& offered, const juce::String& dismissed);

private:
    struct Notice
    {
        bool visible = false;
        juce::String headline, actionLabel, actionAddress;

        bool operator== (const Notice& other) const
        {
            return visible == other.visible && headline == other.headline && actionLabel == other.actionLabel
                   && actionAddress == other.actionAddress;
        }
    };

    Options options;
    UpdateInfo update;
    juce::String oneOff, lastAnnounced;
    Notice shown;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNoticeViewModel)
};
} // namespace tulo::update
