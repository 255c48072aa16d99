/*
 * Checks the commands that a pad face or editor sends to the engine: their queue, the press and
 * hold counts, the hooks that let a face claim a pad, and the handling of bad arguments. All runs
 * on one thread, so commands wait until the test renders and a queue can be filled to an exact
 * length. Press and hold counts, in contrast, change at the call itself and are read without
 * rendering. Results are taken from the sink's events, the engine's counters and the rendered
 * sound.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace tulo::test;
} // namespace

// The queue takes 255 commands between renders. A further one is refused and counted, and does not
// overwrite an older one.
TEST (AudioEngineCommands, A256thQueuedCommandIsLostThe255BeforePlayInOneBlock)
{
    EngineFixture f;
    f.load (0, toneBuffer (300.0, 1.0));
    for (int i = 0; i < 256; ++i)
        f.engine.triggerPad (0, 1.0f);

    const auto out = f.render (128);
    EXPECT_EQ (f.sink.noteOns (0), 255);
    EXPECT_GT (rms (out, 0), 0.05f);
    // The sink's count is cumulative, so a command left over from the first block would raise it
    // to 256 here.
    f.render (128);
    EXPECT_EQ (f.sink.noteOns (0), 255) << "nothing was left waiting";
    EXPECT_EQ (f.engine.getDroppedPadCommandCount(), 1u) << "the lost one was counted";

    // The queue is empty again and nothing is rendered in between, so 255 of the 300 fit and 45
    // are added to the one lost earlier.
    for (int i = 0; i < 300; ++i)
        f.engine.triggerPad (0, 1.0f);
    EXPECT_EQ (f.engine.getDroppedPadCommandCount(), 1u + 45u);
}

TEST (AudioEngineCommands, TriggerAndReleaseRunInQueueOrder)
{
    EngineFixture f;
    f.pad (1).setTriggerMode (1); // gate
    // No release tail, so the sound can end inside its first block. The tone itself lasts two
    // seconds, so an end before sample 128 can only come from the release.
    f.pad (1).setReleaseTime (0);
    f.load (1, toneBuffer (300.0, 2.0));

    f.engine.triggerPad (1, 1.0f);
    f.engine.releasePad (1);
    const auto out = f.render (2048);
    EXPECT_LT (endOfSound (out.getReadPointer (0), 2048, 1.0e-4f), 128) << "released at the start of the block it began in";
    ASSERT_GE (f.sink.count, 2);
    EXPECT_TRUE (f.sink.events[0].noteOn);
    EXPECT_FALSE (f.sink.events[1].noteOn);
}

// Nothing is rendered in this test: the counts belong to the call, not to the block that later
// plays the sound.
TEST (AudioEngineCommands, PressesCountAndTwoLiftsLeaveTheHoldAtZero)
{
    EngineFixture f;
    f.load (2, toneBuffer (300.0, 1.0));

    f.engine.pressPad (2, 0.8f);
    EXPECT_EQ (f.engine.padStartCount (2), 1);
    EXPECT_EQ (f.engine.padHitCount (2), 1);
    EXPECT_EQ (f.engine.padHoldLevel (2), 1);

    f.engine.liftPad (2);
    // One press, two lifts: the hold stops at zero and does not go to -1, which would leave the
    // next press unbalanced.
    f.engine.liftPad (2);
    EXPECT_EQ (f.engine.padHoldLevel (2), 0);
    f.engine.triggerPad (2, 1.0f);
    EXPECT_EQ (f.engine.padStartCount (2), 1) << "a queued trigger is not a played hit";
}

TEST (AudioEngineCommands, ACapturedPressMakesNoSoundAndItsLiftGoesToTheFace)
{
    EngineFixture f;
    f.load (4, toneBuffer (300.0, 1.0));
    std::vector<int> released;
    // The first function claims a pad by returning true, and the second is told when a claimed pad
    // is let go. The address passed first only identifies the owner.
    f.engine.setPadActivityCallbacks (
        &f, [] (int pad)
        { return pad == 4; },
        [&] (int pad)
        { released.push_back (pad); });

    f.engine.pressPad (4, 1.0f);
    EXPECT_EQ (f.engine.padHitCount (4), 0);
    EXPECT_TRUE (isSilent (f.render (512)));
    f.engine.liftPad (4);
    EXPECT_EQ (released, std::vector<int> { 4 });

    f.engine.pressPad (4, 1.0f);
    // Empty functions from the same owner remove its hooks. The pad is still held at this moment,
    // so the release is reported once more before they go.
    f.engine.setPadActivityCallbacks (&f, {}, {});
    EXPECT_EQ (released, (std::vector<int> { 4, 4 })) << "the face going away hands the pad back";
}

TEST (AudioEngineCommands, TheNewestFaceHoldsThePadHooksAndTheOneBeforeGetsThemBack)
{
    EngineFixture f;
    f.load (4, toneBuffer (300.0, 1.0));
    std::vector<std::string> released;
    // Only the addresses of these two matter, as owner identities; their values are not used.
    int older = 0, newer = 0;
    const auto install = [&] (const int& owner, std::string name)
    {
        f.engine.setPadActivityCallbacks (
            &owner, [] (int pad)
            { return pad == 4; },
            [&released, name] (int)
            { released.push_back (name); });
    };
    const auto pressAndLift = [&]
    {
        f.engine.pressPad (4, 1.0f);
        f.engine.liftPad (4);
    };

    install (older, "older");
    install (newer, "newer");
    pressAndLift();
    EXPECT_EQ (released, std::vector<std::string> { "newer" }) << "the newest owner holds the hooks";

    f.engine.pressPad (4, 1.0f);
    // Removed while the pad is held, so the newer owner hears of the release first. The next press
    // then belongs to the older one, which gives newer, newer, older in total.
    f.engine.setPadActivityCallbacks (&newer, {}, {});
    pressAndLift();
    EXPECT_EQ (released, (std::vector<std::string> { "newer", "newer", "older" }))
        << "the going owner gets its held pad back, then the one before holds its own again";

    install (newer, "newer");
    // The older owner is not in charge and holds no pad, so its removal reports nothing. Only the
    // press after it adds the fourth entry.
    f.engine.setPadActivityCallbacks (&older, {}, {});
    pressAndLift();
    EXPECT_EQ (released.back(), "newer") << "an owner going out of turn leaves the holder alone";
    EXPECT_EQ (released.size(), 4u);
    EXPECT_EQ (f.engine.padHitCount (4), 0);

    f.engine.setPadActivityCallbacks (&newer, {}, {});
    EXPECT_FALSE (f.engine.hasPadActivityCallbacks());
    f.engine.pressPad (4, 1.0f);
    f.render (256);
    EXPECT_EQ (f.engine.padHitCount (4), 1) << "with nobody left the engine plays the pad";
    EXPECT_EQ (released.size(), 4u);
}

TEST (AudioEngineCommands, EditorPlayheadFollowsTheLaterVoice)
{
    EngineFixture f;
    f.load (6, toneBuffer (300.0, 2.0));
    // The position is -1 while no voice of the pad plays.
    EXPECT_EQ (f.engine.editorPlayhead (6), -1);

    f.engine.playPadFromEditor (6);
    f.render (1024);
    const auto first = f.engine.editorPlayhead (6);
    EXPECT_GT (first, 900);

    f.engine.playPadFromEditor (6);
    f.render (256);
    // The first voice would be near 1,280 by now, so a value below 300 can only belong to the
    // second one.
    const auto later = f.engine.editorPlayhead (6);
    EXPECT_GT (later, 0);
    EXPECT_LT (later, 300);
}

TEST (AudioEngineCommands, SetRegionMovesTheSoundingVoice)
{
    EngineFixture f;
    f.load (7, toneBuffer (300.0, 2.0));
    f.engine.triggerPad (7, 1.0f);
    f.render (256);
    // Five percent of a two-second tone is 0.05 times 52,080, or 2,604 samples. The voice is
    // already 256 samples in, so about 2,348 remain in the next render.
    f.engine.setPlayingRegion (7, 0.0f, 0.05f, 0.0f); // ends 2,604 samples in
    const auto out = f.render (8192);
    EXPECT_LT (endOfSound (out.getReadPointer (0), 8192, 1.0e-4f), 2604);
}

TEST (AudioEngineCommands, BadInputMovesNothing)
{
    EngineFixture f;
    // With all 32 pads loaded, a bad number that was wrapped or clamped to a valid pad, such as 32
    // to 31, would be heard.
    for (int pad = 0; pad < 32; ++pad)
        f.load (pad, toneBuffer (300.0, 1.0));
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // Just below, just above and far outside the valid range of 0 to 31. The getters must answer
    // such a pad with neutral values too.
    for (const auto pad : { -1, 32, 1000 })
    {
        f.engine.triggerPad (pad, 1.0f);
        f.engine.pressPad (pad, 1.0f);
        f.engine.liftPad (pad);
        f.engine.triggerPadDirect (pad, 1.0f, 0.0f);
        f.engine.cutPadFromEditor (pad);
        f.engine.setPlayingRegion (pad, 0.0f, 1.0f, 0.0f);
        f.engine.startRepeat (pad, 1.0f, 240);
        EXPECT_EQ (f.engine.padStartCount (pad), 0);
        EXPECT_EQ (f.engine.padHoldLevel (pad), 0);
        EXPECT_EQ (f.engine.editorPlayhead (pad), -1);
    }
    // From here the pad is valid and one other argument is bad: a velocity or third argument that
    // is not a number, or a repeat interval of zero or less.
    f.engine.triggerPad (3, nan);
    f.engine.pressPad (3, nan);
    f.engine.triggerPadDirect (3, 1.0f, nan);
    f.engine.startRepeat (3, 1.0f, 0);
    f.engine.startRepeat (3, 1.0f, -5);

    const auto out = f.render (1024);
    EXPECT_TRUE (isSilent (out));
    EXPECT_TRUE (allFinite (out));
    EXPECT_EQ (f.sink.count, 0);
    EXPECT_EQ (f.engine.padStartCount (3), 0);
}

TEST (AudioEngineCommands, CommandsDrainedOfflineAreDropped)
{
    EngineFixture f;
    f.load (0, toneBuffer (300.0, 1.0));
    f.engine.setOfflineRendering (true);
    f.engine.triggerPad (0, 1.0f);
    // This render empties the queue while offline. A command merely held back would sound in the
    // render after the switch.
    f.render (256);
    f.engine.setOfflineRendering (false);
    EXPECT_TRUE (isSilent (f.render (256))) << "discarded, not deferred";
}
