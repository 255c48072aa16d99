/*
 * Loads audio files onto pads through the processor's undoable loader and checks the sound, the
 * undo history, the project checkpoints and the state the pad is left in. Synchronous loads answer
 * directly, while asynchronous ones answer through a callback that is waited for by pumping
 * messages. The last case clears the pad while a load is under way and checks that the load still
 * ends and lets go of the pad.
 */
#include "ProcessorTestSupport.h"

#include "edit/UndoableSampleLoader.h"
#include "project/document/ProjectDocument.h"
#include "project/format/History.h"
#include "sampleproc/ForeignWriters.h"
#include "sampleproc/MediaFixtures.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
juce::StringArray checkpointLabels (PluginProcessor& p)
{
    juce::StringArray labels;
    for (const auto& checkpoint : p.getProjectDocument()->getHistory()->checkpoints)
        labels.add (checkpoint->label);
    return labels;
}
} // namespace

TEST (PluginProcessorLoading, LoadsOverASoundKeepACheckpointAndAFailedOneDropsIt)
{
    ProcessorFixture f;
    MediaFolder media;
    const auto first = media.file ("first.wav");
    const auto second = media.file ("second.wav");
    for (const auto& file : { first, second })
        writeAudioFile (file, makeSineBuffer (1, 5208, 26040.0, 500.0, 0.5f), 26040.0);

    auto& loader = f.p().getSampleLoader();
    // The loader handed out through the interface is the undoable one itself, so loads made
    // through either accessor share one history.
    EXPECT_EQ (&loader, static_cast<ISampleLoader*> (&f.p().getUndoableSampleLoader()));
    ASSERT_TRUE (loader.loadSampleToPad (0, first).ok);
    // The pad was empty, so this load replaced no sound and there is nothing to keep a checkpoint
    // of.
    EXPECT_TRUE (checkpointLabels (f.p()).isEmpty());

    ASSERT_TRUE (loader.loadSampleToPad (0, second).ok);
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Load Sample");
    // The second load replaces a sound and so leaves one checkpoint; pad 0 appears in its label as
    // A1.
    EXPECT_EQ (checkpointLabels (f.p()), juce::StringArray ("Load Sample A1"));

    EXPECT_FALSE (loader.loadSampleToPad (0, media.file ("missing.wav")).ok);
    EXPECT_EQ (checkpointLabels (f.p()), juce::StringArray ("Load Sample A1"));
    // The failed load leaves neither a checkpoint nor an undo step behind.
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescriptions().size(), 1);
}

namespace
{
/** Loads the file onto the pad through the processor's own loader, as a drop or the file
    chooser does, and waits for the answer. */
LoadResult loadThroughTheProcessor (PluginProcessor& p, int pad, const juce::File& file)
{
    std::optional<LoadResult> result;
    p.getUndoableSampleLoader().assignSampleToPadAsync (pad, juce::URL (file), [&result] (LoadResult r)
                                                        { result = r; });
    // A fatal assertion cannot be used in a function that returns a value, so a timeout is
    // recorded here and the fallback below turns it into a failed result.
    EXPECT_TRUE (pumpUntil ([&result]
                            { return result.has_value(); },
                            10000));
    return result.value_or (LoadResult::failure ("no answer"));
}
} // namespace

TEST (PluginProcessorLoading, FloatAndAifcFilesOtherProgramsWriteLoadOntoAPadAndSound)
{
    MediaFolder media;
    const auto tone = makeToneBuffer (1, 440.0, 44100.0, 22050, 0.5f);
    for (const auto& foreign : foreignFloatAndAifcFiles())
    {
        SCOPED_TRACE (foreign.name);
        const auto file = media.file (foreign.name);
        ASSERT_TRUE (foreign.write (file, tone, 44100.0));

        // A new processor for each file, so that a sound left by the previous one cannot make a
        // failed load look good.
        ProcessorFixture f;
        f.p().prepareToPlay (44100.0, 512);
        const auto loaded = loadThroughTheProcessor (f.p(), 0, file);
        ASSERT_TRUE (loaded.ok) << loaded.message;
        EXPECT_EQ (loaded.message, "");

        const auto out = renderStereo (f.p(), 44100.0, 512, 0.6, true);
        EXPECT_GT (rms (out, 0, 2000, 16384), 0.05f) << "the pad is heard";
        // A window of 16384 samples at 44100 Hz resolves about 2.7 Hz, so the tolerance of 5 Hz is
        // less than two such steps.
        EXPECT_NEAR (dominantFrequency (out.getReadPointer (0, 2000), 16384, 44100.0), 440.0, 5.0);
        // The tone is 22050 samples long and this window starts at 24000, which leaves 1950
        // samples for the output's delay and the tone's end.
        EXPECT_LT (rms (out, 0, 24000, 2000), 0.01f) << "and ends with the half second it holds";
    }
}

TEST (PluginProcessorLoading, ALoadTheStockSamplesRemovalOvertakesEndsAndLeavesThePadFree)
{
    ProcessorFixture f;
    MediaFolder media;
    const auto file = media.file ("kick.wav");
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (1, 26040, 26040.0, 120.0, 0.5f), 26040.0));
    // The pad held a stock sample, as a project records it by its source.
    auto pad = f.p().getPadManager().getPadParametersByIndex (0)->getTree();
    // `pad` is a handle on the live node, so this marks the real pad, and the reads at the end of
    // the test see what the clearing and the load did to it.
    pad.setProperty (ids::sampleSource, "stock:Kick2.wav", nullptr);

    std::optional<LoadResult> result;
    f.p().getUndoableSampleLoader().assignSampleToPadAsync (0, juce::URL (file), [&result] (LoadResult r)
                                                            { result = r; });
    // Messages have not been pumped since the load began, and this confirms that it is still open
    // when the pad is cleared.
    ASSERT_TRUE (f.p().getUndoableSampleLoader().isPadBusy (0));
    // What the settings' "Remove Stock Samples" runs once confirmed.
    EXPECT_EQ (f.engine().clearStockPads(), 1);

    ASSERT_TRUE (pumpUntil ([&result]
                            { return result.has_value(); },
                            10000))
        << "the overtaken load still ends";
    // An overtaken load must report failure and not success, as its sample never reached the pad.
    EXPECT_FALSE (result->ok);
    EXPECT_EQ (result->message, "The pad was cleared before kick.wav loaded");
    // The busy mark, the loading flag and the sample id are checked apart, because one left behind
    // could block later loads, hold back a save or show a sample that is not there.
    EXPECT_FALSE (f.p().getUndoableSampleLoader().isPadBusy (0));
    EXPECT_FALSE (static_cast<bool> (pad.getProperty (ids::loading, false)));
    EXPECT_TRUE (pad.getProperty (ids::sampleId).toString().isEmpty());
    EXPECT_TRUE (f.p().getProjectDocument()->checkSaveAllowed().ok) << "no pad job holds the save back";

    // The pad takes a load again.
    const auto again = loadThroughTheProcessor (f.p(), 0, file);
    EXPECT_TRUE (again.ok) << again.message;
}
