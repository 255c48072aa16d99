/*
 * Plays the same hit through PadVoice and ReferencePadVoice and demands output that matches to the
 * last bit. cases() lists the hits, makeSignal() builds the sample each one plays, and the play()
 * template drives either class through one identical sequence of calls, so the class is the sole
 * difference between two renders. The test then compares raw bytes per channel and, on a mismatch,
 * names the first sample that differs. Each render starts from a new voice, while the sample and
 * the converter are shared and read-only.
 */
#include "engine/dsp/AdcModel.h"
#include "engine/voice/PadVoice.h"
#include "support/ReferencePadVoice.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using tulo::EnvelopeSettings;
using tulo::FilterSettings;
using tulo::PadVoice;
using tulo::VoiceSettings;
using tulo::test::ReferencePadVoice;

namespace
{
constexpr double rate = 26040.0;
// Longer than the 24,000-sample sources, so a hit at its own pitch ends inside the comparison and
// the silence after it is compared too.
constexpr int rendered = 30000;

enum class Signal
{
    noise,
    sine,
    mono,
    hot, // past full scale, with a NaN and an infinity in it
    silence
};

// The noise seeds are fixed, so repeated calls build the same source. The hot signal is written at
// samples 777 and 1234, so length must be above 1234.
juce::AudioBuffer<float> makeSignal (Signal signal, int length)
{
    // Two seeds keep the sides unrelated, so a swap of left and right would show in the output.
    const auto left = tulo::test::makeNoise (length, 0.7f, 21);
    const auto right = tulo::test::makeNoise (length, 0.7f, 22);
    juce::AudioBuffer<float> buffer (signal == Signal::mono ? 1 : 2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto sine = 0.8f * std::sin (0.031f * static_cast<float> (i));
        switch (signal)
        {
            case Signal::noise:
                buffer.setSample (0, i, left[(size_t) i]);
                buffer.setSample (1, i, right[(size_t) i]);
                break;
            case Signal::sine:
                buffer.setSample (0, i, sine);
                buffer.setSample (1, i, -sine);
                break;
            case Signal::mono: buffer.setSample (0, i, left[(size_t) i] * sine); break;
            case Signal::hot:
                buffer.setSample (0, i, 3.0f * left[(size_t) i]);
                // The crest comes to 1.5 × 0.8 = 1.2, just past full scale, while the noise on the
                // other side is driven harder.
                buffer.setSample (1, i, 1.5f * sine);
                break;
            case Signal::silence:
                buffer.setSample (0, i, 0.0f);
                // Negative zero equals 0.0f in a float comparison but has different bits, so
                // memcmp notices a path that changes the sign of a zero.
                buffer.setSample (1, i, -0.0f);
                break;
        }
    }
    if (signal == Signal::hot)
    {
        // Written after the loop, which would otherwise overwrite them. The NaN and the infinity
        // sit on different sides and at different times, so neither hides the other.
        buffer.setSample (0, 777, std::numeric_limits<float>::quiet_NaN());
        buffer.setSample (1, 1234, std::numeric_limits<float>::infinity());
    }
    return buffer;
}

/** One hit and how it is played: every value that picks a path through the voice. */
struct Case
{
    const char* name;
    Signal signal = Signal::noise;
    float pitch = 0.0f;
    double bufferRate = rate;
    float velocity = 0.9f;
    EnvelopeSettings envelope;
    FilterSettings filter;
    VoiceSettings voice;
    bool dac = true;
    bool zipper = false;
    bool quantise = true;
    int block = 512;
    // Compared with the first sample of each block, so it has to be a multiple of block: 20480 is
    // 40 × 512. The default of -1 matches no block.
    int releaseAt = -1; // a block boundary at which the voice is released
    double externalRate = 0.0; // above 0: a platter voice
};

// Each entry starts from the defaults of Case and changes a few fields, so the name of a failing
// case points to the path that went wrong.
std::vector<Case> cases()
{
    std::vector<Case> all;
    const auto add = [&all] (const char* name, auto&& change)
    {
        Case c;
        c.name = name;
        change (c);
        all.push_back (c);
    };
    add ("a pad at its own pitch", [] (Case&) {});
    add ("the same in blocks of 1", [] (Case& c)
         { c.block = 1; });
    add ("the same in blocks of 7", [] (Case& c)
         { c.block = 7; });
    add ("no converter model", [] (Case& c)
         { c.dac = false; });
    add ("a sine", [] (Case& c)
         { c.signal = Signal::sine; });
    add ("a mono sample", [] (Case& c)
         { c.signal = Signal::mono; });
    add ("a mono sample a semitone up, through the filters", [] (Case& c)
         {
             c.signal = Signal::mono;
             c.pitch = 1.0f;
             c.filter.ssmBypassed = false;
             c.filter.cutoff = 900.0f; });
    add ("a mono sample on a platter", [] (Case& c)
         { c.signal = Signal::mono, c.externalRate = 0.8; });
    add ("past full scale", [] (Case& c)
         { c.signal = Signal::hot; });
    add ("silence", [] (Case& c)
         { c.signal = Signal::silence; });
    add ("a semitone up", [] (Case& c)
         { c.pitch = 1.0f; });
    add ("seven down", [] (Case& c)
         { c.pitch = -7.0f; });
    add ("an octave up", [] (Case& c)
         { c.pitch = 12.0f; });
    add ("unquantised pitch", [] (Case& c)
         { c.pitch = 3.0f, c.quantise = false; });
    add ("a 44.1 kHz sample", [] (Case& c)
         { c.bufferRate = 44100.0; });
    add ("the clean read", [] (Case& c)
         { c.pitch = 5.0f, c.voice.cleanPitchMode = true; });
    add ("fine pitch", [] (Case& c)
         { c.voice.fineCents = 23.0f; });
    add ("clean pitch on the machine read", [] (Case& c)
         { c.voice.cleanPitch = -2.0f; });
    add ("an attack and a decay to sustain", [] (Case& c)
         { c.envelope = { 6, 9, 12, 7 }, c.releaseAt = 20480; });
    add ("the zipper", [] (Case& c)
         { c.envelope = { 3, 14, 20, 4 }, c.zipper = true, c.releaseAt = 15360; });
    add ("a full sustain, released", [] (Case& c)
         { c.envelope = { 0, 5, 31, 10 }, c.releaseAt = 10240; });
    // Half the velocity of the next case. Both lie below the 0.01 from which the test also checks
    // loudness, so they are compared with the reference only.
    add ("an inaudible velocity", [] (Case& c)
         { c.velocity = 0.00005f; });
    add ("a velocity at the audible edge", [] (Case& c)
         { c.velocity = 0.0001f, c.envelope = { 4, 10, 25, 0 }; });
    add ("a region", [] (Case& c)
         { c.voice.startFraction = 0.2f, c.voice.endFraction = 0.6f; });
    add ("a loop", [] (Case& c)
         { c.voice.loopFraction = 0.5f, c.voice.endFraction = 0.3f; });
    add ("the filters", [] (Case& c)
         {
             c.filter.ssmBypassed = false;
             c.filter.cutoff = 1200.0f;
             c.filter.chebyshevPreset = 2;
             c.filter.channelFilterEnabled = true;
             c.filter.channelFilterMode = 1; });
    add ("the mono sum, panned", [] (Case& c)
         { c.voice.audioMode = 1, c.voice.pan = -0.4f; });
    add ("the right side only", [] (Case& c)
         { c.voice.audioMode = 3, c.voice.pan = 0.8f; });
    add ("a platter", [] (Case& c)
         { c.externalRate = 1.3; });
    return all;
}

// Voice is either class, and both must offer the calls made here. The voice is new for each render
// and is set up before start(), so nothing carries over from one case to the next.
template <typename Voice>
juce::AudioBuffer<float> play (const Case& c, const juce::AudioBuffer<float>& sample, const tulo::AdcModel& converter)
{
    Voice voice;
    voice.prepare (rate);
    voice.setConverter (&converter);
    voice.setDacModelActive (c.dac);
    voice.setVcaZipperActive (c.zipper);
    voice.setLoopLimit (7, 3);
    // The voice takes the rate by address, so this copy has to stay alive until the last render
    // call.
    auto speed = c.externalRate;
    if (c.externalRate > 0.0)
    {
        voice.setExternalRate (&speed);
        voice.setHoldWithoutEnvelope (true);
    }
    voice.start (&sample, c.velocity, 2, c.pitch, c.envelope, c.filter, c.voice, nullptr, c.bufferRate, false, -1, c.quantise);

    juce::AudioBuffer<float> out (2, rendered);
    out.clear();
    for (int first = 0; first < rendered; first += c.block)
    {
        // Releasing before the block is rendered puts the release at sample first, the same place
        // for both classes.
        if (first == c.releaseAt)
            voice.release();
        // The last block is cut to what is left: 58 blocks of 512 leave 304 of the 30,000 samples.
        voice.render (out, first, std::min (c.block, rendered - first));
    }
    return out;
}
} // namespace

// The voice's runs are scaled and read without gathering, its machine read works out several
// indices at a time, the converter model runs eight samples at a time and the envelope fills
// where it holds: every path through the voice gives the samples of its reference bit for bit.
TEST (PadVoice, GivesTheReferenceVoicesSamplesBitForBit)
{
    const tulo::AdcModel converter;
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        const auto sample = makeSignal (c.signal, 24000);
        const auto expected = play<ReferencePadVoice> (c, sample, converter);
        const auto actual = play<PadVoice> (c, sample, converter);
        // Two silent renders would match as well, so the reference has to be audible. The silent
        // signal and the two tiny velocities are exempt.
        if (c.signal != Signal::silence && c.velocity > 0.01f)
        {
            EXPECT_GT (tulo::test::rms (expected, 0), 1.0e-3f) << "the hit is heard";
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto bytes = sizeof (float) * rendered;
            // Bytes are compared because float equality would reject a NaN against the same NaN
            // and accept 0.0 against -0.0.
            if (std::memcmp (expected.getReadPointer (ch), actual.getReadPointer (ch), bytes) == 0)
                continue;
            int at = 0;
            // Needs no bound: the memcmp above found a difference, so the search stops inside the
            // buffer.
            while (std::memcmp (expected.getReadPointer (ch, at), actual.getReadPointer (ch, at), sizeof (float)) == 0)
                ++at;
            ADD_FAILURE() << "channel " << ch << " differs from sample " << at << ": " << actual.getSample (ch, at)
                          << " against " << expected.getSample (ch, at);
        }
    }
}
