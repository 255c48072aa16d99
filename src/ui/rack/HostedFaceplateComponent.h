#pragma once

#include "edit/MidiAssignController.h"
#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/assets/ScaledImageCache.h"
#include "ui/face/help/HelpTargetProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace tulo
{
class Effect;

/** One plug-in parameter on a macro knob: its id and name, range and default, the value the
    knob shows and the plug-in's own current value. */
struct HostedKnobView
{
    juce::String paramId;
    juce::String label;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    float value = 0.0f;
    float liveValue = 0.0f;
};

/** What one poll read of a slot's hosted plug-in. */
struct HostedFaceplateState
{
    enum Status
    {
        loading = 0,
        ready = 1,
        failed = 2,
        noAudioOutput = 3
    };

    int status = loading;
    juce::String pluginName;
    juce::String manufacturer;
    juce::String errorText; ///< empty for a failed load = the plug-in was not found
    std::vector<HostedKnobView> knobs;
    bool loaded = false;
};

/** The faceplate of a slot holding a hosted plug-in: one generic hardware picture with the
    plug-in's name, an open-editor button, a power switch, six macro knobs under LCDs naming
    the plug-in parameters they drive, a wet/dry knob, a needle and the latency. It polls the
    slot every 66 ms while visible and shows the loading spinner or why loading failed.
    Positions 0..5 are the macro knobs, 6 the wet/dry knob. Message thread only. */
class HostedFaceplateComponent : public juce::Component, public help::HelpTargetProvider, public juce::Timer, public MidiAssignController::Listener
{
public:
    static constexpr int pollIntervalMs = 66;
    static constexpr int numMacroKnobs = 6;
    static constexpr int wetDryPosition = 6;
    static constexpr int numPositions = 7;
    static constexpr int trackedKnobs = 16;
    static constexpr float dragPixelsForRange = 150.0f;

    struct LatencyReading
    {
        int samples = 0;
        double sampleRate = 0.0;
    };

    HostedFaceplateComponent();
    ~HostedFaceplateComponent() override;

    /** Reads the slot's effect (a hosted one) or, without a live effect, the plug-in named in
        the slot's node. */
    static HostedFaceplateState readState (const Effect* effect, const juce::ValueTree& slot);

    void setDisabled (bool shouldBeDisabled);
    bool isDisabled() const noexcept { return disabled; }
    void setMidiAssignController (MidiAssignController* controller);
    /** One poll: takes over what the slot shows now and repaints what changed. */
    void refresh();

    const HostedFaceplateState& getState() const noexcept { return state; }
    /** The latency text as painted; empty while none is shown. */
    juce::String latencyText() const;
    bool latencyIsHigh() const;
    /** The status panel's title and second line; empty when ready. */
    juce::String statusTitle() const;
    juce::String statusDetail() const;
    float valueAt (int position) const;
    int draggedPosition() const noexcept { return dragIndex; }
    const juce::String& assignLabelAt (int position) const { return assignLabels[static_cast<size_t> (position)]; }
    const ControlAddress& assignTargetAt (int position) const { return assignHotspots[static_cast<size_t> (position)].target; }

    /** Element areas in the faceplate's coordinates. */
    juce::Rectangle<float> knobArea (int position) const;
    juce::Rectangle<float> knobLcdArea (int position) const;
    juce::Rectangle<float> openButtonArea() const;
    juce::Rectangle<float> powerArea() const;
    juce::Rectangle<float> latencyArea() const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    help::HelpTarget helpTargetAt (juce::Point<int> position) override;
    void timerCallback() override;
    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;

    std::function<juce::int64()> getInstanceId;
    std::function<const Effect*()> getEffect;
    std::function<juce::ValueTree()> getSlotState;
    std::function<float()> getMeterLevel;
    std::function<bool()> isBypassed;
    std::function<LatencyReading()> getLatency;
    std::function<void()> onBypassClicked;
    std::function<void()> onBackgroundClicked;
    std::function<void()> onOpenEditor;
    std::function<void (int, const juce::String&, float)> onKnobDragStarted;
    std::function<void (int, const juce::String&, float)> onKnobDragged;
    std::function<void (int, const juce::String&, float)> onKnobDragEnded;
    std::function<void()> onDragCancelled;
    std::function<void (int, juce::Rectangle<int>)> onKnobLcdClicked;

private:
    bool hasKnob (int position) const { return position >= 0 && position < static_cast<int> (state.knobs.size()); }
    bool knobLcdShown (int position) const { return state.status == HostedFaceplateState::ready && hasKnob (position); }
    bool knobDraggable (int position) const { return position == wetDryPosition || (state.loaded && hasKnob (position)); }
    bool latencyShown() const;
    int knobUnder (juce::Point<float> point, bool draggableOnly) const;
    int knobLcdUnder (juce::Point<float> point) const;
    std::pair<float, float> rangeAt (int position) const;
    juce::String labelAt (int position) const;
    juce::Rectangle<float> nameArea() const;
    juce::Rectangle<float> manufacturerArea() const;
    juce::Rectangle<float> frac (float x, float y, float w, float h) const;
    void rebuildAssignTargets();
    void refreshAssignLabels();
    void paintKnob (juce::Graphics& g, int position) const;
    void paintStatusPanel (juce::Graphics& g) const;

    HostedFaceplateState state;
    ui::ScaledImageCache backgroundCache;
    float meterLevel = -120.0f;
    bool disabled = false;
    float spinnerPhase = 0.0f;
    int latencySamples = 0;
    double latencySampleRate = 0.0;
    int dragIndex = -1;
    float dragStartY = 0.0f, dragStartValue = 0.0f, dragValue = 0.0f;
    juce::String dragParamId;
    float dragMinimum = 0.0f, dragMaximum = 1.0f;
    MidiAssignController* assignController = nullptr;
    std::array<MidiAssignHotspot, numPositions> assignHotspots;
    std::array<juce::String, numPositions> assignLabels;
    std::array<int, numPositions> assignStates {};
    juce::int64 targetsInstanceId = -1;
    juce::int64 lastInstanceId = -1;

    struct TrackedValue
    {
        bool primed = false;
        float lastStored = 0.0f, lastLive = 0.0f, shown = 0.0f;
    };
    std::array<TrackedValue, trackedKnobs> tracked {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedFaceplateComponent)
};
} // namespace tulo
