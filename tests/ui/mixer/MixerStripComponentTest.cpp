/*
 * Covers one channel strip of the mixer in its pad, group and master looks: its knobs, fader,
 * clickable regions, captions, help ids and MIDI assign targets. The fixture points a strip at a
 * channel, and the tests call mouse handlers directly on the strip or on a child control and
 * listen through the strip's callbacks. State goes in through setState, which must not fire those
 * callbacks, and edits come out as a gesture start, values and a gesture end. Painting is checked
 * by sampling pixels of snapshots. The look decides which controls exist, while the reference
 * names the channel they address.
 */
#include "ui/mixer/MixerStripComponent.h"

#include "edit/MidiAssignFixture.h"
#include "state/PadParameterRules.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/HelpTextCatalogue.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/mixer/AssignTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tulo::test
{
namespace
{
    using Strip = MixerStripComponent;

    // At 149 wide the strip is half of the 298 units it takes up in the desk layout.
    constexpr int stripWidth = 149, stripHeight = 562;

    /** A strip pointed at a channel, sized like a desk strip, inside a parent that sits away
        from the origin so screen rectangles differ from local ones. */
    struct StripFixture
    {
        // The default target is pad 3, which the assign test relies on for its "pad.3" addresses.
        explicit StripFixture (int look = Strip::padLook, MixerStripRef ref = { MixerStripRef::pad, 3 })
        {
            parent.setBounds (0, 0, 800, 700);
            parent.addAndMakeVisible (strip);
            strip.setBounds (120, 40, stripWidth, stripHeight);
            strip.setTarget (look, ref);
        }

        juce::Point<float> centreOf (Strip::Region region) const { return strip.regionBounds (region).getCentre(); }
        // The first point is where the button is released, the second where it was pressed. The
        // release event carries both, so the strip can tell a clean click from a moved one.
        // Calling the strip's own handlers bypasses any child component lying at that point.
        void click (juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys buttons = leftButton)
        {
            strip.mouseDown (pointerEvent (strip, down, down, buttons));
            strip.mouseUp (pointerEvent (strip, at, down, buttons));
        }
        void click (Strip::Region region) { click (centreOf (region), centreOf (region)); }

        juce::Component parent;
        Strip strip;
    };

    std::vector<StripField> fieldsOf (const Strip& strip)
    {
        std::vector<StripField> fields;
        for (int i = 0; i < strip.getNumKnobs(); ++i)
            fields.push_back (strip.getKnob (i)->getField());
        return fields;
    }

    // The direction of the painted white pointer, in degrees clockwise from up: the white pixel
    // farthest from the centre is its tip.
    float paintedPointerDegrees (const juce::Image& image, juce::Point<float> centre)
    {
        // Starting below zero lets a pixel right at the centre count. With no white pixel in the
        // picture the result is 0 degrees.
        float best = -1.0f, degrees = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                // Accepts only nearly opaque, nearly white pixels, which leaves out the
                // antialiased edge of the pointer and the darker body.
                if (colour.getAlpha() < 250 || colour.getRed() < 240 || colour.getGreen() < 240 || colour.getBlue() < 240)
                    continue;
                const auto d = juce::Point<float> (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f) - centre;
                if (d.getDistanceFromOrigin() > best)
                {
                    best = d.getDistanceFromOrigin();
                    // Swapping the arguments and negating y turns the usual angle into one
                    // measured clockwise from up: straight up gives 0, right gives 90, and down
                    // left, with d.x = -r and d.y = r, gives -135.
                    degrees = juce::radiansToDegrees (std::atan2 (d.x, -d.y));
                }
            }
        return degrees;
    }

    void registerControl (ControlRegistry& registry, const ControlAddress& address)
    {
        ControlDescriptor d;
        d.address = address;
        d.name = address.paramKey;
        d.kind = ControlKind::continuous;
        // GoogleTest's fatal assertions need a function returning void. A failure here leaves only
        // this helper, and the calling test goes on.
        ASSERT_TRUE (registry.registerControl (d));
    }
} // namespace

TEST (MixerStripComponent, PadAndGroupStripsCarrySixKnobsTheMasterTwoAndRepointingKeepsThem)
{
    const std::vector<StripField> channelRow { StripField::gain, StripField::comp, StripField::eqHi, StripField::eqHiMid, StripField::eqLoMid, StripField::eqLow };
    StripFixture f;
    EXPECT_EQ (fieldsOf (f.strip), channelRow);
    // The pointer is compared after the re-point. If knobs were rebuilt for every channel change,
    // pointers held elsewhere, or a drag in progress, would be left with a deleted object.
    const auto* firstKnob = f.strip.getKnob (0);
    f.strip.setTarget (Strip::padLook, { MixerStripRef::pad, 9 });
    EXPECT_EQ (f.strip.getKnob (0), firstKnob) << "the same look keeps its knob objects";

    f.strip.setTarget (Strip::groupLook, { MixerStripRef::group, 2 });
    EXPECT_EQ (fieldsOf (f.strip), channelRow);
    f.strip.setTarget (Strip::masterLook, { MixerStripRef::master, -1 });
    EXPECT_EQ (fieldsOf (f.strip), (std::vector<StripField> { StripField::gain, StripField::comp }));
    // Fields the look does not have give a null pointer, so callers must check before using the
    // result.
    EXPECT_EQ (f.strip.findKnob (StripField::eqHi), nullptr);
    for (int i = 0; i < f.strip.getNumKnobs(); ++i)
        EXPECT_TRUE (f.strip.getBounds().withZeroOrigin().contains (f.strip.getKnob (i)->getBounds())) << i;
}

TEST (MixerStripComponent, DoubleAndAltClicksReturnEachKnobToItsDefault)
{
    // The gain knob's unit depends on the look: a pad's is linear gain with its default at 1.0, a
    // group's and the master's is decibels with the default at 0. Each moved value differs from
    // its home, so a reset that does nothing is noticed.
    const struct
    {
        int look;
        StripField field;
        double moved, home;
    } cases[] = {
        { Strip::padLook, StripField::gain, 0.2, 1.0 },
        { Strip::groupLook, StripField::gain, 12.0, 0.0 },
        { Strip::masterLook, StripField::gain, -9.0, 0.0 },
        { Strip::padLook, StripField::eqHi, 6.0, 0.0 },
        { Strip::groupLook, StripField::eqLow, -11.0, 0.0 },
        { Strip::padLook, StripField::comp, 0.7, 0.0 },
        { Strip::masterLook, StripField::comp, 0.7, 0.0 },
    };
    for (const auto& c : cases)
    {
        // Group looks get a pad reference here, which shows that the defaults follow the look and
        // not the kind of channel.
        StripFixture f (c.look, { c.look == Strip::masterLook ? MixerStripRef::master : MixerStripRef::pad, 1 });
        auto& knob = *f.strip.findKnob (c.field);
        knob.setValue (c.moved, juce::dontSendNotification);
        knob.mouseDoubleClick (pointerEvent (knob));
        EXPECT_DOUBLE_EQ (knob.getValue(), c.home) << c.look << "/" << static_cast<int> (c.field);

        // The knob is moved away again, because the double click has already brought it home.
        knob.setValue (c.moved, juce::dontSendNotification);
        const auto centre = knob.getLocalBounds().toFloat().getCentre();
        // The left button flag is combined with alt, so the event describes a left click with the
        // key held and not just the key.
        const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        knob.mouseDown (pointerEvent (knob, centre, centre, alt));
        knob.mouseUp (pointerEvent (knob, centre, centre, alt));
        EXPECT_DOUBLE_EQ (knob.getValue(), c.home) << "alt-click " << c.look << "/" << static_cast<int> (c.field);
    }
}

TEST (MixerStripComponent, TheKnobPointerSweepsFromMinus135To135Degrees)
{
    // The knob comes from the static factory and stands alone, with no strip around it, so the
    // snapshot shows nothing else.
    auto knob = Strip::createKnob (StripField::eqHi, Strip::groupLook);
    knob->setSize (100, 100);
    const struct
    {
        double value;
        // The range of 24 dB covers 270 degrees, or 11.25 degrees per dB, with 0 dB straight up.
        // The tolerance of 2 degrees below allows for finding the tip to whole pixels.
        float degrees;
    } cases[] = { { -12.0, -135.0f }, { 0.0, 0.0f }, { 12.0, 135.0f } };
    for (const auto& c : cases)
    {
        knob->setValue (c.value, juce::dontSendNotification);
        const auto image = snapshotOf (*knob);
        EXPECT_NEAR (paintedPointerDegrees (image, { 50.0f, 50.0f }), c.degrees, 2.0f) << c.value;
        const auto body = image.getPixelAt (50, 50);
        // The middle pixel must be opaque but not white: the pointer stops short of the centre,
        // and the body shows there.
        EXPECT_EQ (body.getAlpha(), 255) << "the knob's body fills its middle";
        EXPECT_LT (body.getBrightness(), 0.9f) << "under the pointer's inner fifth";
    }
}

TEST (MixerStripComponent, DragsMoveTheKnobsAndTheFaderAndReportGainThroughTheLaw)
{
    StripFixture f;
    std::vector<juce::String> heard;
    // Starts at a value no gain can have, so a fader that never reports is not mistaken for one
    // that does.
    float lastGain = -1.0f;
    f.strip.onKnobGestureStart = [&] (StripField, float)
    { heard.push_back ("knob start"); };
    f.strip.onKnobGestureEnd = [&] (StripField, float v)
    { heard.push_back ("knob end " + juce::String (v, 2)); };
    f.strip.onFaderValue = [&] (float gain)
    { lastGain = gain; };

    auto& gain = *f.strip.findKnob (StripField::gain);
    gain.setValue (0.0, juce::dontSendNotification);
    const auto centre = gain.getLocalBounds().toFloat().getCentre();
    gain.mouseDown (pointerEvent (gain, centre, centre));
    EXPECT_TRUE (f.strip.isInteracting());
    // Dragging upwards raises the value: 75 of the 150 pixels that span the range take the pad's
    // gain from 0 to 0.5. The last argument of the event stays at the press position, from which
    // the distance is measured.
    gain.mouseDrag (pointerEvent (gain, centre - juce::Point<float> (0.0f, 75.0f), centre));
    gain.mouseUp (pointerEvent (gain, centre - juce::Point<float> (0.0f, 75.0f), centre));
    EXPECT_FALSE (f.strip.isInteracting());
    EXPECT_NEAR (gain.getValue(), 0.5, 0.01) << "150 pixels cover the range";
    EXPECT_EQ (heard, (std::vector<juce::String> { "knob start", "knob end 0.50" }));

    auto& fader = f.strip.getFader();
    // Two pixels from the top is beyond the end of the cap's travel, so the value is clamped to
    // exactly 1.
    const auto top = juce::Point<float> (fader.getWidth() * 0.5f, 2.0f);
    fader.mouseDown (pointerEvent (fader, top, top));
    fader.mouseUp (pointerEvent (fader, top, top));
    EXPECT_DOUBLE_EQ (fader.getValue(), 1.0) << "a press near the top end jumps there";
    EXPECT_FLOAT_EQ (lastGain, maxStripFaderGain) << "the top of the travel is the largest gain a strip holds";
}

TEST (MixerStripComponent, EveryKnobIsCaptionedAndAControlHeldOrPointedAtShowsItsValue)
{
    const ScopedMachineAssets assets;
    // Splits the strip's captions by their readout flag, so fixed labels and live values can be
    // compared separately. The order within a list is the strip's own and is part of the check.
    const auto texts = [] (const Strip& strip, bool readouts)
    {
        juce::StringArray list;
        for (const auto& caption : strip.captions())
            if (caption.readout == readouts)
                list.add (caption.text);
        return list;
    };
    StripFixture pad;
    Strip::StripState s;
    s.numberText = "A4";
    s.nameText = "Kick";
    s.groupText = "4";
    s.padGain = 0.8f;
    s.faderGain = 0.5f;
    pad.strip.setState (s);
    EXPECT_EQ (texts (pad.strip, false), juce::StringArray ({ "A4", "Kick", "4", "GAIN", "COMP", "HI", "HI MID", "LO MID", "LOW" }));
    EXPECT_TRUE (texts (pad.strip, true).isEmpty());

    auto& gain = *pad.strip.findKnob (StripField::gain);
    gain.mouseEnter (pointerEvent (gain));
    // The pad's linear gain of 0.8 reads as a percentage. The readout replaces the knob's caption,
    // so "GAIN" must vanish from the other list while it shows.
    EXPECT_EQ (texts (pad.strip, true), juce::StringArray ("80%")) << "in place of its caption";
    EXPECT_FALSE (texts (pad.strip, false).contains ("GAIN"));
    gain.mouseExit (pointerEvent (gain));
    auto& fader = pad.strip.getFader();
    fader.mouseEnter (pointerEvent (fader));
    // The fader gain of 0.5 is 20 * log10 (0.5) = -6.02 dB, shown with one decimal.
    EXPECT_EQ (texts (pad.strip, true), juce::StringArray ("-6.0 dB")) << "what the strip holds";
    fader.mouseExit (pointerEvent (fader));

    StripFixture master (Strip::masterLook, { MixerStripRef::master, -1 });
    // With no effects in the chain, the master's display contributes the "ADD FX" text to this
    // list.
    EXPECT_EQ (texts (master.strip, false), juce::StringArray ({ "ADD FX", "TRIM", "COMP" }));
    auto& trim = *master.strip.findKnob (StripField::gain);
    trim.setValue (-6.0, juce::dontSendNotification);
    const auto centre = trim.getLocalBounds().toFloat().getCentre();
    // Pressing without a mouseEnter before it shows that holding alone brings up the readout, and
    // the release takes it away again.
    trim.mouseDown (pointerEvent (trim, centre, centre));
    EXPECT_EQ (texts (master.strip, true), juce::StringArray ("-6.0 dB"));
    trim.mouseUp (pointerEvent (trim, centre, centre));
    EXPECT_TRUE (texts (master.strip, true).isEmpty());
}

TEST (MixerStripComponent, APressOnTheCapKeepsItsValueAndAPressOnTheTrackJumpsThere)
{
    const ScopedMachineAssets assets;
    StripFixture f;
    auto& fader = f.strip.getFader();
    fader.setValue (0.5, juce::dontSendNotification);
    const auto cap = fader.capBounds();
    ASSERT_FALSE (cap.isEmpty());
    // The cap's centre cannot go closer to either end than half its height, so the value range is
    // spread over the fader's height less one whole cap.
    const auto travel = static_cast<double> (fader.getHeight()) - 2.0 * fader.getCapHalfHeight();
    // Grips above, at and below the cap's centre, all within half its height. If a press moved the
    // cap's centre to the mouse, the outer two would change the value.
    for (const auto offset : { -0.4f, 0.0f, 0.4f })
    {
        // The previous round's drag moved the value. Restoring 0.5 also puts the cap back where
        // the rectangle taken before the loop says it is.
        fader.setValue (0.5, juce::dontSendNotification);
        const auto grip = cap.getCentre().translated (0.0f, offset * cap.getHeight());
        fader.mouseDown (pointerEvent (fader, grip, grip));
        EXPECT_DOUBLE_EQ (fader.getValue(), 0.5) << offset;
        fader.mouseDrag (pointerEvent (fader, grip.translated (0.0f, -12.0f), grip));
        // The drag is relative to the grip: 12 pixels up add 12 / travel, whichever part of the
        // cap is held.
        EXPECT_NEAR (fader.getValue(), 0.5 + 12.0 / travel, 1.0e-3) << "the cap follows the mouse: " << offset;
        fader.mouseUp (pointerEvent (fader, grip.translated (0.0f, -12.0f), grip));
    }
    // The last pixel row lies below the lowest position of the cap's centre, so the jump ends at
    // exactly 0.
    const auto bottom = juce::Point<float> (fader.getWidth() * 0.5f, static_cast<float> (fader.getHeight()) - 1.0f);
    fader.mouseDown (pointerEvent (fader, bottom, bottom));
    fader.mouseUp (pointerEvent (fader, bottom, bottom));
    EXPECT_DOUBLE_EQ (fader.getValue(), 0.0) << "away from the cap, a press jumps";
}

TEST (MixerStripComponent, AssignModePressesTakenByTheHotspotNeitherTurnNorClick)
{
    // Declared before the strip, so the assign controller outlives the strip that is given a
    // pointer to it.
    AssignFixture a;
    StripFixture f;
    f.strip.setMidiAssignController (&a.assign);
    // The gain knob of a pad strip goes by the parameter name "volume" in its control address.
    registerControl (a.session.registry, ControlAddress::makeNamed ("pad.3", "volume"));
    registerControl (a.session.registry, ControlAddress::makeNamed ("pad.3", "mute"));
    a.assign.setAssignMode (true);

    auto& gain = *f.strip.findKnob (StripField::gain);
    gain.setValue (0.5, juce::dontSendNotification);
    int starts = 0;
    f.strip.onKnobGestureStart = [&] (StripField, float)
    { ++starts; };
    const auto centre = gain.getLocalBounds().toFloat().getCentre();
    gain.mouseDown (pointerEvent (gain, centre, centre));
    // A full drag of 60 pixels would add 0.4 to the gain if the knob received it. In assign mode
    // the whole press, drag and release belong to the hotspot, so neither the value nor the
    // gesture count may change.
    gain.mouseDrag (pointerEvent (gain, centre - juce::Point<float> (0.0f, 60.0f), centre));
    gain.mouseUp (pointerEvent (gain, centre - juce::Point<float> (0.0f, 60.0f), centre));
    EXPECT_DOUBLE_EQ (gain.getValue(), 0.5);
    EXPECT_EQ (starts, 0);
    EXPECT_TRUE (a.assign.isLearningTarget (ControlAddress::makeNamed ("pad.3", "volume")));

    // Leaving and re-entering assign mode gives the mute press a fresh start, apart from the knob
    // press before it.
    a.assign.setAssignMode (false);
    a.assign.setAssignMode (true);
    int mutes = 0;
    f.strip.onMuteClicked = [&]
    { ++mutes; };
    f.click (Strip::mute);
    EXPECT_EQ (mutes, 0) << "the hotspot took the click";
    EXPECT_TRUE (a.assign.isLearningTarget (ControlAddress::makeNamed ("pad.3", "mute")));

    a.assign.setAssignMode (false);
    // The same click gets through once assign mode is off, which shows that the mode and not the
    // click's position held it back before.
    f.click (Strip::mute);
    EXPECT_EQ (mutes, 1);
}

TEST (MixerStripComponent, RegionsAnswerInTheirOrderAndOnlyACleanLeftClickDispatches)
{
    const struct
    {
        int look;
        std::vector<Strip::Region> present;
    } looks[] = {
        { Strip::padLook, { Strip::fx, Strip::meter, Strip::groupMinus, Strip::groupPlus, Strip::groupDisplay, Strip::namePlate, Strip::mute, Strip::solo } },
        { Strip::groupLook, { Strip::fx, Strip::meter, Strip::namePlate, Strip::mute, Strip::solo } },
        { Strip::masterLook, { Strip::fx, Strip::meter, Strip::runStop } },
    };
    for (const auto& l : looks)
    {
        StripFixture f (l.look);
        // Walks the enum from fx to solo and relies on the values in between being consecutive.
        // Regions the look lacks must have empty bounds, so that they cannot be hit.
        for (int r = Strip::fx; r <= Strip::solo; ++r)
        {
            const auto region = static_cast<Strip::Region> (r);
            const bool present = std::find (l.present.begin(), l.present.end(), region) != l.present.end();
            EXPECT_EQ (f.strip.regionBounds (region).isEmpty(), ! present) << l.look << " region " << r;
            if (present)
            {
                EXPECT_EQ (f.strip.hitTestControl (f.centreOf (region).toInt()), region) << l.look << " region " << r;
            }
        }
        const auto fx = f.strip.regionBounds (Strip::fx);
        // Converting to whole pixels cuts off the fraction, so one more pixel is needed to be
        // surely past the edge: a right edge at 50.7 becomes 50, and 51 lies outside.
        EXPECT_EQ (f.strip.hitTestControl (fx.getBottomRight().toInt() + juce::Point<int> (1, 1)), Strip::none) << "the far edges are outside";
    }

    StripFixture f;
    std::vector<juce::String> heard;
    juce::Rectangle<int> menuArea;
    f.strip.onGroupMenu = [&] (juce::Rectangle<int> area)
    {
        heard.push_back ("menu");
        menuArea = area;
    };
    f.strip.onGroupStep = [&] (int delta)
    { heard.push_back ("step " + juce::String (delta)); };
    f.strip.onRenameClicked = [&]
    { heard.push_back ("rename"); };
    f.strip.onSoloClicked = [&]
    { heard.push_back ("solo"); };

    const auto display = f.centreOf (Strip::groupDisplay);
    // The release is 6 pixels from the press, too far for a click, even if it is still within the
    // display.
    f.click (display + juce::Point<float> (6.0f, 0.0f), display);
    f.click (display, display, rightButton);
    EXPECT_TRUE (heard.empty()) << "a moved press and a right release fire nothing";

    f.click (Strip::groupDisplay);
    f.click (Strip::groupMinus);
    f.click (Strip::groupPlus);
    f.click (Strip::namePlate);
    f.click (Strip::solo);
    f.click (Strip::mute);
    f.click (Strip::fx);
    // Seven regions were clicked, but mute and fx have no callback here, so they add nothing and
    // the other five appear in click order.
    EXPECT_EQ (heard, (std::vector<juce::String> { "menu", "step -1", "step 1", "rename", "solo" })) << "unset callbacks are skipped";
    EXPECT_EQ (menuArea, f.strip.localAreaToGlobal (f.strip.regionBounds (Strip::groupDisplay).toNearestInt()));
    // The parent has no window, so its own position of 0, 0 counts as the screen origin and the
    // strip's offset of 120, 40 is all that is added. An area left in strip coordinates would miss
    // it.
    EXPECT_EQ (menuArea.getPosition(), f.strip.regionBounds (Strip::groupDisplay).toNearestInt().getPosition() + juce::Point<int> (120, 40));
}

TEST (MixerStripComponent, SetStateShowsValuesWithoutFiringAndRepaintsTheStrip)
{
    StripFixture f (Strip::groupLook, { MixerStripRef::group, 4 });
    // One counter serves all three callbacks. An echo from setState would look like a user's edit
    // to the owner and could be written back.
    int fired = 0;
    f.strip.onKnobValue = [&] (StripField, float)
    { ++fired; };
    f.strip.onFaderValue = [&] (float)
    { ++fired; };
    f.strip.onKnobGestureStart = [&] (StripField, float)
    { ++fired; };
    // Installed after the strip is set up, so that only the repaints from setState are recorded.
    auto& repaints = RepaintRecorder::installIn (f.strip);

    Strip::StripState s;
    s.gainDb = 6.0f;
    s.eqHiDb = -3.0f;
    s.eqLowDb = 9.0f;
    s.comp = 0.4f;
    s.faderGain = 1.0f;
    f.strip.setState (s);
    EXPECT_EQ (fired, 0);
    EXPECT_FALSE (repaints.areas.empty());
    EXPECT_DOUBLE_EQ (f.strip.findKnob (StripField::gain)->getValue(), 6.0);
    EXPECT_DOUBLE_EQ (f.strip.findKnob (StripField::eqHi)->getValue(), -3.0);
    EXPECT_DOUBLE_EQ (f.strip.findKnob (StripField::eqLow)->getValue(), 9.0);
    EXPECT_NEAR (f.strip.findKnob (StripField::comp)->getValue(), 0.4, 1e-6);
    // Gain 1 lands on the group law's zero mark. The pad below gets the same gain and shows
    // 0.756757, because its law differs.
    EXPECT_NEAR (f.strip.getFader().getValue(), 0.768293, 1e-6);

    StripFixture pad;
    // The state still holds a gainDb of 6, which the pad look must ignore in favour of padGain.
    s.padGain = 0.25f;
    pad.strip.setState (s);
    EXPECT_NEAR (pad.strip.findKnob (StripField::gain)->getValue(), 0.25, 1e-6) << "a pad's gain knob shows its linear gain";
    EXPECT_NEAR (pad.strip.getFader().getValue(), 0.756757, 1e-6);
}

TEST (MixerStripComponent, AMasterSwitchingThemeKeepsItsGainUnderTheOtherLawAndPadsStayPut)
{
    StripFixture master (Strip::masterLook, { MixerStripRef::master, -1 });
    Strip::StripState s;
    s.faderGain = 0.5f;
    master.strip.setState (s);
    const auto lightPosition = master.strip.getFader().getValue();
    // A double click returns the fader to unity gain, whose position depends on the law, so the
    // return value has to change along with the theme.
    EXPECT_NEAR (master.strip.getFader().getDoubleClickReturnValue(), 0.768293, 1e-6);

    master.strip.setDarkMode (true);
    EXPECT_NE (master.strip.getFader().getValue(), lightPosition);
    // The knob of the fader has moved, but its position read through the dark law still gives the
    // gain of 0.5. Keeping the position instead would change the loudness on a theme switch.
    EXPECT_NEAR (faderPositionToGain (static_cast<float> (master.strip.getFader().getValue()), darkMasterFaderLaw), 0.5f, 1e-4f);
    EXPECT_NEAR (master.strip.getFader().getDoubleClickReturnValue(), 0.771033, 1e-6);
    // Going back must restore the first position, so repeated theme switches do not let the fader
    // drift.
    master.strip.setDarkMode (false);
    EXPECT_NEAR (master.strip.getFader().getValue(), lightPosition, 1e-6);

    StripFixture pad;
    pad.strip.setState (s);
    const auto padPosition = pad.strip.getFader().getValue();
    pad.strip.setDarkMode (true);
    EXPECT_DOUBLE_EQ (pad.strip.getFader().getValue(), padPosition);
}

TEST (MixerStripComponent, TextIsShortenedWithAnEllipsisAndTheMasterDisplayOffersToAddEffects)
{
    const auto font = juce::Font (14.0f);
    EXPECT_EQ (Strip::fitText ("Kick", font, 200.0f), "Kick");
    const auto fitted = Strip::fitText ("A very long channel name indeed", font, 60.0f);
    EXPECT_TRUE (fitted.endsWith ("...")) << fitted;
    EXPECT_LE (font.getStringWidthFloat (fitted), 60.0f);
    // More than the three dots must be left, so at least one character of the name survives in 60
    // pixels.
    EXPECT_GT (fitted.length(), 3);
    // Without the dots the rest must be an unbroken beginning of the original text.
    EXPECT_TRUE (juce::String ("A very long channel name indeed").startsWith (fitted.dropLastCharacters (3)));
    EXPECT_EQ (Strip::fitText ("Snare", font, 2.0f), "...") << "no character fits";
    // Empty text stays empty and does not become an ellipsis, even at a width where nothing fits.
    EXPECT_EQ (Strip::fitText ({}, font, 2.0f), "");

    const ScopedMachineAssets assets;
    StripFixture master (Strip::masterLook, { MixerStripRef::master, -1 });
    const auto display = master.strip.regionBounds (Strip::fx).toNearestInt();
    // Paints the same master strip with a given chain text and crops to the effects display.
    // Because the strip is reused, any difference between two pictures comes from the text.
    const auto paintedWith = [&] (const juce::String& chain)
    {
        Strip::StripState s;
        s.chainText = chain;
        master.strip.setState (s);
        return snapshotOf (master.strip).getClippedImage (display);
    };
    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    const auto empty = paintedWith ({});
    // An empty chain must paint exactly what the literal text paints, pixel for pixel.
    EXPECT_FALSE (differs (empty, paintedWith ("ADD FX")));
    EXPECT_TRUE (differs (empty, paintedWith ("Reverb")));
}

TEST (MixerStripComponent, GroupColourTintsTheNamePlateAndGroupTextButNeverTheMaster)
{
    const ScopedMachineAssets assets;
    // On a black background the red channel shows the strength of the tint directly: 140 of 255 is
    // about 55 percent, 115 about 45 and 76 about 30.
    juce::Image black (juce::Image::ARGB, stripWidth, stripHeight, true);
    black.clear (black.getBounds(), juce::Colours::black);

    const struct
    {
        int look;
        juce::uint32 colour;
        // A value of -1 means the look has no group text to sample. The third case has a colour
        // with zero alpha, which must leave both places black.
        int plateRed, groupTextRed;
    } cases[] = {
        { Strip::groupLook, 0xffff0000, 140, -1 },
        { Strip::padLook, 0xffff0000, 76, 115 },
        { Strip::padLook, 0x00ff0000, 0, 0 },
        { Strip::masterLook, 0xffff0000, 0, -1 },
    };
    for (const auto& c : cases)
    {
        StripFixture f (c.look, { c.look == Strip::masterLook ? MixerStripRef::master : MixerStripRef::pad, 1 });
        f.strip.setBackgroundImage (black);
        Strip::StripState s;
        s.groupColour = juce::Colour (c.colour);
        f.strip.setState (s);
        const auto image = snapshotOf (f.strip);
        // The plate is given as fractions of the strip and comes to about x 11.5, y 511, 125 wide
        // and 29 high. The sample 3 pixels in from its left edge, halfway down, meets the tint
        // rather than the name.
        const auto plate = juce::Rectangle<float> (0.077181f * stripWidth, 0.909846f * stripHeight, 0.838926f * stripWidth, 0.051601f * stripHeight);
        EXPECT_NEAR (image.getPixelAt ((int) plate.getX() + 3, (int) plate.getCentreY()).getRed(), c.plateRed, 2) << c.look << " " << c.colour;
        if (c.groupTextRed >= 0)
        {
            EXPECT_NEAR (image.getPixelAt ((int) (0.144295f * stripWidth) + 3, (int) (0.52f * stripHeight)).getRed(), c.groupTextRed, 2) << c.colour;
        }
    }
}

TEST (MixerStripComponent, HelpIdsNameTheControlAndNumberGroupIds)
{
    StripFixture f (Strip::groupLook, { MixerStripRef::group, 3 });
    const auto fader = f.strip.getFader().getBounds();
    // Group ids carry the group's number after a hash sign. The equalizer knob further down keeps
    // the general strip id without a number, even on a group strip.
    EXPECT_EQ (f.strip.helpTargetAt (fader.getCentre()).id, "mixer.group.fader#3");
    EXPECT_EQ (f.strip.helpTargetAt (fader.getCentre()).bounds, fader);
    const auto eqHi = f.strip.findKnob (StripField::eqHi)->getBounds();
    EXPECT_EQ (f.strip.helpTargetAt (eqHi.getCentre()).id, "mixer.strip.eq-hi");
    // The help rectangle may be smaller than the knob component but must not reach outside it.
    EXPECT_TRUE (eqHi.contains (f.strip.helpTargetAt (eqHi.getCentre()).bounds));
    EXPECT_EQ (f.strip.helpTargetAt (f.centreOf (Strip::mute).toInt()).id, "mixer.group.mute#3");

    StripFixture pad;
    EXPECT_EQ (pad.strip.helpTargetAt (pad.strip.getFader().getBounds().getCentre()).id, "mixer.strip.fader");
    EXPECT_EQ (pad.strip.helpTargetAt (pad.centreOf (Strip::groupDisplay).toInt()).id, "mixer.strip.group-lcd");
    // The bottom left corner belongs to no control, so the id is empty there.
    EXPECT_TRUE (pad.strip.helpTargetAt ({ 1, stripHeight - 2 }).id.isEmpty());
}

TEST (MixerStripComponent, EveryHelpIdTheStripsAnswerHasAText)
{
    for (const auto look : { Strip::padLook, Strip::groupLook, Strip::masterLook })
    {
        StripFixture f (look, { look == Strip::padLook ? MixerStripRef::pad : look == Strip::groupLook ? MixerStripRef::group
                                                                                                       : MixerStripRef::master,
                                3 });
        juce::StringArray ids;
        // Probes a grid of every third pixel, 50 columns by 188 rows, instead of asking for known
        // controls, so an id turns up wherever the strip answers with it. A target thinner than 3
        // pixels could slip through the grid.
        for (int y = 0; y < stripHeight; y += 3)
            for (int x = 0; x < stripWidth; x += 3)
                ids.addIfNotAlreadyThere (f.strip.helpTargetAt ({ x, y }).id);
        ids.removeEmptyStrings();
        // Exact counts per look notice a lost id as well as a new one. If a control is added to a
        // strip, its count here has to change too.
        EXPECT_EQ (ids.size(), look == Strip::masterLook ? 6 : look == Strip::groupLook ? 13
                                                                                        : 16)
            << look << ": " << ids.joinIntoString (" ");
        // The group strip's ids include numbered ones such as "mixer.group.fader#3", and the
        // lookup must find a text for those as well.
        for (const auto& id : ids)
            EXPECT_TRUE (help::hasHelpText (id)) << id;
    }
}

TEST (MixerStripComponent, NudgeStepsOneControlAsAWholeGestureUnlessItCannot)
{
    StripFixture f (Strip::groupLook, { MixerStripRef::group, 2 });
    std::vector<juce::String> heard;
    f.strip.onKnobGestureStart = [&] (StripField, float v)
    { heard.push_back ("start " + juce::String (v, 2)); };
    f.strip.onKnobValue = [&] (StripField, float v)
    { heard.push_back ("value " + juce::String (v, 2)); };
    f.strip.onKnobGestureEnd = [&] (StripField, float v)
    { heard.push_back ("end " + juce::String (v, 2)); };

    EXPECT_TRUE (f.strip.nudge (StripField::eqHi, 1, false));
    // The start callback carries the value before the change, the other two the value after it, so
    // the owner can treat one nudge as one complete edit.
    EXPECT_EQ (heard, (std::vector<juce::String> { "start 0.00", "value 0.24", "end 0.24" })) << "1 % of 24 dB";
    heard.clear();
    EXPECT_TRUE (f.strip.nudge (StripField::eqHi, -1, true));
    // The last argument selects fine steps a tenth the size, 0.024 dB here, which takes the knob
    // from 0.24 to 0.216.
    EXPECT_NEAR (f.strip.findKnob (StripField::eqHi)->getValue(), 0.24 - 0.024, 1e-6);

    heard.clear();
    // Zero steps are refused before any gesture starts, so the owner never sees an empty edit.
    EXPECT_FALSE (f.strip.nudge (StripField::eqHi, 0, false));
    auto& comp = *f.strip.findKnob (StripField::comp);
    const auto centre = comp.getLocalBounds().toFloat().getCentre();
    comp.mouseDown (pointerEvent (comp, centre, centre));
    // The hold is on another knob, yet the whole strip refuses: a nudge in the middle of a drag
    // would nest one gesture inside another.
    EXPECT_FALSE (f.strip.nudge (StripField::eqHi, 1, false)) << "a held strip";
    comp.mouseUp (pointerEvent (comp, centre, centre));
    EXPECT_EQ (heard, (std::vector<juce::String> { "start 0.00", "end 0.00" })) << "only the press and release spoke";

    StripFixture master (Strip::masterLook, { MixerStripRef::master, -1 });
    EXPECT_FALSE (master.strip.nudge (StripField::eqHi, 1, false)) << "the master has no EQ knob";
    float faderGain = -1.0f;
    master.strip.onFaderGestureEnd = [&] (float gain)
    { faderGain = gain; };
    master.strip.getFader().setValue (1.0, juce::dontSendNotification);
    // The return value says the strip has the control and accepted the nudge, not that the value
    // changed. At the top of its range the fader does not move, so the gesture end does not fire
    // either.
    EXPECT_TRUE (master.strip.nudge (StripField::fader, 1, false)) << "at the top: nothing moves, yet the nudge is taken";
    EXPECT_EQ (faderGain, -1.0f);
}

TEST (MixerStripComponent, AssignTargetsFollowTheDeskSlotOrTheChannel)
{
    using namespace assignTargets;
    StripFixture f (Strip::padLook, { MixerStripRef::pad, 5 });
    // Without a desk slot the address names the channel itself, with its kind and number before
    // the dot.
    EXPECT_EQ (f.strip.findKnob (StripField::gain)->getHotspot().target, ControlAddress::makeNamed ("pad.5", "volume"));
    EXPECT_EQ (f.strip.findKnob (StripField::eqLow)->getHotspot().target, ControlAddress::makeNamed ("pad.5", "stripEqLow"));
    EXPECT_EQ (f.strip.getFader().getHotspot().target, ControlAddress::makeNamed ("pad.5", "stripFader"));
    EXPECT_EQ (f.strip.getHotspot (Strip::groupPlus)->target, ControlAddress::makeNamed ("pad.5", "groupUp"));
    // A pad strip has no run/stop button. Its hotspot object still exists, but with an empty
    // target, so it can be queried without a null check here.
    EXPECT_EQ (f.strip.getHotspot (Strip::runStop)->target.kind, ControlAddress::Kind::none);

    f.strip.setDeskSlot (4);
    // With a desk slot the address names the place on the desk instead of pad 5, while the
    // parameter names stay the same. A hardware control assigned this way follows whatever channel
    // is shown there.
    EXPECT_EQ (f.strip.findKnob (StripField::eqHi)->getHotspot().target, ControlAddress::makeNamed ("desk.4", "stripEqHi"));
    EXPECT_EQ (f.strip.getFader().getHotspot().target, ControlAddress::makeNamed ("desk.4", "stripFader"));
    EXPECT_EQ (f.strip.getHotspot (Strip::mute)->target, ControlAddress::makeNamed ("desk.4", "mute"));

    // Slot 32 has no address. The targets become empty instead of falling back to pad 5, which
    // would let an assignment land on a channel the user did not mean.
    f.strip.setDeskSlot (32);
    EXPECT_EQ (f.strip.findKnob (StripField::eqHi)->getHotspot().target.kind, ControlAddress::Kind::none);
    EXPECT_EQ (f.strip.getHotspot (Strip::solo)->target.kind, ControlAddress::Kind::none);

    StripFixture group (Strip::groupLook, { MixerStripRef::group, 7 });
    EXPECT_EQ (group.strip.getHotspot (Strip::mute)->target, ControlAddress::makeNamed ("group.7", "mute"));
    EXPECT_EQ (group.strip.getHotspot (Strip::groupMinus)->target.kind, ControlAddress::Kind::none);

    StripFixture master (Strip::masterLook, { MixerStripRef::master, -1 });
    master.strip.setDeskSlot (2);
    // Run/stop belongs to the application and not to the master channel, so its address starts
    // with "app".
    EXPECT_EQ (master.strip.getHotspot (Strip::runStop)->target, ControlAddress::makeNamed ("app", "runStop"));
    EXPECT_EQ (master.strip.getFader().getHotspot().target, ControlAddress::makeNamed ("master", "stripFader")) << "the master never takes a slot";
}

TEST (MixerStripComponent, RepointingAHeldStripCommitsItsPendingEditFirst)
{
    StripFixture f;
    int commits = 0;
    f.strip.onCommitPendingEdits = [&]
    { ++commits; };
    // The strip moves from pad 3 to pad 4 while nothing is held, so there is no edit to commit.
    f.strip.setTarget (Strip::padLook, { MixerStripRef::pad, 4 });
    EXPECT_EQ (commits, 0);

    auto& fader = f.strip.getFader();
    const auto centre = fader.getLocalBounds().toFloat().getCentre();
    fader.mouseDown (pointerEvent (fader, centre, centre));
    f.strip.setTarget (Strip::padLook, { MixerStripRef::pad, 4 });
    EXPECT_EQ (commits, 0) << "the same channel is no re-point";
    // The fader is still held from the press above. The edit must be committed before the target
    // changes, or its remaining values would be reported for pad 5 instead of pad 4.
    f.strip.setTarget (Strip::padLook, { MixerStripRef::pad, 5 });
    EXPECT_EQ (commits, 1);
    fader.mouseUp (pointerEvent (fader, centre, centre));
}

TEST (MixerStripComponent, TheMeterTakesTheGeometryOfTheLookAndSitsOverItsWindow)
{
    StripFixture f;
    EXPECT_EQ (f.strip.getMeter().getGeometry().segments, 21);
    // The meter is a child laid exactly over the strip's meter region, and both follow from the
    // same rectangle rounded to whole pixels.
    EXPECT_EQ (f.strip.getMeter().getBounds(), f.strip.regionBounds (Strip::meter).toNearestInt());
    f.strip.setTarget (Strip::masterLook, { MixerStripRef::master, -1 });
    EXPECT_EQ (f.strip.getMeter().getGeometry().segments, 27);
    // Both flags start as true, so the call has to clear them. A meter that took clicks would keep
    // them from the strip, which handles clicks on the meter region itself.
    bool self = true, children = true;
    f.strip.getMeter().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}
} // namespace tulo::test
