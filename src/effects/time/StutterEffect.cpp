/*
 * Replaces parts of the signal with repeats of a slice recorded just before. process() turns tempo
 * and transport into a sample position, finds the slice around it, on an even grid or in a seeded
 * division of the beat, and passes each sample to renderSample(), which records, repeats and
 * smooths. A complete recording moves from the capture buffer to the play buffer by a swap, so
 * repeats never read a half-filled slice. Position, slice start and last output carry over between
 * blocks, which lets slices and crossfades span them.
 */
#include "effects/time/StutterEffect.h"

#include "effects/EffectMath.h"

#include <cmath>

namespace tulo
{
namespace
{
    inline juce::int64 roundedSample (double x) noexcept { return static_cast<juce::int64> (std::llround (x)); }

    // The slice (or beat) that holds a position on a grid of the given step: the rounded
    // boundaries, not the exact ones, decide, so that the slices fill the timeline exactly.
    inline juce::int64 gridIndex (juce::int64 position, double step) noexcept
    {
        // The division is only a first guess. With a step of 100.4, boundary 1 rounds to 100, so
        // position 100 belongs to slice 1 although 100 / 100.4 floors to 0.
        auto index = static_cast<juce::int64> (std::floor (static_cast<double> (position) / step));
        while (roundedSample (static_cast<double> (index + 1) * step) <= position)
            ++index;
        while (roundedSample (static_cast<double> (index) * step) > position)
            --index;
        return index;
    }

    // Mixes the bits so that neighbouring beats give unrelated numbers. It keeps no state, so a
    // beat played again gets the same number.
    inline std::uint64_t splitMix (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    inline int positiveModulo (juce::int64 value, int divisor) noexcept
    {
        // The remainder takes the sign of the value in C++: slice -1 in a cycle of 5 gives -1,
        // which becomes 4, so the groups run on evenly before position 0.
        const auto remainder = static_cast<int> (value % divisor);
        return remainder < 0 ? remainder + divisor : remainder;
    }
} // namespace

StutterEffect::StutterEffect()
{
    // The order must match Param, and the slice names must match sliceBeats entry by entry.
    setParamDescriptors ({
        makeParamDescriptor ("slice", "Slice", 0.0f, 6.0f, 3.0f, "", 1.0f, { "1/4", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t" }),
        makeParamDescriptor ("repeats", "Repeats", 1.0f, 16.0f, 4.0f, ""),
        makeParamDescriptor ("smooth", "Smooth", 0.0f, 100.0f, 20.0f, "%"),
        makeParamDescriptor ("seed", "Seed", 0.0f, 127.0f, 0.0f, ""),
    });
}

bool StutterEffect::isParamEnabled (int paramIndex) const
{
    // A seed other than 0 picks the subdivisions itself, so the slice choice has no effect then.
    if (paramIndex != slice)
        return true;

    const auto seedIndex = findParamIndex ("seed");
    return seedIndex < 0 || choiceIndex (seedIndex) == 0;
}

double StutterEffect::samplesPerBeat() const noexcept
{
    // The floor of 40 BPM is the same as in process(), so the reported lengths match the slices
    // that are rendered.
    return 60.0 / std::fmax (lastBpm, 40.0) * usableSampleRate();
}

int StutterEffect::longestDelaySamples() const
{
    const auto beats = choiceIndex (seedParam) == 0 ? sliceBeats[(size_t) choiceIndex (slice)] : 1.0;
    return static_cast<int> (std::ceil (beats * samplesPerBeat())) + 1;
}

int StutterEffect::tailSamples() const
{
    // With 4 repeats of a 1/16 slice the cycle is 5 slices, or 1.25 beats.
    const auto cycle = choiceIndex (repeats) + 1;
    const auto beats = std::fmax (1.0, cycle * sliceBeats[(size_t) choiceIndex (slice)]);
    return static_cast<int> (std::ceil (beats * samplesPerBeat())) + 1;
}

void StutterEffect::clearState() noexcept
{
    for (auto* buffers : { &playBuffer, &captureBuffer })
        for (auto& channel : *buffers)
            std::fill (channel.begin(), channel.end(), 0.0f);

    // No recording is open after this, so the next first slice starts a new one. The play buffer
    // is silent until a slice has been recorded in full.
    captureId = noCapture;
    capturedCount = 0;
    lastBpm = 120.0;
    position = sliceIndex = sliceStart = sliceEnd = savedPosition = 0;
    // Must stay at least 1, because renderSample() takes the offset modulo this length.
    playLength = 1;
    wasPlaying = false;
    // The value -1 marks that no block has run yet, so the first settings do not count as a
    // change.
    lastSlice = lastSeed = lastRepeats = -1;
    restartPending = false;
    xfadeRemaining = 0;
    lastOut = {};
    xfadeOffset = {};
}

void StutterEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    Effect::prepare (newSampleRate, newMaxBlockSize);
    // A quarter note at the lowest tempo of 40 BPM lasts 1.5 s and is the longest slice; the spare
    // samples leave room for rounding.
    capacity = juce::jmax (8, static_cast<int> (std::ceil (1.5 * sampleRate)) + 8);
    for (auto* buffers : { &playBuffer, &captureBuffer })
        for (auto& channel : *buffers)
            channel.assign ((size_t) capacity, 0.0f);
    clearState();
}

void StutterEffect::reset()
{
    Effect::reset();
    clearState();
}

StutterEffect::Slice StutterEffect::randomSlice (juce::int64 p, const BlockContext& context) const noexcept
{
    const auto beat = gridIndex (p, context.samplesPerBeat);
    const auto beatStart = roundedSample (static_cast<double> (beat) * context.samplesPerBeat);
    const auto beatEnd = roundedSample (static_cast<double> (beat + 1) * context.samplesPerBeat);

    const auto z = splitMix (static_cast<std::uint64_t> (beat) + static_cast<std::uint64_t> (context.seed + 1) * 0x9E3779B97F4A7C15ull);
    // The reciprocals of the slice lengths give 1, 2, 3, 4, 6, 8 or 12 divisions; rounding removes
    // the error of the thirds.
    const auto divisions = juce::jmax (1, static_cast<int> (std::llround (1.0 / sliceBeats[(size_t) (z % 7)])));

    const auto span = static_cast<double> (beatEnd - beatStart);
    const auto width = span / divisions;
    // The last boundary is the beat's own end, so the slices fill the beat exactly and the next
    // beat joins without a gap.
    auto boundary = [&] (int w)
    { return w >= divisions ? beatEnd : beatStart + roundedSample (w * width); };

    auto w = juce::jlimit (0, divisions - 1, static_cast<int> (std::floor (static_cast<double> (p - beatStart) / width)));
    // The rounded boundaries decide, as on the grid.
    while (w < divisions - 1 && p >= boundary (w + 1))
        ++w;
    while (w > 0 && p < boundary (w))
        --w;

    // The group starts again on every beat: 8 divisions in a cycle of 5 count 0 1 2 3 4 0 1 2, so
    // each beat opens with a recording pass.
    return { boundary (w), boundary (w + 1), w % context.cycle };
}

void StutterEffect::renderSample (int index, int offset, int length, int repeat, juce::int64 start, const BlockContext& context) noexcept
{
    auto window = 1.0f;
    if (context.crossfadeLength >= 1)
    {
        // At most half the slice, so that the two ramps never overlap.
        const auto edge = juce::jmin (length / 2, context.crossfadeLength);
        if (edge >= 1)
        {
            // With an edge of 4 the slice starts at 0, 0.25, 0.5, 0.75 and ends at 0.75, 0.5,
            // 0.25, 0.
            if (offset < edge)
                window = static_cast<float> (offset) / static_cast<float> (edge);
            else if (offset >= length - edge)
                window = static_cast<float> (length - offset - 1) / static_cast<float> (edge);
            window = juce::jlimit (0.0f, 1.0f, window);
        }
    }

    std::array<float, 2> out {};
    if (repeat == 0)
    {
        // The recording pass: the live signal plays while it is recorded.
        if (start != captureId)
        {
            // The start position identifies the recording, so a different start drops the
            // unfinished one.
            captureId = start;
            capturedCount = 0;
        }

        const auto slot = (size_t) juce::jlimit (0, capacity - 1, offset);
        for (int c = 0; c < context.channels; ++c)
        {
            const auto x = context.buffer->getSample (c, index);
            // The unwindowed signal is stored, because each repeat applies the window itself; a
            // windowed recording would be ramped twice.
            captureBuffer[(size_t) c][slot] = x;
            out[(size_t) c] = window * x;
        }

        // Counts only samples that follow on without a gap. When playback enters a slice at offset
        // 50, the count stays at 0 and the slice is never taken as complete.
        if (offset == capturedCount)
            ++capturedCount;

        // Only a slice recorded from its first to its last sample is repeated.
        if (capturedCount >= length && offset == length - 1)
        {
            // Swapping the vectors exchanges their storage, so nothing is copied or allocated
            // while rendering.
            for (int c = 0; c < context.channels; ++c)
                std::swap (captureBuffer[(size_t) c], playBuffer[(size_t) c]);
            playLength = juce::jlimit (1, capacity, length);
            // Closes the recording, so a host loop back to the same start counts from 0 again
            // instead of finding a full count.
            captureId = noCapture;
        }
    }
    else
    {
        // The recording may be shorter than this slice, for instance after the tempo has dropped,
        // and then starts over.
        const auto v = offset % playLength;
        if (v == 0 && offset > 0)
            restartPending = true; // the recording loops inside a long slice

        for (int c = 0; c < context.channels; ++c)
            out[(size_t) c] = window * playBuffer[(size_t) c][(size_t) juce::jmax (0, v)];
    }

    // A jump in the output is smoothed: the step to the previous sample decays over 3 ms.
    if (restartPending)
    {
        // Measured before any smoothing is added. The factor starts at 1, so the first sample
        // after the jump equals the last one before it. As lastOut includes a fade still running,
        // a second jump joins on without a step.
        for (int c = 0; c < context.channels; ++c)
            xfadeOffset[(size_t) c] = lastOut[(size_t) c] - out[(size_t) c];
        xfadeRemaining = context.edgeLength;
        restartPending = false;
    }

    if (xfadeRemaining >= 1)
    {
        const auto progress = static_cast<float> (context.edgeLength - xfadeRemaining) / static_cast<float> (context.edgeLength);
        const auto factor = 0.5f * (1.0f + std::cos (juce::MathConstants<float>::pi * progress));
        for (int c = 0; c < context.channels; ++c)
            out[(size_t) c] += factor * xfadeOffset[(size_t) c];
        --xfadeRemaining;
    }

    for (int c = 0; c < context.channels; ++c)
    {
        context.buffer->setSample (c, index, out[(size_t) c]);
        lastOut[(size_t) c] = out[(size_t) c];
    }
}

void StutterEffect::process (juce::AudioBuffer<float>& buffer, int numSamples, const EffectTransport* transport, const float*)
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples());
    if (n < 1 || buffer.getNumChannels() == 0 || capacity < 1)
        return;

    if (flushRequested.exchange (false))
        clearState();
    syncRampTargets (numSamples);
    effectMath::zeroNonFinite (buffer, 2, n);

    const auto sliceChoice = choiceIndex (slice);
    const auto repeatCount = choiceIndex (repeats);
    const auto smoothing = juce::jlimit (0.0f, 1.0f, advanceRamp (smooth) * 0.01f);
    const auto seedChoice = choiceIndex (seedParam);

    auto playing = false;
    auto tempo = lastBpm;
    if (transport != nullptr)
    {
        playing = transport->isPlaying;
        // A missing or zero tempo keeps the last usable one.
        if (transport->bpm > 0.0)
            tempo = lastBpm = transport->bpm;
    }
    // Slower tempos are treated as 40 BPM, which keeps every slice within the buffers' capacity.
    tempo = std::fmax (tempo, 40.0);

    const auto sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto beatsPerSample = tempo / 60.0 / sr;
    // Fixed for the whole block. The window's ramp is up to 20 ms long: 20 % at 44.1 kHz gives 4
    // ms, or 176 samples.
    const BlockContext context { &buffer,
                                 juce::jmin (2, buffer.getNumChannels()),
                                 repeatCount + 1,
                                 seedChoice,
                                 sliceBeats[(size_t) sliceChoice] / beatsPerSample,
                                 1.0 / beatsPerSample,
                                 static_cast<int> (smoothing * 20.0f * static_cast<float> (sr) / 1000.0f),
                                 juce::jmax (1, static_cast<int> (sr * 0.003)) };

    // Read from the host on every block, so its loops and jumps are followed: quarter note 2 at
    // 120 BPM and 44.1 kHz is sample 44100. The transport is not null here, as playing is true
    // only with one.
    position = playing && transport->bpm > 0.0 ? roundedSample (transport->ppqPosition / beatsPerSample) : savedPosition;

    // A changed setting can move the slice edges in mid-slice, so the jump is crossfaded.
    if (lastSlice >= 0 && (sliceChoice != lastSlice || seedChoice != lastSeed || repeatCount != lastRepeats))
        restartPending = true;
    lastSlice = sliceChoice;
    lastSeed = seedChoice;
    lastRepeats = repeatCount;

    const auto hardEdges = context.crossfadeLength == 0;
    // The slice in which the last block ended. A different start now means that an edge fell
    // between the blocks or the host jumped.
    const auto previousStart = sliceStart;
    Slice current;
    if (seedChoice == 0)
    {
        sliceIndex = gridIndex (position, context.sliceLength);
        current = { roundedSample (static_cast<double> (sliceIndex) * context.sliceLength),
                    roundedSample (static_cast<double> (sliceIndex + 1) * context.sliceLength),
                    positiveModulo (sliceIndex, context.cycle) };
    }
    else
    {
        current = randomSlice (position, context);
    }

    // A slice boundary that falls on the block's first sample is an edge like any other.
    if (hardEdges && current.start != previousStart)
        restartPending = true;

    for (int i = 0; i < n; ++i)
    {
        if (position >= current.end)
        {
            if (seedChoice == 0)
            {
                ++sliceIndex;
                // The new slice starts exactly where the old one ended, so no sample is skipped or
                // played twice.
                current = { current.end, roundedSample (static_cast<double> (sliceIndex + 1) * context.sliceLength), positiveModulo (sliceIndex, context.cycle) };
            }
            else
            {
                current = randomSlice (position, context);
            }

            if (hardEdges)
                restartPending = true;
        }

        renderSample (i,
                      static_cast<int> (position - current.start),
                      static_cast<int> (juce::jmax<juce::int64> (1, current.end - current.start)),
                      current.repeat,
                      current.start,
                      context);
        ++position;
    }

    sliceStart = current.start;
    sliceEnd = current.end;
    savedPosition = position;

    if (playing && ! wasPlaying)
    {
        // Acts on the rendered block only, so a block shorter than 5 ms shortens the fade to its
        // own length.
        const auto fadeLength = juce::jmin (n, static_cast<int> (sr * 0.005));
        for (int c = 0; c < context.channels; ++c)
            for (int i = 0; i < fadeLength; ++i)
                buffer.getWritePointer (c)[i] *= static_cast<float> (i) / static_cast<float> (fadeLength);
    }
    wasPlaying = playing;
}
} // namespace tulo
