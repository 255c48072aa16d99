#pragma once

#include "midi/ControlRegistration.h"
#include "ui/face/CloseAffordanceComponent.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/turntable/CueStripComponent.h"
#include "ui/turntable/MixerComponent.h"
#include "ui/turntable/TurntableViewModel.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class PadMenuLookAndFeel;

namespace tulo
{
class ControlRegistry;
class MidiAssignController;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The turntable deck view over the whole editor: the cue strip, the deck (platter with the
    selected pad's record, tonearm, start/stop, speed keys, pitch fader) and the deck mixer side
    by side. The deck is drawn from pictures laid out in a 1760 × 2098 design space; all its
    state is the view-model's, this view draws it and turns hands, keys and MIDI into calls on
    it. While it is open its controls are assignable. Message thread only. */
class TurntableComponent : public juce::Component, public juce::Timer, public juce::FileDragAndDropTarget, public help::HelpTargetProvider, public TurntableViewModel::Listener
{
public:
    static constexpr float designWidth = 1760.0f;
    static constexpr float designHeight = 2098.0f;
    static constexpr int timerMs = 16;
    static constexpr int numAssignControls = 27;

    /** The button that moves the mixer column to the other side. */
    class MixerSideArrow : public juce::Component
    {
    public:
        juce::Image image;
        bool flipped = false;
        bool hovered = false;
        std::function<void()> onClick;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void enablementChanged() override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics& g) override;
    };

    TurntableComponent();
    ~TurntableComponent() override;

    //==============================================================================
    /** Runs the machine's load-sound choice for the deck's pad. */
    std::function<void()> onLoadSound;
    /** Called after the deck closed. */
    std::function<void()> onClose;
    /** Loads dropped files onto the deck's pad. */
    std::function<void (const juce::StringArray& files)> onFilesDropped;
    /** The user's default crossfader reversal; false when empty. */
    std::function<bool()> reverseCrossfaderDefault;

    void setViewModel (TurntableViewModel* model);
    TurntableViewModel* getViewModel() const noexcept { return viewModel; }
    void setHelpModeViewModel (help::HelpModeViewModel* model);
    void setControlRegistry (ControlRegistry* registry);
    void setMidiAssignController (MidiAssignController* controller);
    /** The millisecond counter holds and jogs are timed by; the system's by default. */
    void setClock (std::function<juce::uint32()> newClock) { clock = std::move (newClock); }

    void openDeck();
    void closeDeck();
    void setMixerOnLeft (bool onLeft);
    bool isMixerOnLeft() const noexcept { return mixerOnLeft; }
    void syncCrossfaderHamster();
    void showLoadMenu();

    /** Starts the deck when it stands, stops it when it turns. */
    void toggleEngaged();

    //==============================================================================
    /** 2 the pitch fader, 1 the platter, 0 elsewhere. */
    int hitZoneAt (juce::Point<int> point) const;
    bool isOverControl (juce::Point<int> point) const;
    double angleAroundPlatter (juce::Point<float> point) const;
    void setPitchFromX (float x);
    void setPlatterTouch (bool pressed);
    void jogPlatter (float value);
    void endPlatterTouch();

    static ControlAddress controlIdFor (int row);
    std::vector<ControlDescriptor> buildAssignDescriptors();
    void buildAssignHotspots();
    help::HelpTarget helpTargetAt (juce::Point<int> point) override;

    //==============================================================================
    void turntableStateChanged() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void timerCallback() override;

    //==============================================================================
    // What the machine view, the benchmark and the tests read.
    float getDesignScale() const noexcept { return designScale; }
    juce::Point<float> getDesignOffset() const noexcept { return designOffset; }
    /** A design point in component pixels. */
    juce::Point<float> toComponent (float x, float y) const noexcept;
    juce::Rectangle<int> getStartStopArea() const noexcept { return startStopArea; }
    juce::Rectangle<int> getSpeedArea (int rpm) const noexcept;
    juce::Rectangle<int> getPitchRangeArea() const noexcept { return pitchRangeArea; }
    juce::Rectangle<int> getPitchFaderArea() const noexcept { return pitchFaderArea; }
    juce::Rectangle<int> getPlatterArea() const noexcept { return platterArea; }
    juce::Point<int> getQuartzCentre() const noexcept { return quartzCentre; }
    int getQuartzRadius() const noexcept { return quartzRadius; }
    float getPlatterAngle() const noexcept { return platterAngle; }
    float getTonearmAngle() const noexcept { return tonearmAngle; }
    bool isPlatterHeld() const noexcept { return platterHeld; }
    int getPlatterPointer() const noexcept { return platterPointer; }
    double getPlatterTurns() const noexcept { return platterTurns; }
    MixerComponent& getMixer() noexcept { return mixer; }
    CueStripComponent& getCueStrip() noexcept { return cueStrip; }
    MixerSideArrow& getMoveMixerLeftArrow() noexcept { return moveMixerLeftArrow; }
    MixerSideArrow& getMoveMixerRightArrow() noexcept { return moveMixerRightArrow; }
    CloseAffordanceComponent& getCloseButton() noexcept { return closeButton; }
    help::HelpToggleButton& getHelpButton() noexcept { return helpButton; }
    AssignableHotspots& getHotspots() noexcept { return hotspots; }
    const ControlRegistration& getRegistration() const noexcept { return registration; }
    /** How often the tick asked for a whole repaint. */
    int getTickRepaints() const noexcept { return tickRepaints; }

private:
    struct CueKeyPress
    {
        juce::uint32 downTime = 0;
        bool handled = false;
    };

    juce::uint32 now() const;
    juce::Rectangle<int> designArea (float left, float right, float top, float bottom) const noexcept;
    juce::Point<float> platterCentre() const noexcept;
    float pitchRange() const;
    void rebuildScaledImages();
    void paintRecord (juce::Graphics& g) const;
    void paintLamps (juce::Graphics& g) const;
    void releasePlatterPointer();
    void beginHold();
    bool selectedPadIsEmpty() const;
    juce::Rectangle<int> tonearmBox() const;

    TurntableViewModel* viewModel = nullptr;
    std::unique_ptr<PadMenuLookAndFeel> menuLookAndFeel;
    CueStripComponent cueStrip;
    MixerComponent mixer;
    juce::Image backgroundImage, platterImage, tonearmImage, overlayImage, pitchKnobImage;
    juce::Image scaledBackground, scaledOverlay, scaledPlatter, scaledPitchKnob;
    juce::Rectangle<int> overlayOpaqueArea;
    float lastDisplayScale = 0.0f;
    juce::Point<float> deckImageSize;
    juce::Point<float> pitchKnobSize;
    float designScale = 1.0f;
    juce::Point<float> designOffset;
    help::HelpToggleButton helpButton;
    CloseAffordanceComponent closeButton;
    bool mixerOnLeft = false;
    MixerSideArrow moveMixerLeftArrow, moveMixerRightArrow;
    juce::Rectangle<int> startStopArea, speed45Area, speed33Area, speed78Area, pitchRangeArea, pitchFaderArea, platterArea;
    juce::Point<int> quartzCentre;
    int quartzRadius = 0;

    // The hands and keys on the deck.
    std::map<int, int> pointerKinds;
    int platterPointer = -1;
    std::map<int, CueKeyPress> cueKeyPresses;
    std::array<bool, 8> cueKeyDown {};
    double lastPointerAngle = 0.0;
    double platterTurns = 0.0;
    double sentPlatterTurns = 0.0;
    float platterAngle = 0.0f;
    juce::String bpmText, keyText;
    int tickCount = 0;
    int tickRepaints = 0;
    float tonearmAngle = 0.0f;
    bool platterHeld = false;
    bool touchControlHeld = false;
    juce::uint32 lastJogTime = 0;
    float tonearmScale = 1.0f;
    float tonearmRestAngle = 0.0f;
    float tonearmPlayAngle = 20.0f;
    std::function<juce::uint32()> clock;

    // The assignable controls.
    ControlRegistry* controlRegistry = nullptr;
    ControlRegistration registration;
    AssignableHotspots hotspots;
    bool hotspotsBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntableComponent)
};
} // namespace tulo
