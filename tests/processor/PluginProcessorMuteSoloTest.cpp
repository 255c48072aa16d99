/*
 * Checks that the engine's mute, solo and audible answers follow the mixer in the project tree,
 * whether a command, an undo, a model setter or the removal of nodes changed it. Each test writes
 * on the state side and reads the result back from the engine. A pad mute stored in the mixes tree
 * is the counter-case and must leave the engine alone.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/MixerStripCommands.h"
#include "state/Identifiers.h"
#include "state/MixesModel.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;

TEST (PluginProcessorMuteSolo, TheEngineFollowsTheMixerWhoeverWritesIt)
{
    ProcessorFixture f;
    auto& sequencer = f.p().getSequencerModel();
    auto& history = f.p().getEditHistory();

    // A step with no hook of its own, as the face's keys and menus perform it.
    history.perform (tulo::MixerEditCommand::create (tulo::MixerEditCommand::mute, &sequencer, 3, true).release(), 3, "Mute Pad");
    EXPECT_TRUE (f.engine().isPadMuted (3));
    ASSERT_TRUE (history.undo());
    EXPECT_FALSE (f.engine().isPadMuted (3));
    ASSERT_TRUE (history.redo());
    EXPECT_TRUE (f.engine().isPadMuted (3));

    sequencer.setPadSoloed (5, true);
    EXPECT_TRUE (f.engine().isPadSoloed (5));
    EXPECT_FALSE (f.engine().isPadAudible (4)) << "another pad's solo silences it";
    EXPECT_TRUE (f.engine().isPadAudible (5));

    // The mixer's pad node taken away (a cleared sequence) takes its switches with it.
    auto mixer = f.p().getProjectState().getChildWithName (ids::sequencer).getChildWithName (ids::mixer);
    mixer.removeAllChildren (nullptr);
    EXPECT_FALSE (f.engine().isPadMuted (3));
    EXPECT_TRUE (f.engine().isPadAudible (4));
}

TEST (PluginProcessorMuteSolo, AStoredMixsMuteIsNotTheLiveOne)
{
    ProcessorFixture f;
    juce::ValueTree mix (ids::mix);
    juce::ValueTree padMix (ids::padMix);
    padMix.setProperty (ids::index, 2, nullptr);
    mix.appendChild (padMix, nullptr);
    juce::ValueTree (f.p().getMixesModel().getMixesTree()).appendChild (mix, nullptr);
    // The mute is written only after the mix has joined the project, so it arrives as a change in
    // a live tree. padMix still refers to the appended node, since a ValueTree is a shared handle.
    padMix.setProperty (ids::padMuted, true, nullptr);
    EXPECT_FALSE (f.engine().isPadMuted (2));
    EXPECT_TRUE (f.engine().isPadAudible (2));
}
} // namespace
