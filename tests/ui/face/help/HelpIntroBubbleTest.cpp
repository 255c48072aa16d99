/*
 * Checks where the help intro bubble lands, when it is refused and who takes it down. Each test
 * shows the intro through the overlay with a component as its anchor, then reads back the geometry
 * the overlay worked out and the state of the bubble. Clicks inside the bubble come out through
 * the overlay's callbacks, while the bubble itself stays until dismissIntro is called or another
 * intro takes its place. The fixture's editor is 800 by 400 with the button at x 740, and the
 * expected pixels follow from those numbers.
 */
#include "HelpBubbleTestSupport.h"

#include "support/MessagePump.h"

namespace tulo::test
{
using Overlay = help::HelpBubbleOverlay;

// The button starts at x 740, so with the gap of 9 the bubble ends at 731 and, being 340 wide,
// begins at 391. Side 2 is the value for a bubble left of its anchor; the next test gets 3 for the
// right.
TEST_F (HelpOverlayFixture, IntroSitsLeftOfTheHelpButtonWhenThereIsRoom)
{
    ASSERT_TRUE (overlay.showIntro (&helpButton, true, Overlay::IntroWording::mouse));
    auto* intro = overlay.getIntroBubble();
    ASSERT_NE (intro, nullptr);
    EXPECT_EQ (intro->getParentComponent(), &overlay);
    EXPECT_TRUE (intro->isVisible());
    EXPECT_EQ (intro->getComponentID(), "helpIntroBubble");
    EXPECT_EQ (overlay.getIntroAnchor(), &helpButton);

    const auto& g = overlay.getIntroGeometry();
    EXPECT_TRUE (g.placed);
    EXPECT_EQ (g.side, 2);
    EXPECT_EQ (g.rect.getWidth(), 340);
    EXPECT_EQ (g.rect.getRight() + 9, helpButton.getX()); // 9-pixel gap left of the button
    EXPECT_EQ (g.tip.x, helpButton.getX());
    EXPECT_EQ (intro->getBounds(), g.rect);
    // The button's centre is at y 26, so a bubble centred on it would start above the editor. The
    // placement has to hold it at least 6 pixels below the top.
    EXPECT_GE (g.rect.getY(), 6);

    // The overlay takes the pointer only over the intro, so its buttons work.
    EXPECT_TRUE (overlay.hitTest (g.rect.getCentreX(), g.rect.getCentreY()));
    // This point lies inside the overlay but outside the bubble, so a click here has to fall
    // through to the controls underneath.
    EXPECT_FALSE (overlay.hitTest (10, 390));
}

TEST_F (HelpOverlayFixture, IntroGoesRightOfAnAnchorAtTheLeftEdge)
{
    // An anchor from x 8 to 40 leaves no room for 340 pixels on its left, so the bubble goes to
    // the right and starts at 49.
    helpButton.setBounds (8, 10, 32, 32);
    ASSERT_TRUE (overlay.showIntro (&helpButton, false, Overlay::IntroWording::views));
    const auto& g = overlay.getIntroGeometry();
    EXPECT_TRUE (g.placed);
    EXPECT_EQ (g.side, 3);
    EXPECT_EQ (g.rect.getX(), helpButton.getRight() + 9);
    EXPECT_EQ (g.tip.x, helpButton.getRight());
    EXPECT_TRUE (overlay.getIntroBubble()->getText().startsWith ("Tap VIEWS and choose Help mode"));
    // The second argument of showIntro decides about the manual link: false hides it here, true
    // shows it in the click test below.
    EXPECT_FALSE (overlay.getIntroBubble()->getManualLink().isVisible());
}

TEST_F (HelpOverlayFixture, IntroIsNotShownWithoutAVisibleAnchor)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        bool nullAnchor;
    };
    const std::vector<Case> cases {
        { "invisible anchor", [this]
          { helpButton.setVisible (false); },
          false },
        { "zero width", [this]
          { helpButton.setSize (0, 32); },
          false },
        { "zero height", [this]
          { helpButton.setSize (32, 0); },
          false },
        { "overlay without width", [this]
          { overlay.setSize (0, 400); },
          false },
        { "no anchor", [] {}, true },
    };
    for (const auto& c : cases)
    {
        // Earlier cases leave the button hidden or flattened and the overlay without width, so
        // each round restores them first. Otherwise a case could pass only because of what the one
        // before it changed.
        helpButton.setVisible (true);
        helpButton.setBounds (740, 10, 32, 32);
        overlay.setBounds (editor.getLocalBounds());
        c.setUp();
        EXPECT_FALSE (overlay.showIntro (c.nullAnchor ? nullptr : &helpButton, true, Overlay::IntroWording::mouse)) << c.what;
        EXPECT_EQ (overlay.getIntroBubble(), nullptr) << c.what;
        EXPECT_EQ (overlay.getNumChildComponents(), 0) << c.what;
    }
}

TEST_F (HelpOverlayFixture, GotItAndTheManualLinkCallTheirCallbacksAndLeaveTheIntroToItsOwner)
{
    int dismissed = 0, manual = 0;
    overlay.onIntroDismissed = [&dismissed]
    { ++dismissed; };
    overlay.onOpenManual = [&manual]
    { ++manual; };
    ASSERT_TRUE (overlay.showIntro (&helpButton, true, Overlay::IntroWording::mouse));
    auto* intro = overlay.getIntroBubble();
    auto& gotIt = intro->getGotItButton();
    auto& link = intro->getManualLink();
    EXPECT_EQ (gotIt.getComponentID(), "helpIntroGotIt");
    EXPECT_EQ (gotIt.getButtonText(), "Got it");
    EXPECT_EQ (link.getComponentID(), "helpIntroManualLink");
    EXPECT_EQ (link.getButtonText(), "Read the full manual");
    EXPECT_TRUE (link.isVisible());

    // The button row sits at the bottom of the text area: "Got it" 84 wide at the right, the
    // link in the rest of the row.
    EXPECT_EQ (gotIt.getBounds(), juce::Rectangle<int> (intro->getWidth() - 14 - 84, intro->getHeight() - 11 - 32, 84, 32));
    // In a bubble 340 wide "Got it" begins at 340 - 14 - 84 = 242, so the link runs from 14 to
    // 234.
    EXPECT_EQ (link.getX(), 14);
    EXPECT_EQ (link.getRight(), gotIt.getX() - 8);

    // triggerClick only posts the click. The callback runs once messages are pumped, so the
    // counter would still read 0 right after this call.
    gotIt.triggerClick();
    ASSERT_TRUE (pumpUntil ([&dismissed]
                            { return dismissed == 1; }));
    EXPECT_EQ (overlay.getIntroBubble(), intro);

    link.triggerClick();
    ASSERT_TRUE (pumpUntil ([&manual]
                            { return manual == 1; }));
    // Opening the manual must not count as a dismissal as well, so this counter stays where the
    // first click left it.
    EXPECT_EQ (dismissed, 1);

    overlay.dismissIntro();
    EXPECT_EQ (overlay.getIntroBubble(), nullptr);
    EXPECT_EQ (overlay.getIntroAnchor(), nullptr);
    EXPECT_EQ (overlay.getNumChildComponents(), 0);
    overlay.dismissIntro(); // no intro: nothing happens
}

TEST_F (HelpOverlayFixture, IntroFollowsItsAnchorAndStaysWhereItWasWhenTheAnchorGoes)
{
    ASSERT_TRUE (overlay.showIntro (&helpButton, true, Overlay::IntroWording::mouse));
    const auto first = overlay.getIntroGeometry().rect;

    helpButton.setTopLeftPosition (700, 200);
    // With the button's left edge now at 700, the bubble has to end at 691.
    overlay.positionIntro();
    const auto moved = overlay.getIntroGeometry().rect;
    EXPECT_EQ (moved.getRight() + 9, 700);
    EXPECT_NE (moved, first);
    EXPECT_EQ (overlay.getIntroBubble()->getBounds(), moved);

    // A second intro replaces the first.
    ASSERT_TRUE (overlay.showIntro (&helpButton, false, Overlay::IntroWording::touch));
    EXPECT_EQ (overlay.getNumChildComponents(), 1);
    EXPECT_TRUE (overlay.getIntroBubble()->getText().startsWith ("Tap this button"));

    // The test owns this anchor, so it can destroy it while the intro is still up. Index 0 puts it
    // behind the overlay, like the fixture's own controls.
    auto doomed = std::make_unique<juce::Component>();
    doomed->setBounds (400, 100, 32, 32);
    editor.addAndMakeVisible (*doomed, 0);
    ASSERT_TRUE (overlay.showIntro (doomed.get(), false, Overlay::IntroWording::mouse));
    const auto before = overlay.getIntroGeometry().rect;
    doomed = nullptr;
    // The anchor is already destroyed for both calls below. Placing has to notice that rather than
    // read the dead component, and it keeps the last rectangle and the bubble.
    overlay.positionIntro();
    overlay.setSize (700, 400); // a resize re-places the intro only while the anchor lives
    EXPECT_EQ (overlay.getIntroGeometry().rect, before);
    EXPECT_NE (overlay.getIntroBubble(), nullptr);
}

TEST_F (HelpOverlayFixture, IntroFrameIsTheBubbleFillWithAnAccentOutline)
{
    ASSERT_TRUE (overlay.showIntro (&helpButton, true, Overlay::IntroWording::mouse));
    const auto r = overlay.getIntroGeometry().rect;
    const auto image = snapshot();

    // Half way down the bubble, 6 pixels in from the left is past the outline and still short of
    // the text, which starts at 14.
    EXPECT_EQ (image.getPixelAt (r.getX() + 6, r.getCentreY()).getARGB(), 0xff262626u);
    EXPECT_TRUE (isAccentish (image.getPixelAt (r.getX(), r.getCentreY())));
    // The arrow reaches the button's left edge on the right side of the bubble.
    EXPECT_GT (image.getPixelAt (helpButton.getX() - 3, overlay.getIntroGeometry().tip.y).getAlpha(), 200);
    // The title is drawn in white by the intro itself.
    auto whitePixels = 0;
    // The scan covers 19 rows by 186 columns at the top left of the bubble. Asking for just over
    // 40 bright pixels proves that letters are there without tying the test to the exact shapes of
    // a font.
    for (int y = r.getY() + 11; y < r.getY() + 30; ++y)
        for (int x = r.getX() + 14; x < r.getX() + 200; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                ++whitePixels;
    EXPECT_GT (whitePixels, 40);
    // Away from the intro the overlay stays clear.
    EXPECT_EQ (image.getPixelAt (10, 390).getAlpha(), 0);
}
} // namespace tulo::test
