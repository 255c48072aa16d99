/*
 * Exercises the path between the host's parameters and the machine's controls in both directions.
 * Parameters 0 and 1 are fixed to master volume and swing, and the others are macros that mapSlot
 * ties to a control by instance and key. The tests write a parameter or move a control, call sync,
 * and then look at the other side. FakeControls gives them controls whose values they can move and
 * whose sets they can count. The last test covers how mappings are read from the project tree and
 * written back.
 */
#include "processor/HostParamBridge.h"
#include "processor/FakeControls.h"
#include "processor/HostParamState.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;
using tulo::HostControlKind;

/** Counts what the host hears of one parameter. */
struct HostEar : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override { values.push_back (value); }
    // The conditional yields the member itself, so one increment serves both counters.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};

// Adds test controls to the processor's own registry. Members are destroyed before the base, so
// the controls unregister while the fixture's processor still exists.
struct BridgeFixture : ProcessorFixture
{
    tulo::HostParamBridge& bridge() { return p().getHostParamBridge(); }

    FakeControls controls { p().getControlRegistry() };
};

TEST (HostParamBridge, TheProcessorHas66ParametersInSlotOrder)
{
    ProcessorFixture f;
    const auto& parameters = f.p().getParameters();
    ASSERT_EQ (parameters.size(), 66);
    EXPECT_EQ (parameters[0]->getName (100), "Master Volume");
    EXPECT_NEAR (parameters[0]->getValue(), 64.0f / 127.0f, 1.0e-6f) << "the master fader at unity";
    EXPECT_EQ (parameters[1]->getName (100), "Swing");
    EXPECT_EQ (parameters[65]->getName (100), "M64: Pad 32 Level") << "the default map";
    // The two fixed slots come first, so macro n is parameter n + 1 and parameter 7 is macro 6.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[7])->getParameterID(), "tulo_macro_6");
}

TEST (HostParamBridge, TheFixedSlotsDriveTheMasterFaderAndSwing)
{
    ProcessorFixture f;
    auto& bridge = f.p().getHostParamBridge();
    bridge.parameter (0).setValue (1.0f);
    // Swing has six steps over 0 to 1, so 0.6 lands on index 0.6 * 5 = 3.
    bridge.parameter (1).setValue (0.6f);
    bridge.sync();
    // The top of the fader is +12 dB, and 10^(12/20) is about 3.981.
    EXPECT_NEAR (f.p().getMasterStripModel().getStripValue (6), 3.9810717f, 1.0e-5f);
    // Swing is the machine's index control; the host's 0.6 still means 63 percent.
    EXPECT_EQ (bridge.controlForSlot (1)->getValue(), 3.0f);
    auto& sequencer = f.p().getSequencerModel();
    EXPECT_DOUBLE_EQ (sequencer.getSegment (tulo::readActiveSegment (sequencer)).getSwing(), 63.0);

    // Moving the fader on the machine moves the host's parameter.
    f.p().getMasterStripModel().setStripValue (6, 0.5f);
    bridge.sync();
    // Unity gain sits at 64/127, and a gain of 0.5 sits at half of that position.
    EXPECT_NEAR (bridge.parameter (0).getValue(), 32.0f / 127.0f, 1.0e-6f);
}

TEST (HostParamBridge, AMappedMacroIsNamedAfterItsControl)
{
    BridgeFixture f;
    f.controls.add ("pad.0", "filterCutoff", "Pad 1 Filter Cutoff");
    ASSERT_TRUE (f.bridge().mapSlot (3, "pad.0", "filterCutoff"));
    EXPECT_EQ (f.bridge().parameter (4).getName (100), "M3: Pad 1 Filter Cutoff");
    EXPECT_EQ (f.bridge().parameter (4).getName (4), "M3");
    EXPECT_EQ (f.bridge().slotState (3), 1);
    EXPECT_EQ (f.bridge().mappingTextForSlot (3), "pad.0/filterCutoff");

    // This takes away the control but not the slot's mapping, so the state becomes 2, not 0, and
    // the name falls back to the plain macro one.
    f.controls.remove ("pad.0", "filterCutoff");
    f.bridge().refreshNames();
    EXPECT_EQ (f.bridge().slotState (3), 2) << "mapped, its control gone";
    EXPECT_EQ (f.bridge().parameter (4).getName (100), "Macro 3");

    // Two empty strings clear the mapping, and that counts as success.
    ASSERT_TRUE (f.bridge().mapSlot (3, {}, {}));
    EXPECT_EQ (f.bridge().slotState (3), 0);

    EXPECT_FALSE (f.bridge().mapSlot (3, "app", "runStop"));
    EXPECT_TRUE (f.bridge().mapSlot (3, "app", "swing"));
    // mapSlot counts macros from 1 to 64, so 0 and 65 are refused.
    EXPECT_FALSE (f.bridge().mapSlot (0, "pad.0", "pitch"));
    EXPECT_FALSE (f.bridge().mapSlot (65, "pad.0", "pitch"));
}

TEST (HostParamBridge, HostAutomationReachesControlsByTheirKind)
{
    BridgeFixture f;
    auto& toggle = f.controls.add ("pad.1", "mute", "Pad 2 Mute", HostControlKind::toggle, 0.0f, 1.0f);
    auto& trigger = f.controls.add ("pad.4", "play", "Pad 5 Play", HostControlKind::trigger, 0.0f, 1.0f);
    auto& level = f.controls.add ("pad.2", "level", "Pad 3 Level", HostControlKind::continuous, -24.0f, 24.0f);
    ASSERT_TRUE (f.bridge().mapSlot (1, "pad.1", "mute"));
    ASSERT_TRUE (f.bridge().mapSlot (2, "pad.2", "level"));

    // Syncs after each write, so that the bridge sees every value in turn; the trigger check below
    // depends on that.
    auto host = [&f] (int macro, float v)
    {
        f.bridge().parameter (macro + 1).setValue (v);
        f.bridge().sync();
    };

    host (1, 0.6f);
    EXPECT_EQ (toggle.value, 1.0f);
    host (1, 0.4f);
    EXPECT_EQ (toggle.value, 0.0f);

    host (2, 0.75f);
    // -24 + 0.75 * 48 = 12.
    EXPECT_FLOAT_EQ (level.value, 12.0f);

    // A trigger fires on the way up through the middle only.
    ASSERT_TRUE (f.bridge().mapSlot (3, "pad.4", "play"));
    // Starts the count after the mapping, so that a set made before this point is left out.
    trigger.sets = 0;
    // The upward crossings are 0.3 to 0.7 and 0.2 to 0.9. The step from 0.7 to 0.8 stays above the
    // middle, so it does not fire again.
    for (const auto v : { 0.3f, 0.7f, 0.8f, 0.2f, 0.9f })
        host (3, v);
    EXPECT_EQ (trigger.sets, 2);
}

TEST (HostParamBridge, MachineMovesReachTheHostInOneGesture)
{
    BridgeFixture f;
    auto& level = f.controls.add ("pad.2", "level", "Pad 3 Level");
    ASSERT_TRUE (f.bridge().mapSlot (5, "pad.2", "level"));
    // The bridge reads its time from this variable, so the gesture's end does not depend on how
    // fast the test runs.
    double now = 100.0;
    f.bridge().setClock ([&now]
                         { return now; });
    HostEar ear;
    f.bridge().parameter (6).addListener (&ear);
    f.bridge().sync();

    for (const auto v : { 0.2f, 0.4f, 0.6f })
    {
        level.value = v;
        f.bridge().sync();
        now += 0.05;
    }
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 0);
    EXPECT_EQ (ear.values.size(), 3u);

    level.value = 0.6f + 0.0000005f;
    now += 0.05;
    f.bridge().sync();
    EXPECT_EQ (ear.values.size(), 3u) << "below the step the host is told of";
    // The last reported change was synced at 100.10 and this sync runs at 100.30, past the 0.15 s
    // hold. The tiny move at 100.20 does not extend the gesture; counted from there, only 0.1 s
    // would have passed.
    now += 0.1;
    f.bridge().sync();
    EXPECT_EQ (ear.ends, 1) << "0.15 s after the last change";
    // The snapshot counts from 0, so macro 5 is at index 4.
    EXPECT_NEAR (f.bridge().snapshotSlots()[4].value, 0.6f, 1.0e-6f);
    // The parameter keeps a plain pointer to its listener, and ear is destroyed before the
    // fixture.
    f.bridge().parameter (6).removeListener (&ear);
}

TEST (HostParamState, RestoreSkipsRepeatsAndStrangersAndLimitsValues)
{
    juce::ValueTree node (tulo::ids::hostParams);
    const auto add = [&node] (const juce::var& slot, const juce::String& instance, const juce::String& key, double value)
    {
        juce::ValueTree child (tulo::ids::hostParamSlot);
        child.setProperty (tulo::ids::slot, slot, nullptr);
        child.setProperty (tulo::ids::instanceId, instance, nullptr);
        child.setProperty (tulo::ids::paramKey, key, nullptr);
        child.setProperty (tulo::ids::lastValue, value, nullptr);
        node.appendChild (child, nullptr);
    };
    // One entry for each rule: the second 5 loses to the first, 70 is out of range, an empty key
    // drops the instance too but keeps the value, limited from 1.7 to 1, and NaN becomes 0.
    add (5, "pad.1", "pitch", 0.25);
    add (5, "pad.9", "volume", 0.75);
    add (70, "pad.1", "pitch", 0.5);
    add (6, "pad.2", "", 1.7);
    add (7, "pad.3", "level", std::nan (""));

    const auto slots = tulo::HostParamState::restore (node);
    EXPECT_EQ (slots[4], (tulo::HostSlotMapping { "pad.1", "pitch", 0.25f }));
    EXPECT_EQ (slots[5], (tulo::HostSlotMapping { {}, {}, 1.0f }));
    EXPECT_EQ (slots[6].value, 0.0f);
    EXPECT_EQ (slots[63], tulo::HostSlotMapping {});

    juce::ValueTree project (tulo::ids::projectState);
    tulo::HostParamState::ensure (project);
    EXPECT_EQ (project.getChildWithName (tulo::ids::hostParams).getNumChildren(), 64);
    tulo::HostParamState::storeMappings (project, slots);
    EXPECT_EQ (tulo::HostParamState::restore (project.getChildWithName (tulo::ids::hostParams)), slots);
}
} // namespace
