/*
 * Renders a pad offline to a new buffer and hands it to a callback, and keeps cached samples
 * converted to the device rate. A pad render starts in resamplePadAsync, runs on the job pool,
 * returns to the message thread in finishPadResample and, if the pad's chain has an active effect,
 * passes through a baker before finishPadBake delivers it. Work in flight is never cancelled here;
 * generation numbers tell a late result that it no longer counts. Asynchronous callbacks check
 * livenessToken before they use the engine.
 */
#include "engine/AudioEngine.h"

#include "effects/EffectCatalogue.h"
#include "engine/convert/BufferResampler.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <cmath>

namespace tulo
{
namespace
{
    AudioEngine::ResampleRender failedRender (const juce::String& message)
    {
        AudioEngine::ResampleRender render;
        render.message = message;
        return render;
    }

    /** The baking the resample service asks for. */
    PadEffectBaker::Options resampleBakeOptions()
    {
        PadEffectBaker::Options options;
        options.blockSize = 512;
        options.tailThresholdDb = -90.0;
        options.silenceHoldMs = 1000.0f;
        options.maxTailSeconds = 8.0;
        options.fadeOutMs = 500.0f;
        options.timerIntervalMs = 25;
        options.readyTimeoutMs = 5000;
        return options;
    }
} // namespace

// What one request remembers between its stages. The numbers are copies taken at the start, and
// each later stage compares them with the engine's current ones.
struct AudioEngine::PadResampleJob
{
    int pad = -1;
    juce::String sampleId;
    int generation = 0;
    int loadGeneration = 0; // a load begun since owns the pad's busy flag
    // Weak on purpose: a strong pointer would keep the token alive and the check would never fail.
    std::weak_ptr<bool> alive;
    ResampleCallback onDone;
};

//==============================================================================
LoadResult AudioEngine::commitSampleToPad (const juce::String& key, std::unique_ptr<juce::AudioBuffer<float>> buffer, double sampleRate)
{
    const auto result = sampleCache->store (key, std::move (buffer), sampleRate);
    if (! result.ok)
        return result;

    // Renders are made from the stored audio, at its rate; a copy at the render rate plays.
    const auto engineRate = renderRate.load();
    // The half-hertz margin ignores rounding in the rates. A 44100 Hz sample on a 48000 Hz engine
    // gets a conversion; with no device rate yet (0) nothing is scheduled.
    if (engineRate > 0.0 && std::abs (engineRate - sampleRate) > 0.5)
        scheduleCacheReresample (engineRate);
    if (changeHook)
        changeHook();
    return result;
}

void AudioEngine::cutPadForCommit (int pad)
{
    if (validPad (pad))
        queue (PadCommandKind::cut, pad, 1.0f);
}

//==============================================================================
void AudioEngine::resamplePadAsync (int pad, OfflineVoiceRender::RenderConfig config, ResampleCallback onDone)
{
    // Refusals call onDone at once, before resamplePadAsync returns. All of them come before
    // onDone is moved into the job, and before the pad is marked busy.
    auto refuse = [&] (const juce::String& message)
    {
        if (onDone)
            onDone (pad, failedRender (message));
    };

    if (! validPad (pad))
        return refuse ("Invalid pad index: " + juce::String (pad));
    auto* parameters = padManager.getPadParametersByIndex (pad);
    const auto id = parameters->getSampleId();
    if (id.isEmpty())
        return refuse ("Pad has no sample");
    const auto rate = renderRate.load();
    if (! (rate > 0.0))
        return refuse ("Device sample rate unavailable");
    const auto* cached = sampleCache->find (id);
    if (cached == nullptr || cached->getNumSamples() < 1 || cached->getNumChannels() < 1)
        return refuse ("Source buffer unavailable");

    // A deep copy, so the worker has audio of its own while the cache entry may be replaced by
    // collectCacheReresample.
    auto source = std::make_shared<const juce::AudioBuffer<float>> (*cached);
    const auto sourceRate = sampleCache->sourceRateFor (id);
    const auto start = startSettingsFor (parameters->getLiveSnapshot());

    if (padJobStartHook)
        padJobStartHook (pad);

    auto job = std::make_shared<PadResampleJob>();
    job->pad = pad;
    job->sampleId = id;
    // Raising the number makes any earlier job for this pad stale. If job 1 is still rendering
    // when job 2 starts, both counters read 2, and job 1 later finds the mismatch and gives up.
    job->generation = ++padResampleGeneration[(size_t) pad];
    padResampleRunning[(size_t) pad] = job->generation;
    job->loadGeneration = padLoadGeneration[(size_t) pad];
    job->alive = livenessToken;
    job->onDone = std::move (onDone);
    parameters->setLoading (true);
    config.quantisePitch = sp1200SevenBitPitch;

    // The worker uses only what was captured by value and touches no engine member. The engine is
    // reached again on the message thread, after the token check. The result sits in a shared_ptr
    // because callAsync needs a copyable callback.
    jobPool->addJob ([this, job, source, sourceRate, rate, start, config]
                     {
                         auto render = std::make_shared<OfflineVoiceRender::Result> (
                             OfflineVoiceRender::render (*source, sourceRate, rate, start.pitch, start.envelope, start.filter, start.voice, config));
                         juce::MessageManager::callAsync ([this, job, render]
                                                          {
                                                              if (job->alive.lock() != nullptr)
                                                                  finishPadResample (*job, std::move (*render)); }); });
}

// The second test matters when the generation was raised without a new job: the old render may
// still be running, but its result will be dropped, so the pad no longer counts as in flight.
bool AudioEngine::isPadResampleInFlight (int pad) const noexcept
{
    if (! validPad (pad))
        return false;
    const auto running = padResampleRunning[(size_t) pad];
    return running != 0 && running == padResampleGeneration[(size_t) pad];
}

// Clears the mark only if it is still this job's, so a late job cannot end a newer one.
void AudioEngine::endPadResample (const PadResampleJob& job) noexcept
{
    if (padResampleRunning[(size_t) job.pad] == job.generation)
        padResampleRunning[(size_t) job.pad] = 0;
}

// More than a query: if the pad's sample changed but no newer resample took over, it also clears
// the busy flag. It leaves the flag alone when a load has begun since, as that load will clear it
// itself.
bool AudioEngine::padResampleStillCurrent (const PadResampleJob& job)
{
    if (padResampleGeneration[(size_t) job.pad] != job.generation)
        return false; // a newer resample or a clear owns the pad, its busy flag included

    auto* parameters = padManager.getPadParametersByIndex (job.pad);
    if (parameters->getSampleId() == job.sampleId)
        return true;
    if (padLoadGeneration[(size_t) job.pad] == job.loadGeneration)
        parameters->setLoading (false);
    return false;
}

void AudioEngine::finishPadResample (const PadResampleJob& job, OfflineVoiceRender::Result render)
{
    // A superseded request ends silently: its onDone is not called, here or in finishPadBake.
    if (! padResampleStillCurrent (job))
        return endPadResample (job);

    auto* parameters = padManager.getPadParametersByIndex (job.pad);

    if (render.buffer.getNumChannels() < 1 || render.buffer.getNumSamples() < 1 || ! (render.sampleRate > 0.0))
    {
        endPadResample (job);
        parameters->setLoading (false);
        if (job.onDone)
            job.onDone (job.pad, failedRender ("Empty render"));
        return;
    }

    // The pad stays busy and marked as running through the bake; finishPadBake clears both.
    if (padChainHasActiveEffect (job.pad))
        return bakePadResample (job, std::move (render));

    // Both are cleared before onDone runs, so a callback that starts another resample on this pad
    // keeps the busy flag it sets.
    endPadResample (job);
    parameters->setLoading (false);
    if (job.onDone)
        job.onDone (job.pad, ResampleRender { std::move (render.buffer), render.sampleRate, true, {}, {} });
}

// Counts an effect slot only if it is not bypassed and its type key maps to a real effect. A
// missing bypass property reads as not bypassed, and an empty slot does not trigger a bake.
bool AudioEngine::padChainHasActiveEffect (int pad)
{
    for (const auto& slot : padChain (pad).tree)
        if (slot.hasType (ids::effectSlot) && ! static_cast<bool> (slot.getProperty (ids::bypass, false))
            && effectCatalogue::typeForKey (slot.getProperty (ids::effectType).toString()) != EffectType::none)
            return true;
    return false;
}

void AudioEngine::bakePadResample (const PadResampleJob& job, OfflineVoiceRender::Result render)
{
    const auto snapshot = getCurrentTransport().snapshot();
    const PadEffectBaker::Transport transport { snapshot.bpm, snapshot.positionQuarterNotes, snapshot.playing };
    auto& chain = padChain (job.pad);
    const auto rate = render.sampleRate;

    // The tree is copied deeply, so edits to the chain during the bake do not reach it. The
    // callback holds its own copy of the job, since the reference passed in here does not outlive
    // the call.
    auto baker = std::make_unique<PadEffectBaker> (std::move (render.buffer), rate, chain.tree.createCopy(), chain.hostingContext, transport,
                                                   resampleBakeOptions(), [this, job, rate] (PadEffectBaker::Result result)
                                                   { finishPadBake (job, rate, std::move (result)); });
    // Taken before the move empties the unique_ptr. The baker is stored first and started second,
    // so it has an owner by the time it can report back.
    auto* started = baker.get();
    effectBakers.push_back (std::move (baker));
    started->start();
}

void AudioEngine::finishPadBake (const PadResampleJob& job, double rate, PadEffectBaker::Result result)
{
    // Must stay first: everything after it uses the engine.
    if (job.alive.lock() == nullptr)
        return;

    const auto current = padResampleStillCurrent (job);
    endPadResample (job);
    if (current)
    {
        padManager.getPadParametersByIndex (job.pad)->setLoading (false);
        if (job.onDone)
        {
            if (result.timedOut)
                job.onDone (job.pad, failedRender ("a plugin was still loading, try again in a moment"));
            else
                job.onDone (job.pad, ResampleRender { std::move (result.buffer), rate, true, {}, std::move (result.appliedEffectIds) });
        }
    }

    // The baker is still on the stack here; it goes with a later message.
    std::weak_ptr<bool> alive = livenessToken;
    juce::MessageManager::callAsync ([this, alive]
                                     {
                                         if (alive.lock() != nullptr)
                                             reapEffectBakers(); });
}

// Removes every finished baker, not just the one that asked, and leaves those still working for
// other pads.
void AudioEngine::reapEffectBakers()
{
    std::erase_if (effectBakers, [] (const std::unique_ptr<PadEffectBaker>& baker)
                   { return baker->isFinished(); });
}

//==============================================================================
void AudioEngine::scheduleCacheReresample (double rate)
{
    if (! (rate > 0.0))
        return;

    // Each call takes a new number and only the latest is acted on. If two calls take 4 and 5
    // before the messages run, the first finds 5 and returns, so a burst of rate changes costs one
    // collection.
    const auto generation = reresampleGeneration.fetch_add (1) + 1;
    std::weak_ptr<bool> alive = livenessToken;
    juce::MessageManager::callAsync ([this, alive, rate, generation]
                                     {
                                         if (alive.lock() != nullptr)
                                             collectCacheReresample (rate, generation); });
}

void AudioEngine::collectCacheReresample (double rate, int generation)
{
    if (reresampleGeneration.load() != generation)
        return;

    auto entries = std::make_shared<std::vector<SampleCache::ReresampleEntry>> (sampleCache->collectReresampleEntries (rate));
    if (entries->empty())
        return;

    std::weak_ptr<bool> alive = livenessToken;
    // Conversion runs on the pool to keep the message thread free; the cache itself is read and
    // written only in the message callbacks around it.
    jobPool->addJob ([this, alive, rate, generation, entries]
                     {
                         for (auto& entry : *entries)
                             if (entry.buffer != nullptr)
                                 entry.buffer = resampleBuffer (*entry.buffer, entry.rate, rate);

                         juce::MessageManager::callAsync ([this, alive, rate, generation, entries]
                                                          {
                                                              // Checked again because the rate may have changed
                                                              // during the conversion. Buffers made for the old
                                                              // rate are then dropped, and the newer request does
                                                              // its own collection.
                                                              if (alive.lock() == nullptr || reresampleGeneration.load() != generation)
                                                                  return;
                                                              for (auto& entry : *entries)
                                                                  sampleCache->replaceIfRateDiffers (entry.key, std::move (entry.buffer), rate); }); });
}
} // namespace tulo
