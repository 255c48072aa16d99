/*
 * Drives HostedFaceplateComponent without a window: mouse handlers and the timer callback are
 * called directly, and results are read from its state, its text and painted snapshots.
 * HostedPlate wires the component to a HostedEffect, a slot tree and a log of callbacks; the
 * effect starts out as a missing plug-in until load() hands it a fake one. The component pulls its
 * data, so a test changes the effect, parameter or latency first, then calls refresh(), then
 * checks. Knob positions 0 to 5 are macros and 6 is wet/dry. One test loads a real plug-in and is
 * skipped where that is not installed.
 */
#include "ui/rack/HostedFaceplateComponent.h"

#include "hosting/HostedEffect.h"
#include "hosting/HostingTestSupport.h"
#include "state/Identifiers.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/rack/FakeHostedPlugin.h"

#include <gtest/gtest.h>

namespace tulo::test
{
namespace
{
    /** A hosted effect over a fake plug-in, and a faceplate bound to it as the rack binds it. */
    struct HostedPlate
    {
        // The state is written into the slot before loadState reads it. The callbacks capture
        // this, so the fixture has to stay where it was built.
        HostedPlate()
        {
            hosted::writeHostedPluginState (slot, fakeDescription());
            effect.prepare (44100.0, 256);
            effect.loadState (slot); // nothing knows the plug-in: loading ends as missing
            plate.setSize (800, 200);
            // A null effect is how the plate learns that the slot has nothing live in it yet.
            plate.getEffect = [this]() -> const Effect*
            { return withEffect ? &effect : nullptr; };
            plate.getSlotState = [this]
            { return slot; };
            plate.getInstanceId = [this]
            { return instance; };
            plate.getLatency = [this]
            { return latency; };
            // The log keeps two decimals, so 0.7 reads "0.70". The id is written on the start line
            // alone.
            plate.onKnobDragStarted = [this] (int p, const juce::String& id, float v)
            { calls.add ("start " + juce::String (p) + " " + id + " " + juce::String (v, 2)); };
            plate.onKnobDragged = [this] (int p, const juce::String&, float v)
            { calls.add ("drag " + juce::String (p) + " " + juce::String (v, 2)); };
            plate.onKnobDragEnded = [this] (int p, const juce::String&, float v)
            { calls.add ("end " + juce::String (p) + " " + juce::String (v, 2)); };
            plate.onDragCancelled = [this]
            { calls.add ("cancelled"); };
            plate.onBackgroundClicked = [this]
            { calls.add ("background"); };
        }

        // Needs load() first, with p below the number of parameters, because the instance and the
        // cast are dereferenced unchecked.
        FakeParameter& parameter (int p) { return *dynamic_cast<FakeParameter*> (effect.getPluginInstance()->getParameters()[p]); }

        void load (int parameters, bool withOutput = true)
        {
            // Finishes a load by hand with an empty error text, replacing the missing state left
            // by the constructor.
            effect.finishLoad (std::make_unique<FakeEffectPlugin> (parameters, withOutput), {});
        }

        juce::Point<float> knobCentre (int position) const { return plate.knobArea (position).getCentre(); }
        // Here the pointer is at the point where the button went down. The two helpers below move
        // the first point and keep the second at the knob's centre.
        void press (int position) { plate.mouseDown (pointerEvent (plate, knobCentre (position), knobCentre (position))); }
        // The distance is measured from the press, not from the previous drag. It is subtracted
        // because y grows downwards.
        void dragUp (int position, float pixels)
        {
            plate.mouseDrag (pointerEvent (plate, knobCentre (position) - juce::Point<float> (0.0f, pixels), knobCentre (position)));
        }
        void release (int position, float pixels = 0.0f)
        {
            const auto at = knobCentre (position) - juce::Point<float> (0.0f, pixels);
            plate.mouseUp (pointerEvent (plate, at, knobCentre (position)));
        }

        juce::ValueTree slot { ids::effectSlot };
        HostedEffect effect;
        bool withEffect = true;
        juce::int64 instance = 11;
        HostedFaceplateComponent::LatencyReading latency;
        // Declared after the slot and the effect, so it is destroyed before them and its callbacks
        // never outlive what they point to.
        HostedFaceplateComponent plate;
        juce::StringArray calls;
    };

    /** How many pixels of the area are near the colour. */
    int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Adds up the three channel differences and ignores alpha. Against 0xfff2f2f2,
                // which is 242 per channel, a grey of 230 differs by 36 and counts, while 228
                // differs by 42 and does not.
                if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < 40)
                    ++count;
            }
        return count;
    }
    int orangePixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getRed() > 150 && p.getRed() - p.getBlue() > 90 && p.getGreen() > 70)
                    ++count;
        return count;
    }
} // namespace

TEST (HostedFaceplate, ALoadingSlotShowsTheSpinnerItsNameAndOnlyWetDry)
{
    ScopedMachineAssets assets;
    HostedPlate f;
    f.withEffect = false; // the slot has no live effect yet
    // A reading is available, yet latencyText() must stay empty until the plug-in has loaded.
    f.latency = { 441, 44100.0 };
    f.plate.refresh();
    const auto& state = f.plate.getState();
    EXPECT_EQ (state.status, HostedFaceplateState::loading);
    EXPECT_EQ (state.pluginName, "Fake Squeeze");
    EXPECT_EQ (state.manufacturer, "Tulo Tests");
    EXPECT_TRUE (state.knobs.empty());
    EXPECT_EQ (f.plate.statusTitle(), "Loading...");
    EXPECT_EQ (f.plate.latencyText(), "");

    // The poll runs while the faceplate is visible.
    EXPECT_FALSE (f.plate.isTimerRunning());
    f.plate.setVisible (true);
    EXPECT_TRUE (f.plate.isTimerRunning());
    // 66 ms is about 15 polls a second.
    EXPECT_EQ (f.plate.getTimerInterval(), 66);
    f.plate.setVisible (false);
    EXPECT_FALSE (f.plate.isTimerRunning());

    // Only wet/dry takes a press; a macro position is a click on nothing.
    f.press (0);
    EXPECT_EQ (f.plate.draggedPosition(), -1);
    f.release (0);
    f.press (6);
    EXPECT_EQ (f.plate.draggedPosition(), 6);
    f.release (6);
    // The press and release on macro 0 count as one background click. Wet/dry has an empty id,
    // hence the two spaces after "start 6".
    EXPECT_EQ (f.calls, juce::StringArray ({ "background", "start 6  1.00", "end 6 1.00" }));

    // The spinner is drawn in the status panel and turns on each tick.
    const auto before = snapshotOf (f.plate);
    // Works out to x 224, y 68, width 368 and height 64 on the 800 by 200 plate.
    const juce::Rectangle<int> panel (juce::roundToInt (0.28f * 800), juce::roundToInt (0.34f * 200), juce::roundToInt (0.46f * 800), juce::roundToInt (0.32f * 200));
    EXPECT_GT (pixelsNear (before, panel, juce::Colour (0xfff2f2f2)), 20);
    // One tick by hand, so the test waits for no timer.
    f.plate.timerCallback();
    const auto after = snapshotOf (f.plate);
    // A turning shape can keep its total number of bright pixels, so the left half alone is
    // compared, where the count changes as the shape moves across.
    EXPECT_NE (pixelsNear (after, panel.withWidth (panel.getWidth() / 2), juce::Colour (0xfff2f2f2)),
               pixelsNear (before, panel.withWidth (panel.getWidth() / 2), juce::Colour (0xfff2f2f2)));
}

TEST (HostedFaceplate, LatencyReadsInMillisecondsOrSamplesAndWarnsAboveTen)
{
    ScopedMachineAssets assets;
    HostedPlate f;
    f.load (3);
    ASSERT_TRUE (f.effect.isInstanceReady());
    struct Case
    {
        int samples;
        double rate;
        const char* text;
        bool high;
    };
    std::vector<int> orange;
    // 441 samples at 44100 Hz are exactly 10 ms and still not high; 500 are 11.3 ms, shown as 11
    // and high. 20 samples at 48000 Hz are about 0.4 ms and read as samples.
    for (const auto& c : { Case { 441, 44100.0, "10 ms latency", false }, Case { 500, 44100.0, "11 ms latency - high latency", true },
                           Case { 20, 48000.0, "20 smp latency", false } })
    {
        f.latency = { c.samples, c.rate };
        f.plate.refresh();
        EXPECT_EQ (f.plate.latencyText(), c.text);
        EXPECT_EQ (f.plate.latencyIsHigh(), c.high);
        orange.push_back (orangePixels (snapshotOf (f.plate), f.plate.latencyArea().toNearestInt()));
    }
    // The margin of ten pixels keeps stray warm-coloured pixels from deciding the result.
    EXPECT_GT (orange[1], orange[0] + 10) << "the high latency warns in orange";
    EXPECT_GT (orange[1], orange[2] + 10);
    bool bypassed = true;
    f.plate.isBypassed = [&bypassed]
    { return bypassed; };
    // There is no refresh in between: the text asks isBypassed whenever it is read.
    EXPECT_EQ (f.plate.latencyText(), "") << "no latency while bypassed";
}

TEST (HostedFaceplate, FailuresSayWhyAndHideTheMacroKnobs)
{
    {
        // No load() here, so the plate shows the missing state the fixture starts in.
        HostedPlate f;
        f.plate.refresh();
        EXPECT_EQ (f.plate.getState().status, HostedFaceplateState::failed);
        EXPECT_EQ (f.plate.statusTitle(), "Plugin missing");
        EXPECT_EQ (f.plate.statusDetail(), "rescan in Settings > Plugins");
    }
    {
        HostedPlate f;
        LogCapture quiet;
        // A null instance with a reason is a failed load, and the reason becomes the detail line
        // word for word.
        f.effect.finishLoad (nullptr, "the bundle is damaged");
        f.plate.refresh();
        EXPECT_EQ (f.plate.statusTitle(), "Plugin failed to load");
        EXPECT_EQ (f.plate.statusDetail(), "the bundle is damaged");
    }
    {
        HostedPlate f;
        // The plug-in loads with three parameters, but without an output the plate offers no knob
        // for them.
        f.load (3, false);
        f.plate.refresh();
        EXPECT_EQ (f.plate.getState().status, HostedFaceplateState::noAudioOutput);
        EXPECT_EQ (f.plate.statusTitle(), "No usable audio output");
        EXPECT_TRUE (f.plate.getState().knobs.empty());
        f.press (0);
        EXPECT_EQ (f.plate.draggedPosition(), -1);
    }
}

TEST (HostedFaceplate, AMacroDragCoversItsRangeInAHundredAndFiftyPixelsAndStopsAtTheEnd)
{
    HostedPlate f;
    f.load (2);
    // Set before the refresh, so that the drag starts from 0.2.
    f.parameter (0).value = 0.2f;
    f.plate.refresh();
    ASSERT_EQ (f.plate.getState().knobs.size(), 2u);
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.2f);
    f.press (0);
    f.dragUp (0, 75.0f);
    // 75 of 150 pixels are half the range: 0.2 + 0.5 = 0.7. The callbacks here only log and the
    // parameter stays at 0.2, so the plate itself holds the value during a drag.
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.7f);
    // 200 pixels would add 1.33 and reach 1.53; the value stops at 1.
    f.dragUp (0, 200.0f);
    f.release (0, 200.0f);
    EXPECT_EQ (f.calls, juce::StringArray ({ "start 0 p0 0.20", "drag 0 0.70", "drag 0 1.00", "end 0 1.00" }));

    // With two knobs, positions 2..5 start no drag; wet/dry still does.
    for (int position = 2; position < 6; ++position)
    {
        f.press (position);
        EXPECT_EQ (f.plate.draggedPosition(), -1) << position;
        f.release (position);
    }
    f.press (6);
    EXPECT_EQ (f.plate.draggedPosition(), 6);
}

TEST (HostedFaceplate, DisablingMidDragCancelsItAndTheReleaseEndsNothing)
{
    HostedPlate f;
    f.load (2);
    f.plate.refresh();
    f.press (1);
    // 15 pixels are a tenth of the range, enough to have a real drag under way.
    f.dragUp (1, 15.0f);
    f.plate.setDisabled (true);
    f.release (1, 15.0f);
    // Still the last entry after the release, so the release reported nothing, not even a
    // background click.
    EXPECT_EQ (f.calls[f.calls.size() - 1], "cancelled");
    EXPECT_FALSE (f.calls.joinIntoString (",").contains ("end"));
}

TEST (HostedFaceplate, TheLastChangedOfPlugInAndStoredValueShowsAndANewInstanceReprimes)
{
    HostedPlate f;
    f.load (2);
    f.plate.refresh();
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.1f);

    f.parameter (0).value = 0.6f; // the plug-in's own editor
    f.plate.refresh();
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.6f);

    // The plug-in's parameter stays at 0.6. The stored value shows because it is the one that
    // moved since the last refresh.
    f.effect.values[0].store (0.3f); // an undo of the stored value
    f.plate.refresh();
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.3f);
    f.plate.refresh();
    // The two values still disagree, so the plate must compare each with what it last saw, not
    // with the other.
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.3f) << "nothing moved, the stored value stays";

    // A new instance id discards what was last seen. The plug-in's 0.6 then wins over the stored
    // 0.3, and the assign target takes the new id as "fx.12".
    f.instance = 12; // another plug-in in the slot
    f.plate.refresh();
    EXPECT_FLOAT_EQ (f.plate.valueAt (0), 0.6f) << "re-primed to the plug-in's own value";
    EXPECT_EQ (f.plate.assignTargetAt (0), ControlAddress::makeNamed ("fx.12", "p0"));
}

TEST (HostedFaceplate, HelpIdsNameTheElementUnderThePoint)
{
    HostedPlate f;
    f.load (4);
    f.latency = { 441, 44100.0 };
    f.plate.refresh();
    auto idAt = [&f] (juce::Point<float> point)
    { return f.plate.helpTargetAt (point.toInt()).id; };
    // Help ids count from 1, so position 2 is #3.
    EXPECT_EQ (idAt (f.plate.knobLcdArea (2).getCentre()), "hosted.knob-lcd#3");
    EXPECT_EQ (idAt (f.knobCentre (6)), "hosted.wet-dry");
    // Four parameters leave position 5 unassigned, yet the knob still has its own help id. Its
    // LCD, checked last, falls back to the plate's id.
    EXPECT_EQ (idAt (f.knobCentre (5)), "hosted.macro#6");
    EXPECT_EQ (idAt (f.plate.openButtonArea().getCentre()), "hosted.open");
    EXPECT_EQ (idAt (f.plate.powerArea().getCentre()), "hosted.bypass");
    EXPECT_EQ (idAt (f.plate.latencyArea().getCentre()), "hosted.latency");
    EXPECT_EQ (idAt ({ 400.0f, 195.0f }), "effect.hostedPlugin");
    // A point left of the component has no help target at all.
    EXPECT_TRUE (f.plate.helpTargetAt ({ -5, 5 }).isEmpty());
    EXPECT_EQ (idAt (f.plate.knobLcdArea (5).getCentre()), "effect.hostedPlugin") << "no LCD without a sixth knob";
}

TEST (HostedFaceplate, ZamCompsNameplateReadsItsName)
{
    if (! zamComp().exists())
        GTEST_SKIP() << zamComp().getFullPathName() << " is not installed here (Debian's zam-plugins)";
    ScopedMachineAssets assets;
    HostingWorld world;
    const auto description = world.know (zamComp());
    ASSERT_TRUE (description.has_value());
    juce::ValueTree slot (ids::effectSlot);
    hosted::writeHostedPluginState (slot, *description);
    HostedEffect effect;
    // The context is set before loadState, which needs it to find the plug-in.
    effect.setHostingContext (world.context());
    effect.prepare (44100.0, 256);
    effect.loadState (slot);
    // Loading finishes while messages are being pumped, so the test has to wait for it. The status
    // text explains a failure.
    ASSERT_TRUE (pumpUntil ([&effect]
                            { return ! effect.isLoading(); },
                            10000)
                 && effect.isInstanceReady())
        << effect.statusText();

    HostedFaceplateComponent plate;
    plate.setSize (800, 200);
    plate.getEffect = [&effect]() -> const Effect*
    { return &effect; };
    // Copied by value, but a juce::ValueTree copy refers to the same underlying tree.
    plate.getSlotState = [slot]
    { return slot; };
    plate.refresh();
    EXPECT_EQ (plate.getState().pluginName, "ZamComp");
    EXPECT_EQ (plate.getState().status, HostedFaceplateState::ready);
    EXPECT_EQ (plate.getState().knobs.size(), 6u);

    const auto painted = snapshotOf (plate);
    // Roughly x 10, y 10, width 184 and height 31, the upper left corner where the name is
    // painted.
    const juce::Rectangle<int> name (juce::roundToInt (0.0128f * 800), juce::roundToInt (0.0486f * 200), juce::roundToInt (0.2304f * 800), juce::roundToInt (0.1574f * 200));
    EXPECT_GT (pixelsNear (painted, name, juce::Colour (0xffe3d0b5)), 30);
}

TEST (HostedFaceplate, KnobLcdsShowOnlyForAssignedKnobsOfAReadyPlugIn)
{
    ScopedMachineAssets assets;
    HostedPlate f;
    f.load (2);
    f.plate.refresh();
    const auto painted = snapshotOf (f.plate);
    const juce::Colour glass (0xff459a90);
    auto lcdPixels = [&] (const juce::Image& image, int position)
    { return pixelsNear (image, f.plate.knobLcdArea (position).toNearestInt(), glass); };
    EXPECT_GT (lcdPixels (painted, 0), 100);
    EXPECT_GT (lcdPixels (painted, 1), 100);
    EXPECT_EQ (lcdPixels (painted, 2), 0);

    juce::Array<int> clicked;
    f.plate.onKnobLcdClicked = [&clicked] (int position, juce::Rectangle<int>)
    { clicked.add (position); };
    const auto lcd = f.plate.knobLcdArea (1).getCentre();
    // A release without an earlier press is enough, since its event carries the press point too.
    f.plate.mouseUp (pointerEvent (f.plate, lcd, lcd));
    EXPECT_EQ (clicked, juce::Array<int> ({ 1 }));

    f.plate.setDisabled (true);
    // Dimming moves the glass colour out of pixelsNear's tolerance of 40, so a count that was
    // above 100 falls to almost nothing.
    EXPECT_LT (lcdPixels (snapshotOf (f.plate), 0), 10) << "dimmed while a stored mix plays";
}
} // namespace tulo::test
