/*
 * Checks which MIDI messages a feedback port sends back to a controller when control values change
 * or backlight is switched. FeedbackFixture ties the parts together: control values sit in a map,
 * the registry reads them through callbacks, bindings go into the router's snapshot, and the port
 * writes to a recorder. A test registers a control, binds its id, then runs passes or changes the
 * light settings and compares the recorded messages. Values already sent are remembered between
 * passes, so the order of passes and value changes matters in the tests that run several.
 */
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/MidiRouter.h"
#include "midi/PluginBufferMidiOutputPort.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace tulo::test;
using tulo::ControlAddressId;
using tulo::ControlKind;
using tulo::MessageClass;
using M = SentMessage;

/** Controls in a registry, bindings in the router's snapshot, and a feedback port over a
    recording output port (or a given one). */
struct FeedbackFixture
{
    // `out` is a reference, so a port passed in must outlive the fixture. With such a port the
    // recorder stays empty and pass() returns nothing.
    explicit FeedbackFixture (tulo::MidiOutputPort* output = nullptr) : out (output != nullptr ? *output : recorder) {}

    ControlAddressId addControl (const juce::String& key, ControlKind kind, float initial = 0.0f)
    {
        tulo::ControlDescriptor d;
        d.address = tulo::ControlAddress::makeNamed ("master", key);
        d.name = key;
        d.kind = kind;
        // The id has to exist before the callbacks are built, because they capture it as their key
        // into `values`. A test can then move a control by writing to `values[id]`, without going
        // through the router.
        const auto id = registry.idForAddress (d.address);
        values[id] = initial;
        d.getValue = [this, id]
        { return values[id]; };
        d.setValue = [this, id] (float v)
        { values[id] = v; };
        registry.registerControl (d);
        return id;
    }

    void bind (MessageClass messageClass, int channel, int number, ControlAddressId id, tulo::BindingMode mode = tulo::BindingMode::absolute7Bit,
               std::uint8_t flags = 0)
    {
        tulo::MappingChangeSet set;
        set.bindingEdits.push_back ({ 1, static_cast<std::uint8_t> (messageClass), channel, number, { id, static_cast<std::uint8_t> (mode), 0, flags, 1 } });
        // A failed ASSERT_TRUE leaves only this function: the calling test carries on without the
        // binding.
        ASSERT_TRUE (router.applyMappingChanges (set));
    }

    /** The messages of one pass. */
    std::vector<M> pass()
    {
        // Emptied first, so that messages from earlier passes or from the backlight do not count
        // towards this one.
        recorder.sent.clear();
        feedback.runPass();
        return recorder.sent;
    }

    PadsFixture pads;
    RecordingOutputPort recorder { pads.pads };
    tulo::MidiOutputPort& out;
    tulo::MidiRouter router;
    tulo::ControlRegistry registry;
    // Declared after the router, the registry and `out`, since members are built in declaration
    // order and this one is given all three.
    tulo::MidiFeedbackPort feedback { router, registry, out };
    std::map<ControlAddressId, float> values;
};

std::vector<int> numbersOf (const std::vector<M>& messages)
{
    std::vector<int> numbers;
    for (const auto& m : messages)
        numbers.push_back (m.data1);
    return numbers;
}

std::vector<int> range (int from, int to)
{
    std::vector<int> numbers;
    for (int i = from; i <= to; ++i)
        numbers.push_back (i);
    return numbers;
}

// Thirty controls with one message each against eleven messages a pass: 1-11, then 12-22, then the
// remaining eight plus three from the start.
TEST (MidiFeedbackPort, ThirtyChangedFadersGoElevenAPassInHandleOrderWrappingAround)
{
    FeedbackFixture f;
    std::vector<ControlAddressId> faders;
    for (int i = 1; i <= 30; ++i)
    {
        faders.push_back (f.addControl ("fader" + juce::String (i), ControlKind::continuous, 0.5f));
        f.bind (MessageClass::controlChange, 1, i, faders.back());
    }

    const auto first = f.pass();
    EXPECT_EQ (numbersOf (first), range (1, 11));
    // 0.5 * 127 = 63.5, which goes out as 64. Status 0xb0 is a controller message on channel 1.
    EXPECT_EQ (first[0], (M { -2, 0xb0, 1, 64 }));
    EXPECT_EQ (numbersOf (f.pass()), range (12, 22));

    // Faders 1 to 5 were already sent in the first pass. Changing them now must not push them
    // ahead of 23-30, which still wait for their first turn.
    for (int i = 0; i < 5; ++i)
        f.values[faders[(size_t) i]] = 1.0f;
    auto expected = range (23, 30);
    for (const auto n : { 1, 2, 3 })
        expected.push_back (n);
    const auto third = f.pass();
    EXPECT_EQ (numbersOf (third), expected);
    EXPECT_EQ (third.back(), (M { -2, 0xb0, 3, 127 }));
    EXPECT_EQ (numbersOf (f.pass()), range (4, 5));
    EXPECT_TRUE (f.pass().empty());
    // 30 first values and 5 changed ones: 11 + 11 + 11 + 2 = 35.
    EXPECT_EQ (f.feedback.getSentCount(), 35);
}

TEST (MidiFeedbackPort, AFourteenBitPairCountsTwoAndAFirstEntryOverTheBudgetStillGoes)
{
    FeedbackFixture f;
    for (int i = 1; i <= 10; ++i)
        f.bind (MessageClass::controlChange, 2, 80 + i, f.addControl ("fader" + juce::String (i), ControlKind::continuous, 0.25f));
    const auto wide = f.addControl ("wide", ControlKind::continuous, 0.5f);
    f.bind (MessageClass::controlChange, 2, 7, wide, tulo::BindingMode::absolute14Bit);
    // Controller 39 is 7 + 32, the usual partner for the low seven bits of controller 7. Both
    // halves carry the same control id, so they are sent together or not at all.
    f.bind (MessageClass::controlChange, 2, 39, wide, tulo::BindingMode::absolute14Bit, tulo::BindingEntry::isLsbHalf);

    EXPECT_EQ (f.pass().size(), 10u); // the pair does not fit in the one message left
    EXPECT_EQ (f.feedback.getDeferredCount(), 2);
    // In fourteen bits 0.5 * 16383 = 8191.5 goes out as 8192, which is 64 * 128 + 0: high half 64,
    // low half 0.
    EXPECT_EQ (f.pass(), (std::vector<M> { { -2, 0xb1, 7, 64 }, { -2, 0xb1, 39, 0 } }));

    // One control bound twelve times needs more than a pass allows: as the first, it goes whole.
    FeedbackFixture g;
    const auto busy = g.addControl ("busy", ControlKind::continuous, 1.0f);
    for (int i = 1; i <= 12; ++i)
        g.bind (MessageClass::controlChange, 1, i, busy);
    // Twelve messages exceed the eleven of a pass. If the limit also held for the first control,
    // this one could never be sent.
    EXPECT_EQ (g.pass().size(), 12u);
}

TEST (MidiFeedbackPort, AValueTheControllerSetIsNotEchoedBack)
{
    FeedbackFixture f;
    const auto fader = f.addControl ("fader", ControlKind::continuous, 0.0f);
    f.bind (MessageClass::controlChange, 1, 20, fader);
    // Sends the starting value, so that the passes below show only what changes after it.
    f.pass();

    f.values[fader] = 0.7f;
    // Stands for a value that came in from the controller. The port takes 0.7 as already known
    // there, so the next pass finds no difference.
    f.feedback.rememberValue (fader, 0.7f);
    EXPECT_TRUE (f.pass().empty());

    f.values[fader] = 0.2f;
    // 0.2 * 127 = 25.4, sent as 25. Remembering a value holds back that value only, not later
    // changes.
    EXPECT_EQ (f.pass(), (std::vector<M> { { -2, 0xb0, 20, 25 } }));
}

TEST (MidiFeedbackPort, BindingFormsAndModesSendWhatTheRulesGive)
{
    struct Case
    {
        const char* name;
        MessageClass messageClass;
        tulo::BindingMode mode;
        std::uint8_t flags;
        ControlKind kind;
        float value;
        std::vector<M> expected;
    };
    // Number 9 appears only in note and controller messages. Pitch bend at 1.0 fills both data
    // bytes (127 * 128 + 127 = 16383), while program change and channel pressure carry the value
    // in the first. A toggle at 0.2 sends 0, not the scaled 25. The channel pressure row also
    // shows that a first value of zero is sent.
    const std::vector<Case> cases {
        { "note", MessageClass::note, tulo::BindingMode::absolute7Bit, 0, ControlKind::continuous, 1.0f, { { -2, 0x90, 9, 127 } } },
        { "inverted", MessageClass::controlChange, tulo::BindingMode::absolute7Bit, tulo::BindingEntry::invert, ControlKind::continuous, 1.0f, { { -2, 0xb0, 9, 0 } } },
        { "pitch bend", MessageClass::pitchBend, tulo::BindingMode::absolute7Bit, 0, ControlKind::continuous, 1.0f, { { -2, 0xe0, 127, 127 } } },
        { "program change", MessageClass::programChange, tulo::BindingMode::absolute7Bit, 0, ControlKind::continuous, 0.5f, { { -2, 0xc0, 64, 0 } } },
        { "channel pressure", MessageClass::channelPressure, tulo::BindingMode::absolute7Bit, 0, ControlKind::continuous, 0.0f, { { -2, 0xd0, 0, 0 } } },
        { "relative sends nothing", MessageClass::controlChange, tulo::BindingMode::relative, 0, ControlKind::continuous, 1.0f, {} },
        { "toggle on a note", MessageClass::note, tulo::BindingMode::toggle, 0, ControlKind::toggle, 1.0f, { { -2, 0x90, 9, 127 } } },
        { "toggle off on a controller", MessageClass::controlChange, tulo::BindingMode::toggle, 0, ControlKind::toggle, 0.2f, { { -2, 0xb0, 9, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FeedbackFixture f;
        f.bind (c.messageClass, 1, 9, f.addControl ("x", c.kind, c.value), c.mode, c.flags);
        EXPECT_EQ (f.pass(), c.expected);
    }
}

TEST (MidiFeedbackPort, ABacklitPadButtonHoldsItsNoteBackFromThePadsOnlyWhereTheLightWentOut)
{
    FeedbackFixture f;
    f.pads.pad (4).setPadMidiChannel (10); // pad 4 plays note 40 on channel 10
    f.bind (MessageClass::note, 10, 40, f.addControl ("padButton", ControlKind::trigger));
    f.feedback.setBacklightMode (true);
    // Sent by setBacklightMode itself, with no pass run. 0x99 is a note-on for channel 10.
    EXPECT_EQ (f.recorder.sent, (std::vector<M> { { -2, 0x99, 40, 127 } }));
    EXPECT_TRUE (f.recorder.isNoteReserved (10, 40));

    f.recorder.sent.clear();
    f.recorder.beginBlock (64);
    // Pad 4 would play the very note that now lights the button, so the recorder must swallow it.
    f.recorder.padNote ({ 0, 4, 1.0f, true, 0.0f });
    EXPECT_TRUE (f.recorder.sent.empty());

    // Backlight off: the light goes out and the pad plays again.
    f.feedback.setBacklightMode (false);
    EXPECT_EQ (f.recorder.sent, (std::vector<M> { { -2, 0x99, 40, 0 } }));
    EXPECT_FALSE (f.recorder.isNoteReserved (10, 40));

    // In the plug-in the immediate send delivers nothing: the note stays the pad's.
    PadsFixture pads;
    pads.pad (4).setPadMidiChannel (10);
    // Declared before the fixture that refers to it, so it is destroyed after it.
    tulo::PluginBufferMidiOutputPort plugin { pads.pads };
    plugin.prepare (26040.0, 512);
    FeedbackFixture g { &plugin };
    g.bind (MessageClass::note, 10, 40, g.addControl ("padButton", ControlKind::trigger));
    g.feedback.setBacklightMode (true);
    // The button counts as lit although its message went nowhere. Reserving the note as well would
    // silence the pad for a light that never came on.
    EXPECT_EQ (g.feedback.getLitCount(), 1);
    EXPECT_FALSE (plugin.isNoteReserved (10, 40));
    plugin.beginBlock (64);
    plugin.padNote ({ 0, 4, 1.0f, true, 0.0f });
    EXPECT_EQ (plugin.getQueuedCount(), 2); // the note-on and its note-off
}

TEST (MidiFeedbackPort, ANewLightValueSendsEveryLightAgain)
{
    FeedbackFixture f;
    f.bind (MessageClass::note, 1, 50, f.addControl ("a", ControlKind::toggle));
    f.bind (MessageClass::controlChange, 1, 60, f.addControl ("b", ControlKind::momentary));
    f.feedback.setBacklightMode (true);
    f.recorder.sent.clear();

    f.feedback.setLightValue (13);
    // The new value reaches the light on a note (13), while the one on a controller number still
    // gets 127. Both are sent again.
    EXPECT_EQ (f.recorder.sent, (std::vector<M> { { -2, 0x90, 50, 13 }, { -2, 0xb0, 60, 127 } }));
    EXPECT_TRUE (f.pass().empty()); // backlit toggles are lights, not values
}

TEST (MidiFeedbackPort, ApcLightValuesFollowTheModelAndTheColour)
{
    struct Case
    {
        const char* device;
        const char* colour;
        int expected;
    };
    // Case and surrounding spaces do not matter, and "MKII" counts as "mk2". The mk2 names also
    // begin with "APC mini", yet yellow must give 13 there and 5 on the plain model. Other device
    // names, the empty one included, get 127.
    for (const auto& c : { Case { "APC mini mk2", "yellow", 13 }, Case { "APC mini mk2", "red", 5 }, Case { "APC mini mk2", "green", 21 },
                           Case { "APC MINI MKII", " Yellow ", 13 }, Case { "APC MINI", "yellow", 5 }, Case { "APC mini", "red", 3 },
                           Case { "APC mini", "blue", 1 }, Case { "Launchpad X", "yellow", 127 }, Case { "", "red", 127 } })
    {
        SCOPED_TRACE (juce::String (c.device) + " / " + c.colour);
        EXPECT_EQ (tulo::apcLedVelocity (c.device, c.colour), c.expected);
    }
}
} // namespace
