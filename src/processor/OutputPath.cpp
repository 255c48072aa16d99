/*
 * Fills an outer audio block chunk by chunk: MIDI is placed on engine samples, the engine renders
 * at its own rate, the converter brings the sound to the outer rate and the fade comes last.
 * prepare has to run first; until then blocks come out silent. Two running counts, of outer and
 * engine samples, tie events to the converter's stream and move on only after a chunk's events are
 * collected. Events that can't be used yet go two ways: waiting ones keep their place in time,
 * while carried ones exceeded the budget and play at the start of the next rendered chunk.
 */
#include "processor/OutputPath.h"

#include "engine/AudioEngine.h"

#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    constexpr double converterLookahead = 8.0;

    bool isUnityRatio (double ratio) noexcept { return std::abs (ratio - 1.0) < 1.0e-12; }

    // The 8 bytes allow for what the buffer stores beside each event. A 3-byte note costs 11, so
    // one budget of 16,384 holds 1,489 of them.
    int eventCost (const juce::MidiMessageMetadata& event) noexcept { return event.numBytes + 8; }
} // namespace

OutputPath::OutputPath (AudioEngine& e) : engine (e) {}

int OutputPath::prepare (double sampleRate, int samplesPerBlock, int channels)
{
    hostRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    preparedBlockSize = juce::jmax (1, samplesPerBlock);
    engineRate = static_cast<double> (engine.getSp1200SampleRate());

    // For 512 samples at 48,000 Hz and an engine at 26,040 Hz, a chunk needs 277.76 engine
    // samples; the larger 512 wins and the capacity is 576. The engine's need wins when the outer
    // rate is the lower one.
    engineCapacity = juce::jmax (preparedBlockSize, static_cast<int> (std::ceil (engineRate / hostRate * preparedBlockSize))) + 64;
    channels = juce::jmax (2, channels);

    engine.prepare (engineRate, engineCapacity);

    converter.setMode (SampleRateConverter::Mode::bandLimitedHold);
    converter.prepare (engineRate, hostRate, channels, preparedBlockSize);

    engineBuffer.setSize (channels, engineCapacity);
    engineBuffer.clear();
    chunkBuffer.setSize (maxChunkChannels, preparedBlockSize);
    chunkBuffer.clear();
    // Priming runs the converter on both buffers, so it comes after they are sized and the
    // converter is prepared.
    primeConverter();

    for (auto* buffer : { &engineMidi, &carriedMidi, &carriedSwap, &waitingMidi, &waitingSwap })
    {
        buffer->clear();
        // Space is reserved here so that events added up to the budget need no allocation on the
        // audio thread.
        buffer->ensureSize (midiBufferBytes + 8 * 1024);
    }
    carriedBytes = 0;
    waitingBytes = 0;
    chunkOffset = 0;

    // Each chunk feeds the converter 8 engine samples beyond what it converts, plus what
    // rounds its block up: those wait in it and delay the output as much as its filter does.
    const auto ratio = converter.getRatio();
    const auto blockInput = preparedBlockSize * ratio;
    const auto waiting = converterLookahead + std::ceil (blockInput) - blockInput;
    // With the same 512 samples at 48,000 Hz the ratio is 0.5425 and 8 + 278 - 277.76 = 8.24
    // engine samples wait, which is 15 outer samples on top of the converter's own latency.
    outputDelay = isUnityRatio (ratio) ? 0 : converter.getLatencySamples() + static_cast<int> (std::lround (waiting / ratio));
    return outputDelay;
}

void OutputPath::resetConverter() noexcept
{
    converter.reset();
    primeConverter();
}

void OutputPath::primeConverter() noexcept
{
    hostSamplesDone = 0;
    // The silent lookahead fed below is not counted, so engine sample 0 is the first one the
    // engine renders.
    engineSamplesDone = 0;
    // The lookahead waits in the converter from the first chunk on, so the latency the host
    // compensates holds from the first sample.
    if (isUnityRatio (converter.getRatio()) || engineBuffer.getNumSamples() < static_cast<int> (converterLookahead))
        return;
    engineBuffer.clear();
    converter.process (engineBuffer, static_cast<int> (converterLookahead), chunkBuffer, 0, ~std::uint64_t { 0 });
}

//==============================================================================
void OutputPath::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, ChunkHost& host) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto p = preparedBlockSize;
    if (p <= 0 || n <= p)
    {
        chunkOffset = 0;
        rangeEnd = std::numeric_limits<int>::max();
        renderChunk (buffer, midi, host);
        midi.clear(); // the host's events are used up; the owner adds what goes out
        return;
    }

    const auto outerChannels = buffer.getNumChannels();
    const auto channels = juce::jmin (outerChannels, maxChunkChannels);

    // A block of 1,200 with a prepared size of 512 becomes chunks at 0, 512 and 1,024, the last
    // 176 long. All of them read the same MIDI buffer, which is why it is cleared only after the
    // loop.
    for (int offset = 0; offset < n; offset += p)
    {
        const auto length = juce::jmin (p, n - offset);
        // The last argument keeps the existing allocation, which prepare made large enough for any
        // chunk.
        chunkBuffer.setSize (channels, length, false, false, true);

        chunkOffset = offset;
        rangeEnd = offset + length < n ? offset + length : std::numeric_limits<int>::max();
        renderChunk (chunkBuffer, midi, host);

        for (int channel = 0; channel < channels; ++channel)
            buffer.copyFrom (channel, offset, chunkBuffer, channel, 0, length);
    }

    for (int channel = channels; channel < outerChannels; ++channel)
        buffer.clear (channel, 0, n);

    chunkOffset = 0;
    midi.clear();
}

void OutputPath::renderChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, ChunkHost& host) noexcept
{
    const auto n = buffer.getNumSamples();

    if (preparedBlockSize <= 0 || ! host.mayRender())
    {
        buffer.clear();
        // No ramp can run while rendering is barred, so a requested fade out jumps to silence
        // here; otherwise a waiter on isFadedOut would not be answered.
        if (fadeTarget.load (std::memory_order_acquire) == 0)
        {
            fadeGain = 0.0f;
            fadeSilent.store (true, std::memory_order_release);
        }
        host.endChunk (chunkOffset, n, false);
        return;
    }

    host.beginChunk (chunkOffset);
    auto rendered = true;
    chunkHostStart = hostSamplesDone;
    chunkEngineStart = engineSamplesDone;

    if (isUnityRatio (converter.getRatio()))
    {
        engineMidi.clear();
        collectEvents (midi, engineMidi, 1.0, n - 1, n);
        renderEngine (buffer, engineMidi);
    }
    else
    {
        const auto channels = engineBuffer.getNumChannels();
        // The limit keeps the engine within the block size it was prepared for.
        const auto e = juce::jlimit (0, engineCapacity, converter.getInputNeeded (n));

        engineBuffer.setSize (channels, e, false, false, true);
        std::uint64_t written = 0;
        if (e > 0)
        {
            engineMidi.clear();
            collectEvents (midi, engineMidi, engineRate / hostRate, e - 1, n);
            written = renderEngine (engineBuffer, engineMidi);
        }
        else
        {
            rendered = false;
            // Nothing renders this time (short host blocks at a higher outer rate): the
            // events wait for the next chunk that does, at their places.
            waitingSwap.clear();
            // Positions count from the start of the next chunk, so skipping this one moves each
            // event n samples further back. The events stay the same, so waitingBytes needs no
            // update.
            for (const auto event : waitingMidi)
                waitingSwap.addEvent (event.data, event.numBytes, event.samplePosition - n);
            waitingMidi.swapWith (waitingSwap);
            for (const auto event : midi)
                if (isInChunk (event.samplePosition))
                    wait (event, juce::jmin (0, event.samplePosition - chunkOffset - n));
        }
        // The mask marks the channels the engine wrote; the first two are always included, even
        // when no bus is active or nothing was rendered.
        converter.process (engineBuffer, e, buffer, n, written | 3u);
        // Both counts advance only now, because collectEvents measures from the start of this
        // chunk.
        hostSamplesDone += n;
        engineSamplesDone += e;

        for (int channel = converter.getNumChannels(); channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, n);
    }

    applyFade (buffer);
    renderedChunks.fetch_add (1, std::memory_order_acq_rel);
    host.endChunk (chunkOffset, n, rendered);
}

bool OutputPath::isInChunk (int position) const noexcept
{
    // The first chunk takes events before the block, the last those past its end.
    return (chunkOffset == 0 || position >= chunkOffset) && position < rangeEnd;
}

void OutputPath::collectEvents (const juce::MidiBuffer& midi, juce::MidiBuffer& out, double scale, int lastPosition, int n) noexcept
{
    auto bytes = 0;
    auto full = false;

    carriedSwap.clear();
    carriedBytes = 0;
    const auto keep = [this, &bytes, &full, &out] (const juce::MidiMessageMetadata& event, int position)
    {
        // Once one event does not fit, every later one waits too, so the order holds.
        if (! full && bytes + eventCost (event) <= midiBufferBytes)
        {
            out.addEvent (event.data, event.numBytes, position);
            bytes += eventCost (event);
            return;
        }
        full = true;
        // The carried events have a budget of their own, and an event is lost only when that is
        // used up as well.
        if (carriedBytes + eventCost (event) <= midiBufferBytes)
        {
            carriedSwap.addEvent (event.data, event.numBytes, 0);
            carriedBytes += eventCost (event);
        }
        else
        {
            droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
        }
    };

    // Older events go first, so those left over from the last chunk stay ahead of the new ones.
    for (const auto event : carriedMidi)
        keep (event, 0);

    // Measured from the start of the converter's stream, not of the chunk, so that an event
    // lands on the same engine sample whatever the host's block size.
    const auto place = [&] (const juce::MidiMessageMetadata& event, int hostOffset)
    {
        // At a scale of 0.5425, an event 100 samples into the first chunk falls on 54.25 and goes
        // to engine sample 54.
        const auto position = std::llround (static_cast<double> (hostSamplesDone + hostOffset) * scale) - engineSamplesDone;
        // An event 2 samples before the chunk's end waits at -2, which is the same point in time
        // once hostSamplesDone has grown by n. Without conversion nothing waits, and a late event
        // is clamped to the last sample.
        if (position > lastPosition && scale != 1.0)
            wait (event, juce::jmin (0, hostOffset - n));
        else
            keep (event, static_cast<int> (juce::jlimit<std::int64_t> (0, juce::jmax (lastPosition, 0), position)));
    };

    waitingSwap.clear();
    // place can add to waitingMidi again, so the old events are moved aside and read from the swap
    // buffer.
    waitingMidi.swapWith (waitingSwap);
    waitingBytes = 0;
    for (const auto event : waitingSwap)
        place (event, event.samplePosition);

    for (const auto event : midi)
        if (isInChunk (event.samplePosition))
            place (event, event.samplePosition - chunkOffset);

    carriedMidi.swapWith (carriedSwap);
}

void OutputPath::wait (const juce::MidiMessageMetadata& event, int hostOffset) noexcept
{
    if (waitingBytes + eventCost (event) > midiBufferBytes)
    {
        droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    waitingMidi.addEvent (event.data, event.numBytes, hostOffset);
    waitingBytes += eventCost (event);
}

void OutputPath::carry (const juce::MidiMessageMetadata& event) noexcept
{
    if (carriedBytes + eventCost (event) > midiBufferBytes)
    {
        droppedMidiEvents.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    carriedMidi.addEvent (event.data, event.numBytes, 0);
    carriedBytes += eventCost (event);
}

std::uint64_t OutputPath::renderEngine (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    engine.renderBlock (buffer, midi);

    // Each active output bus b carries channels 2b and 2b + 1.
    const auto buses = engine.getActiveBusMask();
    std::uint64_t channels = 0;
    for (int bus = 0; bus < numOutputBuses; ++bus)
        if ((buses >> bus) & 1u)
            channels |= std::uint64_t { 3 } << (2 * bus);
    return channels;
}

//==============================================================================
void OutputPath::applyFade (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto target = fadeTarget.load (std::memory_order_acquire) != 0 ? 1.0f : 0.0f;
    const auto n = buffer.getNumSamples();

    if (fadeGain != target && n > 0)
    {
        const auto step = static_cast<float> (1.0 / juce::jmax (1.0, fadeSeconds * hostRate));
        const auto distance = std::abs (target - fadeGain);
        // k is the part of the buffer the ramp still needs. At 48,000 Hz a full fade takes about
        // 240 samples, so a 64-sample chunk takes the gain from 1 to about 0.733 and the next
        // chunk goes on from there.
        const auto k = juce::jmin (n, static_cast<int> (std::ceil (distance / step)));
        const auto end = k == n ? fadeGain + (target > fadeGain ? step : -step) * static_cast<float> (k) : target;
        const auto reached = juce::jlimit (0.0f, 1.0f, end);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, k, fadeGain, reached);
        // The ramp covers only the first k samples; the rest would otherwise sound at full level
        // after a fade out.
        if (k < n && target == 0.0f)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.clear (channel, k, n - k);
        // Snapping within half a step removes the rounding error of the additions, so the exact
        // comparisons with the target hold.
        fadeGain = (std::abs (reached - target) < step * 0.5f) ? target : reached;
    }
    else if (target == 0.0f)
    {
        buffer.clear();
    }

    // Stored after the buffer has been faded, and with release order to pair with the acquire in
    // isFadedOut.
    fadeSilent.store (target == 0.0f && fadeGain == 0.0f, std::memory_order_release);
}
} // namespace tulo
