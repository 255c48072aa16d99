#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tulo
{
/** Hides a window's other children from accessibility clients while a modal panel shows, and
    gives back exactly the ones it hid afterwards; children that were inaccessible for other
    reasons stay so. Message thread. */
class ModalAccessibility
{
public:
    /** Call after any visibility change of the panel; `activePanel` is the showing panel or none. */
    void update (juce::Component& parent, juce::Component* activePanel);

    bool isHiding (const juce::Component& component) const;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> hidden;
};

/** Where keyboard focus goes when a panel closes: the component that opened it while it still
    exists and is neither the panel nor inside it, else the fallback. */
juce::Component* focusTargetAfterPanel (juce::Component* opener, const juce::Component& panel, juce::Component* fallback);
} // namespace tulo
