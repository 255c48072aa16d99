/*
 * Builds the pad context menu through a shared fixture and checks which items it offers, enables
 * or ticks, and what a chosen id does. The path under test runs from pad state and service
 * callbacks through buildMenu to a finished menu, then from a result id through handleResult back
 * to the pad or to the pad actions, which log their calls. Ticks and enabled states are fixed when
 * a menu is built, so tests build a new one after changing state. Pads count from 0 to 31 in banks
 * of eight.
 */
#include "ui/face/PadMenuTestSupport.h"

#include "edit/EditHistory.h"
#include "edit/MidiAssignController.h"
#include "edit/MidiMappingEditorFixture.h"
#include "sampleproc/analysis/PadAnalysisController.h"
#include "state/BankMultiMode.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "ui/face/KeyBpmInfoItem.h"
#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/lcd/IPadContextActions.h"
#include "ui/waveform/KeyColours.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo;
using test::MenuFixture;

TEST (PadContextMenu, AnEmptyPadOffersLoadingOnly)
{
    MenuFixture f;
    const auto menu = f.menu.buildMenu (3);
    for (const auto* text : { "Rename Pad...", "Resample Pad...", "Normalize Sound", "Reverse Sound", "Edit Waveform...", "Delete Sound",
                              "Clear Instrument", "Open Instrument..." })
        EXPECT_FALSE (MenuFixture::enabled (menu, text)) << text;
    for (const auto* text : { "Load Sound...", "Load Instrument...", "Mute", "Solo", "Assign MIDI...", "MIDI Note..." })
        EXPECT_TRUE (MenuFixture::enabled (menu, text)) << text;
    EXPECT_EQ (MenuFixture::find (menu, "MIDI Velocity"), nullptr);
    // A header height of 0 goes with a menu that has no key and tempo row; with the row it is 32.
    EXPECT_EQ (f.menu.mainLook().headerHeight, 0);

    const auto* del = MenuFixture::find (menu, "Delete Sound");
    EXPECT_EQ (del->colour, juce::Colour (0xffd64550));
    EXPECT_EQ (del->itemID, PadContextMenu::deleteSound);
}

// A sound shuts out an instrument: the items that load or open one vanish from the menu
// altogether. The mute label follows the state reported by the actions, so muted = true gives
// "Un-mute".
TEST (PadContextMenu, APadWithSoundOffersItsEditsButNoInstrumentLoad)
{
    MenuFixture f;
    f.giveSound (3);
    f.actions.muted = true;
    const auto menu = f.menu.buildMenu (3);
    for (const auto* text : { "Rename Pad...", "Resample Pad...", "Normalize Sound", "Reverse Sound", "Edit Waveform...", "Delete Sound",
                              "Load Sound..." })
        EXPECT_TRUE (MenuFixture::enabled (menu, text)) << text;
    EXPECT_EQ (MenuFixture::find (menu, "Load Instrument..."), nullptr);
    EXPECT_EQ (MenuFixture::find (menu, "Open Instrument..."), nullptr);
    EXPECT_FALSE (MenuFixture::enabled (menu, "Clear Instrument"));
    EXPECT_NE (MenuFixture::find (menu, "Un-mute"), nullptr);
    EXPECT_NE (MenuFixture::find (menu, "Solo"), nullptr);
    EXPECT_EQ (MenuFixture::find (menu, "MIDI Velocity"), nullptr) << "no MIDI reaches the pad";
}

// Opening depends on instrumentReady, not on the status: clearing the status still leaves the item
// refused, and setting the flag enables it. An instrument on the pad also blocks both load items,
// while Clear Instrument stays available.
TEST (PadContextMenu, AnInstrumentPadOpensOnlyWhenReady)
{
    MenuFixture f;
    f.giveInstrument (9);
    auto menu = f.menu.buildMenu (9);
    EXPECT_FALSE (MenuFixture::enabled (menu, "Load Sound..."));
    EXPECT_FALSE (MenuFixture::enabled (menu, "Load Instrument..."));
    EXPECT_TRUE (MenuFixture::enabled (menu, "Clear Instrument"));
    EXPECT_FALSE (MenuFixture::enabled (menu, "Open Instrument (loading)"));

    f.actions.status = {};
    EXPECT_FALSE (MenuFixture::enabled (f.menu.buildMenu (9), "Open Instrument..."));

    f.actions.instrumentReady = true;
    menu = f.menu.buildMenu (9);
    EXPECT_TRUE (MenuFixture::enabled (menu, "Open Instrument..."));
    EXPECT_EQ (MenuFixture::find (menu, "Open Instrument...")->itemID, PadContextMenu::openInstrument);
}

TEST (PadContextMenu, AMultiModePadPlaysItsSourceAndCannotBeChanged)
{
    MenuFixture f;
    f.giveSound (10); // bank B, slot 2
    auto* bank = f.pads.getBankMultiMode (1);
    // Bank 1 holds pads 8 to 15, so with pad 10 as the source pad 13 plays a sound although
    // nothing was loaded onto 13 itself.
    bank->applyState (BankMultiMode::makeMultiLevelState (f.pad (10), 2));
    // Without an active mode pad 13 would be an empty pad, and four of the five items below would
    // be disabled for that reason instead.
    ASSERT_NE (bank->getActiveMode(), 0);

    const auto menu = f.menu.buildMenu (13);
    for (const auto* text : { "Load Sound...", "Resample Pad...", "Normalize Sound", "Reverse Sound", "Delete Sound" })
        EXPECT_FALSE (MenuFixture::enabled (menu, text)) << text;
    EXPECT_TRUE (MenuFixture::enabled (menu, "Edit Waveform..."));
    EXPECT_TRUE (MenuFixture::enabled (menu, "Rename Pad..."));
    EXPECT_EQ (MenuFixture::find (menu, "Load Instrument..."), nullptr) << "the pad plays a sound";
}

// Audio, trigger and pitch modes are written straight to the pad: a history is attached, yet its
// step count stays 0. Channel changes differ and do go through the history.
TEST (PadContextMenu, ModesAreTickedAndWrittenWithoutAnUndoStep)
{
    MenuFixture f;
    f.menu.setEditHistory (&f.history);
    f.pad (4).setTriggerMode (1);
    auto menu = f.menu.buildMenu (4);
    EXPECT_EQ (MenuFixture::ticked (MenuFixture::submenu (menu, "Audio Mode")), "Stereo");
    EXPECT_EQ (MenuFixture::ticked (MenuFixture::submenu (menu, "Trigger Mode")), "Gate");
    EXPECT_EQ (MenuFixture::ticked (MenuFixture::submenu (menu, "Pitch")), "SP 1200");
    // The submenu's parent entry carries -1, an id that handleResult ignores, as
    // ResultsReachThePadActions checks.
    EXPECT_EQ (MenuFixture::find (menu, "Audio Mode")->itemID, -1);
    EXPECT_EQ (MenuFixture::find (menu, "Channel")->colour, juce::Colour (0xff8e44ad));

    struct Case
    {
        int id;
        juce::String title, expected;
    };
    // The order matters, because each case picks a value that isn't ticked at that moment. Pitch
    // starts at SP 1200, so id 21 must come before id 20 for both to show a change.
    for (const auto& c : { Case { 3, "Audio Mode", "Mono L" }, Case { 4, "Audio Mode", "Mono R" }, Case { 2, "Audio Mode", "Mono Sum" },
                           Case { 5, "Trigger Mode", "One-Shot" }, Case { 21, "Pitch", "Clean" }, Case { 20, "Pitch", "SP 1200" } })
    {
        f.menu.handleResult (c.id, 4);
        EXPECT_EQ (MenuFixture::ticked (MenuFixture::submenu (f.menu.buildMenu (4), c.title)), c.expected) << c.id;
    }
    // The last audio case was id 2, Mono Sum, which is stored as 1: menu ids and stored values are
    // different numbers.
    EXPECT_EQ (f.pad (4).getLiveSnapshot().audioMode.get(), 1);
    EXPECT_EQ (f.steps(), 0);
    EXPECT_TRUE (f.actions.calls.isEmpty());
}

TEST (PadContextMenu, ChannelsFollowTheSp1200Mode)
{
    MenuFixture f;
    f.menu.setEditHistory (&f.history);
    int sp1200Mode = 0;
    // The source is asked anew on each use, so changing the captured variable switches the mode
    // without telling the menu.
    f.menu.sp1200ModeSource = [&sp1200Mode]
    { return sp1200Mode; };
    f.pad (6).setChannelAssignment (12);

    EXPECT_EQ (f.menu.channelCount(), 32);
    auto channels = MenuFixture::submenu (f.menu.buildMenu (6), "Channel");
    EXPECT_EQ (channels.getNumItems(), 32);
    EXPECT_EQ (MenuFixture::ticked (channels), "12");

    for (int mode : { 1, 2 })
    {
        sp1200Mode = mode;
        EXPECT_EQ (f.menu.channelCount(), 8);
        channels = MenuFixture::submenu (f.menu.buildMenu (6), "Channel");
        EXPECT_EQ (channels.getNumItems(), 8);
        // A channel's id is 99 plus its number: channel 8 gives 107, and the highest of 32 gives
        // 131.
        EXPECT_EQ (MenuFixture::find (channels, "8")->itemID, 107);
        EXPECT_EQ (MenuFixture::ticked (channels), "8") << "channel 12 is capped at the count";
    }

    // Id 130 lies past 8 channels and is channel 31 of 32.
    f.menu.handleResult (130, 6);
    EXPECT_EQ (f.pad (6).getLiveSnapshot().channelAssignment.get(), 12);
    EXPECT_EQ (f.steps(), 0);
    sp1200Mode = 0;
    f.menu.handleResult (130, 6);
    EXPECT_EQ (f.pad (6).getLiveSnapshot().channelAssignment.get(), 31);
}

// Id 102 is channel 3. The mix group, which starts equal to the channel, moves along in the same
// step, so one undo brings both back to 5.
TEST (PadContextMenu, AChannelChangeIsOneUndoStep)
{
    MenuFixture f;
    f.menu.setEditHistory (&f.history);
    f.menu.sp1200ModeSource = []
    { return 1; };
    f.pad (6).setChannelAssignment (5);
    f.pad (6).setMixGroup (5);

    f.menu.handleResult (102, 6);
    EXPECT_EQ (f.pad (6).getLiveSnapshot().channelAssignment.get(), 3);
    EXPECT_EQ (f.pad (6).getLiveSnapshot().mixGroup.get(), 3) << "the group followed its channel";
    EXPECT_EQ (f.steps(), 1);
    EXPECT_EQ (f.history.getUndoManager().getUndoDescription(), "Channel Assign");

    f.menu.handleResult (102, 6);
    EXPECT_EQ (f.steps(), 1) << "the same channel adds no step";

    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.pad (6).getLiveSnapshot().channelAssignment.get(), 5);
    EXPECT_EQ (f.pad (6).getLiveSnapshot().mixGroup.get(), 5);
}

// assignChannel takes a zero-based channel and stores it one-based, so 0 becomes 1. A channel past
// the count in the last argument is clamped: 40 with a count of 8 is stored as 8.
TEST (PadContextMenu, WithoutAHistoryAChannelChangeStillTakesEffect)
{
    MenuFixture f;
    f.menu.assignChannel (2, 0, false, 32);
    EXPECT_EQ (f.pad (2).getLiveSnapshot().channelAssignment.get(), 1);
    f.menu.assignChannel (2, 40, false, 8);
    EXPECT_EQ (f.pad (2).getLiveSnapshot().channelAssignment.get(), 8);
}

// The ids are written as plain numbers, so renumbering an item makes this test fail. Each id must
// cause exactly one call, with the pad index passed on unchanged.
TEST (PadContextMenu, ResultsReachThePadActions)
{
    MenuFixture f;
    const std::vector<std::pair<int, juce::String>> cases {
        { 7, "toggleMute" },
        { 8, "toggleSolo" },
        { 9, "loadSound" },
        { 10, "resamplePad" },
        { 11, "normalizeSound" },
        { 12, "reverseSound" },
        { 13, "editWaveform" },
        { 14, "deleteSound" },
        { 17, "renamePad" },
        { 18, "assignMidi" },
        { 19, "editMidiNote" },
        { 22, "loadInstrument" },
        { 23, "openInstrument" },
        { 24, "clearInstrument" },
    };
    for (const auto& [id, name] : cases)
    {
        f.actions.calls.clear();
        f.menu.handleResult (id, 20);
        EXPECT_EQ (f.actions.calls, juce::StringArray (name + " 20")) << id;
    }

    f.actions.calls.clear();
    // A ValueTree is a shared handle, so a deep copy is needed; a second handle would only compare
    // the tree with itself.
    const auto before = f.pad (20).getTree().createCopy();
    // None of these ids may do anything: 0 is what JUCE returns when a menu is dismissed, 99 lies
    // just below the first channel id and 132 just above the last of 32.
    for (int id : { 0, -1, 16, 15, 99, 132 })
        f.menu.handleResult (id, 20);
    // Id 7 is valid, so it is the pad index alone, one below and one above the range, that stops
    // the call.
    for (int pad : { -1, 32 })
        f.menu.handleResult (7, pad);
    EXPECT_TRUE (f.actions.calls.isEmpty());
    EXPECT_TRUE (f.pad (20).getTree().isEquivalentTo (before));
}

TEST (PadContextMenu, MidiVelocityIsOfferedWhenMidiReachesThePad)
{
    MenuFixture f;
    f.giveSound (1);
    // This check would accept -1 too, so the refusal of pad -1 below comes from the menu's own
    // range test.
    f.menu.midiReachCheck = [] (int pad)
    { return pad < 8; };
    EXPECT_TRUE (f.menu.offersMidiVelocity (1));
    EXPECT_FALSE (f.menu.offersMidiVelocity (9));
    EXPECT_FALSE (f.menu.offersMidiVelocity (-1));

    auto velocity = MenuFixture::submenu (f.menu.buildMenu (1), "MIDI Velocity");
    EXPECT_EQ (MenuFixture::ticked (velocity), "Full-Level");
    f.menu.handleResult (25, 1);
    EXPECT_TRUE (f.pad (1).getLiveSnapshot().padMidiVelocityIn.get());
    EXPECT_EQ (MenuFixture::ticked (MenuFixture::submenu (f.menu.buildMenu (1), "MIDI Velocity")), "Enabled");
    f.menu.handleResult (26, 1);
    // Full-Level is the state without a property: id 26 removes it from the tree instead of
    // storing false.
    EXPECT_FALSE (f.pad (1).getTree().hasProperty (ids::padMidiVelocityIn));
}

// With no midiReachCheck set, a binding on the pad's own control decides. Checking before and
// after the binding is made rules out the sound alone as the cause.
TEST (PadContextMenu, MidiVelocityIsOfferedForAPadWithAMidiBinding)
{
    MenuFixture f;
    f.giveSound (9);
    test::MapsFolder maps;
    test::EditorSession session { maps.folder };
    session.open ("Keys", 1);
    MidiAssignController assign { session.learn, session.editor, session.registry };
    f.menu.setMidiAssignController (&assign);
    EXPECT_FALSE (f.menu.offersMidiVelocity (9));
    EXPECT_EQ (MenuFixture::find (f.menu.buildMenu (9), "MIDI Velocity"), nullptr);

    ControlDescriptor pad;
    pad.address = ControlAddress::makeNamed (controlIds::padId (9), "pad");
    pad.name = "Pad B2";
    ASSERT_TRUE (session.registry.registerControl (pad));
    // The control has to be registered first, because the binding refers to the id that the
    // registry gives out for its address.
    session.bindCc (1, 1, 20, session.registry.idForAddress (pad.address));
    EXPECT_TRUE (f.menu.offersMidiVelocity (9));
    EXPECT_FALSE (f.menu.offersMidiVelocity (10));
    EXPECT_NE (MenuFixture::find (f.menu.buildMenu (9), "MIDI Velocity"), nullptr);
}

TEST (PadContextMenu, ItemsCarryIconsOnlyWhileTheAssetsAreLoaded)
{
    MenuFixture f;
    auto iconOf = [&f] (const juce::String& text)
    {
        const auto menu = f.menu.buildMenu (0);
        const auto* item = MenuFixture::find (menu, text);
        // A missing item counts as having no icon, so the positive checks below also prove that
        // the item exists.
        return item != nullptr && item->image != nullptr;
    };
    // The assets may already be loaded at this point; then the state without icons can't be
    // observed and its check is skipped.
    if (! MachineAssets::loaded())
    {
        EXPECT_FALSE (iconOf ("Mute"));
    }

    test::ScopedMachineAssets assets;
    for (const auto* text : { "Mute", "Solo", "Load Sound...", "Resample Pad...", "Delete Sound", "Rename Pad..." })
        EXPECT_TRUE (iconOf (text)) << text;
    EXPECT_FALSE (iconOf ("Audio Mode"));
}

TEST (PadContextMenu, OutOfRangePadsGetAnEmptyMenu)
{
    MenuFixture f;
    for (int pad : { -1, 32 })
        EXPECT_EQ (f.menu.buildMenu (pad).getNumItems(), 0);
}

// The row shows key and tempo as they sound after pitching, not as stored. It is left out for
// empty pads, and its height is handed to the look as headerHeight.
TEST (PadContextMenu, TheKeyAndTempoRowShowsWhatThePadPlays)
{
    test::ScopedMachineAssets assets;
    MenuFixture f;
    PadAnalysisController analysis;
    analysis.setPadManager (&f.pads);
    f.menu.setAnalysisController (&analysis);

    EXPECT_EQ (f.menu.buildMenu (5).getNumItems(), f.menu.buildMenu (6).getNumItems()) << "no row for empty pads";
    EXPECT_EQ (f.menu.mainLook().headerHeight, 0);

    f.giveSound (5);
    auto& pad = f.pad (5);
    pad.setPadKey ("Am");
    pad.setPadBpm (120.0);
    // The two pitches add up to 2.4 semitones. The key moves by whole semitones, so 2.4 counts as
    // 2 and A becomes B; the tempo uses the exact ratio, 120 * 2^(2.4 / 12), about 137.8.
    pad.setPitch (2.0f);
    pad.setTurntableCleanPitch (0.4f);
    const auto menu = f.menu.buildMenu (5);
    EXPECT_EQ (f.menu.mainLook().headerHeight, 32);
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, PadContextMenu::keyBpmRow);
    ASSERT_NE (it.getItem().customComponent, nullptr);

    KeyBpmInfoItem row (f.pads, &analysis, 5);
    EXPECT_EQ (row.keyText(), "Bm") << "2.4 semitones play as 2";
    EXPECT_EQ (row.tempoText(), juce::String (120.0 * std::pow (2.0, 2.4 / 12.0), 1));

    // The same row object reads the pad again on each call. An octave up doubles 120 to 240 and
    // leaves the key name alone; the asterisk marks a value set by hand.
    pad.setPitch (12.0f);
    pad.setTurntableCleanPitch (0.0f);
    pad.setPadBpmManual (true);
    pad.setPadKeyManual (true);
    EXPECT_EQ (row.tempoText(), "240.0*");
    EXPECT_EQ (row.keyText(), "Am*");

    pad.clearTempoAndKey();
    EXPECT_EQ (row.keyText(), "--");
    EXPECT_EQ (row.tempoText(), "--");
}

// Renders the row into an image and finds its boxes by exact colour. Blended edge pixels don't
// match, so the checks use loose minimum counts and average positions, not exact outlines.
TEST (PadContextMenu, TheKeyAndTempoRowPaintsItsBoxes)
{
    test::ScopedMachineAssets assets;
    MenuFixture f;
    f.giveSound (5);
    f.pad (5).setPadKey ("C");
    f.pad (5).setPadBpm (90.0);

    KeyBpmInfoItem row (f.pads, nullptr, 5);
    int w = 0, h = 0;
    row.getIdealSize (w, h);
    EXPECT_EQ (w, 170);
    EXPECT_EQ (h, 32);
    row.setSize (w, h);
    const auto image = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);

    const auto keyColour = KeyColours::colourForKey ("C");
    ASSERT_GT (keyColour.getAlpha(), 0);
    int keyPixels = 0, tempoPixels = 0, bandPixels = 0;
    long keyX = 0, tempoX = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c == keyColour)
            {
                ++keyPixels;
                keyX += x;
            }
            if (c == juce::Colour (0xff444444))
            {
                ++tempoPixels;
                tempoX += x;
            }
            bandPixels += c == juce::Colour (0xff185e88) ? 1 : 0;
        }
    // These two are assertions because the counts are divisors below, and a missing box would
    // divide by zero.
    ASSERT_GT (keyPixels, 40);
    ASSERT_GT (tempoPixels, 40);
    EXPECT_GT (bandPixels, w * h / 3);
    // The key box sits at the left, the tempo box at the right.
    EXPECT_LT (keyX / keyPixels, w / 2);
    EXPECT_GT (tempoX / tempoPixels, w / 2);

    // A name that is no key draws no box.
    f.pad (5).clearPadKey();
    const auto unknown = row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    // Only the left half is scanned, where the key box was; the pad still has its tempo, which
    // belongs on the right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            ASSERT_NE (unknown.getPixelAt (x, y), keyColour) << x << "," << y;
}

// The options get a target area one pixel wide, half a menu width left of the pad's centre, with
// the pad's own top and height. The centre is at x = 200 + 40 = 240, so a menu 100 pixels wide
// would start at 190.
TEST (PadContextMenu, TheMenuIsCentredOnThePad)
{
    MenuFixture f;
    juce::Component parent, padComponent;
    parent.setBounds (0, 0, 600, 400);
    parent.addAndMakeVisible (padComponent);
    padComponent.setBounds (200, 100, 80, 60);

    const auto menu = f.menu.buildMenu (0);
    const auto options = f.menu.menuOptions (menu, &padComponent);
    const auto area = options.getTargetScreenArea();
    const auto bounds = padComponent.getScreenBounds();
    EXPECT_EQ (options.getTargetComponent(), &padComponent);
    EXPECT_EQ (area.getWidth(), 1);
    EXPECT_EQ (area.getY(), bounds.getY());
    EXPECT_EQ (area.getHeight(), bounds.getHeight());

    int widest = 0;
    // Works the menu width out independently: the widest item by the look's own measure, plus a
    // border on each side.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        int w = 0, h = 0;
        f.menu.mainLook().getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, -1, w, h);
        widest = juce::jmax (widest, w);
    }
    const auto width = widest + 2 * f.menu.mainLook().getPopupMenuBorderSize();
    EXPECT_GT (width, 60);
    EXPECT_EQ (area.getX(), bounds.getCentreX() - width / 2);

    EXPECT_EQ (f.menu.menuOptions (menu, nullptr).getTargetComponent(), nullptr);
}

} // namespace
