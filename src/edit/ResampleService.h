#pragma once

#include "edit/IResampleEditor.h"
#include "edit/PadResampleCommitter.h"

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

    using Completion = std::function<void (int pad, RenderedSample)>;
    using RequestCallback = std::function<void (int pad, Completion)>;
    using StatusCallback = std::function<void (const juce::String&)>;
    using PadCallback = std::function<void (int pad)>;
    /** Undoable actions that join the resample's step, for a pad whose pitch the render took
        over (the pitch difference in semitones). */
    using ExtraActionsProvider = PadResampleCommitter::FollowUpHook;
    /** A frame of the render at which the resampled pad should end; outside 1..length − 1
        keeps the full length. */
    using EndPointProvider = PadResampleCommitter::EndHook;
    using ChainTreeProvider = PadResampleCommitter::StateHook;

    explicit ResampleService (IPadManager& padManager);
    ~ResampleService();

    /** Where renders are loaded; without one every commit is refused. */
    void setSampleCommitter (ISampleCommitter* engine) { committer.setEngine (engine); }
    /** Where a resample is recorded and who reloads it; without one nothing is committed. */
    void setResampleEditor (IResampleEditor* editor) { resampleEditor = editor; }
    void setRequestResample (RequestCallback callback) { requestResample = std::move (callback); }
    void setOnStatus (StatusCallback callback) { onStatus = std::move (callback); }
    /** Told "Resample " and the pad's label as a commit begins. */
    void setOnCommitStatus (StatusCallback callback) { committer.setLabelHook (std::move (callback)); }
    void setOnPadResampled (PadCallback callback) { onPadResampled = std::move (callback); }
    void setExtraActionsProvider (ExtraActionsProvider provider) { committer.setFollowUpHook (std::move (provider)); }
    void setEndPointProvider (EndPointProvider provider) { committer.setEndHook (std::move (provider)); }
    void setChainTreeProvider (ChainTreeProvider provider) { committer.setStateHook (std::move (provider)); }
    /** Handed to each command, which calls it with the pad's chain minus the baked effects
        (perform) or as it was (undo). */
    void setOnChainChanged (ResampleCommand::ChainChanged callback) { committer.setCommandHook (std::move (callback)); }

    /** Asks for a render of pad 0..31; a pad that is empty or loading, or a service without a
        request callback, does nothing. Nothing tracks running renders: each is independent. */
    void startResample (int pad);

    /** A render's arrival: reports a failure, or commits the render when an editor is set. */
    void onResampleDone (int pad, RenderedSample result);

    /** What turns an arrived render into the undo step. */
    PadResampleCommitter& getCommitter() noexcept { return committer; }

    /** A request callback over the engine's offline pad render with the machine's resample
        settings. The engine drops the completion once it has gone. */
    static RequestCallback engineRequest (AudioEngine& engine);

private:
    void sendStatus (const StatusCallback& callback, const juce::String& text) const;

    IPadManager& padManager;
    PadResampleCommitter committer;
    IResampleEditor* resampleEditor = nullptr;
    RequestCallback requestResample;
    StatusCallback onStatus;
    PadCallback onPadResampled;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ResampleService)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResampleService)
};
} // namespace tulo
