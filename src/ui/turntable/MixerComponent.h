#pragma once

#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/turntable/TurntableViewModel.h"
#include "ui/waveform/WaveformDisplayComponent.h"
#include "ui/waveform/WaveformPadSelectorLookAndFeel.h"

#include <array>
#include <map>
#include <memory>

namespace tulo
{
/** The DJ mixer column beside the deck: an upfader and a three-band EQ per channel (the deck,
    and everything else the machine plays), the crossfader with its curve knob, and a waveform
    window that scrolls with the record and opens a pad selector. One background picture laid
    out in its own pixel space; the values all live in the view-model. Message thread. */
class MixerComponent : public juce::Component, public help::HelpTargetProvider, public TurntableViewModel::Listener
{
public:
    static constexpr float designWidth = 1344.0f;
    static constexpr float designHeight = 3172.0f;

    /** What a point is over: 1 upfader, 2 crossfader, 3 curve knob, 4 EQ knob, 0 nothing. */
    struct Control
    {
        int kind = 0;
        int channel = 0; // or deck
        int band = 0;
    };

    MixerComponent();
    ~MixerComponent() override;

    void setViewModel (TurntableViewModel* model);
    void setMidiAssignController (MidiAssignController* controller);

    void turntableStateChanged() override;
    void refreshFromModel();
    void updatePlayWindow();

    help::HelpTarget helpTargetAt (juce::Point<int> point) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    // What the deck and tests read.
    float getDesignScale() const noexcept { return designScale; }
    juce::Point<float> getDesignOffset() const noexcept { return { designOffsetX, designOffsetY }; }
    juce::Rectangle<int> getUpfaderArea (int channel) const noexcept { return upfaderAreas[channel == 0 ? 0 : 1]; }
    juce::Rectangle<int> getCrossfaderArea() const noexcept { return crossfaderArea; }
    /** 0..5 the EQ knobs (deck × 3 + band), 6 the curve knob. */
    juce::Point<int> getKnobCentre (int index) const noexcept { return knobCentres[(size_t) juce::jlimit (0, 6, index)]; }
    juce::Rectangle<int> getWaveformWindow() const;
    /** A design point in component pixels. */
    juce::Point<int> toPixels (float x, float y) const noexcept;
    WaveformDisplayComponent& getWaveform() noexcept { return waveform; }
    AssignableHotspots& getHotspots() noexcept { return hotspots; }
    int getArtworkRebuilds() const noexcept;

    Control controlAt (juce::Point<int> point) const;

    /** The pad selector's answer: item pad + 1 puts that pad on the machine and the deck. */
    static void padSelectorChosen (juce::Component::SafePointer<MixerComponent> mixer, int result);

private:
    struct Drag
    {
        int kind = 0;
        int channel = 0;
        int band = 0;
        int startY = 0;
        float startValue = 0.5f;
    };

    juce::Rectangle<int> designArea (float left, float right, float top, float bottom) const noexcept;
    juce::Rectangle<int> knobLabelBox (int index) const noexcept;
    juce::Rectangle<int> knobHitSquare (int index) const noexcept;
    void applyDrag (const Drag& drag, juce::Point<int> at);
    void paintPointer (juce::Graphics& g, juce::Point<int> centre, float value) const;
    void buildAssignHotspots();
    void showPadSelector();

    TurntableViewModel* viewModel = nullptr;
    // Shared with an open pad selector, whose window may outlive the mixer by a message.
    std::shared_ptr<WaveformPadSelectorLookAndFeel> padSelectorLookAndFeel = std::make_shared<WaveformPadSelectorLookAndFeel>();
    WaveformDisplayComponent waveform;
    juce::int64 shownSampleLength = 0;
    const juce::AudioBuffer<float>* shownSampleBuffer = nullptr;
    juce::int64 shownPlayPosition = -1;
    juce::Image baseImage, upfaderCapImage, crossfaderCapImage;
    ui::ScaledImageCache scaledBase, scaledUpfaderCap, scaledCrossfaderCap;
    float designScale = 1.0f;
    float designOffsetX = 0.0f, designOffsetY = 0.0f;
    std::array<juce::Rectangle<int>, 2> upfaderAreas;
    juce::Rectangle<int> crossfaderArea;
    std::array<juce::Point<int>, 7> knobCentres;
    std::map<int, Drag> drags;
    AssignableHotspots hotspots;
    bool hotspotsBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerComponent)
};
} // namespace tulo
