/*
 * Feeds a decoded file to the sampler as if it were a live source. A request is decoded and
 * converted to the engine rate on a pool thread, then installed on the message thread, and only if
 * it is still the newest and sampling is still active. The audio side reads the source through an
 * atomic pointer. Replacing the source means setting that pointer to null, letting the blocks
 * already started finish, and then retiring the old buffer and publishing the new one.
 */
#include "engine/AudioEngine.h"

#include "engine/HighResolutionClock.h"
#include "engine/cache/SampleFileDecoder.h"
#include "sampleproc/FileTypes.h"

#include <cmath>
#include <new>

namespace tulo
{
// Returns null for an empty buffer or a rate that is zero, negative or NaN. Rates less than 1 Hz
// apart give a plain copy.
std::unique_ptr<juce::AudioBuffer<float>> AudioEngine::resampleLagrange (const juce::AudioBuffer<float>& buffer, double fromRate, double toRate)
{
    const auto channels = buffer.getNumChannels();
    const auto length = buffer.getNumSamples();
    if (channels < 1 || length < 1 || ! (fromRate > 0.0) || ! (toRate > 0.0))
        return nullptr;
    if (std::abs (fromRate - toRate) < 1.0)
        return std::make_unique<juce::AudioBuffer<float>> (buffer);

    const auto ratio = fromRate / toRate;
    // Rounded up so the end is not lost: 1000 samples from 48000 to 44100 Hz make 918.75, hence
    // 919.
    const auto outLength = juce::jmax (1, static_cast<int> (std::ceil (static_cast<double> (length) * toRate / fromRate)));
    // The interpolator reads up to one step past the last whole input sample plus its four
    // points of history: the zero tail covers a step of any size.
    const auto tail = 4 + static_cast<int> (std::ceil (ratio));

    // Holds the input plus the zero tail. From 96000 to 44100 Hz the ratio is about 2.18, so the
    // tail is 4 + 3 = 7 samples.
    juce::AudioBuffer<float> work (channels, length + tail);
    work.clear();
    auto result = std::make_unique<juce::AudioBuffer<float>> (channels, outLength);
    for (int c = 0; c < channels; ++c)
    {
        work.copyFrom (c, 0, buffer, c, 0, length);
        // A new one for each channel, since it keeps past samples that would leak from one channel
        // into the next.
        juce::LagrangeInterpolator interpolator;
        interpolator.reset();
        interpolator.process (ratio, work.getReadPointer (c), result->getWritePointer (c), outLength);
    }
    return result;
}

// Arms a run; a source arrives separately through startFileSamplingFromFileAsync. The active flag
// is set last, and an install that finds it unset is reported as cancelled.
void AudioEngine::beginFileSamplingRun (int targetPad)
{
    samplingCapture.setTargetPad (juce::jlimit (0, 31, targetPad));
    // A capture never prepared would ignore the reset and stay deaf to the source.
    if (! samplingCapture.isPrepared())
        samplingCapture.prepare (renderRate.load(), 2);
    samplingCapture.reset();
    fileSamplingActive.store (true, std::memory_order_relaxed);
}

void AudioEngine::endFileSampling()
{
    // Disarmed first, so that a decode still on its way is cancelled rather than installed.
    fileSamplingActive.store (false, std::memory_order_relaxed);
    clearFileSamplingSource();
    samplingCapture.deactivate();
}

void AudioEngine::clearFileSamplingSource()
{
    // The pointer is withdrawn before the buffer is retired, so a block that starts later finds no
    // source.
    fileSamplingPlaying.store (nullptr, std::memory_order_release);
    fileSamplingRetired.retire (std::move (fileSamplingSource));
    fileSamplingRetired.collect (util::highResolutionTicks());
}

void AudioEngine::startFileSamplingFromFileAsync (const juce::File& file, std::function<void (bool, juce::String)> onDone, double speed)
{
    std::weak_ptr<bool> alive = livenessToken;
    const auto path = file.getFullPathName();
    // Refused before the generation moves on, so a bad path does not cancel a decode already under
    // way. The answer is posted, not called directly, and so arrives after this method has
    // returned.
    if (const auto kind = fileTypes::pathKind (file); kind != fileTypes::PathKind::regular)
    {
        const juce::String refusal = kind == fileTypes::PathKind::special ? "Not a regular file" : "File not found";
        juce::MessageManager::callAsync ([alive, onDone, refusal]
                                         {
                                             if (alive.lock() != nullptr && onDone)
                                                 onDone (false, refusal); });
        return;
    }

    const auto generation = ++fileSamplingGeneration;
    const auto targetRate = renderRate.load();
    // A speed that is not finite becomes 1.0 before the clamp, which NaN would pass through.
    const auto clampedSpeed = juce::jlimit (0.25, 4.0, std::isfinite (speed) ? speed : 1.0);
    auto formats = sampleCache->shareFormatManager();

    jobPool->addJob ([this, alive, path, onDone, generation, targetRate, clampedSpeed, formats]
                     {
                         juce::String error;
                         std::shared_ptr<juce::AudioBuffer<float>> kept;
                         try
                         {
                             // The same decision as a pad load, so a file samples as it loads.
                             auto decoded = sampleFileDecoder::decode (juce::File (path), *formats, SampleCache::maxSampleSeconds);
                             error = decoded.error;
                             // Speed is applied by overstating the source rate: a 44100 Hz file at
                             // speed 2 counts as 88200 Hz, so at an engine rate of 44100 it comes
                             // out half as long and an octave higher.
                             if (decoded.buffer != nullptr && error.isEmpty())
                                 if (auto converted = resampleLagrange (*decoded.buffer, decoded.rate * clampedSpeed, targetRate);
                                     converted != nullptr && converted->getNumSamples() > 0)
                                     kept = std::move (converted);
                         }
                         catch (const std::bad_alloc&)
                         {
                             kept = nullptr;
                             error = "Out of memory";
                         }
                         if (kept == nullptr && error.isEmpty())
                             error = "Empty or unsupported file";

                         juce::MessageManager::callAsync ([this, alive, generation, kept, error, onDone]
                                                          {
                                                              if (alive.lock() != nullptr)
                                                                  finishFileSampling (generation, kept, error, onDone); }); });
}

void AudioEngine::finishFileSampling (int generation, std::shared_ptr<juce::AudioBuffer<float>> buffer, const juce::String& error,
                                      const std::function<void (bool, juce::String)>& onDone)
{
    auto report = [&onDone] (bool ok, const juce::String& message)
    {
        if (onDone)
            onDone (ok, message);
    };

    // Checked before the playing source is touched, so an overtaken request leaves it sounding.
    if (generation != fileSamplingGeneration || ! fileSamplingActive.load())
        return report (false, "Cancelled");
    if (buffer == nullptr || buffer->getNumChannels() < 1 || buffer->getNumSamples() < 1)
        return report (false, error.isNotEmpty() ? error : juce::String ("Decode failed"));

    // The feed stops reading first; the swap finishes once every block that may still have
    // read the old source has ended.
    fileSamplingPlaying.store (nullptr, std::memory_order_release);
    ++fileSamplingInstallsPending;
    // The count of started blocks is the mark to wait for: with 120 started and 119 finished, the
    // install goes on once the finished count reaches 120.
    completeFileSamplingInstall (generation, std::move (buffer), renderCounters.rendersStarted.load (std::memory_order_acquire), onDone);
}

void AudioEngine::completeFileSamplingInstall (int generation, std::shared_ptr<juce::AudioBuffer<float>> buffer, std::uint64_t rendersBefore,
                                               const std::function<void (bool, juce::String)>& onDone)
{
    if (renderCounters.rendersFinished.load (std::memory_order_acquire) < rendersBefore)
    {
        // Never wait on the message thread: look again a moment later. A timer, not a posted
        // message, so the messages queued meanwhile run first.
        std::weak_ptr<bool> alive = livenessToken;
        juce::Timer::callAfterDelay (1, [this, alive, generation, buffer, rendersBefore, onDone]
                                     {
                                         if (alive.lock() != nullptr)
                                             completeFileSamplingInstall (generation, buffer, rendersBefore, onDone); });
        return;
    }

    // Every install that was counted passes here once, cancelled or not. Above 0, another swap is
    // still waiting and the pointer must stay null for it.
    --fileSamplingInstallsPending;
    if (generation != fileSamplingGeneration || ! fileSamplingActive.load())
    {
        // The source already installed plays on unless another swap is under way.
        if (fileSamplingInstallsPending == 0)
            fileSamplingPlaying.store (fileSamplingSource.get(), std::memory_order_release);
        if (onDone)
            onDone (false, "Cancelled");
        return;
    }

    fileSamplingRetired.retire (std::move (fileSamplingSource));
    fileSamplingRetired.collect (util::highResolutionTicks());
    fileSamplingCapture->prepare (renderRate.load(), juce::jlimit (1, 2, buffer->getNumChannels()));
    // Rewound while the pointer is still null, so the new source is read from its first sample.
    fileSamplingPosition.store (0, std::memory_order_relaxed);
    // Moves the samples out of the shared buffer, which must not be used afterwards.
    fileSamplingSource = std::make_unique<juce::AudioBuffer<float>> (std::move (*buffer));
    if (fileSamplingInstallsPending == 0)
        fileSamplingPlaying.store (fileSamplingSource.get(), std::memory_order_release);
    if (onDone)
        onDone (true, {});
}
} // namespace tulo
