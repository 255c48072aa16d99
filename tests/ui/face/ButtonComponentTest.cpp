/*
 * Checks the machine's push button: how mouse, touch and computer keys become press, long press
 * and release callbacks, and how the key looks meanwhile. A small wrapper writes each callback
 * into one log, so tests compare the order of events as text. Pointer events are sent straight to
 * the button and its timers are ticked by hand, so times such as 400 or 500 ms are checked as
 * intervals, not waited for. Other tests read snapshots for captions, shadows, flashes, badges and
 * icons, or record the repaint areas. Skin colours and the hint switch are shared static state, so
 * the tests that change them put them back.
 */
#include "ui/face/ButtonComponent.h"

#include "edit/MidiAssignFixture.h"
#include "ui/face/FacePixelTestSupport.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PhysicalKeys.h"
#include "ui/face/TouchInput.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tulo::test
{
namespace
{
    /** A button whose callbacks write what they heard into one log. */
    struct LoggedButton
    {
        // The long press callback is set only on request, because its mere presence changes how a
        // touch and a right click behave.
        explicit LoggedButton (ButtonType type = ButtonType::button, bool withLongPress = false) : button (type)
        {
            button.setSize (40, 40);
            button.setVisible (true);
            button.onPress = [this]
            { log.add ("press"); };
            button.onRelease = [this]
            { log.add ("release"); };
            if (withLongPress)
                button.onLongPress = [this]
                { log.add ("long"); };
        }

        void down (juce::ModifierKeys buttons = leftButton) { button.mouseDown (pointerEvent (button, buttons)); }
        void up (juce::ModifierKeys buttons = leftButton) { button.mouseUp (pointerEvent (button, buttons)); }
        // The distance is measured from the centre, where the press began, so calls don't add up:
        // 10 and then 11 means 11 pixels away, not 21.
        void dragBy (float pixels)
        {
            const auto centre = button.getLocalBounds().toFloat().getCentre();
            button.mouseDrag (pointerEvent (button, centre + juce::Point<float> (pixels, 0.0f), centre));
        }

        /** The auto-repeat timer's tick, as if its interval had passed. */
        void repeatTick() { button.getAutoRepeatTimer()->timerCallback(); }

        // The log as words in order; an empty text means that nothing was called.
        juce::String heard() const { return log.joinIntoString (" "); }

        ButtonComponent button;
        juce::StringArray log;
    };

    juce::Colour centreOf (const juce::Image& image) { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }
} // namespace

TEST (ButtonComponent, ACaptionOnTheUsersKeyColourIsDarkOrLightByThatColour)
{
    const ScopedMachineAssets assets;
    // The destructor clears the colours however the test ends, so later tests don't inherit them.
    struct Restore
    {
        ~Restore()
        {
            for (int kind = 0; kind < 3; ++kind)
                MachineAssets::setSkinColour (kind, std::nullopt);
        }
    } restore;
    // Two light and two dark colours on both key types, so neither a fixed dark caption nor a
    // fixed light one could pass.
    for (const auto type : { ButtonType::button, ButtonType::redButton })
        for (const auto colour : { 0xfff5e050u, 0xffeeeeeeu, 0xff1a237eu, 0xff101010u })
        {
            // The type's number doubles as the index of its skin colour.
            MachineAssets::setSkinColour (static_cast<int> (type), juce::Colour (colour));
            ButtonComponent key (type);
            key.setSize (90, 60);
            key.setText ("REC");
            EXPECT_GE (inkContrast (snapshotOf (key), { 25, 20, 40, 20 }), 3.0f) << static_cast<int> (type) << " " << juce::String::toHexString (static_cast<int> (colour));
        }
}

TEST (ButtonComponent, TheSameKeysCaptionFollowsANewKeyColourTextAndSizeAtOnce)
{
    const ScopedMachineAssets assets;
    struct Restore
    {
        ~Restore() { MachineAssets::setSkinColour (static_cast<int> (ButtonType::button), std::nullopt); }
    } restore;
    // Whether the caption's ink is lighter than the key under it.
    const auto inkIsLight = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::vector<float> values;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                values.push_back (displayLuminance (image.getPixelAt (x, y)));
        // After sorting, the middle value is the key's own colour, provided the caption covers
        // less than half the area. Whichever end contrasts more with it is the ink: with a fill of
        // 0.8 and ink at 0, the light side gives 1 and the dark side 0.85 / 0.05 = 17, so the ink
        // is dark.
        std::sort (values.begin(), values.end());
        const auto fill = values[values.size() / 2];
        return (values.back() + 0.05f) / (fill + 0.05f) > (fill + 0.05f) / (values.front() + 0.05f);
    };
    const auto inkWidth = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        juce::Image mask (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        // The area's top left pixel stands for the bare key, so the area must start clear of the
        // caption. Pixels that differ from it by more than 0.1 in luminance count as ink.
        const auto key = image.getPixelAt (area.getX(), area.getY());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (std::abs (displayLuminance (image.getPixelAt (x, y)) - displayLuminance (key)) > 0.1f)
                    mask.setPixelAt (x, y, juce::Colours::white);
        return inkBounds (mask, area).getWidth();
    };

    ButtonComponent key (ButtonType::button);
    key.setSize (90, 60);
    key.setText ("REC");
    // Used for every check at 90 by 60; its corner lies on the bare key, as inkWidth needs.
    const juce::Rectangle<int> captionArea { 12, 20, 66, 20 };
    MachineAssets::setSkinColour (static_cast<int> (ButtonType::button), juce::Colour (0xffeeeeee));
    const auto onLight = snapshotOf (key);
    EXPECT_GE (inkContrast (onLight, captionArea), 3.0f);
    EXPECT_FALSE (inkIsLight (onLight, captionArea)) << "dark on a light key";

    // Only the colour changes, on the same key with the same text, so a caption kept from the last
    // painting would be caught.
    MachineAssets::setSkinColour (static_cast<int> (ButtonType::button), juce::Colour (0xff101010));
    const auto onDark = snapshotOf (key);
    EXPECT_GE (inkContrast (onDark, captionArea), 3.0f);
    EXPECT_TRUE (inkIsLight (onDark, captionArea)) << "light on a dark key, not the caption drawn for the light one";

    // Measured on the dark key, the colour that stays in force for the longer text, so only the
    // text differs between the two widths.
    const auto shortWidth = inkWidth (onDark, captionArea);
    key.setText ("RECORD");
    EXPECT_GT (inkWidth (snapshotOf (key), captionArea), shortWidth + 10) << "the new text, not the old";

    key.setSize (180, 120);
    // The key and the area searched are both doubled.
    EXPECT_GT (inkWidth (snapshotOf (key), { 24, 40, 132, 40 }), 0) << "the caption follows the key to its new size";
}

TEST (ButtonComponent, AMouseClickPressesAtOnceAndARightClickIsTheLongPress)
{
    LoggedButton left (ButtonType::button, true);
    // A mouse has a second button for the long press, so a left press need not wait to see how
    // long it lasts.
    left.down();
    EXPECT_EQ (left.heard(), "press") << "a left click acts at once even with a long press set";
    EXPECT_TRUE (left.button.isPressed());
    EXPECT_FALSE (left.button.getLongPressTimer().isTimerRunning());
    left.up();
    EXPECT_EQ (left.heard(), "press release");
    EXPECT_FALSE (left.button.isPressed());

    LoggedButton right (ButtonType::button, true);
    // The right button calls the long press on the way down, with no timer, and the lift adds a
    // release but no press.
    right.down (rightButton);
    EXPECT_EQ (right.heard(), "long");
    right.up (rightButton);
    EXPECT_EQ (right.heard(), "long release");

    LoggedButton plain;
    plain.down (rightButton);
    plain.up (rightButton);
    EXPECT_EQ (plain.heard(), "press release") << "without a long press a right click is a click";
}

TEST (ButtonComponent, ATouchTellsAShortPressALongPressAndASlideApart)
{
    // While this object lives the same pointer events count as touches, so the whole test runs
    // under touch rules.
    ui::TouchInput::ScopedSimulation touch;

    // Lifted at 300 ms: the long press had not come, so the lift is the press.
    LoggedButton shortPress (ButtonType::button, true);
    shortPress.down();
    // Nothing is reported yet, because a touch may still turn into a long press or a slide.
    EXPECT_EQ (shortPress.heard(), "");
    EXPECT_TRUE (shortPress.button.isLongPressArmed());
    EXPECT_TRUE (shortPress.button.getLongPressTimer().isTimerRunning());
    EXPECT_EQ (shortPress.button.getLongPressTimer().getTimerInterval(), 500);
    shortPress.up();
    // Both callbacks come from the lift, with the press first, so a listener always sees a press
    // before its release here.
    EXPECT_EQ (shortPress.heard(), "press release");
    EXPECT_FALSE (shortPress.button.getLongPressTimer().isTimerRunning());

    // Held 600 ms: the long press at 500 ms, only the release at the lift.
    LoggedButton held (ButtonType::button, true);
    held.down();
    // Ticking the timer by hand stands for the 500 ms running out under the finger.
    held.button.getLongPressTimer().timerCallback();
    EXPECT_EQ (held.heard(), "long");
    EXPECT_TRUE (held.button.isPressed());
    held.up();
    EXPECT_EQ (held.heard(), "long release");

    // Moved 11 pixels: neither; 10 pixels is still a press.
    LoggedButton slid (ButtonType::button, true);
    slid.down();
    // The limit is inclusive: at 10 pixels the long press is still armed, at 11 it is given up.
    slid.dragBy (10.0f);
    EXPECT_TRUE (slid.button.isLongPressArmed());
    slid.dragBy (11.0f);
    EXPECT_FALSE (slid.button.isLongPressArmed());
    EXPECT_FALSE (slid.button.getLongPressTimer().isTimerRunning());
    EXPECT_TRUE (slid.button.isPressed()) << "the key stays down under the finger";
    // A tick that arrives after the slide must stay silent, and the lift then reports only the
    // release.
    slid.button.getLongPressTimer().timerCallback();
    slid.up();
    EXPECT_EQ (slid.heard(), "release");

    // A touch without a long press set presses at once.
    LoggedButton plain;
    // With no long press to wait for there is nothing to decide, so the touch acts on contact.
    plain.down();
    EXPECT_EQ (plain.heard(), "press");
}

TEST (ButtonComponent, HoldingRepeatsAfter400AndEvery60MsUntilReleasedOrHidden)
{
    juce::Component parent;
    parent.setSize (100, 100);
    parent.setVisible (true);
    LoggedButton key;
    parent.addAndMakeVisible (key.button);
    key.button.setAutoRepeat (true);

    key.down();
    // The press itself is the first entry; the repeats add to it.
    EXPECT_EQ (key.log.size(), 1) << "0 ms";
    ASSERT_NE (key.button.getAutoRepeatTimer(), nullptr);
    EXPECT_EQ (key.button.getAutoRepeatTimer()->getTimerInterval(), 400);
    // The first tick also shortens the interval from 400 to 60, so the next two stand for 460 and
    // 520 ms.
    key.repeatTick();
    EXPECT_EQ (key.log.size(), 2) << "400 ms";
    EXPECT_TRUE (key.button.isRepeating());
    EXPECT_EQ (key.button.getAutoRepeatTimer()->getTimerInterval(), 60);
    key.repeatTick();
    key.repeatTick();
    EXPECT_EQ (key.heard(), "press press press press") << "460 and 520 ms";

    key.dragBy (11.0f);
    EXPECT_FALSE (key.button.getAutoRepeatTimer()->isTimerRunning()) << "sliding off stops the repeats";
    // However many presses the repeats gave, the lift reports a single release.
    key.up();
    EXPECT_EQ (key.heard(), "press press press press release");

    // Hidden while held: the repeats stop and the release is reported.
    key.log.clear();
    key.down();
    key.repeatTick();
    // No lift is sent here. Hiding the key has to end the hold by itself, or a listener would be
    // left with a press that is never released.
    key.button.setVisible (false);
    EXPECT_EQ (key.heard(), "press press release");
    EXPECT_FALSE (key.button.isPressed());
    EXPECT_FALSE (key.button.isRepeating());
    EXPECT_FALSE (key.button.getAutoRepeatTimer()->isTimerRunning());
    key.repeatTick();
    EXPECT_EQ (key.log.size(), 3) << "a late tick of a released key does nothing";

    key.button.setAutoRepeat (false);
    key.button.setVisible (true);
    key.down();
    // The timer object is still there from the earlier hold; with auto-repeat off, a press just
    // doesn't start it.
    EXPECT_FALSE (key.button.getAutoRepeatTimer()->isTimerRunning());
}

TEST (ButtonComponent, SetPressedLightsPressesAndAlwaysReportsTheRelease)
{
    // pressedBefore is the state the key is put in first, down and notify are the arguments of the
    // call under test, and the last two are the expected log and state.
    struct Case
    {
        bool pressedBefore, down, notify;
        const char* heard;
        bool pressedAfter;
    };
    // The eight rows are all the combinations of the three flags. A press is reported only on a
    // change from up to down with notify set, while a release is reported on any change from down
    // to up.
    const Case cases[] {
        { false, true, false, "", true }, // lights the key only
        { false, true, true, "press", true },
        { true, true, true, "", true }, // already held: nothing
        { true, true, false, "", true },
        { true, false, false, "release", false }, // a release reports whatever notify says
        { true, false, true, "release", false },
        { false, false, true, "", false },
        { false, false, false, "", false },
    };
    for (const auto& c : cases)
    {
        LoggedButton key;
        key.button.setAutoRepeat (true);
        // Holds the key without a log entry, as the first row shows, so the log contains only what
        // the tested call adds.
        if (c.pressedBefore)
            key.button.setPressed (true, false);
        key.button.setPressed (c.down, c.notify);
        const auto trace = juce::String (c.pressedBefore ? "held, " : "idle, ") + (c.down ? "down" : "up") + (c.notify ? " notify" : "");
        EXPECT_EQ (key.heard(), c.heard) << trace;
        EXPECT_EQ (key.button.isPressed(), c.pressedAfter) << trace;
        // The timer may not exist yet if nothing has started it, so a null counts as not running.
        const auto* repeat = key.button.getAutoRepeatTimer();
        // Repeats run exactly when a press was reported. The juce::String makes this a comparison
        // of text; two plain literals would compare addresses.
        EXPECT_EQ (repeat != nullptr && repeat->isTimerRunning(), c.heard == juce::String ("press")) << trace;
    }

    // The computer key's path is the same press and release.
    LoggedButton key;
    key.button.pressFromKey();
    // A second press while held and a second release while up both add nothing, so repeated calls
    // still give one pair.
    key.button.pressFromKey();
    key.button.releaseFromKey();
    key.button.releaseFromKey();
    EXPECT_EQ (key.heard(), "press release");
}

TEST (ButtonComponent, FlashesFiftyMsApartKeepThePressedLookUntilNinetyAfterTheSecond)
{
    juce::Component parent;
    parent.setSize (100, 100);
    parent.setVisible (true);
    LoggedButton key;
    key.button.setTopLeftPosition (30, 30);
    parent.addAndMakeVisible (key.button);
    auto& recorder = RepaintRecorder::installIn (parent);
    // The reference picture for the look before the flash, which must come back when it ends.
    const auto released = snapshotOf (key.button);

    key.button.flashPressed (90);
    EXPECT_TRUE (key.button.isFlashing());
    ASSERT_NE (key.button.getFlashTimer(), nullptr);
    EXPECT_EQ (key.button.getFlashTimer()->getTimerInterval(), 90);
    const auto flashed = snapshotOf (key.button);
    EXPECT_NE (centreOf (flashed), centreOf (released)) << "the pressed look";

    // 50 ms later: the flash starts over, without another repaint.
    const auto repaints = recorder.areas.size();
    // The key already looks pressed, so only the timer has to start again; the repaint count must
    // not move.
    key.button.flashPressed (90);
    EXPECT_EQ (recorder.areas.size(), repaints);
    EXPECT_TRUE (key.button.getFlashTimer()->isTimerRunning());
    EXPECT_EQ (key.button.getFlashTimer()->getTimerInterval(), 90);
    EXPECT_TRUE (key.button.isFlashing());

    // Ends the second flash by hand. The timer stops with it, so one flash gives one return to the
    // released look.
    key.button.getFlashTimer()->timerCallback();
    EXPECT_FALSE (key.button.isFlashing());
    EXPECT_FALSE (key.button.getFlashTimer()->isTimerRunning());
    EXPECT_EQ (centreOf (snapshotOf (key.button)), centreOf (released));
    EXPECT_EQ (key.heard(), "") << "a flash is a look, not a press";
    parent.setCachedComponentImage (nullptr);
}

TEST (ButtonComponent, RepaintsItsGlowMarginInTheParent)
{
    juce::Component parent;
    parent.setSize (300, 300);
    parent.setVisible (true);
    ButtonComponent key (ButtonType::button);
    key.setBounds (100, 100, 40, 20);
    parent.addAndMakeVisible (key);
    auto& recorder = RepaintRecorder::installIn (parent);

    key.setPressed (true, false);
    ASSERT_EQ (recorder.areas.size(), 1u);
    // The margin of 14 comes from the width and is used above and below too, although the key is
    // only 20 high: 40 + 28 = 68 and 20 + 28 = 48.
    EXPECT_EQ (recorder.areas[0], juce::Rectangle<int> (86, 86, 68, 48)); // 0.35 of 40 each side

    key.setTransform (juce::AffineTransform::translation (10.0f, 5.0f));
    // Cleared after the transform, because moving the key may cause repaints of its own that are
    // not under test.
    recorder.areas.clear();
    key.setPressed (false, false);
    ASSERT_FALSE (recorder.areas.empty());
    // The same area moved by the transform: 86 + 10 = 96 and 86 + 5 = 91.
    EXPECT_EQ (recorder.areas.back(), juce::Rectangle<int> (96, 91, 68, 48));
    parent.setCachedComponentImage (nullptr);
}

TEST (ButtonComponent, WithoutImagesEachTypeDrawsItsPlainKey)
{
    // No machine assets are set up in this test, so each type falls back to a flat colour.
    const std::vector<std::pair<ButtonType, juce::uint32>> plain {
        { ButtonType::button, 0xff555555 },
        { ButtonType::redButton, 0xffaa3333 },
        { ButtonType::pad, 0xff333333 },
    };
    for (const auto& [type, argb] : plain)
    {
        ButtonComponent key (type);
        key.setSize (40, 40);
        EXPECT_EQ (centreOf (snapshotOf (key)), juce::Colour (argb)) << static_cast<int> (type);
    }
}

TEST (ButtonComponent, APressTakenByAssignModeStillReleasesAndARightClickClears)
{
    AssignFixture f;
    LoggedButton key (ButtonType::button, true);
    // An address the controller has no target for still gives a label, which differs from that of
    // a known target without a binding.
    key.button.setMidiAssignTarget (&f.assign, ControlAddress::makeNamed ("test", "nothing"));
    EXPECT_EQ (key.button.getAssignLabel(), "no target yet");
    key.button.setMidiAssignTarget (&f.assign, f.cutoff());
    EXPECT_EQ (key.button.getAssignLabel(), "unbound");
    // The three values met in this test are 0 for unbound, 2 while the target is learning and 1
    // once it is bound.
    EXPECT_EQ (key.button.getAssignState(), 0);

    f.assign.setAssignMode (true);
    key.down();
    EXPECT_FALSE (key.button.isPressed()) << "assign mode took the press";
    EXPECT_TRUE (f.assign.isLearningTarget (f.cutoff()));
    EXPECT_EQ (key.button.getAssignState(), 2) << "the controller's notice refreshed the state";
    key.up();
    // The press went to the controller, so the log has no "press", yet the release is still
    // reported. A listener must accept a release without a press before it.
    EXPECT_EQ (key.heard(), "release");

    // Plays the part of the incoming MIDI message that ends the learning and binds controller 21.
    f.session.learnMessage (1, MessageClass::controlChange, 21);
    EXPECT_EQ (key.button.getAssignLabel(), "CC 21");
    EXPECT_EQ (key.button.getAssignState(), 1);
    const auto overlaid = centreOf (snapshotOf (key.button));
    EXPECT_GT (overlaid.getGreen(), overlaid.getRed()) << "a bound key is tinted green";

    key.log.clear();
    // This button has a long press set, which a right click would otherwise call; in assign mode
    // the click removes the binding instead.
    key.down (rightButton);
    EXPECT_EQ (key.heard(), "") << "no long press in assign mode";
    EXPECT_EQ (f.assign.describeBindings (f.cutoff()), "unbound");
    EXPECT_EQ (key.button.getAssignLabel(), "unbound");

    // Back in normal mode the same button gives the usual pair again, even though it still has its
    // target.
    f.assign.setAssignMode (false);
    key.log.clear();
    key.down();
    key.up();
    EXPECT_EQ (key.heard(), "press release");
    key.button.setMidiAssignTarget (nullptr, {});
    EXPECT_EQ (key.button.getAssignLabel(), "");
}

TEST (ButtonComponent, APadKeyShrinksAndDarkensWhenPressedAndCastsItsShadowOnlyReleased)
{
    ScopedMachineAssets assets;
    // Without the image the key would be drawn flat, and the checks below would say nothing about
    // the photographed pad.
    ASSERT_TRUE (MachineAssets::pad().isValid());
    juce::Component face;
    face.setSize (300, 300);
    ButtonComponent pad (ButtonType::pad);
    pad.setBounds (100, 100, 100, 100);
    face.addAndMakeVisible (pad);

    // The parent is painted, not the pad, because the shadow falls outside the pad's own bounds.
    const auto released = snapshotOf (face);
    pad.setPressed (true, false);
    const auto pressed = snapshotOf (face);

    // The light is left of the window, so the shadow falls to the right.
    EXPECT_GT (released.getPixelAt (204, 150).getAlpha(), 0);
    // The pad ends at x 200, so this column can only hold shadow.
    EXPECT_EQ (pressed.getPixelAt (204, 150).getAlpha(), 0);
    EXPECT_EQ (released.getPixelAt (100, 150).getAlpha(), 255);
    // 3 % of 100 pixels is 3, or 1.5 on each side, which uncovers the first column.
    EXPECT_EQ (pressed.getPixelAt (100, 150).getAlpha(), 0) << "shrunk by 3 % about the centre";
    EXPECT_LT (pressed.getPixelAt (150, 150).getBrightness(), 0.9f * released.getPixelAt (150, 150).getBrightness());
}

TEST (ButtonComponent, AKeyWithAPressedImageShowsItUnshrunkAndWithoutShadow)
{
    ScopedMachineAssets assets;
    ASSERT_TRUE (MachineAssets::button (true).isValid());
    juce::Component face;
    face.setSize (300, 300);
    ButtonComponent key (ButtonType::button);
    key.setBounds (100, 100, 60, 60);
    face.addAndMakeVisible (key);

    key.setPressed (true, false);
    // The expected picture is the pressed image drawn at the full size of the key, so a shrunk or
    // darkened drawing would differ from it.
    juce::Image expected (juce::Image::ARGB, 60, 60, true);
    {
        // The inner block ends the drawing before the pixels are read.
        juce::Graphics g (expected);
        ui::ScaledImageCache cache;
        cache.draw (g, MachineAssets::button (true), { 0.0f, 0.0f, 60.0f, 60.0f }, 1.0f);
    }
    const auto shown = snapshotOf (key);
    // Points near the edges are included because a shrink would show there first; the centre alone
    // might still match.
    for (const auto& p : { juce::Point<int> (30, 30), juce::Point<int> (2, 30), juce::Point<int> (30, 57), juce::Point<int> (10, 10) })
        EXPECT_EQ (shown.getPixelAt (p.x, p.y), expected.getPixelAt (p.x, p.y)) << p.toString();

    // Nothing is painted past the key while it is down: no shadow, no shrink.
    const auto pressedFace = snapshotOf (face);
    int outside = 0;
    // Searches 20 pixels beyond the key on each side for anything painted.
    for (int y = 80; y < 180; ++y)
        for (int x = 80; x < 180; ++x)
            if (! juce::Rectangle<int> (100, 100, 60, 60).contains (x, y) && pressedFace.getPixelAt (x, y).getAlpha() > 0)
                ++outside;
    EXPECT_EQ (outside, 0);
}
TEST (ButtonComponent, HoverShowsTheKeyBadgeAndLeavingHidesIt)
{
    // This switch is shared by all badges, so it is set back to false at the end of the test.
    ShortcutHintBadge::setHintsShown (true);
    ButtonComponent key (ButtonType::button);
    key.setSize (40, 40);
    // The key code gives the badge something to show; hovering alone decides when it becomes
    // visible.
    key.hint.enabled = true;
    key.hint.keyCode = keyNumber (PhysicalKey::q);
    const auto plain = centreOf (snapshotOf (key));

    key.mouseEnter (pointerEvent (key));
    EXPECT_TRUE (key.hint.visible);
    const auto badge = centreOf (snapshotOf (key));
    EXPECT_LT (badge.getBrightness(), plain.getBrightness()) << "the dark badge in the middle";

    key.mouseExit (pointerEvent (key));
    EXPECT_FALSE (key.hint.visible);
    // Comparing with the first picture shows that leaving the key removes the badge from the
    // painting, not just from the flag.
    EXPECT_EQ (centreOf (snapshotOf (key)), plain);
    ShortcutHintBadge::setHintsShown (false);
}
namespace
{
    // Counts the calls to askedIcon, so a test can tell storing the accessor from using it.
    int iconAsks = 0;

    // The picture is built on the first call and kept, so the returned reference stays valid; the
    // count still goes up on every call.
    const juce::Image& askedIcon()
    {
        static const juce::Image picture = []
        {
            juce::Image image (juce::Image::ARGB, 16, 16, true);
            image.clear (image.getBounds(), juce::Colours::red);
            return image;
        }();
        ++iconAsks;
        return picture;
    }
} // namespace

TEST (ButtonComponent, AnIconFromAnAccessorIsAskedForOnlyWhenTheButtonPaints)
{
    // The counter is shared by the whole program, so it is set to zero before use.
    iconAsks = 0;
    ButtonComponent button (ButtonType::button);
    button.setSize (40, 40);
    // Passes the function itself, not its result, so no picture is asked for yet.
    button.setIcon (&askedIcon);
    EXPECT_EQ (iconAsks, 0) << "a button never shown decodes nothing";
    const auto snapshot = button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_GT (iconAsks, 0);
    EXPECT_EQ (snapshot.getPixelAt (20, 20), juce::Colours::red) << "the icon fills the middle of the key";

    button.setIcon (juce::Image());
    // Reset after the change of icon, so the check below covers only the painting that follows.
    iconAsks = 0;
    // The empty image replaces the accessor, so the red middle must be gone as well.
    EXPECT_NE (button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (20, 20), juce::Colours::red);
    EXPECT_EQ (iconAsks, 0) << "a picture set since replaces the accessor";
}
} // namespace tulo::test
