/*
 * Checks how a file becomes the source of file sampling: the asynchronous start, its single
 * report, and the swap with the source already installed. A fake capture stands in for the
 * recorder and notes how it was prepared, so no audio has to be recorded. The tests start a load,
 * pump messages until its outcome is in, then look at the source the engine is playing. A load
 * that fails or is cancelled must leave the earlier source in place. The last test holds a
 * pretended block open through the render counters to show what the swap waits for.
 */
#include "EngineTestSupport.h"
#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
// Keeps the values of the latest prepare() and counts the calls, so a test can tell both what the
// capture was told and how often an install reached it.
struct FakeCapture : ISamplingCapture
{
    void prepare (double sampleRate, int numChannels) override
    {
        ++prepares;
        rate = sampleRate;
        channels = numChannels;
    }

    void process (const float* const*, int, int, juce::AudioBuffer<float>&) noexcept override { ++blocks; }

    int prepares = 0;
    std::atomic<int> blocks { 0 };
    double rate = 0.0;
    int channels = 0;
};

/** What one file-sampling start reported. */
struct Outcome
{
    std::function<void (bool, juce::String)> callback()
    {
        // The lambda holds this object's address, so an Outcome must neither move nor go away
        // before its callback has run.
        return [this] (bool ok, juce::String message)
        {
            ++calls;
            success = ok;
            text = message;
        };
    }

    bool wait (int timeoutMs = 10000)
    {
        // Returns at once if the report is already in, so two outcomes can be awaited one after
        // the other in either order.
        return pumpUntil ([this]
                          { return calls > 0; },
                          timeoutMs);
    }

    int calls = 0;
    bool success = false;
    juce::String text;
};

/** The block render's counters, which the feed's reads happen between. */
RenderCounters& countersOf (AudioEngine& engine) { return const_cast<RenderCounters&> (engine.getRenderCounters()); }

struct FileSamplingFixture : EngineFixture
{
    FileSamplingFixture()
    {
        // Two lengths that can be told apart at speed 1: the stereo file has 26040 samples, the
        // mono one 13020.
        second = media.file ("second.wav");
        writeAudioFile (second, makeSineBuffer (2, static_cast<int> (engineTestRate), engineTestRate, 400.0, 0.5f), engineTestRate);
        mono = media.file ("mono.wav");
        writeAudioFile (mono, makeSineBuffer (1, static_cast<int> (engineTestRate / 2), engineTestRate, 400.0, 0.5f), engineTestRate);
        // Set before any start, so that every install prepares this fake and its count begins at
        // zero.
        engine.setSamplingCapture (&capture);
        engine.setFileSamplingActive (true);
    }

    Outcome start (const juce::File& file, double speed = 1.0)
    {
        Outcome outcome;
        engine.startFileSamplingFromFileAsync (file, outcome.callback(), speed);
        EXPECT_EQ (outcome.calls, 0) << "never before the call returns";
        // Waits before returning, because the callback writes into the local outcome.
        outcome.wait();
        return outcome;
    }

    int sourceLength() const
    {
        // The getter is not const, hence the cast. -1 means that no source is installed, which
        // keeps it apart from a source of length 0.
        const auto* source = const_cast<AudioEngine&> (engine).getFileSamplingPlaying();
        return source != nullptr ? source->getNumSamples() : -1;
    }

    MediaFolder media;
    juce::File second, mono;
    FakeCapture capture;
};
} // namespace

TEST (AudioEngineFileSampling, MissingFilesAndFoldersAreNotFoundLater)
{
    FileSamplingFixture f;
    // A path with nothing there, a folder and an empty File give the same answer, and it comes
    // through the callback like any other.
    for (const auto& file : { f.media.file ("missing.wav"), f.media.folder, juce::File() })
    {
        const auto outcome = f.start (file);
        EXPECT_FALSE (outcome.success);
        EXPECT_EQ (outcome.text, "File not found");
    }
    EXPECT_EQ (f.sourceLength(), -1);
}

TEST (AudioEngineFileSampling, TheSpeedSetsLengthAndPitchWithinItsRange)
{
    FileSamplingFixture f;
    // Length is 26040 / speed with the speed held to 0.25 to 4: 0.1 counts as 0.25 and gives
    // 104160, 9 counts as 4 and gives 6510. The last two rows are the limits themselves.
    const std::vector<std::pair<double, int>> cases {
        { 1.0, 26040 },
        { 2.0, 13020 },
        { 0.1, 104160 },
        { 9.0, 6510 },
        { 0.25, 104160 },
        { 4.0, 6510 },
    };
    for (const auto& [speed, expected] : cases)
    {
        SCOPED_TRACE (speed);
        const auto outcome = f.start (f.second, speed);
        ASSERT_TRUE (outcome.success) << outcome.text;
        EXPECT_TRUE (outcome.text.isEmpty());
        EXPECT_EQ (f.sourceLength(), expected);

        const auto* source = f.engine.getFileSamplingPlaying();
        const auto heard = dominantFrequency (source->getReadPointer (0), source->getNumSamples(), engineTestRate);
        // The pitch follows the limited speed, so 0.1 is heard at 100 Hz and 9 at 1600 Hz.
        EXPECT_NEAR (heard, 400.0 * juce::jlimit (0.25, 4.0, speed), 3.0) << "faster plays higher";
    }
    EXPECT_EQ (f.capture.rate, engineTestRate);
    EXPECT_EQ (f.capture.channels, 2);
    // One prepare for each successful install, even when the rate and channel count have not
    // changed.
    EXPECT_EQ (f.capture.prepares, (int) cases.size());
}

TEST (AudioEngineFileSampling, AtTheEngineRateAndSpeedOneTheSourceIsAnExactCopy)
{
    FileSamplingFixture f;
    const auto outcome = f.start (f.mono);
    ASSERT_TRUE (outcome.success) << outcome.text;

    // The reference is decoded from the file, not taken from the generated tone, because writing
    // the WAV may round the samples.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f.mono));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> decoded (1, (int) reader->lengthInSamples);
    reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, false);

    const auto* source = f.engine.getFileSamplingPlaying();
    ASSERT_EQ (source->getNumChannels(), 1);
    ASSERT_EQ (source->getNumSamples(), decoded.getNumSamples());
    // Exact equality holds only if no resampling, gain or dither touches the audio at this rate
    // and speed.
    for (int i = 0; i < decoded.getNumSamples(); ++i)
        ASSERT_EQ (source->getSample (0, i), decoded.getSample (0, i)) << i;
    EXPECT_EQ (f.capture.channels, 1);
}

TEST (AudioEngineFileSampling, ANewerStartOrADisarmCancels)
{
    FileSamplingFixture f;
    Outcome first, second;
    f.engine.startFileSamplingFromFileAsync (f.second, first.callback(), 2.0);
    // Begun before the first start could report. The older one is dropped, yet its caller still
    // gets an answer, so nobody is left waiting.
    f.engine.startFileSamplingFromFileAsync (f.mono, second.callback());
    ASSERT_TRUE (first.wait() && second.wait());
    EXPECT_FALSE (first.success);
    EXPECT_EQ (first.text, "Cancelled");
    EXPECT_TRUE (second.success);
    EXPECT_EQ (f.sourceLength(), 13020);

    Outcome disarmed;
    f.engine.startFileSamplingFromFileAsync (f.second, disarmed.callback());
    // Disarming cancels the pending load but does not unload what is already installed.
    f.engine.setFileSamplingActive (false);
    ASSERT_TRUE (disarmed.wait());
    EXPECT_FALSE (disarmed.success);
    EXPECT_EQ (disarmed.text, "Cancelled");
    EXPECT_EQ (f.sourceLength(), 13020) << "the installed source stays";
}

TEST (AudioEngineFileSampling, FailuresLeaveTheInstalledSource)
{
    FileSamplingFixture f;
    ASSERT_TRUE (f.start (f.mono).success);
    const auto junk = f.media.file ("junk.wav");
    // The extension promises a WAV and the content is plain text, so the failure comes from
    // decoding and not from a missing file.
    junk.replaceWithText ("no sound in here");

    const auto outcome = f.start (junk);
    EXPECT_FALSE (outcome.success);
    EXPECT_EQ (outcome.text, "Could not read audio file: junk.wav (Format not recognised.)");
    EXPECT_EQ (f.sourceLength(), 13020);
}

TEST (AudioEngineFileSampling, AnUnpreparedEngineHasNothingToPlayItAt)
{
    // Built by hand without a prepare call, unlike the fixture's use elsewhere. The pads refer to
    // the project and the engine to the pads, so this order also destroys the engine first.
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    AudioEngine engine { pads };
    engine.setFileSamplingActive (true);
    MediaFolder media;
    const auto file = media.file ("a.wav");
    // A good file, so the refusal must come from the state of the engine.
    ASSERT_TRUE (writeAudioFile (file, toneBuffer (400.0, 0.2), engineTestRate));

    Outcome outcome;
    engine.startFileSamplingFromFileAsync (file, outcome.callback());
    ASSERT_TRUE (outcome.wait());
    EXPECT_FALSE (outcome.success);
    EXPECT_EQ (outcome.text, "Empty or unsupported file");
}

TEST (AudioEngineFileSampling, TheSwapWaitsForTheBlockThatMayStillReadTheOldSource)
{
    FileSamplingFixture f;
    ASSERT_TRUE (f.start (f.mono).success);
    const auto* old = f.engine.getFileSamplingPlaying();
    ASSERT_NE (old, nullptr);

    // A block is under way: it may hold the old source.
    auto& counters = countersOf (f.engine);
    // Pretends that a block has started and not finished, without needing a second thread.
    counters.rendersStarted.fetch_add (1);

    Outcome outcome;
    f.engine.startFileSamplingFromFileAsync (f.second, outcome.callback());
    // The old source is unpublished first, so a later block cannot pick it up, and only then does
    // the engine wait for the running one.
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.engine.getFileSamplingPlaying() == nullptr; }));
    pumpFor (200);
    EXPECT_EQ (outcome.calls, 0) << "the install does not finish under a running block";
    EXPECT_EQ (f.capture.prepares, 1) << "nor does it prepare the capture";
    EXPECT_EQ (old->getNumSamples(), 13020) << "the old source is still whole";

    // Ends the pretended block, which lets the install go on. From here the old pointer must not
    // be used, as its buffer may be gone.
    counters.rendersFinished.fetch_add (1);
    ASSERT_TRUE (outcome.wait());
    EXPECT_TRUE (outcome.success);
    EXPECT_EQ (f.sourceLength(), 26040);
    EXPECT_EQ (f.capture.prepares, 2);
}
