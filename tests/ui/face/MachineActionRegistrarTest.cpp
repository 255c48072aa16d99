/*
 * Checks how the face's keys, knobs, faders and tap button are published as controls in a
 * registry, under addresses named "app". The registrar takes a bundle of hooks; attaching turns
 * them into control descriptors, and setting a control's value calls the matching hook. The tests
 * apply values and read a shared log to see which hooks ran and in what order. Detaching, or
 * destroying the registrar, has to leave the registry as it was, including a tap tempo control
 * that was there before. The last test sends real MIDI notes through bindings to the same
 * controls.
 */
#include "ui/face/MachineActionRegistrar.h"

#include "midi/BindingTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tulo::ControlAddress;
using tulo::ControlKind;
using tulo::MachineActionHooks;

namespace
{
// Indexes of the keys that also get a release hook: 5 to 8 navigation, 9 to 18 numpad, 21 to 28
// programming. The others, 0 to 4, 19 and 20, get a press hook only, and that decides the kind
// they are published as.
constexpr int momentaryKeys[] = { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28 };

/** Hooks as the face wires them, recording every call into one shared log. */
struct FaceHooks
{
    // Shared pointers, because the hooks copy them. Log and values then live as long as any hook
    // does, even when the FaceHooks object was a temporary.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<bool> songMode = std::make_shared<bool> (false);
    std::shared_ptr<float> knobValue = std::make_shared<float> (0.0f);

    MachineActionHooks make() const
    {
        MachineActionHooks hooks;
        for (int i = 0; i < MachineActionHooks::keyCount; ++i)
            hooks.press[(size_t) i] = [log = log, i]
            { log->push_back ("press " + std::to_string (i)); };
        for (auto i : momentaryKeys)
            hooks.release[(size_t) i] = [log = log, i]
            { log->push_back ("release " + std::to_string (i)); };
        hooks.songSegmentState = [mode = songMode]
        { return *mode; };
        // The knobs share one value, so a test can follow only one of them at a time. The faders
        // drop what is set and read 3, which tells them apart from the knobs.
        for (size_t i = 0; i < (size_t) MachineActionHooks::knobCount; ++i)
        {
            hooks.knobSet[i] = [value = knobValue] (float v)
            { *value = v; };
            hooks.knobGet[i] = [value = knobValue]
            { return *value; };
        }
        for (size_t i = 0; i < (size_t) MachineActionHooks::faderCount; ++i)
        {
            hooks.faderSet[i] = [] (float) {};
            hooks.faderGet[i] = []
            { return 3.0f; };
        }
        hooks.tapPress = [log = log]
        { log->push_back ("tap"); };
        return hooks;
    }
};

// Gives null when no such control is registered, which some tests expect.
const tulo::ControlDescriptor* app (const tulo::ControlRegistry& registry, const char* id)
{
    return registry.findByStableIdentity (ControlAddress::makeNamed ("app", id));
}

// Registers a tap tempo under the same address the registrar uses, so attaching has to take its
// place and detaching has to bring it back. Only values above 0 count as taps, so a release adds
// none.
void registerProcessorTapTempo (tulo::ControlRegistry& registry, std::shared_ptr<int> taps)
{
    tulo::ControlDescriptor d;
    d.address = ControlAddress::makeNamed ("app", "tapTempo");
    d.name = "Tap Tempo";
    d.kind = ControlKind::trigger;
    d.setValue = [taps] (float v)
    {
        if (v > 0.0f)
            ++*taps;
    };
    d.getValue = []
    { return 0.0f; };
    registry.registerControl (std::move (d));
}
} // namespace

TEST (MachineActionRegistrar, PublishesEveryActionWithItsKindLabelAndRange)
{
    struct Expected
    {
        const char* id;
        const char* label;
        ControlKind kind;
        float maximum;
        float defaultValue;
        bool resetOnRelease;
    };
    // Keys range from 0 to 1 and start at 0, and only momentary ones reset on release.
    const auto k = [] (const char* id, const char* label, ControlKind kind)
    { return Expected { id, label, kind, 1.0f, 0.0f, kind == ControlKind::momentary }; };
    // Knobs and faders range from 0 to 127 and start at 64. The fader labels count from 1 while
    // the IDs count from 0.
    const auto c = [] (const char* id, const char* label)
    { return Expected { id, label, ControlKind::continuous, 127.0f, 64.0f, false }; };
    const auto m = ControlKind::momentary;
    const auto t = ControlKind::trigger;
    const std::vector<Expected> table {
        k ("bank", "Bank", t),
        k ("menuSetup", "Setup", t),
        k ("menuDisk", "Disk", t),
        k ("menuMidi", "Midi", t),
        k ("menuSample", "Sample", t),
        k ("navTempo", "Tempo", m),
        k ("navLeft", "Left", m),
        k ("navRight", "Right", m),
        k ("navEnter", "Enter", m),
        k ("numpad0", "Numpad 0", m),
        k ("numpad1", "Numpad 1", m),
        k ("numpad2", "Numpad 2", m),
        k ("numpad3", "Numpad 3", m),
        k ("numpad4", "Numpad 4", m),
        k ("numpad5", "Numpad 5", m),
        k ("numpad6", "Numpad 6", m),
        k ("numpad7", "Numpad 7", m),
        k ("numpad8", "Numpad 8", m),
        k ("numpad9", "Numpad 9", m),
        k ("mode", "Mode", t),
        k ("songSegment", "Song/Segment", ControlKind::toggle),
        k ("prog1", "Programming 1", m),
        k ("prog2", "Programming 2", m),
        k ("prog3", "Programming 3", m),
        k ("prog4", "Programming 4", m),
        k ("prog5", "Programming 5", m),
        k ("prog6", "Programming 6", m),
        k ("prog7", "Programming 7", m),
        k ("prog8", "Programming 8", m),
        c ("mixVolume", "Mix Volume"),
        c ("metronomeVolume", "Metronome Volume"),
        c ("sampleGain", "Sample Gain"),
        c ("fader0", "Fader 1"),
        c ("fader1", "Fader 2"),
        c ("fader2", "Fader 3"),
        c ("fader3", "Fader 4"),
        c ("fader4", "Fader 5"),
        c ("fader5", "Fader 6"),
        c ("fader6", "Fader 7"),
        c ("fader7", "Fader 8"),
        k ("tapTempo", "Tap Tempo", t),
    };
    ASSERT_EQ (table.size(), 41u);

    tulo::ControlRegistry registry;
    tulo::MachineActionRegistrar registrar;
    registrar.attach (registry, FaceHooks().make());
    // The loop below finds a missing action; this count finds one too many. The 41 are 29 keys, 3
    // knobs, 8 faders and tap tempo.
    EXPECT_EQ (registry.allControls().size(), 41u);

    for (const auto& e : table)
    {
        const auto* d = app (registry, e.id);
        ASSERT_NE (d, nullptr) << e.id;
        EXPECT_EQ (d->name, juce::String (e.label)) << e.id;
        EXPECT_EQ (d->kind, e.kind) << e.id;
        EXPECT_EQ (d->minValue, 0.0f) << e.id;
        EXPECT_EQ (d->maxValue, e.maximum) << e.id;
        EXPECT_EQ (d->defaultValue, e.defaultValue) << e.id;
        EXPECT_EQ (d->resetOnRelease, e.resetOnRelease) << e.id;
    }
}

TEST (MachineActionRegistrar, KeyApplyPressesAndReleasesByKind)
{
    FaceHooks face;
    auto hooks = face.make();
    hooks.release[6] = nullptr; // "navLeft" without its release becomes a trigger

    tulo::ControlRegistry registry;
    tulo::MachineActionRegistrar registrar;
    registrar.attach (registry, std::move (hooks));

    const auto* left = app (registry, "navLeft");
    ASSERT_NE (left, nullptr);
    EXPECT_EQ (left->kind, ControlKind::trigger);
    EXPECT_FALSE (left->resetOnRelease);
    // For a trigger, 0 does nothing and a value above 0 presses, even 0.3. The log at the end
    // therefore holds "press 6" once.
    left->setValue (0.0f);
    left->setValue (0.3f);

    const auto* enter = app (registry, "navEnter");
    enter->setValue (1.0f);
    EXPECT_EQ (enter->getValue(), 0.0f); // a held key reads 0
    enter->setValue (0.0f);

    // A MIDI apply on the bank key runs the same press a click does, once per apply.
    app (registry, "bank")->setValue (1.0f);
    app (registry, "bank")->setValue (0.0f);

    EXPECT_EQ (*face.log, (std::vector<std::string> { "press 6", "press 8", "release 8", "press 0" }));
}

TEST (MachineActionRegistrar, SongSegmentPressesOnlyWhenTheWantedModeDiffers)
{
    FaceHooks face;
    *face.songMode = true;
    tulo::ControlRegistry registry;
    tulo::MachineActionRegistrar registrar;
    registrar.attach (registry, face.make());

    const auto* songSegment = app (registry, "songSegment");
    EXPECT_EQ (songSegment->getValue(), 1.0f);
    // Song mode is already on, so asking for it again must not press the key, which would switch
    // it off.
    songSegment->setValue (1.0f);
    EXPECT_TRUE (face.log->empty());
    // Exactly 0.5 still asks for segment mode, which differs from the current song mode, so the
    // key is pressed.
    songSegment->setValue (0.5f);
    EXPECT_EQ (*face.log, (std::vector<std::string> { "press 20" }));

    // Without a state hook the current mode reads as segment mode.
    auto hooks = face.make();
    // With no state to read, the current mode counts as 0. Both requests for 1 then differ from
    // it, and both press.
    hooks.songSegmentState = nullptr;
    registrar.attach (registry, std::move (hooks));
    face.log->clear();
    app (registry, "songSegment")->setValue (1.0f);
    app (registry, "songSegment")->setValue (1.0f);
    EXPECT_EQ (face.log->size(), 2u);
    EXPECT_EQ (app (registry, "songSegment")->getValue(), 0.0f);
}

TEST (MachineActionRegistrar, KnobsTakeValuesUnchangedAndNeedBothHooks)
{
    FaceHooks face;
    auto hooks = face.make();
    // A setter without its getter is not enough: knob 1, the metronome volume, and fader 7 must be
    // left out of the registry altogether.
    hooks.knobGet[1] = nullptr;
    hooks.faderGet[7] = nullptr;

    tulo::ControlRegistry registry;
    tulo::MachineActionRegistrar registrar;
    registrar.attach (registry, std::move (hooks));

    // Above the published maximum of 127 on purpose: the value reaches the hook without being
    // clamped.
    app (registry, "mixVolume")->setValue (200.0f);
    EXPECT_EQ (*face.knobValue, 200.0f);
    EXPECT_EQ (app (registry, "mixVolume")->getValue(), 200.0f);
    EXPECT_EQ (app (registry, "fader3")->getValue(), 3.0f);
    EXPECT_EQ (app (registry, "metronomeVolume"), nullptr);
    EXPECT_EQ (app (registry, "fader7"), nullptr);
}

TEST (MachineActionRegistrar, DetachPutsBackTheProcessorsTapTempo)
{
    tulo::ControlRegistry registry;
    auto taps = std::make_shared<int> (0);
    registerProcessorTapTempo (registry, taps);

    FaceHooks face;
    {
        tulo::MachineActionRegistrar registrar;
        registrar.attach (registry, face.make());
        // Attaching while attached must first put the processor's tap tempo back. Otherwise the
        // registrar would save its own control as the one to restore, and the processor's would be
        // lost.
        registrar.attach (registry, face.make());
        EXPECT_EQ (registry.allControls().size(), 41u);

        app (registry, "tapTempo")->setValue (1.0f);
        EXPECT_EQ (*face.log, (std::vector<std::string> { "tap" }));
        EXPECT_EQ (*taps, 0);

        registrar.detach();
        const auto left = registry.allControls();
        ASSERT_EQ (left.size(), 1u);
        EXPECT_EQ (left.front().address, ControlAddress::makeNamed ("app", "tapTempo"));
        app (registry, "tapTempo")->setValue (1.0f);
        EXPECT_EQ (*taps, 1);

        // Attached once more, so that the destructor at the end of this scope has something to
        // undo.
        registrar.attach (registry, face.make());
    }
    // Destruction detaches too.
    ASSERT_EQ (registry.allControls().size(), 1u);
    app (registry, "tapTempo")->setValue (1.0f);
    EXPECT_EQ (*taps, 2);
    EXPECT_EQ (face.log->size(), 1u);
}

TEST (MachineActionRegistrar, CallbacksOutliveTheHooksAndDetachWhileDetachedDoesNothing)
{
    tulo::ControlRegistry registry;
    tulo::MachineActionRegistrar registrar;
    registrar.detach();
    EXPECT_FALSE (registrar.isAttached());

    FaceHooks face;
    // Attaching must copy the hooks into the callbacks and keep no reference to the bundle. The
    // key prog3 is index 21 + 2 = 23.
    registrar.attach (registry, face.make()); // the bundle is a temporary, gone on return
    app (registry, "prog3")->setValue (1.0f);
    EXPECT_EQ (*face.log, (std::vector<std::string> { "press 23" }));
}

TEST (MachineActionRegistrar, MidiNotesPressAndReleaseTheFaceKeysInOrder)
{
    using tulo::BindingMode;
    using tulo::MessageClass;

    tulo::test::BindingFixture f;
    FaceHooks face;
    tulo::MachineActionRegistrar registrar;
    registrar.attach (f.registry, face.make());

    // Bindings refer to a control by its registry ID, so the registrar has to be attached before
    // this lookup.
    const auto id = [&f] (const char* key)
    { return f.registry.idForAddress (ControlAddress::makeNamed ("app", key)); };
    f.bind (MessageClass::note, 1, 36, id ("bank"), BindingMode::trigger);
    f.bind (MessageClass::note, 1, 37, id ("navEnter"), BindingMode::momentary);
    // A trigger binding on a momentary key still releases it, through the auto-release flag.
    f.bind (MessageClass::note, 1, 38, id ("prog1"), BindingMode::trigger);

    // Status 0x90 is a note-on and 0x80 a note-off, both on channel 1. The note-off for the bank
    // key leaves no entry in the log, because that key has no release.
    f.send ({ { 0x90, 36, 100 } });
    f.send ({ { 0x80, 36, 0 } });
    f.send ({ { 0x90, 37, 100 } });
    f.send ({ { 0x80, 37, 0 } });
    f.send ({ { 0x90, 38, 100 } });
    f.send ({ { 0x80, 38, 0 } });

    EXPECT_EQ (*face.log, (std::vector<std::string> { "press 0", "press 8", "release 8", "press 21", "release 21" }));
}
