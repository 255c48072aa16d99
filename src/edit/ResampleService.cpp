/*
 * Carries a resample from request to undo step: it checks the pad, asks a callback for a render,
 * and passes the finished audio to the committer. The request callback is replaceable, and
 * engineRequest supplies one that runs on the audio engine. Requesting and receiving both belong
 * on the message thread.
 */
#include "edit/ResampleService.h"

#include "edit/EditHistory.h"
#include "edit/PadAddress.h"
#include "edit/PadLookup.h"
#include "engine/AudioEngine.h"
#include "state/IPadManager.h"
#include "state/PadParameters.h"

namespace tulo
{
ResampleService::ResampleService (IPadManager& pads) : padManager (pads), committer (pads) {}

ResampleService::~ResampleService() = default;

void ResampleService::sendStatus (const StatusCallback& callback, const juce::String& text) const
{
    if (callback)
        callback (text);
}

//==============================================================================
void ResampleService::startResample (int pad)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! requestResample)
        return;

    const auto* parameters = PadAddress::ofPad (pad).resolve (&padManager);
    // Refusing here, before the request, means an empty or loading pad never starts a render, and
    // no status is sent.
    if (parameters == nullptr || parameters->getSampleId().isEmpty() || parameters->getLiveSnapshot().loading.get())
        return;

    juce::WeakReference<ResampleService> self (this);
    requestResample (pad, [self] (int donePad, RenderedSample result)
                     {
                         // A view closed while the render ran drops the result.
                         if (auto* service = self.get())
                             service->onResampleDone (donePad, std::move (result)); });
}

// Failures are checked before the editor, so they are reported even when no editor is set. A good
// render without an editor is dropped with no status.
void ResampleService::onResampleDone (int pad, RenderedSample result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! result.ok || result.buffer.getNumChannels() < 1 || result.buffer.getNumSamples() < 1)
    {
        sendStatus (onStatus, result.error.isNotEmpty() ? "Resample failed: " + result.error : juce::String ("Resample failed"));
        return;
    }

    if (resampleEditor == nullptr)
        return;

    // The buffer is moved into the commit, so result no longer holds the audio afterwards.
    const auto outcome = committer.commit (pad, std::move (result.buffer), result.sourceRate, resampleEditor->getEditHistory(),
                                           result.bakedEffectIds);
    if (outcome != PadResampleCommitter::committed)
    {
        sendStatus (onStatus, "Resample failed");
        return;
    }

    // The editor hears of the new sample first, so onPadResampled and the status text follow once
    // padResampled has returned.
    resampleEditor->padResampled (pad);
    if (onPadResampled)
        onPadResampled (pad);
    sendStatus (onStatus, "Resampled Pad " + padLabel (pad));
}

//==============================================================================
ResampleService::RequestCallback ResampleService::engineRequest (AudioEngine& engine)
{
    // The engine is captured by reference, so it must outlive every copy of the returned callback.
    return [&engine] (int pad, Completion done)
    {
        OfflineVoiceRender::RenderConfig config;
        config.tailThresholdDb = -72.0;
        config.silenceMs = 50.0f;
        config.tailSeconds = 10.0;
        config.fadeMs = 5.0f;
        config.quantisePitch = true;

        engine.resamplePadAsync (pad, config, [done = std::move (done)] (int renderedPad, AudioEngine::ResampleRender render)
                                 {
                                     // Calling an empty std::function would throw, so a request
                                     // made without a completion just discards its render.
                                     if (! done)
                                         return;
                                     // Repacks the engine's result into the service's own type, so
                                     // that onResampleDone works with any request callback. The
                                     // audio buffer and the effect ids are moved, not copied.
                                     RenderedSample result;
                                     result.buffer = std::move (render.buffer);
                                     result.sourceRate = render.sampleRate;
                                     result.ok = render.ok;
                                     result.error = render.message;
                                     result.bakedEffectIds = std::move (render.bakedEffectIds);
                                     done (renderedPad, std::move (result)); });
    };
}
} // namespace tulo
