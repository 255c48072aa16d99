#include "midi/MachineTargets.h"

#include "engine/interfaces/IPadTrigger.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace tulo;

struct RecordingTrigger : IPadTrigger
{
    void triggerPad (int pad, float velocity) override { presses.push_back ({ pad, velocity }); }
    void releasePad (int pad) override { releases.push_back (pad); }
    void triggerPadDirect (int, float, float) override {}
    void releasePadDirect (int) override {}
    void pressPad (int, float) override {}
    void liftPad (int) override {}
    void startRepeat (int, float, int) override {}
    void stopRepeat (int) override {}
    void stopAllRepeats() override {}
    void setRepeatRate (double) override {}

    std::vector<std::pair<int, float>> presses;
    std::vector<int> releases;
};

struct MachineFixture
{
    explicit MachineFixture (bool withTap = false)
    {
        stores.pads = &pads;
        stores.padTrigger = &trigger;
        stores.setRunning = [this] (bool on)
        { running = on; };
        stores.isRunning = [this]
        { return running; };
        stores.setRecordArmed = [this] (bool on)
        { armed = on; };
        stores.isRecordArmed = [this]
        { return armed; };
        stores.sp1200Mode = [this]
        { return mode; };
        stores.getSwing = [this]
        { return swing; };
        stores.setSwing = [this] (int index)
        { swing = index; };
        if (withTap)
            stores.tapTempo = [this]
            { ++taps; };
        registerMachineTargets (registry, stores);
    }

    const ControlDescriptor& control (int pad, const juce::String& key)
    {
        const auto* found = registry.findControl (ControlAddress::makeNamed (controlIds::padId (pad), key));
        EXPECT_NE (found, nullptr) << key;
        return *found;
    }
    const ControlDescriptor* app (const char* key) { return registry.findControl (ControlAddress::makeNamed ("app", key)); }
    PadParameters& pad (int p) { return *pads.getPadParametersByIndex (p); }

    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    RecordingTrigger trigger;
    ControlRegistry registry;
    MachineTargetStores stores;
    bool running = false, armed = false;
    int mode = 0, swing = 0, taps = 0;
};

TEST (MachineTargets, RegistersPadsParametersAndTransport)
{
    MachineFixture f;
    EXPECT_EQ (f.registry.allControls().size(), 32u * 17u + 3u);
    EXPECT_EQ (f.app ("tapTempo"), nullptr);
    EXPECT_EQ (f.control (0, "filterCutoff").name, "Pad 1 Filter Cutoff");
    EXPECT_EQ (f.control (31, "pad").name, "Pad 32");
    EXPECT_EQ (f.app ("runStop")->name, "Run/Stop");
    EXPECT_EQ (f.app ("recArm")->kind, ControlKind::toggle);

    MachineFixture withTap (true);
    EXPECT_EQ (withTap.registry.allControls().size(), 32u * 17u + 4u);
    withTap.app ("tapTempo")->setValue (1.0f);
    EXPECT_EQ (withTap.taps, 1);

    ControlRegistry empty;
    registerMachineTargets (empty, {});
    EXPECT_TRUE (empty.allControls().empty());
}

TEST (MachineTargets, PitchIsCentredOnSixtyFour)
{
    MachineFixture f;
    const auto& pitch = f.control (0, "pitch");
    for (const auto& [normalised, semitones] : { std::pair { 0.5f, 0.0f }, { 1.0f, 16.0f }, { 0.25f, -8.0f }, { 0.0f, -16.0f } })
    {
        pitch.setValue (pitch.fromNormalisedValue (normalised));
        EXPECT_FLOAT_EQ (f.pad (0).getLiveSnapshot().pitch.get(), semitones) << normalised;
    }
    EXPECT_FLOAT_EQ (pitch.toNormalisedValue (-16.0f), 0.0f);
    EXPECT_FLOAT_EQ (pitch.toNormalisedValue (16.0f), 1.0f);
    EXPECT_FLOAT_EQ (pitch.toNormalisedValue (0.0f), 64.0f / 127.0f);
}

TEST (MachineTargets, BipolarConversions)
{
    const std::pair<int, float> toSemitones[] = { { 0, -16 }, { 2, -16 }, { 32, -8 }, { 64, 0 }, { 66, 1 }, { 127, 16 }, { -5, -16 }, { 300, 16 } };
    for (const auto& [m, s] : toSemitones)
        EXPECT_FLOAT_EQ (midiToBipolar16 (m), s) << m;
    const std::pair<float, int> toMidi[] = { { -16, 0 }, { -8, 32 }, { 0, 64 }, { 16, 127 }, { 40, 127 } };
    for (const auto& [s, m] : toMidi)
        EXPECT_EQ (bipolar16ToMidi (s), m) << s;
}

TEST (MachineTargets, SwitchesReadAsOnWhileNotBypassed)
{
    MachineFixture f;
    const auto& ssm = f.control (0, "ssm2044Bypass");
    EXPECT_EQ (ssm.name, "Pad 1 SSM2044 On");
    ssm.setValue (1.0f);
    EXPECT_FALSE (f.pad (0).getLiveSnapshot().ssm2044Bypass.get());
    EXPECT_FLOAT_EQ (ssm.getValue(), 1.0f);
    ssm.setValue (0.3f);
    EXPECT_TRUE (f.pad (0).getLiveSnapshot().ssm2044Bypass.get());
    EXPECT_FLOAT_EQ (ssm.getValue(), 0.0f);
}

TEST (MachineTargets, SwingRoundsToAnIndex)
{
    MachineFixture f;
    const auto* swing = f.app ("swing");
    ASSERT_NE (swing, nullptr);
    swing->setValue (2.6f);
    EXPECT_EQ (f.swing, 3);
    EXPECT_FLOAT_EQ (swing->getValue(), 3.0f);
    EXPECT_FLOAT_EQ (swing->toNormalisedValue (3.0f), 0.6f);
    swing->setValue (std::nanf (""));
    EXPECT_EQ (f.swing, 0);
}

TEST (MachineTargets, Sp1200ModeCouplesPitchAndDecay)
{
    for (const auto mode : { 0, 1, 2 })
    {
        MachineFixture f;
        f.mode = mode;
        auto& pad = f.pad (4);
        pad.setDecayTime (20);
        f.control (4, "pitch").setValue (3.0f);
        EXPECT_FLOAT_EQ (pad.getLiveSnapshot().pitch.get(), 3.0f);
        EXPECT_EQ (pad.getLiveSnapshot().decayTime.get(), mode != 0 ? 31 : 20) << mode;

        f.control (4, "decayTime").setValue (20.0f);
        EXPECT_EQ (pad.getLiveSnapshot().decayTime.get(), 20);
        EXPECT_FLOAT_EQ (pad.getLiveSnapshot().pitch.get(), mode != 0 ? 0.0f : 3.0f) << mode;
    }
}

TEST (MachineTargets, NonFiniteWritesLandInRange)
{
    MachineFixture f;
    const auto& live = f.pad (2).getLiveSnapshot();
    f.control (2, "attackTime").setValue (std::numeric_limits<float>::infinity());
    EXPECT_EQ (live.attackTime.get(), 31);
    f.control (2, "filterCutoff").setValue (-5.0e9f);
    EXPECT_FLOAT_EQ (live.filterCutoff.get(), 20.0f);
    EXPECT_GE (live.attackTime.get(), 0);
    EXPECT_LE (live.attackTime.get(), 31);
    f.control (2, "pitch").setValue (5.0f);
    f.control (2, "pitch").setValue (std::nanf (""));
    EXPECT_FLOAT_EQ (live.pitch.get(), 0.0f);
    f.app ("swing")->setValue (-std::numeric_limits<float>::infinity());
    EXPECT_LE (f.swing, 0);
}

TEST (MachineTargets, PadControlPressesAndReleases)
{
    MachineFixture f;
    const auto& pad = f.control (5, "pad");
    pad.setValue (0.5f);
    pad.setValue (0.0f);
    ASSERT_EQ (f.trigger.presses.size(), 1u);
    EXPECT_EQ (f.trigger.presses[0], (std::pair { 5, 0.5f }));
    EXPECT_EQ (f.trigger.releases, std::vector<int> { 5 });

    EXPECT_FLOAT_EQ (pad.pressValue (64, 127), 1.0f);
    f.pad (5).setPadMidiVelocityIn (true);
    EXPECT_FLOAT_EQ (pad.pressValue (64, 127), 64.0f / 127.0f);
}

TEST (MachineTargets, TransportTogglesFollowTheirState)
{
    MachineFixture f;
    f.app ("runStop")->setValue (1.0f);
    EXPECT_TRUE (f.running);
    EXPECT_FLOAT_EQ (f.app ("runStop")->getValue(), 1.0f);
    f.app ("recArm")->setValue (0.7f);
    EXPECT_TRUE (f.armed);
    f.app ("recArm")->setValue (0.2f);
    EXPECT_FALSE (f.armed);
}
} // namespace
