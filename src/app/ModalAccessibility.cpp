/*
 * Makes the siblings of a modal panel inaccessible and remembers each one, as that list alone
 * decides what is given back later. An update first releases entries that no longer apply and then
 * hides what is left, so one panel can replace another without a call in between.
 */
#include "ModalAccessibility.h"

#include <algorithm>

namespace tulo
{
void ModalAccessibility::update (juce::Component& parent, juce::Component* activePanel)
{
    // Drops deleted components, and restores those that became the panel, left this parent or have
    // no panel to yield to.
    hidden.erase (std::remove_if (hidden.begin(), hidden.end(),
                                  [&parent, activePanel] (juce::Component::SafePointer<juce::Component>& entry)
                                  {
                                      auto* component = entry.getComponent();
                                      if (component == nullptr)
                                          return true;

                                      const auto keep = activePanel != nullptr && component != activePanel
                                                        && component->getParentComponent() == &parent;
                                      if (! keep)
                                          component->setAccessible (true);
                                      return ! keep;
                                  }),
                  hidden.end());

    if (activePanel == nullptr)
        return;

    // Children already inaccessible are not recorded; otherwise the later release would switch
    // them on.
    for (auto* child : parent.getChildren())
        if (child != activePanel && ! isHiding (*child) && child->isAccessible())
        {
            child->setAccessible (false);
            hidden.emplace_back (child);
        }
}

bool ModalAccessibility::isHiding (const juce::Component& component) const
{
    return std::any_of (hidden.begin(), hidden.end(), [&component] (const auto& entry)
                        { return entry.getComponent() == &component; });
}

juce::Component* focusTargetAfterPanel (juce::Component* opener, const juce::Component& panel, juce::Component* fallback)
{
    // Focus on the panel or inside it would be lost as the panel closes.
    if (opener != nullptr && opener != &panel && ! panel.isParentOf (opener))
        return opener;

    return fallback;
}
} // namespace tulo
