/*
 * Checks the built-in sounds from two sides: how a sample id becomes a display name, and whether
 * each embedded WAV has the format, length, level and rough pitch its table entry calls for.
 */
#include "engine/StockKit.h"
#include "state/Identifiers.h"
#include "support/SignalAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace tulo;

TEST (StockKit, DisplayNamesFollowTheTableAndTheFileName)
{
    // Suffixes after `#` do not affect the name. A file the table does not know is named by its
    // text up to the first dot, so "Zap.take2.wav" gives "Zap". Any prefix other than a lower-case
    // "stock:" gives an empty name.
    const struct
    {
        const char* id;
        const char* name;
    } cases[] = {
        { "stock:Kick1.wav#rev", "Kick #1" },
        { "stock:Kick1.wav", "Kick #1" },
        { "stock:BPFx.wav#norm#rev", "Fx 2" },
        { "stock:Zap.wav", "Zap" },
        { "stock:Zap.take2.wav", "Zap" },
        { "stock:NoDot", "NoDot" },
        { "pad:3", "" },
        { "file:/x/Kick1.wav", "" },
        { "Stock:Kick1.wav", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stockKit::displayNameFor (c.id), c.name) << c.id;

    EXPECT_TRUE (stockKit::isStockId ("stock:x"));
    EXPECT_EQ (stockKit::makeStockId ("Hat1.wav"), "stock:Hat1.wav");

    juce::ValueTree pad (ids::pad);
    pad.setProperty (ids::sampleSource, "file:/samples/kick.wav", nullptr);
    // The source is a plain file, so the name comes from the sample id.
    pad.setProperty (ids::sampleId, "stock:Snare2.wav", nullptr);
    EXPECT_EQ (stockKit::displayNameForPad (pad), "Snare #2");
    // Once the source is a stock id it takes precedence, although the sample id still names the
    // snare.
    pad.setProperty (ids::sampleSource, "stock:CatHat.wav", nullptr);
    EXPECT_EQ (stockKit::displayNameForPad (pad), "Hat #3");
}

TEST (StockKit, EveryEntryIsA16BitStereoWavAtItsRateThatSoundsAsNamed)
{
    const auto& entries = stockKit::entries();
    // Stops the test on a wrong count, since the lines below index up to entry 31.
    ASSERT_EQ (entries.size(), 32u);
    EXPECT_STREQ (entries[0].fileName, "GhostKick1.wav");
    EXPECT_STREQ (entries[31].displayName, "Fx 2");

    juce::WavAudioFormat wav;
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.fileName);
        ASSERT_NE (entry.data, nullptr);
        // The stream reads the embedded bytes in place (`false` means no copy), and the final
        // `true` has the stream deleted if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (entry.data, entry.size, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->sampleRate, entry.sampleRate);
        // An assertion, because the last sample is read below and needs a sound that is not empty.
        ASSERT_GT (reader->lengthInSamples, entry.sampleRate * 0.1);
        EXPECT_LT (reader->lengthInSamples, entry.sampleRate * 6.0);

        juce::AudioBuffer<float> sound (2, (int) reader->lengthInSamples);
        ASSERT_TRUE (reader->read (&sound, 0, sound.getNumSamples(), 0, true, true));
        // Takes the louder channel, so one side may be quieter.
        EXPECT_NEAR (juce::jmax (test::peak (sound, 0), test::peak (sound, 1)), 0.89f, 0.01f) << "every sound at the same peak, none clipped";
        EXPECT_LT (std::abs (sound.getSample (0, sound.getNumSamples() - 1)), 0.01f) << "no sound ends on a step";

        const juce::String name (entry.fileName);
        // Looks at no more than the first 8192 samples of the left channel, and at fewer when the
        // sound is shorter.
        const auto span = juce::jmin (8192, sound.getNumSamples());
        const auto frequency = test::dominantFrequency (sound.getReadPointer (0), span, entry.sampleRate);
        // Sounds named neither kick, bass nor hat get no pitch check.
        if (name.containsIgnoreCase ("kick") || name.containsIgnoreCase ("bass"))
        {
            EXPECT_LT (frequency, 200.0) << "low";
        }
        if (name.containsIgnoreCase ("hat"))
        {
            EXPECT_GT (frequency, 3000.0) << "bright";
        }
    }
}
