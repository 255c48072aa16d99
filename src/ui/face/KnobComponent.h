#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The rotary knob of the face over 0..127: a photographed knob with a soft drop shadow and a
    white pointer sweeping 280 degrees. Owners give it the id "knob-" and its name. */
class KnobComponent final : public juce::Slider
{
public:
    /** The pointer sweeps from 140 degrees left of up to 140 degrees right of it. */
    static constexpr float pointerSweep = 4.8869224f;

    KnobComponent();

    /** The value a double click or an Alt-click returns to. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    /** The pointer's angle for a value normalised to 0..1, in radians clockwise from up. */
    static float pointerAngle (float normalised) noexcept;

    /** Draws a knob into the square centred in the area, its pointer at the normalised value;
        the face fader draws its knob mode with it too. */
    static void drawKnob (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> area, float normalised);

    void paint (juce::Graphics& g) override;

private:
    double defaultValue = 64.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobComponent)
};
} // namespace tulo
