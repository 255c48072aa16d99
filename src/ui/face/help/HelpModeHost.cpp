/*
 * Lets Esc switch help mode off from any component below a host.
 */
#include "ui/face/help/HelpModeHost.h"

namespace tulo::help
{
bool dismissHelpOnEscape (juce::Component* from, const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    // The search includes the starting component and ends at the first host, even if that one has
    // no active help mode.
    for (auto* c = from; c != nullptr; c = c->getParentComponent())
    {
        if (auto* host = dynamic_cast<HelpModeHost*> (c))
        {
            auto* helpMode = host->getHelpModeViewModel();
            if (helpMode == nullptr || ! helpMode->isEnabled())
                return false;
            helpMode->setEnabled (false);
            return true;
        }
    }
    return false;
}
} // namespace tulo::help
