/*
 * Checks the bottom panel against a real processor: first the exact rectangles of its normal,
 * compact and narrow layouts, then its keys, lamps and Rec/Edit hooks. Keys are pressed with
 * synthetic mouse events. The lamps are brought up to date in timerCallback(), so a test calls it
 * before reading one. The panel installs its Rec/Edit handlers in the processor, so the key and
 * toggleRecord() lead to the same action, and it takes them out again when it is destroyed.
 */
#include "FaceTestSupport.h"

#include "edit/Recorder.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/face/FaceBottomComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tulo::FaceBottomComponent;

struct FaceBottomFixture
{
    // Has to stay above the panel: it is then built first and destroyed last, and the panel both
    // takes its services from this processor and removes its handlers from it at the end.
    tulo::test::ProcessorFixture f;
    FaceBottomComponent bottom { tulo::FaceServices::of (f.p()) };

    // Reads the engine's atomic flag, which follows a key press at once. The lamp needs a rendered
    // block and a timer call first.
    bool transportRuns() { return f.engine().getInternalTransport().playing.load(); }

    void click (tulo::ButtonComponent& button, juce::ModifierKeys mods = tulo::test::leftButton)
    {
        button.mouseDown (tulo::test::pointerEvent (button, mods));
        button.mouseUp (tulo::test::pointerEvent (button, mods));
    }
};

TEST (FaceBottomLayout, TheNormalPanelSplitsIntoSelectorGridAndTransportColumns)
{
    FaceBottomFixture t;
    t.bottom.setBounds (0, 0, 1000, 254);

    EXPECT_EQ (t.bottom.getBankSelector().getBounds(), juce::Rectangle<int> (0, 0, 105, 254));
    EXPECT_EQ (t.bottom.getPadGrid().getBounds(), juce::Rectangle<int> (105, 0, 621, 254));
    // The three parts fill the width without a gap: 105 + 621 + 274 = 1000.
    EXPECT_EQ (t.bottom.transportBounds(), juce::Rectangle<int> (726, 0, 274, 254));

    const auto columns = t.bottom.transportColumns();
    EXPECT_EQ (columns[0].getWidth(), 96);
    EXPECT_EQ (columns[1].getWidth(), 84);
    EXPECT_EQ (columns[2].getWidth(), 62);
    // The columns start 16 pixels inside the transport area, 726 + 16 = 742. They take 96 + 84 +
    // 62 = 242 pixels, which leaves 16 on the right as well.
    EXPECT_EQ (columns[0].getX(), 742);

    // 71-pixel keys under the 14-pixel band, centred in their columns; Rec/Edit is the small red key.
    EXPECT_EQ (t.bottom.getTapRepeatButton().getBounds(), juce::Rectangle<int> (742 + 12, 14, 71, 71));
    // Offsets are half the spare width, cut to whole pixels: (96 - 71) / 2 = 12 and (84 - 71) / 2
    // = 6. The small key is also centred against the height of the large ones, (71 - 32) / 2 = 19.
    EXPECT_EQ (t.bottom.getRunStopButton().getBounds(), juce::Rectangle<int> (838 + 6, 14, 71, 71));
    EXPECT_EQ (t.bottom.getRecEditButton().getBounds(), juce::Rectangle<int> (922 + 14, 14 + 19, 33, 32));
    // The 12-pixel lamps are centred in the same columns, (84 - 12) / 2 = 36 and (62 - 12) / 2 =
    // 25, and in the 14-pixel band, which gives y = 1.
    EXPECT_EQ (t.bottom.getRunStopLamp().getBounds(), juce::Rectangle<int> (838 + 36, 1, 12, 12));
    EXPECT_EQ (t.bottom.getRecEditLamp().getBounds(), juce::Rectangle<int> (922 + 25, 1, 12, 12));
    EXPECT_EQ (t.bottom.getPadGrid().getLayout().columns, 8);
}

TEST (FaceBottomLayout, TheCompactTransportGrowsWithTheWidthUpToFortyPixels)
{
    struct Case
    {
        int width;
        int transport;
    };
    // 314 is the normal 274 plus 40. A width of 2000 gets no more than 1213 does, and the rest
    // goes to the pads.
    for (const auto c : { Case { 1213, 314 }, Case { 1100, 285 }, Case { 1053, 274 }, Case { 2000, 314 } })
    {
        SCOPED_TRACE (c.width);
        FaceBottomFixture t;
        t.bottom.setCompactLayout (true);
        t.bottom.setBounds (0, 0, c.width, 122);
        EXPECT_EQ (t.bottom.transportBounds().getWidth(), c.transport);
        EXPECT_EQ (t.bottom.getPadGrid().getWidth(), c.width - 105 - c.transport);
        // The keys and the pads share one size, from the grid's width, at most 88.
        const auto expected = juce::jmin (static_cast<int> ((static_cast<float> (c.width - 105 - c.transport) - 32.0f) * 0.125f - 6.0f), 88);
        // At 1100 the grid is 1100 - 105 - 285 = 711 wide, and (711 - 32) / 8 - 6 = 78.9 is cut to
        // 78. At 1213 the grid is 794 wide and the result 89.25, so the limit of 88 applies.
        EXPECT_EQ (t.bottom.getButtonSize(), expected);
        EXPECT_EQ (static_cast<int> (t.bottom.getPadGrid().getLayout().padSize), expected);
        EXPECT_EQ (t.bottom.getRecEditButton().getWidth(), 44);
    }
}

TEST (FaceBottomLayout, ANarrowPanelShowsTheModeMirrorAndLeavingItRestoresTheEightPadRow)
{
    FaceBottomFixture t;
    t.bottom.setBounds (0, 0, 520, 396);
    EXPECT_FALSE (t.bottom.getModeMirrorButton().isVisible());

    // 118 is the pad size. 36 is the space between the grid, which ends at 2 * 118 + 22 = 258, and
    // the control row, which starts at 294.
    t.bottom.setNarrowLayout (true, 118, 36);
    EXPECT_TRUE (t.bottom.getModeMirrorButton().isVisible());
    for (int i = 0; i < FaceBottomComponent::numMirrorLamps; ++i)
        EXPECT_TRUE (t.bottom.getMirrorLamp (i).isVisible());
    EXPECT_TRUE (t.bottom.getBankSelector().isNarrow());
    const auto& narrowGrid = t.bottom.getPadGrid().getLayout();
    EXPECT_EQ (narrowGrid.columns, 4);
    EXPECT_FLOAT_EQ (narrowGrid.padSize, 118.0f);
    EXPECT_LE (narrowGrid.labelFontHeight, 0.0f);
    EXPECT_EQ (t.bottom.getPadGrid().getBounds(), juce::Rectangle<int> (0, 0, 520, 2 * 118 + 22));

    // The control row under the pads: selector 116, gap 8, mode group 168, gap 4, then thirds of 224.
    const auto top = 36 + 2 * 118 + 22;
    EXPECT_EQ (t.bottom.getBankSelector().getBounds(), juce::Rectangle<int> (0, top, 116, 396 - top));
    EXPECT_EQ (t.bottom.getModeMirrorButton().getBounds(), juce::Rectangle<int> (124, top + 23, 44, 42));
    EXPECT_EQ (t.bottom.getMirrorLamp (0).getBounds(), juce::Rectangle<int> (124 + 48 + 15 - 6, top + 29, 12, 12));
    EXPECT_EQ (t.bottom.getTapRepeatButton().getBounds(), juce::Rectangle<int> (56, 56).withCentre ({ 296 + 37, top + 48 }));
    // The keys have 520 - 296 = 224 pixels. A third is cut to 74, so the columns start at 296, 370
    // and 444, and the last takes the two spare pixels: 76.
    EXPECT_EQ (t.bottom.getRecEditButton().getBounds(), juce::Rectangle<int> (444 + (76 - 44) / 2, top + 23, 44, 42));

    t.bottom.setModeMirrorLamps (false, true, false, true);
    EXPECT_FALSE (t.bottom.getMirrorLamp (0).isLit());
    EXPECT_TRUE (t.bottom.getMirrorLamp (1).isLit());
    EXPECT_TRUE (t.bottom.getMirrorLamp (3).isLit());

    // The zeros aren't used as sizes when the narrow layout is off; the grid returns to its own
    // measurements for eight columns.
    t.bottom.setNarrowLayout (false, 0, 0);
    EXPECT_FALSE (t.bottom.getModeMirrorButton().isVisible());
    EXPECT_FALSE (t.bottom.getMirrorLamp (2).isVisible());
    const auto& wideGrid = t.bottom.getPadGrid().getLayout();
    EXPECT_EQ (wideGrid.columns, 8);
    EXPECT_FLOAT_EQ (wideGrid.labelFontHeight, 14.72f);
    EXPECT_EQ (t.bottom.getBankSelector().getBounds(), juce::Rectangle<int> (0, 0, 105, 396));
}

TEST (FaceBottomTransport, ALeftClickTogglesRunStopAndARightClickStopsEverything)
{
    FaceBottomFixture t;
    t.bottom.setBounds (0, 0, 1000, 254);
    auto& runStop = t.bottom.getRunStopButton();

    t.click (runStop);
    EXPECT_TRUE (t.transportRuns());
    t.click (runStop);
    EXPECT_FALSE (t.transportRuns());

    t.click (runStop);
    // Recording is started on the Recorder itself and not with the key, so the right click has two
    // running things to stop.
    t.f.p().getRecorder().startRecording();
    ASSERT_TRUE (t.transportRuns());
    t.click (runStop, tulo::test::rightButton);
    EXPECT_FALSE (t.transportRuns());
    EXPECT_FALSE (t.f.p().getRecorder().isRecording());
    // A second right click on a stopped machine starts nothing.
    t.click (runStop, tulo::test::rightButton);
    EXPECT_FALSE (t.transportRuns());
}

TEST (FaceBottomTransport, TapRepeatTapsTheTempoBeforeRepeatBeginsOnTheSamePress)
{
    FaceBottomFixture t;
    // One list for all three callbacks, so the order between them is checked and not only that
    // each was called.
    std::vector<std::string> calls;
    t.bottom.onTapTempo = [&]
    { calls.push_back ("tap"); };
    t.bottom.onRepeatBegin = [&]
    { calls.push_back ("begin"); };
    t.bottom.onRepeatEnd = [&]
    { calls.push_back ("end"); };
    t.bottom.setBounds (0, 0, 1000, 254);

    auto& tap = t.bottom.getTapRepeatButton();
    tap.mouseDown (tulo::test::pointerEvent (tap));
    EXPECT_EQ (calls, (std::vector<std::string> { "tap", "begin" }));
    tap.mouseUp (tulo::test::pointerEvent (tap));
    EXPECT_EQ (calls, (std::vector<std::string> { "tap", "begin", "end" }));
}

TEST (FaceBottomRecEdit, AnOverrideThatHandlesThePressNeverRecordsAndTheLampFollowsSongEdit)
{
    FaceBottomFixture t;
    bool songEdit = false;
    t.bottom.onRecEditOverride = [&]
    {
        songEdit = ! songEdit;
        // True tells the panel that the press has been dealt with, which keeps the recorder out of
        // it.
        return true;
    };
    t.bottom.isSongEditActive = [&]
    { return songEdit; };
    t.bottom.setBounds (0, 0, 1000, 254);

    // The key, and the processor's Rec/Edit as a host or a control surface presses it.
    t.click (t.bottom.getRecEditButton());
    EXPECT_FALSE (t.f.p().getRecorder().isRecording());
    t.bottom.timerCallback();
    EXPECT_TRUE (t.bottom.getRecEditLamp().isLit());
    // True while the recorder is idle, so the answer comes from the song-edit state that the panel
    // passes on.
    EXPECT_TRUE (t.f.p().isRecordingActive());

    // This takes the same route through the override and flips songEdit back to false. The key
    // flashes because the press didn't come from the key itself.
    t.f.p().toggleRecord();
    EXPECT_FALSE (t.f.p().getRecorder().isRecording());
    t.bottom.timerCallback();
    EXPECT_FALSE (t.bottom.getRecEditLamp().isLit());
    EXPECT_TRUE (t.bottom.getRecEditButton().isFlashing());
}

TEST (FaceBottomRecEdit, WithoutAnOverrideRecEditStartsAndEndsTheRecordingPassFromEveryInput)
{
    FaceBottomFixture t;
    t.bottom.setBounds (0, 0, 1000, 254);

    t.click (t.bottom.getRecEditButton());
    EXPECT_TRUE (t.f.p().getRecorder().isRecording());
    t.bottom.timerCallback();
    EXPECT_TRUE (t.bottom.getRecEditLamp().isLit());

    // Another input reaches the same action through the processor; the key flashes for it.
    EXPECT_FALSE (t.bottom.getRecEditButton().isFlashing());
    t.f.p().toggleRecord();
    EXPECT_FALSE (t.f.p().getRecorder().isRecording());
    EXPECT_TRUE (t.bottom.getRecEditButton().isFlashing());
    t.bottom.timerCallback();
    EXPECT_FALSE (t.bottom.getRecEditLamp().isLit());
}

TEST (FaceBottomRecEdit, ThePanelHandsItsRecEditHooksBackWhenItGoes)
{
    // Declared outside the inner block so that the processor outlives the panel and can be asked
    // about its handlers afterwards.
    tulo::test::ProcessorFixture f;
    {
        FaceBottomComponent bottom (tulo::FaceServices::of (f.p()));
        EXPECT_TRUE (f.p().hasRecEditHandlers());
    }
    // A handler left behind would call into a destroyed panel at the next toggleRecord(). With
    // none installed, the processor starts the recorder directly.
    EXPECT_FALSE (f.p().hasRecEditHandlers());
    f.p().toggleRecord();
    EXPECT_TRUE (f.p().getRecorder().isRecording());
}

TEST (FaceBottomTransport, TheRunStopLampShowsWhetherTheLastRenderedBlockPlayed)
{
    FaceBottomFixture t;
    t.f.p().prepareToPlay (48000.0, 256);
    t.bottom.setBounds (0, 0, 1000, 254);

    t.bottom.timerCallback();
    EXPECT_FALSE (t.bottom.getRunStopLamp().isLit());
    t.f.p().toggleRunStop();
    // Switching the transport on isn't enough for the lamp: a block has to be rendered first, and
    // the timer call then picks up its state. Switching off follows the same order.
    tulo::test::renderStereo (t.f.p(), 48000.0, 256, 0.02, false);
    t.bottom.timerCallback();
    EXPECT_TRUE (t.bottom.getRunStopLamp().isLit());
    t.f.p().toggleRunStop();
    tulo::test::renderStereo (t.f.p(), 48000.0, 256, 0.02, false);
    t.bottom.timerCallback();
    EXPECT_FALSE (t.bottom.getRunStopLamp().isLit());
}

TEST (FaceBottomHelp, TheLampsAnswerForThemselves)
{
    FaceBottomFixture t;
    t.bottom.setBounds (0, 0, 1000, 254);
    const auto lamp = t.bottom.getRunStopLamp().getBounds();
    EXPECT_EQ (t.bottom.helpTargetAt (lamp.getCentre()).id, "led-run-stop");
    // (500, 200) lies over the pad grid, which covers x from 105 to 725; the panel itself names no
    // help target there.
    EXPECT_TRUE (t.bottom.helpTargetAt ({ 500, 200 }).isEmpty());
    EXPECT_EQ (t.bottom.getComponentID(), "faceBottom");
}
} // namespace
