/*
 * Checks the help bubble without a desktop window, by calling the overlay's own methods with
 * events built by hand. The static helpers for placement and text breaking are tested as plain
 * functions. The fixture tests then follow an entry along its path: a point is resolved to a
 * target, the target waits as pending, the timer callback shows it, and a refresh, click, wheel,
 * resize or mode change updates or hides it. Help mode has to be on before anything resolves. The
 * last test covers how Esc finds the host whose help mode it turns off.
 */
#include "HelpBubbleTestSupport.h"

#include "ui/face/help/HelpBubblePainting.h"
#include "ui/face/help/HelpModeHost.h"

namespace tulo::test
{
namespace
{
    using Overlay = help::HelpBubbleOverlay;

    // A panel that names two areas of its own; the second has no catalogue text.
    struct TwoAreaPanel : juce::Component, help::HelpTargetProvider
    {
        // Both the point and the returned bounds are in the panel's own coordinates; the overlay
        // has to shift them. With the panel at { 100, 200 }, overlay point { 110, 210 } arrives
        // here as { 10, 10 }. The right edge of an area is exclusive, so x 49 belongs to the first
        // and x 50 to the second.
        help::HelpTarget helpTargetAt (juce::Point<int> p) override
        {
            if (juce::Rectangle<int> (0, 0, 50, 40).contains (p))
                return { "header.rem", { 0, 0, 50, 40 } };
            if (juce::Rectangle<int> (50, 0, 50, 40).contains (p))
                return { "panel.nothing-here", { 50, 0, 50, 40 } };
            return {};
        }
    };
} // namespace

TEST (HelpBubblePlacement, SidesFollowTheRoomAroundTheTarget)
{
    const juce::Rectangle<int> container (0, 0, 800, 400);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> target;
        int width, height, preferred;
        // Sides are numbered 0 above, 1 below, 2 left and 3 right, for the preferred side as well
        // as the result. When no side has room, placed is false and the side stays the preferred
        // one.
        int side;
        bool placed;
        juce::Rectangle<int> rect;
        juce::Point<int> tip;
    };
    // Expected values follow from a 9-pixel gap to the target and the 6-pixel margin. For
    // "bottom", the target is centred at x 320, so the bubble starts at 320 - 170 = 150, and its
    // top is 350 - 9 - 80 = 261. In the bottom right corner the centred x would be 775 - 170 =
    // 605, which is pulled back to 800 - 6 - 340 = 454, while the tip stays at the target's
    // centre, 775.
    const Case cases[] {
        // Top-left: no room above, so below, clamped into the 6-pixel margin, arrow over the target.
        { "top-left", { 10, 10, 40, 20 }, 340, 80, 0, 1, true, { 6, 39, 340, 80 }, { 30, 30 } },
        { "bottom", { 300, 350, 40, 30 }, 340, 80, 0, 0, true, { 150, 261, 340, 80 }, { 320, 350 } },
        { "bottom right corner", { 760, 360, 30, 30 }, 340, 80, 0, 0, true, { 454, 271, 340, 80 }, { 775, 360 } },
        { "left preferred", { 700, 10, 32, 32 }, 340, 100, 2, 2, true, { 351, 6, 340, 100 }, { 700, 26 } },
        { "left preferred, no room left", { 8, 10, 32, 32 }, 340, 100, 2, 3, true, { 49, 6, 340, 100 }, { 40, 26 } },
        { "right preferred", { 100, 150, 40, 40 }, 200, 60, 3, 3, true, { 149, 140, 200, 60 }, { 140, 170 } },
        // A target taller than the room on every side: unplaced, both coordinates clamped.
        { "no side fits", { 100, 0, 600, 400 }, 340, 300, 0, 0, false, { 230, 6, 340, 300 }, { 400, 0 } },
        { "wider than the container", { 10, 10, 40, 20 }, 900, 80, 0, 0, false, { 6, 6, 900, 80 }, { 30, 10 } },
        // Partly outside: the visible part is the anchor.
        { "clipped target", { -100, 300, 140, 40 }, 200, 60, 0, 0, true, { 6, 231, 200, 60 }, { 20, 300 } },
    };
    for (const auto& c : cases)
    {
        const auto g = Overlay::placeBubble (container, c.target, c.width, c.height, c.preferred);
        EXPECT_EQ (g.side, c.side) << c.what;
        EXPECT_EQ (g.placed, c.placed) << c.what;
        EXPECT_EQ (g.rect, c.rect) << c.what;
        EXPECT_EQ (g.tip, c.tip) << c.what;
    }
}

TEST (HelpBubblePlacement, BodyBreaksAfterItsFirstSentenceOnly)
{
    // A full stop or colon ends the first sentence only when text follows, and then the space
    // after it becomes the line break. Abbreviations such as "e.g." and "approx." do not count,
    // nor does a stop after a lone character as in "pad 1." or "plan B.", and in those texts no
    // later break is made either. The dot inside "2.5" is skipped, but "fade-in." breaks.
    const std::pair<const char*, const char*> cases[] {
        { "Plays the record at 45 rpm: faster and higher.", "Plays the record at 45 rpm:\nfaster and higher." },
        { "Sets a value, e.g. the tempo of the song.", "Sets a value, e.g. the tempo of the song." },
        { "Compares two takes, i.e. the old one vs. the new.", "Compares two takes, i.e. the old one vs. the new." },
        { "Lasts approx. two bars, etc. and so on.", "Lasts approx. two bars, etc. and so on." },
        { "Plays pad 1. Then the next one follows.", "Plays pad 1. Then the next one follows." },
        { "Choose plan B. Then press Enter.", "Choose plan B. Then press Enter." },
        { "Turns it on. Press it again. It goes off.", "Turns it on.\nPress it again. It goes off." },
        { "Half speed (slow. Really slow.", "Half speed (slow.\nReally slow." },
        { "Mode: one. Two.", "Mode:\none. Two." },
        { "A 2.5 s fade-in. Then full level.", "A 2.5 s fade-in.\nThen full level." },
        { "No break here", "No break here" },
        { "Ends with a colon:", "Ends with a colon:" },
        { "", "" },
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ (Overlay::formatBubbleBody (body), juce::String (expected)) << body;
}

TEST_F (HelpOverlayFixture, ResolvesProvidersComponentIdsAndParentsInOverlayCoordinates)
{
    model.setEnabled (true);
    addControl<TwoAreaPanel> ("faceBottom", { 100, 200, 300, 100 });
    auto& knob = addControl ("knob-mix-volume", { 500, 200, 40, 40 });
    auto& unnamed = addControl ("", { 600, 200, 40, 40 });
    unnamed.setInterceptsMouseClicks (false, false);

    // The provider's area wins over the panel's component id, and its bounds come back shifted by
    // the panel's position, from { 0, 0 } to { 100, 200 }.
    const auto rem = overlay.resolveTargetAt ({ 110, 210 });
    ASSERT_TRUE (rem.has_value());
    EXPECT_EQ (rem->id, "header.rem");
    EXPECT_EQ (rem->bounds, juce::Rectangle<int> (100, 200, 50, 40));
    EXPECT_FALSE (rem->title.isEmpty());

    // An area without a text falls back to the panel's own id, here without a text too.
    EXPECT_FALSE (overlay.resolveTargetAt ({ 160, 210 }).has_value());

    const auto k = overlay.resolveTargetAt ({ 510, 210 });
    ASSERT_TRUE (k.has_value());
    EXPECT_EQ (k->id, "knob-mix-volume");
    EXPECT_EQ (k->title, "Mix volume");
    EXPECT_EQ (k->bounds, knob.getBounds());

    // A child without an id takes its parent's.
    auto child = std::make_unique<juce::Component>();
    // Relative to the knob at { 500, 200 }, so the child covers x 505 to 514 and y 205 to 214. The
    // point { 507, 207 } therefore hits the child and not the knob itself.
    child->setBounds (5, 5, 10, 10);
    knob.addAndMakeVisible (*child);
    EXPECT_EQ (overlay.resolveTargetAt ({ 507, 207 })->id, "knob-mix-volume");

    EXPECT_FALSE (overlay.resolveTargetAt ({ 700, 390 }).has_value());
    EXPECT_EQ (overlay.resolveTargetAt ({ 750, 20 })->id, "helpButton");

    overlay.setSuspended (true);
    EXPECT_FALSE (overlay.resolveTargetAt ({ 510, 210 }).has_value());
    // Suspension is lifted before help mode goes off, so that each of the two is shown to block
    // resolving by itself.
    overlay.setSuspended (false);
    model.setEnabled (false);
    EXPECT_FALSE (overlay.resolveTargetAt ({ 510, 210 }).has_value());
}

TEST_F (HelpOverlayFixture, ALeftJustifiedLabelIsPointedAtByItsWords)
{
    model.setEnabled (true);
    // The label is 300 wide but its text fills only the left end. Anchored to the full bounds, an
    // arrow above or below would point at x 250, far from the words, so the target shrinks to the
    // text width rounded up plus 10. A centred label keeps its full bounds because its middle is
    // where the text is.
    auto& left = addControl<juce::Label> ("knob-mix-volume", { 100, 100, 300, 24 });
    left.setText ("Vol", juce::dontSendNotification);
    left.setJustificationType (juce::Justification::centredLeft);
    auto& centred = addControl<juce::Label> ("button-run-stop", { 100, 150, 300, 24 });
    centred.setText ("Run", juce::dontSendNotification);
    centred.setJustificationType (juce::Justification::centred);

    const auto words = overlay.resolveTargetAt ({ 110, 110 });
    ASSERT_TRUE (words.has_value());
    const auto expected = static_cast<int> (std::ceil (left.getFont().getStringWidthFloat ("Vol"))) + 10;
    EXPECT_EQ (words->bounds, juce::Rectangle<int> (100, 100, expected, 24));
    EXPECT_EQ (overlay.resolveTargetAt ({ 110, 160 })->bounds, centred.getBounds());
}

TEST_F (HelpOverlayFixture, BubbleWaitsOnANewTargetAndKeepsItsDelayOnTheSameOne)
{
    model.setEnabled (true);
    auto& knob = addControl ("knob-mix-volume", { 300, 200, 60, 60 });
    auto& run = addControl ("button-run-stop", { 500, 200, 60, 40 });

    overlay.mouseMove (eventAt (knob, { 10, 10 }));
    EXPECT_TRUE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getTimerInterval(), 300);
    EXPECT_FALSE (overlay.getShownEntry().has_value());
    ASSERT_TRUE (overlay.getPendingEntry().has_value());

    // Moving within the target does not restart the wait.
    overlay.stopTimer();
    // The timer was stopped just before, so it would be running again if this move counted as a
    // new target. The pending entry has to survive the move as well.
    overlay.mouseMove (eventAt (knob, { 40, 40 }));
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_TRUE (overlay.getPendingEntry().has_value());

    // Stands for the end of the delay: the pending entry becomes the shown one, and the model
    // receives its id and bounds.
    overlay.timerCallback();
    ASSERT_TRUE (overlay.getShownEntry().has_value());
    EXPECT_EQ (overlay.getShownEntry()->id, "knob-mix-volume");
    EXPECT_EQ (model.currentTargetId(), "knob-mix-volume");
    EXPECT_EQ (model.currentTargetBounds(), knob.getBounds());

    overlay.mouseMove (eventAt (knob, { 30, 5 }));
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_TRUE (overlay.getShownEntry().has_value());

    // Another control: the bubble goes at once and the next waits its own 300 ms.
    overlay.mouseMove (eventAt (run, { 5, 5 }));
    EXPECT_FALSE (overlay.getShownEntry().has_value());
    EXPECT_TRUE (model.currentTargetId().isEmpty());
    EXPECT_TRUE (overlay.isTimerRunning());
    overlay.timerCallback();
    EXPECT_EQ (overlay.getShownEntry()->id, "button-run-stop");

    // A move with a button held (a drag) changes nothing; a move onto nothing hides.
    overlay.mouseMove (eventAt (knob, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (overlay.getShownEntry()->id, "button-run-stop");
    // The editor has no control at this point, so nothing resolves, and both the bubble and any
    // wait end.
    overlay.mouseMove (eventAt (editor, { 50, 380 }));
    EXPECT_FALSE (overlay.getShownEntry().has_value());
    EXPECT_FALSE (overlay.isTimerRunning());
}

TEST_F (HelpOverlayFixture, ClicksWheelResizeSuspensionAndHelpOffCloseTheBubble)
{
    model.setEnabled (true);
    auto& knob = addControl ("knob-mix-volume", { 300, 200, 60, 60 });
    // The resize, suspension and help-off closers leave their state behind. The loop therefore
    // lifts suspension, turns help on and restores the bounds before every round; otherwise the
    // next bubble could not appear.
    const std::vector<std::pair<const char*, std::function<void()>>> closers {
        { "click", [&]
          { overlay.mouseDown (eventAt (knob, { 5, 5 }, juce::ModifierKeys::leftButtonModifier)); } },
        { "click elsewhere", [&]
          { overlay.mouseDown (eventAt (editor, { 5, 5 }, juce::ModifierKeys::leftButtonModifier)); } },
        { "wheel", [&]
          { overlay.mouseWheelMove (eventAt (knob, { 5, 5 }), {}); } },
        { "resize", [&]
          { overlay.setSize (790, 400); } },
        { "suspension", [&]
          { overlay.setSuspended (true); } },
        { "help off", [&]
          { model.setEnabled (false); } },
    };
    for (const auto& [what, close] : closers)
    {
        overlay.setSuspended (false);
        model.setEnabled (true);
        overlay.setBounds (editor.getLocalBounds());
        restOn (knob);
        ASSERT_TRUE (overlay.getShownEntry().has_value()) << what;
        close();
        EXPECT_FALSE (overlay.getShownEntry().has_value()) << what;
        // A pending entry left over here would let the timer bring back the bubble that was just
        // closed.
        EXPECT_FALSE (overlay.getPendingEntry().has_value()) << what;
        EXPECT_TRUE (model.currentTargetId().isEmpty()) << what;
    }
    // Help mode stays on after a click.
    model.setEnabled (true);
    restOn (knob);
    overlay.mouseDown (eventAt (knob, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (model.isEnabled());

    // While suspended nothing shows, even when the delay ends.
    overlay.mouseMove (eventAt (knob, { 5, 5 }));
    overlay.setSuspended (true);
    overlay.timerCallback();
    EXPECT_FALSE (overlay.getShownEntry().has_value());
}

TEST_F (HelpOverlayFixture, BubbleTextFollowsTheScreenAtTheNextRefresh)
{
    AnnouncementRecorder announcements;
    help::HelpContext context;
    context.performanceMode = 2;
    // Captured by reference, so that changing the local context below alters what the overlay
    // reads at its next refresh. A copy would keep the mode at 2.
    overlay.contextProvider = [&context]
    { return context; };
    model.setEnabled (true);
    auto& lcd = addControl ("lcd-display", { 200, 100, 300, 80 });

    restOn (lcd);
    ASSERT_TRUE (overlay.getShownEntry().has_value());
    EXPECT_EQ (overlay.getShownEntry()->title, "LCD: Mix");
    ASSERT_EQ (announcements.texts.size(), 1);
    EXPECT_TRUE (announcements.texts[0].startsWith ("LCD: Mix. Shows MIX"));

    overlay.refresh(); // nothing changed: no new announcement
    EXPECT_EQ (announcements.texts.size(), 1);

    context.performanceMode = 1; // the LCD shows the Tune page now
    // The same target now has another text. The refresh swaps it in the shown bubble at once,
    // without a new wait, and announces it because the text differs from the last one.
    overlay.refresh();
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_EQ (overlay.getShownEntry()->title, "LCD: Tune");
    ASSERT_EQ (announcements.texts.size(), 2);
    EXPECT_TRUE (announcements.texts[1].startsWith ("LCD: Tune. "));

    // A refresh while suspended hides the bubble.
    overlay.setSuspended (true);
    // Ending the suspension does not bring the bubble back; it takes a new pointer move to start
    // another wait.
    overlay.setSuspended (false);
    EXPECT_FALSE (overlay.getShownEntry().has_value());
    overlay.mouseMove (eventAt (lcd, { 5, 5 }));
    context.performanceMode = 0;
    overlay.refresh(); // only the waiting entry changes; its delay runs on
    EXPECT_TRUE (overlay.isTimerRunning());
    // The mode changed while the entry was waiting, so the text to be shown is the one for the
    // screen at the refresh, not the one resolved when the pointer arrived.
    EXPECT_EQ (overlay.getPendingEntry()->title, "LCD");
}

TEST_F (HelpOverlayFixture, BubbleIsSizedFromTextMeasuredAt312Pixels)
{
    help::HelpContext home;
    home.performanceMode = 0;
    overlay.contextProvider = [home]
    { return home; };
    model.setEnabled (true);
    auto& lcd = addControl ("lcd-display", { 20, 200, 200, 60 });
    restOn (lcd);
    const auto body = Overlay::formatBubbleBody (overlay.getShownEntry()->body);
    // Guards the height comparison further down: if this text were equally high at both widths,
    // equal bubble heights would not show which width was used for measuring.
    ASSERT_NE (help::bubble::bodyHeightAt (body, 260.0f), help::bubble::bodyHeightAt (body, 312.0f));
    const auto wide = overlay.getGeometry();
    // The text area is 28 pixels narrower than the bubble: 340 - 28 = 312 here. In the 300-pixel
    // editor the margins leave 300 - 2 * 6 = 288 for the bubble, and so 260 for the text.
    EXPECT_EQ (wide.rect.getWidth(), 340);

    // The text would wrap onto more lines in the narrow bubble's 260-pixel text area; the
    // bubble's height does not change.
    editor.setSize (300, 400);
    overlay.setBounds (editor.getLocalBounds());
    restOn (lcd);
    const auto narrow = overlay.getGeometry();
    EXPECT_EQ (narrow.rect.getWidth(), 288);
    EXPECT_EQ (narrow.rect.getHeight(), wide.rect.getHeight());
    // A 288-pixel bubble fits between the margins in one position only, so x has to be 6 wherever
    // the target is.
    EXPECT_EQ (narrow.rect.getX(), 6);
    EXPECT_EQ (narrow.side, 0);
    // The bubble sits above the display with the same 9-pixel gap as in the wide case.
    EXPECT_EQ (narrow.rect.getBottom() + 9, lcd.getY());
}

TEST_F (HelpOverlayFixture, BubbleIsDrawnFilledWithAnAccentOutlineAndAnArrowAtTheTarget)
{
    model.setEnabled (true);
    auto& knob = addControl ("knob-mix-volume", { 20, 20, 40, 40 });
    restOn (knob);
    const auto g = overlay.getGeometry();
    ASSERT_TRUE (g.placed);
    // Above the knob there are only 20 pixels, so the bubble goes below it. The arrow's tip
    // touches the knob's lower edge at y 60 and the body starts at 60 + 9 = 69, which is why the
    // pixels probed at y 62 and 63 lie in the gap between them.
    ASSERT_EQ (g.side, 1);
    EXPECT_EQ (g.tip, juce::Point<int> (40, 60));

    const auto image = snapshot();
    // Six pixels in from the lower left corner lies plain fill, clear of outline and text, so the
    // colour can be compared exactly. The outline is only tested for being close to the accent.
    EXPECT_EQ (image.getPixelAt (g.rect.getX() + 6, g.rect.getBottom() - 6).getARGB(), 0xff262626u);
    EXPECT_TRUE (isAccentish (image.getPixelAt (g.rect.getRight() - 1, g.rect.getCentreY())));
    EXPECT_GT (image.getPixelAt (40, 63).getAlpha(), 200); // inside the arrow, above the body
    EXPECT_EQ (image.getPixelAt (20, 62).getAlpha(), 0); // beside the arrow
    EXPECT_GT (image.getPixelAt (g.rect.getCentreX(), g.rect.getBottom() + 1).getAlpha(), 0); // shadow
    auto whitePixels = 0; // the title
    // Scans the band at the top of the bubble where the title stands and counts nearly white
    // pixels. A count above a low limit proves that text was drawn without depending on exact
    // glyph shapes.
    for (int y = g.rect.getY() + 11; y < g.rect.getY() + 29; ++y)
        for (int x = g.rect.getX() + 14; x < g.rect.getX() + 150; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                ++whitePixels;
    EXPECT_GT (whitePixels, 20);
    EXPECT_EQ (image.getPixelAt (700, 380).getAlpha(), 0);
}

TEST_F (HelpOverlayFixture, ATouchNeitherShowsNorHidesABubble)
{
    model.setEnabled (true);
    auto& knob = addControl ("knob-mix-volume", { 300, 200, 60, 60 });
    auto& run = addControl ("button-run-stop", { 500, 200, 60, 40 });
    // Fills in the pointer event directly and hands it to the overlay, bypassing the mouse
    // callbacks, which need an input source. A tap is sent as a touch that is both held and a
    // click; the other form is a touch that only moves.
    const auto touch = [this] (juce::Component& c, bool isClick)
    {
        Overlay::PointerEvent e;
        e.component = &c;
        e.position = c.getBounds().getCentre();
        e.isTouch = true;
        e.buttonHeld = isClick;
        e.isClick = isClick;
        overlay.followPointer (e);
    };

    touch (knob, false);
    touch (knob, true);
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_FALSE (overlay.getPendingEntry().has_value());

    restOn (knob);
    ASSERT_TRUE (overlay.getShownEntry().has_value());
    // With a mouse, a move to another control or a press on the empty editor would each close the
    // bubble. As touches they must leave the shown entry alone and start no wait for the other
    // control.
    touch (run, false);
    touch (run, true);
    touch (editor, true);
    ASSERT_TRUE (overlay.getShownEntry().has_value());
    EXPECT_EQ (overlay.getShownEntry()->id, "knob-mix-volume");
    EXPECT_FALSE (overlay.isTimerRunning());
}

namespace
{
    struct Host : juce::Component, help::HelpModeHost
    {
        // Gives the Esc helper access to the help mode of this host, which owns it as a plain
        // member.
        help::HelpModeViewModel* getHelpModeViewModel() override { return &helpMode; }
        help::HelpModeViewModel helpMode;
    };

    struct EscapeView : juce::Component
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            // The helper is asked first, so an Esc that closes help never reaches the view's own
            // handling. Since both paths return true, only the handled count tells which one was
            // taken.
            if (help::dismissHelpOnEscape (this, key))
                return true;
            ++handled;
            return true;
        }
        int handled = 0;
    };
} // namespace

TEST (HelpEscape, EscTurnsHelpModeOffAtTheNearestHostAndIsNotHandledByTheView)
{
    Host host;
    juce::Component middle;
    EscapeView view;
    // The middle component is no host, so the search has to go on past it to the parent above. The
    // components need not be visible, because keyPressed is called directly.
    host.addChildComponent (middle);
    middle.addChildComponent (view);
    const juce::KeyPress esc (juce::KeyPress::escapeKey);

    host.helpMode.setEnabled (true);
    EXPECT_TRUE (view.keyPressed (esc));
    EXPECT_FALSE (host.helpMode.isEnabled());
    EXPECT_EQ (view.handled, 0);

    // Help mode off: the view gets Esc as usual.
    EXPECT_TRUE (view.keyPressed (esc));
    EXPECT_EQ (view.handled, 1);

    host.helpMode.setEnabled (true);
    // Another key is neither consumed nor changes the mode. Help therefore stays on, which the
    // final check on the host relies on.
    EXPECT_FALSE (help::dismissHelpOnEscape (&view, juce::KeyPress ('a')));
    EXPECT_TRUE (host.helpMode.isEnabled());

    EscapeView orphan;
    // Without a host among its parents, or without any component at all, the helper returns false
    // and leaves the key to the caller.
    EXPECT_FALSE (help::dismissHelpOnEscape (&orphan, esc));
    EXPECT_FALSE (help::dismissHelpOnEscape (nullptr, esc));
    EXPECT_TRUE (help::dismissHelpOnEscape (&host, esc)); // the host itself counts
}
} // namespace tulo::test
