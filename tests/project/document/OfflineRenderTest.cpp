/*
 * Runs real offline exports on a prepared processor and reads the written WAV files back to check
 * their length, hit positions, silence, leftover files and error messages. The fixture builds a
 * short beat, a request copies the project's length and song mode at that moment, and a render
 * first prepares the processor and then runs the export. The model must therefore be edited and
 * recompiled before the request is made. A shared check then verifies that the engine, its
 * transport and the MIDI input were handed back. Further tests count allocations, check the length
 * calculation alone, or run a live audio callback beside the export.
 */
#include "project/document/OfflineRender.h"
#include "project/document/AudioCallbackThread.h"
#include "project/document/ExportTestSupport.h"

#include "engine/sequencer/SequencerScheduler.h"
#include "midi/MidiInputDrain.h"
#include "processor/ProcessorTestSupport.h"
#include "state/PadParameters.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "state/SongStepList.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace tulo::project;
using namespace tulo::test;

namespace
{
// The expected sample counts rest on this rate: four beats at 90 BPM last 4 * 60 / 90 = 2.667 s,
// and 2.667 s * 26,040 gives 69,440 samples.
constexpr double engineRate = 26040.0;
constexpr int hostBlock = 512;

// Counts how often pending input is thrown away and ignores everything else; expectGivenBack()
// compares the count with the number of renders it has checked.
struct CountingMidiDrain : tulo::MidiInputDrain
{
    void discardPendingInput() override { ++calls; }
    void removeNextBlockOfMessages (int, juce::MidiBuffer&, int) override {}
    void setSampleRate (double) override {}
    void closeAll() override {}
    int calls = 0;
};

/** A prepared processor playing a one-bar segment at 90 BPM (3,840 ticks, 69,440 engine
    samples) whose hits start a flat sample on pad 0. */
struct RenderFixture : ProcessorFixture
{
    ExportFolder folder;
    CountingMidiDrain midiDrain;

    // The default hits sit at the start and the middle of the bar: tick 1920 of 3,840 is 34,720
    // engine samples, or 1.333 s, in. A 0.2 s sample has ended long before that, so onsets() can
    // tell the two hits apart.
    explicit RenderFixture (std::initializer_list<int> hitTicks = { 0, 1920 }, double sampleSeconds = 0.2)
    {
        p().prepareToPlay (44100.0, hostBlock);
        p().setMidiInputDrain (&midiDrain);
        loadFlatSample (0, 0.5f, sampleSeconds);
        auto& segment = p().getSequencerModel().getSegment (1);
        segment.setLengthBars (1);
        for (auto tick : hitTicks)
        {
            tulo::SequencerEvent hit;
            hit.eventPad = 0;
            hit.tick = tick;
            hit.eventId = p().getSequencerModel().nextEventId++;
            segment.addEvent (hit);
        }
        p().setProjectBpm (90.0);
        // Comes last, so that the compiled playback includes the hits and the tempo set above.
        p().recompilePlayback();
    }

    /** The segment as the one step of the active song. */
    void playAsSong()
    {
        p().setSongMode (true);
        tulo::SongStep step;
        step.segmentRef = 1;
        step.stepId = 1;
        p().getSongModel().getOrCreateSong (1).insertStep (0, step);
        p().recompilePlayback();
    }

    // Describes a valid single-file export; tests turn it into a stems export by setting mode 1, a
    // master file and stems. Length and song mode are read here, so a later change to the model
    // does not reach the request.
    RenderRequest request (const juce::String& name, double rate = 44100.0)
    {
        RenderRequest r;
        r.mode = 0;
        r.outputRate = rate;
        r.bitDepth = 24;
        r.file = folder.file (name);
        r.lengthSamples = projectLengthSamples (p());
        r.songMode = p().isSongMode();
        r.blockSize = p().getPreparedBlockSize();
        r.notes.add ("a note");
        return r;
    }

    // Preparing must come before rendering. Tests that measure or thread the render make the same
    // two calls themselves.
    RenderOutcome render (const RenderRequest& r, std::function<bool()> cancel = {})
    {
        p().prepareOfflineRender();
        return renderProjectOffline (p(), r, &progress, cancel);
    }

    /** Whatever the outcome, the engine is handed back as it was before the export. */
    void expectGivenBack()
    {
        EXPECT_FALSE (p().isRenderingSuspended());
        EXPECT_FALSE (p().isSuspended());
        EXPECT_FALSE (p().isRenderLockHeld());
        EXPECT_FALSE (p().isOfflineRenderActive());
        EXPECT_FALSE (p().isExportCancelRequested());
        EXPECT_FALSE (engine().isOfflineRendering());
        EXPECT_FALSE (engine().getInternalTransport().playing.load());
        EXPECT_EQ (engine().getInternalTransport().positionQuarterNotes.load(), 0.0);
        // Pending MIDI must be discarded exactly once per render, refused and cancelled ones
        // included. The expected count is raised inside the check, so call this method once after
        // each render of a fixture.
        EXPECT_EQ (midiDrain.calls, ++expectedDrains);

        // And the audio callback renders again.
        juce::AudioBuffer<float> block (2, hostBlock);
        juce::MidiBuffer midi;
        // The sample is flat at 0.5, so four blocks of 512 frames, about 46 ms, are enough for its
        // level to pass 0.1 at the output.
        engine().triggerPad (0, 1.0f);
        float peak = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            p().processBlock (block, midi);
            peak = juce::jmax (peak, block.getMagnitude (0, 0, hostBlock));
        }
        EXPECT_GT (peak, 0.1f);
    }

    // Starts below the valid range, so a render that never reports progress cannot pass for one
    // that did.
    std::atomic<float> progress { -1.0f };
    int expectedDrains = 0;
};

/** Frames at which the signal rises out of silence. */
std::vector<int> onsets (const juce::AudioBuffer<float>& audio, float threshold = 1.0e-4f)
{
    std::vector<int> found;
    auto quiet = true;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        // Two thresholds keep one hit from counting twice: after an onset the level must fall
        // below 1e-5 before another can count. Levels 0, 0.5, 0.00005, 0.5 give one onset, at
        // frame 1, because 0.00005 does not count as quiet again.
        const auto level = std::abs (audio.getSample (0, i));
        if (quiet && level > threshold)
        {
            found.push_back (i);
            quiet = false;
        }
        else if (level < 1.0e-5f)
        {
            quiet = true;
        }
    }
    return found;
}

// Searches backwards through the first two channels, so the audio must be stereo. Returns -1 when
// no frame reaches the level or the buffer is empty.
int lastFrameAbove (const juce::AudioBuffer<float>& audio, float level)
{
    for (int i = audio.getNumSamples(); --i >= 0;)
        if (std::abs (audio.getSample (0, i)) >= level || std::abs (audio.getSample (1, i)) >= level)
            return i;
    return -1;
}

TEST (OfflineRender, ASegmentRendersExactlyOnePassAtTheFileRateWithItsHitsInPlace)
{
    struct Case
    {
        double rate;
        std::int64_t frames;
        int secondHit;
    };
    // All three cases last the same 2.667 s: 69,440 * 44,100 / 26,040 = 117,600 frames, and
    // 128,000 at 48 kHz. At the engine's own rate the count stays 69,440. The second hit lies at
    // half of each length.
    for (const auto& c : { Case { 44100.0, 117600, 58800 }, Case { 48000.0, 128000, 64000 }, Case { engineRate, 69440, 34720 } })
    {
        RenderFixture f;
        const auto r = f.request ("beat.wav", c.rate);
        ASSERT_EQ (r.lengthSamples, 69440);

        const auto outcome = f.render (r);
        ASSERT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.lengthFrames, c.frames);
        EXPECT_EQ (outcome.files, juce::Array<juce::File> { r.file });
        EXPECT_EQ (outcome.notes, r.notes);
        EXPECT_EQ (outcome.clippedSamples, 0);
        EXPECT_EQ (f.progress.load(), 1.0f);
        // A single file in the folder also shows that no temporary was left behind.
        EXPECT_EQ (f.folder.fileCount(), 1);

        const auto decoded = decodeWav (r.file);
        ASSERT_TRUE (decoded.ok);
        EXPECT_EQ (decoded.rate, c.rate);
        EXPECT_EQ (decoded.bits, 24);
        EXPECT_EQ (decoded.audio.getNumSamples(), c.frames) << c.rate;

        const auto hits = onsets (decoded.audio);
        ASSERT_EQ (hits.size(), 2u) << c.rate;
        // Two frames of tolerance allow for rounding and for the edge that rate conversion gives a
        // hit.
        EXPECT_NEAR (hits[0], 0, 2) << c.rate;
        EXPECT_NEAR (hits[1], c.secondHit, 2) << c.rate;
        f.expectGivenBack();
    }
}

TEST (OfflineRender, InSongModeTheTailRunsUntilTheOutputHasBeenSilentFor50ms)
{
    // A 4 s sound started at the segment's start outlasts its 2.67 s.
    RenderFixture f ({ 0 }, 4.0);
    // Must come before request(), which copies the song mode.
    f.playAsSong();
    auto r = f.request ("song.wav");
    ASSERT_TRUE (r.songMode);
    ASSERT_EQ (r.lengthSamples, 69440);
    const auto outcome = f.render (r);
    ASSERT_TRUE (outcome.ok) << outcome.message;

    const auto decoded = decodeWav (r.file);
    ASSERT_TRUE (decoded.ok);
    const auto frames = decoded.audio.getNumSamples();
    EXPECT_EQ (frames, outcome.lengthFrames);
    // The level is about 0.00025, or -72 dB; whatever lies below it is taken as silence here.
    const auto lastSound = lastFrameAbove (decoded.audio, std::pow (10.0f, -3.6f));

    // The sound should end near frame 176,400, give or take 882 frames (20 ms), well past the
    // 117,600 frames of the song itself.
    EXPECT_NEAR (lastSound, 4.0 * 44100.0, 0.02 * 44100.0);
    // Silence is counted in whole blocks: the block in which the sound ends does not count.
    const auto silenceEnds = lastSound + 0.05 * 44100.0;
    // 50 ms are 2,205 frames. A file that ends earlier has cut the silence short; the two extra
    // host blocks above allow for counting it in whole blocks.
    EXPECT_GE (frames, silenceEnds - 2);
    EXPECT_LE (frames, silenceEnds + 2 * hostBlock);
    f.expectGivenBack();
}

TEST (OfflineRender, ATailThatNeverFallsSilentStopsAfterTenSeconds)
{
    // 16 s outlast the song's 2.667 s plus the ten-second limit, so only that limit can end this
    // render.
    RenderFixture f ({ 0 }, 16.0);
    f.playAsSong();
    auto r = f.request ("endless.wav");
    const auto outcome = f.render (r);
    ASSERT_TRUE (outcome.ok) << outcome.message;

    // The song plus ten seconds is 12.667 s, or 558,600 frames. The render may run up to one block
    // past it.
    const auto expected = std::floor ((69440.0 + 10.0 * engineRate) * 44100.0 / engineRate);
    EXPECT_GE (outcome.lengthFrames, expected);
    EXPECT_LE (outcome.lengthFrames, expected + hostBlock + 2);
    const auto decoded = decodeWav (r.file);
    EXPECT_EQ (decoded.audio.getNumSamples(), outcome.lengthFrames);
    // The last 100 frames are still loud, which proves that the render stopped at the limit and
    // not because of silence.
    EXPECT_GT (decoded.audio.getMagnitude (0, decoded.audio.getNumSamples() - 100, 100), 0.1f);
    f.expectGivenBack();
}

TEST (OfflineRender, StemsAreAllOneLengthSilentOnesToo)
{
    RenderFixture f;
    f.loadFlatSample (5, 0.3f, 0.1); // on a pad the beat never plays
    auto r = f.request ("stems");
    r.mode = 1;
    r.masterFile = f.folder.file ("master.wav");
    // The last value selects the pad: 0 is the one the beat plays, 5 the one loaded above but
    // never hit. The group entry carries -1 instead.
    r.stems.add ({ 1, f.folder.file ("01-Group 1.wav"), -1 });
    r.stems.add ({ 0, f.folder.file ("01-A1.wav"), 0 });
    r.stems.add ({ 0, f.folder.file ("06-A6.wav"), 5 });
    const auto outcome = f.render (r);
    ASSERT_TRUE (outcome.ok) << outcome.message;
    ASSERT_EQ (outcome.files.size(), 4);
    EXPECT_EQ (outcome.files[0], r.masterFile);
    EXPECT_EQ (outcome.lengthFrames, 117600);

    std::vector<DecodedWav> files;
    for (const auto& file : outcome.files)
    {
        files.push_back (decodeWav (file));
        ASSERT_TRUE (files.back().ok) << file.getFileName();
        EXPECT_EQ (files.back().audio.getNumSamples(), 117600) << file.getFileName();
    }
    EXPECT_EQ (f.folder.fileCount(), 4);
    // The outcome lists the master first and then the stems in request order, so 1 and 2 are the
    // group and pad 0, which both carry the beat, and 3 is the silent pad.
    for (int i : { 1, 2 })
    {
        const auto hits = onsets (files[(size_t) i].audio);
        ASSERT_EQ (hits.size(), 2u) << i;
        EXPECT_NEAR (hits[0], 0, 2);
        EXPECT_NEAR (hits[1], 58800, 2);
    }
    // The comparison is exact: a stem without hits must decode to zeros, with no noise added.
    EXPECT_EQ (files[3].audio.getMagnitude (0, 117600), 0.0f);
    f.expectGivenBack();
}

TEST (OfflineRender, RequestsThatCannotRenderFailBeforeTouchingAFile)
{
    // Each case spoils one part of an otherwise valid request, so the message can be traced to
    // that part. NaN has its own case because it compares false with every number, so a test for
    // "zero or less" alone would let it through.
    struct Case
    {
        const char* what;
        std::function<void (RenderRequest&)> change;
        juce::String message;
    };
    const Case cases[] {
        { "no block size", [] (RenderRequest& r)
          { r.blockSize = 0; },
          "Audio not ready" },
        { "no length", [] (RenderRequest& r)
          { r.lengthSamples = 0; },
          "Nothing to export" },
        { "no rate", [] (RenderRequest& r)
          { r.outputRate = 0.0; },
          "Bad export format" },
        { "NaN rate", [] (RenderRequest& r)
          { r.outputRate = std::nan (""); },
          "Bad export format" },
        { "8 bits", [] (RenderRequest& r)
          { r.bitDepth = 8; },
          "Bad export format" },
        { "no file", [] (RenderRequest& r)
          { r.file = juce::File(); },
          "No file to export to" },
        { "stems without files", [] (RenderRequest& r)
          { r.mode = 1; },
          "Nothing to export" },
    };
    for (const auto& c : cases)
    {
        RenderFixture f;
        auto r = f.request ("x.wav");
        c.change (r);
        const auto outcome = f.render (r);
        EXPECT_FALSE (outcome.ok) << c.what;
        EXPECT_EQ (outcome.message, c.message) << c.what;
        EXPECT_TRUE (outcome.notes.isEmpty()) << c.what;
        EXPECT_FALSE (outcome.cancelled) << c.what;
        EXPECT_EQ (f.folder.fileCount(), 0) << c.what;
        // The processor was already prepared when the request was refused, so the refusal has to
        // undo that as well.
        f.expectGivenBack();
    }
}

TEST (OfflineRender, ACancelledStemsRenderLeavesNothingAndKeepsTheOldFiles)
{
    // Cancels once through the callback's return value and once through the processor's own
    // request, with the same result expected.
    for (const auto byFlag : { false, true })
    {
        RenderFixture f;
        auto r = f.request ("stems");
        r.mode = 1;
        r.masterFile = f.folder.file ("master.wav");
        ASSERT_TRUE (r.masterFile.replaceWithText ("old master"));
        r.stems.add ({ 1, f.folder.file ("01-Group 1.wav"), -1 });
        r.stems.add ({ 0, f.folder.file ("01-A1.wav"), 0 });

        int blocks = 0;
        auto cancel = [&]
        {
            // The count is compared for equality, so the request is made once. In the flag run the
            // callback goes on returning false, which leaves the flag as the only thing that can
            // stop the render.
            if (++blocks == 40)
            {
                if (! byFlag)
                    return true;
                f.p().requestExportCancel();
            }
            return false;
        };
        const auto outcome = f.render (r, cancel);
        EXPECT_FALSE (outcome.ok);
        EXPECT_TRUE (outcome.cancelled);
        EXPECT_EQ (outcome.message, "Export cancelled");
        EXPECT_EQ (outcome.notes, r.notes);
        EXPECT_EQ (f.folder.fileCount(), 1);
        EXPECT_EQ (r.masterFile.loadFileAsString(), "old master");
        // The progress range confirms that the cancel came after rendering had begun and before it
        // was nearly done.
        EXPECT_GT (f.progress.load(), 0.0f);
        EXPECT_LT (f.progress.load(), 0.95f);
        f.expectGivenBack();
    }
}

TEST (OfflineRender, ADiskThatFillsDuringTheRenderFailsTheWholeExport)
{
    RenderFixture f;
    auto r = f.request ("stems");
    r.mode = 1;
    r.masterFile = f.folder.file ("master.wav");
    ASSERT_TRUE (r.masterFile.replaceWithText ("old master"));
    r.stems.add ({ 1, f.folder.file ("01-Group 1.wav"), -1 });

    // Declared outside the block so that the size limit is gone before the checks below read any
    // files.
    RenderOutcome outcome;
    {
        const FileSizeLimit limit (200 * 1024); // each file needs about 700 kB
        outcome = f.render (r);
    }
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.message, "Could not write the export");
    EXPECT_TRUE (outcome.notes.isEmpty());
    EXPECT_EQ (f.folder.fileCount(), 1);
    // The old master survives because finished files replace existing ones only after everything
    // has been written.
    EXPECT_EQ (r.masterFile.loadFileAsString(), "old master");
    f.expectGivenBack();
}

TEST (OfflineRender, ACommitThatFailsTakesTheFilesCommittedBeforeItAway)
{
    RenderFixture f;
    auto r = f.request ("stems");
    r.mode = 1;
    r.masterFile = f.folder.file ("master.wav");
    const auto blocked = f.folder.file ("01-Group 1.wav");
    ASSERT_TRUE (blocked.createDirectory()); // a folder in the way: the rename over it fails
    r.stems.add ({ 1, blocked, -1 });
    r.stems.add ({ 0, f.folder.file ("01-A1.wav"), 0 });

    const auto outcome = f.render (r);
    EXPECT_FALSE (outcome.ok);
    // The master is committed before this stem, so it was already in place when the rename failed,
    // and it must be taken away again.
    EXPECT_EQ (outcome.message, "Could not replace 01-Group 1.wav");
    EXPECT_TRUE (outcome.files.isEmpty());
    EXPECT_TRUE (outcome.notes.isEmpty());
    EXPECT_FALSE (r.masterFile.exists());
    EXPECT_EQ (f.folder.fileCount(), 0);
    f.expectGivenBack();
}

TEST (OfflineRender, TheBlockLoopAllocatesTheSameForAShortAndALongRender)
{
    // An allocation inside the block loop would grow with the number of bars, while fixed setup
    // costs the same for 1 and 8 bars. Equal counts therefore rule out allocations per block.
    auto allocationsFor = [] (int bars)
    {
        RenderFixture f;
        f.p().getSequencerModel().getSegment (1).setLengthBars (bars);
        // The new length has to be compiled before request() reads the project length.
        f.p().recompilePlayback();
        auto r = f.request ("length.wav");
        r.mode = 1;
        r.masterFile = f.folder.file ("master.wav");
        r.stems.add ({ 1, f.folder.file ("01-Group 1.wav"), -1 });
        r.stems.add ({ 0, f.folder.file ("01-A1.wav"), 0 });
        f.p().prepareOfflineRender();
        // Counting starts after the preparation and is read before the checks, as both may
        // allocate on their own account.
        const AllocationCounter counter;
        const auto outcome = renderProjectOffline (f.p(), r, &f.progress, {});
        const auto allocations = counter.allocations();
        EXPECT_TRUE (outcome.ok) << outcome.message;
        EXPECT_EQ (outcome.lengthFrames, 117600 * bars);
        return allocations;
    };
    // Under 3 s and about 21 s of audio.
    EXPECT_EQ (allocationsFor (1), allocationsFor (8));
}

TEST (OfflineRender, ProjectLengthCountsEveryStepOnceAtLeastAndSkipsUnusableTempos)
{
    tulo::CompiledPlayback song;
    song.ppq = 960;
    auto step = [] (std::int64_t ticks, int repeats, double bpm)
    {
        tulo::CompiledSongStep s;
        s.lengthTicks = ticks;
        s.repeats = repeats;
        s.bpm = bpm;
        return s;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // One pass of 3,840 ticks at 90 BPM is 69,440 samples.
    song.songSteps = { step (3840, 0, 90.0), step (3840, 2, 90.0), step (3840, 1, 0.0), step (3840, 1, nan),
                       step (3840, 1, inf), step (0, 4, 90.0), step (-960, 1, 90.0) };
    // The first step's 0 repeats count as one pass and the second step adds two, so three passes
    // make 208,320 samples. Steps with a zero, NaN or infinite tempo or with no positive length
    // add nothing. The 120 BPM argument has no effect because each step has its own tempo.
    EXPECT_EQ (tulo::SequencerScheduler::playbackLength (&song, engineRate, 120.0), 3 * 69440);
    EXPECT_EQ (tulo::SequencerScheduler::playbackLength (&song, 0.0, 120.0), 0);
    EXPECT_EQ (tulo::SequencerScheduler::playbackLength (nullptr, engineRate, 120.0), 0);

    tulo::CompiledPlayback segment;
    segment.ppq = 0; // read as 1
    segment.loopLengthTicks = 3;
    // With one tick per quarter note, 3 ticks at 60 BPM last 3 s, and 3 * 26,040 = 78,120. Without
    // song steps the tempo argument applies.
    EXPECT_EQ (tulo::SequencerScheduler::playbackLength (&segment, engineRate, 60.0), 78120);
    for (const auto tempo : { 0.0, -90.0, nan, inf })
        EXPECT_EQ (tulo::SequencerScheduler::playbackLength (&segment, engineRate, tempo), 0) << tempo;
}
// An export renders on its own thread while the device keeps calling back and the message
// thread cancels some of the renders: every block that falls wholly inside a render is
// silent, and the machine sounds again afterwards.
TEST (OfflineRenderConcurrency, TheAudioCallbackStaysSilentWhileAnExportRendersAndCancels)
{
    RenderFixture f;
    // Both counters are declared before the audio thread, so they outlive the callback that writes
    // to them.
    std::atomic<int> loudInsideRender { 0 };
    std::atomic<int> loudOutside { 0 };
    AudioCallbackThread audio (f.p(),
                               [&] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool before)
                               {
                                   // Carries the state from the call before a block to the call
                                   // after it. A block counts only if both calls agree; one that
                                   // straddles the start or end of a render counts as neither
                                   // inside nor outside.
                                   static thread_local bool activeBefore = false;
                                   if (before)
                                   {
                                       // A note in every block gives the machine something to
                                       // play, so silence during a render means that the callback
                                       // was held back.
                                       midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
                                       activeBefore = f.p().isOfflineRenderActive();
                                       return;
                                   }
                                   const auto loud = buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f;
                                   if (activeBefore && f.p().isOfflineRenderActive() && loud)
                                       loudInsideRender.fetch_add (1);
                                   if (! activeBefore && ! f.p().isOfflineRenderActive() && loud)
                                       loudOutside.fetch_add (1);
                               });

    for (int round = 0; round < 6; ++round)
    {
        const auto cancelling = round % 2 == 1;
        const auto r = f.request ("race" + juce::String (round) + ".wav");
        f.p().prepareOfflineRender();
        RenderOutcome outcome;
        std::thread job ([&]
                         { outcome = renderProjectOffline (f.p(), r, &f.progress, {}); });
        if (cancelling)
        {
            // Rounds 1, 3 and 5 cancel after 2, 4 and 6 callback blocks, so the request arrives at
            // different points of the render.
            audio.waitBlocks (1 + round);
            f.p().requestExportCancel();
        }
        // The outcome is written by the job thread and may be read only after this join.
        job.join();

        // A render may finish before the cancel reaches it, so a cancelling round may also
        // succeed. Rounds without a cancel must always succeed, which also shows that an earlier
        // request does not carry over.
        if (cancelling && outcome.cancelled)
        {
            EXPECT_EQ (outcome.message, "Export cancelled");
            EXPECT_FALSE (r.file.exists());
        }
        else
        {
            EXPECT_TRUE (outcome.ok) << outcome.message;
            EXPECT_EQ (outcome.lengthFrames, 117600);
        }
        EXPECT_FALSE (f.p().isRenderingSuspended());
        EXPECT_FALSE (f.p().isOfflineRenderActive());
        // Gives the callback time to sound between renders; the last check needs loud blocks
        // outside them.
        audio.waitBlocks (3);
    }
    EXPECT_EQ (loudInsideRender.load(), 0);
    EXPECT_GT (loudOutside.load(), 0);
}
} // namespace

TEST (OfflineRender, ASongExportWritesTheSameSamplesWithOrWithoutTheOfflineShortcuts)
{
    auto exportSong = [] (bool shortcuts)
    {
        // A hit every 960 ticks is one every 0.667 s. The sound lasts 0.5 s, so the song
        // alternates between sound and gaps.
        RenderFixture f ({ 0, 960, 1920, 2880 }, 0.5);
        auto& pad = *f.p().getPadManager().getPadParametersByIndex (0);
        // The filter, the strip's EQ and compressor and the master EQ are all in use, so the
        // comparison covers their processing as well as plain playback.
        pad.setSsm2044Bypass (false);
        pad.setFilterCutoff (0.3f);
        tulo::StripParamSnapshot::Rows rows {};
        rows[0].set (tulo::StripField::eqHi, 5.0f);
        rows[0].set (tulo::StripField::comp, 0.6f);
        rows[(size_t) tulo::StripParamSnapshot::masterRow].set (tulo::StripField::eqLow, 4.0f);
        f.engine().getStripSnapshot().publish (rows, true);
        f.playAsSong();
        f.engine().setOfflineShortcutsEnabled (shortcuts);

        const auto r = f.request ("song.wav");
        const auto outcome = f.render (r);
        EXPECT_TRUE (outcome.ok) << outcome.message;
        f.expectGivenBack();
        return decodeWav (r.file);
    };

    const auto fast = exportSong (true);
    const auto full = exportSong (false);
    ASSERT_TRUE (fast.ok && full.ok);
    ASSERT_EQ (fast.audio.getNumSamples(), full.audio.getNumSamples());
    // Two silent files would match too, so the export must first be shown to contain sound.
    EXPECT_GT (fast.audio.getMagnitude (0, 0, fast.audio.getNumSamples()), 0.05f);
    // Compares the stored integer samples, so a difference of a single step fails.
    EXPECT_EQ (fast.integers, full.integers);
}
