// The faders' refresh after the selected pad's voice was rendered anew.

#include "PerformanceComponent.h"

namespace tulo
{
void PerformanceComponent::refreshEnvelopeFaders()
{
    auto* modes = performanceModes.get();
    if (modes == nullptr || modes->mode() != PerformanceModeManager::filters)
        return;
    modes->loadFaderValues();
    for (int i = 0; i < numFaders; ++i)
    {
        getFader (i).setValue (modes->faderValue (i), juce::dontSendNotification);
        // The fader repaints only its cap; the shadow around it is this section's.
        repaintFader (i);
    }
    refreshFaderTexts();
}
} // namespace tulo
