#include "engine/AudioEngine.h"

#include "engine/cache/ReaderLimits.h"
#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/FfmpegDecode.h"
#include "sampleproc/FileTypes.h"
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

    AudioEngine::DecodedAudio fromFfmpeg (ffmpegDecode::DecodeResult result)
    {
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
    if (auditioningPad == pad)
        stopAudition();

    if (const auto refusal = fileRefusal (file); refusal.isNotEmpty())
        return LoadResult::failure (refusal);

    const auto loaded = sampleCache->loadFile (file);
    if (! loaded.ok)
        return loaded;

    const auto path = file.getFullPathName();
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

    queue (PadCommandKind::cut, pad, 1.0f);
    auto* parameters = padManager.getPadParametersByIndex (pad);
    parameters->assignSampleId ({});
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
    const auto* parameters = padManager.getPadParametersByIndex (pad);
    return parameters != nullptr && parameters->getTree().getChildWithName (ids::padInstrument).isValid();
}

void AudioEngine::notifySampleAssigned (int pad, const juce::String& sampleId)
{
    std::weak_ptr<bool> alive = livenessToken;
    juce::MessageManager::callAsync ([this, alive, pad, sampleId]
                                     {
                                         if (alive.lock() == nullptr)
                                             return;

                                         juce::Array<SampleAssignmentListener*> listeners;
                                         {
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
    const auto extension = dot > separator ? path.substring (dot) : juce::String();
    return extension.isEmpty() || sampleCache->getFormatManager().findFormatForFileExtension (extension) == nullptr;
}

AudioEngine::DecodedAudio AudioEngine::decodeAudioBlock (juce::MemoryBlock data, const juce::String& name, bool useFfmpeg,
                                                         juce::AudioFormatManager& formats)
{
    if (useFfmpeg)
        return fromFfmpeg (ffmpegDecode::decodeMemory (data, SampleCache::maxSampleSeconds));

    // The rule of a file load: an exact reader that takes the bytes, else FFmpeg, which also
    // takes MP3 (trimming its priming) and folds more than two channels to stereo.
    const auto bytes = static_cast<juce::int64> (data.getSize());
    juce::MemoryInputStream probe (data, false);
    const auto dataOffset = readerLimits::audioDataOffset (probe);
    std::unique_ptr<juce::InputStream> stream = std::make_unique<juce::MemoryInputStream> (data, false);
    juce::String refusal;
    auto reader = sampleFileDecoder::createExactReader (stream, formats, name, &refusal);
    if (refusal.isNotEmpty())
        return decodeFailure ("Could not read audio from URL stream");
    if (reader == nullptr || reader->numChannels > 2)
    {
        if (reader != nullptr && ! readerLimits::isPlausible (*reader))
            return decodeFailure ("Could not read audio from URL stream");
        reader.reset();
        stream.reset();
        auto decoded = ffmpegDecode::decodeMemory (data, SampleCache::maxSampleSeconds);
        if (! decoded.ok && ! decoded.error.startsWith ("Sample exceeds") && decoded.error != "Out of memory")
            return decodeFailure ("Could not read audio from URL stream");
        return fromFfmpeg (std::move (decoded));
    }
    if (! readerLimits::isPlausible (*reader))
        return decodeFailure ("Could not read audio from URL stream");

    const auto frames = readerLimits::framesPresent (*reader, bytes, dataOffset);
    if (frames <= 0)
        return decodeFailure ("URL audio stream is empty");
    if (static_cast<double> (frames) / reader->sampleRate > SampleCache::maxSampleSeconds)
        return decodeFailure (limitText());

    DecodedAudio decoded;
    try
    {
        decoded.buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader->numChannels), static_cast<int> (frames));
    }
    catch (const std::bad_alloc&)
    {
        return decodeFailure ("Out of memory");
    }
    if (! reader->read (decoded.buffer.get(), 0, static_cast<int> (frames), 0, true, true))
        return decodeFailure ("Could not read audio from URL stream");
    decoded.rate = reader->sampleRate;
    if (frames < reader->lengthInSamples)
        decoded.notice = sampleFileDecoder::shorterThanItsHeaderText (name);
    return decoded;
}

AudioEngine::DecodedAudio AudioEngine::decodeVideoFile (const juce::String& path)
{
    return fromFfmpeg (ffmpegDecode::decodeFile (juce::File (path), SampleCache::maxSampleSeconds));
}

void AudioEngine::setCaptureSwitchSink (ICaptureSwitchSink* sink)
{
    captureSwitchSink = sink;
    setInputStageFlags();
}
} // namespace tulo
