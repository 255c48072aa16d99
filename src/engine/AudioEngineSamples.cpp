/*
 * Assigns samples to pads, clears them and tells listeners, and turns audio from memory or a video
 * file into a decoded buffer. A load passes pad checks, a file check and the sample cache before
 * the pad receives the file's path as its sample id, so a failed load leaves the old id in place.
 * Decoding goes straight to FFmpeg when asked, otherwise through the format manager's readers with
 * FFmpeg as fallback, and ends in either a buffer or an error text. Listeners are called later on
 * the message thread, after the assigning call has moved on.
 */
#include "engine/AudioEngine.h"

#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/DecodeBudget.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/FileTypes.h"
#include "sampleproc/SndfileAudioFormat.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <new>

namespace tulo
{
namespace
{
    juce::String limitText()
    {
        return "Sample exceeds " + juce::String (static_cast<int> (SampleCache::maxSampleSeconds)) + "s limit";
    }

    AudioEngine::DecodedAudio decodeFailure (const juce::String& error)
    {
        AudioEngine::DecodedAudio decoded;
        decoded.error = error;
        return decoded;
    }

    /** A refused download names what it was called and why, when either is known. */
    juce::String urlRefusalText (const juce::String& name, const juce::String& why)
    {
        // The name "kick.wav" with the reason "too short" gives "Could not read audio from URL
        // stream: kick.wav (too short)"; an empty part drops out together with its punctuation.
        return "Could not read audio from URL stream" + (name.isNotEmpty() ? ": " + name : juce::String()) + (why.isNotEmpty() ? " (" + why + ")" : juce::String());
    }

    /** FFmpeg's result; a refusal for the decode budget gives `overBudgetText`, which names the
        stream or the file. */
    AudioEngine::DecodedAudio fromFfmpeg (ffmpegDecode::DecodeResult result, const juce::String& overBudgetText, const juce::String& faultText)
    {
        // The two flags are tested before `ok`, so the caller's texts win over FFmpeg's own error.
        if (result.overBudget)
            return decodeFailure (overBudgetText);
        if (result.decoderFault)
            return decodeFailure (faultText);
        // A result marked ok but without a buffer still counts as a failure, so success implies a
        // buffer.
        if (! result.ok || result.buffer == nullptr)
            return decodeFailure (result.error.isNotEmpty() ? result.error : juce::String ("Video decode failed"));

        AudioEngine::DecodedAudio decoded;
        decoded.buffer = std::move (result.buffer);
        decoded.rate = result.sampleRate;
        return decoded;
    }
} // namespace

LoadResult AudioEngine::loadSampleToPad (int pad, const juce::File& file)
{
    if (! validPad (pad))
        return LoadResult::failure ("Invalid pad index: " + juce::String (pad));
    if (padHostsInstrument (pad))
        return LoadResult::failure ("Pad hosts an instrument - clear it first");
    // findPadSound prefers an audition overlay to the pad's own sample, so an audition left
    // running here would hide the newly loaded one.
    if (auditioningPad == pad)
        stopAudition();

    if (const auto refusal = fileRefusal (file); refusal.isNotEmpty())
        return LoadResult::failure (refusal);

    const auto loaded = sampleCache->loadFile (file);
    if (! loaded.ok)
        return loaded;

    const auto path = file.getFullPathName();
    // The pad stores only the id; triggers look the audio up in the cache by it. That is why the
    // cache is filled first and the id written afterwards.
    padManager.getPadParametersByIndex (pad)->assignSampleId (path);
    notifySampleAssigned (pad, path);
    return loaded; // with what the cache said of the file: cut short, samples silenced
}

juce::String AudioEngine::fileRefusal (const juce::File& file)
{
    // Before a load starts, a missing file keeps the engine's own wording.
    return sampleFileDecoder::refusalFor (file, "File does not exist: ");
}

void AudioEngine::clearPadSample (int pad)
{
    if (! validPad (pad))
        return;

    // Voices are stopped through the command queue rather than directly from here.
    queue (PadCommandKind::cut, pad, 1.0f);
    auto* parameters = padManager.getPadParametersByIndex (pad);
    parameters->assignSampleId ({});
    // A generation of 4 becomes 5, and 5 is also kept as the moment of the clear. Work that noted
    // 4 through getPadLoadGeneration can then tell that the pad has moved on.
    padClearedAtGeneration[(size_t) pad] = ++padLoadGeneration[(size_t) pad];
    ++padResampleGeneration[(size_t) pad];
    parameters->setLoading (false);
    notifySampleAssigned (pad, {});
}

int AudioEngine::getPadLoadGeneration (int pad) const noexcept
{
    return validPad (pad) ? padLoadGeneration[(size_t) pad] : 0;
}

bool AudioEngine::padHostsInstrument (int pad) const
{
    // This asks the pad's state tree, while the trigger code asks the voice host's instruments. A
    // pad without parameters hosts none.
    const auto* parameters = padManager.getPadParametersByIndex (pad);
    return parameters != nullptr && parameters->getTree().getChildWithName (ids::padInstrument).isValid();
}

void AudioEngine::notifySampleAssigned (int pad, const juce::String& sampleId)
{
    // The message may run after the engine is gone. The weak token does not keep the engine alive,
    // it only lets the callback find out before it touches a member.
    std::weak_ptr<bool> alive = livenessToken;
    juce::MessageManager::callAsync ([this, alive, pad, sampleId]
                                     {
                                         if (alive.lock() == nullptr)
                                             return;

                                         juce::Array<SampleAssignmentListener*> listeners;
                                         {
                                             // The list is copied under the lock and walked
                                             // outside it, so a listener may add or remove
                                             // listeners from its callback without changing the
                                             // array in use.
                                             const juce::ScopedLock held (sampleListenerLock);
                                             listeners = sampleListeners;
                                         }
                                         for (auto* listener : listeners)
                                             if (listener != nullptr)
                                                 listener->sampleAssigned (pad, sampleId); });
}

void AudioEngine::addSampleAssignmentListener (SampleAssignmentListener* listener)
{
    const juce::ScopedLock held (sampleListenerLock);
    sampleListeners.addIfNotAlreadyThere (listener);
}

void AudioEngine::removeSampleAssignmentListener (SampleAssignmentListener* listener)
{
    const juce::ScopedLock held (sampleListenerLock);
    sampleListeners.removeAllInstancesOf (listener);
}

bool AudioEngine::needsFfmpegDecode (const juce::File& file) const
{
    const auto path = file.getFullPathName();
    const auto dot = path.lastIndexOfChar ('.');
    const auto separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    // A dot counts only after the last separator: "/kits.v2/kick" has no extension and therefore
    // goes to FFmpeg, while "/kits/kick.wav" yields ".wav" with its dot.
    const auto extension = dot > separator ? path.substring (dot) : juce::String();
    return extension.isEmpty() || sampleCache->getFormatManager().findFormatForFileExtension (extension) == nullptr;
}

// `data` is held by value for the whole call because the memory stream reads it in place without a
// copy, and the FFmpeg fallback needs the same bytes again.
AudioEngine::DecodedAudio AudioEngine::decodeAudioBlock (juce::MemoryBlock data, const juce::String& name, bool useFfmpeg,
                                                         juce::AudioFormatManager& formats)
{
    if (useFfmpeg)
    {
        auto decoded = ffmpegDecode::decodeMemory (data, SampleCache::maxSampleSeconds);
        // The text must be built before `decoded` is moved into fromFfmpeg, which takes the error
        // string along.
        const auto faultText = urlRefusalText (name, decoded.error);
        return fromFfmpeg (std::move (decoded), urlRefusalText (name, decodeBudget::overBudgetReason), faultText);
    }

    // The rule of a file load: the formats of the manager (libsndfile), else FFmpeg, which
    // also folds more than two channels to stereo.
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (data, false);
    sampleFileDecoder::Refusal refusal;
    auto reader = sampleFileDecoder::createReader (stream, formats, &refusal);
    // Refusals for length or for a bound are final: FFmpeg is not given a second try at the same
    // data.
    if (refusal.tooLong)
        return decodeFailure (limitText());
    if (refusal.pastABound)
        return decodeFailure (urlRefusalText (name, refusal.why));
    if (reader == nullptr || reader->numChannels > 2)
    {
        // The reader goes before the stream it may still refer to; FFmpeg then starts again from
        // the raw bytes.
        reader.reset();
        stream.reset();
        auto decoded = ffmpegDecode::decodeMemory (data, SampleCache::maxSampleSeconds);
        // When both decoders fail, the first one's reason is reported instead of FFmpeg's general
        // error. Length and memory errors keep their own words, and budget and fault cases are
        // left to fromFfmpeg.
        if (! decoded.ok && ! decoded.overBudget && ! decoded.decoderFault && ! decoded.error.startsWith ("Sample exceeds")
            && decoded.error != "Out of memory")
            return decodeFailure (urlRefusalText (name, refusal.why));
        const auto faultText = urlRefusalText (name, decoded.error);
        return fromFfmpeg (std::move (decoded), urlRefusalText (name, decodeBudget::overBudgetReason), faultText);
    }
    auto whole = sampleFileDecoder::readWhole (*reader, name, SampleCache::maxSampleSeconds);
    if (whole.buffer == nullptr)
    {
        // The cause is recognised by the wording of readWhole's error, so a change to those texts
        // must be made here as well.
        if (whole.error.startsWith ("Audio file is empty"))
            return decodeFailure ("URL audio stream is empty" + (name.isNotEmpty() ? ": " + name : juce::String()));
        if (whole.error.startsWith ("Sample exceeds") || whole.error == "Out of memory")
            return decodeFailure (whole.error);
        return decodeFailure (urlRefusalText (name, readerFoundNonFiniteSamples (*reader) ? "samples that are not finite" : ""));
    }
    DecodedAudio decoded;
    decoded.buffer = std::move (whole.buffer);
    decoded.rate = whole.rate;
    // A notice can accompany a good buffer, so it is passed on and not treated as an error.
    decoded.notice = whole.notice;
    return decoded;
}

AudioEngine::DecodedAudio AudioEngine::decodeVideoFile (const juce::String& path)
{
    const auto name = juce::File (path).getFileName();
    auto decoded = ffmpegDecode::decodeFile (juce::File (path), SampleCache::maxSampleSeconds);
    const auto faultText = sampleFileDecoder::couldNotReadText (name, decoded.error);
    return fromFfmpeg (std::move (decoded), sampleFileDecoder::couldNotReadText (name, decodeBudget::overBudgetReason), faultText);
}

void AudioEngine::setCaptureSwitchSink (ICaptureSwitchSink* sink)
{
    captureSwitchSink = sink;
    // Sending the flags at once gives a new sink the present switches without waiting for the next
    // change. It also makes the cached buffers stale, even when the sink is null.
    setInputStageFlags();
}
} // namespace tulo
