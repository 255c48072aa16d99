/*
 * Sends raw MIDI messages through a learn controller and a router to the targets of an open deck,
 * and checks what reaches the platter. While learning is on, messages end in commits, which the
 * fixture turns into bindings; once it is cancelled, the same messages move the deck through those
 * bindings, and the model's hook notes each hold.
 */
#include "ui/turntable/TurntableComponent.h"

#include "midi/BindingTestSupport.h"
#include "midi/MidiLearnController.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The open deck's targets in a registry whose MIDI is learned and bound as the processor does;
    the model records the hand on the platter. */
struct TurntableMidi : ::testing::Test, BindingFixture
{
    TurntableMidi()
    {
        engine.learnSink = &learn;
        learn.onCommit = [this] (const MidiLearnController::LearnCommit& c)
        {
            commits.push_back (c);
            // A commit only reports what was learned; without this binding the later messages
            // would reach no target.
            router.setBinding (static_cast<MessageClass> (c.message.messageClass), c.message.channel, c.message.number, c.newEntry, c.message.port);
        };
        model.setStateTree (tree);
        TurntableViewModel::EngineHooks hooks;
        hooks.setPlatterTouch = [this] (bool held, float)
        { holds.push_back (held); };
        model.setEngineHooks (std::move (hooks));
        deck.setViewModel (&model);
        deck.setBounds (0, 0, 1000, 600);
        deck.setControlRegistry (&registry);
        deck.openDeck();
        holds.clear();
    }

    ~TurntableMidi() override
    {
        // Closes first, so the targets leave the registry while the model they act on is still
        // attached.
        deck.closeDeck();
        deck.setViewModel (nullptr);
    }

    static ControlAddress target (const char* id) { return ControlAddress::makeNamed ("app", id); }

    MidiLearnController learn { router, registry };
    std::vector<MidiLearnController::LearnCommit> commits;
    juce::ValueTree tree { ids::turntable };
    std::vector<bool> holds;
    TurntableViewModel model;
    TurntableComponent deck;
};
} // namespace

TEST_F (TurntableMidi, ANoteLearnedOnThePlatterHoldsItAndARelativeKnobJogsIt)
{
    ASSERT_TRUE (learn.beginLearn (target ("ttPlatter")));
    send ({ { 0x90, 60, 127 } });
    ASSERT_EQ (commits.size(), 1u);
    EXPECT_EQ (commits[0].target, target ("ttPlatterTouch")) << "the note is the platter's touch";
    send ({ { 0x80, 60, 0 } });

    // A relative knob: one step forward is a 128th of a turn.
    cc (16, 65);
    cc (16, 65);
    // Learning stayed on after the note, so one session yields both commits.
    ASSERT_EQ (commits.size(), 2u);
    EXPECT_EQ (commits[1].target, target ("ttPlatter"));
    // From here on the messages must go to the bindings. The single step read below also shows
    // that the turns sent while learning left nothing behind.
    learn.cancelLearn();
    deck.endPlatterTouch();
    holds.clear();

    cc (16, 65);
    EXPECT_TRUE (deck.isPlatterHeld());
    EXPECT_NEAR (deck.getPlatterTurns(), 1.0 / 128.0, 1.0e-6);
    ASSERT_FALSE (holds.empty());
    EXPECT_TRUE (holds.front());

    send ({ { 0x90, 60, 100 } });
    EXPECT_TRUE (deck.isPlatterHeld());
    // The knob's step took hold first, yet the note off ends it.
    send ({ { 0x80, 60, 0 } });
    EXPECT_FALSE (deck.isPlatterHeld());
    EXPECT_FALSE (holds.back()) << "note off lets go";
}
