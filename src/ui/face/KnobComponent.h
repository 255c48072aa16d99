#pragma once

#include "edit/MidiAssignController.h"
#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/ShadowCache.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The rotary knob of the face over 0..127: a photographed knob with a soft drop shadow and a
    white pointer sweeping 280 degrees, with the MIDI-assign behaviour of every face control.
    Owners give it the id "knob-" and its name. A knob never given an assign target is a
    plain rotary slider. */
class KnobComponent final : public juce::Slider, public MidiAssignController::Listener
{
public:
    /** The pointer sweeps from 140 degrees left of up to 140 degrees right of it. */
    static constexpr float pointerSweep = 4.8869224f;

    KnobComponent();
    ~KnobComponent() override;

    /** Leaves the previous controller's listeners, joins the new one's (null allowed) and
        refreshes the overlay. */
    void setMidiAssignTarget (MidiAssignController* controller, ControlAddress target);
    void refreshAssignLabel();
    const juce::String& getAssignLabel() const noexcept { return assignLabel; }
    int getAssignState() const noexcept { return assignState; }

    /** The value a double click or an Alt-click returns to. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    /** The pointer's angle for a value normalised to 0..1, in radians clockwise from up. */
    static float pointerAngle (float normalised) noexcept;

    /** What a drawn knob keeps between paints: its shadow, and its picture prepared at the
        drawn size, so a frame copies pixels instead of resampling the photograph. */
    struct Art
    {
        ui::ShadowCache shadow;
        ui::ScaledImageCache picture;
    };

    /** Draws a knob into the square centred in the area (in the component's coordinates), its
        pointer at the normalised value, its shadow and picture through the art's caches; the
        face fader draws its knob mode with it too. */
    static void drawKnob (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, float normalised, Art& art);
    /** The knob's picture and its shadow without the pointer, for controls that draw their own
        (the mixer strip's knobs). */
    static void drawKnobBody (juce::Graphics& g, const juce::Component& component, juce::Rectangle<float> area, Art& art);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

private:
    MidiAssignHotspot hotspot;
    juce::String assignLabel;
    int assignState = MidiAssignHotspot::unbound;
    bool pressSwallowed = false;
    double defaultValue = 64.0;
    Art knobArt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobComponent)
};
} // namespace tulo
