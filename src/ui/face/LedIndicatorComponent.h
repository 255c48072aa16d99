#pragma once

#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** A lamp of the machine face showing one bit; a lit lamp glows past its bounds. Clicks fall
    through to whatever lies beneath. Its component id ("led-...") is its help id. */
class LedIndicatorComponent : public juce::Component
{
public:
    LedIndicatorComponent();

    /** Repaints the lamp and its glow margin only when the state changes, so owners may call
        it on every update. */
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }

    void paint (juce::Graphics& g) override;

private:
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedIndicatorComponent)
};

namespace help
{
    /** The first visible, named lamp among the parent's children within 5 pixels of the point,
        both in the parent's coordinates; an empty target when none is. */
    HelpTarget findChildHelpTarget (const juce::Component& parent, juce::Point<int> point);
} // namespace help
} // namespace tulo
