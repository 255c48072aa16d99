/*
 * Works a ProgrammingComponent from outside with synthetic clicks, new bounds and painted
 * snapshots, then reads its lamps, key positions and callbacks. A press on the Song/Segment button
 * goes to the ScreenModeManager, whose change comes back to the lamps and to other listeners. In
 * these tests the manager is declared after the panel and so is destroyed before it, which is why
 * the panel is given a null manager at the end. The last test reaches the panel through a whole
 * FaceTopComponent.
 */
#include "ui/face/ProgrammingComponent.h"

#include "processor/ProcessorTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceTopComponent.h"
#include "ui/face/assets/MachineAssets.h"

#include <gtest/gtest.h>

namespace
{
using tulo::ProgrammingComponent;

// Keeps the modes in the order they arrive, so one comparison checks their values, order and
// number.
struct ModeCount final : ScreenModeManager::Listener
{
    void modeChanged (int mode) override { modes.push_back (mode); }
    std::vector<int> modes;
};

// Calls the mouse handlers directly, so the button needs no window and the result is there on
// return.
void click (tulo::ButtonComponent& button)
{
    button.mouseDown (tulo::test::pointerEvent (button));
    button.mouseUp (tulo::test::pointerEvent (button));
}

// The weights add up to 1, so the result runs from 0 to 255 like the channels.
float luma (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

/** The columns of light caption pixels in an area of the snapshot: their left and right. */
juce::Range<int> lightColumns (const juce::Image& image, juce::Rectangle<int> area)
{
    // -1 stands for no light column found yet, since 0 is a real column.
    int left = -1, right = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (luma (image.getPixelAt (x, y)) > 120.0f)
            {
                // Columns are visited from left to right, so the left edge is set once while the
                // right one keeps moving. The right edge is exclusive and gaps are spanned: light
                // in columns 5 and 9 gives 5 to 10. One light pixel settles a column, hence the
                // break.
                left = left < 0 ? x : left;
                right = x + 1;
                break;
            }
    return left < 0 ? juce::Range<int>() : juce::Range<int> (left, right);
}

juce::Image paintOnDark (ProgrammingComponent& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    // This grey has a luma of 51, well under the 120 from which lightColumns counts a pixel, so
    // the bare background never reads as a caption.
    g.fillAll (juce::Colour (0xff333333));
    panel.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (ProgrammingPanel, AManagerInSongModeLightsTheSongLampAtOnceAndSaysSo)
{
    ProgrammingComponent panel;
    EXPECT_EQ (panel.getComponentID(), "programming");
    EXPECT_TRUE (panel.getSegmentLamp().isLit());
    EXPECT_FALSE (panel.getSongLamp().isLit());

    ScreenModeManager modes;
    // The mode changes before the panel knows the manager, so no later event will tell it. The
    // panel has to read the mode while it is being attached.
    modes.toggleMode();
    std::vector<bool> told;
    panel.onSongModeChanged = [&told] (bool song)
    { told.push_back (song); };
    panel.setScreenModeManager (&modes);
    EXPECT_TRUE (panel.getSongLamp().isLit());
    EXPECT_FALSE (panel.getSegmentLamp().isLit());
    // Exactly one call: the callback must report the mode found on attaching, and not report it
    // twice.
    EXPECT_EQ (told, std::vector<bool> { true });
    panel.setScreenModeManager (nullptr); // the manager goes first
}

TEST (ProgrammingPanel, TwoSwitchPressesReturnToTheModeAndTellEveryListener)
{
    ProgrammingComponent panel;
    ScreenModeManager modes;
    ModeCount other;
    modes.addListener (&other);
    panel.setScreenModeManager (&modes);

    click (panel.getSongSegmentButton());
    EXPECT_EQ (modes.getMode(), ScreenModeManager::songMode);
    EXPECT_TRUE (panel.getSongLamp().isLit());
    click (panel.getSongSegmentButton());
    EXPECT_EQ (modes.getMode(), ScreenModeManager::segmentMode);
    EXPECT_TRUE (panel.getSegmentLamp().isLit());
    EXPECT_EQ (other.modes, (std::vector<int> { 1, 0 }));
    // The listener is declared after the manager and is destroyed first, so it is taken off while
    // both still exist.
    modes.removeListener (&other);
    panel.setScreenModeManager (nullptr); // the manager goes first
}

TEST (ProgrammingPanel, KeysAreCentredInEightColumnsBesideTheSongBlockOrOverTheWholePortraitWidth)
{
    ProgrammingComponent panel;
    panel.setBounds (0, 0, 782, 130);
    // Normal: 750 usable, the first 105 for the Song/Segment block.
    const auto column = (750.0f - 105.0f) / 8.0f;
    for (int key = 0; key < ProgrammingComponent::numButtons; ++key)
    {
        const auto& button = *panel.getKeyButton (key);
        // A column is 80.625 wide, which puts key 0 at about 145.3 and key 7 at about 709.7.
        // Button bounds are whole numbers, so the centre may be up to a pixel off.
        EXPECT_NEAR (button.getBounds().toFloat().getCentreX(), 105.0f + column * (key + 0.5f), 1.0f) << key;
        EXPECT_EQ (button.getWidth(), 33);
        EXPECT_EQ (button.getHeight(), 32);
    }
    // An index just past either end gives null and not a neighbouring key.
    EXPECT_EQ (panel.getKeyButton (8), nullptr);
    EXPECT_EQ (panel.getKeyButton (-1), nullptr);
    EXPECT_LT (panel.getSongSegmentButton().getRight(), 106);
    EXPECT_TRUE (panel.getSongSegmentButton().isVisible());
    // The lamps share a left edge, with the song lamp above the button and the segment lamp below
    // it.
    EXPECT_EQ (panel.getSongLamp().getX(), panel.getSegmentLamp().getX());
    EXPECT_LT (panel.getSongLamp().getY(), panel.getSongSegmentButton().getY());
    EXPECT_GT (panel.getSegmentLamp().getY(), panel.getSongSegmentButton().getBottom());

    panel.setPortraitLayout (true);
    panel.setBounds (0, 0, 540, 134);
    EXPECT_FALSE (panel.getSongSegmentButton().isVisible());
    EXPECT_FALSE (panel.getSongLamp().isVisible());
    EXPECT_FALSE (panel.getSegmentLamp().isVisible());
    EXPECT_FLOAT_EQ (panel.getTitle().getScale(), 1.25f);
    for (int key = 0; key < ProgrammingComponent::numButtons; ++key)
    {
        const auto& button = *panel.getKeyButton (key);
        // Without the block the keys share all 540 pixels: 67.5 for each, with key 0 centred at
        // 33.75 and key 7 at 506.25.
        EXPECT_NEAR (button.getBounds().toFloat().getCentreX(), 540.0f / 8.0f * (key + 0.5f), 1.0f) << key;
        EXPECT_EQ (button.getWidth(), 44);
    }
}

TEST (ProgrammingPanel, BothCaptionsShowInTheirBandsAndPortraitShortensSegLength)
{
    ProgrammingComponent panel;
    panel.setBounds (0, 0, 782, 130);
    const auto normal = paintOnDark (panel);
    for (int key = 0; key < ProgrammingComponent::numButtons; ++key)
    {
        SCOPED_TRACE (key);
        EXPECT_FALSE (lightColumns (normal, panel.upperCaptionArea (key)).isEmpty()) << ProgrammingComponent::upperCaption (key);
        EXPECT_FALSE (lightColumns (normal, panel.lowerCaptionArea (key)).isEmpty()) << ProgrammingComponent::lowerCaption (key);
        // In whole numbers, less than Y + 1 means at most Y: a caption band may touch its key but
        // not overlap it. The next check does the same below the key.
        EXPECT_LT (panel.upperCaptionArea (key).getBottom(), panel.getKeyButton (key)->getY() + 1);
        EXPECT_GT (panel.lowerCaptionArea (key).getY(), panel.getKeyButton (key)->getBottom() - 1);
    }
    // The block's own captions beside the lamps.
    EXPECT_FALSE (lightColumns (normal, { panel.getSongLamp().getRight(), panel.getSongLamp().getY(), 60, 12 }).isEmpty());

    panel.setPortraitLayout (true);
    panel.setBounds (0, 0, 540, 134);
    // Key 4 gets a shorter text in portrait, while its neighbour keeps the usual one.
    EXPECT_EQ (panel.shownLowerCaption (4), "SegLen");
    EXPECT_EQ (panel.shownLowerCaption (5), "Erase");
    const auto portrait = paintOnDark (panel);
    const auto shown = lightColumns (portrait, panel.lowerCaptionArea (4));
    ASSERT_FALSE (shown.isEmpty());
    // The width limit is measured with this font and size. If portrait captions are drawn larger,
    // the size here has to follow.
    const auto font = MachineAssets::europaFont (15.5f);
    EXPECT_LE (shown.getLength(), font.getStringWidth ("SegLen") + 2) << "the short caption, not Seg Length squeezed";
}

TEST (ProgrammingPanel, HelpFindsTheLampsUnlessThePortraitHidesThem)
{
    ProgrammingComponent panel;
    panel.setBounds (0, 0, 782, 130);
    const auto song = panel.helpTargetAt (panel.getSongLamp().getBounds().getCentre());
    EXPECT_EQ (song.id, "led-song");
    EXPECT_EQ (panel.helpTargetAt (panel.getSegmentLamp().getBounds().getCentre()).id, "led-segment");
    EXPECT_TRUE (panel.helpTargetAt (panel.getKeyButton (3)->getBounds().getCentre()).id.isEmpty()) << "keys answer for themselves";

    panel.setPortraitLayout (true);
    panel.setBounds (0, 0, 540, 134);
    // A hidden lamp still has bounds, so its centre can be asked about. The answer must depend on
    // whether the lamp is shown, not on its bounds alone.
    EXPECT_TRUE (panel.helpTargetAt (panel.getSongLamp().getBounds().getCentre()).id.isEmpty());
}

TEST (ProgrammingPanel, KeysCarryTheirIdsAndReportPressAndRelease)
{
    ProgrammingComponent panel;
    // Listed by key index, so the order here is the order of the keys from left to right.
    const char* ids[] = { "button-trigger-metronome", "button-repeat-swing", "button-subsong-copy", "button-edit-timesig",
                          "button-insert-seglength", "button-delete-erase", "button-tempo-quantize", "button-mix-undo" };
    std::vector<int> pressed, released;
    panel.onKeyPressed = [&pressed] (int key)
    { pressed.push_back (key); };
    panel.onKeyReleased = [&released] (int key)
    { released.push_back (key); };
    for (int key = 0; key < ProgrammingComponent::numButtons; ++key)
    {
        EXPECT_EQ (panel.getKeyButton (key)->getComponentID(), ids[key]);
        click (*panel.getKeyButton (key));
    }
    EXPECT_EQ (pressed, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    // Equal lists mean that each press was followed up by one release of the same key number.
    EXPECT_EQ (released, pressed);
    EXPECT_EQ (panel.getSongSegmentButton().getComponentID(), "button-song-segment");
}

TEST (ProgrammingPanel, KeyZeroTwiceInTheFaceTurnsTheCountInModeOnAndOff)
{
    tulo::test::ProcessorFixture f;
    tulo::FaceTopComponent top (tulo::FaceServices::of (f.p()));
    // The fixture is declared before the face, so the processor outlives the component built on
    // its services.
    auto& key = *top.getProgramming().getKeyButton (0);
    click (key);
    EXPECT_EQ (top.getPerformanceModeManager().getMode(), tulo::PerformanceModeManager::countIn);
    // Checks the number itself besides the name, so a renumbered mode would be noticed.
    EXPECT_EQ (top.getPerformanceModeManager().getMode(), 15);
    click (key);
    EXPECT_EQ (top.getPerformanceModeManager().getMode(), 0);
}
