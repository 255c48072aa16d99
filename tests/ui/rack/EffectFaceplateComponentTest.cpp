/*
 * Checks the effect faceplate: how a spec becomes knobs and faders, how modes, clicks, drags and
 * the level meter behave, and what gets painted. Most tests wrap the component in a Plate, give it
 * a spec, and feed it pointer events or timer ticks by hand, so no window or running message loop
 * is involved in them. The plate reads its mode, bypass state and meter level through callbacks,
 * and reports gestures through others; where a callback has to be in place as the spec is applied,
 * the Plate starts with a null spec. Picture tests compare snapshots, with the machine assets
 * loaded for the length of the test.
 */
#include "ui/rack/EffectFaceplateComponent.h"

#include "edit/MidiAssignFixture.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tulo::test
{
namespace
{
    constexpr int gainType = 1, stereoWidthType = 3, graphicEqType = 7, compressorType = 8, gateType = 10, autoWahType = 15,
                  delayType = 17, qv560Type = 23, filterType = 24;

    // The result is dereferenced at once, so the type has to be one that has a spec.
    const FaceplateSpec& specOf (int type) { return *faceplateLayouts::specFor (type); }

    /** What the knob callbacks reported, in order. */
    struct KnobCalls
    {
        // Values are written with two decimals, so a float that lands just beside 0.7 still reads
        // "0.70" and the lists can be compared as text.
        void bind (EffectFaceplateComponent& plate)
        {
            plate.onKnobDragStarted = [this] (const FaceplateKnobSpec&, float v)
            { calls.add ("start " + juce::String (v, 2)); };
            plate.onKnobValueChanged = [this] (const FaceplateKnobSpec&, float v)
            { calls.add ("value " + juce::String (v, 2)); };
            plate.onKnobDragEnded = [this] (const FaceplateKnobSpec&, float v)
            { calls.add ("end " + juce::String (v, 2)); };
        }
        juce::StringArray calls;
    };

    struct Plate
    {
        // The size is set before the spec, so the knobs are created on a plate that already has
        // its dimensions.
        explicit Plate (const FaceplateSpec* spec, int width = 800, int height = 200)
        {
            plate.setSize (width, height);
            plate.setSpec (spec);
        }

        // Specs place things in fractions of the plate, while events need pixels: (0.05, 0.05) on
        // the default 800 by 200 plate is (40, 10).
        juce::Point<float> at (float fx, float fy) const
        {
            return { fx * static_cast<float> (plate.getWidth()), fy * static_cast<float> (plate.getHeight()) };
        }
        juce::Point<float> centreOf (juce::Rectangle<float> fractions) const { return at (fractions.getCentreX(), fractions.getCentreY()); }
        // Delivers just the release, with the press recorded at the same point, which is what
        // tells a click from a drag.
        void click (juce::Point<float> point, juce::ModifierKeys buttons = leftButton)
        {
            plate.mouseUp (pointerEvent (plate, point, point, buttons));
        }
        juce::Point<float> knobCentre (int index) const { return plate.getKnob (index)->getLocalBounds().toFloat().getCentre(); }
        void press (int index) { plate.getKnob (index)->mouseDown (pointerEvent (*plate.getKnob (index), knobCentre (index), knobCentre (index))); }
        // The distance is measured from the knob's centre, where press() put the pointer, and not
        // from the previous drag. Up is towards smaller y, hence the subtraction.
        void dragUp (int index, float pixels)
        {
            auto& knob = *plate.getKnob (index);
            knob.mouseDrag (pointerEvent (knob, knobCentre (index) - juce::Point<float> (0.0f, pixels), knobCentre (index)));
        }
        // The release is reported at the centre even after a drag. The value has to stay where the
        // drag left it.
        void release (int index)
        {
            auto& knob = *plate.getKnob (index);
            knob.mouseUp (pointerEvent (knob, knobCentre (index), knobCentre (index)));
        }

        EffectFaceplateComponent plate;
    };

    /** How far apart two equal-sized pictures are: the mean of every channel's difference. */
    double meanDifference (const juce::Image& a, const juce::Image& b)
    {
        // Every second pixel in each direction is sampled, a quarter of the picture, which is what
        // the division by 4 accounts for. The three channel differences are added, so black
        // against white gives 765, not 255. The second picture has to be at least as large as the
        // first.
        double sum = 0.0;
        for (int y = 0; y < a.getHeight(); y += 2)
            for (int x = 0; x < a.getWidth(); x += 2)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            }
        return sum / (a.getWidth() * a.getHeight() / 4.0);
    }

    juce::Image stretched (const juce::Image& picture, int width, int height)
    {
        juce::Image out (juce::Image::ARGB, width, height, true);
        juce::Graphics g (out);
        // The picture fills the whole target without keeping its proportions, so it can be
        // compared pixel by pixel with a painted plate.
        g.drawImage (picture, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)));
        return out;
    }
} // namespace

TEST (EffectFaceplate, TheSameSpecKeepsItsKnobsAndANewOneRebuildsThemAtZeroToOne)
{
    Plate f (&specOf (gainType));
    // After the index come the minimum, the maximum, the value a double-click restores and the
    // step, where 0 means no step.
    f.plate.setKnobRange (0, -24.0, 24.0, 0.0, 0.0);
    f.plate.setKnobValue (0, 6.0);
    auto* knob = f.plate.getKnob (0);
    // Applying the same spec again must not rebuild anything: the knob object, its range and its
    // value all survive.
    f.plate.setSpec (&specOf (gainType));
    EXPECT_EQ (f.plate.getKnob (0), knob);
    EXPECT_EQ (f.plate.getKnob (0)->getValue(), 6.0);

    // A different spec replaces the knobs, so the old pointer must not be used from here on. The
    // new ones start at 0 in a range of 0 to 1, whatever range the owner had set before.
    f.plate.setSpec (&specOf (stereoWidthType));
    ASSERT_EQ (f.plate.getNumKnobs(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (f.plate.getKnob (i)->getMinimum(), 0.0);
        EXPECT_EQ (f.plate.getKnob (i)->getMaximum(), 1.0);
        EXPECT_EQ (f.plate.getKnob (i)->getValue(), 0.0);
    }
    f.plate.setSpec (nullptr);
    EXPECT_EQ (f.plate.getNumKnobs(), 0);
}

TEST (EffectFaceplate, TheMeterTicksOnlyWithANeedleAndRepaintsOnlyItsBoundsOnARealMove)
{
    Plate f (&specOf (gainType));
    EXPECT_FALSE (f.plate.isTimerRunning());
    // The resting level while no meter is shown; the end of the test expects it back.
    EXPECT_EQ (f.plate.currentMeterLevel(), -120.0f);

    f.plate.setVisible (true); // as the rack shows it
    float level = -5.0f;
    f.plate.getMeterLevel = [&level]
    { return level; };
    f.plate.setSpec (&specOf (compressorType));
    ASSERT_TRUE (f.plate.isTimerRunning());
    // In milliseconds, so about 30 ticks a second.
    EXPECT_EQ (f.plate.getTimerInterval(), 33);

    auto& recorder = RepaintRecorder::installIn (f.plate);
    f.plate.timerCallback();
    EXPECT_EQ (f.plate.currentMeterLevel(), -5.0f);
    // Forgets the repaint caused by the jump from -120 to -5, so that what follows counts from an
    // empty list.
    recorder.areas.clear();
    // A change of 0.04 is too small: it neither repaints nor replaces the stored level.
    level = -5.04f;
    f.plate.timerCallback();
    EXPECT_TRUE (recorder.areas.empty());
    EXPECT_EQ (f.plate.currentMeterLevel(), -5.0f);
    // Just 0.02 away from the last reading but 0.06 from the stored -5.0, and that counts.
    // Comparing with the stored level lets a slow drift add up until it shows.
    level = -5.06f;
    f.plate.timerCallback();
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], f.plate.meterBounds());
    EXPECT_FALSE (f.plate.meterBounds().isEmpty());
    // Guards against bounds so wide that each tick would repaint much of the plate.
    EXPECT_LT (f.plate.meterBounds().getWidth(), f.plate.getWidth() / 2);

    f.plate.setSpec (&specOf (gainType));
    EXPECT_FALSE (f.plate.isTimerRunning());
    EXPECT_EQ (f.plate.currentMeterLevel(), -120.0f);
}

TEST (EffectFaceplate, ALogarithmicKnobMapsByRatioOnlyWithoutAStepAndAboveZero)
{
    Plate f (&specOf (filterType));
    auto& cutoff = *f.plate.getKnob (1);
    struct Case
    {
        double minimum, interval, expected;
    };
    // The first case is logarithmic: 1000 is 50 times the minimum in a range of 1000 times, so it
    // sits at log 50 / log 1000, about 0.566. A step makes the mapping linear, 980 / 19980 or
    // about 0.049. A minimum of 0 has no ratio to work with, so it is linear too, 1000 / 20000 =
    // 0.05.
    for (const auto& c : { Case { 20.0, 0.0, std::log (50.0) / std::log (1000.0) }, Case { 20.0, 1.0, 980.0 / 19980.0 }, Case { 0.0, 0.0, 0.05 } })
    {
        f.plate.setKnobRange (1, c.minimum, 20000.0, 1000.0, c.interval);
        f.plate.setKnobValue (1, 1000.0);
        EXPECT_NEAR (cutoff.valueToProportionOfLength (cutoff.getValue()), c.expected, 1.0e-4) << c.minimum << " " << c.interval;
    }
    // The range of the last case, starting at 0, is still in force here.
    EXPECT_NEAR (cutoff.valueToProportionOfLength (1000.0), 0.05, 1.0e-4);

    // The resonance knob is linear whatever its range.
    f.plate.setKnobRange (2, 20.0, 20000.0, 1000.0, 0.0);
    EXPECT_NEAR (f.plate.getKnob (2)->valueToProportionOfLength (1000.0), 980.0 / 19980.0, 1.0e-6);
}

TEST (EffectFaceplate, AHeldKnobIgnoresPushedValuesAndModeHiding)
{
    int mode = 0;
    // No spec yet, so that the mode callback is in place when the spec decides which knobs to
    // show.
    Plate f (nullptr);
    f.plate.getModeIndex = [&mode]
    { return mode; };
    f.plate.setSpec (&specOf (autoWahType));
    f.press (0);
    // The hand on the knob wins: a value pushed by the owner during the gesture does not move it.
    f.plate.setKnobValue (0, 0.7);
    EXPECT_EQ (f.plate.getKnob (0)->getValue(), 0.0);
    mode = 1;
    f.plate.updateModeVisibility();
    EXPECT_TRUE (f.plate.getKnob (0)->isVisible()) << "a held knob is not hidden under the pointer";
    // Knob 1 belongs to the same mode as knob 0 but is not held. It shows that the update did run
    // and spared just the held knob.
    EXPECT_FALSE (f.plate.getKnob (1)->isVisible());
    f.release (0);
    // After the release the same push takes effect.
    f.plate.setKnobValue (0, 0.7);
    EXPECT_DOUBLE_EQ (f.plate.getKnob (0)->getValue(), 0.7);
}

TEST (EffectFaceplate, ModesShowTheirOwnControlsAndClampTheStoredMode)
{
    int mode = 0;
    Plate f (nullptr);
    f.plate.getModeIndex = [&mode]
    { return mode; };
    f.plate.setSpec (&specOf (autoWahType));
    auto shown = [&f] (int index)
    { return f.plate.getKnob (index)->isVisible(); };
    // Knobs 3 and 6 are common to both modes, so they stay visible throughout.
    EXPECT_TRUE (shown (0) && shown (1)) << "rate and sync in mode 0";
    EXPECT_FALSE (shown (2)) << "no sensitivity in mode 0";
    EXPECT_TRUE (shown (3) && shown (6));

    mode = 1;
    f.plate.updateModeVisibility();
    EXPECT_FALSE (shown (0) || shown (1));
    EXPECT_TRUE (shown (2) && shown (3) && shown (6));

    // This spec has two modes, so a stored 5 is read as the last index, 1, and -3 as 0. With no
    // callback at all the index is 0.
    mode = 5;
    EXPECT_EQ (f.plate.currentModeIndex(), 1);
    mode = -3;
    EXPECT_EQ (f.plate.currentModeIndex(), 0);
    f.plate.getModeIndex = nullptr;
    EXPECT_EQ (f.plate.currentModeIndex(), 0);

    // A click on mode 1's button asks for mode 1; the owner stores it and the controls follow.
    mode = 0;
    juce::Array<int> selected;
    f.plate.getModeIndex = [&mode]
    { return mode; };
    // The callback both records the request and stores it, because the plate asks getModeIndex for
    // the mode and the owner has to have changed it by then.
    f.plate.onModeSelected = [&] (int m)
    { selected.add (m), mode = m; };
    f.click (f.centreOf (specOf (autoWahType).modes[1].buttonArea));
    EXPECT_EQ (selected, juce::Array<int> ({ 1 }));
    EXPECT_TRUE (shown (2));
    EXPECT_FALSE (shown (0));
}

TEST (EffectFaceplate, ADelayWithoutAStoredModeShowsTheTapePicture)
{
    // Has to outlive the painting and the reference pictures, which are both taken from these
    // assets.
    ScopedMachineAssets assets;
    const auto& spec = specOf (delayType);
    Plate f (nullptr, 640, 160);
    f.plate.getModeIndex = [&spec]
    { return spec.defaultMode; }; // as the owner reads an unstored mode
    f.plate.setSpec (&spec);
    const auto painted = snapshotOf (f.plate);
    // Both references are stretched to the plate's size first. The snapshot also contains what is
    // painted over the background, so no exact match is expected; the right picture has to be at
    // least three times closer than the other.
    const auto tape = meanDifference (painted, stretched (MachineAssets::delayFaceplate (1, false), 640, 160));
    const auto digital = meanDifference (painted, stretched (MachineAssets::delayFaceplate (0, false), 640, 160));
    EXPECT_LT (tape * 3.0, digital) << "tape " << tape << ", digital " << digital;

    bool bypassed = true;
    f.plate.isBypassed = [&bypassed]
    { return bypassed; };
    f.plate.repaint();
    const auto off = snapshotOf (f.plate);
    // The second argument selects the bypassed picture, so the closest match must move from the
    // lit tape to the unlit one.
    EXPECT_LT (meanDifference (off, stretched (MachineAssets::delayFaceplate (1, true), 640, 160)) * 3.0,
               meanDifference (off, stretched (MachineAssets::delayFaceplate (1, false), 640, 160)));
}

TEST (EffectFaceplate, ADoubleClickToTheDefaultIsOneGesture)
{
    Plate f (&specOf (gainType));
    KnobCalls heard;
    heard.bind (f.plate);
    f.plate.setKnobRange (0, 0.0, 1.0, 0.5, 0.0);
    f.plate.setKnobValue (0, 0.8);
    auto& knob = *f.plate.getKnob (0);
    // The last argument is the click count. The start reports the value before the change, 0.80,
    // and the end the default that was set as the range's fourth number.
    knob.mouseDoubleClick (pointerEvent (knob, f.knobCentre (0), f.knobCentre (0), leftButton, 2));
    EXPECT_EQ (heard.calls, juce::StringArray ({ "start 0.80", "value 0.50", "end 0.50" }));
}

TEST (EffectFaceplate, DragsMoveByAHundredAndFiftyPixelsForTheRangeAndInvertedOnesTheOtherWay)
{
    Plate f (&specOf (qv560Type));
    const auto dryWet = 8;
    // The test depends on this entry being inverted, so a changed layout stops it here with a
    // clear cause.
    ASSERT_TRUE (specOf (qv560Type).knobs[dryWet].invertDrag);
    f.plate.setKnobRange (dryWet, 0.0, 1.0, 1.0, 0.0);
    f.plate.setKnobValue (dryWet, 0.5);
    f.press (dryWet);
    f.dragUp (dryWet, 30.0f);
    // 30 of 150 pixels is a fifth of the range, so an upward drag lowers the inverted knob from
    // 0.5 to 0.3.
    EXPECT_NEAR (f.plate.getKnob (dryWet)->getValue(), 0.5 - 30.0 / 150.0, 1.0e-6);
    f.release (dryWet);

    Plate g (&specOf (gainType));
    KnobCalls heard;
    heard.bind (g.plate);
    // No range is set: a new knob already runs from 0 to 1, so the same 30 pixels raise it from
    // 0.5 to 0.7.
    g.plate.setKnobValue (0, 0.5);
    g.press (0);
    g.dragUp (0, 30.0f);
    g.release (0);
    EXPECT_NEAR (g.plate.getKnob (0)->getValue(), 0.7, 1.0e-6);
    EXPECT_EQ (heard.calls, juce::StringArray ({ "start 0.50", "value 0.70", "end 0.70" }));
}

TEST (EffectFaceplate, PictureStylesWithoutAUsablePictureDrawTheLine)
{
    // Static because the spec's picture function returns a reference, which must stay valid after
    // the call.
    static const juce::Image emptyPicture;
    FaceplateSpec lineSpec;
    lineSpec.knobs.push_back ({});
    lineSpec.knobs[0].x = lineSpec.knobs[0].y = 0.5f;
    lineSpec.knobs[0].size = 0.4f;
    // Two ways to lack a picture: a style with no picture function set, and a function that
    // returns an empty image.
    auto noPicture = lineSpec, emptyIndicator = lineSpec;
    noPicture.knobs[0].style = FaceplateKnobSpec::rotatingPicture;
    emptyIndicator.knobs[0].style = FaceplateKnobSpec::pictureIndicator;
    emptyIndicator.knobs[0].image = []() -> const juce::Image&
    { return emptyPicture; };

    auto paintedKnob = [] (const FaceplateSpec& spec)
    {
        Plate f (&spec, 200, 100);
        f.plate.setKnobValue (0, 1.0);
        return snapshotOf (*f.plate.getKnob (0));
    };
    const auto line = paintedKnob (lineSpec);
    // At the maximum the line points 135 degrees clockwise from up: down and to the right.
    const auto r = line.getWidth() / 2.0f;
    // Looks at a point 0.6 of the radius from the centre along the line. With a radius of 40 the
    // offset is 24 * 0.707, about 17, in each direction, so the pixel is (56, 56).
    const auto tip = juce::Point<float> (r + 0.6f * r * std::sin (2.3561945f), r - 0.6f * r * std::cos (2.3561945f)).toInt();
    EXPECT_GT (line.getPixelAt (tip.x, tip.y).getBrightness(), 0.9f);
    // The same distance straight up from the centre has to be transparent, so the bright pixel
    // comes from the line's direction and not from a filled disc.
    EXPECT_EQ (line.getPixelAt (juce::roundToInt (r), juce::roundToInt (0.4f * r)).getAlpha(), 0);
    // Exact equality is meant: both fall back to the same drawing, not to a similar one.
    for (const auto* spec : { &noPicture, &emptyIndicator })
        EXPECT_EQ (meanDifference (paintedKnob (*spec), line), 0.0);
}

TEST (EffectFaceplate, KnobHelpIdsFollowTheEffectThenTheSharedParameterTexts)
{
    Plate f (&specOf (graphicEqType));
    f.plate.setEffectKey ("graphicEq");
    // Help is looked up by position in the plate, so the knob's bounds are taken in the plate's
    // coordinates.
    auto idAtKnob = [&f] (int index)
    { return f.plate.helpTargetAt (f.plate.getKnob (index)->getBounds().getCentre()).id; };
    // The knob index counts from 0 and the number after # from 1, so the third knob is band 3.
    EXPECT_EQ (idAtKnob (2), "effect.param.band#3");
    EXPECT_EQ (idAtKnob (8), "effect.wet-dry");
    // A point on the bare plate gives the help of the effect itself, and a point outside gives
    // none.
    EXPECT_EQ (f.plate.helpTargetAt ({ 2, 2 }).id, "effect.graphicEq");
    EXPECT_TRUE (f.plate.helpTargetAt ({ -1, 2 }).isEmpty());

    FaceplateSpec custom;
    for (const auto* id : { "band", "bandA", "threshold" })
    {
        FaceplateKnobSpec knob;
        knob.paramId = id;
        // The count before this knob is added spaces them at 0.2, 0.5 and 0.8 of the width, far
        // enough apart that each centre hits its own knob.
        knob.x = 0.2f + 0.3f * static_cast<float> (custom.knobs.size());
        knob.y = 0.5f;
        knob.size = 0.1f;
        custom.knobs.push_back (knob);
    }
    f.plate.setSpec (&custom);
    f.plate.setEffectKey ("gate");
    EXPECT_EQ (idAtKnob (0), "effect.param.band");
    EXPECT_EQ (idAtKnob (1), "effect.param") << "a letter after band leaves the id as it is, and it has no text";
    // A text written for this effect comes before the shared one. Without an effect key the shared
    // text is used, as the next check shows.
    EXPECT_EQ (idAtKnob (2), "effect.gate.threshold");
    f.plate.setEffectKey ({});
    EXPECT_EQ (idAtKnob (2), "effect.param.threshold");
    EXPECT_EQ (f.plate.helpTargetAt ({ 2, 2 }).id, "");
}

TEST (EffectFaceplate, OnlyAPlainLeftClickActsAndEachAreaKeepsItsClicks)
{
    Plate f (&specOf (gateType));
    juce::StringArray heard;
    f.plate.onBackgroundClicked = [&heard]
    { heard.add ("background"); };
    f.plate.onBypassClicked = [&heard]
    { heard.add ("bypass"); };
    const auto background = f.at (0.05f, 0.05f);

    // Released 20 pixels above the point where it was pressed, so this is a drag that ends on the
    // background and not a click.
    auto drag = pointerEvent (f.plate, background, background + juce::Point<float> (0.0f, 20.0f));
    f.plate.mouseUp (drag);
    f.click (background, rightButton);
    // Disabling silences the background and the bypass area alike, and the knobs with them.
    f.plate.setDisabled (true);
    f.click (background);
    f.click (f.centreOf (specOf (gateType).bypassArea));
    EXPECT_TRUE (heard.isEmpty());
    EXPECT_FALSE (f.plate.getKnob (0)->isEnabled());

    f.plate.setDisabled (false);
    // The area keeps the click even when nobody listens; passing it on would report a background
    // click.
    f.click (f.centreOf (specOf (gateType).sidechainArea));
    EXPECT_TRUE (heard.isEmpty()) << "a sidechain click without its callback stops there";
    juce::Rectangle<int> sidechainScreenArea;
    f.plate.onSidechainClicked = [&] (juce::Rectangle<int> area)
    { sidechainScreenArea = area, heard.add ("sidechain"); };
    f.click (f.centreOf (specOf (gateType).sidechainArea));
    f.click (background);
    f.click (f.centreOf (specOf (gateType).bypassArea));
    EXPECT_EQ (heard, juce::StringArray ({ "sidechain", "background", "bypass" }));
    // Just the width is compared, since it does not depend on where the plate lies: the area's
    // fraction of the 800 pixel plate.
    EXPECT_EQ (sidechainScreenArea.getWidth(), juce::roundToInt (specOf (gateType).sidechainArea.getWidth() * 800.0f));
}

TEST (EffectFaceplate, ANewSpecDuringADragCancelsTheGestureOnce)
{
    Plate f (&specOf (gainType));
    int cancelled = 0, ended = 0;
    f.plate.onGestureCancelled = [&cancelled]
    { ++cancelled; };
    f.plate.onKnobDragEnded = [&ended] (const tulo::FaceplateKnobSpec&, float)
    { ++ended; };
    // No knob is held at this point, so changing the spec cancels nothing.
    f.plate.setSpec (&specOf (stereoWidthType));
    EXPECT_EQ (cancelled, 0);
    // Two knobs are held at once, yet the change of spec has to report a single cancellation.
    f.press (1);
    f.press (0);
    f.plate.setSpec (&specOf (gainType));
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (ended, 0) << "a knob deleted while held reports no end under the new spec";
}

TEST (EffectFaceplate, KnobsAreAssignTargetsOfTheirEffectInstance)
{
    // Declared before the plate, so the controller outlives the component that is attached to it.
    AssignFixture fixture;
    Plate f (&specOf (stereoWidthType));
    // The instance id becomes part of the address, which is why 7 is expected back as "fx.7". It
    // is set before the controller is attached, when the addresses are needed.
    f.plate.getInstanceId = []
    { return juce::int64 { 7 }; };
    f.plate.setMidiAssignController (&fixture.assign);
    const auto& width = f.plate.getKnob (0)->assignHotspot;
    EXPECT_EQ (width.target, ControlAddress::makeNamed ("fx.7", "width"));
    EXPECT_FALSE (f.plate.getKnob (1)->assignHotspot.target.isValid()) << "wet/dry has no parameter id";
    // The knob knows its address before a control is registered under it, and the label says so.
    EXPECT_EQ (f.plate.getKnob (0)->assignLabel, "no target yet");

    ControlDescriptor descriptor;
    descriptor.address = ControlAddress::makeNamed ("fx.7", "width");
    descriptor.name = "Width";
    descriptor.kind = ControlKind::continuous;
    float value = 0.0f;
    descriptor.getValue = [&value]
    { return value; };
    descriptor.setValue = [&value] (float v)
    { value = v; };
    // Nothing is called on the plate here: registering the control has to be enough to bring the
    // label up to date.
    fixture.session.registry.registerControl (descriptor);
    EXPECT_NE (f.plate.getKnob (0)->assignLabel, "no target yet");
    EXPECT_EQ (f.plate.getKnob (0)->assignLabel, fixture.assign.describeBindings (descriptor.address));
    f.plate.setMidiAssignController (nullptr);
    EXPECT_EQ (f.plate.getKnob (0)->assignLabel, "");
    // The registered functions refer to the local value, which is destroyed before the fixture, so
    // the control has to leave the registry first.
    fixture.session.registry.unregisterControl (descriptor.address);
}

TEST (EffectFaceplate, TheNeedleTurnsWithTheLevelInsideTheMeterBounds)
{
    ScopedMachineAssets assets;
    Plate f (nullptr);
    f.plate.setVisible (true);
    float level = -40.0f;
    f.plate.getMeterLevel = [&level]
    { return level; };
    f.plate.setSpec (&specOf (compressorType));
    f.plate.timerCallback();
    const auto low = snapshotOf (f.plate);
    level = 20.0f;
    f.plate.timerCallback();
    const auto high = snapshotOf (f.plate);
    level = 60.0f; // beyond the scale: clamped to its end
    f.plate.timerCallback();
    const auto beyond = snapshotOf (f.plate);

    const auto meter = f.plate.meterBounds();
    // Counts the pixels that are not identical within an area given in the snapshots' coordinates.
    auto differing = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };
    EXPECT_GT (differing (low, high, meter), 50);
    // Equal counts for the whole plate and for the meter mean that no pixel outside the meter
    // changed. That matters because a tick repaints just those bounds, and a needle reaching
    // further would leave traces.
    EXPECT_EQ (differing (low, high, f.plate.getLocalBounds()), differing (low, high, meter)) << "the needle stays inside its bounds";
    EXPECT_EQ (differing (high, beyond, f.plate.getLocalBounds()), 0);
}

TEST (EffectFaceplate, APictureIndicatorIsDrawnFromACopyHalvedToAtMostTwiceItsHeight)
{
    // Columns 0..27 white, the rest black: halved three times the boundary falls inside a pixel.
    static const juce::Image source = []
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.fillRect (0, 0, 28, 64);
        return image;
    }();
    FaceplateSpec spec;
    spec.knobs.push_back ({});
    spec.knobs[0].x = spec.knobs[0].y = 0.5f;
    spec.knobs[0].size = 0.1f;
    spec.knobs[0].style = FaceplateKnobSpec::pictureIndicator;
    // The picture is static, so the function can return a lasting reference to it without
    // capturing anything.
    spec.knobs[0].image = []() -> const juce::Image&
    { return source; };

    Plate f (&spec, 200, 100); // r = 10 px: the picture spans 0.55 r, 6 px
    auto& knob = *f.plate.getKnob (0);
    // The reduced copy is made while painting, so a snapshot has to be taken before it can be
    // inspected.
    snapshotOf (knob);
    const auto& reduced = knob.reducedIndicator();
    // Halving goes 64, 32, 16, 8 and stops at the first size not above twice the drawn 6 pixels,
    // so 16 is still too large and 8 is kept.
    ASSERT_EQ (reduced.getWidth(), 8);
    ASSERT_EQ (reduced.getHeight(), 8);
    // Each reduced pixel covers 8 source columns, and 28 / 8 = 3.5: columns 0 to 2 are white,
    // column 3 is half white and half black, and the rest is black.
    EXPECT_EQ (reduced.getPixelAt (2, 4), juce::Colours::white);
    EXPECT_EQ (reduced.getPixelAt (3, 4), juce::Colour (128, 128, 128)) << "the mean of the pixels it covers";
    EXPECT_EQ (reduced.getPixelAt (4, 4), juce::Colours::black);
    snapshotOf (knob);
    EXPECT_EQ (knob.indicatorRebuilds(), 1) << "the same size reuses the copy";

    f.plate.setSize (400, 200); // twice the radius: 11 px
    snapshotOf (knob);
    EXPECT_EQ (knob.indicatorRebuilds(), 2);
    // Twice 11 is 22, so halving now stops at 16. The copy is made from the full picture again,
    // since the old one had just 8 pixels.
    EXPECT_EQ (knob.reducedIndicator().getHeight(), 16);
}

TEST (EffectFaceplate, FadersSpanTheirTravelPlusTheCapAndLandTheCapUnderAClick)
{
    Plate f (&specOf (graphicEqType), 1000, 400);
    const auto& entry = specOf (graphicEqType).knobs[0];
    auto& fader = *f.plate.getKnob (0);
    // The travel limits describe the cap's centre, so the component reaches half a cap beyond each
    // end. A cap of 0.1 would be 40 pixels here, and the fader would begin 20 pixels above the top
    // of its travel.
    const auto cap = 400.0f * entry.faderCapHeight;
    EXPECT_EQ (fader.getY(), juce::roundToInt (400.0f * entry.faderTop - cap / 2.0f));
    EXPECT_EQ (fader.getHeight(), juce::roundToInt (400.0f * (entry.faderBottom - entry.faderTop) + cap));
    EXPECT_NEAR (fader.getBounds().toFloat().getCentreX(), 1000.0f * entry.x, 1.0f);
    EXPECT_EQ (fader.getSliderStyle(), juce::Slider::LinearVertical);

    // A press at the top of the travel (the cap's centre at the maximum) sets the maximum.
    const juce::Point<float> top (fader.getWidth() / 2.0f, cap / 2.0f);
    // The press alone moves the cap to the pointer. The new fader still has its range of 0 to 1,
    // so the top of the travel reads 1.
    fader.mouseDown (pointerEvent (fader, top, top));
    fader.mouseUp (pointerEvent (fader, top, top));
    EXPECT_NEAR (fader.getValue(), 1.0, 0.01);
}
} // namespace tulo::test

namespace tulo::test
{
// A plate's control names are live text: at the size a plate shows at the default window
// their capitals stand 9 pixels high where the row leaves them room, in the plate's ink.
TEST (EffectFaceplate, ControlNamesAreLiveTextReadableWhereTheRowHasRoom)
{
    ScopedMachineAssets assets;
    constexpr int saturationType = 4;
    const auto& spec = specOf (saturationType);
    const auto& picture = resolveFaceplateImage (spec.background);
    ASSERT_TRUE (picture.isValid());
    const auto width = 580;
    // The height follows the picture's own proportions, so the plate is not distorted and the
    // pixel sizes below mean what they would on screen.
    const auto height = juce::roundToInt (static_cast<float> (width) * static_cast<float> (picture.getHeight()) / static_cast<float> (picture.getWidth()));
    Plate f (&spec, width, height);
    const auto painted = snapshotOf (f.plate);
    for (const auto& knob : spec.knobs)
    {
        SCOPED_TRACE (knob.label);
        ASSERT_TRUE (knob.label.isNotEmpty());
        // The knob's size is a radius in fractions of the plate's height, so the search begins
        // 0.22 of a radius below its lower edge.
        const auto top = juce::roundToInt (static_cast<float> (height) * (knob.y + 1.22f * knob.size));
        const auto centre = juce::roundToInt (static_cast<float> (width) * knob.x);
        // Up to 40 pixels to either side of the knob's centre and at most 24 down, cut off at the
        // bottom of the plate.
        const juce::Rectangle<int> area (centre - 40, top, 80, juce::jmin (24, height - top));
        // Starts with the limits crossed over, so an area without a bright pixel gives a negative
        // height, -24 for a full area, and fails the check below.
        auto first = area.getBottom(), last = area.getY() - 1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (painted.getPixelAt (x, y).getBrightness() > 0.75f)
                {
                    first = juce::jmin (first, y);
                    last = juce::jmax (last, y);
                }
        // Counts both end rows: bright pixels from row 100 to row 108 make 9.
        EXPECT_GE (last - first + 1, 9) << "the name's capitals below its knob";
    }
}
} // namespace tulo::test
