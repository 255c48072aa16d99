/*
 * Drives a whole faceplate without a window: the tests build it over a real processor, send
 * synthetic pointer events, slot presses or MIDI into it, and read back panel bounds, pixels,
 * lamps or rendered audio. The face and the engine meet through the processor, so a press made on
 * the face is checked in the samples that the next render returns. Time moves by hand: audio
 * advances when a test renders, and several tests call the timer callbacks themselves. That makes
 * the order of press, tick and render part of what is tested.
 */
#include "FaceTestSupport.h"

#include "processor/ProcessorTestSupport.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

namespace
{
using tulo::FaceplateComponent;

constexpr double rate = 48000.0;
constexpr int block = 256;

// Declaration order matters: the face is built from services of the processor in `f`, so `f` must
// come first and is destroyed last. The constructor body runs after both members exist, so the
// face is already there when the processor is prepared.
struct FaceplateFixture
{
    FaceplateFixture() { f.p().prepareToPlay (rate, block); }

    tulo::test::ProcessorFixture f;
    FaceplateComponent face { tulo::FaceServices::of (f.p()) };

    // Changes the segment that is active at the time of the call, so a test that switched segments
    // afterwards would have to set it again.
    void setQuantize (int code)
    {
        auto& sequencer = f.p().getSequencerModel();
        sequencer.getSegment (tulo::readActiveSegment (sequencer)).setQuantize (code);
    }

    /** The onsets a listener hears in `seconds` of output: rises out of silence. */
    int onsetsIn (double seconds)
    {
        // Rendering moves the processor on, so consecutive calls listen to consecutive stretches
        // of time, not to the same one.
        const auto out = tulo::test::renderStereo (f.p(), rate, block, seconds, false);
        int onsets = 0;
        // Starts false on every call, so a sound still ringing from before counts as an onset at
        // sample 0. This is why an expected count of 0 also proves that no tail is left.
        bool sounding = false;
        firstOnset = -1;
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // One sample at or below 0.01 ends a sound. A sample of constant level therefore
            // counts once per hit, while a swinging waveform would count again after each zero
            // crossing.
            const auto loud = std::abs (out.getSample (0, i)) > 0.01f;
            if (loud && ! sounding)
            {
                ++onsets;
                firstOnset = i;
            }
            sounding = loud;
        }
        return onsets;
    }

    // Sample index of the first onset within the latest `onsetsIn` call, or -1 if it heard none.
    int firstOnset = -1;
    tulo::ButtonComponent& tap() { return face.getBottom().getTapRepeatButton(); }
    PadGridComponent& grid() { return face.getBottom().getPadGrid(); }
};

TEST (FaceplateLayout, TheNormalAndCompactLayoutsStackTheHalvesInsideTheMargins)
{
    FaceplateFixture t;
    t.face.setBounds (0, 0, 1000, 900);
    // The margins are 32 at each side, 11 above and 7 below: 1000 - 64 = 936 wide and 900 - 18 =
    // 882 high. The halves share that height without a gap, 628 + 254 = 882.
    EXPECT_EQ (t.face.getTop().getBounds(), juce::Rectangle<int> (32, 11, 936, 628));
    EXPECT_EQ (t.face.getBottom().getBounds(), juce::Rectangle<int> (32, 639, 936, 254));

    t.face.setCompactLayout (true);
    EXPECT_TRUE (t.face.getBottom().isCompactLayout());
    // The strip keeps a fixed height of 122 at the lower edge, 893 = 900 - 7, and the top half
    // takes the remaining 760.
    EXPECT_EQ (t.face.getBottom().getBounds(), juce::Rectangle<int> (32, 893 - 122, 936, 122));
    EXPECT_EQ (t.face.getTop().getBounds(), juce::Rectangle<int> (32, 11, 936, 882 - 122));

    // Lower than the strip: the face top gets nothing.
    t.face.setBounds (0, 0, 1000, 100);
    // 100 - 18 leaves 82, less than the 122 the strip wants, so the strip shrinks to 82 and starts
    // right at the top margin.
    EXPECT_EQ (t.face.getBottom().getBounds(), juce::Rectangle<int> (32, 11, 936, 82));
    EXPECT_EQ (t.face.getTop().getHeight(), 0);

    t.face.setCompactLayout (false);
    EXPECT_FALSE (t.face.getBottom().isCompactLayout());
    // Smaller than the margins: nothing goes negative.
    t.face.setBounds (0, 0, 40, 10);
    // 40 - 64 and 10 - 18 are both negative and become 0. The y position is held at the height of
    // 10 instead of the margin's 11, so the empty areas stay inside the face.
    EXPECT_EQ (t.face.getTop().getBounds(), juce::Rectangle<int> (32, 10, 0, 0));
    EXPECT_EQ (t.face.getBottom().getBounds(), juce::Rectangle<int> (32, 10, 0, 0));
}

TEST (FaceplateLayout, TheNarrowLayoutGivesThePadsAndTheGapWhatTheHeightAllows)
{
    struct Case
    {
        int height;
        int padSize;
        juce::Rectangle<int> top, bottom;
    };
    // The margins here are 10 at the sides, 6 above and 8 below. At 1200 the top half ends at 6 +
    // 754 = 760 and the bottom starts at 796, a gap of 36; at 1000 and 900 the halves touch. From
    // 1000 to 900 the pads shrink from 114 to 84.
    const Case cases[] = {
        { 1000, 114, { 10, 6, 520, 634 }, { 10, 640, 520, 352 } },
        { 1200, 118, { 10, 6, 520, 754 }, { 10, 796, 520, 396 } },
        { 900, 84, { 10, 6, 520, 594 }, { 10, 600, 520, 292 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        FaceplateFixture t;
        t.face.setBounds (0, 0, 540, c.height);
        t.face.setNarrowLayout (true);
        EXPECT_EQ (t.face.getTop().getBounds(), c.top);
        EXPECT_EQ (t.face.getBottom().getBounds(), c.bottom);
        EXPECT_TRUE (t.face.getBottom().isNarrowLayout());
        EXPECT_FLOAT_EQ (t.face.getBottom().getPadGrid().getLayout().padSize, static_cast<float> (c.padSize));
    }

    // Narrow wins over compact, and leaving it resets the panels before the next layout.
    FaceplateFixture t;
    t.face.setBounds (0, 0, 540, 1200);
    t.face.setCompactLayout (true);
    t.face.setNarrowLayout (true);
    EXPECT_EQ (t.face.getBottom().getBounds(), juce::Rectangle<int> (10, 796, 520, 396));
    t.face.setNarrowLayout (false);
    EXPECT_FALSE (t.face.getBottom().isNarrowLayout());
    EXPECT_EQ (t.face.getBottom().getPadGrid().getLayout().columns, 8);
    // The compact setting made before the narrow one is still in force: 122 is the strip height
    // again, with the pads back in 8 columns.
    EXPECT_EQ (t.face.getBottom().getBounds().getHeight(), 122);
}

TEST (FaceplatePaint, TheTextureFillsThePanelUnlessTheOwnersPainterTakesIt)
{
    FaceplateFixture t;
    t.face.setBounds (0, 0, 300, 200);
    // Both halves are hidden so that the snapshot holds nothing but what the face itself paints.
    t.face.getTop().setVisible (false);
    t.face.getBottom().setVisible (false);

    const auto textured = tulo::test::snapshotOf (t.face);
    const auto& texture = MachineAssets::bgTexture();
    ASSERT_TRUE (texture.isValid());
    // The modulo expresses tiling from the face's own corner: a point beyond the first tile must
    // match the same offset inside the texture.
    for (const auto point : { juce::Point<int> { 3, 4 }, juce::Point<int> { 150, 120 } })
        EXPECT_EQ (textured.getPixelAt (point.x, point.y), texture.getPixelAt (point.x % texture.getWidth(), point.y % texture.getHeight()));

    int calls = 0;
    t.face.setPaintOverride ([&] (juce::Graphics& g, juce::Rectangle<int> area)
                             {
                                 ++calls;
                                 EXPECT_EQ (area, juce::Rectangle<int> (0, 0, 300, 200));
                                 g.fillAll (juce::Colours::red);
                                 // Returning true tells the face that the panel is painted. With
                                 // false, as in the second painter below, the texture is still
                                 // drawn.
                                 return true; });
    EXPECT_EQ (tulo::test::snapshotOf (t.face).getPixelAt (150, 120), juce::Colours::red);
    EXPECT_EQ (calls, 1);

    // A painter that declines leaves the texture in place.
    t.face.setPaintOverride ([] (juce::Graphics&, juce::Rectangle<int>)
                             { return false; });
    EXPECT_EQ (tulo::test::snapshotOf (t.face).getPixelAt (150, 120), textured.getPixelAt (150, 120));
}

TEST (FaceplateRepeat, AHeldTapRepeatRepeatsAPressedPadAtTheQuantizeStepUntilItIsReleased)
{
    FaceplateFixture t;
    t.f.loadFlatSample (0, 0.5f, 0.01);
    t.setQuantize (5); // 1/16 at 90 BPM: a hit every 1/6 s
    t.face.setBounds (0, 0, 1000, 900);

    // Tap/Repeat goes down before the pad, so the press already finds the repeat held.
    t.tap().mouseDown (tulo::test::pointerEvent (t.tap()));
    t.grid().pressSlot (0, 1.0f);
    // Six hits in 0.9 s; the next one would fall 0.1 s into what follows.
    EXPECT_EQ (t.onsetsIn (0.9), 6);

    // Releasing Tap/Repeat stops the repeat though the pad is still down; its release is quiet.
    t.tap().mouseUp (tulo::test::pointerEvent (t.tap()));
    // The message is built only on failure and after `onsetsIn` has run, so `firstOnset` belongs
    // to this very render.
    EXPECT_EQ (t.onsetsIn (0.5), 0) << "first at " << t.firstOnset;
    t.grid().releaseSlot (0);
    EXPECT_EQ (t.onsetsIn (0.5), 0);
}

TEST (FaceplateRepeat, WithQuantizeOffAPressPlaysOnceAsUsual)
{
    FaceplateFixture t;
    t.f.loadFlatSample (0, 0.5f, 0.01);
    t.setQuantize (0);
    t.face.setBounds (0, 0, 1000, 900);

    t.tap().mouseDown (tulo::test::pointerEvent (t.tap()));
    t.grid().pressSlot (0, 1.0f);
    // A 1/16 repeat would give at least six onsets in this second, so a count of one rules it out.
    EXPECT_EQ (t.onsetsIn (1.0), 1);
    EXPECT_FALSE (t.face.getRepeatController().getHeldPad (0) >= 0);
    t.grid().releaseSlot (0);
    t.tap().mouseUp (tulo::test::pointerEvent (t.tap()));
}

TEST (FaceplateRepeat, APadOfAnotherBankInTheSameSlotTakesOverTheRepeat)
{
    FaceplateFixture t;
    t.f.loadFlatSample (0, 0.5f, 0.01);
    // Pad 8 is slot 0 of bank 1. Its level is a quarter of pad 0's, which lets the peaks tell
    // which pad is sounding.
    t.f.loadFlatSample (8, 0.125f, 0.01);
    t.setQuantize (5);
    t.face.setBounds (0, 0, 1000, 900);

    t.tap().mouseDown (tulo::test::pointerEvent (t.tap()));
    t.grid().pressSlot (0, 1.0f);
    const auto first = tulo::test::renderStereo (t.f.p(), rate, block, 0.5, false);
    t.f.p().getPadManager().selectNextBank();
    // Gives messages pending from the bank change time to run before the slot is pressed again.
    tulo::test::pumpFor (20);
    ASSERT_EQ (t.f.p().getPadManager().getActiveBank(), 1);
    t.grid().pressSlot (0, 1.0f);
    EXPECT_EQ (t.face.getRepeatController().getHeldPad (0), 8);

    // Only the second pad repeats now: as often as the first did, and every hit at its level.
    tulo::test::renderStereo (t.f.p(), rate, block, 0.02, false);
    const auto second = tulo::test::renderStereo (t.f.p(), rate, block, 1.0, false);
    const auto firstPeak = tulo::test::peak (first, 0);
    const auto secondPeak = tulo::test::peak (second, 0);
    EXPECT_GT (secondPeak, 0.01f);
    // With levels of 0.125 against 0.5 the ratio should be near a quarter. A single further hit of
    // the first pad would lift the peak past the half.
    EXPECT_LT (secondPeak, firstPeak * 0.5f);
    t.tap().mouseUp (tulo::test::pointerEvent (t.tap()));
    // Letting go of Tap/Repeat clears the held pad to -1 although slot 0 was never released on the
    // grid.
    EXPECT_EQ (t.face.getRepeatController().getHeldPad (0), -1);
    EXPECT_EQ (t.onsetsIn (0.5), 0);
}

TEST (FaceplatePadHits, WithLiveEraseIdleTheEngineKeepsPlayingHostHitsItself)
{
    FaceplateFixture t;
    t.f.loadFlatSample (0, 0.5f, 0.05);
    t.face.timerCallback();
    // No pad is pressed in this test: the last argument, true here, makes the render bring its own
    // hit.
    const auto out = tulo::test::renderStereo (t.f.p(), rate, block, 0.1, true);
    t.face.timerCallback();
    EXPECT_GT (tulo::test::peak (out, 0), 0.1f);
}
} // namespace

namespace
{
TEST (FaceplateModeMirror, TheNarrowModeButtonCyclesThePerformanceModesAndItsLampsFollowTheSection)
{
    FaceplateFixture t;
    // The face top's own manager: the section and the mirror both follow it.
    auto& modes = t.face.getTop().getPerformanceModeManager();
    auto& performance = t.face.getTop().getPerformance();
    t.face.setBounds (0, 0, 540, 1200);
    t.face.setNarrowLayout (true);

    auto& bottom = t.face.getBottom();
    auto& mirror = bottom.getModeMirrorButton();
    ASSERT_TRUE (mirror.isVisible());
    const auto lampsLit = [&]
    {
        juce::String lit;
        for (int i = 0; i < tulo::FaceBottomComponent::numMirrorLamps; ++i)
            lit << (bottom.getMirrorLamp (i).isLit() ? "1" : "0");
        return lit;
    };
    EXPECT_EQ (lampsLit(), "0000");

    // The cycle has four states, three with one lamp lit and one dark, so the fifth press is back
    // at the first lamp and mode 1.
    for (const auto* expected : { "1000", "0100", "0010", "0000", "1000" })
    {
        mirror.mouseDown (tulo::test::pointerEvent (mirror));
        mirror.mouseUp (tulo::test::pointerEvent (mirror));
        EXPECT_EQ (lampsLit(), expected);
        for (int lamp = 0; lamp < 3; ++lamp)
            EXPECT_EQ (bottom.getMirrorLamp (lamp).isLit(), performance.getModeLamp (lamp).isLit());
    }
    EXPECT_EQ (modes.getMode(), 1);

    // The section's own mode key moves the mirror too.
    performance.getModeCycleButton().mouseDown (tulo::test::pointerEvent (performance.getModeCycleButton()));
    performance.getModeCycleButton().mouseUp (tulo::test::pointerEvent (performance.getModeCycleButton()));
    EXPECT_EQ (lampsLit(), "0100");
}
} // namespace

namespace
{
TEST (FaceplateIdle, IdleTicksOfTheFaceTimersAllocateNothing)
{
    FaceplateFixture t;
    t.face.setBounds (0, 0, 1000, 900);
    auto& bottom = t.face.getBottom();
    auto& grid = bottom.getPadGrid();
    const auto tick = [&]
    {
        // The callbacks are called directly, so the count does not depend on when the message loop
        // would fire the timers.
        t.face.timerCallback();
        grid.timerCallback();
        bottom.timerCallback();
    };
    // A rendered block and a few ticks first, so every lazily made thing exists.
    tulo::test::renderStereo (t.f.p(), rate, block, 0.02, false);
    for (int i = 0; i < 4; ++i)
        tick();

    // Created after the warm-up, so that one-time allocations are not charged to the idle ticks.
    tulo::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        tick();
    EXPECT_EQ (counter.allocations(), 0u);
}
} // namespace

namespace
{
TEST (FaceplatePadHits, AMidiHitWhileLiveEraseIsArmedBecomesAnEraseHoldThatItsReleaseEnds)
{
    FaceplateFixture t;
    t.f.loadFlatSample (0, 0.5f, 0.5);
    auto& erase = t.face.getTop().getLiveErase();
    erase.arm();
    // This tick lets the face pass on the armed state before the note arrives; without it the
    // engine could still play the hit itself.
    t.face.timerCallback();

    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    t.f.p().processBlock (buffer, noteOn);
    // The block takes the note in and the tick lets the face act on it, so the hold is checked
    // after both. Note 36 arrives as pad 0.
    t.face.timerCallback();
    EXPECT_EQ (erase.getHeldPad (0), 0);
    EXPECT_TRUE (t.f.engine().isPadLiveErase (0));
    // Taken by the face, the hit is never heard.
    EXPECT_EQ (t.onsetsIn (0.2), 0);
    // The buffer still holds the output of the block that carried the note, which the render above
    // does not cover.
    EXPECT_TRUE (tulo::test::isSilent (buffer));

    juce::MidiBuffer noteOff;
    noteOff.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    t.f.p().processBlock (buffer, noteOff);
    t.face.timerCallback();
    EXPECT_EQ (erase.getHeldPad (0), -1);
    EXPECT_FALSE (t.f.engine().isPadLiveErase (0));

    // Once live erase stops, the flag goes off and host hits sound again.
    erase.stop();
    t.face.timerCallback();
    const auto out = tulo::test::renderStereo (t.f.p(), rate, block, 0.1, true);
    EXPECT_GT (tulo::test::peak (out, 0), 0.1f);
}
} // namespace
