/*
 * Decides which update notice is shown and tells listeners when it changes. Every input change
 * ends in `refresh`, which builds the notice afresh; a one-off message takes precedence over an
 * update offer, and suppression hides both.
 */
#include "UpdateNoticeViewModel.h"

#include "UpdateCheck.h"

namespace tulo::update
{
UpdateNoticeViewModel::UpdateNoticeViewModel (Options modelOptions) : options (std::move (modelOptions))
{
    refresh();
}

// With "3.1.0" dismissed, "3.1.0" stays hidden and "3.2.0" is shown. An unreadable dismissed
// version counts as none, while an unreadable offer is never shown.
bool UpdateNoticeViewModel::isNewerThanDismissed (const juce::String& offered, const juce::String& dismissed)
{
    const auto offer = vyr::update::parseVersion (offered.toStdString());
    if (! offer.valid)
        return false;
    if (dismissed.isEmpty())
        return true;
    const auto last = vyr::update::parseVersion (dismissed.toStdString());
    return ! last.valid || vyr::update::compareVersions (offer, last) == 1;
}

void UpdateNoticeViewModel::setUpdateResult (bool available, std::string_view version, std::string_view link)
{
    update.available = available;
    // The length is passed because a string view need not end in a null byte.
    update.version = juce::String::fromUTF8 (version.data(), static_cast<int> (version.size()));
    update.link = juce::String::fromUTF8 (link.data(), static_cast<int> (link.size()));
    refresh();
}

// Shared by all view models in the process, so a version announced through one is not announced
// again by another.
juce::String& UpdateNoticeViewModel::lastAnnouncedVersion()
{
    static juce::String version;
    return version;
}

bool UpdateNoticeViewModel::needsAnnouncement() const
{
    return shown.visible && update.version != lastAnnouncedVersion();
}

void UpdateNoticeViewModel::markAnnounced()
{
    if (shown.visible)
        lastAnnouncedVersion() = update.version;
}

void UpdateNoticeViewModel::refresh()
{
    Notice next;
    if (! options.suppress)
    {
        if (oneOff.isNotEmpty())
        {
            next.visible = true;
            next.headline = oneOff;
        }
        else if (update.available && update.version.isNotEmpty())
        {
            const auto dismissed = options.readDismissedVersion ? options.readDismissedVersion() : juce::String();
            if (isNewerThanDismissed (update.version, dismissed))
            {
                next.visible = true;
                next.headline = "Tulo " + update.version + " is available.";
                next.actionLabel = options.linkToOfferPage ? "Open store page" : "Download";
                next.actionAddress = options.linkToOfferPage ? update.link : options.downloadPageAddress;
            }
        }
    }

    // Listeners hear of real changes only, and `shown` is replaced first so that they read the new
    // notice.
    if (next == shown)
        return;

    shown = std::move (next);
    listeners.call ([] (Listener& listener)
                    { listener.updateNoticeChanged(); });
}

void UpdateNoticeViewModel::dismiss()
{
    // Dismissing a one-off message stores no version, so a waiting update offer can appear next.
    // The dismissed version must be written before `refresh`, which reads it back.
    if (oneOff.isNotEmpty())
        oneOff.clear();
    else if (shown.visible && options.writeDismissedVersion)
        options.writeDismissedVersion (update.version);

    refresh();
}
} // namespace tulo::update
