/*
 * Checks how one pad and its audio become a disk sound: 12-bit words, region, stereo sum,
 * resampling to 26,040 Hz, the length limit, level, channel, tuning, loop and name. Most tests
 * build a fixture of repeatable noise, set properties on its pad node and convert it through the
 * fixture. The result carries the sound, the skipped and tooLong flags, and counts of what had to
 * be changed or dropped on the way. A pad too small to keep and a pad too long to fit are separate
 * outcomes, so the tests check both flags.
 */
#include "diskimage/Sp12SoundConversion.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

namespace tulo::sp1200
{
namespace
{
    /** One pad and its entry: `frames` of noise (or of `level`) at `rate`. */
    struct ConversionFixture
    {
        juce::ValueTree pad { ids::pad };
        project::PadAudioRecord entry;

        explicit ConversionFixture (int frames, double rate = 26040.0, int channels = 1)
        {
            entry.audio = std::make_unique<juce::AudioBuffer<float>> (channels, frames);
            // The fixed seed gives two mono fixtures of equal length the same noise, so whole
            // sample vectors from separate fixtures can be compared. Values stay between -0.8 and
            // 0.8, clear of the clamp at full scale.
            juce::Random random (7);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < frames; ++i)
                    entry.audio->setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
            entry.engineRate = rate;
        }

        // Slot 24 shows in the result when the pad has no usable name: the sound is then called
        // A1.
        Sp12SoundConversion convert() const { return convertPadToSp12Sound (pad, entry, 24); }
    };
} // namespace

TEST (Sp12SoundConversionTest, SamplesBecomeTwelveBitOffsetWords)
{
    // The sample sits in the upper 12 bits around a midpoint of 0x8000, with the low four bits
    // clear. One step is 1/2048, so 0.00002 is far below half a step and lands on the midpoint.
    // Full scale would need 0x10000, so 1.0 and anything louder stop at 0xFFF0. NaN becomes
    // silence.
    const std::pair<float, std::uint16_t> cases[] = {
        { 1.0f, 0xFFF0 },
        { 0.0f, 0x8000 },
        { -1.0f, 0x0000 },
        { std::nanf (""), 0x8000 },
        { 0.00002f, 0x8000 },
        { 5.0f, 0xFFF0 },
    };
    for (const auto& [sample, word] : cases)
        EXPECT_EQ (sampleToDiskWord (sample), word) << sample;
}

TEST (Sp12SoundConversionTest, RegionIsOrderedAndTinyRegionsAreSkipped)
{
    ConversionFixture f (1000);
    // With start after end the two points trade places, so 0.6 and 0.4 must give the same words as
    // 0.4 and 0.6: frames 400 to 600, 200 words, the first taken from frame 400.
    f.pad.setProperty (ids::startPoint, 0.6, nullptr);
    f.pad.setProperty (ids::endPoint, 0.4, nullptr);
    const auto swapped = f.convert();
    f.pad.setProperty (ids::startPoint, 0.4, nullptr);
    f.pad.setProperty (ids::endPoint, 0.6, nullptr);
    const auto ordered = f.convert();
    ASSERT_FALSE (ordered.skipped);
    EXPECT_EQ (ordered.sound.sampleCount(), 200);
    EXPECT_EQ (*swapped.sound.samples, *ordered.sound.samples);
    EXPECT_EQ ((*ordered.sound.samples)[0], sampleToDiskWord (f.entry.audio->getSample (0, 400)));

    // Four frames is the shortest region kept; three are skipped and counted.
    for (const auto& [frames, skipped] : { std::pair { 3, true }, std::pair { 4, false } })
    {
        const auto conversion = ConversionFixture (frames).convert();
        EXPECT_EQ (conversion.skipped, skipped) << frames;
        EXPECT_EQ (conversion.counts.tinyPadsSkipped, skipped ? 1 : 0) << frames;
    }
    // An entry with no audio assigned is skipped as well.
    project::PadAudioRecord empty;
    EXPECT_TRUE (convertPadToSp12Sound (juce::ValueTree (ids::pad), empty, 0).skipped);
}

TEST (Sp12SoundConversionTest, InvertedStereoSumsToSilenceAndIsCounted)
{
    ConversionFixture f (500, 26040.0, 2);
    // The right channel is the exact negative of the left, so each summed frame is zero and comes
    // out as the midpoint word. The pad counts both as summed and as cancelling.
    for (int i = 0; i < 500; ++i)
        f.entry.audio->setSample (1, i, -f.entry.audio->getSample (0, i));
    const auto conversion = f.convert();
    EXPECT_EQ (conversion.counts.stereoSummed, 1);
    EXPECT_EQ (conversion.counts.stereoCancels, 1);
    for (const auto word : *conversion.sound.samples)
        ASSERT_EQ (word, 0x8000);
}

TEST (Sp12SoundConversionTest, RatesWithinHalfAHertzAreNotResampled)
{
    const auto direct = ConversionFixture (1000).convert();
    struct Case
    {
        double rate;
        int frames;
        bool same;
    };
    // A rate of 0 or one within 0.5 Hz of 26,040 copies the frames unchanged. Beyond that the
    // length is rounded up: at 26,039.4 Hz, 1,000 frames become 1000.02 and so 1,001. At 26,040.6
    // Hz they become 999.98 and so 1,000 again, which is why the contents are compared too.
    const Case cases[] = {
        { 0.0, 1000, true },
        { 26040.4, 1000, true },
        { 26040.6, 1000, false },
        { 26039.4, 1001, false },
        { 52080.0, 500, false },
    };
    for (const auto& c : cases)
    {
        const auto conversion = ConversionFixture (1000, c.rate).convert();
        ASSERT_FALSE (conversion.skipped) << c.rate;
        EXPECT_EQ (conversion.sound.sampleCount(), c.frames) << c.rate;
        EXPECT_EQ (*conversion.sound.samples == *direct.sound.samples, c.same) << c.rate;
    }

    ConversionFixture pitchedUp (1000);
    // Twelve semitones up double the playback ratio, halving 1,000 frames to 500.
    pitchedUp.pad.setProperty (ids::turntableCleanPitch, 12.0, nullptr);
    EXPECT_EQ (pitchedUp.convert().sound.sampleCount(), 500);
}

TEST (Sp12SoundConversionTest, OneSegmentIsTheLongestSound)
{
    EXPECT_FALSE (ConversionFixture (65534).convert().tooLong);
    const auto over = ConversionFixture (65535).convert();
    EXPECT_TRUE (over.tooLong);
    EXPECT_FALSE (over.skipped);
    EXPECT_EQ (over.sound.samples, nullptr); // refused by the kit fit, so never converted
}

TEST (Sp12SoundConversionTest, FarDownPitchedPadIsTooLongWithoutBeingRendered)
{
    // Resampled, this would be 1,024 times a minute of audio; it must be refused up front.
    ConversionFixture f (26040 * 60);
    f.pad.setProperty (ids::turntableCleanPitch, -120.0, nullptr);
    const auto conversion = f.convert();
    EXPECT_TRUE (conversion.tooLong);
    EXPECT_FALSE (conversion.skipped);
    EXPECT_EQ (conversion.sound.samples, nullptr);
}

TEST (Sp12SoundConversionTest, LevelChannelAndTuningTakeTheDisksSteps)
{
    struct Case
    {
        double volume;
        int channelAssignment;
        double pitch;
        int decayTime;
        int level, channel, tuneDecay;
        bool decayMode;
        Sp12ConversionCounts counts;
    };
    // Builds the expected counts with a single field set to 1, picked by member pointer.
    const auto counted = [] (auto member)
    {
        Sp12ConversionCounts c;
        c.*member = 1;
        return c;
    };
    // A higher level code is quieter: volume 0 gives 15 and full volume 0. Channels 1 to 8 are
    // stored as 0 to 7, and values outside are clamped and counted. Tuning and decay share one
    // code. Unpitched with decay 20 stores 20 in decay mode; pitch 3 takes the code as 16 + 3 = 19
    // and the decay is dropped. Pitch 2.4 rounds to 2, giving 18.
    const Case cases[] = {
        { 0.0, 1, 0.0, 31, 15, 0, 16, false, counted (&Sp12ConversionCounts::levelProvisional) },
        { 0.5, 1, 0.0, 31, 2, 0, 16, false, {} },
        { 2.0, 9, 0.0, 31, 0, 7, 16, false, counted (&Sp12ConversionCounts::channelsClamped) },
        { 1.0, 0, 0.0, 31, 0, 0, 16, false, counted (&Sp12ConversionCounts::channelsClamped) },
        { 1.0, 3, 3.0, 20, 0, 2, 19, false, counted (&Sp12ConversionCounts::decayDropped) },
        { 1.0, 1, 0.0, 20, 0, 0, 20, true, {} },
        { 1.0, 1, 2.4, 31, 0, 0, 18, false, counted (&Sp12ConversionCounts::centsRounded) },
    };
    for (const auto& c : cases)
    {
        ConversionFixture f (100);
        f.pad.setProperty (ids::volume, c.volume, nullptr);
        f.pad.setProperty (ids::channelAssignment, c.channelAssignment, nullptr);
        f.pad.setProperty (ids::pitch, c.pitch, nullptr);
        f.pad.setProperty (ids::decayTime, c.decayTime, nullptr);
        const auto conversion = f.convert();
        const auto& s = conversion.sound;
        EXPECT_EQ (s.levelCode, c.level) << c.volume;
        EXPECT_EQ (s.channel, c.channel) << c.channelAssignment;
        EXPECT_EQ (s.tuneDecayCode, c.tuneDecay) << c.pitch;
        EXPECT_EQ (s.decayMode, c.decayMode) << c.pitch;
        // All four counts are compared in each case, so a count raised by an unrelated setting
        // fails too.
        EXPECT_EQ (conversion.counts.levelProvisional, c.counts.levelProvisional);
        EXPECT_EQ (conversion.counts.channelsClamped, c.counts.channelsClamped);
        EXPECT_EQ (conversion.counts.decayDropped, c.counts.decayDropped);
        EXPECT_EQ (conversion.counts.centsRounded, c.counts.centsRounded);
    }
}

TEST (Sp12SoundConversionTest, LoopStartsInsideTheRegionAndRunsToTheEnd)
{
    struct Case
    {
        double loopPoint;
        double pitch;
        bool looped;
        int start, end;
    };
    // Region 200..800 of 1,000 frames.
    const Case cases[] = {
        { 0.0005, 0.0, true, 0, 600 }, // before 0.75 frames: the first word
        { 0.1, 0.0, true, 0, 600 }, // before the region: its start
        { 0.5, 0.0, true, 300, 600 },
        { 0.9, 0.0, true, 599, 600 }, // after the region: its last frame
        { 0.5, 12.0, true, 150, 300 }, // scaled with the resampling
        { 0.9, 12.0, false, 0, 0 }, // the last frame scales to the end
    };
    for (const auto& c : cases)
    {
        ConversionFixture f (1000);
        // The 0.0005 case needs a region that starts at frame 0, as its loop point lies half a
        // frame in. Ending at 0.6 keeps the region 600 frames long.
        f.pad.setProperty (ids::startPoint, c.loopPoint == 0.0005 ? 0.0 : 0.2, nullptr);
        f.pad.setProperty (ids::endPoint, c.loopPoint == 0.0005 ? 0.6 : 0.8, nullptr);
        f.pad.setProperty (ids::loopPoint, c.loopPoint, nullptr);
        f.pad.setProperty (ids::turntableCleanPitch, c.pitch, nullptr);
        const auto conversion = f.convert();
        EXPECT_EQ (conversion.sound.hasLoop, c.looped) << c.loopPoint;
        EXPECT_EQ (conversion.counts.loopsDropped, c.looped ? 0 : 1) << c.loopPoint;
        if (c.looped)
        {
            EXPECT_EQ (conversion.sound.loopStart, c.start) << c.loopPoint;
            EXPECT_EQ (conversion.sound.loopEnd, c.end) << c.loopPoint;
        }
    }
}

TEST (Sp12SoundConversionTest, NamesArePrintableSixCharactersOrTheSlotLabel)
{
    ConversionFixture f (100);
    // Leading spaces go before the cut to six characters.
    f.pad.setProperty (ids::padName, "  kick drum!", nullptr);
    EXPECT_EQ (sp12SoundName (f.pad, f.entry, 24), "kick d");

    f.pad.removeProperty (ids::padName, nullptr);
    // Without a pad name the source file name is used. Its first six characters are "Snare" and a
    // space, and the trailing space is trimmed.
    f.entry.source = "Snare 01.wav";
    EXPECT_EQ (sp12SoundName (f.pad, f.entry, 24), "Snare");

    f.entry.source = {};
    // Neither letter is printable ASCII, so nothing of the name survives, and with the source
    // empty the slot label steps in.
    f.pad.setProperty (ids::padName, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa8")), nullptr);
    EXPECT_EQ (sp12SoundName (f.pad, f.entry, 24), "A1");
    EXPECT_EQ (sp12SoundName (f.pad, f.entry, 7), "D8");
    EXPECT_EQ (f.convert().sound.name, "A1");
}
} // namespace tulo::sp1200
