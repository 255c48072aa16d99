/*
 * Checks which MIDI messages an output port makes of pad events, thru messages and resets. Each
 * test drives a recording port built on the pads of a fresh project, then compares the whole list
 * of sent messages, so a wrong order or one extra message fails as surely as a missing one. The
 * port has to be prepared and a block begun before notes go in, because lengths are counted in
 * samples of that rate and block. Sent lists are cleared between steps so that a comparison sees
 * one step only.
 */
#include "midi/MidiOutputPort.h"
#include "midi/MidiOutputTestSupport.h"
#include "midi/MidiRouter.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace tulo::test;
using tulo::PadNoteEvent;
using M = SentMessage;

// The pad comes first here but the offset comes first in the event: hit (0, 5) is pad 0 at sample
// 5.
PadNoteEvent hit (int pad, int offset, float velocity = 1.0f, float pitch = 0.0f) { return { offset, pad, velocity, true, pitch }; }
PadNoteEvent stop (int pad, int offset, float pitch = 0.0f) { return { offset, pad, 0.0f, false, pitch }; }

// One row of the table below. An empty setup leaves the pads and the port at their defaults.
struct PadNoteCase
{
    const char* name;
    std::function<void (PadsFixture&, RecordingOutputPort&)> setup;
    std::vector<PadNoteEvent> events;
    std::vector<M> expected;
};

void gate (PadsFixture& f, int pad) { f.pad (pad).setTriggerMode (1); }

/** A value as a project file may hold it, past what the setters allow. */
void writeRaw (PadsFixture& f, int pad, const juce::Identifier& property, int value)
{
    // A ValueTree is a handle to shared data, so setting the property on this local copy changes
    // the pad's own state. The null undo manager keeps the change out of any undo history.
    auto tree = f.pad (pad).getTree();
    tree.setProperty (property, value, nullptr);
}

// The one-shot rows rest on the rate: 1 ms at 26040 Hz is 26.04 samples, so a hit at 5 ends at 31.
// Two orders differ on purpose: repeating a held pitch sends its note-off before the new note-on,
// while stealing sends the new note-on first and then the off of the oldest note. A velocity of
// 0.5 gives 63.5, which rounds to 64, and a silent hit is raised to 1 because a note-on of
// velocity 0 means note-off in MIDI.
TEST (MidiOutputPort, PadHitsBecomeTheNotesTheirParametersGive)
{
    const std::vector<PadNoteCase> cases {
        { "one-shot: the note-off follows 1 ms (26 samples) later in the same block", {}, { hit (0, 5) }, { { 5, 0x90, 36, 127 }, { 31, 0x80, 36, 0 } } },
        { "gate: the note holds until the pad stops",
          [] (PadsFixture& f, RecordingOutputPort&)
          { gate (f, 0); },
          { hit (0, 0), stop (0, 100) },
          { { 0, 0x90, 36, 127 }, { 100, 0x80, 36, 0 } } },
        { "the same pitch twice: off, then on",
          [] (PadsFixture& f, RecordingOutputPort&)
          { gate (f, 0); },
          { hit (0, 0), hit (0, 10) },
          { { 0, 0x90, 36, 127 }, { 10, 0x80, 36, 0 }, { 10, 0x90, 36, 127 } } },
        { "a ninth pitch steals the first held note",
          [] (PadsFixture& f, RecordingOutputPort&)
          { gate (f, 0); },
          { hit (0, 0, 1.0f, 0.0f), hit (0, 0, 1.0f, 1.0f), hit (0, 0, 1.0f, 2.0f), hit (0, 0, 1.0f, 3.0f), hit (0, 0, 1.0f, 4.0f),
            hit (0, 0, 1.0f, 5.0f), hit (0, 0, 1.0f, 6.0f), hit (0, 0, 1.0f, 7.0f), hit (0, 9, 1.0f, 8.0f) },
          { { 0, 0x90, 36, 127 }, { 0, 0x90, 37, 127 }, { 0, 0x90, 38, 127 }, { 0, 0x90, 39, 127 }, { 0, 0x90, 40, 127 }, { 0, 0x90, 41, 127 }, { 0, 0x90, 42, 127 }, { 0, 0x90, 43, 127 }, { 9, 0x90, 44, 127 }, { 9, 0x80, 36, 0 } } },
        { "a reserved note sends nothing",
          [] (PadsFixture&, RecordingOutputPort& port)
          { port.reserveNote (1, 36); },
          { hit (0, 0) },
          {} },
        { "padMidiNote names the note",
          [] (PadsFixture& f, RecordingOutputPort&)
          { f.pad (3).setPadMidiNote (60); },
          { hit (3, 0) },
          { { 0, 0x90, 60, 127 }, { 26, 0x80, 60, 0 } } },
        { "absolute: pad + 36", {}, { hit (9, 0) }, { { 0, 0x90, 45, 127 }, { 26, 0x80, 45, 0 } } },
        { "bank-relative: pad mod 8 + 36",
          [] (PadsFixture&, RecordingOutputPort& port)
          { port.setPadNoteMapping (tulo::PadNoteMapping::bankRelative); },
          { hit (9, 0) },
          { { 0, 0x90, 37, 127 }, { 26, 0x80, 37, 0 } } },
        { "a pitched hit adds its whole semitones", {}, { hit (0, 0, 1.0f, 2.4f) }, { { 0, 0x90, 38, 127 }, { 26, 0x80, 38, 0 } } },
        { "the channel is clamped to 16",
          [] (PadsFixture& f, RecordingOutputPort&)
          { writeRaw (f, 0, tulo::ids::padMidiChannel, 20); },
          { hit (0, 0) },
          { { 0, 0x9f, 36, 127 }, { 26, 0x8f, 36, 0 } } },
        { "the channel is clamped to 1",
          [] (PadsFixture& f, RecordingOutputPort&)
          { writeRaw (f, 0, tulo::ids::padMidiChannel, 0); },
          { hit (0, 0) },
          { { 0, 0x90, 36, 127 }, { 26, 0x80, 36, 0 } } },
        { "channel 10 from the parameters",
          [] (PadsFixture& f, RecordingOutputPort&)
          { f.pad (0).setPadMidiChannel (10); },
          { hit (0, 0) },
          { { 0, 0x99, 36, 127 }, { 26, 0x89, 36, 0 } } },
        { "a fixed velocity overrides the hit's",
          [] (PadsFixture& f, RecordingOutputPort&)
          { f.pad (0).setPadMidiVelocityFixed (64); },
          { hit (0, 0, 0.1f) },
          { { 0, 0x90, 36, 64 }, { 26, 0x80, 36, 0 } } },
        { "a fixed velocity above 127 sends 127",
          [] (PadsFixture& f, RecordingOutputPort&)
          { writeRaw (f, 0, tulo::ids::padMidiVelocityFixed, 300); },
          { hit (0, 0, 0.1f) },
          { { 0, 0x90, 36, 127 }, { 26, 0x80, 36, 0 } } },
        { "a hit's velocity is rounded", {}, { hit (0, 0, 0.5f) }, { { 0, 0x90, 36, 64 }, { 26, 0x80, 36, 0 } } },
        { "a silent hit still sends velocity 1", {}, { hit (0, 0, 0.0f) }, { { 0, 0x90, 36, 1 }, { 26, 0x80, 36, 0 } } },
        { "pads outside 0..31 are ignored", {}, { hit (32, 0), hit (-1, 0) }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PadsFixture f;
        RecordingOutputPort port { f.pads };
        port.prepare (26040.0, 512);
        // Rows without a setup hold an empty std::function, and calling one throws.
        if (c.setup)
            c.setup (f, port);
        // A single block of 512 samples holds all the offsets used, so the 26-sample note-offs
        // fall due inside it.
        port.beginBlock (512);
        for (const auto& event : c.events)
            port.padNote (event);
        EXPECT_EQ (port.sent, c.expected);
        EXPECT_EQ (port.getActiveCalls(), 0);
    }
}

// Pad 0 plays on channel 1, pad 1 on channel 3 and the thru note on channel 6. The release ends
// the pad notes first, then sends controller 123 on channels 1 and 3 only, and ends the thru note
// by its own note-off. Offset -1 shows that everything went out through sendDirect. The second
// release finds nothing held and must stay silent.
TEST (MidiOutputPort, ReleasingHeldNotesEndsThemAndSendsAllNotesOffOnlyWhereTheyWere)
{
    PadsFixture f;
    RecordingOutputPort port { f.pads };
    port.prepare (26040.0, 512);
    gate (f, 0);
    gate (f, 1);
    f.pad (1).setPadMidiChannel (3);
    port.beginBlock (64);
    port.padNote (hit (0, 0));
    port.padNote (hit (1, 0));
    port.handleThru (0, 0x95, 70, 90);
    port.sent.clear();

    port.releaseHeldNotes();
    EXPECT_EQ (port.sent, (std::vector<M> { { -1, 0x80, 36, 0 }, { -1, 0x82, 37, 0 }, { -1, 0xb0, 123, 0 }, { -1, 0xb2, 123, 0 }, { -1, 0x85, 70, 0 } }));

    port.sent.clear();
    port.releaseHeldNotes();
    EXPECT_TRUE (port.sent.empty());
}

TEST (MidiOutputPort, AnInputDeviceChangeEndsTheThruNotesInTheNextBlock)
{
    PadsFixture f;
    RecordingOutputPort port { f.pads };
    port.prepare (26040.0, 512);
    tulo::MidiRouter router;
    router.setThruSink (&port);

    port.beginBlock (64);
    port.handleThru (3, 0x90, 60, 100);
    port.handleThru (4, 0x91, 61, 100);
    port.handleThru (5, 0x91, 61, 0); // ended by the source already
    port.sent.clear();

    // The slot change only asks for the reset; the port carries it out at the next beginBlock.
    // Note 61 already ended with its velocity-0 note-on, so note 60 is the one left to end.
    router.handleSlotChanged (1);
    port.beginBlock (64);
    EXPECT_EQ (port.sent, (std::vector<M> { { 0, 0x80, 60, 0, true } }));

    port.sent.clear();
    port.beginBlock (64);
    EXPECT_TRUE (port.sent.empty());
    router.setThruSink (nullptr);
}

TEST (MidiOutputPort, ThruNoteOffsRefusedInAResetAreRetriedInTheNextBlock)
{
    PadsFixture f;
    RecordingOutputPort port { f.pads };
    port.prepare (26040.0, 512);
    port.beginBlock (64);
    port.handleThru (0, 0x90, 60, 100);
    port.handleThru (0, 0x90, 62, 100);
    port.sent.clear();

    // The recorder compares room with the length of its list, which was just cleared, so exactly
    // one of the two note-offs gets through.
    port.room = 1;
    port.requestThruReset();
    port.beginBlock (64);
    EXPECT_EQ (port.sent, (std::vector<M> { { 0, 0x80, 60, 0, true } }));

    // The list is not cleared here: it shows that note 60, already ended, is not sent again and
    // that just the refused note 62 follows.
    port.room = 1 << 30;
    port.beginBlock (64);
    EXPECT_EQ (port.sent, (std::vector<M> { { 0, 0x80, 60, 0, true }, { 0, 0x80, 62, 0, true } }));
}

// Text that names no mapping falls back to absolute.
TEST (MidiOutputPort, PadNoteMappingReadsItsSettingText)
{
    EXPECT_EQ (tulo::MidiOutputPort::padNoteMappingFromText ("bankRelative"), tulo::PadNoteMapping::bankRelative);
    EXPECT_EQ (tulo::MidiOutputPort::padNoteMappingFromText ("absolute"), tulo::PadNoteMapping::absolute);
    EXPECT_EQ (tulo::MidiOutputPort::padNoteMappingFromText ("whatever"), tulo::PadNoteMapping::absolute);
}
} // namespace
