#pragma once

#include "midi/SurfaceModeSources.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tulo
{
class EditHistory;
class IPadManager;

/** The state behind the face's eight faders: the performance mode (0..15) and one value
    0..127 per fader. In the fader modes a fader move changes the pad of the active bank at
    once; the whole gesture, from grab to release, then enters the edit history as one step.
    Message thread. */
class PerformanceModeManager : public PerformanceModeSource
{
public:
    static constexpr int numFaders = 8;
    static constexpr int numModes = 16;
    static constexpr int maxFaderValue = 127;

    /** The numbers are shared with the help context and the LCD menus. */
    enum Mode
    {
        none = 0,
        tune = 1,
        mix = 2,
        pan = 3,
        truncate = 4,
        channelAssign = 5,
        envelope = 6,
        filters = 7,
        masterEffects = 8,
        padEffects = 9,
        sampling = 10,
        quantize = 11,
        segmentLength = 12,
        timeSignature = 13,
        swing = 14,
        countIn = 15
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void performanceModeChanged (int /*mode*/) {}
        virtual void faderValueChanged (int /*fader*/, int /*value*/) {}
    };

    /** Without a pad manager fader values are stored and reported but reach no pad. */
    PerformanceModeManager();
    explicit PerformanceModeManager (IPadManager& pads);
    ~PerformanceModeManager() override;

    /** Where gestures are recorded; without one they change the pads without undo. */
    void setEditHistory (EditHistory* history) noexcept { editHistory = history; }

    int mode() const noexcept { return currentMode; }
    int getMode() const noexcept { return currentMode; }
    /** A mode outside 0..15 is ignored. Does not reload the fader values: the faders do that
        when they hear of the change. */
    void setMode (int newMode);
    /** Tune, Mix, Pan, none and round again; any other mode goes to Tune. */
    void cycleFaderMode();

    /** Stores the value clamped to 0..127, applies it in the current mode and tells the
        listeners. A fader outside 0..7 is ignored. */
    void setFaderValue (int fader, int value);
    /** 0 for a fader outside 0..7. */
    int faderValue (int fader) const noexcept;
    /** Reads the eight values from the pads for the current mode, without notifying. */
    void loadFaderValues();

    /** The number of choices of the effect parameter under the fader in the effect modes; 0
        for a continuous one (and for every fader while no effect is in reach). */
    int faderChoiceCount (int fader) const;
    /** The parameter name under the fader in the effect modes; empty otherwise. */
    juce::String faderLabel (int fader) const;

    /** The filter section the filter mode edits: 0 SSM2044, 1 Chebyshev, 2 multi filter. */
    int filterPage() const noexcept { return filterSection; }
    /** Only in the filter mode: moves the section one step towards the sign of delta within
        0..2, then reloads the faders. */
    void stepFilterSection (int delta);

    /** Gestures nest: a double click on a fader reports a reset gesture inside its own, so
        only the outermost begin records the start and only the outermost end commits. */
    void beginFaderGesture (int fader);
    void endFaderGesture (int fader);
    bool isGestureActive() const noexcept { return gestureDepth > 0; }

    void addListener (Listener* listener);
    /** Removes every occurrence. */
    void removeListener (Listener* listener);

    int getCurrentMode() const override { return currentMode; }
    void addListener (PerformanceModeSource::Listener* listener) override;
    void removeListener (PerformanceModeSource::Listener* listener) override;

    /** Hooks set by the owner; a missing one is skipped, a missing SP-1200 query reads as off. */
    std::function<std::optional<int> (const juce::String& label)> captureCheckpoint;
    std::function<int (int pad)> regionAllowance;
    std::function<int()> readSp1200Mode;
    /** Called when the values were reloaded from the model and the faders must show them. */
    std::function<void()> onFaderValuesReloaded;
    std::function<void()> onTruncated;
    /** Called after a bank entered or left a multi mode. */
    std::function<void()> onMultiModeChanged;

    //==============================================================================
    // The effect modes' shown slot, its last moved fader and the slot prompt, as the LCD's
    // effect pages read and set them.

    int getFxSlot() const noexcept { return fxSlot; }
    int getFxParamFocus() const noexcept { return fxParamFocus; }
    /** Clamps to 0..7, puts the focus back on the first fader, reloads the faders and tells
        the listeners. */
    void selectFxSlot (int slot);
    void stepFxSlot (int delta) { selectFxSlot (fxSlot + delta); }
    /** While open, fader input is ignored. */
    bool isTruncatePromptOpen() const noexcept { return truncatePromptOpen; }
    void setTruncatePromptOpen (bool open) noexcept { truncatePromptOpen = open; }

private:
    int fxSlot = 0;
    int fxParamFocus = 0;
    bool truncatePromptOpen = false;

private:
    struct Gesture
    {
        int fader = -1;
        int mode = none;
        int pad = -1;
        bool onMultiVoice = false;
        int bank = -1;
        float startValue = 0.0f;
        bool coupled = false;
        float coupledStart = 0.0f;
    };

    bool isSp1200On() const;
    bool isFaderMode() const noexcept { return currentMode >= tune && currentMode <= pan; }
    void applyFaderValue (int fader, int value);
    void recordGesture (int fader);
    void commitGesture();
    void notifyModeChanged();

    IPadManager* pads = nullptr;
    EditHistory* editHistory = nullptr;
    int currentMode = none;
    std::array<int, numFaders> faderValues {};
    int filterSection = 0;
    int gestureFader = -1;
    int gestureDepth = 0;
    std::optional<Gesture> gesture;
    std::vector<Listener*> listeners;
    std::vector<PerformanceModeSource::Listener*> sourceListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PerformanceModeManager)
    JUCE_DECLARE_NON_COPYABLE (PerformanceModeManager)
};
} // namespace tulo
