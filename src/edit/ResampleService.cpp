#include "edit/ResampleService.h"

#include "edit/EditHistory.h"
#include "edit/PadAddress.h"
#include "edit/PadLookup.h"
#include "edit/SamplePoint.h"
#include "engine/AudioEngine.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "sampleproc/RenderVariantKey.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"

namespace tulo
{
namespace
{
    // More generations than any pad, project or history could ever hold: a committer that
    // claims every key would otherwise keep the search going for ever.
    constexpr int maxKeyProbes = 4096;
} // namespace

ResampleService::ResampleService (IPadManager& pads) : padManager (pads) {}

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
    if (parameters == nullptr || parameters->getSampleId().isEmpty() || parameters->getLiveSnapshot().loading.get())
        return;

    juce::WeakReference<ResampleService> self (this);
    requestResample (pad, [self] (int donePad, RenderedSample result)
                     {
                         // A view closed while the render ran drops the result.
                         if (auto* service = self.get())
                             service->onResampleDone (donePad, std::move (result)); });
}

void ResampleService::onResampleDone (int pad, RenderedSample result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! result.ok || result.buffer.getNumChannels() < 1 || result.buffer.getNumSamples() < 1)
    {
        sendStatus (onStatus, result.error.isNotEmpty() ? "Resample failed: " + result.error : juce::String ("Resample failed"));
        return;
    }

    if (host == nullptr)
        return;

    if (commitResample (pad, result.buffer, result.sourceRate, host->getResampleHistory(), result.bakedEffectIds) != committed)
    {
        sendStatus (onStatus, "Resample failed");
        return;
    }

    host->padResampled (pad);
    if (onPadResampled)
        onPadResampled (pad);
    sendStatus (onStatus, "Resampled Pad " + padLabel (pad));
}

//==============================================================================
int ResampleService::commitResample (int pad, const juce::AudioBuffer<float>& buffer, double sourceRate, EditHistory& history,
                                     const std::vector<juce::int64>& bakedEffectIds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (sampleCommitter == nullptr)
        return refused;

    auto* parameters = PadAddress::ofPad (pad).resolve (&padManager);
    if (parameters == nullptr)
        return refused;

    const auto key = parameters->getSampleId();
    if (key.isEmpty())
        return padHasNoSample;

    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1 || ! (sourceRate > 0.0))
        return emptyRender;

    const auto newKey = freeResampleKey (key);
    if (newKey.isEmpty())
        return refused;

    sendStatus (onCommitStatus, "Resample " + padLabel (pad));

    const auto before = ResampleState::capture (*parameters);
    auto after = ResampleState::forRender (newKey, before);

    if (endPointProvider)
    {
        const auto length = buffer.getNumSamples();
        const auto end = endPointProvider (pad, sourceRate);
        if (end > 0 && end < length)
        {
            after.endPoint = static_cast<float> (static_cast<double> (end) / length);
            const auto [coarse, fine] = samplePoint::endToCoarseFine (end, length);
            after.coarseEndFader = coarse;
            after.fineEndFader = fine;
        }
    }

    const auto chain = chainTreeProvider ? chainTreeProvider (pad) : juce::ValueTree();
    const auto pitchDifference = before.pitch - after.pitch;

    auto command = std::make_unique<ResampleCommand> (&padManager, sampleCommitter, pad, before, after, buffer, sourceRate, chain,
                                                      onChainChanged, bakedEffectIds);

    std::vector<std::unique_ptr<juce::UndoableAction>> extraActions;
    if (extraActionsProvider && pitchDifference != 0.0f)
        extraActions = extraActionsProvider (pad, pitchDifference);

    if (extraActions.empty())
        return history.perform (command.release(), pad, "Resample") ? committed : refused;

    const auto opened = ! history.isTransactionOpen();
    history.beginTransaction ("Resample");

    const auto done = history.perform (command.release(), pad, "Resample");
    if (done)
        for (auto& action : extraActions)
            history.perform (action.release(), pad, "Resample");
    // Without the resample the extra actions have nothing to follow; they go unperformed.

    if (opened)
        history.endTransaction();
    return done ? committed : refused;
}

juce::String ResampleService::resampleKeyFor (const juce::String& key)
{
    return RenderVariantKey::parse (key).nextResampleKey();
}

juce::String ResampleService::freeResampleKey (const juce::String& key) const
{
    auto candidate = resampleKeyFor (key);
    for (int probe = 0; probe < maxKeyProbes; ++probe)
    {
        if (! isKeyInUse (candidate))
            return candidate;
        candidate = resampleKeyFor (candidate);
    }
    return {};
}

bool ResampleService::isKeyInUse (const juce::String& key) const
{
    if (sampleCommitter != nullptr && sampleCommitter->holdsSampleKey (key))
        return true;

    for (int pad = 0; pad < numPads; ++pad)
        if (const auto* parameters = padManager.getPadParametersByIndex (pad))
            if (parameters->getSampleId() == key)
                return true;
    return false;
}

//==============================================================================
ResampleService::RequestCallback ResampleService::engineRequest (AudioEngine& engine)
{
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
                                     if (! done)
                                         return;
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
