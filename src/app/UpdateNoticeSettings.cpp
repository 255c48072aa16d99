/*
 * Builds the update notice's view model on top of the settings store and refreshes it once before
 * handing it over.
 */
#include "UpdateNoticeSettings.h"

#include "services/update/JoinUrl.h"
#include "state/Identifiers.h"

namespace tulo::update
{
std::unique_ptr<UpdateNoticeViewModel> makeUpdateNoticeViewModel (SettingsStore& settings, bool suppress)
{
    UpdateNoticeViewModel::Options options;
    options.linkToOfferPage = false;
    options.suppress = suppress;
    // The two callbacks go to the store whenever they are called, while the page address below is
    // read once, here.
    options.readDismissedVersion = [&settings]
    { return settings.get (ids::updateDismissedVersion).toString(); };
    options.writeDismissedVersion = [&settings] (const juce::String& version)
    { settings.set (ids::updateDismissedVersion, version); };
    options.downloadPageAddress = joinUrl (settings.get (ids::serviceBaseAddress).toString(), downloadPagePath);

    auto model = std::make_unique<UpdateNoticeViewModel> (std::move (options));
    model->refresh();
    return model;
}
} // namespace tulo::update
