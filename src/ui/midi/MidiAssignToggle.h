#pragma once

#include "edit/MidiAssignController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The MIDI-learn banner: a transparent overlay over the machine view that, while assign mode
    is on, tints and outlines the view and shows "MIDI LEARN" (or the macro being mapped) with
    a close button near the top centre. Clicks pass through to the view beneath; only the
    close button takes them. Message thread only. */
class MidiAssignToggle final : public juce::Component, private MidiAssignController::Listener
{
public:
    static constexpr int bannerWidth = 240;
    static constexpr int bannerHeight = 52;
    static constexpr juce::uint32 accentColour = 0xfff0a030;

    explicit MidiAssignToggle (MidiAssignController& controller);
    ~MidiAssignToggle() override;

    /** Negative tops are 0; the same top again changes nothing. */
    void setBannerTop (int top);
    int getBannerTop() const noexcept { return bannerTop; }
    juce::Rectangle<int> bannerBounds() const;
    juce::ShapeButton& getCloseButton() noexcept { return closeButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void midiAssignStateChanged() override;
    /** Ends a macro mapping back in the mode it began from, else leaves assign mode. */
    void closeBanner();

    MidiAssignController& controller;
    int bannerTop = 0;
    juce::ShapeButton closeButton { "midi-assign-close", juce::Colour (0xffcccccc), juce::Colour (0xffffffff), juce::Colour (0xffffffff) };

    JUCE_DECLARE_NON_COPYABLE (MidiAssignToggle)
};
} // namespace tulo
