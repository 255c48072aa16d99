/*
 * Runs one channel's gain, EQ and compressor over a buffer in place, with the fader as a separate
 * stage that the caller applies or skips. Settings are clamped and become targets that the stages
 * glide to, or take effect at once. Glides step once per grid cell, counted in samples across
 * calls, so where a step falls does not depend on the block size. Two grids keep the count, one
 * for the processing and one for the fader, because each advances in its own call. While the
 * settings and the gliding values are all neutral and no hold is active, the audio is left
 * untouched and only the grids advance.
 */
#include "engine/mix/ChannelStrip.h"

#include <array>
#include <cmath>

namespace tulo
{
ChannelStripSettings sanitiseStripSettings (const ChannelStripSettings& values) noexcept
{
    ChannelStripSettings result;
    for (int kind = 0; kind < numStripParamKinds; ++kind)
        result.values[static_cast<size_t> (kind)] = clampStripParam (kind, values.values[static_cast<size_t> (kind)]);
    return result;
}

ChannelStrip::ChannelStrip()
{
    // The fader is a linear factor, so it rests at 1; 0 would silence the channel.
    fader.setCurrentAndTargetValue (1.0f);
}

void ChannelStrip::prepare (double sampleRate)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // The ramp lasts 25 ms in whole samples: 1200 at 48000 Hz, and 1102.5 cut to 1102 at 44100 Hz.
    const auto rampSamples = static_cast<int> (std::floor (rate * 0.025f));

    gain.reset (rampSamples);
    gain.setCurrentAndTargetValue (0.0f);
    fader.reset (rampSamples);
    fader.setCurrentAndTargetValue (1.0f);
    eq.prepare (rate);
    compressor.prepare (rate);
    processGrid.reset();
    faderGrid.reset();
    // The stored settings go back to their defaults, so settings from before this call must be set
    // again.
    settings = {};
}

// Leaves the gain, the fader, both grids and the settings as they are, so a glide under way in the
// gain or fader carries on.
void ChannelStrip::reset() noexcept
{
    eq.reset();
    compressor.reset();
}

void ChannelStrip::setSettings (const ChannelStripSettings& values) noexcept
{
    applyTargets (values, false);
}

void ChannelStrip::setSettingsNow (const ChannelStripSettings& values) noexcept
{
    applyTargets (values, true);
}

void ChannelStrip::applyTargets (const ChannelStripSettings& values, bool immediately) noexcept
{
    // Everything below reads the clamped copy, never the caller's values, and isBypassed later
    // judges the targets by it.
    settings = sanitiseStripSettings (values);

    const auto gainDb = settings.get (StripField::gain);
    const auto amount = settings.get (StripField::comp);
    const auto faderGain = settings.get (StripField::fader);

    if (immediately)
    {
        gain.setCurrentAndTargetValue (gainDb);
        compressor.setAmountNow (amount);
        fader.setCurrentAndTargetValue (faderGain);
    }
    else
    {
        gain.setTargetValue (gainDb);
        compressor.setAmountTarget (amount);
        fader.setTargetValue (faderGain);
    }

    for (int band = 0; band < StripEq::numBands; ++band)
    {
        // Band b sits in slot b + 1 of the values, so band 0 is slot 1; isBypassed relies on the
        // same layout.
        const auto decibels = settings.values[static_cast<size_t> (band) + 1]; // the band clamps it again
        if (immediately)
            eq.setBandNow (band, decibels);
        else
            eq.setBandTarget (band, decibels);
    }
}

bool ChannelStrip::isBypassed() const noexcept
{
    if (holdActive || ! settings.isNeutral())
        return false;

    // Neutral targets are not enough: the values in use must have arrived too. A fader sent from
    // 0.5 back to 1 has neutral settings at once, but bypassing then would cut its glide short
    // with a jump.
    ChannelStripSettings current;
    current.set (StripField::gain, gain.getCurrentValue());
    for (int band = 0; band < StripEq::numBands; ++band)
        current.values[static_cast<size_t> (band) + 1] = eq.getBandValue (band);
    current.set (StripField::comp, compressor.getAmount());
    current.set (StripField::fader, fader.getCurrentValue());
    return current.isNeutral();
}

void ChannelStrip::process (juce::AudioBuffer<float>& buffer, int numSamples, bool compressorFirst) noexcept
{
    if (numSamples <= 0)
        return;

    if (isBypassed())
    {
        processGrid.advance (numSamples);
        return;
    }

    // The fader is not asked here, since it glides in its own stage. With nothing gliding, one
    // piece with a glide of 0 samples covers the whole block.
    if (! gain.isSmoothing() && ! eq.isGliding() && ! compressor.isGliding())
    {
        processPiece (buffer, 0, numSamples, 0, compressorFirst);
        processGrid.advance (numSamples);
        return;
    }

    // Cut at the grid's cells; the values step by a whole cell at each cell's first sample.
    for (int done = 0; done < numSamples;)
    {
        const auto m = processGrid.pieceOf (numSamples - done);
        // A cell split over two blocks steps only in the piece holding its first sample; the
        // remaining piece passes 0 and holds the values.
        processPiece (buffer, done, m, processGrid.atCellStart() ? GlideGrid::cell : 0, compressorFirst);
        processGrid.advance (m);
        done += m;
    }
}

void ChannelStrip::processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int glideSamples,
                                 bool compressorFirst) noexcept
{
    const auto n = juce::jmin (numSamples, buffer.getNumSamples() - start);
    if (n <= 0)
        return;

    applyGainStage (buffer, start, n, glideSamples);

    // The EQ and the compressor read the first two channels only; a view of them needs no
    // allocation.
    juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), juce::jmin (2, buffer.getNumChannels()), start, n);
    if (compressorFirst)
    {
        compressor.process (piece, n, glideSamples);
        eq.process (piece, n, glideSamples);
    }
    else
    {
        eq.process (piece, n, glideSamples);
        compressor.process (piece, n, glideSamples);
    }
}

void ChannelStrip::applyGainStage (juce::AudioBuffer<float>& buffer, int start, int n, int glideSamples) noexcept
{
    // Skipping 0 samples just reads the current value. The glide runs in decibels, and the whole
    // piece gets one factor.
    const auto gainDb = gain.skip (glideSamples);
    if (gainDb != 0.0f)
    {
        // At -6 dB the factor is 10^-0.3, about 0.5; from -100 dB down it is exactly 0, true
        // silence.
        const auto factor = gainDb <= -100.0f ? 0.0f : std::pow (10.0f, gainDb * 0.05f);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.applyGain (c, start, n, factor);
    }
}

void ChannelStrip::processSideBySide (ChannelStrip* const* strips, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                      bool compressorFirst) noexcept
{
    if (numSamples <= 0)
        return;
    if (count > mostSideBySide)
    {
        // The strips past the limit go through a call of their own, so the fixed arrays below
        // never overflow.
        processSideBySide (strips + mostSideBySide, buffers + mostSideBySide, count - mostSideBySide, numSamples, compressorFirst);
        count = mostSideBySide;
    }

    // The strips that hold still take the path `process` takes without a glide, stage by
    // stage side by side; the rest run alone.
    std::array<juce::AudioBuffer<float>*, mostSideBySide> steadyBuffers;
    std::array<StripEq*, mostSideBySide> eqs;
    std::array<StripCompressor*, mostSideBySide> compressors;
    int steady = 0;
    for (int s = 0; s < count; ++s)
    {
        // The stages of the steady strips are interleaved, so each strip needs a buffer of its
        // own.
        auto& strip = *strips[s];
        auto& buffer = *buffers[s];
        if (strip.isBypassed() || strip.gain.isSmoothing() || strip.eq.isGliding() || strip.compressor.isGliding())
        {
            strip.process (buffer, numSamples, compressorFirst);
            continue;
        }

        // Advances by the full request even if the buffer is shorter or empty, as process does,
        // which keeps the grid in step.
        strip.processGrid.advance (numSamples);
        const auto n = juce::jmin (numSamples, buffer.getNumSamples());
        if (n <= 0)
            continue;

        strip.applyGainStage (buffer, 0, n, 0);
        steadyBuffers[(size_t) steady] = &buffer;
        eqs[(size_t) steady] = &strip.eq;
        // The index moves on only after the last of the three arrays is filled, so one index
        // always means the same strip.
        compressors[(size_t) steady++] = &strip.compressor;
    }

    if (compressorFirst)
    {
        StripCompressor::processSideBySide (compressors.data(), steadyBuffers.data(), steady, numSamples, 0);
        StripEq::processSideBySide (eqs.data(), steadyBuffers.data(), steady, numSamples, 0);
    }
    else
    {
        StripEq::processSideBySide (eqs.data(), steadyBuffers.data(), steady, numSamples, 0);
        StripCompressor::processSideBySide (compressors.data(), steadyBuffers.data(), steady, numSamples, 0);
    }
}

void ChannelStrip::applyFader (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (isBypassed())
    {
        faderGrid.advance (numSamples);
        return;
    }

    runFader (&buffer, numSamples);
}

// Moves the fader's glide and grid on as applyFader would, without touching audio, so the next
// applied block continues from the right value.
void ChannelStrip::skipFader (int numSamples) noexcept
{
    if (numSamples > 0)
        runFader (nullptr, numSamples);
}

void ChannelStrip::runFader (juce::AudioBuffer<float>* buffer, int numSamples) noexcept
{
    const auto n = buffer != nullptr ? juce::jmin (numSamples, buffer->getNumSamples()) : 0;
    const auto apply = [buffer] (int start, int length, float value)
    {
        if (buffer != nullptr && value != 1.0f && length > 0)
            for (int c = 0; c < buffer->getNumChannels(); ++c)
                buffer->applyGain (c, start, length, value);
    };

    if (! fader.isSmoothing())
    {
        faderGrid.advance (numSamples);
        apply (0, n, fader.getCurrentValue());
        return;
    }

    // Cut at the grid's cells; the fader steps by a whole cell at each cell's first sample.
    for (int done = 0; done < numSamples;)
    {
        const auto m = faderGrid.pieceOf (numSamples - done);
        const auto value = fader.skip (faderGrid.atCellStart() ? GlideGrid::cell : 0);
        // The length turns negative past the buffer's end: with 100 samples held and 110 done it
        // is -10, and apply ignores it while the glide and grid still run to numSamples.
        apply (done, juce::jmin (m, n - done), value);
        faderGrid.advance (m);
        done += m;
    }
}
} // namespace tulo
