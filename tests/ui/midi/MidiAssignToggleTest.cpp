/*
 * A real machine view is built on a processor fixture, and the assign banner it creates is checked
 * for layout, painting, closing and the passing on of mouse presses. Most tests change the assign
 * controller and then read the banner, or click the banner's close button and then read the
 * controller. Painting is judged from pixels of an offscreen image. Clicks and window events need
 * the message loop to run before their effect can be checked, hence the calls to pumpFor.
 */
#include "ui/midi/MidiAssignToggle.h"

#include "processor/ProcessorTestSupport.h"
#include "state/PadManager.h"
#include "support/MessagePump.h"
#include "ui/face/FaceBottomComponent.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PadComponent.h"
#include "ui/face/PadGridComponent.h"
#include "ui/machine/MachineView.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    // The expected coordinates below are worked out from this size, except in the window test,
    // which sets its own.
    constexpr int width = 1000, height = 600;

    /** The machine view as the product builds it, and the banner it made. */
    struct BannerFixture
    {
        BannerFixture()
        {
            view = std::make_unique<MachineView> (f.p());
            view->setSize (width, height);
        }

        // The view is built on the processor, so it has to go first. Declaring it after the
        // processor fixture gives the same order.
        ~BannerFixture() { view.reset(); }

        MidiAssignController& assign() { return f.p().getMidiAssign(); }
        MidiAssignToggle& banner() { return *view->getMidiAssignToggle(); }

        juce::Image paintBanner()
        {
            // The image starts fully transparent, so any pixel with alpha above zero was painted
            // by the banner or its children.
            juce::Image image (juce::Image::ARGB, banner().getWidth(), banner().getHeight(), true);
            juce::Graphics g (image);
            banner().paintEntireComponent (g, false);
            return image;
        }

        ProcessorFixture f;
        std::unique_ptr<MachineView> view;
    };

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
    {
        auto count = 0;
        // Clipping to the image keeps every read inside it; an area wholly outside counts as 0.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += test (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    }

    bool isBright (juce::Colour c)
    {
        // High brightness with low saturation picks out near-white text and leaves out strongly
        // coloured pixels, as well as the faint tint, whose alpha is far below 200.
        return c.getAlpha() > 200 && c.getBrightness() > 0.8f && c.getSaturation() < 0.2f;
    }

    juce::Image titleArea (const juce::Image& image, juce::Rectangle<int> banner)
    {
        // The strip covers x offsets 38 to 184 in the banner, between the pulse dot at 21 and the
        // close button at 192, so neither adds bright pixels. A clipped image shares its pixels
        // with the source; the copy stands on its own.
        return image.getClippedImage ({ banner.getX() + 38, banner.getY() + 8, 146, 20 }).createCopy();
    }
} // namespace

TEST (MidiAssignToggle, TheMachineViewLaysItOverEverythingAndKeepsItInFront)
{
    BannerFixture b;
    auto* banner = b.view->getMidiAssignToggle();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getParentComponent(), b.view.get());
    EXPECT_TRUE (banner->isVisible());
    EXPECT_EQ (banner->getBounds(), b.view->getLocalBounds());
    // Both flags start as the opposite of what is expected, so the checks pass only if the call
    // really writes them.
    bool clicksOnItself = true, clicksOnChildren = false;
    banner->getInterceptsMouseClicks (clicksOnItself, clicksOnChildren);
    EXPECT_FALSE (clicksOnItself);
    EXPECT_TRUE (clicksOnChildren);

    b.view->openView (MachineView::ViewId::turntable);
    // The last child is the one drawn in front, so opening a view must leave the banner at the end
    // of the list.
    EXPECT_EQ (b.view->getChildren().getLast(), banner) << "a view opened later does not cover the banner";
    b.view->openView (MachineView::ViewId::waveformEditor);
    EXPECT_EQ (b.view->getChildren().getLast(), banner);
    EXPECT_FALSE (banner->hasKeyboardFocus (true));

    // Teardown lets go of the controller: a later state change reaches no freed banner.
    b.view.reset();
    // Both changes are made with the view already gone; a banner still registered with the
    // controller would be called after its destruction.
    b.assign().setAssignMode (true);
    b.assign().setAssignMode (false);
}

TEST (MidiAssignToggle, OffItDrawsNothingOnItTintsAndShowsTheBanner)
{
    BannerFixture b;
    auto& banner = b.banner();
    EXPECT_FALSE (banner.getCloseButton().isVisible());
    const auto off = b.paintBanner();
    EXPECT_EQ (countPixels (off, off.getBounds(), [] (juce::Colour c)
                            { return c.getAlpha() > 0; }),
               0);

    b.assign().setAssignMode (true);
    EXPECT_TRUE (banner.getCloseButton().isVisible());
    const auto on = b.paintBanner();
    const auto area = banner.bannerBounds();
    // Centred in a width of 1000, the banner starts at (1000 - 240) / 2 = 380 and ends at 620, 10
    // pixels below the top.
    EXPECT_EQ (area, juce::Rectangle<int> ((width - 240) / 2, 10, 240, 52));

    const juce::Colour accent (MidiAssignToggle::accentColour);
    // The centre of the view lies well below the banner, which ends at y = 62, so only the tint is
    // there.
    const auto tint = on.getPixelAt (width / 2, height / 2);
    EXPECT_EQ (tint.getAlpha(), 0x0F) << "a faint tint over the view";
    EXPECT_EQ (on.getPixelAt (1, height / 2), accent) << "the outline";
    EXPECT_EQ (on.getPixelAt (area.getX() + 120, area.getBottom() - 6), juce::Colour (0xff232323)) << "the banner's fill";
    EXPECT_EQ (on.getPixelAt (area.getX() + 21, area.getY() + 26), accent) << "the pulse dot";
    EXPECT_EQ (on.getPixelAt (area.getX() - 4, area.getY() + 26), tint) << "left of the banner only the tint";
    const auto learn = titleArea (on, area);
    EXPECT_GT (countPixels (learn, learn.getBounds(), isBright), 20) << "MIDI LEARN";
    const auto close = banner.getCloseButton().getBounds();
    // The button starts at 380 + 192 = 572 and ends at 612, 8 pixels before the banner's right
    // edge.
    EXPECT_EQ (close, juce::Rectangle<int> ((width - 240) / 2 + 192, 16, 40, 40));
    // Taking 12 pixels off each side leaves the middle 16 by 16, where the cross is drawn.
    EXPECT_GT (countPixels (on, close.reduced (12), [] (juce::Colour c)
                            { return c.getBrightness() > 0.7f; }),
               20)
        << "the close cross";

    b.assign().beginMacroAssign (3);
    const auto macro = titleArea (b.paintBanner(), area);
    EXPECT_GT (countPixels (macro, macro.getBounds(), isBright), 20);
    // Both titles have enough bright pixels, so counting them cannot tell one from the other;
    // comparing pixel by pixel shows that the text changed.
    auto differing = 0;
    for (int y = 0; y < macro.getHeight(); ++y)
        for (int x = 0; x < macro.getWidth(); ++x)
            differing += macro.getPixelAt (x, y) != learn.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20) << "MACRO 3 in place of MIDI LEARN";
}

TEST (MidiAssignToggle, CloseEndsAMacroInItsSavedModeOrLeavesAssignMode)
{
    BannerFixture b;
    auto& assign = b.assign();
    // triggerClick only posts the click. Without running the message loop afterwards the checks
    // would see the state from before it.
    const auto close = [&b]
    {
        b.banner().getCloseButton().triggerClick();
        pumpFor (30);
    };

    assign.setAssignMode (true);
    assign.beginMacroAssign (3);
    close();
    // Slot 0 means that no macro is being assigned.
    EXPECT_EQ (assign.getMacroSlot(), 0);
    EXPECT_TRUE (assign.isAssignMode()) << "back to the assign mode the macro began in";
    EXPECT_TRUE (b.banner().getCloseButton().isVisible());

    // With the macro already ended, the same button now leaves assign mode, so going from a macro
    // back to normal takes two clicks here.
    close();
    EXPECT_FALSE (assign.isAssignMode());
    EXPECT_FALSE (b.banner().getCloseButton().isVisible());

    assign.beginMacroAssign (5);
    close();
    EXPECT_FALSE (assign.isAssignMode()) << "a macro begun outside assign mode ends outside it";
    EXPECT_EQ (assign.getMacroSlot(), 0);
}

TEST (MidiAssignToggle, TheBannerTopIsNeverNegativeAndARepeatChangesNothing)
{
    BannerFixture b;
    auto& banner = b.banner();
    banner.setBannerTop (20);
    // The banner sits 10 pixels below the given top and the button 16 below it: 20 gives 30 and
    // 36.
    EXPECT_EQ (banner.bannerBounds().getY(), 30);
    EXPECT_EQ (banner.getCloseButton().getY(), 36);

    // A negative top is stored as 0, which puts the button back at 16.
    banner.setBannerTop (-5);
    EXPECT_EQ (banner.getBannerTop(), 0);
    EXPECT_EQ (banner.getCloseButton().getY(), 16);

    // These odd bounds act as a marker: a new layout would overwrite them, so finding them
    // unchanged shows that setting the same top again returned early.
    banner.getCloseButton().setBounds (1, 2, 3, 4);
    banner.setBannerTop (0);
    EXPECT_EQ (banner.getCloseButton().getBounds(), juce::Rectangle<int> (1, 2, 3, 4)) << "no second layout";

    // Narrower than the banner: it starts left of the edge and is clipped, not clamped.
    MidiAssignToggle narrow (b.assign());
    narrow.setSize (200, 100);
    // (200 - 240) / 2 = -20, so 20 pixels are cut off on either side.
    EXPECT_EQ (narrow.bannerBounds().getX(), -20);
}

// Through the window, as the system delivers presses: only the close button is the banner's.
TEST (MidiAssignToggle, PressesOutsideTheCloseButtonReachTheViewBeneath)
{
    // The presses go through a native window peer, which cannot be created without a display.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
    BannerFixture b;
    b.view->setBounds (0, 0, 1200, 780);
    b.view->addToDesktop (0);
    b.view->setVisible (true);
    pumpFor (100);
    auto* peer = b.view->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto press = [&] (juce::Point<int> where)
    {
        // The view is itself the desktop window, so a point in its coordinates can be handed to
        // the peer as it is.
        const auto at = where.toFloat();
        // The first event has the left button down and the second has none, which the peer reads
        // as a press and then a release at the same spot.
        for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            pumpFor (20);
        }
    };

    b.assign().setAssignMode (true);
    auto& pads = b.f.p().getPadManager();
    auto* pad = b.view->getFaceplate()->getBottom().getPadGrid().getPad (5);
    ASSERT_NE (pad, nullptr);
    // If pad 5 were selected from the start, the check after the press would prove nothing.
    ASSERT_NE (pads.getSelectedPad(), 5);
    press (b.view->getLocalPoint (pad, pad->getLocalBounds().getCentre()));
    EXPECT_EQ (pads.getSelectedPad(), 5) << "the pad beneath the tint took the press";
    EXPECT_TRUE (b.assign().isAssignMode());

    const auto& close = b.banner().getCloseButton();
    press (b.view->getLocalPoint (&close, close.getLocalBounds().getCentre()));
    // The first press left assign mode on and this one ends it, so the close button does react to
    // real presses while the rest of the overlay lets them through.
    EXPECT_FALSE (b.assign().isAssignMode());
    b.view->removeFromDesktop();
}
} // namespace tulo::test
