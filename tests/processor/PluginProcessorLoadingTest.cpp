#include "ProcessorTestSupport.h"

#include "edit/UndoableSampleLoader.h"
#include "project/document/ProjectDocument.h"
#include "project/format/History.h"
#include "sampleproc/MediaFixtures.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ (&loader, static_cast<ISampleLoader*> (&f.p().getUndoableSampleLoader()));
    ASSERT_TRUE (loader.loadSampleToPad (0, first).ok);
    EXPECT_TRUE (checkpointLabels (f.p()).isEmpty());

    ASSERT_TRUE (loader.loadSampleToPad (0, second).ok);
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescription(), "Load Sample");
    EXPECT_EQ (checkpointLabels (f.p()), juce::StringArray ("Load Sample A1"));

    EXPECT_FALSE (loader.loadSampleToPad (0, media.file ("missing.wav")).ok);
    EXPECT_EQ (checkpointLabels (f.p()), juce::StringArray ("Load Sample A1"));
    EXPECT_EQ (f.p().getEditHistory().getUndoManager().getUndoDescriptions().size(), 1);
}
