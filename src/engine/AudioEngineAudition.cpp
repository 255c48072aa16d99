/*
 * Decodes files on pool threads so they can be heard without being loaded: a preview plays through
 * its own voice, an audition lends the file to one pad. Both go through decodeFileForCommitAsync,
 * whose callback runs on the message thread. Counters taken before the decode let a late result
 * see that it was overtaken. A preview reaches the audio side through atomics, with a generation
 * bumped last; an audition goes through a slot. Replaced buffers are retired with a guard that
 * tells whether they may still sound.
 */
#include "engine/AudioEngine.h"

#include "engine/cache/SampleFileDecoder.h"
#include "engine/convert/BufferResampler.h"
#include "sampleproc/DecodeBudget.h"
#include "sampleproc/FileTypes.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"

#include <cmath>
#include <new>

namespace tulo
{
namespace
{
    // Held against the whole file even when only its first seconds are wanted: at 48000 Hz a file
    // past 28800000 frames gives nothing.
    constexpr double maxDecodedSeconds = 600.0;
    // Just under eight seconds, so a first decode that rounding left a few frames short still
    // counts as cut. At 48000 Hz the bar is 381600 frames against 384000.
    constexpr double longPreviewSeconds = 7.95;

    /** A file's audio for a preview (anti-aliased to the engine rate) or an audition (through
        the import chain, as a load would bring it); none on any failure. Runs on a pool
        thread. */
    std::pair<std::unique_ptr<juce::AudioBuffer<float>>, double> decodeFile (juce::AudioFormatManager& formats,
                                                                             SampleCache::ImportProcessing& importProcessing,
                                                                             const juce::File& file, double engineRate,
                                                                             double secondsLimit, bool forAudition)
    {
        // Opening a pipe or a device could block the job forever.
        if (! fileTypes::isRegularFile (file))
            return {};
        std::unique_ptr<juce::InputStream> stream = file.createInputStream();
        if (stream == nullptr)
            return {};

        sampleFileDecoder::Refusal refusal;
        auto reader = sampleFileDecoder::createReader (stream, formats, &refusal);
        // A file past a bound ends here, while a merely missing reader goes on to the full decode
        // below, so the two must be told apart first.
        if (refusal.pastABound)
            return {};

        std::unique_ptr<juce::AudioBuffer<float>> buffer;
        double fileRate = 0.0;
        if (reader == nullptr || reader->numChannels > 2)
        {
            // What libsndfile does not read, and more than two channels (folded to stereo),
            // decode whole as a load does.
            reader.reset();
            stream.reset();
            auto decoded = sampleFileDecoder::decode (file, formats, maxDecodedSeconds);
            if (decoded.buffer == nullptr || decoded.buffer->getNumSamples() < 1)
                return {};
            buffer = std::move (decoded.buffer);
            fileRate = decoded.rate;
            if (secondsLimit > 0.0)
                buffer->setSize (buffer->getNumChannels(),
                                 static_cast<int> (std::min<juce::int64> (buffer->getNumSamples(),
                                                                          std::max<juce::int64> (1, std::llround (fileRate * secondsLimit)))),
                                 true);
        }
        else
        {
            // The reader's length is one it has proved: held to the bytes present, or decoded.
            auto count = reader->lengthInSamples;
            if (count < 1 || ! decodeBudget::fits (count, static_cast<int> (reader->numChannels)))
                return {};
            if (static_cast<double> (count) / reader->sampleRate > maxDecodedSeconds)
                return {};

            fileRate = reader->sampleRate;
            // Eight seconds at 44100 Hz give min (count, 352800). The inner max keeps one frame
            // when a tiny limit rounds to 0.
            if (secondsLimit > 0.0)
                count = std::min<juce::int64> (count, std::max<juce::int64> (1, std::llround (fileRate * secondsLimit)));

            try
            {
                buffer = std::make_unique<juce::AudioBuffer<float>> (static_cast<int> (reader->numChannels), static_cast<int> (count));
            }
            catch (const std::bad_alloc&)
            {
                return {};
            }
            if (! reader->read (buffer.get(), 0, static_cast<int> (count), 0, true, true))
                return {};
        }

        if (forAudition)
        {
            // Runs at the file's own rate; engineRate plays no part in an audition. The chain may
            // change the rate, so its own is returned when it gives one.
            auto prepared = importProcessing.prepare (*buffer, fileRate);
            if (! prepared.ok || prepared.buffer == nullptr)
                return {};
            return { std::move (prepared.buffer), prepared.outputRate > 0.0 ? prepared.outputRate : fileRate };
        }

        // The negation catches NaN along with 0 and negative rates. The audio then goes back
        // unconverted, labelled with the file's rate.
        if (! (engineRate > 0.0))
            return { std::move (buffer), fileRate };

        auto resampled = resampleBufferAntiAliased (*buffer, fileRate, engineRate);
        if (resampled == nullptr)
            return {};
        return { std::move (resampled), engineRate };
    }
} // namespace

// A failure arrives as a null buffer with rate 0, so callbacks must test the pointer. A
// secondsLimit of 0 means the whole file. If the engine is destroyed first, the callback is not
// called.
void AudioEngine::decodeFileForCommitAsync (const juce::File& file, DecodeCallback callback, double secondsLimit, bool processInputStages)
{
    const auto rate = renderRate.load();
    auto formats = sampleCache->shareFormatManager();
    auto importProcessing = sampleCache->shareImportProcessing();
    std::weak_ptr<bool> alive = livenessToken;
    auto holder = std::make_shared<DecodeCallback> (std::move (callback));

    jobPool->addJob ([file, rate, secondsLimit, processInputStages, formats, importProcessing, alive, holder]
                     {
                         // callAsync needs a copyable function and a unique_ptr cannot be copied,
                         // so the pair travels in a shared_ptr and the buffer is moved out on
                         // arrival.
                         auto decoded = std::make_shared<std::pair<std::unique_ptr<juce::AudioBuffer<float>>, double>> (
                             decodeFile (*formats, *importProcessing, file, rate, secondsLimit, processInputStages));
                         if (decoded->first == nullptr)
                             decoded->second = 0.0;

                         juce::MessageManager::callAsync ([alive, holder, decoded]
                                                          {
                                                              if (alive.lock() != nullptr)
                                                                  (*holder) (std::move (decoded->first), decoded->second);
                                                          }); });
}

//==============================================================================
void AudioEngine::previewFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    // Both callbacks compare this number again. If file A is request 4 and file B becomes 5 before
    // A is decoded, A's result is dropped.
    const auto request = ++previewRequest;
    decodeFileForCommitAsync (
        file,
        [this, request, file] (std::unique_ptr<juce::AudioBuffer<float>> buffer, double rate)
        {
            previewDecodes.fetch_add (1);
            if (previewRequest != request || buffer == nullptr)
                return;

            const auto isLong = rate > 0.0 && buffer->getNumSamples() / rate >= longPreviewSeconds;
            installPreviewBuffer (std::move (buffer), rate, false);
            if (! isLong)
                return;

            // The first eight seconds play already; the whole file takes over when it lands.
            decodeFileForCommitAsync (
                file,
                [this, request] (std::unique_ptr<juce::AudioBuffer<float>> whole, double wholeRate)
                {
                    previewDecodes.fetch_add (1);
                    if (previewRequest == request && whole != nullptr)
                        installPreviewBuffer (std::move (whole), wholeRate, true);
                },
                0.0,
                false);
        },
        previewFirstSeconds,
        false);
}

// Publishes a buffer to renderPreview. Rate and pointers are stored before the generation is
// bumped, because the audio side reads them once it sees a new number; bumping first could start
// the previous buffer. A replacement changes the buffer under a sounding voice, anything else asks
// for a new start.
void AudioEngine::installPreviewBuffer (std::unique_ptr<juce::AudioBuffer<float>> buffer, double rate, bool replacement)
{
    const auto* raw = buffer.get();
    previewRate.store (rate);
    previewCurrent.store (raw, std::memory_order_release);
    // A fresh start stores null, so a swap still pending from an earlier file finds nothing to
    // apply.
    previewReplacement.store (replacement ? raw : nullptr, std::memory_order_release);
    previewBuffers.retire (std::move (previewBuffer), makePreviewLivenessGuard());
    previewBuffer = std::move (buffer);
    (replacement ? previewSwapGeneration : previewStartGeneration).fetch_add (1, std::memory_order_acq_rel);
}

// Also ends a preview still being decoded: the new request number makes its callbacks drop the
// result.
void AudioEngine::stopPreview()
{
    ++previewRequest;
    previewStopRequested.store (true);
}

// Adds one block of the preview voice to out. Stop, start and swap are taken in that order against
// the generations last seen, so several starts between two blocks act as one, with the newest
// buffer. An offline render returns before reading the flags and leaves them for the next live
// block.
void AudioEngine::renderPreview (juce::AudioBuffer<float>& out, int numSamples) noexcept
{
    if (isOfflineRendering())
        return;

    if (previewStopRequested.exchange (false))
    {
        previewVoice.release();
        // Adopting both numbers drops a start or swap already published, which would otherwise
        // sound right after the stop.
        seenStartGeneration = previewStartGeneration.load (std::memory_order_acquire);
        seenSwapGeneration = previewSwapGeneration.load (std::memory_order_acquire);
    }

    const auto startGeneration = previewStartGeneration.load (std::memory_order_acquire);
    if (startGeneration != seenStartGeneration)
    {
        if (previewVoice.isSounding())
        {
            // seenStartGeneration stays unchanged, so the start is met again on later blocks until
            // the voice is silent.
            previewVoice.release(); // the new preview starts once this one has faded
        }
        else
        {
            seenStartGeneration = startGeneration;
            if (const auto* buffer = previewCurrent.load (std::memory_order_acquire))
            {
                previewVoice.reset();
                previewVoice.start (buffer, 1.0f, -1, 0.0f, {}, {}, {}, nullptr, previewRate.load(), true, -1, false);
                previewStarts.fetch_add (1, std::memory_order_relaxed);
            }
            seenSwapGeneration = previewSwapGeneration.load (std::memory_order_acquire);
        }
    }

    const auto swapGeneration = previewSwapGeneration.load (std::memory_order_acquire);
    if (swapGeneration != seenSwapGeneration)
    {
        seenSwapGeneration = swapGeneration;
        const auto* replacement = previewReplacement.load (std::memory_order_acquire);
        if (replacement != nullptr && previewVoice.isSounding() && previewVoice.getBuffer() != nullptr)
            previewVoice.replaceBuffer (replacement); // keeps the position, when it is longer
    }

    if (! previewVoice.isSounding())
    {
        previewActive.store (false, std::memory_order_relaxed);
        return;
    }

    const auto capacity = previewScratch.getNumSamples();
    const auto channels = juce::jmin (out.getNumChannels(), previewScratch.getNumChannels());
    const auto gain = getPreviewGain();
    numSamples = juce::jmin (numSamples, out.getNumSamples());
    // Works in pieces of the scratch size: 1024 samples through a scratch of 512 take two passes.
    for (int done = 0; done < numSamples && previewVoice.isSounding(); done += capacity)
    {
        const auto m = juce::jmin (capacity, numSamples - done);
        previewScratch.clear();
        previewVoice.render (previewScratch, 0, m);
        for (int c = 0; c < channels; ++c)
            out.addFrom (c, done, previewScratch, c, 0, m, gain);
    }

    previewActive.store (previewVoice.isSounding(), std::memory_order_relaxed);
}

//==============================================================================
void AudioEngine::auditionSampleOnPad (int pad, const juce::File& file, juce::int64 tag, std::function<void (bool)> done)
{
    if (pad < 0 || pad >= numPads || ! file.existsAsFile())
    {
        if (done)
            done (false);
        return;
    }

    // An active multi mode redirects to the bank's source pad. With 16 pads a bank, pad 21 and
    // source pad 3 give (21 / 16) * 16 + 3 = 19.
    if (const auto* mode = padManager.getBankMultiMode (pad / padsPerBank); mode != nullptr && mode->getActiveMode() != 0)
        pad = (pad / padsPerBank) * padsPerBank + mode->getSourcePad();

    // Must come before the two fields are set, since it resets them to -1. It also makes an
    // earlier decode report false.
    stopAudition();
    auditioningPad = pad;
    auditioningTag = tag;
    const auto generation = auditionGeneration.fetch_add (1) + 1;

    decodeFileForCommitAsync (
        file,
        [this, generation, pad, tag, done] (std::unique_ptr<juce::AudioBuffer<float>> buffer, double rate)
        {
            if (auditionGeneration.load() != generation)
            {
                if (done)
                    done (false);
                return;
            }

            if (buffer == nullptr)
            {
                auditioningPad = -1;
                auditioningTag = -1;
                auditionActive = false;
                if (done)
                    done (false);
                return;
            }

            // A matching generation means that no stop or newer audition came since, so the
            // stopAudition above has already emptied this member. The slot gets a raw pointer,
            // which the member keeps alive.
            auditionBuffer = std::move (buffer);
            auditionSlot.publish (pad, auditionBuffer.get(), rate, tag);
            auditioningPad = pad;
            auditioningTag = tag;
            auditionActive = true;
            cutPadFromEditor (pad); // what sounds of the pad stops; its next hit plays the file
            if (done)
                done (true);
        },
        0.0,
        true);
}

// The order matters: decodes in flight are overtaken, the slot is emptied so that no new hit finds
// the buffer, and only then is the buffer retired.
void AudioEngine::stopAudition()
{
    auditionGeneration.fetch_add (1);
    auditionSlot.clear();
    if (auditionBuffer != nullptr)
    {
        const auto* raw = auditionBuffer.get();
        auditionBuffers.retire (std::move (auditionBuffer), makeAuditionLivenessGuard (raw));
    }
    auditioningPad = -1;
    auditioningTag = -1;
    auditionActive = false;
}

void AudioEngine::stopAuditionForPad (int pad)
{
    if (auditioningPad == pad)
        stopAudition();
}

//==============================================================================
std::function<bool()> AudioEngine::makePreviewLivenessGuard()
{
    // Asks about the voice, not about one buffer, so a retired buffer may be held through the next
    // preview as well.
    return [this]
    { return previewActive.load (std::memory_order_relaxed); };
}

std::function<bool()> AudioEngine::makeAuditionLivenessGuard (const juce::AudioBuffer<float>* buffer)
{
    // Fixed when the guard is made: voices started up to this stamp could have picked the buffer
    // up, so the guard holds for them as well as for a voice seen playing it.
    const auto stamp = voiceHost->currentStamp();
    return [this, stamp, buffer]
    { return voiceHost->anyStartedUpTo (stamp) || voiceHost->isBufferPlaying (buffer); };
}

std::function<bool()> AudioEngine::makeSampleCacheLivenessGuard (const juce::AudioBuffer<float>* buffer)
{
    return makeAuditionLivenessGuard (buffer);
}
} // namespace tulo
