/*
 * Checks what a PadVoice sounds like from the outside: synthetic samples go in, and the rendered
 * audio is measured for level, pitch, length and steps. Most tests describe a start in a Hit,
 * which startVoice() hands to the voice, and then collect output with renderVoice(); play() does
 * both on a new voice when a test needs only the audio. Successive renderVoice() calls continue
 * the same voice, each into a new buffer that counts from zero. Set-up such as the loop limit,
 * converter or external rate is given before startVoice(), whose reset() must leave it in place.
 */
#include "engine/voice/PadVoice.h"
#include "engine/dsp/AdcModel.h"
#include "engine/voice/VoiceRegion.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "support/AllocationCounter.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

using tulo::EnvelopeSettings;
using tulo::FilterSettings;
using tulo::PadVoice;
using tulo::VoiceSettings;

namespace
{
constexpr double rate = 26040.0;
// At 26,040 Hz, 1.5 ms is 39.06 samples. Expected lengths add this fade to the samples read from
// the region.
constexpr int declickSamples = 39; // 1.5 ms
// Gain of each side at pan 0, about 0.7071. Tests divide by it, or multiply the source by it, to
// allow for the pan law.
const float centre = std::cos (juce::MathConstants<float>::pi / 4.0f);

// An empty right side gives a mono buffer. Otherwise right must be at least as long as left, since
// the length of left decides how much is copied from both.
juce::AudioBuffer<float> toBuffer (const std::vector<float>& left, const std::vector<float>& right = {})
{
    juce::AudioBuffer<float> buffer (right.empty() ? 1 : 2, static_cast<int> (left.size()));
    buffer.copyFrom (0, 0, left.data(), buffer.getNumSamples());
    if (! right.empty())
        buffer.copyFrom (1, 0, right.data(), buffer.getNumSamples());
    return buffer;
}

juce::AudioBuffer<float> constant (int length, float value)
{
    return toBuffer (std::vector<float> (static_cast<size_t> (length), value));
}

juce::AudioBuffer<float> sineBuffer (double frequency, double seconds, float amplitude = 0.5f)
{
    return toBuffer (tulo::test::makeSine (frequency, rate, static_cast<int> (seconds * rate), amplitude));
}

/** What a pad start hands the voice, with the values a test changes. */
struct Hit
{
    float pitch = 0.0f;
    float velocity = 1.0f;
    EnvelopeSettings envelope;
    FilterSettings filter;
    VoiceSettings voice;
    const tulo::PadParameters* parameters = nullptr;
    double bufferRate = rate;
    bool quantise = true;
};

// The reset lets one voice be started repeatedly without leftovers from the previous hit.
void startVoice (PadVoice& voice, const juce::AudioBuffer<float>& sample, const Hit& hit)
{
    voice.reset();
    voice.start (&sample, hit.velocity, 3, hit.pitch, hit.envelope, hit.filter, hit.voice, hit.parameters,
                 hit.bufferRate, false, -1, hit.quantise);
}

/** Renders in blocks of 256 into a cleared stereo buffer, as the host does. */
juce::AudioBuffer<float> renderVoice (PadVoice& voice, int samples, int block = 256)
{
    juce::AudioBuffer<float> out (2, samples);
    out.clear();
    for (int first = 0; first < samples; first += block)
        voice.render (out, first, std::min (block, samples - first));
    return out;
}

// The voice has no converter and is gone on return, so tests that ask for its state or change it
// while it sounds build their own.
juce::AudioBuffer<float> play (const juce::AudioBuffer<float>& sample, const Hit& hit, int samples)
{
    PadVoice voice;
    voice.prepare (rate);
    startVoice (voice, sample, hit);
    return renderVoice (voice, samples);
}

// Measures the left channel only, so it suits hits that are not panned hard right.
int soundLength (const juce::AudioBuffer<float>& out, float threshold = 1.0e-4f)
{
    return tulo::test::endOfSound (out.getReadPointer (0), out.getNumSamples(), threshold);
}

// Callers start some way into the output, past the beginning of the sound, and must leave length
// samples after start.
double frequencyOf (const juce::AudioBuffer<float>& out, int start, int length, int channel = 0)
{
    return tulo::test::dominantFrequency (out.getReadPointer (channel, start), length, rate);
}
} // namespace

TEST (PadVoice, PitchChangesTheReadRateAndTheLength)
{
    const auto sample = sineBuffer (500.0, 1.0);
    struct Case
    {
        float pitch;
        bool clean, quantise;
        double ratio;
    };
    // The ratios tell the pitch rules apart. One quantised semitone on the machine read is 136/128
    // = 1.0625, or 531.25 Hz, while the unquantised one is about 1.0595, or 529.7 Hz; the 0.5 Hz
    // tolerance separates them. The clean read at 1.2 is expected to land on a whole semitone.
    for (const auto& c : { Case { 0.0f, false, true, 1.0 }, Case { 12.0f, false, true, 2.0 }, Case { 12.0f, true, true, 2.0 },
                           Case { -12.0f, false, true, 0.5 }, Case { 1.0f, false, true, 136.0 / 128.0 },
                           Case { 1.0f, false, false, std::pow (2.0, 1.0 / 12.0) }, Case { 1.2f, true, true, std::pow (2.0, 1.0 / 12.0) } })
    {
        Hit hit;
        hit.pitch = c.pitch;
        hit.voice.cleanPitchMode = c.clean;
        hit.quantise = c.quantise;
        const auto out = play (sample, hit, 60000);

        EXPECT_NEAR (frequencyOf (out, 1000, 8192), 500.0 * c.ratio, 0.5) << c.pitch << (c.clean ? " clean" : " sp1200");
        // Reading runs from the first sample to the last, one step fewer than the sample count. An
        // octave up gives ceil(26039 / 2) + 39 = 13,059; an octave down gives 52,117, which still
        // fits in the 60,000 rendered.
        const auto expectedLength = std::ceil ((sample.getNumSamples() - 1) / c.ratio) + declickSamples;
        EXPECT_NEAR (soundLength (out), expectedLength, 3.0) << c.pitch;
    }
}

TEST (PadVoice, BufferRateDiffersFromTheEngineRate)
{
    // A 52,080 Hz buffer plays at the engine rate at twice the read rate, at its true pitch.
    const auto sample = toBuffer (tulo::test::makeSine (1000.0, 52080.0, 52080, 0.5f));
    Hit hit;
    hit.bufferRate = 52080.0;
    const auto out = play (sample, hit, 30000);
    EXPECT_NEAR (frequencyOf (out, 1000, 8192), 1000.0, 0.5);
    // One second of sound lasts 26,040 samples at the engine rate, whatever the rate of its
    // buffer.
    EXPECT_NEAR (soundLength (out), 26040 + declickSamples, 3);
}

TEST (PadVoice, RegionComesFromTheStartEndAndLoopFractions)
{
    struct Case
    {
        int length;
        float start, end, loop;
        int expectedStart, expectedEnd;
        bool loops;
        int loopStart;
    };
    // The end is exclusive, so 500 to 501 is one sample, and a region keeps at least one.
    // Fractions outside 0 to 1 are clamped. Without a loop, loopStart equals start.
    const Case cases[] = {
        { 1000, 0.25f, 0.75f, 0.0f, 250, 750, false, 250 },
        { 1000, 0.5f, 0.3f, 0.0f, 500, 501, false, 500 }, // start at or past the end: one sample
        { 1000, 1.0f, 1.0f, 0.0f, 999, 1000, false, 999 },
        { 1000, -0.5f, 2.0f, 0.0f, 0, 1000, false, 0 },
        { 1, 0.0f, 1.0f, 0.0f, 0, 1, false, 0 },
        { 1000, 0.0f, 1.0f, 0.5f, 0, 1000, true, 500 },
        { 1000, 0.2f, 1.0f, 0.1f, 200, 1000, true, 200 }, // before the start: from the start
        { 1000, 0.0f, 0.5f, 0.5f, 0, 500, false, 0 }, // at the end: no loop
        { 1000, 0.0f, 0.5f, 0.9f, 0, 500, false, 0 }, // past the end: no loop
    };
    for (const auto& c : cases)
    {
        const auto region = tulo::VoiceRegion::fromFractions (c.length, c.start, c.end, c.loop);
        EXPECT_EQ (region.start, c.expectedStart) << c.start << " " << c.end << " " << c.loop;
        EXPECT_EQ (region.end, c.expectedEnd) << c.start << " " << c.end << " " << c.loop;
        EXPECT_EQ (region.looping, c.loops) << c.start << " " << c.end << " " << c.loop;
        EXPECT_EQ (region.loopStart, c.loopStart) << c.start << " " << c.end << " " << c.loop;
    }
}

TEST (PadVoice, PlaysOnlyItsRegion)
{
    // A ramp shows where in the sample the voice reads.
    std::vector<float> ramp (10000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i) / 10000.0f;
    const auto sample = toBuffer (ramp);

    Hit hit;
    hit.voice.startFraction = 0.25f;
    hit.voice.endFraction = 0.5f;
    const auto out = play (sample, hit, 4000);
    // The region starts at 2500, so output sample 100 reads ramp sample 2600, worth 0.26. Output
    // sample 2400 reads 4900, just before the end at 5000.
    EXPECT_NEAR (out.getSample (0, 100) / centre, 0.2600f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, 2400) / centre, 0.4900f, 1.0e-4f);
    EXPECT_NEAR (soundLength (out), 2499 + declickSamples, 2);

    // Start past the end: one sample, faded before it is heard.
    hit.voice.startFraction = 0.6f;
    hit.voice.endFraction = 0.3f;
    PadVoice voice;
    voice.prepare (rate);
    startVoice (voice, sample, hit);
    EXPECT_EQ (voice.getEnd(), voice.getStart() + 1);
    const auto shortOut = renderVoice (voice, 200);
    EXPECT_LT (tulo::test::peak (shortOut, 0), 0.7f);
    EXPECT_FALSE (voice.isSounding());
}

TEST (PadVoice, LoopRepeatsUpToItsLimitAndFadesFromTheThirdRepeat)
{
    const auto sample = constant (2600, 0.5f);
    Hit hit;
    // A pass covers one step fewer than the samples it spans: 2600 − 1300 − 1 = 1299 for a repeat
    // and 2599 for the first pass.
    hit.voice.loopFraction = 0.5f; // loop from sample 1300; each repeat is 1299 samples
    PadVoice voice;
    voice.prepare (rate);
    // The integer arithmetic gives 3, the value the second voice below is given directly.
    voice.setLoopLimit (7, 7 * 3 / 7);
    startVoice (voice, sample, hit);
    const auto out = renderVoice (voice, 12000);

    const auto firstPass = 2599, repeat = 1299;
    // Level relative to the undiminished, centre-panned sample, so 0 dB means that no fade has
    // begun.
    const auto levelDb = [&] (int at)
    { return tulo::test::toDecibels (std::abs (out.getSample (0, at)) / (0.5f * centre)); };
    for (int r = 0; r <= 2; ++r)
        EXPECT_NEAR (levelDb (firstPass + r * repeat - 650), 0.0f, 0.01f) << "pass " << r;

    // From repeat 3 on the level falls by 25 dB per repeat, to −100 dB at the last one.
    for (int r = 3; r <= 5; ++r)
    {
        // Repeat r begins after the first pass and r − 1 repeats. Repeat 3 begins at 5197 and its
        // middle is 5846, half a repeat into the fade, so −12.5 dB is expected there; repeats 4
        // and 5 give −37.5 and −62.5 dB.
        const auto middle = firstPass + (r - 1) * repeat + repeat / 2;
        EXPECT_NEAR (levelDb (middle), -25.0f * (r - 3 + 0.5f), 0.5f) << "repeat " << r;
    }
    const auto lastRepeat = firstPass + 5 * repeat;
    // The fade line would still be near −87.5 dB in the middle of repeat 6, yet the second half
    // must be exactly zero: a level this faint adds nothing to the output.
    EXPECT_EQ (tulo::test::peak (out, 0, lastRepeat + repeat / 2, repeat / 2), 0.0f);

    // Six repeats after the first pass, then the 1.5 ms fade: the voice is free again.
    PadVoice counter;
    counter.prepare (rate);
    counter.setLoopLimit (7, 3);
    startVoice (counter, sample, hit);
    // The limit of 7 counts passes, the first included. The sum is 2599 + 6 × 1299 + 39 = 10,432,
    // so the voice must still sound at 10,430 and be free at 10,434.
    const auto total = firstPass + 6 * repeat + declickSamples;
    renderVoice (counter, total - 2);
    EXPECT_TRUE (counter.isSounding());
    EXPECT_EQ (counter.getLoopCount(), 6);
    renderVoice (counter, 4);
    EXPECT_FALSE (counter.isSounding());
}

TEST (PadVoice, LoopAtOrPastTheEndPlaysOnce)
{
    const auto sample = constant (2600, 0.5f);
    Hit plain;
    // The length under default settings is the yardstick, so this test does not depend on how long
    // the fade is.
    const auto once = soundLength (play (sample, plain, 8000));

    for (const auto loop : { 1.0f, 1.5f })
    {
        Hit looped;
        looped.voice.loopFraction = loop;
        EXPECT_EQ (soundLength (play (sample, looped, 8000)), once) << loop;
    }
}

TEST (PadVoice, LongestDecayHoldsUntilReleased)
{
    // Four seconds of sample for three seconds of rendering, so its end cannot be mistaken for the
    // decay or the release.
    const auto sample = constant (static_cast<int> (rate * 4), 0.5f);
    Hit hit;
    // Sustain is 0, so any decay that runs would bring the level down. At index 31 the level must
    // stay put; at 30, tested below, it must have fallen by the end of three seconds.
    hit.envelope = { 0, 31, 0, 0 };
    PadVoice voice;
    voice.prepare (rate);
    startVoice (voice, sample, hit);
    const auto held = renderVoice (voice, static_cast<int> (rate * 3));
    EXPECT_NEAR (held.getSample (0, 1000), 0.5f * centre, 1.0e-6f);
    EXPECT_NEAR (held.getSample (0, static_cast<int> (rate * 3) - 1), 0.5f * centre, 1.0e-6f);

    voice.release();
    const auto released = renderVoice (voice, 100);
    EXPECT_EQ (tulo::test::peak (released, 0, declickSamples, 61), 0.0f);
    // An even fade from 0.354 over 39 samples moves by about 0.009 per sample, whereas a hard cut
    // would be a single step of 0.354.
    EXPECT_LT (tulo::test::maxStep (released.getReadPointer (0), declickSamples), 0.03f);
    EXPECT_FALSE (voice.isSounding());
    // A finished voice no longer belongs to a pad.
    EXPECT_EQ (voice.getPad(), -1);

    Hit decaying;
    decaying.envelope = { 0, 30, 0, 0 };
    const auto fell = play (sample, decaying, static_cast<int> (rate * 3));
    EXPECT_LT (fell.getSample (0, static_cast<int> (rate * 3) - 1), 0.05f * 0.5f);
}

TEST (PadVoice, ReleaseIsSilentWithinTheReleaseTime)
{
    const auto sample = constant (static_cast<int> (rate * 2), 0.5f);
    for (const auto releaseIndex : { 0, 4, 20 })
    {
        Hit hit;
        // The longest decay and a full sustain hold the level up until the release, so the silence
        // measured afterwards comes from the release alone.
        hit.envelope = { 0, 31, 31, releaseIndex };
        PadVoice voice;
        voice.prepare (rate);
        startVoice (voice, sample, hit);
        renderVoice (voice, 2000);
        voice.release();
        // The release time in samples, with two declick fades as margin. The 500 samples after
        // that must be exactly zero on both sides.
        const auto tailLength = static_cast<int> (tulo::PadEnvelope::releaseMsFor (releaseIndex) * rate / 1000.0) + 2 * declickSamples;
        const auto out = renderVoice (voice, tailLength + 500);
        EXPECT_EQ (tulo::test::peak (out, 0, tailLength, 500), 0.0f) << releaseIndex;
        EXPECT_EQ (tulo::test::peak (out, 1, tailLength, 500), 0.0f) << releaseIndex;
        EXPECT_FALSE (voice.isSounding()) << releaseIndex;
    }
}

TEST (PadVoice, GateModeReleasesOnNoteOffOneShotIgnoresIt)
{
    const auto sample = constant (20000, 0.5f);
    for (const auto gate : { false, true })
    {
        Hit hit;
        hit.voice.gateMode = gate;
        PadVoice voice;
        voice.prepare (rate);
        startVoice (voice, sample, hit);
        renderVoice (voice, 500);
        voice.noteOff();
        renderVoice (voice, 500);
        // Only 1000 of the 20,000 samples have been rendered, so a voice that has stopped by now
        // was stopped by the note off.
        EXPECT_EQ (voice.isSounding(), ! gate);
    }
}

TEST (PadVoice, MonoBufferPansToBothSidesWithEqualPower)
{
    const auto sample = sineBuffer (440.0, 0.5);
    for (const auto pan : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        Hit hit;
        hit.voice.pan = pan;
        const auto out = play (sample, hit, 8000);
        // Maps pan −1 to 1 onto 0 to 90 degrees. Pan 0.5 gives 67.5 degrees, so left gets 0.383
        // and right 0.924; the squares of the two gains add up to 1 at any pan.
        const auto theta = (pan + 1.0f) * 0.5f * juce::MathConstants<float>::halfPi;
        const auto source = tulo::test::rms (sample, 0, 2000, 4000);
        EXPECT_NEAR (tulo::test::rms (out, 0, 2000, 4000), source * std::cos (theta), 1.0e-4f) << pan;
        EXPECT_NEAR (tulo::test::rms (out, 1, 2000, 4000), source * std::sin (theta), 1.0e-4f) << pan;
        // The cosine and sine of 45 degrees can round differently, so exact equality of the sides
        // at the centre is asked for separately.
        if (pan == 0.0f)
        {
            for (int i = 0; i < 8000; ++i)
                ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
        }
    }
}

TEST (PadVoice, AudioModesChooseWhatEachSideHears)
{
    // A different tone on each side shows which source reached which output.
    const auto sample = toBuffer (tulo::test::makeSine (300.0, rate, 13020, 0.4f), tulo::test::makeSine (1100.0, rate, 13020, 0.4f));
    struct Case
    {
        int mode;
        double leftLow, leftHigh, rightLow, rightHigh; // tone amplitudes before the pan law
    };
    // Mode 0 keeps the sides apart, 1 sends half of each to both, hence 0.4 × 0.5 = 0.2, 2 sends
    // the left to both and 3 the right.
    for (const auto& c : { Case { 0, 0.4, 0.0, 0.0, 0.4 }, Case { 1, 0.2, 0.2, 0.2, 0.2 },
                           Case { 2, 0.4, 0.0, 0.4, 0.0 }, Case { 3, 0.0, 0.4, 0.0, 0.4 } })
    {
        Hit hit;
        hit.voice.audioMode = c.mode;
        const auto out = play (sample, hit, 10000);
        const auto tone = [&] (int channel, double frequency)
        { return tulo::test::toneAmplitude (out.getReadPointer (channel, 1000), 8000, rate, frequency) / centre; };
        EXPECT_NEAR (tone (0, 300.0), c.leftLow, 0.01) << "mode " << c.mode;
        EXPECT_NEAR (tone (0, 1100.0), c.leftHigh, 0.01) << "mode " << c.mode;
        EXPECT_NEAR (tone (1, 300.0), c.rightLow, 0.01) << "mode " << c.mode;
        EXPECT_NEAR (tone (1, 1100.0), c.rightHigh, 0.01) << "mode " << c.mode;
    }
}

TEST (PadVoice, ConverterPathDiffersOnlyByTwelveBitQuantisation)
{
    const tulo::AdcModel converter;
    const auto sample = sineBuffer (440.0, 0.5, 0.7f);
    Hit hit;
    // At unity gain the difference between the two renders is the converter's own error, not
    // scaled by the pan law.
    hit.voice.pan = -1.0f; // all on the left, at unity gain

    PadVoice clean;
    clean.prepare (rate);
    startVoice (clean, sample, hit);
    const auto off = renderVoice (clean, 12000);

    PadVoice emulated;
    emulated.prepare (rate);
    emulated.setConverter (&converter);
    emulated.setDacModelActive (true);
    startVoice (emulated, sample, hit);
    const auto on = renderVoice (emulated, 12000);

    // The largest deviation in the table, in 12-bit steps, because the bound below divides it by
    // 2048.
    float largestError = 0.0f;
    for (const auto e : converter.getInlTable())
        largestError = std::max (largestError, std::abs (e));

    double differenceEnergy = 0.0;
    for (int i = 0; i < 12000; ++i)
    {
        const auto difference = on.getSample (0, i) - off.getSample (0, i);
        // Below one 12-bit step (plus the rounding to 16 bits first), plus the converter's bow.
        ASSERT_LE (std::abs (difference), (1.0f + 1.0f / 32.0f + largestError) / 2048.0f) << i;
        differenceEnergy += difference * difference;
    }
    // Without this, a converter that was never switched on would pass the bound with a difference
    // of zero.
    EXPECT_GT (differenceEnergy, 0.0);
    EXPECT_NEAR (frequencyOf (on, 1000, 8192), 440.0, 0.5);
    EXPECT_NEAR (tulo::test::rms (on, 0, 1000, 8000), tulo::test::rms (off, 0, 1000, 8000), 0.002f);
    EXPECT_NEAR (soundLength (on), soundLength (off), 1);
}

TEST (PadVoice, FiltersShapeTheSound)
{
    const auto sample = sineBuffer (6000.0, 0.5);
    const auto levelWith = [&] (const FilterSettings& filter)
    {
        Hit hit;
        hit.filter = filter;
        const auto out = play (sample, hit, 12000);
        // Measured from sample 10,000, once the filters have settled, and before the 13,020-sample
        // sine ends.
        return tulo::test::rms (out, 0, 10000, 1000);
    };
    // Default settings are the reference level for the three filters, which are then switched on
    // one at a time.
    const auto open = levelWith ({});

    FilterSettings ssm;
    ssm.ssmBypassed = false;
    ssm.cutoff = 500.0f;
    ssm.envAmount = 0.0f;
    // The tone lies at 12 times the cutoff, and at least 40 dB of loss is asked for. The channel
    // filter below, with the tone at six times its cutoff, has to lose 20 dB.
    EXPECT_LT (levelWith (ssm), open * 0.01f);

    FilterSettings chebyshev;
    chebyshev.chebyshevPreset = 1;
    EXPECT_LT (levelWith (chebyshev), open * 0.5f);

    FilterSettings channel;
    channel.channelFilterEnabled = true;
    channel.channelFilterCutoff = 1000.0f;
    EXPECT_LT (levelWith (channel), open * 0.1f);
}

TEST (PadVoice, LivePadValuesReachASoundingVoice)
{
    juce::ValueTree node (tulo::ids::pad);
    // Copying a ValueTree shares its data, so pad and node refer to the same properties.
    tulo::PadParameters pad (juce::ValueTree (node), 0, 1);
    const auto sample = sineBuffer (500.0, 2.0);

    Hit hit;
    hit.parameters = &pad;
    PadVoice voice;
    voice.prepare (rate);
    startVoice (voice, sample, hit);
    const auto before = renderVoice (voice, 4096);

    // These changes come after the start, so they can reach the sound only if the voice looks at
    // pad while it plays.
    pad.setVolume (0.5f);
    pad.setPan (1.0f);
    pad.setTurntableCleanPitch (12.0f);
    voice.setCleanPitchAllowed (true);
    // The sample is long enough for this: 4096 samples at normal speed and 16,384 at double speed
    // read 36,864 of its 52,080.
    const auto after = renderVoice (voice, 16384);

    EXPECT_NEAR (tulo::test::rms (before, 1, 1000, 3000), tulo::test::rms (before, 0, 1000, 3000), 1.0e-6f);
    EXPECT_LT (tulo::test::peak (after, 0), 1.0e-6f); // panned hard right
    // Amplitude 0.5 at volume 0.5, over √2 for the rms of a sine, is about 0.177. Hard right has
    // unity gain.
    EXPECT_NEAR (tulo::test::rms (after, 1, 4000, 8000), 0.5f * 0.5f / std::sqrt (2.0f), 0.005f);
    EXPECT_NEAR (frequencyOf (after, 4000, 8192, 1), 1000.0, 1.0);
}

TEST (PadVoice, ExternalRateFollowsItsOwnerAndWrapsInsteadOfEnding)
{
    const auto sample = sineBuffer (500.0, 2.0);
    double speed = 2.0;
    PadVoice voice;
    voice.prepare (rate);
    voice.setExternalRate (&speed);
    voice.setHoldWithoutEnvelope (true);
    startVoice (voice, sample, {});

    const auto out = renderVoice (voice, 26040);
    EXPECT_TRUE (voice.isSounding());
    EXPECT_NEAR (frequencyOf (out, 1000, 8192), 1000.0, 1.0);
    EXPECT_GT (tulo::test::rms (out, 0, 20000, 4000), 0.2f); // wrapped round the 2 s sound
    EXPECT_GE (voice.getPlayPosition(), 0);
    // At double speed 26,040 output samples read 52,080, the length of the whole sound. The
    // position has therefore come round to near the start; without the wrap it would stand near
    // 52,080.
    EXPECT_LT (voice.getPlayPosition(), 20000);
    EXPECT_GE (voice.getPlatterAngle(), 0.0f);
    EXPECT_LT (voice.getPlatterAngle(), 1.0f);
    // One turn at 33⅓ rpm takes 1.8 s, which is 46,872 samples at the engine rate.
    EXPECT_EQ (voice.getSamplesPerRevolution(), static_cast<juce::int64> (std::llround (1.8 * rate)));

    // A seek fades out over 48 samples, jumps and fades back in: no click.
    speed = 1.0;
    renderVoice (voice, 2000);
    voice.seek (3000);
    const auto seeked = renderVoice (voice, 400);
    EXPECT_LT (tulo::test::maxStep (seeked.getReadPointer (0), 400), 0.1f);
    // The first 48 of the 400 samples fade out at the old position, so 352 are read from 3000
    // onwards, ending near 3352.
    EXPECT_NEAR (voice.getPlayPosition(), 3000 + 400 - 48, 3);
}

TEST (PadVoice, TwoRendersOfTheSameHitAreIdentical)
{
    const tulo::AdcModel converter;
    const auto sample = toBuffer (tulo::test::makeNoise (20000, 0.6f, 4), tulo::test::makeNoise (20000, 0.6f, 5));
    Hit hit;
    hit.pitch = 5.0f;
    hit.voice.cleanPitchMode = true;
    hit.voice.loopFraction = 0.5f;
    hit.filter.ssmBypassed = false;
    hit.filter.chebyshevPreset = 3;
    hit.filter.channelFilterEnabled = true;

    // Builds a new voice for each render, so state that is not fully initialised would show as a
    // difference between the two.
    const auto once = [&]
    {
        PadVoice voice;
        voice.prepare (rate);
        voice.setConverter (&converter);
        voice.setDacModelActive (true);
        voice.setVcaZipperActive (true);
        startVoice (voice, sample, hit);
        return renderVoice (voice, 60000, 100);
    };
    const auto a = once();
    const auto b = once();
    // Checked before the comparison, since a NaN is unequal even to itself. Looking at a is
    // enough, because b must then equal it.
    EXPECT_TRUE (tulo::test::allFinite (a));
    EXPECT_FALSE (tulo::test::hasDenormals (a));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 60000; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
}

// A voice gathers its audible samples and runs the converter model, the audio mode, the
// filters and the pan a stretch at a time; rendered one sample per block, every stretch is a
// single sample, as each stage ran before. Any block size must give the same sound bit for
// bit, through the sweep, the loop's fade and the end, with and without filters and a loop,
// in every audio mode.
TEST (PadVoice, SoundDoesNotDependOnTheBlockSize)
{
    const tulo::AdcModel converter;
    const auto sample = toBuffer (tulo::test::makeNoise (9000, 0.6f, 8), tulo::test::makeNoise (9000, 0.6f, 9));

    struct Case
    {
        bool filtered;
        int audioMode;
        bool looped;
    };
    for (const auto& c : { Case { true, 0, true }, Case { true, 1, true }, Case { true, 3, true }, Case { false, 0, true },
                           Case { false, 2, true }, Case { true, 0, false }, Case { false, 1, false } })
    {
        SCOPED_TRACE (testing::Message() << "filters " << c.filtered << ", audio mode " << c.audioMode << ", looped " << c.looped);
        Hit hit;
        // A loop fraction of 1 puts the loop at the end, which means no loop.
        hit.voice.loopFraction = c.looped ? 0.5f : 1.0f;
        hit.voice.pan = 0.3f;
        hit.voice.audioMode = c.audioMode;
        // Gives the hit an attack to sweep through, so block edges also fall inside a moving
        // envelope.
        hit.envelope.attackTime = 4;
        if (c.filtered)
        {
            hit.filter.ssmBypassed = false;
            hit.filter.cutoff = 900.0f;
            hit.filter.chebyshevPreset = 2;
            hit.filter.channelFilterEnabled = true;
            hit.filter.channelFilterMode = 1;
        }

        const auto render = [&] (int blockSize)
        {
            PadVoice voice;
            voice.prepare (rate);
            voice.setConverter (&converter);
            voice.setDacModelActive (true);
            voice.setVcaZipperActive (true);
            startVoice (voice, sample, hit);
            return renderVoice (voice, 80000, blockSize);
        };
        const auto reference = render (1);
        // Rules out a match between silent renders. The next check makes sure that the end of the
        // voice lies within the compared range.
        EXPECT_GT (tulo::test::rms (reference, 0, 0, 20000), 0.01f);
        EXPECT_EQ (tulo::test::rms (reference, 0, 78000, 2000), 0.0f); // the loop ran out and the voice ended
        // 7 leaves a short last block, as 80,000 is not a multiple of it; 128 and 512 give long
        // stretches.
        for (const int blockSize : { 7, 128, 512 })
        {
            const auto other = render (blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 80000; ++i)
                    ASSERT_EQ (other.getSample (ch, i), reference.getSample (ch, i)) << "blocks of " << blockSize << ", channel " << ch << ", sample " << i;
        }
    }
}

TEST (PadVoice, GrowingSampleKeepsPlayingIntoTheLongerBuffer)
{
    const auto shortSample = constant (2000, 0.5f);
    const auto longSample = constant (6000, 0.5f);
    PadVoice voice;
    voice.prepare (rate);
    startVoice (voice, shortSample, {});
    renderVoice (voice, 1000);
    voice.replaceBuffer (&longSample);
    const auto out = renderVoice (voice, 6000);
    // The voice carries on at sample 1000 of the longer buffer, leaving 6000 − 1000 − 1 = 4999
    // steps and the fade. Had it kept the old end, about 1038 samples would be heard.
    EXPECT_NEAR (soundLength (out), 4999 + declickSamples, 2);
}

TEST (PadVoice, RenderingManyBlocksDoesNotAllocate)
{
    const tulo::AdcModel converter;
    const auto sample = toBuffer (tulo::test::makeNoise (40000, 0.5f, 8), tulo::test::makeNoise (40000, 0.5f, 9));
    std::vector<std::unique_ptr<PadVoice>> voices;
    for (int i = 0; i < 32; ++i)
    {
        voices.push_back (std::make_unique<PadVoice>());
        // Voices, converter and output buffer are all made before the counter, so their own memory
        // is not counted.
        voices.back()->prepare (rate);
        voices.back()->setConverter (&converter);
        voices.back()->setDacModelActive (true);
    }
    juce::AudioBuffer<float> out (2, 512);
    double speed = 1.5;

    // From here to the final check nothing may allocate, the test's own code included. The starts
    // are inside the counted stretch as well as the renders.
    tulo::test::AllocationCounter counter;
    for (int i = 0; i < 32; ++i)
    {
        Hit hit;
        // Spreads the voices over −12 to +12 semitones, while the remainders below mix read modes,
        // loops and filters in different combinations.
        hit.pitch = static_cast<float> (i % 25 - 12);
        hit.voice.cleanPitchMode = i % 2 == 0;
        hit.voice.loopFraction = i % 3 == 0 ? 0.5f : 0.0f;
        hit.filter.ssmBypassed = i % 4 == 0;
        hit.filter.chebyshevPreset = i % 5;
        hit.filter.channelFilterEnabled = i % 2 == 1;
        // The last voice runs as a platter voice, so following an external rate is covered too.
        if (i == 31)
        {
            voices[31]->setExternalRate (&speed);
            voices[31]->setHoldWithoutEnvelope (true);
        }
        startVoice (*voices[static_cast<size_t> (i)], sample, hit);
    }
    // 200 blocks are 102,400 samples. Even an octave down the sample lasts only about 80,000, so
    // voices without a loop or platter also come to their end while being counted.
    for (int block = 0; block < 200; ++block)
    {
        out.clear();
        for (auto& voice : voices)
            voice->render (out, 0, 512);
        // Voice 3 plays nine semitones down, where one pass takes about 67,000 samples, so the
        // release comes well before its sample runs out.
        if (block == 100)
            voices[3]->release();
    }
    EXPECT_EQ (counter.allocations(), 0u);
}
