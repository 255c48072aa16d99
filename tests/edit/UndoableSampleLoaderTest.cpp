/*
 * Drives the undoable loader over a real engine with generated audio files, and over stub loaders
 * where the test must control acceptance or timing. A load that replaces something, or a delete of
 * a filled pad, is announced through onLoadStarted, which returns a token. Success makes the
 * change one undo step, while a failed or given-up load returns its token through onLoadFailed.
 * Asynchronous answers need the message loop, so tests pump it until a result is set. A pad stays
 * busy from the start of such a load until its answer or a clear.
 */
#include "edit/UndoableSampleLoader.h"

#include "UndoRoundTrip.h"
#include "edit/EditHistory.h"
#include "edit/IPadInstrumentApplier.h"
#include "edit/SamplePoint.h"
#include "edit/effects/ControllerTestSupport.h"
#include "engine/core/EngineTestSupport.h"
#include "engine/jobs/SharedThreadPool.h"
#include "sampleproc/MediaFixtures.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
// Plays the pad and measures channel 0 of 2048 rendered frames. A level above the tests' limit of
// 0.01 shows that the engine holds the sound, which the sample id in the tree alone would not.
float playedLevelOf (EngineFixture& f, int pad)
{
    f.engine.triggerPad (pad, 1.0f);
    return rms (f.render (2048), 0);
}

/** Puts the given subtree in place as the instrument controller does, without the engine. */
struct TreeInstrumentApplier : IPadInstrumentApplier
{
    explicit TreeInstrumentApplier (IPadManager& p) : pads (p) {}
    void applyInstrumentState (int pad, const juce::ValueTree& instrument) override
    {
        auto node = pads.getPadParametersByIndex (pad)->getTree();
        // Without an instrument the lookup gives an invalid tree and the removal does nothing.
        // Removing first keeps the pad from holding two instrument nodes, and the null undo
        // manager keeps the change from being recorded a second time.
        node.removeChild (node.getChildWithName (ids::padInstrument), nullptr);
        // An invalid tree means the pad ends up without an instrument. A copy is appended because
        // a node can have only one parent.
        if (instrument.isValid())
            node.appendChild (instrument.createCopy(), nullptr);
        ++calls;
    }
    IPadManager& pads;
    int calls = 0;
};

/** A real engine, its history and the loader over it, with files written for the test. */
struct LoaderFixture
{
    LoaderFixture()
    {
        loader->setHistory (&history);
        // Each announced start gets the next token from 100 up, so failedTokens tells exactly
        // which one was given up.
        loader->onLoadStarted = [this] (const juce::String& label) -> std::optional<int>
        {
            started.add (label);
            return nextToken++;
        };
        loader->onLoadFailed = [this] (int token)
        { failedTokens.push_back (token); };
    }

    juce::File wav (const juce::String& name, double seconds, double frequency = 440.0)
    {
        const auto file = media.file (name);
        writeAudioFile (file, toneBuffer (frequency, seconds), engineTestRate);
        return file;
    }

    // Starts the load and pumps messages until the callback has stored its result. A timeout
    // becomes an ordinary failure, so callers can read ok and message either way.
    LoadResult loadAsync (int pad, const juce::File& file)
    {
        std::optional<LoadResult> result;
        loader->assignSampleToPadAsync (pad, juce::URL (file), [&result] (LoadResult r)
                                        { result = r; });
        EXPECT_TRUE (pumpUntil ([&]
                                { return result.has_value(); },
                                10000));
        return result.value_or (LoadResult::failure ("timed out"));
    }

    // Gives every pad the same allowance and counts refusals in memoryFullCalls. The frames a pad
    // uses are looked up in the engine's cache by its sample id, and an id that is not cached
    // counts as 0.
    void limitMemory (int allowance)
    {
        loader->memoryHooks.memoryMode = []
        { return 1; };
        loader->memoryHooks.allowanceForPad = [allowance] (int)
        { return allowance; };
        loader->memoryHooks.sampleFramesOfPad = [this] (int pad)
        {
            const auto* buffer = f.engine.getSampleCache().find (f.pad (pad).getSampleId());
            return buffer == nullptr ? 0 : buffer->getNumSamples();
        };
        loader->memoryHooks.engineRate = []
        { return engineTestRate; };
        loader->memoryHooks.onMemoryFull = [this]
        { ++memoryFullCalls; };
    }

    // Counts the steps that can be undone, so an undone step no longer counts.
    int steps() const { return history.getUndoManager().getUndoDescriptions().size(); }
    juce::String lastLabel() const { return history.getUndoManager().getUndoDescription(); }

    EngineFixture f;
    MediaFolder media;
    EditHistory history;
    // Declared after f, so it is destroyed before the engine and pads it works on. Being held by
    // pointer lets a test destroy it in the middle of a load.
    std::unique_ptr<UndoableSampleLoader> loader = std::make_unique<UndoableSampleLoader> (f.engine, f.pads, &f.engine);
    juce::StringArray started;
    std::vector<int> failedTokens;
    int nextToken = 100;
    int memoryFullCalls = 0;
};
} // namespace

TEST (UndoableSampleLoader, OnlyALoadOverASoundIsAStepAndUndoBringsTheFirstFileBack)
{
    LoaderFixture t;
    // The pad is empty, so there is no sound to bring back: this load takes no token and leaves no
    // step.
    ASSERT_TRUE (t.loadAsync (0, t.wav ("first.wav", 0.2, 300.0)).ok);
    const auto firstId = t.f.pad (0).getSampleId();
    EXPECT_TRUE (firstId.isNotEmpty());
    EXPECT_EQ (t.steps(), 0);
    EXPECT_TRUE (t.started.isEmpty());

    // This load replaces a sound, so it is announced with the pad's name, A1, and recorded under
    // the plain label.
    ASSERT_TRUE (t.loadAsync (0, t.wav ("second.wav", 0.3, 900.0)).ok);
    EXPECT_NE (t.f.pad (0).getSampleId(), firstId);
    EXPECT_EQ (t.steps(), 1);
    EXPECT_EQ (t.lastLabel(), "Load Sample");
    EXPECT_EQ (t.started, juce::StringArray ("Load Sample A1"));
    EXPECT_TRUE (t.failedTokens.empty());

    ASSERT_TRUE (t.history.undo());
    EXPECT_EQ (t.f.pad (0).getSampleId(), firstId);
    // The restored id is only tree state. Rendering shows that undo brought the audio back too.
    EXPECT_GT (playedLevelOf (t.f, 0), 0.01f);
}

TEST (UndoableSampleLoader, AFailedLoadDropsItsCheckpointAndRecordsNothing)
{
    LoaderFixture t;
    // Fills an empty pad and so takes no token, which leaves 100 and 101 for the two failing
    // loads.
    ASSERT_TRUE (t.loader->loadSampleToPad (3, t.wav ("kept.wav", 0.2)).ok);
    const auto keptId = t.f.pad (3).getSampleId();

    const auto missing = t.media.file ("missing.wav");
    // Awaited before the synchronous load starts, since that one would otherwise answer that the
    // pad is busy.
    const auto async = t.loadAsync (3, missing);
    const auto sync = t.loader->loadSampleToPad (3, missing);
    for (const auto& result : { async, sync })
    {
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "File does not exist: missing.wav");
    }
    EXPECT_EQ (t.failedTokens, (std::vector<int> { 100, 101 }));
    EXPECT_EQ (t.steps(), 0);
    EXPECT_FALSE (t.loader->isPadBusy (3));
    EXPECT_EQ (t.f.pad (3).getSampleId(), keptId);
}

TEST (UndoableSampleLoader, ABusyPadRefusesLoadsAndDeletes)
{
    LoaderFixture t;
    const auto file = t.wav ("tone.wav", 0.2);
    ASSERT_TRUE (t.loader->loadSampleToPad (1, file).ok);

    std::optional<LoadResult> first, second;
    // The message loop is not pumped until further down, so this load stays pending and the pad
    // busy for the calls in between.
    t.loader->assignSampleToPadAsync (1, juce::URL (file), [&] (LoadResult r)
                                      { first = r; });
    EXPECT_TRUE (t.loader->isPadBusy (1));
    t.loader->assignSampleToPadAsync (1, juce::URL (file), [&] (LoadResult r)
                                      { second = r; });
    // A refusal answers within the call itself, before any message is pumped.
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (second->message, "pad busy");
    EXPECT_EQ (t.loader->loadSampleToPad (1, file).message, "pad busy");
    // A delete returns no result, so its refusal shows only in the pad keeping its sample.
    t.loader->deletePadSample (1);
    EXPECT_TRUE (t.f.pad (1).getSampleId().isNotEmpty());

    ASSERT_TRUE (pumpUntil ([&]
                            { return first.has_value(); },
                            10000));
    EXPECT_TRUE (first->ok);
    EXPECT_FALSE (t.loader->isPadBusy (1));
    // The numbers just outside pads 0 to 31 read as not busy.
    EXPECT_FALSE (t.loader->isPadBusy (-1));
    EXPECT_FALSE (t.loader->isPadBusy (32));
}

TEST (UndoableSampleLoader, AClearMidLoadFreesThePadAndDropsTheLoadsCheckpoint)
{
    LoaderFixture t;
    ASSERT_TRUE (t.loader->loadSampleToPad (2, t.wav ("first.wav", 0.2, 300.0)).ok);

    std::optional<LoadResult> overtaken;
    // Replaces the first sound, so it holds token 100, which the clear has to give back.
    t.loader->assignSampleToPadAsync (2, juce::URL (t.wav ("second.wav", 0.2, 600.0)), [&] (LoadResult r)
                                      { overtaken = r; });
    ASSERT_TRUE (t.loader->isPadBusy (2));
    // A clear goes through on a busy pad, where a load or a delete is refused.
    t.loader->clearPadSample (2);
    EXPECT_FALSE (t.loader->isPadBusy (2)) << "free at once, before the engine answers the overtaken load";
    EXPECT_EQ (t.failedTokens, (std::vector<int> { 100 }));
    // Leaves time for the overtaken load to finish, so the checks after it show that its sound
    // neither lands on the cleared pad nor becomes a step.
    pumpFor (300);
    EXPECT_TRUE (t.f.pad (2).getSampleId().isEmpty());
    EXPECT_EQ (t.steps(), 0);

    const auto third = t.wav ("third.wav", 0.2, 900.0);
    ASSERT_TRUE (t.loadAsync (2, third).ok) << "the pad takes a load again";
    // The id is the file's full path, which tells the third file from a late second one.
    EXPECT_EQ (t.f.pad (2).getSampleId(), third.getFullPathName());
    EXPECT_GT (playedLevelOf (t.f, 2), 0.01f);
}

TEST (UndoableSampleLoader, TheMemoryBudgetRefusesOrCutsTheSample)
{
    {
        LoaderFixture t;
        // An allowance of 3 refuses the sample outright, while the 4 used further down cuts it.
        t.limitMemory (3);
        const auto result = t.loader->loadSampleToPad (0, t.wav ("a.wav", 0.2));
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, "MEMORY FULL!");
        EXPECT_EQ (t.loadAsync (0, t.wav ("b.wav", 0.2)).message, "MEMORY FULL!");
        // One refusal came from the synchronous load and one from the asynchronous load, so both
        // paths check the budget.
        EXPECT_EQ (t.memoryFullCalls, 2);
        EXPECT_TRUE (t.f.pad (0).getSampleId().isEmpty());
        EXPECT_TRUE (t.started.isEmpty());
    }

    struct Case
    {
        float cleanPitch;
        int keptFrames; // 4 SP samples at the pad's rate
    };
    // A clean pitch of 12 doubles the playback rate, so the same allowance of 4 covers 8 frames of
    // the file. At pitch 0 it covers 4.
    for (const auto& c : { Case { 0.0f, 4 }, Case { 12.0f, 8 } })
    {
        LoaderFixture t;
        t.limitMemory (4);
        // Set before the load, because the cut is worked out from the pad's pitch while loading.
        t.f.pad (2).setTurntableCleanPitch (c.cleanPitch);
        // A start away from 0 shows that a cut resets it. The unlimited load at the end keeps its
        // 0.25.
        t.f.pad (2).setStartPoint (0.25f);
        ASSERT_TRUE (t.loadAsync (2, t.wav ("long.wav", 0.5)).ok);

        const auto frames = t.f.engine.getSampleCache().find (t.f.pad (2).getSampleId())->getNumSamples();
        const auto& live = t.f.pad (2).getLiveSnapshot();
        EXPECT_EQ (live.startPoint.get(), 0.0f);
        // The end point is a fraction of the cached sample's length, so 8 kept frames out of n
        // give 8 / n.
        EXPECT_FLOAT_EQ (live.endPoint.get(), static_cast<float> (c.keptFrames) / static_cast<float> (frames));
        // The tree also stores the end as a coarse and a fine fader value, and these must agree
        // with the live end point. The start fader has to return to 0 along with the live start.
        const auto [coarse, fine] = samplePoint::endToCoarseFine (c.keptFrames, frames);
        const auto node = t.f.pad (2).getTree();
        EXPECT_EQ ((int) node[ids::coarseEndFader], coarse);
        EXPECT_EQ ((int) node[ids::fineEndFader], fine);
        EXPECT_EQ ((int) node[ids::coarseStartFader], 0);
    }

    LoaderFixture unlimited;
    unlimited.f.pad (2).setStartPoint (0.25f);
    ASSERT_TRUE (unlimited.loadAsync (2, unlimited.wav ("long.wav", 0.5)).ok);
    EXPECT_EQ (unlimited.f.pad (2).getLiveSnapshot().startPoint.get(), 0.25f);
    EXPECT_EQ (unlimited.f.pad (2).getLiveSnapshot().endPoint.get(), 1.0f);
}

TEST (UndoableSampleLoader, AnInstrumentPadKeepsItsInstrumentWhenTheEngineRefuses)
{
    LoaderFixture t;
    TreeInstrumentApplier applier (t.f.pads);
    t.loader->setInstrumentController (&applier);
    auto node = t.f.pad (4).getTree();
    // The bare node is enough for the engine to refuse a file, so no plugin needs to be hosted.
    node.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    const auto result = t.loadAsync (4, t.wav ("tone.wav", 0.2));
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Pad hosts an instrument - clear it first");
    EXPECT_TRUE (node.getChildWithName (ids::padInstrument).isValid());
    // The pad has no sample, but its instrument would be lost, so the load is announced and takes
    // a token.
    EXPECT_EQ (t.started, juce::StringArray ("Load Sample A5"));
    EXPECT_EQ (t.failedTokens, std::vector<int> { 100 });
    // The instrument stays in place until the engine accepts the file, so a refusal leaves nothing
    // to put back.
    EXPECT_EQ (applier.calls, 0);
    EXPECT_EQ (t.steps(), 0);
}

namespace
{
/** An engine that takes a file over an instrument, naming the pad's sample after it. */
struct AcceptingLoader : ISampleLoader
{
    explicit AcceptingLoader (IPadManager& p) : pads (p) {}
    LoadResult loadSampleToPad (int pad, const juce::File& file) override
    {
        // Only the id is set and the file is never read, so a test may name a path that does not
        // exist.
        pads.getPadParametersByIndex (pad)->assignSampleId ("file:" + file.getFileName());
        return { true, {} };
    }
    // Drops the callback, so an asynchronous load on this type itself is never answered.
    void assignSampleToPadAsync (int, const juce::URL&, std::function<void (LoadResult)>) override {}
    void clearPadSample (int pad) override { pads.getPadParametersByIndex (pad)->assignSampleId ({}); }
    void deletePadSample (int pad) override { clearPadSample (pad); }
    IPadManager& pads;
};
} // namespace

namespace
{
/** A loader that answers only when told, as late as a test wants. */
struct DeferredLoader : AcceptingLoader
{
    using AcceptingLoader::AcceptingLoader;
    // Callbacks are kept in the order of the loads, so answers[1] belongs to the second load and
    // may be called before or after answers[0].
    void assignSampleToPadAsync (int, const juce::URL&, std::function<void (LoadResult)> onDone) override { answers.push_back (std::move (onDone)); }
    std::vector<std::function<void (LoadResult)>> answers;
};
} // namespace

TEST (UndoableSampleLoader, ALateAnswerToAGivenUpLoadLeavesTheNewerLoadBusy)
{
    EngineFixture f;
    DeferredLoader inner { f.pads };
    UndoableSampleLoader loader { inner, f.pads, nullptr };
    // The caller passes no callback, yet the inner loader still receives one, through which the
    // busy flag is cleared.
    loader.assignSampleToPadAsync (4, juce::URL ("file:///a.wav"), nullptr);
    // Frees the pad while the first answer is still outstanding. Without it the second load would
    // be refused and only one callback would be stored.
    loader.clearPadSample (4);
    loader.assignSampleToPadAsync (4, juce::URL ("file:///b.wav"), nullptr);
    ASSERT_EQ (inner.answers.size(), 2u);

    // An answer has to be matched to its own load and not just to the pad, or this one would free
    // pad 4 while the second load is still running.
    inner.answers[0](LoadResult::success());
    EXPECT_TRUE (loader.isPadBusy (4)) << "the given-up load answered";
    inner.answers[1](LoadResult::success());
    EXPECT_FALSE (loader.isPadBusy (4));
}

TEST (UndoableSampleLoader, AReplacedInstrumentReturnsOnUndo)
{
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    EditHistory history;
    // Stands in for the real engine, which refuses a file on a pad that holds an instrument.
    AcceptingLoader engine (pads);
    TreeInstrumentApplier applier (pads);
    UndoableSampleLoader loader (engine, pads, nullptr);
    loader.setHistory (&history);
    loader.setInstrumentController (&applier);

    auto instrument = juce::ValueTree (ids::padInstrument);
    // A property to look for after the undo, which proves that the node came back with its content
    // and not as an empty one.
    instrument.setProperty ("pluginName", "Synth", nullptr);
    auto node = pads.getPadParametersByIndex (6)->getTree();
    node.appendChild (instrument, nullptr);

    // The stub only sets the sample id, so the removal of the instrument node seen next is the
    // undoable loader's work.
    ASSERT_TRUE (loader.loadSampleToPad (6, juce::File ("/tmp/any.wav")).ok);
    EXPECT_FALSE (node.getChildWithName (ids::padInstrument).isValid());
    EXPECT_EQ (history.getUndoManager().getUndoDescription(), "Load Sample");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (node.getChildWithName (ids::padInstrument)["pluginName"].toString(), "Synth");
    EXPECT_TRUE (pads.getPadParametersByIndex (6)->getSampleId().isEmpty());
}

TEST (UndoableSampleLoader, DeletingAPadWithAChainIsOneStepUndoneWhole)
{
    LoaderFixture t;
    ChainSet chains;
    // Shares the loader's history, so chain edits and the delete land on the same undo stack.
    EffectsController controller { t.f.project, t.f.pads, chains, t.history };
    controller.bindToProjectState();
    // Gives the loader access to the effect chains, so the delete can empty the pad's chain and
    // undo can refill it.
    t.loader->setEffectsController (&controller);

    // Deleting an empty pad only clears it.
    t.loader->deletePadSample (9);
    EXPECT_EQ (t.steps(), 0);
    EXPECT_TRUE (t.started.isEmpty());

    ASSERT_TRUE (t.loader->loadSampleToPad (9, t.wav ("tone.wav", 0.2)).ok);
    auto& pad = t.f.pad (9);
    const auto id = pad.getSampleId();
    pad.setVolume (0.4f);
    PadRegion region;
    region.start = 0.1f;
    region.end = 0.4f;
    pad.addRegion (region);
    pad.setCuePosition (1, 0.3f);
    ASSERT_GT (controller.addEffect (EffectChainTarget::pad, 9, EffectType::gain, -1), 0);
    // Drops the step recorded while setting up, so the counts below concern the delete alone.
    t.history.clear();

    t.loader->deletePadSample (9);
    // Banks hold eight pads, so index 8 is B1 and index 9 is B2.
    EXPECT_EQ (t.started, juce::StringArray ("Delete B2"));
    EXPECT_TRUE (pad.getSampleId().isEmpty());
    EXPECT_EQ (pad.getNumRegions(), 0);
    EXPECT_TRUE (pad.getCuePoints().empty());
    // A delete also returns the pad's settings to their defaults, here the volume from 0.4 to 1.
    EXPECT_FLOAT_EQ (pad.getLiveSnapshot().volume.get(), 1.0f);
    EXPECT_EQ (controller.chainTree (EffectChainTarget::pad, 9).getNumChildren(), 0);
    EXPECT_EQ (t.steps(), 1);
    EXPECT_EQ (t.lastLabel(), "Delete Pad");

    ASSERT_TRUE (t.history.undo());
    EXPECT_EQ (pad.getSampleId(), id);
    EXPECT_EQ (pad.getNumRegions(), 1);
    EXPECT_EQ (pad.getCuePoints().size(), 1u);
    EXPECT_FLOAT_EQ (pad.getLiveSnapshot().volume.get(), 0.4f);
    EXPECT_EQ (controller.chainTree (EffectChainTarget::pad, 9).getNumChildren(), 1);
    // One undo has used up the history, so the sample, region, cue, volume and chain all belonged
    // to a single step.
    EXPECT_FALSE (t.history.getUndoManager().canUndo());
}

TEST (UndoableSampleLoader, ALoaderDestroyedMidLoadOnlyAnswersTheCaller)
{
    LoaderFixture t;
    ASSERT_TRUE (t.loader->loadSampleToPad (0, t.wav ("first.wav", 0.2)).ok);
    std::optional<LoadResult> result;
    t.loader->assignSampleToPadAsync (0, juce::URL (t.wav ("second.wav", 0.2)), [&] (LoadResult r)
                                      { result = r; });
    // Destroys the loader while the engine still works on the file. The late answer must reach the
    // caller without using the loader's history or hooks, so no step is added and no token comes
    // back.
    t.loader.reset();
    ASSERT_TRUE (pumpUntil ([&]
                            { return result.has_value(); },
                            10000));
    EXPECT_TRUE (result->ok);
    EXPECT_EQ (t.steps(), 0);
    EXPECT_TRUE (t.failedTokens.empty());
}

TEST (UndoableSampleLoader, UndoOfALoadOrADeleteRestoresThePadNodePropertyForProperty)
{
    // A replacing load and a delete both have to restore the same pad node, so the whole setup
    // runs once for each.
    for (const auto deleting : { false, true })
    {
        LoaderFixture t;
        ASSERT_TRUE (t.loader->loadSampleToPad (4, t.wav ("first.wav", 0.2, 300.0)).ok);
        auto& pad = t.f.pad (4);
        // Set after the first load, because putting another sound on the pad drops the hash, as
        // the check further down shows.
        pad.setPadContentHash (0x1234abcd5678LL);
        pad.setPadName ("Kick");
        pad.setVolume (0.6f);
        const auto saved = pad.getTree().createCopy();

        if (deleting)
            t.loader->deletePadSample (4);
        else
            ASSERT_TRUE (t.loader->loadSampleToPad (4, t.wav ("second.wav", 0.3, 900.0)).ok);
        // The first load filled an empty pad and does not count, so the single step is the delete
        // or the second load.
        ASSERT_EQ (t.steps(), 1);
        EXPECT_FALSE (pad.getPadContentHash().has_value()) << "the new sound has no hash yet";

        ASSERT_TRUE (t.history.undo());
        SCOPED_TRACE (deleting ? "Delete Pad" : "Load Sample");
        expectSameProperties (pad.getTree(), saved);
        EXPECT_EQ (pad.getPadContentHash(), std::optional<juce::int64> (0x1234abcd5678LL));
        EXPECT_GT (playedLevelOf (t.f, 4), 0.01f);
    }
}

TEST (UndoableSampleLoader, RefusedAndVanishingFilesLeaveThePadFreeWithItsSound)
{
    LoaderFixture t;
    ASSERT_TRUE (t.loader->loadSampleToPad (3, t.wav ("kept.wav", 0.2)).ok);
    const auto keptId = t.f.pad (3).getSampleId();
    const auto pipe = t.media.file ("pipe.wav");
    // A named pipe exists on disk, but opening one for reading can block until a writer appears,
    // so it has to be refused by its file type.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto refused = t.loadAsync (3, pipe);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.message, "Not a regular file: pipe.wav");

    // The job runs only once the file is gone: every pool thread waits for it.
    const auto vanishing = t.wav ("vanishing.wav", 0.2, 900.0);
    auto pool = sharedThreadPool();
    // Manual reset, so one signal releases all the waiting jobs. An automatic reset would let just
    // one of them go.
    juce::WaitableEvent release (true);
    for (int i = 0; i < pool->getNumThreads(); ++i)
        pool->addJob ([&release]
                      { release.wait (10000); });
    std::optional<LoadResult> vanished;
    // The file still exists when the load starts, so the first check passes and the pad becomes
    // busy. The queued job then reports that the file was not found, a different message from the
    // one for a file missing at the start.
    t.loader->assignSampleToPadAsync (3, juce::URL (vanishing), [&] (LoadResult result)
                                      { vanished = result; });
    EXPECT_TRUE (t.loader->isPadBusy (3));
    ASSERT_TRUE (vanishing.deleteFile());
    release.signal();
    ASSERT_TRUE (pumpUntil ([&]
                            { return vanished.has_value(); },
                            10000));
    EXPECT_FALSE (vanished->ok);
    EXPECT_EQ (vanished->message, "File not found: vanishing.wav");

    EXPECT_FALSE (t.loader->isPadBusy (3));
    EXPECT_EQ (t.f.pad (3).getSampleId(), keptId);
    EXPECT_EQ (t.failedTokens.size(), 2u) << "both checkpoints dropped";
    EXPECT_EQ (t.steps(), 0);
    EXPECT_GT (playedLevelOf (t.f, 3), 0.01f);
}
