/*
 * Presses, drags and paints a mixer panel and compares the result with the turntable model. The
 * pointer events go straight to the component's mouse handlers, and the values they set are read
 * back from `model`. The waveform's span comes the other way, from `position`, `half` and `sample`
 * through the hooks. At the fixture's size one pixel is one unit of the picture, so pressed points
 * can be written in its coordinates; tests that halve the size take their points from the mixer's
 * getters or `toPixels`.
 */
#include "ui/turntable/MixerComponent.h"

#include "midi/ControlRegistration.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "support/MessagePump.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/turntable/DeckControls.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tulo;
using namespace tulo::test;

namespace
{
/** A mixer at the base picture's own size (one pixel per design unit) on a model over a
    fresh tree, its sample and play position set by the test. */
struct MixerComponentTest : ::testing::Test, ProcessorFixture
{
    MixerComponentTest()
    {
        model.setPadManager (&p().getPadManager());
        model.setStateTree (tree);
        TurntableViewModel::EngineHooks hooks;
        hooks.playPosition = [this]
        { return position; };
        hooks.viewHalfSpan = [this]
        { return half; };
        hooks.boundPadSample = [this]
        { return TurntableViewModel::BoundPadSample { &sample, 44100.0, sample.getNumSamples() }; };
        model.setEngineHooks (std::move (hooks));
        mixer.setViewModel (&model);
        mixer.setBounds (0, 0, 1344, 3172);
    }

    ~MixerComponentTest() override { mixer.setViewModel (nullptr); }

    void press (juce::Point<int> at, juce::ModifierKeys buttons = leftButton)
    {
        mixer.mouseDown (pointerEvent (mixer, at.toFloat(), at.toFloat(), buttons));
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        // Each drag carries the place of the press, so it tells the whole way from there and not
        // the step since the last drag.
        mixer.mouseDrag (pointerEvent (mixer, to.toFloat(), from.toFloat()));
    }

    void release (juce::Point<int> at) { mixer.mouseUp (pointerEvent (mixer, at.toFloat(), at.toFloat(), {})); }

    /** The mean brightness of a region of what the mixer paints. */
    float brightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        float sum = 0.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return sum / static_cast<float> (area.getWidth() * area.getHeight());
    }

    juce::ValueTree tree { ids::turntable };
    juce::AudioBuffer<float> sample { 1, 10000 };
    // While this or `half` is -1, the waveform shows the whole sample.
    juce::int64 position = -1;
    juce::int64 half = -1;
    TurntableViewModel model;
    MixerComponent mixer;
};
} // namespace

TEST_F (MixerComponentTest, TheLayoutScalesThePictureAndCentresAWiderComponent)
{
    mixer.setBounds (0, 0, 672, 1586);
    EXPECT_FLOAT_EQ (mixer.getDesignScale(), 0.5f);
    EXPECT_EQ (mixer.getDesignOffset(), juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (mixer.getUpfaderArea (0), juce::Rectangle<int>::leftTopRightBottom (174, 841, 243, 1194));
    EXPECT_EQ (mixer.getKnobCentre (6), juce::Point<int> (330, 1222));
    EXPECT_EQ (mixer.getWaveform().getBounds(), mixer.getWaveformWindow());

    mixer.setBounds (0, 0, 872, 1586);
    // The height still holds the scale at 0.5, so the picture stays 672 wide and the 200 spare
    // pixels are split evenly, 100 on each side.
    EXPECT_FLOAT_EQ (mixer.getDesignOffset().x, 100.0f);
    EXPECT_EQ (mixer.getCrossfaderArea().getX(), juce::roundToInt (100.0f + 23.5f));
}

TEST_F (MixerComponentTest, FadersJumpToThePressAndKnobsFollowVerticalDrags)
{
    // 2035 lies midway between the cap's ends at 1716 (full) and 2354 (zero), so the fader lands
    // on 0.5.
    const auto upfaderPress = juce::Point<int> (417, 2035);
    press (upfaderPress);
    EXPECT_FLOAT_EQ (model.upfader (0), 0.5f);
    release (upfaderPress);

    const auto crossfaderPress = juce::Point<int> (227 + 883, 2884);
    press (crossfaderPress);
    EXPECT_FLOAT_EQ (model.crossfaderPosition(), 1.0f);
    release (crossfaderPress);

    // 200 screen pixels span a knob whatever the scale.
    mixer.setBounds (0, 0, 672, 1586);
    const auto knob = mixer.getKnobCentre (2);
    press (knob);
    EXPECT_EQ (model.eqBand (0, 2), 0.5f) << "a press alone does not move a knob";
    // 100 of 200 pixels upward adds 0.5 to the knob's starting 0.5.
    drag (knob, knob.translated (0, -100));
    EXPECT_FLOAT_EQ (model.eqBand (0, 2), 1.0f);
    // 250 pixels would give 0.5 + 1.25, so the value is held at 1.
    drag (knob, knob.translated (0, -250));
    EXPECT_FLOAT_EQ (model.eqBand (0, 2), 1.0f);
    // Counted from the press and not from the overshoot above: 0.5 - 50 / 200 is 0.25.
    drag (knob, knob.translated (0, 50));
    EXPECT_FLOAT_EQ (model.eqBand (0, 2), 0.25f);
    release (knob);
    drag (knob, knob.translated (0, -100));
    EXPECT_FLOAT_EQ (model.eqBand (0, 2), 0.25f) << "no drag after the release";
}

TEST_F (MixerComponentTest, ADoubleClickFlattensAnEqKnobAndLeavesTheFadersAlone)
{
    model.setEqBand (1, 0, 0.9f);
    model.setCrossfaderPosition (0.8f);
    // Knobs 0 to 2 are the bands of channel 0, 3 to 5 those of channel 1, and 6 is the curve knob;
    // knob 3 is thus band 0 of channel 1.
    const auto knob = mixer.getKnobCentre (3);
    mixer.mouseDoubleClick (pointerEvent (mixer, knob.toFloat(), knob.toFloat(), leftButton, 2));
    EXPECT_EQ (model.eqBand (1, 0), 0.5f);
    const auto fader = mixer.getCrossfaderArea().getCentre().toFloat();
    mixer.mouseDoubleClick (pointerEvent (mixer, fader, fader, leftButton, 2));
    EXPECT_FLOAT_EQ (model.crossfaderPosition(), 0.8f);
}

TEST_F (MixerComponentTest, TheWaveformWindowScrollsWithThePlayPosition)
{
    struct Case
    {
        juce::int64 position, half, start, end;
    };
    // The window is the position plus and minus `half`, and at an end it slides instead of
    // shrinking: 1000 gives -1000 to 3000, moved to 0 to 4000, and 9500 gives 7500 to 11500, moved
    // to 6000 to 10000. A half of 6000 asks for more than the 10000 samples there are, and a -1
    // gives no window, so both show the whole sample.
    for (const auto c : { Case { 1000, 2000, 0, 4000 }, Case { 9500, 2000, 6000, 10000 }, Case { 5000, 2000, 3000, 7000 },
                          Case { -1, 2000, 0, 10000 }, Case { 5000, 6000, 0, 10000 }, Case { 5000, -1, 0, 10000 } })
    {
        position = c.position;
        half = c.half;
        mixer.updatePlayWindow();
        EXPECT_EQ (mixer.getWaveform().getVisibleStart(), c.start) << c.position << " " << c.half;
        EXPECT_EQ (mixer.getWaveform().getVisibleEnd(), c.end) << c.position << " " << c.half;
    }
}

TEST_F (MixerComponentTest, HelpIdsNameTheControlAndItsChannel)
{
    EXPECT_EQ (mixer.helpTargetAt (mixer.getKnobCentre (5)).id, "turntable.mixer.eq-low#2");
    EXPECT_EQ (mixer.helpTargetAt (mixer.getKnobCentre (0)).id, "turntable.mixer.eq-hi#1");
    EXPECT_EQ (mixer.helpTargetAt (mixer.getUpfaderArea (1).getCentre()).id, "turntable.mixer.level#2");
    EXPECT_EQ (mixer.helpTargetAt (mixer.getKnobCentre (6)).id, "turntable.mixer.cf-curve");
    EXPECT_EQ (mixer.helpTargetAt (mixer.getCrossfaderArea().getCentre()).id, "turntable.mixer.crossfader");
    EXPECT_EQ (mixer.helpTargetAt (mixer.getWaveformWindow().getCentre()).id, "turntable.mixer.waveform");
    EXPECT_TRUE (mixer.helpTargetAt ({ 5, 5 }).isEmpty());
}

TEST_F (MixerComponentTest, InAssignModeAPressOnAControlMovesNothing)
{
    // The deck view registers the mixer's actions while it shows.
    ControlRegistration registration;
    std::vector<ControlDescriptor> descriptors;
    for (const auto* id : { "ttUpDeck", "ttEqHiDeck" })
    {
        ControlDescriptor descriptor;
        descriptor.address = deckControls::address (id);
        descriptor.name = id;
        // Does nothing, so a value that changes below was changed by the mixer itself.
        descriptor.setValue = [] (float) {};
        descriptors.push_back (std::move (descriptor));
    }
    registration.attach (&p().getControlRegistry(), std::move (descriptors));
    auto& assign = p().getMidiAssign();
    mixer.setMidiAssignController (&assign);
    EXPECT_EQ (mixer.getHotspots().getHotspots().size(), 10u);
    model.setEqBand (0, 0, 0.7f);
    assign.setAssignMode (true);

    press (mixer.getKnobCentre (0), rightButton);
    release (mixer.getKnobCentre (0));
    EXPECT_FLOAT_EQ (model.eqBand (0, 0), 0.7f);

    // A press on a fader's track would jump the cap there; in assign mode it learns instead.
    for (const auto buttons : { rightButton, leftButton })
    {
        // The track point at 2300 stands for about 0.08, far from the fader's starting 1.0, so a
        // jump would show with either button.
        press ({ 417, 2300 }, buttons);
        release ({ 417, 2300 });
        EXPECT_EQ (model.upfader (0), 1.0f);
    }
    assign.setAssignMode (false);
    mixer.setMidiAssignController (nullptr);
}

TEST_F (MixerComponentTest, TheCapsAndPointersAreDrawnWhereTheValuesPutThem)
{
    mixer.setBounds (0, 0, 672, 1586);
    const auto capAt = [this] (float designY)
    { return juce::Rectangle<int> (10, 10).withCentre (mixer.toPixels (417.0f, designY)); };

    const auto top = snapshotOf (mixer);
    model.setUpfader (0, 0.0f);
    const auto bottom = snapshotOf (mixer);
    // The cap is lighter than the dark track it covers.
    EXPECT_GT (brightness (top, capAt (1716.0f)), brightness (bottom, capAt (1716.0f)) + 0.1f);
    // Both checks compare the same place in two pictures, so they need no fixed brightness for cap
    // or track.
    EXPECT_GT (brightness (bottom, capAt (2354.0f)), brightness (top, capAt (2354.0f)) + 0.1f);

    // A flat knob's pointer stands straight up; turned fully left it lies at -135 degrees.
    const auto centre = mixer.getKnobCentre (1);
    const auto up = juce::Rectangle<int> (3, 6).withCentre (centre.translated (0, -14));
    // The `bottom` picture serves here because only the fader has changed in it and the knobs are
    // still flat.
    EXPECT_LT (brightness (bottom, up), 0.15f);
    model.setEqBand (0, 1, 0.0f);
    const auto turned = snapshotOf (mixer);
    EXPECT_GT (brightness (turned, up), brightness (bottom, up) + 0.1f);
    // -135 degrees from upright points down and left in equal parts, so 10 by 10 pixels is about
    // 14 from the centre, the same distance as the upright spot.
    const auto leftDown = juce::Rectangle<int> (3, 3).withCentre (centre.translated (-10, 10));
    EXPECT_LT (brightness (turned, leftDown), 0.25f);
}

/** Shows the pad selector, which needs a display. */
struct MixerComponentDisplay : MixerComponentTest
{
};

TEST_F (MixerComponentDisplay, APressOnTheWaveformOpensThePadSelectorAndAChoicePutsThePadOnTheDeck)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (runs under Xvfb)";
    p().getPadManager().getPadParametersByIndex (10)->assignSampleId ("test:b3");
    // Closes menus left over from before, so that the `true` below can only come from this press.
    juce::PopupMenu::dismissAllActiveMenus();
    press (mixer.getWaveformWindow().getCentre());
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "shown";

    // Results are one above the pad index, because a popup menu returns 0 when nothing was chosen:
    // 11 is pad 10.
    MixerComponent::padSelectorChosen (&mixer, 11); // "B3"
    EXPECT_EQ (model.selectedPad(), 10);
    EXPECT_EQ (p().getPadManager().getSelectedPad(), 10);
    MixerComponent::padSelectorChosen (&mixer, 0);
    EXPECT_EQ (model.selectedPad(), 10) << "nothing chosen";

    // The menu window goes a message after its dismissal: its look stays with it until then.
    press (mixer.getWaveformWindow().getCentre());
    mixer.setViewModel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the queued message run while the mixer still exists.
    pumpFor (50);
}
