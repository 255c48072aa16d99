#pragma once

#include "engine/dsp/GlideGrid.h"
#include "engine/mix/StripCompressor.h"
#include "engine/mix/StripEq.h"
#include "state/ChannelStripSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tulo
{
/** The values clamped as the strip kinds demand: gain −24..24 dB, EQ −12..12 dB (non-finite
    gain or EQ becomes 0), comp 0..1 (non-finite or negative becomes 0), fader 0..3.9810717
    (non-finite becomes 1, negative 0). Any thread. */
ChannelStripSettings sanitiseStripSettings (const ChannelStripSettings& values) noexcept;

/** The strip of a pad, a group or the master: input gain, four-band EQ, one-knob compressor
    and a fader, every value smoothed over 25 ms. While a value glides it steps once per cell
    of a 64-sample grid over the samples the strip is handed (one grid for `process`, one for
    the fader), so the same changes give the same sound at every block size. A strip whose
    settings and smoothed values are all at rest is bypassed and costs nothing.

    The fader is not part of `process`: the owner applies it where the signal path wants it
    (after the effect chain) with `applyFader`.

    `prepare` and `reset` run while no render is in progress (or on the audio thread);
    everything else on the audio thread. */
class ChannelStrip
{
public:
    ChannelStrip();

    /** Sets the ramp lengths for the rate (44,100 when not positive) and returns every value
        to the default record without a ramp. */
    void prepare (double sampleRate);

    /** Clears the EQ histories and the compressor's detector; values and settings stay. */
    void reset() noexcept;

    /** Sanitises the values, keeps them and ramps every smoothed value towards them. */
    void setSettings (const ChannelStripSettings& values) noexcept;

    /** As `setSettings`, but every smoothed value jumps to its target. */
    void setSettingsNow (const ChannelStripSettings& values) noexcept;

    const ChannelStripSettings& getSettings() const noexcept { return settings; }

    /** While set, the strip is never bypassed. */
    void setHoldActive (bool shouldHold) noexcept { holdActive = shouldHold; }
    bool isHoldActive() const noexcept { return holdActive; }

    bool isBypassed() const noexcept;

    /** Gain, then EQ and compressor (compressor first when asked) over the first n samples,
        in place; nothing while bypassed. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, bool compressorFirst) noexcept;

    /** The most strips `processSideBySide` takes at once. */
    static constexpr int mostSideBySide = 32;

    /** `process` for up to `mostSideBySide` strips at once, each over the first n samples of
        its own buffer: the EQ sections and the compressors' gain recursions of the strips that
        hold still run side by side, and a strip that glides runs as `process` runs it. Each
        strip gives the bits its own `process` would. */
    static void processSideBySide (ChannelStrip* const* strips, juce::AudioBuffer<float>* const* buffers, int count, int numSamples,
                                   bool compressorFirst) noexcept;

    /** Advances the fader by n samples and multiplies the first n samples of every channel by
        it, unless the strip is bypassed or the fader is exactly 1. */
    void applyFader (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Advances the fader over n samples that do not pass the strip, so that its glide keeps
        time with the stream. */
    void skipFader (int numSamples) noexcept;

    /** Advances the fader alone and returns its value, for an owner that applies it itself. */
    float advanceFader (int numSamples) noexcept { return fader.skip (juce::jmax (0, numSamples)); }

    float getGainDb() const noexcept { return gain.getCurrentValue(); }
    float getFaderGain() const noexcept { return fader.getCurrentValue(); }

    StripEq& getEq() noexcept { return eq; }
    StripCompressor& getCompressor() noexcept { return compressor; }

private:
    void applyTargets (const ChannelStripSettings& values, bool immediately) noexcept;
    void runFader (juce::AudioBuffer<float>* buffer, int numSamples) noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples, int glideSamples, bool compressorFirst) noexcept;
    void applyGainStage (juce::AudioBuffer<float>& buffer, int start, int numSamples, int glideSamples) noexcept;

    juce::SmoothedValue<float> gain;
    StripEq eq;
    StripCompressor compressor;
    juce::SmoothedValue<float> fader;
    ChannelStripSettings settings;
    GlideGrid processGrid, faderGrid;
    bool holdActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStrip)
};
} // namespace tulo
