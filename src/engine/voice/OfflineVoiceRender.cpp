/*
 * Renders a sample region once, offline, one output sample per turn of a loop, into vectors that
 * are copied to the result at the end. Each turn reads the source at a fractional position,
 * applies the audio mode and the filters, and scales by envelope times declick. Reaching the
 * region's end starts the fade-out and the envelope's release; the position then stands still
 * while the tail runs out. The loop stops when the voice is finished, the tail stays quiet or a
 * limit is hit, and a limit adds a closing fade.
 */
#include "engine/voice/OfflineVoiceRender.h"

#include "engine/dsp/DeclickFade.h"
#include "engine/voice/PadEnvelope.h"
#include "engine/voice/PadVoice.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceReader.h"
#include "engine/voice/VoiceRegion.h"

#include <cmath>
#include <vector>

namespace tulo
{
namespace
{
    // Why the loop stopped. The first two mean the sound has died away by itself; the last two cut
    // it, so they get the closing fade.
    enum class Ending
    {
        voiceFinished,
        silence,
        tailLimit,
        maximumLength
    };

    /** The scratch voice: the same envelope, filters and declick a pad voice has. */
    struct ScratchVoice
    {
        PadEnvelope envelope;
        VoiceFilters filters;
        DeclickFade declick;

        // Must run before the three starts, which work in terms of this rate. The declick takes
        // its length from PadVoice so that both voices fade alike.
        void prepare (double rate)
        {
            envelope.prepare (rate);
            filters.prepare (rate);
            declick.prepare (rate, PadVoice::declickMilliseconds);
        }
    };

    /** ceil, within 0..INT_MAX (0 for NaN). */
    int ceilToInt (double value) noexcept
    {
        // The bound is applied before the cast, since converting a double beyond the int range is
        // undefined; NaN fails the comparison and gives 0.
        return value > 0.0 ? static_cast<int> (std::min (std::ceil (value), 2147483647.0)) : 0;
    }
} // namespace

OfflineVoiceRender::Result OfflineVoiceRender::render (const juce::AudioBuffer<float>& source, double sourceRate,
                                                       double outputRate, float pitchSemitones,
                                                       const EnvelopeSettings& envelope, const FilterSettings& filter,
                                                       const VoiceSettings& settings, const RenderConfig& config)
{
    // Clamped before the cast, so that a number outside 0..3 still gives one of the enumerators.
    const auto audioMode = static_cast<PadVoice::AudioMode> (juce::jlimit (0, 3, static_cast<int> (settings.audioMode)));
    const auto outputChannels = audioMode == PadVoice::AudioMode::stereo ? 2 : 1;

    Result result;
    result.sampleRate = outputRate;
    result.buffer.setSize (outputChannels, 0);
    const auto length = source.getNumSamples();
    // The result already holds the rate and an empty buffer here. The negated comparison also
    // turns away a NaN rate.
    if (length <= 0 || source.getNumChannels() <= 0 || ! (outputRate > 0.0))
        return result;

    const auto region = VoiceRegion::fromFractions (length, settings.startFraction, settings.endFraction, 0.0f);
    const auto cleanMode = settings.cleanPitchMode;
    const auto cleanRatio = std::pow (2.0, limitCleanPitch (settings.cleanPitch) / 12.0);
    const auto fineRatio = std::pow (2.0, limitFineCents (settings.fineCents) / 1200.0);
    const auto extra = cleanRatio * fineRatio;
    const auto step = voicePitchRatio (pitchSemitones, cleanMode, config.quantisePitch)
                      * voiceRateFactor (sourceRate, outputRate) * extra;

    ScratchVoice voice;
    voice.prepare (outputRate);
    // The region's samples over the output rate, the same measure PadVoice::start() gives its
    // envelope, so a long region stretches the decay equally.
    voice.envelope.start (envelope, (region.end - region.start) / outputRate);
    voice.filters.start (filter);
    voice.declick.startFadeIn();

    // Decibels to amplitude: −72 dB gives 10^−3.6, about 0.00025.
    const auto threshold = static_cast<float> (std::pow (10.0, config.tailThresholdDb / 20.0));
    // 50 ms at 48000 Hz is 2400 samples. Without the minimum of 1, a zero setting would end the
    // render on the first sample after the end, however loud.
    const auto silenceRun = std::max (1, ceilToInt (outputRate * config.silenceMs / 1000.0));
    const auto tail = ceilToInt (outputRate * config.tailSeconds);
    const auto maximumLength = ceilToInt (outputRate * maximumSeconds);

    const auto endPos = static_cast<double> (region.end - 1);
    const auto regionSamples = step > 0.0 ? std::ceil (std::max (0.0, (endPos - region.start) / step)) : 0.0;
    // Only an estimate to spare reallocations. The sum is made in double and capped before the
    // cast, so long tails cannot overflow an int.
    const auto reserve = static_cast<size_t> (std::min (regionSamples + tail + silenceRun + 256.0, static_cast<double> (maximumLength)));

    std::vector<float> channels[2];
    for (int ch = 0; ch < outputChannels; ++ch)
        channels[ch].reserve (reserve);

    const VoiceReader reader (source, region.start, region.end - 1, cleanMode, extra);
    auto position = static_cast<double> (region.start);
    auto ended = false;
    auto producedAfterEnd = 0;
    auto silentSamples = 0;
    auto ending = Ending::maximumLength;

    while (static_cast<int> (channels[0].size()) < maximumLength)
    {
        const auto declickState = voice.declick.getState();
        if (declickState == DeclickFade::State::done
            || (voice.envelope.isIdle() && declickState == DeclickFade::State::idle))
        {
            ending = Ending::voiceFinished;
            break;
        }

        // Entered once, guarded by `ended`: starting the fade-out again on each tail sample is not
        // wanted.
        if (! ended && position >= endPos)
        {
            ended = true;
            voice.declick.startFadeOut();
            voice.envelope.releaseBehindFade();
        }

        if (ended && producedAfterEnd >= tail)
        {
            ending = Ending::tailLimit;
            break;
        }

        const auto gain = voice.envelope.nextOutput() * voice.declick.nextGain();
        float left = 0.0f, right = 0.0f;
        // An inaudible sample skips the reader and the filters, whose state then stays as it was,
        // but zeros are still appended so that the timing holds.
        if (gain >= 1.0e-4f)
        {
            reader.read (position, step, left, right);
            PadVoice::applyAudioMode (audioMode, left, right);
            voice.filters.process (left, right);
            left *= gain;
            right *= gain;
        }

        channels[0].push_back (left);
        if (outputChannels > 1)
            channels[1].push_back (right);

        if (ended)
        {
            ++producedAfterEnd;
            const auto peak = outputChannels > 1 ? std::max (std::abs (left), std::abs (right)) : std::abs (left);
            // One sample at or above the threshold sets the count back to 0, so the quiet samples
            // must be consecutive.
            silentSamples = peak < threshold ? silentSamples + 1 : 0;
            if (silentSamples >= silenceRun)
            {
                ending = Ending::silence;
                break;
            }
        }

        if (position < endPos)
            position += step;
    }

    const auto produced = static_cast<int> (channels[0].size());
    if (ending == Ending::tailLimit || ending == Ending::maximumLength)
    {
        // A cut sound would click: fade its last few milliseconds.
        const auto fadeLength = std::min (std::max (1, ceilToInt (outputRate * config.fadeMs / 1000.0)), produced);
        // Half a cosine: at 48000 Hz and 5 ms the factor runs over 240 samples from 1 through 0.5
        // at i = 120 to almost 0. Capping the length at `produced` keeps the pointer inside the
        // vector.
        for (int ch = 0; ch < outputChannels; ++ch)
        {
            auto* samples = channels[ch].data() + (produced - fadeLength);
            for (int i = 0; i < fadeLength; ++i)
                samples[i] *= static_cast<float> ((1.0 + std::cos (juce::MathConstants<double>::pi * i / fadeLength)) * 0.5);
        }
    }

    result.buffer.setSize (outputChannels, produced);
    for (int ch = 0; ch < outputChannels; ++ch)
        if (produced > 0)
            result.buffer.copyFrom (ch, 0, channels[ch].data(), produced);
    return result;
}
} // namespace tulo
