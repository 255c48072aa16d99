/*
 * Checks the header's child buttons and lamps, its layouts, its remaining-time readout with the
 * meter, its help target and its callbacks. Most tests build a fixture that loads the artwork,
 * change the header through its setters, then read child bounds, visibility or pixels. Painting is
 * sampled either from the header alone, without its children, or from a single button's snapshot.
 * Clicks arrive through the message queue, so that test has to pump messages before it looks at
 * the result.
 */
#include "ui/face/HeaderComponent.h"

#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // Red is 229 and green 57 here, a difference of 172 against about none for a grey, and the
    // meter checks use that difference to tell fill from background.
    const juce::Colour red { 0xffe53935 };

    /** A header of the machine view's usual size. */
    struct HeaderFixture
    {
        explicit HeaderFixture (int width = 1200, int height = 60) { header.setSize (width, height); }

        /** The header's own painting, without its buttons over it. */
        juce::Image paintOwn()
        {
            // Calling `paint` directly leaves the children out, so a button lying over the drawing
            // cannot change the sampled pixels. The image starts transparent.
            juce::Image image (juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
            juce::Graphics g (image);
            header.paint (g);
            return image;
        }

        // Declared before the header, so the artwork is loaded before the header is built and
        // stays until after it is destroyed.
        ScopedMachineAssets assets;
        HeaderComponent header;
    };

    // Compares one pixel column over the height of `a`, so both images should have the same
    // height.
    bool sameColumn (const juce::Image& a, const juce::Image& b, int x)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
        return true;
    }
} // namespace

TEST (HeaderComponent, ChildrenStartWithTheirIdsTitlesAndVisibility)
{
    HeaderFixture f;
    auto& h = f.header;
    EXPECT_EQ (h.getComponentID(), "header");
    struct Child
    {
        juce::Component& component;
        const char* id;
        bool visible;
    };
    // Undo, Redo, Views, Menu and the song and segment controls start hidden but already exist as
    // children, so callers can reach them before any mode shows them.
    for (const auto& child : { Child { h.getSettingsButton(), "settingsButton", true }, Child { h.getStoreButton(), "storeButton", true },
                               Child { h.getHelpButton(), "helpButton", true }, Child { h.getUndoButton(), "undoButton", false },
                               Child { h.getRedoButton(), "redoButton", false }, Child { h.getViewsButton(), "viewsButton", false },
                               Child { h.getMenuButton(), "menuButton", false },
                               Child { h.getSegSongButton(), "button-header-seg-song", false },
                               Child { h.getSegmentLamp(), "led-header-seg", false },
                               Child { h.getSongLamp(), "led-header-song", false } })
    {
        EXPECT_EQ (child.component.getComponentID(), child.id);
        EXPECT_EQ (child.component.isVisible(), child.visible) << child.id;
        EXPECT_EQ (child.component.getParentComponent(), &h) << child.id;
    }
    EXPECT_FALSE (h.getUndoButton().isEnabled());
    EXPECT_FALSE (h.getRedoButton().isEnabled());
    EXPECT_EQ (h.getStoreButton().getTitle(), "Store");
    EXPECT_EQ (h.getStoreButton().getTooltip(), "Store");
    EXPECT_EQ (h.getHelpButton().getTooltip(), "Help");
    EXPECT_EQ (h.getMenuButton().getTooltip(), "Menu");
    EXPECT_TRUE (h.getStoreButton().getWantsKeyboardFocus());
    EXPECT_FALSE (h.getStoreButton().getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (h.getSegmentLamp().isLit());
    EXPECT_FALSE (h.getSongLamp().isLit());

    // The two lamps exclude each other: the header starts with the segment lamp lit, and one flag
    // swaps both.
    h.setSongModeLamps (true);
    EXPECT_TRUE (h.getSongLamp().isLit());
    EXPECT_FALSE (h.getSegmentLamp().isLit());
}

TEST (HeaderComponent, NarrowAndViewsModeDecideWhichButtonsShow)
{
    struct Case
    {
        bool narrow, views, handler;
        bool menu, viewsButton, storeAndHelp, lamps;
    };
    // The rows follow four rules. The Menu button needs a handler, the wide layout and views mode
    // off. The Views button shows in views mode or in the narrow layout. Store and Help show only
    // in the wide layout, and the lamps with their switch only in the narrow one. The fourth row,
    // for example, has a handler but is narrow, so Menu stays hidden.
    for (const auto& c : { Case { false, false, false, false, false, true, false }, Case { false, false, true, true, false, true, false },
                           Case { false, true, true, false, true, true, false }, Case { true, false, true, false, true, false, true },
                           Case { true, true, false, false, true, false, true } })
    {
        HeaderFixture f;
        if (c.handler)
            f.header.setMenuHandler ([] {});
        f.header.setViewsMode (c.views);
        f.header.setNarrowLayout (c.narrow);
        const auto label = juce::String (c.narrow ? "narrow " : "") + (c.views ? "views " : "") + (c.handler ? "handler" : "");
        EXPECT_EQ (f.header.getMenuButton().isVisible(), c.menu) << label;
        EXPECT_EQ (f.header.getViewsButton().isVisible(), c.viewsButton) << label;
        EXPECT_EQ (f.header.getStoreButton().isVisible(), c.storeAndHelp) << label;
        EXPECT_EQ (f.header.getHelpButton().isVisible(), c.storeAndHelp) << label;
        EXPECT_EQ (f.header.getSegmentLamp().isVisible(), c.lamps) << label;
        EXPECT_EQ (f.header.getSongLamp().isVisible(), c.lamps) << label;
        EXPECT_EQ (f.header.getSegSongButton().isVisible(), c.lamps) << label;
        EXPECT_TRUE (f.header.getSettingsButton().isVisible()) << label;
    }

    // Leaving the narrow layout restores the normal set.
    HeaderFixture f;
    f.header.setMenuHandler ([] {});
    f.header.setNarrowLayout (true);
    f.header.setNarrowLayout (false);
    EXPECT_TRUE (f.header.getMenuButton().isVisible());
    EXPECT_TRUE (f.header.getStoreButton().isVisible());
    EXPECT_FALSE (f.header.getSongLamp().isVisible());
}

TEST (HeaderComponent, ButtonsArePlacedFromTheRightInBothLayouts)
{
    HeaderFixture f (1200, 60);
    // Wide layout: 36 pixel buttons with 8 pixels at the right edge and between them, so the left
    // edges step by 44: 1156, 1112, 1068. Each is centred vertically, (60 - 36) / 2 = 12.
    EXPECT_EQ (f.header.getSettingsButton().getBounds(), juce::Rectangle<int> (1156, 12, 36, 36));
    EXPECT_EQ (f.header.getStoreButton().getBounds(), juce::Rectangle<int> (1112, 12, 36, 36));
    EXPECT_EQ (f.header.getHelpButton().getBounds(), juce::Rectangle<int> (1068, 12, 36, 36));
    EXPECT_EQ (f.header.getMenuButton().getBounds(), juce::Rectangle<int> (14, 17, 26, 26));
    EXPECT_EQ (f.header.getViewsButton().getBounds(), juce::Rectangle<int> (14, 12, 36, 36));

    f.header.setNarrowLayout (true);
    // Narrow layout: Settings grows to 44 pixels with a margin of 10. The switch at 1028 to 1068
    // has a lamp on each side, 6 pixels away: the segment lamp ends at 1022 and the song lamp
    // starts at 1074.
    EXPECT_EQ (f.header.getSettingsButton().getBounds(), juce::Rectangle<int> (1146, 8, 44, 44));
    EXPECT_EQ (f.header.getSongLamp().getBounds(), juce::Rectangle<int> (1074, 24, 12, 12));
    EXPECT_EQ (f.header.getSegSongButton().getBounds(), juce::Rectangle<int> (1028, 11, 40, 38));
    EXPECT_EQ (f.header.getSegmentLamp().getBounds(), juce::Rectangle<int> (1010, 24, 12, 12));
    const auto views = f.header.getViewsButton().getBounds();
    EXPECT_EQ (views.getWidth(), 42);
    EXPECT_EQ (views.getHeight(), 42);
    EXPECT_EQ (views.getY(), 9);
    EXPECT_GT (views.getX(), 26 + 40) << "right of the logotype, grown to 1.25";
}

TEST (HeaderComponent, AnUnchangedReadoutDoesNotRepaint)
{
    HeaderFixture f;
    f.header.setVisible (true); // the framework drops repaints of hidden components
    auto& repaints = RepaintRecorder::installIn (f.header);
    f.header.setRemReadout ("5.2s", red, true, 0.5f);
    EXPECT_EQ (repaints.areas.size(), 1u);
    // The fraction is kept in steps of 1/128, and 0.503 * 128 = 64.4 falls on the same step as
    // 0.5. Without that step a slowly moving value would repaint the header on changes too small
    // to matter.
    f.header.setRemReadout ("5.2s", red, true, 0.503f); // the same 64/128
    EXPECT_EQ (repaints.areas.size(), 1u);
    f.header.setRemReadout ("5.2s", red, true, 0.5f);
    f.header.setNarrowLayout (false);
    f.header.setViewsMode (false);
    f.header.setSongModeLamps (false);
    EXPECT_EQ (repaints.areas.size(), 1u) << "unchanged flags do not repaint either";

    // Each of these four calls changes one input: text, colour, visibility, then fraction. Each
    // must cause one repaint, which takes the count from 1 to 5.
    f.header.setRemReadout ("5.3s", red, true, 0.5f);
    f.header.setRemReadout ("5.3s", juce::Colour (0xff43a047), true, 0.5f);
    f.header.setRemReadout ("5.3s", juce::Colour (0xff43a047), false, 0.5f);
    f.header.setRemReadout ("5.3s", juce::Colour (0xff43a047), false, 0.6f);
    EXPECT_EQ (repaints.areas.size(), 5u);

    struct Case
    {
        float given, stored;
    };
    // Stored steps by example: 0.98 * 128 = 125.4 is kept as 125 and 0.01 * 128 = 1.28 as 1. Input
    // outside 0 to 1 is clamped, so -2 gives 0 and 7 gives 1.
    for (const auto& c : { Case { 0.98f, 125.0f / 128 }, Case { 0.97f, 124.0f / 128 }, Case { 0.01f, 1.0f / 128 }, Case { -2.0f, 0.0f },
                           Case { 7.0f, 1.0f } })
    {
        f.header.setRemReadout ("5.3s", red, true, c.given);
        EXPECT_FLOAT_EQ (f.header.getRemFraction(), c.stored) << c.given;
    }
}

TEST (HeaderComponent, TheMeterRoundsItsRightCornersOnlyWhenNearlyFull)
{
    // Top row of the fill two pixels in from its end, against the same row further in: a
    // rounded corner leaves that pixel to the header's grey, a square one fills it red.
    const auto redness = [] (juce::Colour c)
    { return c.getRed() - c.getGreen(); };
    const auto cornerShortfall = [redness] (float fraction)
    {
        HeaderFixture f;
        f.header.setRemReadout ("12.3s", red, true, fraction);
        const auto image = f.paintOwn();
        const auto meter = f.header.meterBox();
        // Uses the stored fraction, not the one passed in, because the fill ends at the stored
        // step and a probe two pixels from the end would otherwise be misplaced.
        const auto end = (int) (meter.getX() + f.header.getRemFraction() * HeaderComponent::meterWidth);
        const auto y = (int) meter.getY();
        return redness (image.getPixelAt (end - 20, y)) - redness (image.getPixelAt (end - 2, y));
    };
    // The two inputs lie on either side of the switch: 0.98 is stored as 125/128 and gets round
    // right corners, 0.97 as 124/128 and keeps them square.
    EXPECT_GT (cornerShortfall (0.98f), 40) << "all four corners rounded";
    EXPECT_LT (cornerShortfall (0.97f), 10) << "right corners square";

    HeaderFixture f;
    f.header.setRemReadout ("12.3s", red, true, 0.97f);
    const auto image = f.paintOwn();
    const auto meter = f.header.meterBox();
    const auto left = juce::Point<int> ((int) meter.getX(), (int) meter.getY());
    EXPECT_LT (redness (image.getPixelAt (left.x + 1, left.y)), 0x50) << "the left corners are always rounded";
    const auto fill = image.getPixelAt (left.x + 40, left.y + 12);
    EXPECT_GT (fill.getRed(), fill.getGreen() + 100) << "filled in the readout's colour";
}

TEST (HeaderComponent, ATinyFractionStillFillsTenPixels)
{
    HeaderFixture f;
    f.header.setRemReadout ("0.1s", red, true, 0.01f);
    const auto image = f.paintOwn();
    const auto meter = f.header.meterBox();
    const auto y = (int) meter.getCentreY();
    // A fraction of 0.01 is stored as 1/128 of the meter, which alone would be a sliver. The fill
    // is widened to ten pixels, so offsets 2, 5 and 8 are red while 12 and 20 are not.
    for (const auto dx : { 2, 5, 8 })
    {
        const auto pixel = image.getPixelAt ((int) meter.getX() + dx, y);
        EXPECT_GT (pixel.getRed(), pixel.getGreen() + 60) << dx;
    }
    for (const auto dx : { 12, 20 })
    {
        const auto pixel = image.getPixelAt ((int) meter.getX() + dx, y);
        EXPECT_LT (pixel.getRed(), pixel.getGreen() + 30) << dx;
    }

    // The minimum width applies only above zero; a fraction of 0 must leave the meter empty.
    f.header.setRemReadout ("0.1s", red, true, 0.0f);
    const auto empty = f.paintOwn();
    const auto pixel = empty.getPixelAt ((int) meter.getX() + 5, y);
    EXPECT_LT (pixel.getRed(), pixel.getGreen() + 30) << "no fill at 0";
}

TEST (HeaderComponent, AHeaderTooNarrowForTheReadoutStillDrawsTheSubtitle)
{
    HeaderFixture wide (1200, 60);
    HeaderFixture narrow (620, 60);
    for (auto* f : { &wide, &narrow })
        f->header.setRemReadout ("12.3s", red, true, 0.5f);
    EXPECT_FALSE (wide.header.meterBox().isEmpty());
    EXPECT_TRUE (narrow.header.meterBox().isEmpty());

    // Without any readout the narrow header paints the same: the group is left out whole,
    // while the subtitle letters still differ from a bare background.
    HeaderFixture bare (620, 60);
    // Equal columns across the full width show that text and meter are dropped together, not cut
    // off or drawn partly.
    const auto withReadout = narrow.paintOwn();
    const auto withoutReadout = bare.paintOwn();
    for (int x = 0; x < 620; ++x)
        ASSERT_TRUE (sameColumn (withReadout, withoutReadout, x)) << x;

    // The subtitle starts after the logotype: its first letter shows where a header whose
    // logotype is shifted by the Menu button has only background.
    HeaderFixture shifted (620, 60);
    shifted.header.setMenuHandler ([] {});
    const auto moved = shifted.paintOwn();
    auto differing = 0;
    // Both pictures would match here if nothing were drawn, so more than 100 differing columns
    // prove that the shifted content is there. The Menu button itself is not in either picture.
    for (int x = 100; x < 500; ++x)
        differing += sameColumn (withReadout, moved, x) ? 0 : 1;
    EXPECT_GT (differing, 100);
}

TEST (HeaderComponent, WithoutAMenuHandlerTheLogotypeStartsAtThirtyTwo)
{
    HeaderFixture plain;
    HeaderFixture withMenu;
    withMenu.header.setMenuHandler ([] {});
    const auto a = plain.paintOwn();
    const auto b = withMenu.paintOwn();
    // Both pictures hold only background left of the logotype, so the first differing column is
    // where the unshifted one begins. If no column differs, `first` stays -1 and the lower bound
    // fails.
    auto first = -1;
    for (int x = 0; x < 60 && first < 0; ++x)
        if (! sameColumn (a, b, x))
            first = x;
    EXPECT_GE (first, 32);
    EXPECT_LE (first, 35);
}

TEST (HeaderComponent, TheReadoutsHelpTargetReachesOneHundredThirtyPixelsLeft)
{
    HeaderFixture f;
    EXPECT_TRUE (f.header.helpTargetAt ({ 900, 30 }).isEmpty()) << "no readout yet";
    f.header.setRemReadout ("12.3s", red, true, 0.5f);
    const auto meter = f.header.meterBox().toNearestInt();
    // A negative trim widens the rectangle, here by 130 pixels to the left. The points at 129 and
    // 131 pixels from the meter check both sides of that edge.
    const auto expected = meter.withTrimmedLeft (-130);
    for (const auto point : { meter.getCentre(), juce::Point<int> (meter.getX() - 129, meter.getCentreY()) })
    {
        const auto target = f.header.helpTargetAt (point);
        EXPECT_EQ (target.id, "header.rem");
        EXPECT_EQ (target.bounds, expected);
    }
    EXPECT_TRUE (f.header.helpTargetAt ({ meter.getX() - 131, meter.getCentreY() }).isEmpty());
    EXPECT_TRUE (f.header.helpTargetAt ({ meter.getCentreX(), meter.getBottom() + 1 }).isEmpty());

    f.header.setNarrowLayout (true);
    // `meter` still holds the wide layout's box, so the same point is asked again after the
    // readout has gone.
    EXPECT_TRUE (f.header.helpTargetAt (meter.getCentre()).isEmpty());
    f.header.setNarrowLayout (false);
    f.header.setRemReadout ("12.3s", red, false, 0.5f);
    EXPECT_TRUE (f.header.helpTargetAt (meter.getCentre()).isEmpty());

    HeaderFixture cramped (620, 60);
    cramped.header.setRemReadout ("12.3s", red, true, 0.5f);
    // A readout left out has an empty box, so the point is worked out instead: 8 pixels left of
    // the Help button and half a meter further, where the meter's centre would be if it were
    // shown.
    const auto anchor = cramped.header.getHelpButton().getX() - 8 - HeaderComponent::meterWidth / 2;
    EXPECT_TRUE (cramped.header.helpTargetAt ({ anchor, 30 }).isEmpty()) << "no help for a readout left out";
}

TEST (HeaderComponent, EachButtonRunsItsCallback)
{
    HeaderFixture f;
    juce::StringArray heard;
    f.header.onSettings = [&heard]
    { heard.add ("settings"); };
    f.header.onStore = [&heard]
    { heard.add ("store"); };
    f.header.onViews = [&heard]
    { heard.add ("views"); };
    f.header.onUndo = [&heard]
    { heard.add ("undo"); };
    f.header.setMenuHandler ([&heard]
                             { heard.add ("menu"); });
    // Undo starts disabled and a disabled button ignores a triggered click. Redo is left disabled
    // to show that.
    f.header.getUndoButton().setEnabled (true);
    // `triggerClick` only posts a message, so nothing has been heard when this loop ends. The
    // callbacks run later, in the order posted, which is the order compared below.
    for (auto* button : { &f.header.getSettingsButton(), &f.header.getStoreButton(), &f.header.getViewsButton(), &f.header.getMenuButton(),
                          &f.header.getUndoButton(), &f.header.getRedoButton() })
        button->triggerClick();
    EXPECT_TRUE (pumpUntil ([&heard]
                            { return heard.size() >= 5; }));
    // The wait above ends at the fifth entry. Pumping a little longer gives an unwanted sixth one
    // the chance to arrive before the list is compared.
    pumpFor (20);
    EXPECT_EQ (heard, juce::StringArray ("settings", "store", "views", "menu", "undo")) << "redo has no callback and is disabled";
}

TEST (HeaderComponent, TheSongSegmentSwitchRunsItsCallbackOnThePress)
{
    HeaderFixture f;
    f.header.setNarrowLayout (true);
    auto presses = 0;
    f.header.onSegSong = [&presses]
    { ++presses; };
    auto& button = f.header.getSegSongButton();
    // The switch reports at once on the press, so no messages are pumped here, unlike for the
    // clicked buttons. A key press takes the same path and also counts once, with nothing added by
    // its release.
    button.mouseDown (pointerEvent (button));
    EXPECT_EQ (presses, 1);
    button.mouseUp (pointerEvent (button));
    EXPECT_EQ (presses, 1) << "the release is not a second press";
    button.pressFromKey();
    button.releaseFromKey();
    EXPECT_EQ (presses, 2);
}

TEST (HeaderComponent, TheButtonFacesDrawTheirIcons)
{
    HeaderFixture f;
    f.header.setViewsMode (true);
    const auto views = f.header.getViewsButton().createComponentSnapshot ({ 0, 0, 36, 36 }, false);
    EXPECT_EQ (views.getPixelAt (18, 6), juce::Colour (0xff33303b)) << "the dark disc";
    EXPECT_EQ (views.getPixelAt (18, 11), juce::Colour (0xffe9e8ee)) << "the top bar at 30 %";
    EXPECT_EQ (views.getPixelAt (0, 0).getAlpha(), 0);

    f.header.setViewsMode (false);
    f.header.setMenuHandler ([] {});
    const auto menu = f.header.getMenuButton().createComponentSnapshot ({ 0, 0, 26, 26 }, false);
    // The three samples run down the middle of the 26 pixel face: row 4 on a bar, row 8 in the gap
    // and row 13 on the next bar. The limit of 150 leaves room for bars that are not fully opaque.
    EXPECT_GT (menu.getPixelAt (13, 4).getAlpha(), 150) << "the top bar";
    EXPECT_EQ (menu.getPixelAt (13, 8).getAlpha(), 0) << "between the bars";
    EXPECT_GT (menu.getPixelAt (13, 13).getAlpha(), 150) << "the middle bar";

    const auto store = f.header.getStoreButton().createComponentSnapshot ({ 0, 0, 36, 36 }, false);
    EXPECT_GT (store.getPixelAt (18, 24).getAlpha(), 200) << "the bag's body";
    EXPECT_EQ (store.getPixelAt (2, 2).getAlpha(), 0) << "no focus ring without focus";
}
} // namespace tulo::test
