/*
 * Carries live input from the device thread to the audio thread in two halves joined by a ring:
 * `pushBlock` writes frames and notes holes, `drain` reads both back in order and passes pieces to
 * `processPiece`. Running frame positions tie each hole to its place between frames. `open`,
 * `cycleDevice` and `stop` rebuild or empty this shared state, which needs both sides quiet: the
 * device closed or not yet started, and the drain shut out by `excludeDrain`. `prepare` touches
 * only the converter side, so it shuts out just the drain.
 */
#include "processor/SamplingInputPath.h"

#include "engine/AudioEngine.h"
#include "engine/sampling/AudioInputManager.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace tulo
{
namespace
{
    // The tolerance absorbs rounding in the division of two equal rates.
    bool isUnityRatio (double ratio) noexcept
    {
        return std::abs (ratio - 1.0) < 1.0e-12;
    }
} // namespace

SamplingInputPath::SamplingInputPath (AudioEngine& e, SettingsStore& s, PadManager& p)
    : engine (e), settings (s), pads (p)
{
}

SamplingInputPath::~SamplingInputPath()
{
    stop();
}

void SamplingInputPath::setAudioInputManager (std::unique_ptr<AudioInputManager> manager)
{
    // Must come before the assignment, because it closes the device through the old manager.
    stop();
    audioInputManager = std::move (manager);
    if (audioInputManager == nullptr)
        return;
    audioInputManager->initialise();
    audioInputManager->setOnInputBlock ([this] (const float* const* channels, int channelCount, int sampleCount)
                                        { pushBlock (channels, channelCount, sampleCount); });
}

juce::String SamplingInputPath::getDeviceName() const
{
    return audioInputManager != nullptr ? audioInputManager->getDeviceName() : juce::String();
}

//==============================================================================
void SamplingInputPath::excludeDrain() noexcept
{
    // The flag is cleared before the counter is read, while `drain` counts itself in before it
    // reads the flag. With this order a drain either sees the flag down or is included in `begun`.
    // If 7 have started and 6 finished, the loop waits for the seventh.
    draining.store (false);
    const auto begun = drainCounters.rendersStarted.load();
    while (drainCounters.rendersFinished.load (std::memory_order_acquire) < begun)
        std::this_thread::yield();
}

void SamplingInputPath::readmitDrain() noexcept
{
    draining.store (true);
}

void SamplingInputPath::resetRing() noexcept
{
    // Hole positions are measured in `framesWritten` and compared with `framesRead`, so resetting
    // only some of these would put holes in the wrong place. Neither thread may be using the ring
    // here.
    fifo.reset();
    gapFifo.reset();
    framesWritten = 0;
    framesRead = 0;
    pendingGapSamples = 0;
}

void SamplingInputPath::prepareCaptureAndRing()
{
    auto rate = audioInputManager->getSampleRate();
    // Written as a negation so that NaN takes the fallback as well as zero and negative rates.
    if (! (rate > 0.0))
        rate = 44100.0;
    const auto channels = juce::jlimit (1, 2, audioInputManager->getNumInputChannels());
    engine.getSamplingCapture().prepare (rate, channels);
    inputBuffer.setSize (channels, blockSamples);
    inputBuffer.clear();

    // Room for the blocks that arrive between two rendered chunks, with a wide margin for
    // bursts and for a render held up by a prepare.
    const auto frames = juce::jmax (minimumRingFrames, static_cast<int> (std::ceil (rate * ringSeconds)));
    // The extra slot is the one the fifo keeps empty. At 44100 Hz half a second is 22050 frames,
    // so the minimum of 32768 applies; at 96000 Hz it is 48000. There are two channels even for
    // mono input, which keeps both write pointers below valid.
    if (ring.getNumSamples() != frames + 1)
        ring.setSize (2, frames + 1);
    ring.clear();
    // The input thread writes through these, never through the buffer, whose clear flag
    // the audio thread's side would share.
    ringData = { ring.getWritePointer (0), ring.getWritePointer (1) };
    fifo.setTotalSize (frames + 1);
    ringChannels = channels;
    resetRing();
}

bool SamplingInputPath::open (double engineRate)
{
    // Live input and file sampling exclude each other.
    if (audioInputManager == nullptr || engine.isFileSamplingActive())
        return false;
    // An open input is left as it is: neither the settings, the target pad nor `engineRate` is
    // looked at again.
    if (inputOpen)
        return true;

    const auto name = settings.get (ids::selectedInputDevice).toString();
    int first = -1, count = 0;
    AudioInputManager::parseChannelPair (settings.get (ids::selectedInputChannels).toString(), first, count);

    const auto result = audioInputManager->openDevice (name, first, count);
    if (! result.ok)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] could not open input device (preferred='" + name + "'): " + result.message);
        return false;
    }

    // The device is open but not started, so no block is being written; with the drain shut out
    // too, the ring can be resized. The device starts only after everything is prepared and the
    // drain is back.
    excludeDrain();
    prepareCaptureAndRing();
    prepareConverter (engineRate);
    auto& capture = engine.getSamplingCapture();
    capture.setTargetPad (juce::jlimit (0, 31, pads.getSelectedPad()));
    capture.reset();
    inputOpen = true;
    readmitDrain();
    audioInputManager->start();
    return true;
}

bool SamplingInputPath::cycleDevice (int direction, double engineRate)
{
    if (audioInputManager == nullptr || ! inputOpen)
        return false;

    const auto names = audioInputManager->inputDeviceNames();
    const auto n = names.size();
    // With no other device to step to, the current one keeps running and this still counts as
    // success.
    if (n < 2)
        return true;

    auto& capture = engine.getSamplingCapture();
    // A take in progress is discarded even if the switch later falls back to the previous device.
    if (capture.isRecording())
    {
        capture.stop();
        capture.clear();
    }

    const auto previous = audioInputManager->getDeviceName();
    // A device missing from the list counts as index 0. Adding `n` keeps the backward step from
    // going negative: with 3 devices, stepping back from 0 gives (0 - 1 + 3) % 3 = 2.
    const auto i = juce::jmax (0, names.indexOf (previous));
    const auto next = names[direction >= 1 ? (i + 1) % n : (i - 1 + n) % n];

    audioInputManager->close();
    auto opened = audioInputManager->openDevice (next, -1, 0).ok;
    if (! opened)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] device cycle failed to open '" + next + "'");
        // Falls back to the previous device first, then to an empty name.
        opened = audioInputManager->openDevice (previous, -1, 0).ok || audioInputManager->openDevice ({}, -1, 0).ok;
    }
    if (! opened)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] device cycle: no input device could be opened");
        // Nothing feeds the capture any more: the input is closed, not left looking open.
        excludeDrain();
        capture.deactivate();
        resetRing();
        inputOpen = false;
        return false;
    }

    excludeDrain();
    prepareCaptureAndRing();
    prepareConverter (engineRate);
    readmitDrain();
    // Stores the device that really opened, which after a fallback is not `next`. The stored
    // channel pair is cleared because it was chosen for another device and this one was opened
    // without it.
    settings.set (ids::selectedInputDevice, audioInputManager->getDeviceName());
    settings.set (ids::selectedInputChannels, juce::String());
    audioInputManager->start();
    return true;
}

void SamplingInputPath::stop()
{
    if (! inputOpen)
        return;
    // Once the callback is removed no block is being written into the ring.
    if (audioInputManager != nullptr)
        audioInputManager->close();
    // The drain stays shut out after this; only the next successful `open` admits it again.
    excludeDrain();
    engine.getSamplingCapture().deactivate();
    resetRing();
    inputOpen = false;
}

void SamplingInputPath::prepare (double engineRate)
{
    if (audioInputManager == nullptr || ! inputOpen)
        return;
    // The input thread may go on filling the ring meanwhile. Frames already waiting are kept,
    // since they are stored at the device rate and converted only when drained.
    excludeDrain();
    prepareConverter (engineRate);
    readmitDrain();
}

void SamplingInputPath::prepareConverter (double engineRate)
{
    const auto rate = audioInputManager->getSampleRate();
    // Without a usable device rate the converter and its buffer stay as they were.
    if (! (rate > 0.0))
        return;

    const auto channels = juce::jlimit (1, 2, audioInputManager->getNumInputChannels());
    // Room for one full piece after conversion, plus 16 frames. From 44100 to 48000 Hz that is
    // ceil(8916.46) + 16 = 8933; when the engine runs slower the factor stays at 1, giving 8208.
    const auto capacity = static_cast<int> (std::ceil (juce::jmax (engineRate / rate, 1.0) * blockSamples)) + 16;
    inputConverter.prepare (rate, engineRate, channels, capacity);
    if (inputEngineBuffer.getNumChannels() != channels || inputEngineBuffer.getNumSamples() != capacity)
        inputEngineBuffer.setSize (channels, capacity);
    inputEngineBuffer.clear();
}

//==============================================================================
void SamplingInputPath::loseBlock (int numSamples) noexcept
{
    lostBlocks.fetch_add (1, std::memory_order_relaxed);
    lostSamples.fetch_add (numSamples, std::memory_order_relaxed);
    // Blocks lost in a row add up to one hole: two of 512 frames become a single gap of 1024.
    pendingGapSamples += numSamples;
}

void SamplingInputPath::pushBlock (const float* const* channels, int channelCount, int sampleCount) noexcept
{
    if (channels == nullptr || channelCount <= 0 || sampleCount <= 0 || ringChannels <= 0)
        return;
    auto c = juce::jmin (channelCount, ringChannels);
    // Keeps only the channels before the first null pointer; setting `c` to `k` also ends the
    // loop.
    for (int k = 0; k < c; ++k)
        if (channels[k] == nullptr)
            c = k;
    if (c <= 0)
        return;

    // A hole is announced with the block after it, at the position where it opened; with no
    // room to announce it, this block is lost too rather than joined to what came before.
    if (fifo.getFreeSpace() < sampleCount || (pendingGapSamples > 0 && gapFifo.getFreeSpace() < 1))
    {
        loseBlock (sampleCount);
        return;
    }

    // The hole is published before the frames that follow it. The other way round, the drain could
    // see those frames without the hole and join them to the sound before it.
    if (pendingGapSamples > 0)
    {
        int start1, size1, start2, size2;
        gapFifo.prepareToWrite (1, start1, size1, start2, size2);
        gaps[(size_t) start1] = { framesWritten, pendingGapSamples };
        gapFifo.finishedWrite (1);
        pendingGapSamples = 0;
    }

    int start1, size1, start2, size2;
    fifo.prepareToWrite (sampleCount, start1, size1, start2, size2);
    for (int channel = 0; channel < ringChannels; ++channel)
    {
        // A device that delivers fewer channels than it opened with repeats its last one.
        const auto* source = channels[juce::jmin (channel, c - 1)];
        std::copy_n (source, size1, ringData[(size_t) channel] + start1);
        std::copy_n (source + size1, size2, ringData[(size_t) channel] + start2);
    }
    fifo.finishedWrite (size1 + size2);
    framesWritten += static_cast<std::uint64_t> (size1 + size2);
}

void SamplingInputPath::drain() noexcept
{
    drainCounters.rendersStarted.fetch_add (1);
    // Counts the drain out on every return path, the early one below included; a missed count
    // would leave `excludeDrain` waiting forever.
    struct Finish
    {
        RenderCounters& counters;
        ~Finish() { counters.rendersFinished.fetch_add (1, std::memory_order_release); }
    } finish { drainCounters };

    if (! draining.load())
        return;

    auto& capture = engine.getSamplingCapture();
    // What is ready now; blocks that arrive while this drains wait for the next chunk.
    auto left = fifo.getNumReady();
    for (;;)
    {
        auto limit = left;
        int start1, size1, start2, size2;
        gapFifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 > 0)
        {
            const auto gap = gaps[(size_t) start1];
            // The drain has reached the hole, so it is recorded before any later frame. The loop
            // then looks again, as another hole may be due.
            if (gap.position <= framesRead)
            {
                capture.recordInputGap (static_cast<int> (juce::jmin (gap.samples, std::int64_t { std::numeric_limits<int>::max() })));
                gapFifo.finishedRead (1);
                continue;
            }
            // Stops the read at the hole. With 600 frames read, 900 left and a hole at 1000, this
            // pass takes at most 400, the next records the hole, and the other 500 follow.
            limit = static_cast<int> (juce::jmin (static_cast<std::uint64_t> (left), gap.position - framesRead));
        }
        if (limit <= 0)
            break;

        // A piece that wraps round the end of the ring comes as two ranges, processed in order.
        fifo.prepareToRead (juce::jmin (limit, blockSamples), start1, size1, start2, size2);
        processPiece (start1, size1);
        if (size2 > 0)
            processPiece (start2, size2);
        const auto taken = size1 + size2;
        // Releases the slots to the input thread, so it has to follow the processing, which reads
        // straight from the ring.
        fifo.finishedRead (taken);
        framesRead += static_cast<std::uint64_t> (taken);
        left -= taken;
    }
}

void SamplingInputPath::processPiece (int start, int numSamples) noexcept
{
    const auto c = juce::jmin (ringChannels, inputBuffer.getNumChannels());
    const auto m = juce::jmin (numSamples, inputBuffer.getNumSamples());
    if (c <= 0 || m <= 0)
        return;

    // `monitor` is a view of `inputBuffer`, so no samples are allocated on the audio thread. The
    // buffer still holds the previous piece and is cleared before the capture gets it.
    const float* channels[] = { ringData[0] + start, ringData[1] + start };
    juce::AudioBuffer<float> monitor (inputBuffer.getArrayOfWritePointers(), c, m);
    monitor.clear();
    engine.getSamplingCapture().process (channels, c, m, monitor);

    // Equal rates skip the converter and its buffer altogether.
    if (isUnityRatio (inputConverter.getRatio()))
    {
        engine.captureInputBlock (monitor, m);
        return;
    }

    const auto k = juce::jmin (inputEngineBuffer.getNumChannels(), c);
    juce::AudioBuffer<float> converted (inputEngineBuffer.getArrayOfWritePointers(), k, inputEngineBuffer.getNumSamples());
    const auto produced = inputConverter.drain (monitor, m, converted);
    // A short piece may yield no output frames, in which case the monitor gets nothing this time.
    if (produced > 0)
    {
        const juce::AudioBuffer<float> heard (converted.getArrayOfWritePointers(), k, produced);
        engine.captureInputBlock (heard, produced);
    }
}

//==============================================================================
void SamplingInputPath::reportLostBlocks()
{
    // One line when blocks start to go and one with their count once they stop, however
    // long the output stays away.
    const auto lost = getLostBlocks();
    // An episode lasts until a tick finds the count unchanged. Counts of 3, 5 and 5 on successive
    // ticks log the start once and then "5 input block(s) lost"; if a later episode ends at 9, it
    // reports 4.
    if (lost != reportedLostBlocks)
    {
        if (! losingBlocks)
            juce::Logger::writeToLog ("[Tulo:Sampling] input blocks are being lost: the audio output does not take the input in time");
        losingBlocks = true;
        reportedLostBlocks = lost;
        return;
    }
    if (losingBlocks)
    {
        juce::Logger::writeToLog ("[Tulo:Sampling] " + juce::String (lost - lostBeforeEpisode) + " input block(s) lost");
        losingBlocks = false;
        lostBeforeEpisode = lost;
    }
}
} // namespace tulo
