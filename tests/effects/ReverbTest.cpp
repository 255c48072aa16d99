/*
 * Checks the reverb from its embedded impulse responses up to its behaviour in a chain, across
 * sample rates and during a live switch. Most tests build an instance with preparedReverb(), feed
 * it a unit impulse through renderImpulse() and read the reverb's response straight from the
 * output. Parameters set before prepare() take part in the load that prepare() finishes. A change
 * made afterwards is picked up by a loader in the background while blocks keep running, so the
 * live-switch test has to leave it time.
 */
#include "ChainTestSupport.h"

#include "effects/reverb/ReverbEffect.h"
#include "effects/reverb/ReverbImpulseResponses.h"
#include "support/SignalAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tulo;

namespace
{
// The parameters go in before prepare(), so the first response loaded is already the chosen one.
// With an empty list the reverb keeps its defaults.
std::unique_ptr<ReverbEffect> preparedReverb (std::initializer_list<std::pair<const char*, float>> params = {})
{
    auto reverb = std::make_unique<ReverbEffect>();
    for (const auto& [id, value] : params)
        reverb->setParam (id, value);
    reverb->prepare (test::engineRate, 512); // loads the chosen response before returning
    return reverb;
}

juce::AudioBuffer<float> impulse (int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    return buffer;
}

// The reverb keeps its tail when this returns; render enough silence before using the same
// instance for another measurement.
juce::AudioBuffer<float> renderImpulse (Effect& reverb, int length)
{
    auto buffer = impulse (length);
    test::renderInBlocks (reverb, buffer, 512);
    return buffer;
}

// Sum of squares from start to the end of the buffer. A start of 1 skips the dry click, which sits
// on sample 0 when the input is impulse().
double energy (const juce::AudioBuffer<float>& buffer, int channel, int start = 0)
{
    double sum = 0.0;
    for (int i = start; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return sum;
}
} // namespace

TEST (Reverb, EveryResponseHasItsFrameCountAndFormat)
{
    // One expected table entry. The order matters: a row's index is the value of the "ir"
    // parameter, so 2 selects "Nice Drum Room" and 17 "Radio", and moving an entry would change
    // what saved settings load.
    struct Row
    {
        const char* name;
        int frames;
        int bits;
    };
    const Row rows[] = {
        { "Small Room", 15447, 32 },
        { "Small Drum Room", 33582, 16 },
        { "Nice Drum Room", 49465, 16 },
        { "Cement Blocks 1", 66367, 16 },
        { "Cement Blocks 2", 95868, 16 },
        { "French Salon", 88300, 16 },
        { "Chateau de Logne", 38741, 16 },
        { "Milan Opera", 88594, 16 },
        { "Wide Echo Hall", 176596, 16 },
        { "Parking Garage", 164363, 16 },
        { "Prehistoric Cave", 48453, 16 },
        { "Rays", 87635, 16 },
        { "On a Star", 81057, 16 },
        { "Uni Spring", 89326, 32 },
        { "Broken Spring", 104094, 32 },
        { "Vintage Speaker 1", 8516, 32 },
        { "Vintage Speaker 2", 7954, 32 },
        { "Radio", 6742, 32 },
    };

    const auto& table = reverbImpulseResponses();
    // Must stop the test on a mismatch, since the loop below indexes rows by the table's size.
    ASSERT_EQ (table.size(), std::size (rows));
    EXPECT_EQ (reverbImpulseNames().size(), 18);

    juce::WavAudioFormat wav;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.name);
        EXPECT_STREQ (table[i].name, row.name);
        EXPECT_EQ (reverbImpulseNames()[(int) i], row.name);
        ASSERT_NE (table[i].data, nullptr);

        // The stream reads the embedded bytes in place (false: no copy). The reader owns the
        // stream once it opens, and the final true has the stream deleted if opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (table[i].data, table[i].size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, row.frames);
        EXPECT_EQ (reader->bitsPerSample, (unsigned) row.bits);
        // In this table 32 bits means floating point and 16 bits means integer samples.
        EXPECT_EQ (reader->usesFloatingPointData, row.bits == 32);

        // A response that sounds: it starts at once, decays, and both sides carry it.
        juce::AudioBuffer<float> samples (2, row.frames);
        reader->read (&samples, 0, row.frames, 0, true, true);
        EXPECT_TRUE (test::allFinite (samples));
        EXPECT_GT (test::peak (samples, 0, 0, 64), 0.01f);
        EXPECT_GT (test::peak (samples, 1), 0.1f);
        // The last tenth must be at least 26 dB below the first. For "Radio" with 6,742 frames,
        // that compares frame 6,067 onwards with the first 674.
        EXPECT_LT (test::rms (samples, 0, row.frames * 9 / 10), test::rms (samples, 0, 0, row.frames / 10) * 0.05f);
    }
}

TEST (Reverb, DefaultsAddTheConvolvedResponseToTheDrySignal)
{
    auto reverb = preparedReverb();
    EXPECT_EQ (reverb->loadedImpulseResponse(), 2); // "Nice Drum Room", whole length
    EXPECT_EQ (reverb->loadedSizeChoice(), 3);

    const int length = 40000;
    const auto out = renderImpulse (*reverb, length);

    // The same response through the framework's convolution, then the damping low-pass at
    // 20,000 * 0.075^0.5 Hz, no low cut to speak of, 0.35 * 8 of it and the dry impulse.
    const auto& entry = reverbImpulseResponses()[2];
    juce::dsp::Convolution reference;
    // Loading before prepare() makes the response ready for the first block; loaded afterwards, it
    // would arrive in the background at some later block. The size of 0 keeps the whole response.
    reference.loadImpulseResponse (entry.data, entry.size, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::yes, 0,
                                   juce::dsp::Convolution::Normalise::yes);
    reference.prepare ({ test::engineRate, 512, 2 });
    auto expected = impulse (length);
    // prepare() promised blocks of at most 512 samples. 40,000 samples make 78 full blocks and one
    // of 64.
    for (int start = 0; start < length; start += 512)
    {
        const auto n = juce::jmin (512, length - start);
        juce::dsp::AudioBlock<float> block (expected.getArrayOfWritePointers(), 2, (size_t) start, (size_t) n);
        reference.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    const auto twoPi = juce::MathConstants<double>::twoPi;
    // Coefficient of a one-pole low-pass: the cutoff is about 5,477 Hz, which gives p of about
    // 0.733. The same formula at 20 Hz gives s of about 0.0048.
    const auto p = 1.0 - std::exp (-twoPi * 20000.0 * std::sqrt (0.075) / test::engineRate);
    const auto s = 1.0 - std::exp (-twoPi * 20.0 / test::engineRate);
    for (int c = 0; c < 2; ++c)
    {
        double low = 0.0, cut = 0.0;
        for (int i = 0; i < length; ++i)
        {
            // The order counts: low is the damped signal, cut then follows its slowest part, and
            // low - cut removes that part. Both start from zero for each channel.
            low += p * (expected.getSample (c, i) - low);
            cut += s * (low - cut);
            const auto wanted = (low - cut) * 0.35 * 8.0 + (i == 0 ? 1.0 : 0.0);
            ASSERT_NEAR (out.getSample (c, i), wanted, 2.0e-4) << "channel " << c << " sample " << i;
        }
    }

    // What a listener hears: the dry click, then a tail of about a second.
    const auto tailEnergy = energy (out, 0, 1);
    EXPECT_GT (tailEnergy, 0.02);
    // JUCE normalises a response to a root of summed squares of 0.125, which the factor 8 brings
    // back to 1. At a wet level of 0.35 the tail's energy can then reach 0.35 * 0.35 = 0.1225, and
    // the filters take a little away; 1% is left for rounding.
    EXPECT_LT (tailEnergy, 0.35 * 0.35 * 1.01);
    EXPECT_GT (test::endOfSound (out.getReadPointer (0), length, 0.001f), static_cast<int> (0.3 * test::engineRate));
}

TEST (Reverb, PredelayDelaysOnlyTheReverbInput)
{
    auto plain = preparedReverb ({ { "dry", 0.0f } });
    auto shifted = preparedReverb ({ { "dry", 0.0f }, { "predelay", 100.0f } });
    // 0.02 ms is about half a sample, which has to act exactly like no predelay.
    auto belowOneSample = preparedReverb ({ { "dry", 0.0f }, { "predelay", 0.02f } });

    const auto a = renderImpulse (*plain, 12000);
    const auto b = renderImpulse (*shifted, 12000);
    const auto c = renderImpulse (*belowOneSample, 12000);

    // 100 ms at 26,040 Hz is 2,604 samples.
    EXPECT_EQ (test::firstAbove (b.getReadPointer (0), 12000, 1.0e-4f), test::firstAbove (a.getReadPointer (0), 12000, 1.0e-4f) + 2604);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT (test::peak (b, ch, 0, 2604), 1.0e-6f); // nothing but the transform's rounding noise
        for (int i = 0; i + 2604 < 12000; ++i)
        {
            // Near, not equal: 2,604 is no multiple of 512, so the delayed impulse falls elsewhere
            // within a block and the transform rounds differently. Without a whole sample of delay
            // the results must match exactly.
            ASSERT_NEAR (b.getSample (ch, i + 2604), a.getSample (ch, i), 1.0e-5f) << i;
            ASSERT_EQ (c.getSample (ch, i), a.getSample (ch, i)) << i;
        }
    }
}

TEST (Reverb, WidthDryAndWetShapeTheMix)
{
    auto wide = renderImpulse (*preparedReverb(), 8000);
    auto narrow = renderImpulse (*preparedReverb ({ { "width", 0.0f } }), 8000);
    auto silent = renderImpulse (*preparedReverb ({ { "dry", 0.0f }, { "wet", 0.0f } }), 8000);

    auto differs = false;
    for (int i = 0; i < 8000; ++i)
    {
        differs = differs || wide.getSample (0, i) != wide.getSample (1, i);
        // At zero width both sides must agree on every sample, while one differing sample is
        // enough to show an image at full width.
        ASSERT_EQ (narrow.getSample (0, i), narrow.getSample (1, i)) << i;
    }
    EXPECT_TRUE (differs); // the response's own stereo image at full width
    EXPECT_TRUE (test::isSilent (silent, 0.0f));
}

TEST (Reverb, SizeKeepsThatMuchOfTheResponse)
{
    // Response 8 has 176,596 frames at 44,100 Hz, about 4.0 s, so 4.5 s leaves room for its whole
    // tail.
    const int length = static_cast<int> (test::engineRate * 4.5);
    const auto quarter = renderImpulse (*preparedReverb ({ { "ir", 8.0f }, { "size", 0.0f }, { "dry", 0.0f } }), length);
    const auto whole = renderImpulse (*preparedReverb ({ { "ir", 8.0f }, { "size", 3.0f }, { "dry", 0.0f } }), length);

    const auto quarterEnd = test::endOfSound (quarter.getReadPointer (0), length, 1.0e-4f);
    EXPECT_LE (quarterEnd, static_cast<int> (0.51 * test::engineRate)); // plus the filters' own ring
    // The lower bound matters as much as the upper one: without it, a response cut far too short,
    // or no sound at all, would pass.
    EXPECT_GT (quarterEnd, static_cast<int> (0.4 * test::engineRate));
    EXPECT_GT (test::endOfSound (whole.getReadPointer (0), length, 1.0e-5f), static_cast<int> (2.5 * test::engineRate));
}

TEST (Reverb, ARestoredReverbLoadsItsSavedResponseOnce)
{
    test::ChainFixture f;
    f.add (test::makeSlot (EffectType::reverb, 7, 0, { { "ir", 17.0f }, { "size", 1.0f }, { "wet", 50.0f } }));
    f.chain.rebuildFromTree();

    auto* reverb = dynamic_cast<ReverbEffect*> (f.chain.effectFor (7));
    ASSERT_NE (reverb, nullptr);
    // Exactly one load means the default response was not loaded first and then replaced by the
    // saved one.
    EXPECT_EQ (reverb->impulseResponseLoads(), 1);
    EXPECT_EQ (reverb->loadedImpulseResponse(), 17); // "Radio"
    EXPECT_EQ (reverb->loadedSizeChoice(), 1); // "50%"

    // It sounds at once, and a rebuild that keeps the instance loads nothing again.
    auto buffer = impulse (2048);
    f.render (buffer, 512);
    EXPECT_GT (energy (buffer, 0, 1), 1.0e-4);
    f.chain.rebuildFromTree();
    // The same pointer shows that the rebuild kept the instance, which makes the unchanged load
    // count below meaningful.
    EXPECT_EQ (f.chain.effectFor (7), reverb);
    EXPECT_EQ (reverb->impulseResponseLoads(), 1);

    // Outside a chain, a new reverb loads its response when it is first prepared.
    ReverbEffect loose;
    loose.loadState (f.node.getChild (0));
    // Restoring state just records the choice; the load waits for prepare(), where the sample rate
    // becomes known.
    EXPECT_EQ (loose.impulseResponseLoads(), 0);
    loose.prepare (test::engineRate, 256);
    EXPECT_EQ (loose.impulseResponseLoads(), 1);
    EXPECT_EQ (loose.loadedImpulseResponse(), 17);
}

TEST (Reverb, ABlockLongerThanThePreparedSizeRunsInPieces)
{
    auto whole = preparedReverb();
    auto pieces = preparedReverb();
    auto a = impulse (1300);
    auto b = a;
    // Handed over in one call although prepare() was told 512. To match the other instance
    // exactly, it has to work in the same pieces: 512, 512 and 276.
    whole->process (a, 1300, nullptr, nullptr);
    test::renderInBlocks (*pieces, b, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << i;
    EXPECT_GT (energy (a, 0, 600), 1.0e-4); // the reverb runs past the prepared size
}

TEST (Reverb, ARateChangeKeepsTheTimingInMillisecondsWithoutABurst)
{
    // Times are in milliseconds and not samples, so that results from different sample rates can
    // be compared directly.
    struct Sound
    {
        double onsetMs, endMs;
        float peak;
    };

    // An impulse at the rate the reverb is prepared for: where its tail starts and ends.
    auto hear = [] (ReverbEffect& reverb, double rate)
    {
        const auto length = static_cast<int> (rate * 1.5);
        auto out = renderImpulse (reverb, length);
        const auto* left = out.getReadPointer (0);
        return Sound { test::firstAbove (left, length, 1.0e-3f) * 1000.0 / rate, test::endOfSound (left, length, 1.0e-3f) * 1000.0 / rate,
                       test::peak (out, 0) };
    };

    auto reverb = preparedReverb ({ { "ir", 1.0f }, { "predelay", 40.0f }, { "dry", 0.0f } });
    const auto atEngineRate = hear (*reverb, test::engineRate);
    EXPECT_NEAR (atEngineRate.onsetMs, 40.0, 1.0);
    EXPECT_GT (atEngineRate.endMs, 200.0);

    // Goes up to 48,000 Hz and then back, so both directions of a rate change are covered on the
    // same instance.
    for (const auto rate : { 48000.0, test::engineRate })
    {
        SCOPED_TRACE (rate);

        // Re-prepared in the middle of a tail: what follows never rises above the tail.
        auto ringing = impulse (4096);
        test::renderInBlocks (*reverb, ringing, 512);
        reverb->prepare (rate, 512);
        // This second of silence also empties the reverb before hear() measures it: response 1
        // lasts 33,582 / 44,100 = 0.76 s, or about 0.8 s with the 40 ms predelay.
        juce::AudioBuffer<float> after (2, static_cast<int> (rate));
        after.clear();
        test::renderInBlocks (*reverb, after, 512);
        EXPECT_TRUE (test::allFinite (after));
        EXPECT_LE (test::peak (after, 0), test::peak (ringing, 0));
        EXPECT_LE (test::peak (after, 1), test::peak (ringing, 1));

        const auto sound = hear (*reverb, rate);
        EXPECT_NEAR (sound.onsetMs, atEngineRate.onsetMs, 1.0);
        EXPECT_NEAR (sound.endMs, atEngineRate.endMs, atEngineRate.endMs * 0.1);
        // A factor of two either way allows for resampling differences but catches a response
        // whose gain was not adapted to the new rate.
        EXPECT_LT (sound.peak, atEngineRate.peak * 2.0f);
        EXPECT_GT (sound.peak, atEngineRate.peak * 0.5f);
    }
}

TEST (Reverb, ALiveSwitchCrossfadesToTheNewResponse)
{
    auto reverb = preparedReverb ({ { "ir", 0.0f }, { "dry", 0.0f } });
    const auto sine = test::makeSine (100.0, test::engineRate, 512 * 400, 0.5f);

    // A steady low tone, then the switch; the loader builds the new response meanwhile.
    float steadyPeak = 0.0f, largestStep = 0.0f, last = 0.0f;
    for (int blockIndex = 0; blockIndex < 400; ++blockIndex)
    {
        if (blockIndex == 100)
            reverb->setParam ("ir", 6.0f);
        // Blocks render far faster than real time here, so these pauses, about 0.4 s in total,
        // give the loader time to finish while the tone is still running.
        if (blockIndex > 100 && blockIndex < 300)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        juce::AudioBuffer<float> block (2, 512);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, sine.data() + blockIndex * 512, 512);
        reverb->process (block, 512, nullptr, nullptr);

        for (int i = 0; i < 512; ++i)
        {
            const auto y = block.getSample (0, i);
            // The first 41 blocks, about 0.8 s, are left out: the tone is still building up
            // through a response of 0.35 s. Steps are followed to the end, across the switch.
            if (blockIndex > 40)
                largestStep = std::fmax (largestStep, std::fabs (y - last));
            // The reference level comes from the blocks before the switch, from the old response
            // alone.
            if (blockIndex > 40 && blockIndex < 100)
                steadyPeak = std::fmax (steadyPeak, std::fabs (y));
            // Kept up to date in the skipped blocks too, so the first step measured is taken from
            // its real neighbour and not from zero.
            last = y;
        }
    }

    // A 100 Hz tone moves by at most 2 pi 100 / 26,040 of its peak per sample; a cut from one
    // response to the other would jump by a good part of the peak.
    ASSERT_GT (steadyPeak, 0.05f);
    // 2 pi 100 / 26,040 is about 0.024, so the limit of 0.1 leaves about four times the tone's own
    // step for a new response that is louder.
    EXPECT_LT (largestStep, steadyPeak * 0.1f);
}
