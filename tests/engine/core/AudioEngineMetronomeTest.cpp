/*
 * Checks the engine's metronome by rendering whole blocks without an audio device and measuring
 * the result: where clicks begin, their pitch, their peak and how many there are. ClickFixture
 * sets a known sound and gain, each test then picks a mode and asks for a count-in, a preview or a
 * running transport, and the shared onset and frequency helpers read the buffer. The later tests
 * look at the sounds themselves, from synthesis and the embedded click to importing a file and
 * replacing a sound while a voice still uses it. Sample counts assume the test rate of 26040 Hz,
 * so a beat at 120 BPM is 13020 samples.
 */
#include "BlockRenderSupport.h"

#include "ResourceTable.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

/** An engine clicking a 1 kHz sine at gain 0.5, output stage off so levels read plainly. */
struct ClickFixture : BlockRenderFixture
{
    // The base fixture is built first, so the engine exists when these settings are made. Tests
    // that need another sound or gain override them after construction.
    ClickFixture()
    {
        engine.setOutputStageEnabled (false);
        engine.setMetronomeSound ("sine");
        engine.setMetronomeGain (0.5f);
    }
};

// The window starts at the onset and is 256 samples, just under 10 ms at 26040 Hz, so it stays
// inside one click. The caller must have rendered at least that many samples past the onset.
double clickFrequency (const juce::AudioBuffer<float>& out, int onset)
{
    return dominantFrequency (out.getReadPointer (0) + onset, 256, engineTestRate);
}

// The folder member is initialised before the constructor body runs, although it is declared below
// it, so createDirectory() already sees the full path. The random suffix keeps runs that overlap
// from sharing, and deleting, each other's files.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-metronome-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};
} // namespace

TEST (AudioEngineMetronome, ArmedRecordingWithTheTransportStoppedNeitherClicksNorCountsIn)
{
    ClickFixture f;
    f.engine.setMetronomeMode (1);
    f.engine.setRecordArmed (true);
    f.engine.requestCountIn();
    // The transport is never started here. 30000 samples span more than two beats of 13020, so a
    // click on the beat grid would show up in this buffer.
    EXPECT_TRUE (isSilent (f.renderBlocks (30000)));
    EXPECT_FALSE (f.engine.getMetronome().isCountingIn());
}

// Renders the count-in twice at different gains, because level ratios between two renders cancel
// the peak of the click's own waveform.
TEST (AudioEngineMetronome, ACountInPlaysFourClicksHalfASecondApartTheFirstAccented)
{
    const auto countIn = [] (float gain)
    {
        ClickFixture f;
        f.engine.setMetronomeMode (2);
        f.engine.setMetronomeGain (gain);
        f.engine.requestCountIn();
        // Four beats end at 4 × 13020 = 52080 samples. Rendering to 60000 leaves room for a fifth
        // click, so finding exactly four shows that the count-in stops by itself.
        return f.renderBlocks (60000);
    };

    const auto out = countIn (0.5f);
    const auto found = onsets (out, 0);
    ASSERT_EQ (found.size(), 4u);
    EXPECT_LE (found[0], 6);
    // Starts at the second gap. The first is measured from the accent, whose onset is detected
    // slightly earlier relative to its beat, and gets the wider tolerance below.
    for (size_t i = 2; i < found.size(); ++i)
        EXPECT_NEAR (found[i] - found[i - 1], 13020, 1);
    EXPECT_NEAR (found[1] - found[0], 13020, 6); // the accent's faster start shows a little later

    // The accent is told from a plain click by pitch as well as level: it sounds an octave up,
    // 2000 Hz against 1000 Hz.
    EXPECT_NEAR (clickFrequency (out, found[0]), 2000.0, 60.0);
    EXPECT_NEAR (clickFrequency (out, found[1]), 1000.0, 30.0);

    // Levels: 0.5 × 1.15 for the accent, against a loud count-in whose accent stops at 1.
    const auto loud = countIn (0.9f);
    const auto loudFound = onsets (loud, 0);
    ASSERT_EQ (loudFound.size(), 4u);
    // 0.9 × 1.15 would be 1.035, which is held at 1, while 0.5 × 1.15 = 0.575 is below the limit.
    // The ratio is therefore 0.575 / 1, not 0.5 / 0.9 as for the unaccented clicks on the next
    // line.
    EXPECT_NEAR (peak (out, 0, found[0], 800) / peak (loud, 0, loudFound[0], 800), 0.575f, 0.01f);
    EXPECT_NEAR (peak (out, 0, found[1], 800) / peak (loud, 0, loudFound[1], 800), 0.5f / 0.9f, 0.01f);
}

TEST (AudioEngineMetronome, APreviewPlaysOneClickInTheNextBlockWhateverTheMode)
{
    ClickFixture f;
    f.engine.setMetronomeMode (0);
    // Silence before the request shows that mode 0 makes no clicks of its own, so the one found
    // later comes from the preview.
    EXPECT_TRUE (isSilent (f.renderBlocks (2048)));
    f.engine.requestMetronomePreview();
    const auto out = f.renderBlocks (13020);
    const auto found = onsets (out, 0);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_LE (found[0], 6);
    EXPECT_NEAR (clickFrequency (out, found[0]), 1000.0, 30.0);
    // Taken once: the next blocks are quiet again once the click has rung out.
    EXPECT_TRUE (isSilent (f.renderBlocks (2048)));
}

// Runs each case with a fresh fixture, so no click or transport position carries over. The accents
// list gives both the number of clicks expected and which of them are high.
TEST (AudioEngineMetronome, BeatsFallOnTheGridOfTheRateAndBar)
{
    struct Case
    {
        int rate, numerator, denominator;
        int spacing; // samples at 120 BPM
        std::vector<bool> accents;
    };
    // In 6/8 the accent returns on the fourth beat as well as on the bar line, so one bar has two.
    // The last entry of each list is the first beat of the following bar, which shows that the
    // pattern wraps.
    const Case cases[] {
        { 1, 4, 4, 13020, { true, false, false, false, true } },
        { 1, 6, 8, 13020, { true, false, false, true, false, false, true } },
        { 0, 4, 4, 26040, { true, false, true } }, // half notes: beats 1 and 3
    };
    for (const auto& c : cases)
    {
        ClickFixture f;
        f.engine.setMetronomeMode (2);
        f.engine.setMetronomeRate (c.rate);
        f.play (120.0, 0.0, c.numerator, c.denominator);
        // The length reaches the last expected onset plus 2000 samples. For 4/4 at rate 1 that is
        // 4 × 13020 + 2000 = 54080: room to measure the fifth click, but well short of a sixth at
        // 65100.
        const auto out = f.renderBlocks (c.spacing * ((int) c.accents.size() - 1) + 2000);
        const auto found = onsets (out, 0);
        ASSERT_EQ (found.size(), c.accents.size()) << c.rate << " " << c.numerator;
        EXPECT_LE (found[0], 6); // a beat at the block start clicks at once (its sine starts at 0)
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_NEAR (found[i] - found[0], (int) i * c.spacing, 3) << i;
            EXPECT_NEAR (clickFrequency (out, found[i]), c.accents[i] ? 2000.0 : 1000.0, 60.0) << c.numerator << " beat " << i;
        }
    }
}

TEST (AudioEngineMetronome, SynthesisedClicksAreShortAndTheNoiseRepeats)
{
    const auto sine = tulo::Metronome::synthesise ("sine", engineTestRate);
    // 781 samples at 26040 Hz is about 30 ms.
    ASSERT_EQ (sine->buffer.getNumSamples(), 781);
    EXPECT_NEAR (dominantFrequency (sine->buffer.getReadPointer (0), 512, engineTestRate), 1000.0, 30.0);
    EXPECT_EQ (sine->buffer.getSample (0, 0), 0.0f);
    EXPECT_LE (peak (sine->buffer, 0), 0.8f);

    const auto first = tulo::Metronome::synthesise ("noise", engineTestRate);
    const auto second = tulo::Metronome::synthesise ("noise", engineTestRate);
    ASSERT_EQ (first->buffer.getNumSamples(), second->buffer.getNumSamples());
    // The noise must come out the same on each synthesis, so two separate calls are compared
    // sample by sample. ASSERT ends the test at the first difference instead of reporting
    // hundreds.
    for (int i = 0; i < first->buffer.getNumSamples(); ++i)
        ASSERT_EQ (first->buffer.getSample (0, i), second->buffer.getSample (0, i));
    EXPECT_GT (rms (first->buffer, 0), 0.05f);
}

TEST (AudioEngineMetronome, TheClassicClickIsEmbeddedInItsFormat)
{
    const auto resource = tulo::resources::find (tulo::Metronome::classicResourceName);
    ASSERT_TRUE (resource);
    EXPECT_EQ (resource.size, 5336u);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The false argument makes the stream read the resource's memory in place instead of copying
    // it, so that memory has to outlive the decode.
    const auto sound = tulo::Metronome::decodeWav (std::make_unique<juce::MemoryInputStream> (resource.data, resource.size, false), formats);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->buffer.getNumChannels(), 1);
    EXPECT_EQ (sound->buffer.getNumSamples(), 2646);
    EXPECT_EQ (sound->sampleRate, 44100.0);
    EXPECT_GT (peak (sound->buffer, 0), 0.3f);
    EXPECT_LT (std::abs (sound->buffer.getSample (0, 0)), 0.01f); // no step at the start
}

TEST (AudioEngineMetronome, ImportKeepsOneSecondAndRefusesWhatItCannotUse)
{
    // Declared before the fixture so that it is destroyed after it: the engine is gone before the
    // folder it was given is deleted.
    TempFolder temp;
    BlockRenderFixture f;
    // This subfolder has not been created, so the first successful import also shows that a
    // missing target folder is no obstacle.
    f.engine.setMetronomeFolder (temp.folder.getChildFile ("settings"));

    const auto writeTone = [&] (const char* name, double seconds)
    {
        const auto file = temp.folder.getChildFile (name);
        juce::AudioBuffer<float> tone (1, (int) (44100 * seconds));
        const auto sine = makeSine (500.0, 44100.0, tone.getNumSamples(), 0.5f);
        // A length of zero seconds gives no samples to copy, and the file is then written with a
        // header and no audio.
        if (! sine.empty())
            tone.copyFrom (0, 0, sine.data(), tone.getNumSamples());
        writeWav (file, tone, 44100.0);
        return file;
    };

    const auto empty = writeTone ("empty.wav", 0.0);
    EXPECT_FALSE (f.engine.importCustomMetronomeSound (empty));
    EXPECT_FALSE (f.engine.customMetronomeFile().exists());

    // Three seconds go in and 44100 samples come out, one second at the file's rate. The inner
    // scope closes the reader before the file is read again and the folder removed.
    ASSERT_TRUE (f.engine.importCustomMetronomeSound (writeTone ("long.wav", 3.0)));
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f.engine.customMetronomeFile()));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 44100);
        EXPECT_EQ (reader->bitsPerSample, 16u);
    }

    // An unreadable source and an unwritable target both leave the earlier file.
    const auto contents = [&]
    {
        juce::MemoryBlock block;
        f.engine.customMetronomeFile().loadFileAsData (block);
        return block;
    };
    const auto kept = contents();
    const auto garbage = temp.folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("not audio at all");
    EXPECT_FALSE (f.engine.importCustomMetronomeSound (garbage));
    EXPECT_FALSE (f.engine.importCustomMetronomeSound (temp.folder.getChildFile ("missing.wav")));
    EXPECT_EQ (contents(), kept);

    // An ordinary file stands where the parent folder would be, so "settings" cannot be created
    // beneath it. This makes the target unwritable without changing any permissions.
    const auto blocker = temp.folder.getChildFile ("blocked");
    blocker.replaceWithText ("a file where the folder should be");
    f.engine.setMetronomeFolder (blocker.getChildFile ("settings"));
    EXPECT_FALSE (f.engine.importCustomMetronomeSound (writeTone ("short.wav", 0.2)));

    // The custom sound plays what was imported.
    f.engine.setMetronomeFolder (temp.folder.getChildFile ("settings"));
    f.engine.setMetronomeSound ("custom");
    ASSERT_NE (f.engine.getMetronome().currentSound(), nullptr);
    // Still the one-second import. The refused 0.2 s file would have had 8820 samples.
    EXPECT_EQ (f.engine.getMetronome().currentSound()->buffer.getNumSamples(), 44100);
}

TEST (AudioEngineMetronome, ASoundChangeNeverFreesTheClickThatIsPlaying)
{
    ClickFixture f;
    f.engine.setMetronomeSound ("square");
    f.engine.setMetronomeMode (2);
    f.play();
    f.renderBlocks (EngineFixture::blockSize); // a click starts on the square sound

    // Two changes within the click's length; every grace time over at once.
    f.engine.setMetronomeSound ("noise");
    f.engine.setMetronomeSound ("sine");
    // A time in the future is passed in, so a retired sound can now be kept back only by a voice
    // still using it. The noise was replaced before any block was rendered, so no voice holds it
    // and it goes; the square remains.
    f.engine.collectRetired (tulo::util::highResolutionTicks() + 10000);
    EXPECT_EQ (f.engine.getMetronome().numRetired(), 1); // the square one waits for its voice

    const auto rest = f.renderBlocks (2000);
    EXPECT_TRUE (allFinite (rest));
    EXPECT_GT (peak (rest, 0, 0, 300), 0.01f); // the square click plays on
    // The 2000 samples just rendered let the square click finish, so its voice has let go and the
    // same call now frees the sound.
    f.engine.collectRetired (tulo::util::highResolutionTicks() + 10000);
    EXPECT_EQ (f.engine.getMetronome().numRetired(), 0);
}
