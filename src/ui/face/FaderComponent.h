#pragma once

#include "edit/MidiAssignController.h"
#include "ui/face/KnobComponent.h"
#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/assets/ScaledImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
/** A performance fader of the face over 0..127: a photographed cap with its value text on a
    vertical track, or a rotary knob with a number under it when the section shows knobs.
    Reports the start and end of every user gesture to its owner, and carries the MIDI-assign
    behaviour of every face control. */
class FaderComponent final : public juce::Slider, public MidiAssignController::Listener
{
public:
    static constexpr float capWidth = 63.45f;
    static constexpr float capHeight = 44.51f;
    /** The knob square leaves this many pixels under it for the caption. */
    static constexpr int knobCaptionHeight = 22;

    FaderComponent();
    ~FaderComponent() override;

    /** Called when a drag or a double-click reset begins, and when it ends. */
    std::function<void()> onGestureStart;
    std::function<void()> onGestureEnd;

    /** The value a double click or an Alt-click returns to. */
    void setDefaultValue (double value);
    double getDefaultValue() const noexcept { return defaultValue; }

    /** The read-out on the cap, or under the knob in place of its number. */
    void setValueText (juce::String text);
    const juce::String& getValueText() const noexcept { return valueText; }

    /** The cap's rectangle in fader mode: centred, from the bottom at 0 to the top at 127. */
    juce::Rectangle<float> capBounds() const;
    /** The knob's square in knob mode: at the top, centred, leaving room for the caption. */
    juce::Rectangle<float> knobBounds() const;
    /** The pixels the cap covers with its value text, in the fader's coordinates. */
    juce::Rectangle<int> capArea() const;
    /** The pixels, in the fader's coordinates, that its next paint at that physical scale
        covers with the cap's opaque artwork; empty when it would prepare the artwork again
        or shows no cap. */
    juce::Rectangle<int> opaqueCapArea (float scale) const;
    /** How often the cap's artwork has been resampled to its drawn size. */
    int getCapRescales() const noexcept { return capImage.rebuildCount(); }

    /** Shows the fader as a knob labelled with the number (1..8) while its value text is empty.
        Keeping the mode stores the number without repainting. */
    void setKnobMode (bool knob, int number);
    bool isKnobMode() const noexcept { return knobMode; }
    int getNumber() const noexcept { return number; }

    /** Leaves the previous controller's listeners, joins the new one's (null allowed) and
        refreshes the overlay. */
    void setMidiAssignTarget (MidiAssignController* controller, ControlAddress target);
    void refreshAssignLabel();
    const juce::String& getAssignLabel() const noexcept { return assignLabel; }
    int getAssignState() const noexcept { return assignState; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void startedDragging() override;
    void stoppedDragging() override;

    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

private:
    /** Where the cap's artwork is drawn at that physical scale. */
    juce::Rectangle<float> capPictureBounds (float scale) const;
    struct CapRepaints;

    float normalisedValue() const;
    bool repaintCapOnly();
    void paintFader (juce::Graphics& g);
    void paintKnob (juce::Graphics& g);

    MidiAssignHotspot hotspot;
    juce::String assignLabel;
    int assignState = MidiAssignHotspot::unbound;
    double defaultValue = 64.0;
    juce::String valueText;
    bool knobMode = false;
    int number = 0;
    KnobComponent::Art knobArt;
    // The cap at its drawn size, so a moving fader only blits it.
    ui::ScaledImageCache capImage;
    // What the last paints may have left on screen, so a moved cap repaints where it was and
    // where it is rather than the whole track.
    juce::Rectangle<int> shownArea;
    juce::Rectangle<int> shownBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderComponent)
};
} // namespace tulo
