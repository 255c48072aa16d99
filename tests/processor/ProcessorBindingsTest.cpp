/*
 * Follows control changes through the processor: from MIDI or a host macro to a pad or the master
 * strip, and back out as host gestures and MIDI feedback. MIDI arrives with a rendered block or
 * from a device port, but a bound target moves only on the next binding tick. The tests run that
 * tick by hand, which fixes the order of message, render and effect. Results are read from
 * parameters and counters, or measured in the rendered sound as level and pitch.
 */
#include "midi/BindingEngine.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiRouter.h"
#include "processor/HostParamBridge.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/PadParameters.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using namespace tulo::test;

// JUCE gives a processor its wrapper type while constructing it, so the scope has to be declared
// before the processor. The destructor resets the type for the tests that follow.
struct StandaloneScope
{
    StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    ~StandaloneScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** The processor as a VST3 host builds it. */
struct PluginScope
{
    PluginScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3); }
    ~PluginScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** A prepared processor whose binding ticks the test runs by hand. */
struct BoundProcessor
{
    explicit BoundProcessor (std::initializer_list<std::pair<int, float>> flatPads = {})
    {
        for (const auto& [pad, level] : flatPads)
            f.loadFlatSample (pad, level, 0.05);
        f.p().prepareToPlay (48000.0, blockSize);
        // Dropped before the housekeeping pass below, so that pass finds no stock kit load
        // pending.
        f.p().clearStockKitLoadPending();
        f.p().runHousekeeping();
    }

    // Handle 0 means the registry does not know the address. A failed assert leaves only this
    // helper, and the test goes on without the binding.
    void bind (MessageClass cls, int channel, int number, const ControlAddress& target, BindingMode mode, int port)
    {
        const auto handle = f.p().getControlRegistry().idForAddress (target);
        ASSERT_NE (handle, 0u);
        ASSERT_TRUE (f.p().getMidiRouter().setBinding (cls, channel, number, { handle, static_cast<std::uint8_t> (mode), 0, 0, 1 }, port));
    }

    /** The loudest sample of a few blocks, the first with the given host MIDI. */
    float peakOfBlocks (juce::MidiBuffer hostMidi = {}, int blocks = 4)
    {
        float loudest = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            f.p().processBlock (buffer, hostMidi);
            // The events belong to the first block alone; left in the buffer, they would strike
            // again in each later one. The buffer is a copy, so the caller's stays as it was.
            hostMidi.clear();
            loudest = std::max (loudest, peak (buffer, 0));
        }
        return loudest;
    }

    // Calls the timer's callback directly, so no test has to wait for a timer to fire.
    void tick() { f.p().getBindingEngine().timerCallback(); }

    static juce::MidiMessage stamped (juce::MidiMessage message)
    {
        // JUCE stamps device messages in seconds, while the counter runs in milliseconds.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        return message;
    }

    static constexpr int blockSize = 256;
    ProcessorFixture f;
};

TEST (ProcessorBindings, APadSlotPlaysThePadOfTheActiveBank)
{
    StandaloneScope standalone;
    BoundProcessor bound ({ { 16, 0.5f }, { 24, 0.2f } });
    auto& p = bound.f.p();
    auto pads = p.getProjectState().getChildWithName (ids::pads);
    pads.setProperty (ids::midiTriggerMode, "bankRelative", nullptr);
    // The binding names slot 0, not a pad. With eight pads to a bank, bank 2 gives pad 2 * 8 + 0 =
    // 16 and bank 3 gives pad 24, the two pads loaded above.
    p.getPadManager().setActiveBank (2);
    bound.bind (MessageClass::note, 1, 40, ControlAddress::makePositional (SurfaceFamily::pad, 0), BindingMode::momentary, 3);
    auto& devices = p.getMidiDeviceManager();

    const auto hit = [&]
    {
        devices.pushMessage (3, BoundProcessor::stamped (juce::MidiMessage::noteOn (1, 40, 1.0f)));
        // Rendered before the tick on purpose: the note has arrived but has to stay silent until
        // the binding is applied.
        const auto beforeTick = bound.peakOfBlocks ({}, 2);
        bound.tick();
        const auto afterTick = bound.peakOfBlocks ({}, 2);
        devices.pushMessage (3, BoundProcessor::stamped (juce::MidiMessage::noteOff (1, 40)));
        bound.peakOfBlocks ({}, 1);
        bound.tick();
        // Twelve blocks of 256 samples last 64 ms at 48 kHz, longer than the 50 ms samples, so the
        // next hit starts from silence.
        bound.peakOfBlocks ({}, 12); // the short sound ends
        EXPECT_LT (beforeTick, 1.0e-4f) << "a bound note plays no pad of its own";
        return afterTick;
    };

    const auto bankTwo = hit();
    p.getPadManager().setActiveBank (3);
    const auto bankThree = hit();
    EXPECT_GT (bankTwo, 0.05f);
    EXPECT_GT (bankThree, 0.02f);
    // Pad 16 holds 0.5, pad 24 holds 0.2: the level tells which pad sounded.
    EXPECT_NEAR (bankTwo / bankThree, 2.5f, 0.25f);
}

TEST (ProcessorBindings, MovingTheMasterFaderControlIsNoUndoStep)
{
    BoundProcessor bound;
    auto& p = bound.f.p();
    const auto* fader = p.getControlRegistry().findControl (ControlAddress::makeNamed ("master", "stripFader"));
    ASSERT_NE (fader, nullptr);
    // Setting the control reaches the model and the engine at once, with no tick or render in
    // between.
    fader->setValue (2.0f);
    EXPECT_FLOAT_EQ (p.getMasterStripModel().getStripValue (6), 2.0f);
    EXPECT_FLOAT_EQ (bound.f.engine().getMasterFaderGain(), 2.0f);
    EXPECT_FALSE (p.getEditHistory().getUndoManager().canUndo());
}

// Notes what a host would receive from a parameter: the normalised values, and how often a gesture
// starts and ends.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};

TEST (ProcessorBindings, AControllerMovesAPadParameterAndTheMacroMappedToIt)
{
    BoundProcessor bound;
    auto& p = bound.f.p();
    auto& bridge = p.getHostParamBridge();
    double seconds = 10.0;
    // The bridge takes its time from this variable, so the end of a gesture can be stepped to
    // exactly, without sleeping.
    bridge.setClock ([&]
                     { return seconds; });

    ASSERT_TRUE (p.mapMacro (3, "pad.0", "filterCutoff"));
    // A macro sits one place above its number: macro 3 is parameter 4, and further down M1 is
    // parameter 2 and M33 is parameter 34.
    auto& macro = bridge.parameter (4);
    EXPECT_EQ (macro.getName (100), "M3: Pad 1 Filter Cutoff");
    EXPECT_EQ (macro.getName (4), "M3");

    const auto cutoff = ControlAddress::makeNamed ("pad.0", "filterCutoff");
    // Port 0 matches the controller events placed in the host's MIDI buffer below; the pad slot
    // test binds port 3 and pushes its notes as a device.
    bound.bind (MessageClass::controlChange, 1, 74, cutoff, BindingMode::absolute7Bit, 0);
    HostEar ear;
    macro.addListener (&ear);

    const auto* control = p.getControlRegistry().findControl (cutoff);
    ASSERT_NE (control, nullptr);
    // Has to be a reference: a copy would keep the cutoff from before the first move.
    const auto& pad = p.getPadManager().getPadParametersByIndex (0)->getLiveSnapshot();
    for (const auto value : { 20, 40, 60 })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
        bound.peakOfBlocks (midi, 1);
        bound.tick();
        EXPECT_FLOAT_EQ (pad.filterCutoff.get(), control->valueFromMidi (value, 127, false)) << value;
        EXPECT_NEAR (macro.getValue(), value / 127.0f, 1.0e-5f);
        // The moves come 50 ms apart, too close together to end the gesture, so all three belong
        // to one.
        seconds += 0.05;
    }
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.values.size(), 3u);

    seconds += 0.09; // 0.14 s after the last move
    bound.tick();
    EXPECT_EQ (ear.ends, 0);
    // The last move was at 10.10 s. At 10.24 s the gesture is still open, and at 10.25 s, 0.15 s
    // after the move, it ends.
    seconds += 0.01;
    bound.tick();
    EXPECT_EQ (ear.ends, 1);
    EXPECT_EQ (ear.begins, 1);
    // The listener is a local that goes away before the processor, so it must be taken off first.
    macro.removeListener (&ear);
}

TEST (ProcessorBindings, AFreshPluginsFirstMacroTunesPadOneWhenTheHostAutomatesIt)
{
    PluginScope plugin;
    BoundProcessor bound;
    auto& p = bound.f.p();
    const auto engineRate = static_cast<double> (bound.f.engine().getSp1200SampleRate());
    // One second of tone at the engine's own rate, so an untuned pad plays it back at 300 Hz.
    const auto tone = makeSine (300.0, engineRate, static_cast<int> (engineRate), 0.5f);
    auto buffer = std::make_unique<juce::AudioBuffer<float>> (1, static_cast<int> (tone.size()));
    buffer->copyFrom (0, 0, tone.data(), static_cast<int> (tone.size()));
    bound.f.engine().getSampleCache().store ("test:tone", std::move (buffer), engineRate);
    p.getPadManager().getPadParametersByIndex (0)->assignSampleId ("test:tone");

    auto& macro = p.getHostParamBridge().parameter (2);
    ASSERT_EQ (macro.getName (100), "M1: Pad 1 Pitch");
    juce::AudioBuffer<float> out;
    const auto strike = [&]
    {
        // Voices left from the strike before would mix into the next measurement.
        bound.f.engine().stopAllVoices();
        out = renderStereo (p, 48000.0, BoundProcessor::blockSize, 0.2, true);
    };
    const auto struckPitch = [&]
    {
        strike();
        // Skips the first 2,400 samples (50 ms) and measures the next 4,800 of the 9,600 rendered,
        // away from the start of the sound.
        return dominantFrequency (out.getReadPointer (0, 2400), 4800, 48000.0);
    };
    EXPECT_NEAR (struckPitch(), 300.0, 9.0);

    // Macro 33 is the same pad's level.
    auto& level = p.getHostParamBridge().parameter (34);
    ASSERT_EQ (level.getName (100), "M33: Pad 1 Level");
    strike();
    const auto full = rms (out, 0, 2400, 4800);
    // Compared with the full level as a ratio, so the pad's other gains drop out. The level stays
    // at half for the pitch checks below, which do not depend on it.
    level.setValue (0.5f);
    bound.tick();
    strike();
    EXPECT_NEAR (rms (out, 0, 2400, 4800) / full, 0.5f, 0.05f);

    // The host moves the macro; the binding tick hands it to the pad's pitch.
    struct Case
    {
        float hostValue;
        double semitones;
    };
    for (const auto c : { Case { 1.0f, 16.0 }, Case { 0.0f, -16.0 } })
    {
        macro.setValue (c.hostValue);
        bound.tick();
        // Twelve semitones double the frequency: +16 gives about 756 Hz and -16 about 119 Hz.
        const auto expected = 300.0 * std::pow (2.0, c.semitones / 12.0);
        EXPECT_NEAR (struckPitch(), expected, expected * 0.03) << c.hostValue;
    }
}

TEST (ProcessorBindings, AValueTheControllerSetIsNotSentBackButOneMovedElsewhereIs)
{
    BoundProcessor bound;
    auto& p = bound.f.p();
    auto& feedback = p.getMidiFeedbackPort();
    const auto cutoff = ControlAddress::makeNamed ("pad.0", "filterCutoff");
    bound.bind (MessageClass::controlChange, 1, 74, cutoff, BindingMode::absolute7Bit, 0);
    // Without this pass the starting value would still be due and would be counted as an answer to
    // the controller below.
    feedback.runPass(); // the control's starting value goes out once

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 40), 0);
    bound.peakOfBlocks (midi, 1);
    bound.tick();
    // Read after the tick has applied the controller's value, so the next pass alone decides
    // whether the count moves.
    const auto sentBefore = feedback.getSentCount();
    feedback.runPass();
    EXPECT_EQ (feedback.getSentCount(), sentBefore);

    // The same control, now moved through the pad's own parameter, differs from what the
    // controller last set and goes out once.
    p.getPadManager().getPadParametersByIndex (0)->setFilterCutoff (0.9f);
    feedback.runPass();
    EXPECT_EQ (feedback.getSentCount(), sentBefore + 1);
}
} // namespace
