/*
 * Runs live input through an input stage, adds the result to a monitor buffer, measures its level
 * and records it as a take. process and recordInputGap feed the take; calls that resize or copy
 * the shared buffers first shut those two out with excludeProcess and end with readmitProcess.
 * Blocks are ignored until prepare and then reset have run. A take begins with start or when the
 * level reaches the threshold, and ends by stop, a time limit or a full buffer. commit then
 * imports it and writes it to the target pad.
 */
#include "engine/sampling/SamplingCapture.h"

#include "engine/cache/SampleCache.h"

#include <cmath>
#include <thread>

namespace tulo
{
namespace
{
    // NaN would pass through jlimit unchanged, as its comparisons are all false, so non-finite
    // values are replaced first.
    float clampFinite (float value, float low, float high, float fallback) noexcept
    {
        return std::isfinite (value) ? juce::jlimit (low, high, value) : fallback;
    }
} // namespace

SamplingCapture::SamplingCapture()
{
    for (size_t i = 0; i < stageSwitches.size(); ++i)
        stageSwitches[i].store (i != 5); // every part on but phase inversion
}

//==============================================================================
void SamplingCapture::excludeProcess() noexcept
{
    processExcluded.store (true);
    const auto begun = processCounters.rendersStarted.load();
    while (processCounters.rendersFinished.load (std::memory_order_acquire) < begun)
        std::this_thread::yield();
}

void SamplingCapture::readmitProcess() noexcept
{
    processExcluded.store (false);
}

void SamplingCapture::prepare (double rate, int numChannels)
{
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (! (rate > 0.0))
        return;
    excludeProcess();
    prepareLocked (rate, numChannels);
    readmitProcess();
}

void SamplingCapture::prepareForBlockSize (double rate, int blockSize)
{
    // Preparing empties the recording, so a change of block size is ignored while capture is
    // active.
    if (isActive() || ! (rate > 0.0))
        return;
    excludeProcess();
    maxBlockSize = juce::jmax (1, blockSize);
    prepareLocked (rate, channels);
    readmitProcess();
}

// The caller must hold the exclusion: the buffers resized here are the ones process writes to.
void SamplingCapture::prepareLocked (double rate, int numChannels)
{
    sampleRate = rate;
    channels = juce::jlimit (1, 2, numChannels);
    inputStage.prepare (rate);
    recording.prepare (rate, channels, takeSeconds);
    forgetTakeGaps();
    // process cuts each block to the scratch length, so this size bounds how many frames one call
    // can handle.
    const auto scratchSamples = juce::jmax (maxBlockSize, minScratchSamples);
    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != scratchSamples)
        scratch.setSize (channels, scratchSamples);
    scratch.clear();
    preparePreroll (rate);
    prepared = true;
}

void SamplingCapture::preparePreroll (double rate)
{
    prerollLength = static_cast<int> (std::ceil (prerollSeconds * rate));
    // At least one sample is allocated even when prerollLength is 0; the users of the ring test
    // prerollLength, not the buffer size.
    preroll.setSize (channels, juce::jmax (prerollLength, 1));
    preroll.clear();
    prerollWrite = 0;
    prerollFill = 0;
}

// Makes capture active with a fresh input stage, disarmed and with no time limit. The recording
// itself is not touched.
void SamplingCapture::reset()
{
    if (! prepared)
        return;
    excludeProcess();
    inputStage.prepare (sampleRate);
    inputStage.reset();
    waitForThreshold.store (false);
    prerollWrite = 0;
    prerollFill = 0;
    autoStopSeconds.store (0.0f);
    active.store (true);
    readmitProcess();
}

// The recording is emptied while feeding is excluded, so no append can be under way when its
// length returns to 0.
void SamplingCapture::deactivate()
{
    excludeProcess();
    waitForThreshold.store (false);
    recording.tryStop();
    recording.clear();
    forgetTakeGaps();
    autoStopSeconds.store (0.0f);
    active.store (false);
    readmitProcess();
}

//==============================================================================
void SamplingCapture::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& monitorOut) noexcept
{
    process (input.getArrayOfReadPointers(), input.getNumChannels(), input.getNumSamples(), monitorOut);
}

void SamplingCapture::process (const float* const* input, int inputChannels, int numSamples,
                               juce::AudioBuffer<float>& monitorOut) noexcept
{
    // Counted before the flag is tested, which excludeProcess relies on. The destructor of Finish
    // counts the end on every return path; a missed one would leave excludeProcess waiting.
    processCounters.rendersStarted.fetch_add (1);
    struct Finish
    {
        RenderCounters& counters;
        ~Finish() { counters.rendersFinished.fetch_add (1, std::memory_order_release); }
    } finish { processCounters };

    if (processExcluded.load() || ! active.load (std::memory_order_acquire) || ! prepared || input == nullptr)
        return;

    // Null channels at the end are dropped, so a valid first and a null second channel are handled
    // as mono. A null first channel discards the block, because the code below uses channels from
    // 0 without gaps.
    auto numChannels = juce::jmin (inputChannels, channels, 2);
    while (numChannels > 0 && input[numChannels - 1] == nullptr)
        --numChannels;
    if (numChannels > 0 && input[0] == nullptr)
        numChannels = 0;
    const auto n = juce::jmin (scratch.getNumSamples(), numSamples);
    if (numChannels <= 0 || n <= 0)
        return;

    // Read once per block, so one set of switches applies to all its samples.
    std::array<bool, 6> switches {};
    for (size_t i = 0; i < switches.size(); ++i)
        switches[i] = stageSwitches[i].load (std::memory_order_relaxed);
    inputStage.setSwitches (switches);

    // Both gains act ahead of the input stage, so they affect the monitor, the level and the take
    // alike: 2.0 and 0.5 give a factor of 1.
    const auto k = inputGain.load (std::memory_order_relaxed) * monitorGain.load (std::memory_order_relaxed);
    const auto monitorSamples = juce::jmin (n, monitorOut.getNumSamples());
    for (int c = 0; c < numChannels; ++c)
    {
        const auto* in = input[c];
        auto* out = scratch.getWritePointer (c);
        for (int j = 0; j < n; ++j)
        {
            // One bad sample from the device must not latch in the model's state.
            const auto x = std::isfinite (in[j]) ? in[j] : 0.0f;
            out[j] = inputStage.processSample (c, k * x);
        }
        // The processed signal is added to what monitorOut already holds, within its own channels
        // and length.
        if (c < monitorOut.getNumChannels() && monitorSamples > 0)
            monitorOut.addFrom (c, 0, out, monitorSamples);
    }

    // The level is the RMS of the channel average after the input stage. Samples of 0.6 and 0.2
    // count as 0.4, while 0.5 and -0.5 cancel to 0.
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
    {
        double mean = 0.0;
        for (int c = 0; c < numChannels; ++c)
            mean += scratch.getSample (c, j);
        mean /= numChannels;
        sum += mean * mean;
    }
    const auto blockLevel = static_cast<float> (std::sqrt (sum / n));
    level.store (blockLevel, std::memory_order_relaxed);

    // While armed, quiet blocks go to the pre-roll ring. The block that reaches the threshold is
    // not pushed there, as it is appended further down and would otherwise be recorded twice.
    if (waitForThreshold.load (std::memory_order_acquire) && recording.getState() != CaptureBuffer::recording)
    {
        if (blockLevel >= threshold.load (std::memory_order_relaxed))
        {
            if (recording.tryStart())
                forgetTakeGaps();
            // Tested again because tryStart also fails when start has begun the take meanwhile;
            // the pre-roll still belongs in front then. In the stopped state nothing begins and
            // the wait goes on.
            if (recording.getState() == CaptureBuffer::recording)
            {
                // Must come before the append below, so that the earlier sound precedes the
                // current block.
                flushPreroll (numChannels);
                prerollWrite = 0;
                prerollFill = 0;
                waitForThreshold.store (false, std::memory_order_release);
            }
        }
        else if (prerollLength > 0)
        {
            pushPreroll (numChannels, n);
        }
    }
    else
    {
        // Emptied when not waiting, so that old input cannot end up in front of a later take.
        prerollWrite = 0;
        prerollFill = 0;
    }

    if (recording.getState() == CaptureBuffer::recording)
    {
        recording.append (scratch.getArrayOfReadPointers(), numChannels, n);
        stopWhenDue();
    }
}

// Checked after a whole block, so a take may overrun its limit by part of one: 1 second at 48000
// Hz in blocks of 512 ends after 94 blocks, at 48128 samples. A limit of 0 leaves only the full
// buffer to end it.
void SamplingCapture::stopWhenDue() noexcept
{
    const auto limit = autoStopSeconds.load (std::memory_order_relaxed);
    if ((limit > 0.0f && recording.seconds() >= limit) || recording.isFull())
        recording.tryStop();
}

// Stands in for input that never arrived: silence of the same length keeps later sound at its
// proper time in the take. It follows the same counting protocol as process.
void SamplingCapture::recordInputGap (int numSamples) noexcept
{
    processCounters.rendersStarted.fetch_add (1);
    struct Finish
    {
        RenderCounters& counters;
        ~Finish() { counters.rendersFinished.fetch_add (1, std::memory_order_release); }
    } finish { processCounters };

    if (processExcluded.load() || ! active.load (std::memory_order_acquire) || ! prepared || numSamples <= 0)
        return;

    // Sound from before the gap no longer joins what follows, so the pre-roll starts over.
    prerollWrite = 0;
    prerollFill = 0;
    if (recording.getState() != CaptureBuffer::recording)
        return;

    takeGaps.fetch_add (1, std::memory_order_release);
    // Counts the whole gap, even when less silence fits into the recording.
    takeGapSamples.fetch_add (numSamples, std::memory_order_release);
    recording.appendSilence (numSamples);
    stopWhenDue();
}

void SamplingCapture::forgetTakeGaps() noexcept
{
    takeGaps.store (0, std::memory_order_release);
    takeGapSamples.store (0, std::memory_order_release);
}

void SamplingCapture::pushPreroll (int numChannels, int numSamples) noexcept
{
    // Only the newest samples matter when a block exceeds the ring: with a length of 1000 and a
    // block of 1500, copying starts at sample 500. The caller ensures that prerollLength is above
    // 0, as it is the divisor below.
    const auto u = juce::jmin (prerollLength, numSamples);
    const auto from = numSamples - u;
    const auto ringChannels = juce::jmin (numChannels, preroll.getNumChannels());
    for (int c = 0; c < ringChannels; ++c)
    {
        const auto* source = scratch.getReadPointer (c, from);
        auto* ring = preroll.getWritePointer (c);
        for (int i = 0; i < u; ++i)
            ring[(prerollWrite + i) % prerollLength] = source[i];
    }
    prerollWrite = (prerollWrite + u) % prerollLength;
    prerollFill = juce::jmin (prerollLength, prerollFill + u);
}

void SamplingCapture::flushPreroll (int numChannels) noexcept
{
    if (prerollLength <= 0 || prerollFill <= 0)
        return;
    const auto used = juce::jmin (numChannels, preroll.getNumChannels());
    // Adding the length keeps the dividend from going negative. With length 1000, write index 100
    // and fill 300, the oldest sample is at 800; 200 samples are appended from there, then 100
    // from index 0.
    const auto oldest = (prerollWrite - prerollFill + prerollLength) % prerollLength;
    const auto first = juce::jmin (prerollLength - oldest, prerollFill);

    std::array<const float*, 2> segment {};
    for (int c = 0; c < used; ++c)
        segment[(size_t) c] = preroll.getReadPointer (c, oldest);
    recording.append (segment.data(), used, first);

    if (prerollFill > first)
    {
        for (int c = 0; c < used; ++c)
            segment[(size_t) c] = preroll.getReadPointer (c, 0);
        recording.append (segment.data(), used, prerollFill - first);
    }
}

//==============================================================================
bool SamplingCapture::start() noexcept
{
    if (! isActive())
        return false;
    waitForThreshold.store (false, std::memory_order_release);
    // Cleared before the take starts: a hole the feeding thread records after the start counts.
    if (recording.getState() != CaptureBuffer::recording)
        forgetTakeGaps();
    return recording.tryStart();
}

// Also disarms a threshold wait; if only that was pending, the result is false.
bool SamplingCapture::stop() noexcept
{
    waitForThreshold.store (false, std::memory_order_release);
    return recording.tryStop();
}

void SamplingCapture::clear()
{
    excludeProcess();
    waitForThreshold.store (false);
    recording.clear();
    forgetTakeGaps();
    readmitProcess();
}

std::unique_ptr<juce::AudioBuffer<float>> SamplingCapture::copyRecording()
{
    excludeProcess();
    std::unique_ptr<juce::AudioBuffer<float>> copy;
    // The failure is caught here so that readmitProcess still runs; otherwise the flag would stay
    // set and later blocks would be ignored. The caller then gets an empty buffer instead of null.
    try
    {
        copy = recording.copyOut();
    }
    catch (const std::bad_alloc&)
    {
        copy = std::make_unique<juce::AudioBuffer<float>>();
    }
    readmitProcess();
    return copy;
}

// Feeding is excluded only while the take is copied, so the slower import does not hold up input.
// A take that had already stopped is accepted too, as the result of tryStop is not needed.
bool SamplingCapture::commit (SampleCache& cache)
{
    excludeProcess();
    waitForThreshold.store (false);
    recording.tryStop();
    std::unique_ptr<juce::AudioBuffer<float>> take;
    try
    {
        take = recording.copyOut();
    }
    catch (const std::bad_alloc&)
    {
        take.reset();
    }
    const auto rate = recording.getRate();
    // The take now stays stopped until it is kept or cleared: nothing appends to it.
    readmitProcess();

    // Read once, so the buffer and the callback refer to the same pad even if the target changes
    // during the import.
    const auto pad = getTargetPad();
    // With nothing to import the state returns to idle, and onCommitted is not called.
    if (take == nullptr || take->getNumSamples() <= 0)
    {
        clear();
        return false;
    }

    auto result = cache.getImportProcessing().withProcessor ([&] (SampleImportProcessor& processor)
                                                             {
                                                                 // The take already went through inputStage in
                                                                 // process, so the processor's analog stage is
                                                                 // skipped for this import. The previous setting is
                                                                 // restored afterwards, also when memory runs out,
                                                                 // because the exception is caught before that line.
                                                                 const auto previous = processor.getSkipAnalogStage();
                                                                 processor.setSkipAnalogStage (true);
                                                                 ImportResult imported;
                                                                 try
                                                                 {
                                                                     imported = processor.processImportedSample (*take, rate);
                                                                 }
                                                                 catch (const std::bad_alloc&)
                                                                 {
                                                                     imported.ok = false;
                                                                 }
                                                                 processor.setSkipAnalogStage (previous);
                                                                 return imported; });

    auto ok = false;
    if (result.ok && result.buffer != nullptr)
        ok = cache.commitPadBuffer (pad, *result.buffer, result.outputRate).ok;

    // Either branch leaves a length of 0 and a state from which tryStart can begin the next take.
    if (ok)
        recording.markKept();
    else
        clear();
    // Called on the committing thread once the state is settled, for failed imports as well.
    if (onCommitted)
        onCommitted (pad, ok);
    return ok;
}

//==============================================================================
void SamplingCapture::setInputStage (const std::array<bool, 6>& switches) noexcept
{
    // The input stage itself is not touched here; process picks the values up at its next block.
    for (size_t i = 0; i < switches.size(); ++i)
        stageSwitches[i].store (switches[i], std::memory_order_relaxed);
}

void SamplingCapture::setInputGain (float gain) noexcept
{
    inputGain.store (clampFinite (gain, 0.0f, 10.0f, 1.0f), std::memory_order_relaxed);
}

void SamplingCapture::setMonitorGain (float gain) noexcept
{
    monitorGain.store (clampFinite (gain, 0.0f, 2.0f, 1.0f), std::memory_order_relaxed);
}

void SamplingCapture::setAutoStopSeconds (float seconds) noexcept
{
    // Non-finite or negative values become 0, which means no time limit; 75 becomes 60.
    autoStopSeconds.store (clampFinite (seconds, 0.0f, 60.0f, 0.0f), std::memory_order_relaxed);
}

void SamplingCapture::setThreshold (float linearRms) noexcept
{
    // The lower bound stays above 0, so a silent block with level 0 cannot start a take.
    threshold.store (clampFinite (linearRms, 0.001f, 16.0f, 0.001f), std::memory_order_relaxed);
}

void SamplingCapture::setTargetPad (int pad) noexcept
{
    // Out-of-range pads move to the nearest end: 40 becomes 31 and -1 becomes 0.
    targetPad.store (juce::jlimit (0, 31, pad), std::memory_order_relaxed);
}
} // namespace tulo
