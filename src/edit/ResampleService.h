#pragma once

#include "edit/ResampleCommand.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
class AudioEngine;
class EditHistory;
class IPadManager;
class ISampleCommitter;

/** "Resample": replaces a pad's sample by an offline recording of the pad as it plays (its
    voice, and the effects the engine bakes in), as one undoable "Resample" step. The render
    is asked for through a request callback; its result comes back to `onResampleDone`, or is
    dropped when the service has gone meanwhile. Each render gets a key of its own, the next
    free resample generation of the pad's key (k#rs, k#rs2, ...). Message thread only. */
class ResampleService
{
public:
    /** The result of a render. */
    struct RenderedSample
    {
        juce::AudioBuffer<float> buffer;
        double sourceRate = 0.0;
        bool ok = false;
        juce::String error; // the engine's failure message; may be empty
        std::vector<juce::int64> bakedEffectIds; // effects the render already contains
    };

    /** Where a resample is recorded, and who hears of one that succeeded. */
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual EditHistory& getResampleHistory() = 0;
        virtual void padResampled (int pad) = 0;
    };

    using Completion = std::function<void (int pad, RenderedSample)>;
    using RequestCallback = std::function<void (int pad, Completion)>;
    using StatusCallback = std::function<void (const juce::String&)>;
    using PadCallback = std::function<void (int pad)>;
    /** Undoable actions that join the resample's step, for a pad whose pitch the render took
        over (the pitch difference in semitones). */
    using ExtraActionsProvider = std::function<std::vector<std::unique_ptr<juce::UndoableAction>> (int pad, float pitchDifference)>;
    /** A frame of the render at which the resampled pad should end; outside 1..length − 1
        keeps the full length. */
    using EndPointProvider = std::function<int (int pad, double sampleRate)>;
    using ChainTreeProvider = std::function<juce::ValueTree (int pad)>;

    /** commitResample's results. */
    static constexpr int committed = 0;
    static constexpr int padHasNoSample = 1;
    static constexpr int emptyRender = 2;
    static constexpr int refused = 3;

    explicit ResampleService (IPadManager& padManager);
    ~ResampleService();

    void setSampleCommitter (ISampleCommitter* committer) { sampleCommitter = committer; }
    void setHost (Host* newHost) { host = newHost; }
    void setRequestResample (RequestCallback callback) { requestResample = std::move (callback); }
    void setOnStatus (StatusCallback callback) { onStatus = std::move (callback); }
    /** Told "Resample " and the pad's label as a commit begins. */
    void setOnCommitStatus (StatusCallback callback) { onCommitStatus = std::move (callback); }
    void setOnPadResampled (PadCallback callback) { onPadResampled = std::move (callback); }
    void setExtraActionsProvider (ExtraActionsProvider provider) { extraActionsProvider = std::move (provider); }
    void setEndPointProvider (EndPointProvider provider) { endPointProvider = std::move (provider); }
    void setChainTreeProvider (ChainTreeProvider provider) { chainTreeProvider = std::move (provider); }
    /** Handed to each command, which calls it with the pad's chain minus the baked effects
        (perform) or as it was (undo). */
    void setOnChainChanged (ResampleCommand::ChainChanged callback) { onChainChanged = std::move (callback); }

    /** Asks for a render of pad 0..31; a pad that is empty or loading, or a service without a
        request callback, does nothing. Nothing tracks running renders: each is independent. */
    void startResample (int pad);

    /** A render's arrival: reports a failure, or commits the render when a host is set. */
    void onResampleDone (int pad, RenderedSample result);

    /** Records the render as the pad's new sample: `committed`, `padHasNoSample`,
        `emptyRender` (no audio or no rate), or `refused` (no committer, a pad outside
        0..31, or the history refused the step). */
    int commitResample (int pad, const juce::AudioBuffer<float>& buffer, double sourceRate, EditHistory& history,
                        const std::vector<juce::int64>& bakedEffectIds);

    /** The key that follows the key's resample generation: k gives k#rs, k#rs gives k#rs2. */
    static juce::String resampleKeyFor (const juce::String& key);

    /** A request callback over the engine's offline pad render with the machine's resample
        settings. The engine drops the completion once it has gone. */
    static RequestCallback engineRequest (AudioEngine& engine);

private:
    /** The first key of the resample generations after the pad's own that neither the
        cache holds nor a pad names, so no render replaces audio in use. */
    juce::String freeResampleKey (const juce::String& key) const;
    bool isKeyInUse (const juce::String& key) const;
    void sendStatus (const StatusCallback& callback, const juce::String& text) const;

    IPadManager& padManager;
    ISampleCommitter* sampleCommitter = nullptr;
    Host* host = nullptr;
    RequestCallback requestResample;
    StatusCallback onStatus;
    StatusCallback onCommitStatus;
    PadCallback onPadResampled;
    ExtraActionsProvider extraActionsProvider;
    EndPointProvider endPointProvider;
    ChainTreeProvider chainTreeProvider;
    ResampleCommand::ChainChanged onChainChanged;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ResampleService)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResampleService)
};
} // namespace tulo
