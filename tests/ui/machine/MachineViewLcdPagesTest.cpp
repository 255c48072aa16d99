/*
 * Drives the machine view's master control through its number and navigation keys, then checks the
 * text in the LCD cells along with menu state, pending prompts and undo history. The shared
 * fixture supplies both directions: openItem, type and nav send keys, while line and screen read
 * the cells back. Before the keys are pressed, a test can replace single service callbacks with
 * lambdas that write to the fixture's log or to its own locals, which shows what a page asked for.
 * Effects that arrive through the message loop are awaited with pumpUntil before the test goes on.
 * In the question pages exercised here, 9 answers yes and 7 answers no.
 */
#include "ui/machine/MachineViewTestSupport.h"
#include "ui/machine/ProjectVerbs.h"

#include "state/BankMultiMode.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlSegmentPages.h"
#include "ui/face/MasterControlTestSupport.h"
#include "ui/face/PerformanceModeManager.h"

using namespace tulo;
using namespace tulo::test;

namespace
{
/** The machine view as the product builds it, its master control driven through its keys and
    read from its LCD cells; the MIDI services are the test's own controllers. */
struct LcdPages : MachineViewFixture
{
    // The base fixture has already built the view when this body runs, so the scripted prompts can
    // be attached to it here. The returned shared state is kept so that a test can queue file
    // choices and read back which choosers were opened.
    LcdPages() { prompts = scriptPrompts (*view); }

    MasterControlComponent& master() { return *view->getMasterControl(); }
    MenuNavigationManager& menus() { return *master().getMenuNavigationManager(); }
    PerformanceModeManager& modes() { return view->getFaceplate()->getTop().getPerformanceModeManager(); }
    SequencerModel& sequencer() { return p().getSequencerModel(); }

    // Builds one row from its cells, left to right; cell takes the column first and the row
    // second. Trimming drops the padding at both ends, so centred text compares by its words, but
    // a test that cares about position has to read the cells directly.
    juce::String line (int index)
    {
        juce::String text;
        for (int column = 0; column < ::LCDDisplayComponent::columnCount; ++column)
            text += juce::String::charToString (master().getLcd().cell (column, index));
        return text.trim();
    }

    // A blank row shows up as nothing between two bars: "Normalize Sound|||Confirm? (yes/no)"
    // means text on rows 0 and 3 with rows 1 and 2 empty.
    juce::String screen() { return line (0) + "|" + line (1) + "|" + line (2) + "|" + line (3); }

    // Presses and releases each digit before the next, so { 0, 5 } arrives as 0 down, 0 up, 5
    // down, 5 up.
    void type (std::initializer_list<int> digits)
    {
        for (const auto digit : digits)
        {
            master().handleNumpadDigit (digit);
            master().handleNumpadRelease (digit);
        }
    }

    // Navigation keys are sent as single calls with no matching release, unlike the digits in
    // type.
    void nav (int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            master().handleNavKey (key);
    }

    /** The menu opened afresh and the item's number typed. */
    void openItem (MenuNavigationManager::MenuId menu, std::initializer_list<int> digits)
    {
        // An open menu is closed first so that the digits start from the menu's top level. Without
        // this, a second openItem in the same test would type into whatever the first one left
        // behind.
        if (menus().getCurrentMenuId() != MenuNavigationManager::none)
            menus().closeMenu();
        menus().openMenu (menu);
        type (digits);
    }

    /** The test's controllers stand in for the MIDI settings; each mapping verb is logged. */
    void fakeDevices (juce::StringArray names, juce::String saveMessage = "Saved Kit")
    {
        // The inner lambda holds its own copy of the names, since it is called long after this
        // function's parameter is gone.
        tulo::test::changeServices (master(), &tulo::MasterControlServices::midi, [&] (auto& services)
                                    { services.midiInputNames = [names]
                                      { return names; }; });
        // The log goes to the fixture through this, and the save message is copied into the
        // lambda. Choosing load for "Kit" logs "3:Kit" and returns "Done: Kit"; choosing save logs
        // "2:Kit" and returns the save message as given, whatever the device is called.
        tulo::test::changeServices (master(), &tulo::MasterControlServices::midi, [&] (auto& services)
                                    { services.runMidiMappingItem = [this, saveMessage] (int item, const juce::String& device)
                                      {
                                          verbs.add (juce::String (item) + ":" + device);
                                          return item == 2 ? saveMessage : "Done: " + device;
                                      }; });
        tulo::test::changeServices (master(), &tulo::MasterControlServices::midi, [&] (auto& services)
                                    { services.exportMidiMapping = [this] (const juce::String& device)
                                      { verbs.add ("export:" + device); }; });
        tulo::test::changeServices (master(), &tulo::MasterControlServices::midi, [&] (auto& services)
                                    { services.importMidiMapping = [this] (const juce::String& device)
                                      { verbs.add ("import:" + device); }; });
    }

    // Writes events straight into the segment, at ticks 0, 96, 192 and so on, without going
    // through the master control. Tests that count undo steps call this before they take their
    // starting count.
    void addHits (int segment, int pad, int count)
    {
        auto& model = sequencer().getSegment (segment);
        for (int i = 0; i < count; ++i)
        {
            SequencerEvent hit;
            hit.eventPad = pad;
            hit.tick = i * 96;
            model.addEvent (hit);
        }
    }

    /** Puts the bank into a multi mode spread from the slot. */
    void enterMulti (int bank, int sourceSlot)
    {
        // Pads are numbered across banks in groups of eight: bank 1 with slot 0 is pad 8, bank 0
        // with slot 2 is pad 2. The asserts return from this helper alone, so a failure here is
        // recorded but the calling test carries on.
        auto* multi = p().getPadManager().getBankMultiMode (bank);
        ASSERT_NE (multi, nullptr);
        auto state = BankMultiMode::makeMultiLevelState (pad (bank * 8 + sourceSlot), sourceSlot);
        multi->applyState (state);
        ASSERT_NE (multi->getActiveMode(), 0);
    }

    // Shared with the prompts attached to the view: chosenFiles holds the answers still to be
    // given, choosers records the dialogs that were asked for.
    std::shared_ptr<ScriptedMachinePrompts::Shared> prompts;
    // Calls in the order they came, as "item:device", "export:device" or "import:device". The list
    // keeps growing through a test unless it is cleared, so later expectations include the earlier
    // entries.
    juce::StringArray verbs;
};
} // namespace

//==============================================================================
// MIDI pages.

TEST_F (LcdPages, MappingVerbsWithoutADeviceSayNoMidiDevice)
{
    // An empty device list is the case under test; items 2, 3 and 4 are save, load and clear.
    fakeDevices ({});
    for (const auto item : { 2, 3, 4 })
    {
        openItem (MenuNavigationManager::midi, { item });
        // The two rows are joined without a space, so a short message matches on either row as
        // long as the other is blank. A message broken between two words would lose its space and
        // fail.
        EXPECT_EQ (line (1) + line (2), "No MIDI device") << item;
        menus().closeMenu();
    }
    EXPECT_TRUE (verbs.isEmpty());
    EXPECT_FALSE (master().getPageFlags().midiMappingPageActive);
}

// Follows the save from the service's message to the export question. The question opens for
// "Saved Kit" and not for "Failed: Kit", so the returned text is what decides it.
TEST_F (LcdPages, OneDeviceSavesAtOnceAndOffersTheExportWithSavedOnLineTwo)
{
    fakeDevices ({ "Kit" });
    openItem (MenuNavigationManager::midi, { 2 });
    EXPECT_EQ (verbs.joinIntoString (","), "2:Kit") << "one device: no list";
    EXPECT_EQ (line (0), "Export to file?");
    EXPECT_EQ (line (1), "Kit");
    EXPECT_EQ (line (2), "Saved");

    type ({ 7 });
    EXPECT_EQ (line (1), "Saved Kit") << "no shows the save's own message";
    // Declining the question must not reach the export callback, so the log still holds the single
    // save.
    EXPECT_EQ (verbs.joinIntoString (","), "2:Kit");

    openItem (MenuNavigationManager::midi, { 2 });
    type ({ 9 });
    // The first entry is left from the save whose export was declined; the second save and its
    // export follow it.
    EXPECT_EQ (verbs.joinIntoString (","), "2:Kit,2:Kit,export:Kit");

    // A refused save shows its message and asks nothing.
    fakeDevices ({ "Kit" }, "Failed: Kit");
    openItem (MenuNavigationManager::midi, { 2 });
    // The device and the keys are the same as before and just the service's message differs, so no
    // question may be open now.
    EXPECT_FALSE (master().isConfirmPageOpen());
    EXPECT_EQ (line (1), "Failed: Kit");
}

// With a single device, load skips the device list but still asks for the source, while clear
// shows its list even for one entry.
TEST_F (LcdPages, LoadAsksWhereFromAndClearListsTheDeviceThenAsks)
{
    fakeDevices ({ "Kit" });
    openItem (MenuNavigationManager::midi, { 3 });
    EXPECT_TRUE (verbs.isEmpty());
    EXPECT_EQ (line (0), "Load From        1/2");
    EXPECT_EQ (line (1), ">Saved mapping");
    EXPECT_EQ (line (2), "From file...");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (0), "Load From        2/2");
    EXPECT_EQ (line (2), ">From file...");
    nav (MasterControlComponent::left);
    // Moving right and back left returns the marker to the saved mapping, so 9 runs the load verb
    // and not the import.
    type ({ 9 });
    EXPECT_EQ (verbs.joinIntoString (","), "3:Kit");
    EXPECT_EQ (line (1) + line (2), "Done: Kit");
    EXPECT_FALSE (master().getPageFlags().midiMappingPageActive);

    openItem (MenuNavigationManager::midi, { 3 });
    nav (MasterControlComponent::right);
    // Enter picks the marked row just as 9 does. The second row leads to importMidiMapping instead
    // of runMidiMappingItem, hence the "import:" entry.
    nav (MasterControlComponent::enter);
    EXPECT_EQ (verbs.joinIntoString (","), "3:Kit,import:Kit");

    // Emptied so that the checks below see what clear does and nothing from the two loads.
    verbs.clear();
    openItem (MenuNavigationManager::midi, { 4 });
    EXPECT_TRUE (verbs.isEmpty()) << "clear always lists";
    EXPECT_EQ (line (0), "Clear Mapping    1/1");
    EXPECT_EQ (line (1), ">Kit");
    // The first 9 picks the device and opens the question; the second 9 answers it. The verb is
    // logged after the second.
    type ({ 9 });
    EXPECT_EQ (line (0), "Clear mapping?");
    EXPECT_EQ (line (1), "Kit");
    type ({ 9 });
    EXPECT_EQ (verbs.joinIntoString (","), "4:Kit");
}

// Three rows show devices below the title, so a fourth device makes the list scroll.
TEST_F (LcdPages, FourDevicesScrollTheListAndLongNamesAreCut)
{
    fakeDevices ({ "One", "Two", "Three", "A controller with a long name" });
    openItem (MenuNavigationManager::midi, { 2 });
    EXPECT_TRUE (verbs.isEmpty()) << "several devices: the list";
    EXPECT_EQ (line (0), "Save Mapping     1/4");
    // Three steps from the first entry mark the fourth. The rows then hold entries two to four,
    // which puts "Two" on row 1 and the marked device on row 3.
    nav (MasterControlComponent::right, 3);
    EXPECT_EQ (line (0), "Save Mapping     4/4");
    EXPECT_EQ (line (1), "Two");
    EXPECT_EQ (line (3), ">A controller with~");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (0), "Save Mapping     4/4") << "the last stays";
    type ({ 9 });
    // The cut applies to the display alone. The row shows the marker, 17 characters of the name
    // and "~", but the service receives the full name.
    EXPECT_EQ (verbs.joinIntoString (","), "2:A controller with a long name");
    // The fake save answers "Saved Kit" for this device too, so the export question is open and 7
    // declines it.
    type ({ 7 });
    type ({ 0 });
    EXPECT_FALSE (master().getPageFlags().midiMappingPageActive);
}

// Covers both hosts of the same page: as a plug-in the source is fixed, and once standalone it can
// be stepped. Angle brackets surround a value that can be changed, which is why "Host" has none.
TEST_F (LcdPages, ThePlugInsSyncSourceIsTheHostAndSendClockToggles)
{
    ASSERT_FALSE (master().isStandalone());
    // Remembered before any key is pressed, so that the check after left and right compares the
    // setting itself and not just its text.
    const auto source = master().getServices().midi.clockSyncSource();
    openItem (MenuNavigationManager::midi, { 5 });
    EXPECT_EQ (line (0), "MIDI Sync");
    EXPECT_EQ (line (1), ">Source: Host");
    EXPECT_EQ (line (2), "Send Clk: <Off>");
    EXPECT_EQ (line (3), "Tempo=Exit");
    nav (MasterControlComponent::left);
    nav (MasterControlComponent::right);
    EXPECT_EQ (master().getServices().midi.clockSyncSource(), source) << "the host's clock cannot be changed";
    EXPECT_EQ (line (1), ">Source: Host");

    // Enter moves the marker to the next row; left and right then act on Send Clk instead of the
    // source.
    nav (MasterControlComponent::enter);
    EXPECT_EQ (line (1), "Source: Host");
    EXPECT_EQ (line (2), ">Send Clk: <Off>");
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (2), ">Send Clk: <On>");
    EXPECT_TRUE (master().getServices().midi.clockSendEnabled());
    nav (MasterControlComponent::tempo);
    EXPECT_FALSE (master().getPageFlags().midiSyncPageActive);
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);

    // The page reads the standalone state when it is opened again, so the flag is set before
    // openItem.
    master().setStandalone (true);
    openItem (MenuNavigationManager::midi, { 5 });
    EXPECT_EQ (line (1), ">Source: <Internal>");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (1), ">Source: <External>");
    EXPECT_TRUE (master().isExternalMidiSync());
}

//==============================================================================
// Machine mode pages.

TEST_F (LcdPages, TheSp1200ModePageStepsRoundTheThreeModes)
{
    // Stands in for the stored setting. The getter and the request below share it, so the page
    // reads back its own request after a step. The value 2 displays as REISSUE and 1 as ORIGINAL.
    int mode = 2;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::mode, [&] (auto& services)
                                { services.sp1200ModeSetting = [&mode]
                                  { return mode; }; });
    tulo::test::changeServices (master(), &tulo::MasterControlServices::mode, [&] (auto& services)
                                { services.requestSp1200Mode = [&mode] (int wanted)
                                  { mode = wanted; }; });
    openItem (MenuNavigationManager::setup, { 2, 1 });
    EXPECT_EQ (line (0), "SP-1200 Mode");
    EXPECT_EQ (line (1), "SP1200 MODE:REISSUE");
    // Right from REISSUE gives OFF, and left from OFF gives REISSUE again, so the choice wraps in
    // both directions instead of stopping at an end.
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (1), "SP1200 MODE:OFF");
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (1), "SP1200 MODE:REISSUE");
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (1), "SP1200 MODE:ORIGINAL");
    // 9 confirms on other pages, so it is the digit most likely to have an effect here; the mode
    // must stay at ORIGINAL, 1.
    type ({ 9, 5 });
    EXPECT_EQ (mode, 1) << "digits do nothing";
    nav (MasterControlComponent::tempo);
    EXPECT_FALSE (master().getPageFlags().sp1200ModePageActive);
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);
}

// Opens the same prompt twice, first with nothing stored for the slot and then with a stored
// state, to show how the list of choices shifts by one.
TEST_F (LcdPages, MultiPitchOffersRestoreEditsFirstWhenTheSlotHasThem)
{
    openItem (MenuNavigationManager::setup, { 1, 1 });
    EXPECT_EQ (line (0), "Multi-Pitch");
    EXPECT_EQ (line (1), "A1");
    EXPECT_EQ (line (2), "< SP1200 Default >") << "nothing to restore";
    type ({ 7 });
    EXPECT_FALSE (master().getPendingPrompts().multiModePending);
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::setup) << "no leaves the menu open";

    auto* multi = p().getPadManager().getBankMultiMode (0);
    // The state goes into the cache without being applied, so the bank is not in a multi mode and
    // the prompt can still open, now with edits to restore.
    multi->storeInCache (BankMultiMode::makeMultiPitchState (pad (0), 0, 1));
    ASSERT_TRUE (master().hasRestorableEdits());
    openItem (MenuNavigationManager::setup, { 1, 1 });
    EXPECT_EQ (line (2), "< Restore Edits >");
    EXPECT_EQ (line (3), "Confirm? (y/n)");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (2), "< SP1200 Default >");
    // Far more presses than there are choices, in both directions: the list must stop at its ends,
    // unlike the wrapping SP-1200 page.
    nav (MasterControlComponent::right, 20);
    EXPECT_EQ (line (2), "< Whole Tone >") << "the last choice stops";
    nav (MasterControlComponent::left, 30);
    EXPECT_EQ (line (2), "< Restore Edits >");
}

// Bank B is put into a multi mode from its first pad, then a second multi mode is requested for
// it. The refusal replaces the prompt, so nothing may be left pending and the menu highlight must
// be off.
TEST_F (LcdPages, AMultiModeOnABankAlreadyInOneIsRefusedForTwoSeconds)
{
    loadFlatSample (8);
    enterMulti (1, 0);
    // Pad 8 is the first pad of bank B, so selecting it makes bank B the one the menu item acts
    // on.
    p().getPadManager().selectPad (8);
    openItem (MenuNavigationManager::setup, { 1, 2 });
    EXPECT_EQ (screen(), "Bank B Has|Multi-Mode Enabled||Exit Multi First!");
    ASSERT_NE (master().getTransientTimer(), nullptr);
    // The timer's interval is checked in milliseconds instead of waiting out the two seconds.
    EXPECT_EQ (master().getTransientTimer()->getTimerInterval(), 2000);
    EXPECT_FALSE (master().getPendingPrompts().multiModePending);
    EXPECT_FALSE (menus().isHighlightActive());

    // Exit Multi asks there; on a bank without a multi mode it does nothing.
    openItem (MenuNavigationManager::setup, { 1, 3 });
    EXPECT_EQ (line (0), "Exit Multi-Mode");
    type ({ 7 });
    // Pad 0 lies in bank A, which has no multi mode in this test.
    p().getPadManager().selectPad (0);
    openItem (MenuNavigationManager::setup, { 1, 3 });
    EXPECT_FALSE (master().getPendingPrompts().multiModePending);
}

TEST_F (LcdPages, MultiChopOnAnEmptyPadNamesItAndLeavesTheMenuOpen)
{
    // Index 2 is displayed as A3, since pad names count from 1. No sample is loaded there, and the
    // refusal comes after the answer 9, not when the page opens.
    p().getPadManager().selectPad (2);
    openItem (MenuNavigationManager::setup, { 1, 0 });
    EXPECT_EQ (line (0), "Multi-Chop");
    EXPECT_EQ (line (3), "< Confirm? (y/n) >");
    type ({ 9 });
    EXPECT_EQ (line (1) + line (2), "No sample on Pad A3");
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::setup);
    EXPECT_FALSE (menus().isHighlightActive());
}

//==============================================================================
// Pad context actions.

TEST_F (LcdPages, MuteAndSoloAreUndoableStepsThatRecount)
{
    int recounts = 0;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::mix, [&] (auto& services)
                                { services.recountMuteSolo = [&recounts]
                                  { ++recounts; }; });
    // Taken before the two ignored calls, which use the nearest values outside the range on each
    // side, 32 and -1.
    const auto steps = undoSteps();
    master().toggleMute (32);
    master().toggleSolo (-1);
    EXPECT_FALSE (master().isPadMuted (32));
    EXPECT_EQ (undoSteps(), steps) << "a pad outside 0..31 is ignored";

    // Set directly on the sequencer, which does not call the recount service. The count of 1 below
    // therefore belongs to the toggle alone.
    sequencer().setPadMuted (3, true);
    master().toggleMute (3);
    EXPECT_FALSE (sequencer().isPadMuted (3));
    EXPECT_EQ (undoLabel(), "Unmute Pad");
    EXPECT_EQ (recounts, 1);
    // Undo has to recount as well as restore the flag, so the counter goes from 1 to 2.
    ASSERT_TRUE (history().undo());
    EXPECT_TRUE (sequencer().isPadMuted (3));
    EXPECT_EQ (recounts, 2);

    master().toggleSolo (4);
    EXPECT_EQ (undoLabel(), "Solo Pad");
    EXPECT_TRUE (master().isPadSoloed (4));
}

// Reverse acts without a question and a second call takes it back, whereas deleting an empty pad
// returns false and leaves the screen as it was.
TEST_F (LcdPages, ReverseTogglesAtOnceAndAnEmptyPadCannotBeDeleted)
{
    master().reverseSound (0);
    EXPECT_EQ (line (1) + line (2), "Reversed Pad A1");
    master().reverseSound (0);
    EXPECT_EQ (line (1) + line (2), "Pad A1 Restored");

    // The message from the reverse is ended first, so the two screen readings compare the page
    // beneath it and not a temporary text.
    master().endTransientMessage();
    const auto before = screen();
    EXPECT_FALSE (master().deleteSound (5));
    EXPECT_EQ (screen(), before);
    EXPECT_FALSE (master().getPendingPrompts().deletePadPending);
}

// Runs normalize, resample and delete in turn. Each has to be answered or declined before the next
// is opened, since the pages share the LCD.
TEST_F (LcdPages, ThePadPagesAskOnTheirOwnLinesAndAnswerOnlyNineAndSeven)
{
    master().normalizeSound (0);
    EXPECT_EQ (screen(), "Normalize Sound|||Confirm? (yes/no)");
    loadFlatSample (1);
    // Pad 1 has a sample of its own, so the request is not turned down for want of one; it is the
    // open page for pad 0 that keeps its place.
    master().normalizeSound (1);
    EXPECT_EQ (master().getPendingPrompts().normalizePad, 0) << "a second request does not move the page";
    type ({ 5 });
    EXPECT_TRUE (master().getPendingPrompts().normalizePending);
    type ({ 7 });
    EXPECT_FALSE (master().getPendingPrompts().normalizePending);

    std::vector<int> resampled;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::pad, [&] (auto& services)
                                { services.requestResample = [&resampled] (int pad)
                                  { resampled.push_back (pad); }; });
    master().resamplePad (0);
    EXPECT_EQ (line (0), "Resample Pad A1");
    nav (MasterControlComponent::enter);
    // The braces make a vector with one element, pad 0, so this also checks that the request was
    // sent exactly once.
    EXPECT_EQ (resampled, std::vector<int> { 0 });

    ASSERT_TRUE (master().deleteSound (0));
    EXPECT_EQ (screen(), "Delete Pad A1?|Are you sure? (y/n)||<  20  >");
    EXPECT_FALSE (master().deleteSound (0)) << "one Delete page at a time";
    type ({ 9 });
    // The sample is awaited through the message pump, not checked straight after the key.
    EXPECT_TRUE (pumpUntil ([this]
                            { return pad (0).getSampleId().isEmpty(); }));
    EXPECT_FALSE (master().getPendingPrompts().deletePadPending);
}

// Loads three files into pad A1: a good one directly, then a file that is not audio and a
// shortened one through the scripted chooser.
TEST_F (LcdPages, AFileLoadReportsThePadOrWhyItFailed)
{
    // createTempFile just picks an unused name, so the folder still has to be created.
    const auto folder = juce::File::createTempFile ("pads");
    ASSERT_TRUE (folder.createDirectory());
    const auto wav = folder.getChildFile ("hit.wav");
    {
        // The block ends the writer's life before the load. Its destructor finishes the header and
        // closes the stream it owns, without which the file could be read incomplete.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // A tenth of a second: 4410 mono samples at 44100 Hz, which is 8820 bytes of 16-bit audio.
        juce::AudioBuffer<float> tone (1, 4410);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    const auto bad = folder.getChildFile ("bad.wav");
    // The name ends in .wav but the content is plain text, so the failure comes from reading it
    // and not from its extension.
    ASSERT_TRUE (bad.replaceWithText ("not audio"));

    const auto steps = undoSteps();
    master().dispatchSampleFromFileLoad (wav, 0);
    EXPECT_TRUE (pumpUntil ([this]
                            { return line (1) + line (2) == "Loaded to pad A1"; }))
        << screen();
    EXPECT_EQ (undoSteps(), steps + 1);

    // The menus' command goes through the scripted chooser, which starts in the Music folder.
    prompts->chosenFiles.push_back (bad);
    view->getProjectVerbs().launchSampleFromFilePicker();
    ASSERT_EQ (prompts->choosers.size(), 1u);
    EXPECT_EQ (prompts->choosers[0].title, "Load sample to pad A1");
    EXPECT_TRUE (pumpUntil ([this]
                            { return screen().contains ("Load failed:"); }))
        << screen();
    // The failure names the file, not the folders it lies in.
    const auto shownAs = [] (const juce::String& message)
    {
        // Breaks the expected message the way the LCD does, then trims and joins the rows as
        // screen does. The result can match only if messageLines yields four entries, blank ones
        // included, because screen puts bars between four rows.
        auto lines = MasterControlScreen::messageLines (message);
        for (auto& text : lines)
            text = text.trim();
        return lines.joinIntoString ("|");
    };
    EXPECT_EQ (screen(), shownAs ("Load failed: Could not read audio file: bad.wav (Format not recognised.)"));

    // A copy cut short loads what it holds, and the LCD says so.
    const auto cut = folder.getChildFile ("cut.wav");
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (wav.loadFileAsData (bytes));
        // The header still announces 8820 bytes of audio while the whole file is now 3000 bytes
        // long.
        bytes.setSize (3000);
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    prompts->chosenFiles.push_back (cut);
    view->getProjectVerbs().launchSampleFromFilePicker();
    const auto expected = shownAs ("Loaded to pad A1. cut.wav is shorter than its header says");
    EXPECT_TRUE (pumpUntil ([&]
                            { return screen() == expected; }))
        << screen();
    folder.deleteRecursively();
}

//==============================================================================
// Segment pages.

TEST_F (LcdPages, CopyingAnEmptySegmentSaysSoForItsTimeThenStartsOver)
{
    // Two digits complete a segment number, so { 0, 5 } is judged as soon as the 5 is typed.
    master().openCopySegmentPage();
    EXPECT_EQ (line (0), "Copy Seg");
    EXPECT_EQ (line (3), "Enter Seg # to Copy");
    type ({ 0, 5 });
    EXPECT_EQ (line (3), "Segment 05 is empty");
    ASSERT_NE (master().getSegmentPages().getCopyPageTimer(), nullptr);
    EXPECT_EQ (master().getSegmentPages().getCopyPageTimer()->getTimerInterval(), 1500);
    type ({ 1 });
    EXPECT_EQ (line (3), "Segment 05 is empty") << "digits wait for the notice";
    // Fires the timer by hand instead of waiting 1500 ms.
    master().getSegmentPages().getCopyPageTimer()->timerCallback();
    EXPECT_EQ (line (0), "Copy Seg");
    // Also proves that the 1 typed during the notice was dropped: had it been kept, the next 1
    // would have completed segment 11.
    type ({ 1, 2 });
    EXPECT_EQ (line (3), "Segment 12 is empty");
    master().closeCopySegmentPage();
    EXPECT_FALSE (master().isCopyPageOpen());
}

TEST_F (LcdPages, ASelfAppendPastNinetyNineBarsIsRefusedAndOneWithinIsOneStep)
{
    // The two sides of the limit: 50 + 50 is 100 bars and is refused, 49 + 49 is 98 and fits under
    // 99.
    for (const auto& [bars, refused] : { std::pair { 50, true }, std::pair { 49, false } })
    {
        SCOPED_TRACE (bars);
        auto& segment = sequencer().getSegment (5);
        segment.setLengthBars (bars);
        addHits (5, 0, 2);
        // The second round adds hits to a segment the first round has already written to, so the
        // count is read back and not assumed to be 2.
        const auto hits = segment.getNumEvents();
        const auto steps = undoSteps();
        master().openCopySegmentPage();
        // The first two digits name the source and the next two the target, here the same segment.
        type ({ 0, 5, 0, 5 });
        EXPECT_EQ (line (0), "Append Segment 05");
        EXPECT_EQ (line (1), "To Segment 05");
        type ({ 9 });
        if (refused)
        {
            // Each row is trimmed, so the space lost at the line break is put back before
            // comparing.
            EXPECT_EQ (line (1) + " " + line (2), "Segment too long (max 99 bars)") << "broken between words";
            EXPECT_EQ (segment.getLengthBars(), 50);
            EXPECT_EQ (undoSteps(), steps);
        }
        else
        {
            EXPECT_EQ (segment.getLengthBars(), 98);
            EXPECT_EQ (segment.getNumEvents(), 2 * hits);
            EXPECT_EQ (undoSteps(), steps + 1);
            EXPECT_EQ (undoLabel(), "Append Segment");
        }
        EXPECT_FALSE (master().isCopyPageOpen());
    }
}

// The digit 7 has two meanings here: while the target number is incomplete it is a digit, and once
// the question is shown it means no.
TEST_F (LcdPages, CopyingIntoAnEmptySegmentIsOneDuplicateStep)
{
    addHits (5, 1, 3);
    const auto steps = undoSteps();
    master().openCopySegmentPage();
    type ({ 0, 5, 0 });
    EXPECT_EQ (line (1), "To Segment 0");
    // Completes the target as 07 and brings up the question. The 7 that follows is the answer.
    type ({ 7 });
    EXPECT_EQ (line (0), "Copy Segment 05");
    type ({ 7 });
    EXPECT_FALSE (master().isCopyPageOpen()) << "7 closes at the question";

    master().openCopySegmentPage();
    type ({ 0, 5, 0, 7 });
    nav (MasterControlComponent::enter);
    EXPECT_EQ (sequencer().getSegment (7).getNumEvents(), 3);
    // One step in total, so the attempt that was declined above left nothing in the history.
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Duplicate Segment");
    ASSERT_TRUE (history().undo());
    EXPECT_FALSE (sequencer().segmentHasEvents (7));
}

TEST_F (LcdPages, ErasingASegmentStoresACheckpointAndIsOneStep)
{
    juce::StringArray checkpoints;
    // Replaces the checkpoint capture with a log of labels; the returned 1 reports a stored
    // checkpoint.
    master().setCheckpointCapture ([&checkpoints] (const juce::String& label)
                                   {
        checkpoints.add (label);
        return std::optional<int> (1); });
    // Hits on two pads, so that both the erase and its undo are seen to cover the whole segment:
    // four events go and four come back.
    addHits (5, 0, 2);
    addHits (5, 3, 2);
    const auto steps = undoSteps();
    master().openErasePage();
    EXPECT_EQ (screen(), "Erase||(Select Pad or|Enter Segment #)");
    type ({ 0, 5 });
    EXPECT_EQ (line (0), "Erase Segment 05");
    EXPECT_EQ (line (3), "Confirm? (yes/no)");
    type ({ 7 });
    EXPECT_EQ (line (0), "Erase") << "7 starts the choice again";
    // The 7 threw away the chosen number, so it has to be typed again before the 9 can confirm.
    type ({ 0, 5, 9 });
    // One label for two visits to the question: the declined one stored no checkpoint.
    EXPECT_EQ (checkpoints.joinIntoString (","), "Clear Segment 05");
    EXPECT_FALSE (sequencer().segmentHasEvents (5));
    EXPECT_EQ (undoSteps(), steps + 1);
    EXPECT_EQ (undoLabel(), "Clear Segment");
    EXPECT_FALSE (master().isErasePageOpen());
    ASSERT_TRUE (history().undo());
    EXPECT_EQ (sequencer().getSegment (5).getNumEvents(), 4);
}

TEST_F (LcdPages, APadOfAMultiBankErasesTheSourcePadsRow)
{
    // Bank A is spread from slot 2, so its pads all play from pad A3. Hits are placed on that
    // source pad and on pad 5 to tell the two rows apart.
    enterMulti (0, 2);
    const auto active = readActiveSegment (sequencer());
    addHits (active, 2, 2);
    addHits (active, 5, 3);
    master().openErasePage();
    // Pad 5 is chosen, yet the page names A3. After the erase the two hits of pad 2 are gone and
    // the three of pad 5 remain.
    master().selectErasePad (5);
    EXPECT_EQ (line (0), "Erase A3");
    EXPECT_EQ (line (3), "Erase A3 from Seg " + juce::String (active).paddedLeft ('0', 2));
    type ({ 9 });
    auto& segment = sequencer().getSegment (active);
    ASSERT_EQ (segment.getNumEvents(), 3);
    for (int i = 0; i < segment.getNumEvents(); ++i)
        EXPECT_EQ (segment.getEvent (i).eventPad, 5);
    EXPECT_EQ (undoLabel(), "Clear Pad Row");
}

//==============================================================================
// Sequence setting pages.

TEST_F (LcdPages, TheSettingPagesStepWithinTheirValues)
{
    // Values are set directly on the segment to give each page a known start; the pages then step
    // from there and their edits show up in the undo labels.
    auto& segment = sequencer().getSegment (readActiveSegment (sequencer()));
    segment.setTimeSignature ("9/8");
    modes().setMode (PerformanceModeManager::timeSignature);
    EXPECT_EQ (line (0), "Time-Signature");
    EXPECT_EQ (line (2), "< 9/8 >");
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (2), "< 4/4 >") << "a text off the list goes to 4/4";

    segment.setSwing (60.0);
    modes().setMode (PerformanceModeManager::swing);
    EXPECT_EQ (line (0), "Swing: 60%");
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (0), "Swing: 63%");
    // Put back to 60 so that left is measured from the same start as right was: the neighbours of
    // 60 are 58 and 63.
    segment.setSwing (60.0);
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (0), "Swing: 58%");
    // The first digit is shown while the page waits for a second. The two make 45, which is below
    // the minimum and is stored as 50.
    type ({ 4 });
    EXPECT_EQ (line (0), "Swing: 4 %");
    type ({ 5 });
    EXPECT_EQ (segment.getSwing(), 50.0) << "typed values below 50 are held to 50";
    EXPECT_EQ (undoLabel(), "Set Swing");

    segment.setQuantize (0);
    modes().setMode (PerformanceModeManager::quantize);
    const auto steps = undoSteps();
    // Quantize 0 is already the first choice, so left has nowhere to go and must not add an undo
    // step.
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (3), "<  off  >");
    EXPECT_EQ (undoSteps(), steps) << "a step that changes nothing is no edit";
    // More steps than are needed to reach the end of the list, where the page stays at HiRes.
    for (int i = 0; i < 12; ++i)
        nav (MasterControlComponent::right);
    EXPECT_EQ (line (3), "<  HiRes  >");

    // Tests both ends of the length: 99 bars does not grow, and 2 goes down to 1, which is shown
    // padded and in the singular.
    modes().setMode (PerformanceModeManager::segmentLength);
    segment.setLengthBars (99);
    nav (MasterControlComponent::right);
    EXPECT_EQ (segment.getLengthBars(), 99);
    segment.setLengthBars (2);
    nav (MasterControlComponent::left);
    EXPECT_EQ (line (3), "< 01 bar >");
    EXPECT_EQ (undoLabel(), "Set Segment Length");
}

TEST_F (LcdPages, TheCountInStepsFromTheNearestOptionWithoutAnUndoStep)
{
    // A value between whole bars; one step right gives 1, and five more end at 4 and stay there.
    // The count-in changes the sequencer, yet the undo count stays the same.
    sequencer().setCountInBars (0.75);
    modes().setMode (PerformanceModeManager::countIn);
    const auto steps = undoSteps();
    nav (MasterControlComponent::right);
    EXPECT_EQ (line (3), "< 1 bar >");
    EXPECT_EQ (sequencer().getCountInBars(), 1.0);
    nav (MasterControlComponent::right, 5);
    EXPECT_EQ (line (3), "< 4 bars >");
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (LcdPages, UndoingATimeSignatureTellsTheTransportTheRestoredOne)
{
    // Records what the transport is told. The step from 4/4 reports 3/4 and the undo reports 4/4;
    // comparing the whole list also rules out extra calls.
    std::vector<std::pair<int, int>> told;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::transport, [&] (auto& services)
                                { services.setTimeSignature = [&told] (int numerator, int denominator)
                                  { told.push_back ({ numerator, denominator }); }; });
    std::vector<int> divisions;
    tulo::test::changeServices (master(), &tulo::MasterControlServices::transport, [&] (auto& services)
                                { services.setGridDivision = [&divisions] (int quantize)
                                  { divisions.push_back (quantize); }; });

    modes().setMode (PerformanceModeManager::timeSignature);
    nav (MasterControlComponent::right);
    ASSERT_TRUE (history().undo());
    const std::vector<std::pair<int, int>> expected { { 3, 4 }, { 4, 4 } };
    EXPECT_EQ (told, expected);

    modes().setMode (PerformanceModeManager::quantize);
    const auto quantize = sequencer().getSegment (readActiveSegment (sequencer())).getQuantize();
    // The step has to change the value, or there would be no new edit for the undo to take back.
    // At 9 it therefore goes left.
    nav (quantize == 9 ? MasterControlComponent::left : MasterControlComponent::right);
    ASSERT_TRUE (history().undo());
    // One call for the step and one for the undo. Asserted first, because back needs a list that
    // is not empty.
    ASSERT_EQ (divisions.size(), 2u);
    EXPECT_EQ (divisions.back(), quantize) << "the step grid follows the undo too";
}

//==============================================================================
// Reactions.

TEST_F (LcdPages, ABankSwitchCancelsTheMultiPitchPromptAPadOfItsBankResetsIt)
{
    // Moves the prompt off its first choice, so that a reset to 0 can be noticed.
    openItem (MenuNavigationManager::setup, { 1, 1 });
    nav (MasterControlComponent::right);
    ASSERT_EQ (master().getPendingPrompts().multiPitchOption, 1);
    // Pad 3 is in the same bank: the prompt stays open, starts again at choice 0 and names the new
    // pad, A4.
    p().getPadManager().selectPad (3);
    EXPECT_TRUE (pumpUntil ([this]
                            { return master().getPendingPrompts().multiPitchOption == 0; }));
    EXPECT_TRUE (master().getPendingPrompts().multiModePending);
    EXPECT_EQ (line (1), "A4");

    // Another bank drops the prompt altogether and the menu's title is back on the top row.
    p().getPadManager().setActiveBank (1);
    EXPECT_TRUE (pumpUntil ([this]
                            { return ! master().getPendingPrompts().multiModePending; }));
    EXPECT_EQ (line (0), menus().getMenu (MenuNavigationManager::setup).title);
}

TEST_F (LcdPages, AFaderInFaderModeOneDrawsItsBarInItsColumn)
{
    // Fader 0 draws in column 5 and fader 7 in column 19, which fits two columns per fader: 5 + 2
    // * 7. Bars grow upwards from row 3.
    modes().setMode (PerformanceModeManager::tune);
    modes().setFaderValue (0, 64);
    const auto full = static_cast<juce::juce_wchar> (0x2588);
    auto& lcd = master().getLcd();
    // A value of 64 fills the lower two of the four rows with full blocks and leaves the upper two
    // blank.
    EXPECT_EQ (lcd.cell (5, 3), full);
    EXPECT_EQ (lcd.cell (5, 2), full);
    EXPECT_EQ (lcd.cell (5, 1), ' ');
    EXPECT_EQ (lcd.cell (5, 0), ' ');
    modes().setFaderValue (7, 1);
    // The smallest value above zero still shows, as the one-eighth block on the bottom row.
    EXPECT_EQ (lcd.cell (19, 3), static_cast<juce::juce_wchar> (0x2581));
    EXPECT_EQ (lcd.cell (19, 2), ' ');
}

TEST_F (LcdPages, AnUnchangedSegmentWritesNothingButStillRedraws)
{
    int changes = 0;
    master().setOnSegmentOrSongChanged ([&changes]
                                        { ++changes; });
    const auto segment = readActiveSegment (sequencer());
    // Spoils the top row on purpose, so that the redraw can be seen even though the segment number
    // stays the same.
    master().getLcd().setLine (0, "junk", 0);
    master().segmentChanged (segment);
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (line (0).startsWith ("Seg " + juce::String (segment).paddedLeft ('0', 2))) << line (0);
    // A different number does change the active segment, and the callback runs once.
    master().segmentChanged (segment + 1);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (readActiveSegment (sequencer()), segment + 1);
}

TEST_F (LcdPages, DeleteSoundFromTheMenuAsksThenClosesTheMenu)
{
    openItem (MenuNavigationManager::setup, { 2, 0 });
    EXPECT_FALSE (master().getPendingPrompts().deletePadPending) << "typed, the item only shows its question";
    // There are two questions in a row. This 9 answers the menu item's own and opens the delete
    // page; the next 9 confirms the deletion, which also closes the menu.
    type ({ 9 });
    ASSERT_TRUE (master().getPendingPrompts().deletePadPending);
    EXPECT_TRUE (master().getPendingPrompts().deletePadFromMenu);
    EXPECT_EQ (line (0), "Delete Pad A1?");
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::setup) << "the page sits over the menu";
    type ({ 9 });
    EXPECT_TRUE (pumpUntil ([this]
                            { return pad (0).getSampleId().isEmpty(); }));
    EXPECT_EQ (menus().getCurrentMenuId(), MenuNavigationManager::none);

    // The pad is empty after the deletion above, so the same keys now end in the notice and not in
    // the delete page.
    openItem (MenuNavigationManager::setup, { 2, 0 });
    type ({ 9 });
    EXPECT_EQ (line (1) + line (2), "No sample on Pad A1");
}
