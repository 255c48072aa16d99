/*
 * Checks the lookup that turns a control's id and the machine's state into a help title and text.
 * An id first splits into a base name and an optional number, the base finds its entries in the
 * registry, the state picks one of them, and the number fills its placeholders. The tests take
 * these stages one at a time, then sweep the states for gaps and pin many titles and texts word
 * for word. The last two hold the place of some ids in their tables and the agreement of two sets
 * of function names.
 */
#include "ui/face/HelpTextCatalogue.h"

#include "ui/face/help/HelpTopicIds.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace tulo::help;

// The arguments are positional, so a test that needs a late one spells out those before it: view 6
// is context (0, 2, 0, 0, false, false, 6). Menu and mode have no default, which keeps the screen
// visible in the call. Going by the titles expected below, menus 1 to 4 are Setup, Disk, MIDI and
// Sample, and 0 is none open.
HelpContext context (int openMenu, int performanceMode, int songMode = 0, int multiMode = 0, bool songEditOpen = false,
                     bool recording = false, int activeView = 0)
{
    HelpContext c;
    c.openMenu = openMenu;
    c.performanceMode = performanceMode;
    c.songMode = songMode;
    c.multiMode = multiMode;
    c.songEditOpen = songEditOpen;
    c.recording = recording;
    c.activeView = activeView;
    return c;
}

struct Topic
{
    juce::String title, text;
};

// Looks an id up for tests that expect it to exist. A miss records a failure naming the id and
// yields two empty strings, so the caller's comparisons go on without touching an empty optional.
Topic topic (const juce::String& id, const HelpContext& c)
{
    const auto found = lookupHelpText (id, c);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
    // only in functions returning void.
    EXPECT_TRUE (found.has_value()) << id;
    return found ? Topic { found->first, found->second } : Topic {};
}

TEST (HelpTextCatalogue, aDefaultContextIsTheHomeScreenInMix)
{
    // Tests that pass {} as the context rest on these values. Mode 2 is the one default that is
    // not zero, so {} means context (0, 2) and not context (0, 0).
    const HelpContext c;
    EXPECT_EQ (c.openMenu, 0);
    EXPECT_EQ (c.performanceMode, 2);
    EXPECT_EQ (c.songMode, 0);
    EXPECT_EQ (c.multiMode, 0);
    EXPECT_EQ (c.activeView, 0);
    EXPECT_FALSE (c.songEditOpen);
    EXPECT_FALSE (c.recording);
}

TEST (HelpTextCatalogue, registryHoldsEveryIdInTableOrder)
{
    // The expected order is the seven id lists joined end to end. Moving a table in the registry,
    // or a topic within its table, breaks the comparison even when the set of ids stays the same.
    std::vector<juce::String> expected;
    for (const auto& list : { std::vector<const char*> (tulo::test::headerTopicsIds.begin(), tulo::test::headerTopicsIds.end()),
                              std::vector<const char*> (tulo::test::faceTopicsIds.begin(), tulo::test::faceTopicsIds.end()),
                              std::vector<const char*> (tulo::test::waveformTopicsIds.begin(), tulo::test::waveformTopicsIds.end()),
                              std::vector<const char*> (tulo::test::sequenceEditorTopicsIds.begin(), tulo::test::sequenceEditorTopicsIds.end()),
                              std::vector<const char*> (tulo::test::mixerTurntableTopicsIds.begin(), tulo::test::mixerTurntableTopicsIds.end()),
                              std::vector<const char*> (tulo::test::effectsTopicsIds.begin(), tulo::test::effectsTopicsIds.end()),
                              std::vector<const char*> (tulo::test::libraryAndSettingsTopicsIds.begin(),
                                                        tulo::test::libraryAndSettingsTopicsIds.end()) })
        for (const auto* id : list)
            expected.emplace_back (id);

    const auto& registry = topicRegistry();
    EXPECT_EQ (registry.idsInOrder, expected);
    // An id whose help depends on the state owns several entries, so 902 entries over 650 ids
    // leaves 252 beyond the first of each. Adding or removing a topic must change these totals
    // too; a new condition on an existing id changes only the second.
    EXPECT_EQ (registry.byId.size(), 650u);
    size_t entries = 0;
    for (const auto& [id, list] : registry.byId)
        entries += list.size();
    EXPECT_EQ (entries, 902u);
    // Compares addresses, not contents: a second call must return the same object, so a reference
    // kept from one call still speaks for the next.
    EXPECT_EQ (&topicRegistry(), &registry);
}

TEST (HelpTextCatalogue, numberedIdsSplitByTheirRules)
{
    // button-numpad-7 stays whole although button-numpad-5 splits, so 7 can carry help of its own,
    // such as No on the sampling screen. label-setup-3 shows that a trailing number alone is not
    // enough to split an id.
    struct Case
    {
        const char* id;
        const char* base;
        int index;
    };
    // An index of -1 means no number was split off. For pads the index is the first number plus
    // one and the second has no part in it: pad_0_3 gives 1 and pad_3_0 gives 4. A # cuts off its
    // suffix even when that is no number, so macros.slot#ab keeps its base with -1, while the x of
    // fader-x stays in the id. With nothing before the mark, as in #12 and -12, the id is left
    // whole.
    for (const auto& c : { Case { "button-numpad-7", "button-numpad-7", -1 }, Case { "button-numpad-5", "button-numpad", 5 },
                           Case { "pad_0_3", "pad", 1 }, Case { "pad_3_0", "pad", 4 }, Case { "pad_x_3", "pad_x_3", -1 },
                           Case { "pad_3", "pad_3", -1 }, Case { "pad_1_2_3", "pad_1_2_3", -1 }, Case { "macros.slot#12", "macros.slot", 12 },
                           Case { "macros.slot#ab", "macros.slot", -1 }, Case { "#12", "#12", -1 }, Case { "-12", "-12", -1 },
                           Case { "fader-x", "fader-x", -1 }, Case { "label-setup-3", "label-setup-3", -1 }, Case { "plain", "plain", -1 } })
    {
        EXPECT_EQ (normaliseHelpKey (c.id), (std::pair<juce::String, int> { c.base, c.index })) << c.id;
    }
}

TEST (HelpTextCatalogue, conditionsChooseTheEntryForTheState)
{
    // Same mode, different open menu: under menu 1 the button explains how to go on inside Setup,
    // under menu 2 it falls to the general text for opening it.
    EXPECT_TRUE (topic ("button-setup", context (1, 2)).text.startsWith ("Setup is open (LED lit)."));
    EXPECT_TRUE (topic ("button-setup", context (2, 2)).text.startsWith ("Opens the Setup menu"));

    const auto multiTune = topic ("fader-3", context (0, 1, 0, 2));
    const auto plainTune = topic ("fader-3", context (0, 1, 0, 0));
    EXPECT_EQ (multiTune.title, "Fader 3: tune");
    EXPECT_EQ (plainTune.title, "Fader 3: tune");
    EXPECT_TRUE (multiTune.text.contains ("this Multi-Mode bank"));
    EXPECT_TRUE (plainTune.text.contains ("the current bank"));

    // A control without a job on the current screen still gets an entry that says so, rather than
    // no answer.
    const auto unusedFader = topic ("fader-7", context (0, 4));
    EXPECT_EQ (unusedFader.title, "Fader 7");
    EXPECT_TRUE (unusedFader.text.contains ("not used on the Truncate screen"));

    // Sampling stands first for 7, Song Edit first for 9.
    const auto samplingInSongEdit = context (0, 10, 0, 0, true);
    // Mode 10 and an open Song Edit both hold here, so two entries fit and their order decides.
    // Reordering the entries of one id can therefore change its answer without any condition
    // changing.
    EXPECT_TRUE (topic ("button-numpad-7", samplingInSongEdit).text.startsWith ("On the sampling screen 7 means No"));
    EXPECT_TRUE (topic ("button-numpad-9", samplingInSongEdit).text.contains ("In Song Edit"));

    // Song mode outranks recording for this button: the second call sets both and gets the Song
    // text, not the one about stopping a take.
    EXPECT_TRUE (topic ("button-rec-edit", context (0, 2, 1, 0, true)).text.startsWith ("Closes Song Edit"));
    EXPECT_TRUE (topic ("button-rec-edit", context (0, 2, 1, 0, false, true)).text.startsWith ("In Song mode this button never records"));

    // These modes have no display text of their own, so songMode alone decides between the general
    // text and the Song home screen. A mode that gains its own display entry has to leave this
    // list.
    for (const int mode : { 5, 11, 12, 13, 14, 15 })
    {
        EXPECT_TRUE (topic ("lcd-display", context (0, mode, 0)).text.startsWith ("The machine's display.")) << mode;
        EXPECT_TRUE (topic ("lcd-display", context (0, mode, 1)).text.startsWith ("Song home screen")) << mode;
    }
    // Mode 1 alone would give LCD: Tune; the open Song Edit wins over it and over the Song home
    // screen.
    EXPECT_EQ (topic ("lcd-display", context (0, 1, 1, 0, true)).title, "LCD: Song Edit");

    EXPECT_EQ (topic ("view.close", context (0, 2, 0, 0, false, false, 0)).text, "Closes this panel and returns to the machine.");
    EXPECT_EQ (topic ("view.close", context (0, 2, 0, 0, false, false, 6)).text, "Closes this view and returns to the machine. Esc does the same.");
}

TEST (HelpTextCatalogue, numbersFillTheirPlaceholders)
{
    // The 5 is cut from the id, the entry is found under button-numpad, and the number then goes
    // into both title and text. The check for {n} catches a placeholder left unfilled further on
    // in the text.
    const auto home = topic ("button-numpad-5", context (0, 0));
    EXPECT_EQ (home.title, "Numpad 5");
    EXPECT_TRUE (home.text.startsWith ("Types 5."));
    EXPECT_FALSE (home.text.contains ("{n}"));

    const auto disk = topic ("button-numpad-5", context (2, 0));
    EXPECT_EQ (disk.title, "Numpad 5");
    EXPECT_TRUE (disk.text.contains ("Disk menu"));
    EXPECT_TRUE (disk.text.contains ("5"));

    // Without a number the title must close up to Group, with neither a placeholder nor a trailing
    // blank left over.
    EXPECT_EQ (topic ("mixer.group.number", {}).title, "Group");
    EXPECT_EQ (topic ("mixer.group.number#4", {}).title, "Group 4");
    // pad_1_2 has index 1 + 1 = 2, and multiMode 3 selects the Multi-Chop text. The same number
    // appears twice, as the pad and as the slice.
    EXPECT_EQ (topic ("pad_1_2", context (0, 2, 0, 3)).text,
               "This bank is in Multi-Chop: pad 2 plays slice 2 of 8 of the source sound. Move the slices in Truncate (Setup 19) or the Waveform Editor.");
    EXPECT_EQ (topic ("macros.slot#12", {}).title, "Macro 12");
    EXPECT_EQ (topic ("button-numpad", {}).title, "Numpad");
}

TEST (HelpTextCatalogue, unknownIdsGiveNothing)
{
    // Malformed pad ids stay whole, so they are looked up under their full name and miss. A
    // familiar prefix does not help either: effect.param.nonsense finds nothing although
    // effect.param.threshold exists.
    for (const char* id : { "", "nothing-here", "pad_x_3", "pad_3", "effect.param.nonsense", "button-nothing-4" })
        EXPECT_FALSE (lookupHelpText (id, {}).has_value()) << id;

    // hasHelpText takes no context, so an id counts as known whatever state the machine is in.
    // button-numpad-5 and macros.slot#3 are found through their bases.
    EXPECT_TRUE (hasHelpText ("effect.param.threshold"));
    EXPECT_FALSE (hasHelpText ("effect.param.nonsense"));
    EXPECT_TRUE (hasHelpText ("button-numpad-5"));
    EXPECT_TRUE (hasHelpText ("macros.slot#3"));
    EXPECT_FALSE (hasHelpText (""));
}

// Every id explains itself in every state the face can be in.
TEST (HelpTextCatalogue, everyIdHasATitleAndTextInEveryContext)
{
    // Holds 5 menus x 16 modes x 2 x 4 x 3 views x 2 x 2 = 7680 contexts. Unlikely mixtures, such
    // as recording with a menu and Song Edit both open, are kept in because the lookup must answer
    // for them too.
    std::vector<HelpContext> sweep;
    for (int menu = 0; menu <= 4; ++menu)
        for (int mode = 0; mode <= 15; ++mode)
            for (int song = 0; song <= 1; ++song)
                for (int multi = 0; multi <= 3; ++multi)
                    for (const int view : { 0, 1, 13 })
                        for (const bool edit : { false, true })
                            for (const bool recording : { false, true })
                                sweep.push_back (context (menu, mode, song, multi, edit, recording, view));

    for (const auto& [id, entries] : topicRegistry().byId)
    {
        // One-entry ids read the same in every state; a few contexts show it.
        const auto step = entries.size() > 1 ? size_t { 1 } : sweep.size() / 7;
        // Ids with several entries are tried in all 7680 contexts. For the others the step is 7680
        // / 7 = 1097, which visits indexes 0, 1097 and so on up to 7679: eight contexts. A sweep
        // of fewer than 7 would make that step 0 and the loop endless.
        for (size_t i = 0; i < sweep.size(); i += step)
        {
            const auto found = lookupHelpText (id, sweep[i]);
            // ASSERT stops at the first gap, so one missing fallback entry does not print
            // thousands of failures.
            ASSERT_TRUE (found.has_value()) << id;
            ASSERT_TRUE (found->first.isNotEmpty() && found->second.isNotEmpty()) << id;
            // A base such as pad is looked up here without a number, so this also shows that a
            // placeholder with nothing to fill it is taken out.
            ASSERT_FALSE (found->first.contains ("{n}") || found->second.contains ("{n}")) << id;
        }
    }
    for (const auto& c : sweep)
        ASSERT_TRUE (lookupHelpText ("pad_2_7", c).has_value());
}

TEST (HelpTextCatalogue, quotedEntriesReadAsWritten)
{
    struct Case
    {
        const char* id;
        HelpContext context;
        const char* title;
        const char* text;
    };
    // Rows that share an id walk through its conditions: button-tempo gives four texts, for Song
    // Edit open, mode 10, a menu open and none of these. The pad_2_0 rows have index 2 + 1 = 3,
    // and their multiMode values 1, 2 and 3 stand for Multi-Pitch, Multi-Level and Multi-Chop.
    // Texts are compared in full, so a rewording of one of them in the catalogue must be made here
    // too.
    const Case cases[] {
        { "helpButton", {}, "Help", "Turns these help bubbles on and off. While it is lit, point at a control to read what it does on the current screen. Esc also turns it off." },
        { "undoButton", {}, "Undo", "Takes back your last change, one step at a time: a recorded note, a fader move, an edit to a sample." },
        { "redoButton", {}, "Redo", "Puts back the change you just undid." },
        { "viewsButton", {}, "Views", "Opens the list of screens: sample editor, drum grid, song, mixer, effects, turntable and more. Help mode is switched on and off from this list too." },
        { "button-header-seg-song", {}, "Segment / Song", "Switches between Segment (one looping pattern) and Song (a chain of segments played in order). The lit lamp shows which one Run/Stop will play." },
        { "header.rem", {}, "SP-1200 memory", "In SP-1200 mode your samples must fit the original machine's small memory. This meter shows how much sampling time is used; REM is what remains." },
        { "button-setup", context (1, 2), "Setup", "Setup is open (LED lit). Type a two-digit item number, 10 to 21, or browse with the arrow buttons and press Enter. Press Setup again to go back to the home screen." },
        { "button-setup", context (0, 2), "Setup", "Opens the Setup menu: everything that shapes the selected pad's sound (filters, envelope, trimming, effects), plus Multi-Mode. Then type an item number, 10 to 21." },
        { "button-tempo", context (0, 0, 0, 0, true), "Tempo", "Leaves Song Edit and opens tempo entry. Press it once more to return to the home screen." },
        { "button-tempo", context (0, 10), "Tempo", "Leaves the sampling screen without recording. On Set Level, Set Threshold and Sample Length it cancels the change and returns to the record screen." },
        { "button-tempo", context (3, 0), "Tempo", "Tempo is the way out of anything: it closes the open menu or screen and lands on tempo entry. Press it once more and you are back on the home screen." },
        { "button-tempo", context (0, 0), "Tempo", "Opens tempo entry: type the speed in BPM (beats per minute) on the numpad, nudge it with the arrows, or tap Tap/Repeat in time. Press Tempo again to leave." },
        { "button-numpad-4", context (0, 2, 0, 0, true), "Numpad 4", "Types 4. In Song Edit, two digits put that segment on the current step of the song." },
        { "fader-1", context (0, 1, 0, 1), "Fader 1: tune", "Sets the pitch of pad 1 in this Multi-Mode bank, where all eight pads play one source sound. -16 to +16 semitones; double-click to reset." },
        { "fader-1", context (0, 1), "Fader 1: tune", "Sets the pitch of pad 1 in the current bank, -16 to +16 semitones. As on the SP-1200, a higher pitch also plays faster and shorter. Double-click to reset." },
        { "lcd-display", context (0, 1), "LCD: Tune", "Shows TUNE with eight bars, one per pad of the current bank: the pitch each fader has set." },
        { "lcd-display", context (3, 0), "LCD: MIDI menu", "Shows the MIDI menu. The last line is the item the arrows have reached; press Enter to open it." },
        { "lcd-display", context (0, 0), "LCD", "The machine's display. Home screen: the segment (pattern) Run/Stop will play and the tempo in BPM. While it plays, the bottom line fills bar by bar." },
        { "pad_2_0", context (0, 2, 0, 1), "Pad 3", "This bank is in Multi-Pitch: pad 3 plays the source sound at its own pitch, so the eight pads make a playable scale. Fine-tune each pad with the faders on Tune." },
        { "pad_2_0", context (0, 2, 0, 2), "Pad 3", "This bank is in Multi-Level: pad 3 plays the source sound at its own loudness, softest on pad 1 and full on pad 8. Adjust each pad with the faders on Mix." },
        { "pad_2_0", context (0, 2, 0, 3), "Pad 3", "This bank is in Multi-Chop: pad 3 plays slice 3 of 8 of the source sound. Move the slices in Truncate (Setup 19) or the Waveform Editor." },
        { "pad_2_0", context (0, 6), "Pad 3", "Press pad 3 to hear it and to point this Setup screen at it: the screen always edits the selected pad, the last one you pressed." },
        { "pad_2_0", context (0, 2, 0, 0, false, true), "Pad 3", "Recording: every hit on pad 3 goes into the segment, snapped to the Auto-Correct grid, and is heard from the next pass of the loop." },
        { "pad_2_0", context (0, 2), "Pad 3", "Plays its sound and becomes the selected pad, the one Setup screens edit. Drop an audio file on it to load a sound; right-click (long-press on touch) for its menu." },
        { "button-rec-edit", context (0, 2, 1, 0, true), "Rec / Edit", "Closes Song Edit and returns to the Song home screen. A Repeat or Tempo prompt left open is confirmed first." },
        { "button-rec-edit", context (0, 2, 1), "Rec / Edit", "In Song mode this button never records: it opens Song Edit, where you build the song step by step with the numpad and the Programming buttons." },
        { "button-rec-edit", context (0, 2, 0, 0, false, true), "Rec / Edit", "Recording is on. Press to stop recording; the segment keeps looping so you hear your take straight away." },
        { "button-rec-edit", context (0, 2), "Rec / Edit", "Starts recording into the segment. Stopped: the metronome counts you in first. Already playing: it drops straight into record and each pass adds notes." },
        { "view.close", context (0, 2), "Close", "Closes this panel and returns to the machine." },
        { "view.close", context (0, 2, 0, 0, false, false, 1), "Close", "Closes this view and returns to the machine. Esc does the same." },
        { "mixer.group.number#7", {}, "Group 7", "This strip is group 7, not a pad. It appears when two or more pads feed the group, and it controls them together." },
        { "launcher.library", {}, "Library", "Opens the Sample Library as a panel beside the machine: browse your sounds and drag one onto a pad." },
        { "launcher.waveform", {}, "Waveform Editor", "Opens the selected pad's sample as a waveform, ready to trim, chop into slices, loop and fine-tune." },
        { "launcher.sequencer", {}, "Sequencer", "Opens the Sequencer Grid: the current segment as a grid of steps, one row per pad, where you draw and edit hits with the mouse." },
        { "launcher.piano-roll", {}, "Piano Roll", "Opens the Piano Roll: one pad's notes laid out by pitch, for writing basslines and melodies." },
        { "launcher.song-timeline", {}, "Song Timeline", "Opens the song as blocks on a timeline, one block per step, to arrange segments into a full track with the mouse." },
        { "launcher.song-tracker", {}, "Song Tracker", "Opens the song as a table of steps: segment, repeats, tempo and Mix for each step, edited row by row." },
        { "launcher.effects", {}, "Effects", "Opens the Effects Rack: add, order and adjust effects such as reverb and delay on a pad, a group or the whole mix." },
        { "launcher.plugins", {}, "Plugins", "Opens the Plugin Browser beside the machine: your VST3 and AU plugins, to use as effects or as instruments played from a pad." },
        { "launcher.mixer", {}, "Mixer", "Opens the mixing desk: a channel strip with a level fader for every pad and group, to balance the whole beat on one screen." },
        { "launcher.turntable", {}, "Turntable", "Opens the turntable deck: play a sound like a record, change its speed and scratch it. The button stays lit while a record is spinning." },
    };
    for (const auto& c : cases)
    {
        const auto found = lookupHelpText (c.id, c.context);
        // A miss ends the test because the next lines dereference the optional; a wrong title or
        // text is recorded and the remaining rows still run.
        ASSERT_TRUE (found.has_value()) << c.id;
        EXPECT_EQ (found->first, c.title) << c.id;
        EXPECT_EQ (found->second, c.text) << c.id;
    }
}

TEST (HelpTextCatalogue, fixedTitlesOfConditionedEntries)
{
    struct Case
    {
        const char* id;
        HelpContext context;
        const char* title;
    };
    // The titles show what the mode numbers select: 4 is Truncate, 6 Envelope, 7 Filters, 10
    // sampling, 11 Quantize, 12 Seg Length and 13 Time Sig. Buttons with two names take the
    // editing one while Song Edit is open, so button-subsong-copy is Subsong there and Copy on the
    // Mix screen. Wording of the texts is left free.
    const Case cases[] {
        { "lcd-display", context (0, 2), "LCD: Mix" },
        { "lcd-display", context (0, 3), "LCD: Pan" },
        { "lcd-display", context (0, 4), "LCD: Truncate" },
        { "lcd-display", context (0, 6), "LCD: Envelope" },
        { "lcd-display", context (0, 7), "LCD: Filters" },
        { "lcd-display", context (0, 8), "LCD: effect chain" },
        { "lcd-display", context (0, 10), "LCD: sampling" },
        { "lcd-display", context (1, 0), "LCD: Setup menu" },
        { "lcd-display", context (2, 0), "LCD: Disk menu" },
        { "lcd-display", context (4, 0), "LCD: Sample menu" },
        { "lcd-display", context (0, 0, 1), "LCD" },
        { "button-trigger-metronome", context (0, 2, 0, 0, true), "Trigger" },
        { "button-trigger-metronome", context (0, 15), "Metronome: Count-In" },
        { "button-repeat-swing", context (0, 2, 0, 0, true), "Repeat" },
        { "button-repeat-swing", context (0, 2), "Swing" },
        { "button-subsong-copy", context (0, 2, 0, 0, true), "Subsong" },
        { "button-subsong-copy", context (0, 2), "Copy" },
        { "button-edit-timesig", context (0, 2, 0, 0, true), "Edit" },
        { "button-edit-timesig", context (0, 13), "Time Sig" },
        { "button-insert-seglength", context (0, 2, 0, 0, true), "Insert" },
        { "button-insert-seglength", context (0, 12), "Seg Length" },
        { "button-delete-erase", context (0, 2, 0, 0, true), "Delete" },
        { "button-delete-erase", context (0, 2, 0, 0, false, true), "Erase" },
        { "button-tempo-quantize", context (0, 2, 0, 0, true), "Tempo (step)" },
        { "button-tempo-quantize", context (0, 11), "Quantize" },
        { "button-mix-undo", context (0, 2, 0, 0, true), "Mix" },
        { "button-mix-undo", context (0, 2), "Undo" },
        { "button-mode-cycle", context (0, 1), "Mode: Tune" },
        { "button-mode-mirror", context (0, 2), "Mode: Mix" },
        { "button-mode-cycle", context (0, 3), "Mode: Pan" },
        { "button-mode-mirror", context (0, 0), "Mode button" },
        { "led-multi", context (0, 2, 0, 2), "Multi LED" },
        { "button-left", context (1, 2), "Left arrow" },
        { "button-right", context (0, 2, 1), "Right arrow" },
        { "button-enter", context (0, 4), "Enter" },
        { "button-numpad-7", context (0, 2), "7 / No" },
        { "button-numpad-9", context (0, 2), "9 / Yes" },
        { "button-numpad-0", context (0, 0), "Numpad 0" },
        { "button-song-segment", context (0, 2, 1), "Song / Segment" },
        { "button-run-stop", context (0, 2, 1), "Run / Stop" },
        { "waveform.canvas", context (0, 2, 0, 1), "Waveform" },
        { "fader-1", context (0, 4), "Fader 1: start, coarse" },
        { "fader-6", context (0, 4), "Fader 6: loop, fine" },
        { "fader-4", context (0, 6), "Fader 4: release" },
        { "fader-5", context (0, 6), "Fader 5" },
        { "fader-3", context (0, 7), "Fader 3: envelope / type" },
        { "fader-1", context (0, 10), "Fader 1: threshold / length" },
        { "fader-2", context (0, 10), "Fader 2" },
        { "fader-8", context (0, 2, 0, 1), "Fader 8: level" },
        { "fader-8", context (0, 3), "Fader 8: pan" },
        { "fader-5", context (0, 8), "Fader 5: effect setting" },
        { "fader-5", context (0, 9), "Fader 5: effect setting" },
        { "fader-5", context (0, 5), "Fader 5" },
        { "fader-5", context (0, 14), "Fader 5" },
        { "fader-5", context (0, 0), "Fader 5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (topic (c.id, c.context).title, c.title) << c.id << " mode " << c.context.performanceMode;
    // The bare title Fader 2 could also come from another screen's entry, so the text confirms the
    // choice.
    EXPECT_EQ (topic ("fader-2", context (0, 10)).text, "Fader 2 is not used on the sampling screen.");
}

TEST (HelpTextCatalogue, TheStoreAndLockedViewIdsResolveInTheirTables)
{
    const auto& ids = topicRegistry().idsInOrder;
    // A missing id gives the size of the list, one past the last index, and not an error. The
    // checks below compare neighbours, so topics added elsewhere in the tables do not disturb
    // them.
    const auto position = [&ids] (const char* id)
    { return std::find (ids.begin(), ids.end(), juce::String (id)) - ids.begin(); };
    EXPECT_EQ (position ("storeButton"), position ("helpButton") + 1);
    EXPECT_EQ (position ("launcher.store"), position ("launcher.turntable") + 1);
    EXPECT_EQ (position ("setting.hideLockedViews"), position ("setting.showShortcutHints") + 1);
    for (const auto* id : { "storeButton", "launcher.store", "setting.hideLockedViews" })
    {
        const auto text = lookupHelp (id, {});
        EXPECT_TRUE (text.found) << id;
        EXPECT_TRUE (text.title.isNotEmpty() && text.body.isNotEmpty()) << id;
        EXPECT_TRUE (hasHelpFor (id)) << id;
    }
}

TEST (HelpTextCatalogue, TheCatalogueNamesAnswerAsTheLookUp)
{
    // Ids that resolve, ids that split and ids that give nothing are mixed, because the two sets
    // of names must agree on failures as well.
    for (const auto* id : { "button-numpad#7", "button-numpad#x", "button-numpad-7", "pad_0_3", "pad_0", "macros.slot-12", "view.close",
                            "no.such.id", "" })
    {
        const auto parts = parseHelpId (id);
        EXPECT_EQ (std::pair (parts.base, parts.index), normaliseHelpKey (id)) << id;
        for (const auto& c : { context (0, 2), context (1, 2), context (0, 2, 0, 3) })
        {
            const auto help = lookupHelp (id, c);
            const auto landed = lookupHelpText (id, c);
            EXPECT_EQ (help.found, landed.has_value()) << id;
            // The optional may be dereferenced on this branch alone. On a miss the struct must
            // hold empty strings, so showing them without testing found displays nothing.
            if (landed)
            {
                EXPECT_EQ (help.title, landed->first) << id;
                EXPECT_EQ (help.body, landed->second) << id;
            }
            else
            {
                EXPECT_TRUE (help.title.isEmpty() && help.body.isEmpty()) << id;
            }
        }
        EXPECT_EQ (hasHelpFor (id), hasHelpText (id)) << id;
    }
    EXPECT_EQ (parseHelpId ("pad_0_3").base, "pad");
    EXPECT_EQ (parseHelpId ("pad_0_3").index, 1);
    EXPECT_EQ (lookupHelp ("button-numpad#x", {}).title, "Numpad");
    const HelpEntry& first = *headerTopics().begin();
    // The id is a C string: STREQ compares its characters, where EXPECT_EQ would compare pointers.
    EXPECT_STREQ (first.id, "helpButton");
}
} // namespace
