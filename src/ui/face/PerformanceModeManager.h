#pragma once

#include "midi/SurfaceModeSources.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulo
{
class EditHistory;
class Effect;
class EffectsController;
class IPadManager;
class ISampleCommitter;
class PadParameters;
class SampleCache;
struct TruncationValues;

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
    void setCheckpointCapture (std::function<std::optional<int> (const juce::String& label)> capture) { captureCheckpoint = std::move (capture); }
    void setRegionAllowance (std::function<int (int pad)> allowance) { regionAllowance = std::move (allowance); }
    void setSp1200ModeSource (std::function<int()> source) { readSp1200Mode = std::move (source); }
    /** Called when the values were reloaded from the model and the faders must show them. */
    void setOnFaderValuesReloaded (std::function<void()> handler) { onFaderValuesReloaded = std::move (handler); }
    void setOnTruncated (std::function<void()> handler) { onTruncated = std::move (handler); }
    /** Called after a bank entered or left a multi mode; set once, by the faceplate. */
    std::function<void()> onMultiModeChanged;

    //==============================================================================
    // The effect modes' shown slot, its last moved fader and the slot prompt, as the LCD's
    // effect pages read and set them.

    int getFxSlot() const noexcept { return fxSlot; }
    int getFxParamFocus() const noexcept { return fxParamFocus; }
    /** Only in the effect modes: clamps to 0..7, puts the focus back on the first fader,
        reloads the faders and tells the listeners. */
    void selectFxSlot (int slot);
    /** One slot towards the sign of delta (0 counts as up), within 0..7. */
    void stepFxSlot (int delta);
    /** While open, fader input is ignored. */
    bool isTruncatePromptOpen() const noexcept { return truncatePromptOpen; }
    void setTruncatePromptOpen (bool open) noexcept { truncatePromptOpen = open; }

    //==============================================================================
    // The editors of the selected pad (envelope, filters, channel, truncation), the multi
    // modes and the effect fader modes.

    void setEffectsController (EffectsController* controller) noexcept { effects = controller; }
    EffectsController* getEffectsController() const noexcept { return effects; }
    /** The engine's store and committer, for truncation. */
    void setSampleStore (SampleCache* store, ISampleCommitter* committer) noexcept
    {
        sampleStore = store;
        sampleCommitter = committer;
    }

    /** The bank of the selected pad while its multi mode is active, else -1. */
    int activeMultiBank() const;
    /** The bank's source pad while the pad's bank is in a multi mode, else the pad itself. */
    int effectivePad (int pad) const;

    void beginChannelAssign();
    void commitChannelAssign();
    void setSelectedPadChannel (int channel);
    void stepSelectedPadChannel (int delta);
    /** 8 with SP-1200 mode on, 32 otherwise. */
    int channelLimit() const { return isSp1200On() ? 8 : 32; }

    /** Only in the filter mode: the bypass of the current section, one undo step. */
    void toggleSelectedPadFilterBypass();
    /** The master control's word of a new bank or pad selection. */
    void handleSelectionChanged();

    /** Status 0 enabled, 1 no multi object or no sound, 2 the bank is already spread. */
    struct MultiEnableResult
    {
        int status = 1;
        int bank = -1;
    };
    MultiEnableResult enableMultiPitch (int scaleIndex, bool useSp1200Default);
    MultiEnableResult enableMultiLevel();
    MultiEnableResult enableMultiChop();
    bool exitMultiMode();

    /** Snaps the moved truncation point to a zero crossing 100 ms after the last move. */
    class SnapTimer : public juce::Timer
    {
    public:
        explicit SnapTimer (PerformanceModeManager& owner) : manager (owner) {}
        void timerCallback() override;

    private:
        PerformanceModeManager& manager;
    };
    /** Exposed so tests can fire the snap by hand. */
    SnapTimer& getSnapTimer() noexcept { return snapTimer; }
    void finalizeTruncateGesture (int fader);
    enum class TruncateOutcome
    {
        cut,
        nothingToCut, // no sample, an empty region or the whole sample
        multiBank, // the bank plays a spread of its source pad: exit multi mode first
        busy, // no checkpoint could be stored, so there would be no way back
        failed // the engine refused the new sample
    };
    /** Cuts the selected pad's own sample to its start..end; a checkpoint, not an undo step,
        is the way back. */
    TruncateOutcome applyTruncate();

    /** The effect target of the mode: master (kind 2) in mode 8, the selected pad's
        effective pad (kind 0) in mode 9. */
    bool fxTarget (int& kind, int& index) const;

private:
    std::function<std::optional<int> (const juce::String& label)> captureCheckpoint;
    std::function<int (int pad)> regionAllowance;
    std::function<int()> readSp1200Mode;
    std::function<void()> onFaderValuesReloaded;
    std::function<void()> onTruncated;

    int fxSlot = 0;
    int fxParamFocus = 0;
    bool truncatePromptOpen = false;

private:
    struct FxFader
    {
        enum Kind
        {
            parameter,
            sidechain,
            wetDry
        };
        Kind kind = parameter;
        juce::int64 instanceId = 0;
        juce::String paramId;
        float minValue = 0.0f;
        float maxValue = 1.0f;
        int choices = 0;
    };

    struct ChannelRecord
    {
        bool active = false;
        int pad = -1;
        int channel = 1;
        int group = 1;
        bool onMultiVoice = false;
        int bank = -1;
        int slot = -1;
    };

    PadParameters* effectiveSelectedParameters() const;
    void applyEnvelopeFader (int fader, int value);
    void applyFilterFader (int fader, int value);
    void loadEnvelopeFaders();
    void loadFilterFaders();
    bool recordPadGesture (int fader);
    float readPadGestureValue (const PadParameters& pad, int mode, int section, int fader) const;
    void commitPadGesture();
    void commitChebyshevGesture();
    MultiEnableResult enableMulti (int kind, int scaleIndex, bool useSp1200Default);

    int truncateSampleLength() const;
    int truncateAllowance() const;
    PadParameters* truncatedParameters() const;
    void applyTruncateFader (int fader, int value);
    void snapTruncatePoint();
    void loadTruncateFaders();
    bool recordTruncateGesture (int fader);

    struct FxProbe;
    Effect* probeSlot (juce::ValueTree& slotOut) const;
    std::optional<FxFader> resolveFxFader (int fader) const;
    void applyFxFader (int fader, int value);
    void loadFxFaders();
    bool recordFxGesture (int fader);
    void commitFxGesture();
    /** Forgets the gesture and closes the effect transaction it opened, if still open. */
    void resetGesture();

    EffectsController* effects = nullptr;
    SampleCache* sampleStore = nullptr;
    ISampleCommitter* sampleCommitter = nullptr;
    ChannelRecord channelRecord;
    SnapTimer snapTimer { *this };
    int snapTarget = 0;
    mutable std::shared_ptr<FxProbe> fxProbe;
    bool fxTransactionOpen = false;
    std::uint64_t fxTransactionSerial = 0;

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
        int section = 0;
        int slot = -1;
        int sourcePad = -1;
        bool chebyshev = false;
        int chebyshevPreset = 1;
        float chebyshevBrightness = 1.0f;
        bool truncate = false;
        std::shared_ptr<TruncationValues> truncateBefore;
        bool effect = false;
        FxFader fx;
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
