/*
 * Presses controls by different routes and checks what follows in the rendered sound, the
 * transport flag or the lamps. The fixture prepares the processor and gives pad 0 a sample;
 * render() then runs blocks by hand, since no audio device drives the processor here. The routes
 * of one test share one fixture, so each has to start from the same state: silence, a stopped
 * transport or no mode lit. Lamps that follow the engine are read only after a render and a
 * hand-made timer tick.
 */
#include "PluginEditorKeysFixture.h"

#include "midi/ControlRegistry.h"
#include "support/SignalAnalysis.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PerformanceComponent.h"

#include <gtest/gtest.h>

#include <functional>

// One press path: a face key clicked, pressed from the computer keyboard or pressed by a MIDI
// binding ends in the same change, heard in what the processor renders.
namespace
{
using tulo::test::KeysFixture;

constexpr double rate = 48000.0;
constexpr int block = 256;

struct PressPathFixture : KeysFixture
{
    PressPathFixture()
    {
        p().prepareToPlay (rate, block);
        view().setBounds (0, 0, 1200, 900);
        face().setBounds (0, 0, 1000, 900);
        loadFlatSample (0, 0.5f, 0.05);
    }

    /** The onsets of pad sound in `seconds` of output, and the loudest sample. */
    struct Heard
    {
        int onsets = 0;
        float peak = 0.0f;
    };

    // Whole blocks are rendered, so the length rounds up: 0.3 s is 14400 samples and takes 57
    // blocks, 14592 samples. Events in firstBlockMidi go into the first block only; the copy is
    // needed because processBlock takes a buffer it may change.
    Heard render (double seconds, const juce::MidiBuffer& firstBlockMidi = {})
    {
        Heard heard;
        // Starts false on each call, so a sound still ringing from before counts as an onset at
        // the first sample. Callers render into silence first or leave enough time for the last
        // sound to end.
        bool sounding = false;
        juce::AudioBuffer<float> buffer (2, block);
        for (int done = 0; done < static_cast<int> (rate * seconds); done += block)
        {
            buffer.clear();
            auto midi = done == 0 ? firstBlockMidi : juce::MidiBuffer();
            p().processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
            {
                const auto level = std::abs (buffer.getSample (0, i));
                const auto loud = level > 0.01f;
                // An onset is a step from at most 0.01 to above it, judged sample by sample.
                // Levels 0, 0.3, 0.3, 0, 0.3 give two onsets. A wave that crosses zero would count
                // again at each crossing, which is why the pads hold a flat sample.
                heard.onsets += loud && ! sounding ? 1 : 0;
                heard.peak = juce::jmax (heard.peak, level);
                sounding = loud;
            }
        }
        return heard;
    }

    bool transportRuns() { return engine().getInternalTransport().playing.load(); }

    tulo::ButtonComponent& runStop() { return face().getBottom().getRunStopButton(); }
};

TEST (PluginEditorPressPath, AClickOnPadA1ItsKeyAndItsMidiNoteEachSoundPadZeroOnce)
{
    PressPathFixture f;
    auto& pad = *f.face().getBottom().getPadGrid().getPad (0);
    struct Route
    {
        const char* name;
        std::function<juce::MidiBuffer()> press;
        std::function<void()> release;
    };
    const Route routes[] = {
        { "mouse", [&]
          {
              pad.mouseDown (tulo::test::pointerEvent (pad));
              return juce::MidiBuffer(); },
          [&]
          { pad.mouseUp (tulo::test::pointerEvent (pad)); } },
        { "key", [&]
          {
              f.down (PhysicalKey::z);
              return juce::MidiBuffer(); },
          [&]
          { f.up (PhysicalKey::z); } },
        { "midi", []
          {
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
              return midi; },
          [] {} },
    };

    float firstPeak = 0.0f;
    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        ASSERT_EQ (f.render (0.2).onsets, 0);
        // The argument is evaluated before render() starts, so a mouse or key press has already
        // reached the editor when the first block runs. The MIDI route does nothing by itself
        // until its buffer is processed.
        const auto heard = f.render (0.3, route.press());
        route.release();
        EXPECT_EQ (heard.onsets, 1);
        // The first route sets the measure for the others: at a first peak of 0.4 they must lie
        // between 0.3 and 0.5. Should the first route be silent, the tolerance is zero, and the
        // fixed floor below reports the silence.
        if (firstPeak == 0.0f)
            firstPeak = heard.peak;
        EXPECT_NEAR (heard.peak, firstPeak, firstPeak * 0.25f);
        EXPECT_GT (heard.peak, 0.05f);
    }
}

TEST (PluginEditorPressPath, EightPadKeysTappedFasterThanTheKeymapIsReadSoundEightPads)
{
    PressPathFixture f;
    // Starts at 1 because the fixture's constructor has already loaded pad 0.
    for (int pad = 1; pad < numPadKeys; ++pad)
        f.loadFlatSample (pad, 0.5f, 0.05);
    ASSERT_EQ (f.render (0.2).onsets, 0);
    for (int slot = 0; slot < numPadKeys; ++slot)
    {
        SCOPED_TRACE (slot);
        // Pressed and released before the message thread looked: the keymap shows it up.
        ASSERT_TRUE (f.ed().keyPressed (juce::KeyPress (padKeyCode (slot))));
        f.ed().keyStateChanged (false);
        // Renders long enough for the pad to fall silent again. A tail reaching into the next slot
        // would be counted there as an onset and could hide a key that did nothing.
        const auto heard = f.render (0.3);
        EXPECT_EQ (heard.onsets, 1);
        EXPECT_GT (heard.peak, 0.05f);
    }
}

TEST (PluginEditorPressPath, RunStopClickedPressedBySpaceOrAppliedAsTransportOneTogglesTheTransportAlike)
{
    PressPathFixture f;
    struct Route
    {
        const char* name;
        std::function<void()> press;
    };
    const Route routes[] = {
        { "click", [&]
          {
              f.runStop().mouseDown (tulo::test::pointerEvent (f.runStop()));
              f.runStop().mouseUp (tulo::test::pointerEvent (f.runStop()));
          } },
        { "space", [&]
          {
              f.down (PhysicalKey::space, juce::KeyPress (juce::KeyPress::spaceKey));
              f.up (PhysicalKey::space);
          } },
        { "transport 1", [&]
          {
              // A toggle binding flips the control it is bound to.
              auto& registry = f.p().getControlRegistry();
              const auto* control = registry.findControl (registry.resolveAddress (tulo::ControlAddress::makePositional (tulo::SurfaceFamily::transport, 1)));
              // A failed ASSERT returns from this lambda only, not from the test, which then fails
              // again on the transport check.
              ASSERT_NE (control, nullptr);
              control->setValue (control->getValue() > 0.5f ? 0.0f : 1.0f);
          } },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        ASSERT_FALSE (f.transportRuns());
        route.press();
        EXPECT_TRUE (f.transportRuns());
        // The transport flag changes with the press itself, but the lamp is checked only after
        // some blocks and a tick of the panel's timer.
        f.render (0.05);
        f.face().getBottom().timerCallback();
        EXPECT_TRUE (f.face().getBottom().getRunStopLamp().isLit());
        // The second press is both the check for stopping and the reset that the next route's
        // opening assertion relies on.
        route.press();
        EXPECT_FALSE (f.transportRuns());
        f.render (0.05);
        f.face().getBottom().timerCallback();
        EXPECT_FALSE (f.face().getBottom().getRunStopLamp().isLit());
    }
}

TEST (PluginEditorPressPath, TheAppModeControlPressesTheModeCycleKeyAsAClickDoes)
{
    PressPathFixture f;
    auto& performance = f.face().getTop().getPerformance();
    auto& modeKey = performance.getModeCycleButton();
    ASSERT_EQ (modeKey.getComponentID(), "button-mode-cycle");
    const auto lamps = [&]
    {
        juce::String lit;
        for (int lamp = 0; lamp < tulo::PerformanceComponent::numLamps; ++lamp)
            lit << (performance.getModeLamp (lamp).isLit() ? "1" : "0");
        return lit;
    };
    const auto* control = f.p().getControlRegistry().findControl (tulo::ControlAddress::makeNamed (tulo::controlIds::appId(), "mode"));
    ASSERT_NE (control, nullptr);

    juce::StringArray clicked, applied;
    for (int i = 0; i < 4; ++i)
    {
        modeKey.mouseDown (tulo::test::pointerEvent (modeKey));
        modeKey.mouseUp (tulo::test::pointerEvent (modeKey));
        clicked.add (lamps());
    }
    // Both loops must start from the same mode, or the two lists would be shifted against each
    // other.
    ASSERT_EQ (lamps(), "0000") << "four presses come back to no mode";
    for (int i = 0; i < 4; ++i)
    {
        // One press is a rise to 1 and a fall to 0, and only one step may come of the pair. If the
        // fall stepped too, the list would read 0100, 0000, 0100, 0000.
        control->setValue (1.0f);
        control->setValue (0.0f);
        applied.add (lamps());
    }
    EXPECT_EQ (applied, clicked);
    EXPECT_EQ (clicked, juce::StringArray ({ "1000", "0100", "0010", "0000" }));
}
} // namespace
