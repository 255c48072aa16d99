/*
 * Opens a non-empty address in the system browser; an empty one is ignored.
 */
#include "UrlOpener.h"

namespace tulo
{
void openInDefaultBrowser (const juce::String& address)
{
    if (address.isNotEmpty())
        juce::URL (address).launchInDefaultBrowser();
}
} // namespace tulo
