/*
 * Checks that a pad being loaded or resampled is not written half done into host state, saves or
 * checkpoints. The fixture starts real background jobs whose callbacks arrive only when messages
 * are pumped, so a test holds a job in flight simply by not pumping. Host state taken in that
 * window must match the state from before the job, while saves, checkpoints and restores are
 * refused. After the wait, the same requests must succeed and show the pad's sound.
 */
#include "project/document/DocumentTestSupport.h"

#include "edit/UndoableSampleLoader.h"
#include "project/format/ContainerReader.h"
#include "sampleproc/MediaFixtures.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace tulo::project
{
namespace
{
    constexpr int busyPad = 3;

    /** A processor with two sine files on disk, pad 0 holding a sound of its own and the
        busy pad holding the first file, loaded through the undoable loader as a user would. */
    struct PadJobFixture : test::DocumentFixture
    {
        PadJobFixture()
        {
            p().prepareToPlay (44100.0, 512);
            doc().setRunJobsInline (true);
            // The files differ in length, 1500 against 6000, so a decoded state shows by its
            // length which one the pad held.
            EXPECT_TRUE (test::writeAudioFile (oldFile, test::makeSineBuffer (1, 1500, 44100.0, 220.0, 0.5f), 44100.0));
            EXPECT_TRUE (test::writeAudioFile (newFile, test::makeSineBuffer (2, 6000, 44100.0, 440.0, 0.3f), 44100.0));
            giveSample (0, "stock:kick", 0.5f);
            EXPECT_TRUE (loadAndWait (busyPad, oldFile).ok);
        }

        // Pairs with the prepareToPlay call in the constructor.
        ~PadJobFixture() override { p().releaseResources(); }

        UndoableSampleLoader& loader() { return p().getUndoableSampleLoader(); }

        /** Starts a real background load; its result arrives only when messages are pumped. */
        void startLoad (int pad, const juce::File& file)
        {
            // Cleared before the job starts; a true left over from the previous job would make
            // waitForJob return at once.
            finished = false;
            loader().assignSampleToPadAsync (pad, juce::URL (file), [this] (tulo::LoadResult result)
                                             {
                                                 lastResult = result;
                                                 finished = true; });
        }

        void startResample (int pad)
        {
            finished = false;
            // The render's outcome is turned into a load result, so loads and resamples share one
            // wait and one result field.
            engine().resamplePadWithDefaults (pad, [this] (int, AudioEngine::ResampleRender render)
                                              {
                                                  lastResult = render.ok ? tulo::LoadResult::success() : tulo::LoadResult::failure (render.message);
                                                  finished = true; });
        }

        // Pumping is what delivers the callback that sets the flag. False means that the job did
        // not report within the limit.
        bool waitForJob()
        {
            return test::pumpUntil ([this]
                                    { return finished; },
                                    10000);
        }

        tulo::LoadResult loadAndWait (int pad, const juce::File& file)
        {
            startLoad (pad, file);
            EXPECT_TRUE (waitForJob());
            return lastResult;
        }

        juce::MemoryBlock hostState()
        {
            juce::MemoryBlock block;
            // Goes through the processor call that a host uses, rather than asking the document
            // directly.
            p().getStateInformation (block);
            return block;
        }

        static ProjectBundle decode (const juce::MemoryBlock& bytes)
        {
            ProjectBundle bundle;
            const auto result = decodeBundleBytes (bundle, bytes.getData(), bytes.getSize(), nullptr);
            // A failed decode is recorded but does not stop the caller, which gets the bundle as
            // it stands.
            EXPECT_TRUE (result.ok) << result.message;
            return bundle;
        }

        // Pads are stored by bank and pad, so the flat number is rebuilt to compare: bank 0, pad 3
        // gives 3. The result points into the bundle and is valid only while that lives; null
        // means the pad has no entry.
        static const PadAudioRecord* record (const ProjectBundle& bundle, int pad)
        {
            for (const auto& entry : bundle.pads)
                if (entry.bank * padsPerBank + entry.pad == pad)
                    return &entry;
            return nullptr;
        }

        test::MediaFolder media;
        juce::File oldFile = media.file ("old.wav");
        juce::File newFile = media.file ("new.wav");
        bool finished = false;
        tulo::LoadResult lastResult;
    };

    /** The pad's audio entry as a host state holds it: where it came from and what it sounds like. */
    void expectSamePadAudio (const PadAudioRecord* expected, const PadAudioRecord* actual)
    {
        ASSERT_NE (expected, nullptr);
        ASSERT_NE (actual, nullptr) << "the pad was written empty";
        EXPECT_EQ (actual->source, expected->source);
        EXPECT_EQ (actual->lengthSamples, expected->lengthSamples);
        ASSERT_NE (actual->audio, nullptr);
        ASSERT_NE (expected->audio, nullptr);
        // Equal lengths are required first, because the loop uses one index for both buffers.
        ASSERT_EQ (actual->audio->getNumSamples(), expected->audio->getNumSamples());
        // Every 97th sample is enough to tell sounds apart without thousands of checks: 1500
        // samples give 16 per channel, from 0 to 1455.
        for (int c = 0; c < actual->audio->getNumChannels(); ++c)
            for (int i = 0; i < actual->audio->getNumSamples(); i += 97)
                EXPECT_EQ (actual->audio->getSample (c, i), expected->audio->getSample (c, i)) << c << "/" << i;
    }

    /** The same project tree and the same pad audio; the history may differ, because a load
        over a sound takes its checkpoint just before it begins. */
    void expectSameProject (const ProjectBundle& expected, const ProjectBundle& actual)
    {
        EXPECT_TRUE (actual.state.isEquivalentTo (expected.state)) << actual.state.toXmlString();
        // With equal counts and every expected pad found below, a pad that was dropped or added
        // cannot slip through.
        ASSERT_EQ (actual.pads.size(), expected.pads.size());
        for (const auto& entry : expected.pads)
        {
            const auto pad = entry.bank * padsPerBank + entry.pad;
            SCOPED_TRACE (pad);
            expectSamePadAudio (&entry, PadJobFixture::record (actual, pad));
        }
    }
} // namespace

TEST (ProjectDocumentPadJob, HostStateDuringALoadIsTheStateFromBeforeIt)
{
    PadJobFixture f;
    const auto before = f.hostState();

    f.startLoad (busyPad, f.newFile);
    // Guards the test's premise: if the pad were not busy, the next state would say nothing about
    // a load in progress.
    ASSERT_TRUE (f.loader().isPadBusy (busyPad));
    const auto during = f.hostState();
    expectSameProject (PadJobFixture::decode (before), PadJobFixture::decode (during));
    // Stricter than the comparison above, which lets the history differ from the state before the
    // load; two requests within one load must agree byte for byte.
    EXPECT_EQ (f.hostState(), during) << "every request during the load gets the same bytes";

    ASSERT_TRUE (f.waitForJob());
    ASSERT_TRUE (f.lastResult.ok) << f.lastResult.message;
    const auto after = PadJobFixture::decode (f.hostState());
    const auto* loaded = PadJobFixture::record (after, busyPad);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (loaded->source.endsWith ("new.wav")) << loaded->source;
    // The temporary bundle lives until the end of this statement, so reading through the pointer
    // into it is valid here but it could not be kept.
    EXPECT_NE (loaded->lengthSamples, PadJobFixture::record (PadJobFixture::decode (before), busyPad)->lengthSamples);
}

TEST (ProjectDocumentPadJob, WithNothingPublishedALoadStillKeepsThePadsOldSoundInTheHostState)
{
    PadJobFixture f;
    const auto before = PadJobFixture::decode (f.hostState());
    // As after an open: the published bytes are gone, and nothing has been asked for since.
    f.doc().getStateCache().invalidate();
    // Makes sure there are no published bytes to fall back on, so the pad's old sound has to come
    // from somewhere other than the current chunk.
    ASSERT_EQ (f.doc().getStateCache().currentChunk(), nullptr);

    f.startLoad (busyPad, f.newFile);
    const auto during = PadJobFixture::decode (f.hostState());
    expectSameProject (before, during);
    // The load's callback writes into the fixture, so it is waited for before the fixture is
    // destroyed.
    ASSERT_TRUE (f.waitForJob());
}

TEST (ProjectDocumentPadJob, SavesCheckpointsAndRestoresWaitForEveryKindOfPadJob)
{
    enum class Job
    {
        loadNewFile,
        reloadCachedFile, // the pad names a cached sample all along: only the loader knows
        resample // the pad keeps its cached sample until the render commits
    };
    const std::vector<std::pair<Job, const char*>> jobs {
        { Job::loadNewFile, "load of a new file" },
        { Job::reloadCachedFile, "reload of a cached file" },
        { Job::resample, "resample" },
    };

    for (const auto& [job, name] : jobs)
    {
        SCOPED_TRACE (name);
        PadJobFixture f;
        // Taken while no job runs; the same id is refused during the job and accepted at the end,
        // so the refusal is due to the job and not the checkpoint.
        const auto checkpoint = f.doc().takeCheckpoint ("Before the job");
        ASSERT_TRUE (checkpoint.has_value());
        juce::ValueTree (f.pad (0).getTree()).setProperty (ids::volume, 0.3, nullptr);

        if (job == Job::loadNewFile)
            f.startLoad (busyPad, f.newFile);
        else if (job == Job::reloadCachedFile)
            f.startLoad (busyPad, f.oldFile);
        else
            f.startResample (busyPad);
        // Nothing has pumped messages since the start, so a finished job here would mean it
        // reported at once and left no window to test.
        ASSERT_FALSE (f.finished);

        const auto target = f.root.getChildFile ("during.tulo");
        EXPECT_EQ (f.doc().checkSaveAllowed().message, "Pad job in progress");
        // The refusal must come before the target is touched, which the missing file confirms.
        EXPECT_EQ (f.doc().saveTo (target).message, "Pad job in progress");
        EXPECT_FALSE (target.exists());
        // The wording is the same for all three jobs, resample included.
        EXPECT_EQ (f.doc().busyReason(), "a pad load is in flight");
        EXPECT_FALSE (f.doc().takeCheckpoint ("During the job").has_value());
        EXPECT_EQ (f.doc().restoreCheckpoint (*checkpoint).message, "Pad job in progress");
        // An empty return alone would not show that nothing was stored, so the list is searched
        // for the label as well.
        for (const auto& info : f.doc().listCheckpoints())
            EXPECT_NE (info.label, "During the job");

        ASSERT_TRUE (f.waitForJob());
        ASSERT_TRUE (f.lastResult.ok) << f.lastResult.message;
        EXPECT_EQ (f.doc().busyReason(), "");
        // An edit, so that the project differs from the checkpoint the load itself took.
        juce::ValueTree (f.pad (0).getTree()).setProperty (ids::volume, 0.6, nullptr);
        EXPECT_TRUE (f.doc().takeCheckpoint ("After the job").has_value());

        const auto saved = f.root.getChildFile ("after.tulo");
        ASSERT_TRUE (f.doc().saveTo (saved).ok);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (saved.loadFileAsData (bytes));
        // Kept in a named variable because the record found next points into it.
        const auto decoded = PadJobFixture::decode (bytes);
        const auto* written = PadJobFixture::record (decoded, busyPad);
        ASSERT_NE (written, nullptr) << "the pad was saved empty";
        EXPECT_GT (written->lengthSamples, 0);
        EXPECT_TRUE (f.doc().restoreCheckpoint (*checkpoint).ok);
    }
}
} // namespace tulo::project
