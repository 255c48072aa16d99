/*
 * Loads a sample onto a pad from a file or a web link. The pad takes its new id at once and is
 * marked as loading, with its old state kept in a job; a pool thread then reads, decodes and
 * processes the audio. The result is posted to the message thread, where finishPadLoad stores it
 * in the cache or puts the old state back. A generation number per pad shows whether a newer load
 * or a clear has overtaken the job. Requests refused up front leave the pad's sample as it was.
 */
#include "engine/AudioEngine.h"

#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/FileTypes.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <cmath>
#include <new>

namespace tulo
{
namespace
{
    // Also the cap on the read, so a block of exactly this size may have been cut short and is
    // refused too.
    constexpr size_t maxUrlBytes = 268435456; // 256 MiB: a stream this long is refused

    /** The properties `assignSampleId` removes with the old sample, kept so a failed load
        can put them back. */
    const juce::Identifier* const sampleDerivedProperties[] = {
        &ids::padName, &ids::padKey, &ids::padKeyManual, &ids::padBpm, &ids::padBpmManual, &ids::padContentHash
    };

    using Decoded = AudioEngine::DecodedAudio;

    /** The import chain and rate conversion over the decoded audio; the error so far wins. */
    Decoded processDecoded (Decoded decoded, SampleCache::ImportProcessing& processing)
    {
        // Nothing to process: the error from the decode goes on untouched.
        if (decoded.buffer == nullptr)
            return decoded;

        auto prepared = processing.prepare (*decoded.buffer, decoded.rate);
        // Built afresh, so only what is copied below survives. The rate is the chain's output
        // rate, which may differ from the decoded one.
        Decoded processed;
        processed.error = decoded.error;
        if (prepared.buffer == nullptr)
        {
            if (processed.error.isEmpty())
                processed.error = prepared.error.isNotEmpty() ? prepared.error : juce::String ("Processing failed");
            return processed;
        }
        processed.buffer = std::move (prepared.buffer);
        processed.rate = prepared.outputRate;
        processed.nonFiniteReplaced = prepared.nonFiniteReplaced;
        processed.notice = decoded.notice;
        return processed;
    }

    /** Said to a load a clear overtook, naming the file (or the link's last part). */
    juce::String clearedText (const juce::String& key)
    {
        // A key ending in "kits/snare.wav" gives "The pad was cleared before snare.wav loaded".
        return "The pad was cleared before " + key.fromLastOccurrenceOf ("/", false, false) + " loaded";
    }

    bool isWebScheme (const juce::URL& url)
    {
        const auto scheme = url.getScheme().toLowerCase();
        return scheme == "http" || scheme == "https";
    }
} // namespace

/** What a load puts back when it fails: the pad's sample id and what came with it. */
struct AudioEngine::PadRestorePoint
{
    juce::String sampleId;
    juce::NamedValueSet properties;
    std::vector<PadCuePoint> cuePoints;
};

// One load's state, shared by the pool job and the message that finishes it. It is filled before
// the job is queued.
struct AudioEngine::PadLoadJob
{
    int pad = -1;
    juce::String key;
    std::function<void (LoadResult)> onDone;
    std::weak_ptr<bool> alive;
    // The pad's generation when the load began; a different number at the end means the load is
    // stale.
    int generation = 0;
    PadRestorePoint previous;
};

//==============================================================================
void AudioEngine::postLoadResult (const std::function<void (LoadResult)>& onDone, const LoadResult& result)
{
    // Posted even for an immediate refusal, so onDone does not run inside the caller's own call.
    std::weak_ptr<bool> alive = livenessToken;
    juce::MessageManager::callAsync ([alive, onDone, result]
                                     {
                                         if (alive.lock() != nullptr && onDone)
                                             onDone (result); });
}

// The pad must be valid, since its index goes unchecked into the parameters and the generation
// array. Id, properties and cue points are saved first, because assigning the new id removes the
// derived properties.
void AudioEngine::beginPadLoad (PadLoadJob& job, const juce::String& key)
{
    if (padJobStartHook)
        padJobStartHook (job.pad);

    auto* parameters = padManager.getPadParametersByIndex (job.pad);
    const auto tree = parameters->getTree();

    job.key = key;
    job.alive = livenessToken;
    job.generation = ++padLoadGeneration[(size_t) job.pad];
    job.previous.sampleId = parameters->getSampleId();
    // Only properties that exist are saved, so a restore does not add empty ones.
    for (const auto* property : sampleDerivedProperties)
        if (tree.hasProperty (*property))
            job.previous.properties.set (*property, tree.getProperty (*property));
    job.previous.cuePoints = parameters->getCuePoints();

    parameters->assignSampleId (key);
    notifySampleAssigned (job.pad, key);
    parameters->setLoading (true);
}

// The id goes back before the properties, as assigning it would remove them again. Call it only
// for a load that is not stale, or it would overwrite what a newer one set.
void AudioEngine::restorePadAfterFailedLoad (const PadLoadJob& job)
{
    auto* parameters = padManager.getPadParametersByIndex (job.pad);
    parameters->assignSampleId (job.previous.sampleId);
    auto tree = parameters->getTree();
    for (const auto& property : job.previous.properties)
        tree.setProperty (property.name, property.value, nullptr);
    if (! job.previous.cuePoints.empty())
        parameters->setCuePoints (job.previous.cuePoints);
    notifySampleAssigned (job.pad, job.previous.sampleId);
    parameters->setLoading (false);
}

void AudioEngine::finishPadLoad (const PadLoadJob& job, DecodedAudio decoded)
{
    // Read on the message thread just before the outcome is applied. A stale load may still fill
    // the cache and report, but does not touch the pad.
    const auto stale = padLoadGeneration[(size_t) job.pad] != job.generation;
    auto report = [&job] (const LoadResult& result)
    {
        if (job.onDone)
            job.onDone (result);
    };

    if (decoded.buffer == nullptr)
    {
        if (! stale)
            restorePadAfterFailedLoad (job);
        // A failure is reported even when stale, so the caller still learns how its load ended.
        report (LoadResult::failure (decoded.error.isNotEmpty() ? decoded.error : juce::String ("Decode failed")));
        return;
    }

    const auto rate = decoded.rate;
    // Stored under the job's key even when stale: the audio belongs to that key, not to the pad.
    const auto committed = sampleCache->store (job.key, std::move (decoded.buffer), rate, decoded.nonFiniteReplaced);
    if (! committed.ok)
    {
        if (! stale)
            restorePadAfterFailedLoad (job);
        report (committed);
        return;
    }

    const auto engineRate = renderRate.load();
    // Audio more than 1 Hz away from the engine rate is handed on for resampling. An unset engine
    // rate of 0 skips this.
    if (engineRate > 0.0 && std::abs (engineRate - rate) > 1.0)
        scheduleCacheReresample (engineRate);

    // A load a newer one has overtaken stays silent: the pad is no longer its, and the newer
    // load's completion answers for it. One a clear overtook still ends, so that whoever
    // waits on it (a busy pad, a drop's count) is not left waiting.
    if (stale)
    {
        // A load of generation 3 with a clear recorded at 4 is reported as cleared. With no clear
        // after 3, the newer load answers and this one stays silent.
        if (padClearedAtGeneration[(size_t) job.pad] > job.generation)
            report (LoadResult::failure (clearedText (job.key)));
        return;
    }
    padManager.getPadParametersByIndex (job.pad)->setLoading (false);
    report (LoadResult::successReplacing (decoded.nonFiniteReplaced, decoded.notice));
}

void AudioEngine::postPadLoadFinish (std::shared_ptr<PadLoadJob> job, DecodedAudio decoded)
{
    // Shared because callAsync copies its function, while the decoded audio can only be moved.
    auto pending = std::make_shared<Decoded> (std::move (decoded));
    juce::MessageManager::callAsync ([this, job, pending]
                                     {
                                         if (job->alive.lock() != nullptr)
                                             finishPadLoad (*job, std::move (*pending)); });
}

//==============================================================================
void AudioEngine::assignSampleToPadAsync (int pad, const juce::File& file, std::function<void (LoadResult)> onDone)
{
    if (auditioningPad == pad)
        stopAudition();

    // The refusals come before beginPadLoad, so a rejected request neither marks the pad as
    // loading nor moves its generation.
    if (! validPad (pad))
        return postLoadResult (onDone, LoadResult::failure ("Invalid pad index: " + juce::String (pad)));
    const auto path = file.getFullPathName();
    if (const auto refusal = fileRefusal (file); refusal.isNotEmpty())
        return postLoadResult (onDone, LoadResult::failure (refusal));
    if (padHostsInstrument (pad))
        return postLoadResult (onDone, LoadResult::failure ("Pad hosts an instrument - clear it first"));

    auto job = std::make_shared<PadLoadJob>();
    job->pad = pad;
    job->onDone = std::move (onDone);
    // Must run before the job is queued, as the completion relies on the generation, the token and
    // the restore point set here.
    beginPadLoad (*job, path);

    auto formats = sampleCache->shareFormatManager();
    auto processing = sampleCache->shareImportProcessing();
    jobPool->addJob ([this, job, path, formats, processing]
                     {
                         // Whatever happens here the completion is posted, so the pad never
                         // stays loading with its sound put aside.
                         Decoded decoded;
                         try
                         {
                             auto read = sampleFileDecoder::decode (juce::File (path), *formats, SampleCache::maxSampleSeconds);
                             decoded.buffer = std::move (read.buffer);
                             decoded.rate = read.rate;
                             decoded.error = read.error;
                             decoded.notice = read.notice;
                             decoded = processDecoded (std::move (decoded), *processing);
                         }
                         catch (const std::bad_alloc&)
                         {
                             decoded = {};
                             decoded.error = "Out of memory";
                         }
                         catch (const std::exception& failure)
                         {
                             decoded = {};
                             decoded.error = "Could not read audio file: " + juce::File (path).getFileName() + " (" + failure.what() + ")";
                         }
                         postPadLoadFinish (job, std::move (decoded)); });
}

void AudioEngine::assignSampleToPadAsync (int pad, const juce::URL& source, std::function<void (LoadResult)> onDone)
{
    if (auditioningPad == pad)
        stopAudition();

    // The text with its parameters serves as the cache key, so links that differ only there are
    // kept apart.
    const auto text = source.toString (true);
    // The last part with its escapes undone: "kits/my%20kick.wav" gives "my kick.wav". The video
    // check and the decoder go by this name.
    const auto name = juce::URL::removeEscapeChars (text.fromLastOccurrenceOf ("/", false, false));

    if (source.isLocalFile())
        return assignSampleToPadAsync (pad, source.getLocalFile(), std::move (onDone));
    if (! validPad (pad))
        return postLoadResult (onDone, LoadResult::failure ("Invalid pad index: " + juce::String (pad)));
    if (padHostsInstrument (pad))
        return postLoadResult (onDone, LoadResult::failure ("Pad hosts an instrument - clear it first"));

    auto job = std::make_shared<PadLoadJob>();
    job->pad = pad;
    job->onDone = std::move (onDone);
    beginPadLoad (*job, text);

    const auto isVideo = fileTypes::isVideoFile (name);
    auto formats = sampleCache->shareFormatManager();
    auto processing = sampleCache->shareImportProcessing();
    jobPool->addJob ([this, job, source, text, name, isVideo, formats, processing]
                     {
                         // Sends an early exit through the same completion as a success, so the
                         // pad gets its old sound back.
                         auto fail = [this, job] (const juce::String& message)
                         {
                             Decoded failed;
                             failed.error = message;
                             postPadLoadFinish (job, std::move (failed));
                         };

                         // Only web links are fetched: curl would also speak ftp, smb, ldap and
                         // more, which a dropped link must not reach.
                         if (! isWebScheme (source))
                             return fail ("Could not open URL: " + text);

                         // Starts at 0, which lies outside 200 to 299, so a request that never
                         // received a status is refused.
                         int status = 0;
                         auto stream = source.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                                     .withNumRedirectsToFollow (5)
                                                                     .withStatusCode (&status));
                         if (stream == nullptr || status < 200 || status >= 300)
                             return fail ("Could not open URL: " + text);

                         // The completion is posted whatever happens, so the pad never stays
                         // loading with its sound put aside.
                         Decoded decoded;
                         try
                         {
                             juce::MemoryBlock data;
                             stream->readIntoMemoryBlock (data, static_cast<juce::pointer_sized_int> (maxUrlBytes));
                             // Lets go of the connection before the decode, which may take long
                             // and needs only the block.
                             stream.reset();
                             if (data.getSize() == 0)
                                 return fail ("Empty URL stream: " + text);
                             if (data.getSize() >= maxUrlBytes)
                                 return fail ("File too large (>256 MB): " + text);

                             decoded = processDecoded (decodeAudioBlock (std::move (data), name, isVideo, *formats), *processing);
                         }
                         catch (const std::bad_alloc&)
                         {
                             // Drops anything half built, so finishPadLoad sees a null buffer and
                             // restores the pad.
                             decoded = {};
                             decoded.error = "Out of memory";
                         }
                         postPadLoadFinish (job, std::move (decoded)); });
}
} // namespace tulo
