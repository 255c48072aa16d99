#include "UpdateNoticeViewModel.h"

namespace tulo::update
{
UpdateNoticeViewModel::UpdateNoticeViewModel (Options modelOptions) : options (std::move (modelOptions))
{
    refresh();
}

bool UpdateNoticeViewModel::isNewerVersion (const juce::String& offered, const juce::String& dismissed)
{
    if (dismissed.isEmpty())
        return offered.isNotEmpty();

    auto a = juce::StringArray::fromTokens (offered, ".", {});
    auto b = juce::StringArray::fromTokens (dismissed, ".", {});
    for (int i = 0; i < std::max (a.size(), b.size()); ++i)
    {
        const auto x = a[i].getLargeIntValue(), y = b[i].getLargeIntValue();
        if (x != y)
            return x > y;
    }

    return false;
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
            if (isNewerVersion (update.version, dismissed))
            {
                next.visible = true;
                next.headline = "Tulo " + update.version + " is available.";
                next.actionLabel = options.linkToOfferPage ? "Open store page" : "Download";
                next.actionAddress = options.linkToOfferPage ? update.link : options.downloadPageAddress;
            }
        }
    }

    if (next == shown)
        return;

    shown = std::move (next);
    listeners.call ([] (Listener& listener)
                    { listener.updateNoticeChanged(); });
}

void UpdateNoticeViewModel::dismiss()
{
    if (oneOff.isNotEmpty())
        oneOff.clear();
    else if (shown.visible && options.writeDismissedVersion)
        options.writeDismissedVersion (update.version);

    refresh();
}
} // namespace tulo::update
