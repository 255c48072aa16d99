/*
 * Messages pushed through the router's host input come out of the view model as text rows, a
 * status line and a diagnostics line, and the tests here compare those texts. Rows and listener
 * calls follow from poll(), so a test routes first, polls next and only then looks. The model also
 * has to be active before the messages are routed, since those sent while it is off are not picked
 * up. The naming of status bytes is checked on its own, without a model.
 */
#include "ui/midi/MidiActivityViewModel.h"

#include "midi/MidiRouter.h"
#include "processor/PluginProcessor.h"
#include "ui/midi/MidiSettingsTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace tulo::test
{
namespace
{
    struct Listener final : MidiActivityViewModel::Listener
    {
        void midiActivityChanged() override { ++calls; }
        int calls = 0;
    };

    /** Routes the messages through the host input on a thread of its own, as the audio thread would. */
    void routeOnAnotherThread (MidiRouter& router, const std::vector<juce::MidiMessage>& messages)
    {
        juce::MidiBuffer buffer;
        // The index serves as the sample position, which keeps the messages in order. The longest
        // list used here has 259 entries, so every position stays below the block size of 512.
        for (size_t i = 0; i < messages.size(); ++i)
            buffer.addEvent (messages[i], (int) i);
        std::thread producer ([&]
                              { router.process (buffer, 512); });
        // Joining before the return means all messages have been routed by the time the caller
        // polls.
        producer.join();
    }
} // namespace

TEST (MidiActivityViewModel, MessageNamesFollowTheStatusByte)
{
    // Below 0xF0 the low four bits are the channel, so 0xA3 still reads as Poly Touch. From 0xF0
    // up the whole byte counts, and a status without a name of its own is shown in hex, as in
    // "System f4".
    const std::pair<int, const char*> cases[] = { { 0x40, "Unknown" }, { 0x80, "Note Off" }, { 0xA3, "Poly Touch" }, { 0xB0, "CC" }, { 0xC0, "Program" }, { 0xD0, "Pressure" }, { 0xE0, "Pitch Bend" }, { 0xF0, "SysEx" }, { 0xF2, "Song Pos" }, { 0xF4, "System f4" }, { 0xF5, "System f5" }, { 0xF8, "Clock" }, { 0xFD, "System fd" }, { 0xFE, "Active Sense" }, { 0xFF, "Reset" } };
    for (const auto& [status, name] : cases)
        EXPECT_EQ (midiMessageName (status, 10), juce::String (name)) << status;
    // The second argument decides the name for a note-on status: a velocity of 0 means the note is
    // released.
    EXPECT_EQ (midiMessageName (0x99, 1), "Note On");
    EXPECT_EQ (midiMessageName (0x99, 0), "Note Off");
}

TEST (MidiActivityViewModel, ListsTheNewestFortyEightAsTextRows)
{
    MidiSettingsFixture f ({});
    MidiActivityViewModel model (f.p());
    Listener listener;
    model.addListener (&listener);
    model.setActive (true);
    EXPECT_EQ (model.statusText(), "No MIDI input device is connected.");

    std::vector<juce::MidiMessage> messages;
    // The values run from 0 to 59, so the value tells which message a row came from. With 48 rows
    // kept, the newest is 59 and the oldest left is 60 - 48 = 12.
    for (int i = 0; i < 60; ++i)
        messages.push_back (juce::MidiMessage::controllerEvent (1, 7, i));
    routeOnAnotherThread (f.p().getMidiRouter(), messages);
    model.poll();

    ASSERT_EQ (model.entries().size(), 48u);
    EXPECT_EQ (model.entries().front().value, "59");
    EXPECT_EQ (model.entries().back().value, "12");
    // Sixty messages give one call, because the listener is told per poll and not per message.
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (model.statusText().isEmpty());

    // The newest row comes first, so the note sent first ends up in row 3 and the clock sent last
    // in row 0.
    routeOnAnotherThread (f.p().getMidiRouter(), { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 0), juce::MidiMessage::pitchWheel (1, 8192),
                                                   juce::MidiMessage::songPositionPointer (300), juce::MidiMessage::midiClock() });
    model.poll();
    const auto& rows = model.entries();
    auto row = [&] (size_t i)
    { return juce::StringArray { rows[i].device, rows[i].channel, rows[i].message, rows[i].number, rows[i].value }; };
    EXPECT_EQ (row (3), juce::StringArray ({ "Host", "10", "Note Off", "36", "0" }));
    EXPECT_EQ (row (2), juce::StringArray ({ "Host", "1", "Pitch Bend", "-", "8192" }));
    EXPECT_EQ (row (1), juce::StringArray ({ "Host", "-", "Song Pos", "-", "300" }));
    EXPECT_EQ (row (0), juce::StringArray ({ "Host", "-", "Clock", "-", "-" }));

    model.poll();
    EXPECT_EQ (listener.calls, 2) << "a poll with nothing new tells no one";
    // The listener is declared after the model and so is destroyed before it; it has to be taken
    // off while both still exist.
    model.removeListener (&listener);
}

TEST (MidiActivityViewModel, InactiveMonitorGetsNoRecordsAndSaysSo)
{
    MidiSettingsFixture f ({ { "dev-1", "Pad Controller" } });
    MidiActivityViewModel model (f.p());
    EXPECT_EQ (model.statusText(), "Monitoring is off.");
    routeOnAnotherThread (f.p().getMidiRouter(), { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100) });
    model.poll();
    EXPECT_TRUE (model.entries().empty());

    model.setActive (true);
    EXPECT_EQ (model.statusText(), "Connected, but nothing has arrived yet - check the device is sending, and on which channel.");
}

TEST (MidiActivityViewModel, OneMonitorHoldsTheTapAtATime)
{
    MidiSettingsFixture f ({});
    // Held by pointer so that it can be destroyed in mid-test while the second model lives on.
    auto first = std::make_unique<MidiActivityViewModel> (f.p());
    MidiActivityViewModel second (f.p());
    EXPECT_TRUE (first->holdsTap());
    EXPECT_FALSE (second.holdsTap());
    // Switching on a model without the tap does not take it from the holder; the status line
    // explains why nothing will be listed.
    second.setActive (true);
    EXPECT_EQ (second.statusText(), "The MIDI monitor is already open somewhere else.");

    first.reset();
    MidiActivityViewModel third (f.p());
    EXPECT_TRUE (third.holdsTap()) << "the claim is released with its holder";
}

TEST (MidiActivityViewModel, DiagnosticsNameOnlyTheCountersAboveZero)
{
    MidiSettingsFixture f ({});
    MidiActivityViewModel model (f.p());
    Listener listener;
    model.addListener (&listener);
    model.setActive (true);
    // With all counters at zero the text is empty, and this poll calls no listener: the single
    // call counted at the end belongs to the later one.
    model.poll();
    EXPECT_TRUE (model.diagnosticsText().isEmpty());

    // A full tap: the ring holds 256, the rest are counted as skipped.
    std::vector<juce::MidiMessage> messages;
    for (int i = 0; i < 259; ++i)
        messages.push_back (juce::MidiMessage::controllerEvent (1, 7, i % 128));
    // All 259 messages arrive before the next poll can empty the ring, so 259 - 256 = 3 are
    // skipped.
    routeOnAnotherThread (f.p().getMidiRouter(), messages);
    model.poll();
    EXPECT_EQ (model.diagnosticsText(), "Diagnostics since launch: This list skipped 3 messages (display only)");
    EXPECT_EQ (listener.calls, 1);
    model.removeListener (&listener);
}
} // namespace tulo::test
