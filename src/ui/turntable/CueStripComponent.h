#pragma once

#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/turntable/TurntableViewModel.h"

#include <functional>
#include <map>

namespace tulo
{
/** The eight hot-cue pads beside the deck, acting on the cue of the same number of the deck's
    pad: a tap stores the play position or jumps back to it, a half-second hold deletes it.
    Below them the "MIDI LEARN" key switches assign mode. Message thread. */
class CueStripComponent : public juce::Component, public juce::Timer, public help::HelpTargetProvider, public TurntableViewModel::Listener
{
public:
    static constexpr float designWidth = 336.0f;
    static constexpr float designHeight = 1429.0f;
    static constexpr juce::uint32 holdMs = 500;
    static constexpr int timerMs = 25;

    CueStripComponent();
    ~CueStripComponent() override;

    void setViewModel (TurntableViewModel* model);
    void setMidiAssignController (MidiAssignController* controller);
    /** The millisecond counter the holds are timed by; the system's wrapping counter by default. */
    void setClock (std::function<juce::uint32()> newClock) { clock = std::move (newClock); }

    void turntableStateChanged() override;
    void cancelPresses();

    int cueAt (juce::Point<int> point) const;
    juce::Rectangle<int> cueArea (int i) const;
    juce::Rectangle<int> learnButtonArea() const;
    help::HelpTarget helpTargetAt (juce::Point<int> point) override;

    static juce::Colour cueColour (int i) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void timerCallback() override;

    float getDesignScale() const noexcept { return designScale; }
    int getPressCount() const noexcept { return static_cast<int> (presses.size()); }
    AssignableHotspots& getHotspots() noexcept { return hotspots; }
    int getArtworkRebuilds() const noexcept { return scaledPanel.rebuildCount(); }

private:
    struct Press
    {
        int cue = -1;
        juce::uint32 downTime = 0;
        bool handled = false;
    };

    juce::Rectangle<float> designRect (float left, float top, float right, float bottom) const noexcept;
    void stopTimerWhenIdle();
    void paintGlow (juce::Graphics& g, int i) const;
    void paintLearnButton (juce::Graphics& g) const;

    TurntableViewModel* viewModel = nullptr;
    std::map<int, Press> presses;
    AssignableHotspots hotspots;
    MidiAssignController* assignController = nullptr;
    bool hotspotsBuilt = false;
    juce::Image panelImage;
    ui::ScaledImageCache scaledPanel;
    float designScale = 1.0f;
    float designOffsetX = 0.0f, designOffsetY = 0.0f;
    std::function<juce::uint32()> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueStripComponent)
};
} // namespace tulo
