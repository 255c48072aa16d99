#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** The key of the component property through which a view shown scaled learns how large a
    square at its top-right corner it must leave free; created once for the whole run. */
const juce::Identifier& closeCornerInsetProperty();

/** The corner inset that applies to a component: the nearest value on the component or one
    of its parents, 0 when none carries it. */
int closeCornerInset (const juce::Component& component);

/** A small circular "X" that dismisses the view it sits on. Its owner places it and sets
    onClick; it is not opaque and draws nothing outside the disc. */
class CloseAffordanceComponent : public juce::Component
{
public:
    CloseAffordanceComponent();
    ~CloseAffordanceComponent() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;

private:
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseAffordanceComponent)
};
} // namespace tulo
