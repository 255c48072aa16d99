/*
 * Checks the context menu of the library panel's sample rows without showing it:
 * makeSampleContextMenu returns a menu and an onResult callback, which the tests read and call
 * directly. The helpers turn a juce::PopupMenu into plain strings, so that ids, order and ticks
 * can be compared as text. Most tests fill the store, build the panel, find a row and then either
 * compare the lines or pass an item id to onResult. Chosen items patch the row at once and write
 * the store later, so those tests check the row first and then pump the message loop until the
 * store agrees.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "engine/AudioEngine.h"
#include "library/ImportServiceTestSupport.h"
#include "state/Identifiers.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "ui/library/LibraryBrowserTestSupport.h"
#include "ui/library/LibraryContextMenus.h"
#include "ui/library/LibrarySampleList.h"

namespace
{
using namespace tulo::test;
using ViewModel = tulo::library::LibraryBrowserViewModel;

/** One line per item: "---" for a separator, the text and ">" for a submenu, else the id and
    the text, with " *" when ticked. */
std::vector<juce::String> describe (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    // Without a second argument the iterator stays on the top level, so a submenu gives one line
    // and its content needs a call of its own.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String line;
        if (item.isSeparator)
            line = "---";
        else if (item.subMenu != nullptr)
            line = item.text + ">";
        else
            line = juce::String (item.itemID) + " " + item.text;
        // This applies to submenu lines as well: a ticked "Minor" submenu reads "Minor> *".
        if (item.isTicked)
            line << " *";
        lines.push_back (line);
    }
    return lines;
}

// The result refers into the menu passed in, so that menu has to outlive it. When the title is not
// found the test is marked as failed but goes on, with an empty static menu as a valid thing to
// refer to.
const juce::PopupMenu& submenu (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == title && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    ADD_FAILURE() << "no submenu " << title;
    static const juce::PopupMenu none;
    return none;
}

juce::String ticked (const juce::PopupMenu& menu)
{
    // The search goes into submenus and also counts a ticked submenu's own title. For an A minor
    // sample the whole "Set Key" menu would give "Minor,Am", which is why the tests pass the inner
    // "Minor" menu when they want "Am" alone. Nothing ticked gives an empty string.
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().isTicked)
            texts.add (it.getItem().text);
    return texts.joinIntoString (",");
}

// Adds to the panel fixture what the menu tests share: filling collections, finding a sample under
// one particular header, and waiting for a write.
class LibraryBrowserMenus : public LibraryPanelFixture
{
protected:
    int64_t collection (const juce::String& name, std::initializer_list<int64_t> members)
    {
        // The returned id is the collection's id in the store. It makes the row key "c:<id>", but
        // it is not the menu item id, which counts from 100.
        const auto id = write ([&] (auto& s)
                               { return s.createCollection (name); });
        EXPECT_GT (id, 0);
        for (const auto member : members)
            write ([&] (auto& s)
                   { return s.addToCollection (id, member); });
        return id;
    }

    /** The row of the sample listed under a row whose key is given; -1 when not shown. */
    int rowUnder (const juce::String& key, int64_t sampleId)
    {
        auto& model = panel->getViewModel();
        // A closed header lists no samples, so the header is opened and the rows are rebuilt
        // before the search.
        model.setExpanded (key, true);
        model.rebuildAndNotify();
        bool inside = false;
        int depth = -1;
        for (int i = 0; i < static_cast<int> (model.rows.size()); ++i)
        {
            const auto& r = model.rowAt (i);
            // Rows form a flat list in which depth alone tells parent from child. With the header
            // at depth 0, a sample at depth 1 counts as inside, and the next row at depth 0 ends
            // the section. Without this, a sample shown under a later header would be taken for
            // one under this key.
            if (inside && r.depth <= depth)
                inside = false;
            if (ViewModel::rowKey (r) == key)
            {
                inside = true;
                depth = r.depth;
            }
            else if (inside && r.kind == ViewModel::sample && r.record.id == sampleId)
                return i;
        }
        return -1;
    }

    /** Waits until the store shows the condition and the completion's reload has run. */
    bool settle (const std::function<bool()>& condition)
    {
        // The store can meet the condition while the job's completion is still waiting on the
        // message loop, so the loop is pumped a little longer. A timeout shows only in the
        // returned value, which callers have to assert.
        const auto ok = pumpUntil (condition, 10000);
        pumpFor (50);
        return ok;
    }
};

TEST_F (LibraryBrowserMenus, AReadySamplesMenuListsItsItemsInOrderWithTheirIds)
{
    const auto kick = add ("kick.wav");
    const auto drums = collection ("Drums", { kick });
    collection ("Loops", {});
    auto& p = makePanel();
    const auto row = rowUnder ("c:" + juce::String (drums), kick);
    ASSERT_GE (row, 0);
    // The parent collection is what makes item 3 appear; the same sample is looked up outside a
    // collection further down.
    EXPECT_EQ (p.parentCollectionIdForRow (row), drums);

    const auto menu = p.getMenus().makeSampleContextMenu (row);
    EXPECT_EQ (describe (menu.menu), (std::vector<juce::String> { "1 Favorite", "Add to Collection>", "3 Remove from Collection", "---",
                                                                  "6 Audition on selected pad", "---", "Find matches>", "---", "Set Type>",
                                                                  "7 Set BPM...", "Set Key>", "---", "5 Re-analyze", "4 Remove from Library" }));
    // Collection items are numbered by position in the list, 100 for the first and 101 for the
    // second, whatever their ids in the store.
    EXPECT_EQ (describe (submenu (menu.menu, "Add to Collection")), (std::vector<juce::String> { "100 Drums", "101 Loops", "---", "2 New Collection..." }));
    EXPECT_EQ (describe (submenu (menu.menu, "Find matches")),
               (std::vector<juce::String> { "1000001 Matching drums", "1000002 Key-compatible melodics/bass", "1000003 Similar sounds" }));
    EXPECT_EQ (describe (submenu (menu.menu, "Set Type")),
               (std::vector<juce::String> { "2000001 Kick", "2000002 Snare", "2000003 Hihat", "2000004 Perc", "2000005 Loop", "2000006 Vocal", "2000007 Tonal",
                                            "2000008 One-shot" }));
    const auto& keys = submenu (menu.menu, "Set Key");
    // The sample was added without a key, so the tick sits on "No Key" and neither mode is marked.
    EXPECT_EQ (describe (keys), (std::vector<juce::String> { "Major>", "Minor>", "---", "2000199 No Key *" }));
    const auto major = describe (submenu (keys, "Major"));
    const auto minor = describe (submenu (keys, "Minor"));
    // The sizes are asserted, not just expected, because the lines below index up to 11.
    ASSERT_EQ (major.size(), 12u);
    ASSERT_EQ (minor.size(), 12u);
    // Key ids run on from 2000101 by pitch class, first major, then minor. B major is 2000101 + 11
    // = 2000112, minor starts at 2000113, so C#m is 2000113 + 1 = 2000114 and Bm is 2000124.
    EXPECT_EQ (major[0], "2000101 C");
    EXPECT_EQ (major[11], "2000112 B");
    EXPECT_EQ (minor[1], "2000114 C#m");
    EXPECT_EQ (minor[11], "2000124 Bm");

    // The same sample under All Samples has no collection to leave.
    const auto elsewhere = rowUnder ("all", kick);
    ASSERT_GE (elsewhere, 0);
    EXPECT_EQ (p.parentCollectionIdForRow (elsewhere), -1);
    // The menu is a temporary here; describe copies its texts into strings, so the lines stay
    // valid after it is gone.
    const auto lines = describe (p.getMenus().makeSampleContextMenu (elsewhere).menu);
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "3 Remove from Collection"), 0);
}

TEST_F (LibraryBrowserMenus, TicksFollowTheShownKeyTheClassAndTheFavourite)
{
    // Pitch class 9 with mode 1 is shown as "Am", and the stored class "snare" ticks the item
    // "Snare".
    const auto aMinor = add ("pad.wav", [] (Update& u)
                             {
                                 u.keyPc = 9;
                                 u.keyMode = 1;
                                 u.tonal = 1;
                                 u.sampleClass = juce::String ("snare"); });
    // This sample has a pitch class and a mode but a tonal flag of 0, so the menu has to treat it
    // as having no key.
    const auto atonal = add ("noise.wav", [] (Update& u)
                             {
                                 u.keyPc = 4;
                                 u.keyMode = 0;
                                 u.tonal = 0; });
    auto& p = makePanel();
    openAllSamples();
    // The false is the state before the toggle, so the row becomes a favourite. The loop is not
    // pumped before the menu is built, so "Unfavorite" has to show without waiting for a
    // completion's reload.
    p.getViewModel().toggleFavorite (aMinor, false, {});

    const auto minorMenu = p.getMenus().makeSampleContextMenu (rowOf (aMinor));
    EXPECT_EQ (describe (minorMenu.menu)[0], "1 Unfavorite");
    const auto& keys = submenu (minorMenu.menu, "Set Key");
    EXPECT_EQ (describe (keys), (std::vector<juce::String> { "Major>", "Minor> *", "---", "2000199 No Key" }));
    EXPECT_EQ (ticked (submenu (keys, "Minor")), "Am");
    EXPECT_EQ (ticked (submenu (keys, "Major")), "");
    EXPECT_EQ (ticked (submenu (minorMenu.menu, "Set Type")), "Snare");

    const auto atonalMenu = p.getMenus().makeSampleContextMenu (rowOf (atonal));
    EXPECT_EQ (describe (atonalMenu.menu)[0], "1 Favorite");
    EXPECT_EQ (ticked (submenu (atonalMenu.menu, "Set Key")), "No Key") << "a pitch class alone shows no key";
    EXPECT_EQ (ticked (submenu (atonalMenu.menu, "Set Type")), "");
}

TEST_F (LibraryBrowserMenus, RowsWithoutAMenuOpenNothing)
{
    const auto kick = add ("kick.wav", [] (Update& u)
                           { u.sampleClass = juce::String ("kick"); });
    add ("kick2.wav", [] (Update& u)
         { u.sampleClass = juce::String ("kick"); });
    collection ("Drums", { kick });
    auto& p = makePanel();
    auto& model = p.getViewModel();
    // The second kick gives the match something to find, so that the list holds at least one group
    // row.
    model.startMatch (*store().getRecord (kick), 0);
    int groups = 0;
    for (int i = 0; i < p.getSampleList().getNumRows(); ++i)
    {
        const auto& r = model.rowAt (i);
        if (r.kind == ViewModel::matchGroup || r.isMessage)
        {
            EXPECT_FALSE (p.showContextMenuForRow (i, { 10, 10 })) << r.label;
            ++groups;
        }
    }
    // Guards against a loop that passes because it met no such row; the count at the end of the
    // second loop does the same.
    EXPECT_GE (groups, 1);
    // Match rows and browsing rows share one list, so the match is cleared before the header rows
    // are visited.
    model.clearMatch();
    ASSERT_FALSE (model.matchActive);
    int checked = 0;
    for (int i = 0; i < p.getSampleList().getNumRows(); ++i)
    {
        const auto& r = model.rowAt (i);
        const auto none = r.kind == ViewModel::favorites || r.kind == ViewModel::allSamples || r.kind == ViewModel::smartGroup || r.isMessage;
        if (none)
        {
            EXPECT_FALSE (p.showContextMenuForRow (i, { 10, 10 })) << r.label;
            ++checked;
        }
    }
    EXPECT_GE (checked, 3);
    // The two indexes just outside the list, one before the first row and one past the last, have
    // to be refused as well.
    EXPECT_FALSE (p.showContextMenuForRow (-1, { 10, 10 }));
    EXPECT_FALSE (p.showContextMenuForRow (p.getSampleList().getNumRows(), { 10, 10 }));
    // A false result alone would not show that nothing was opened, so the count of modal
    // components is checked too.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (LibraryBrowserMenusClosed, WithTheStoreClosedOnlyTheItemsThatNeedNoLibraryRemain)
{
    // The temporary home has to exist before the processor is built, since the processor opens its
    // library there. Being declared first, it is also destroyed last, after the panel and the
    // processor.
    TemporaryHome home;
    // A folder where the database belongs: the library cannot open.
    ASSERT_TRUE (home.settingsFile().getParentDirectory().getChildFile ("library.db").createDirectory());
    const LibraryWrapperScope scope (juce::AudioProcessor::wrapperType_Standalone);
    PluginProcessor processor;
    // A library that fails to open still leaves a store object; only isOpen tells the two cases
    // apart.
    ASSERT_NE (processor.getLibraryStore(), nullptr);
    ASSERT_FALSE (processor.getLibraryStore()->isOpen());
    tulo::LibraryBrowserComponent panel (processor);
    panel.setSize (300, 600);
    ASSERT_FALSE (panel.isLibraryReady());

    // Rows the store once showed: a sample under a collection.
    auto& model = panel.getViewModel();
    // A closed store supplies no rows, so they are set by hand. The sample follows the collection
    // directly and lies one level deeper, which is what makes the collection its parent and keeps
    // item 3 in the menu.
    ViewModel::Row parent;
    parent.kind = ViewModel::collection;
    parent.id = 7;
    parent.label = "Drums";
    ViewModel::Row sample;
    sample.depth = 1;
    sample.record.id = 3;
    sample.record.name = "kick.wav";
    sample.record.path = home.getFolder().getChildFile ("kick.wav").getFullPathName();
    sample.record.analysisStatus = "done";
    model.rows = { parent, sample };

    const auto menu = panel.getMenus().makeSampleContextMenu (1);
    // Compared with the menu of an open library, the audition item, "Find matches" and the type,
    // BPM and key items are gone.
    EXPECT_EQ (describe (menu.menu), (std::vector<juce::String> { "1 Favorite", "Add to Collection>", "3 Remove from Collection", "---", "5 Re-analyze",
                                                                  "4 Remove from Library" }));
    EXPECT_EQ (describe (submenu (menu.menu, "Add to Collection")), (std::vector<juce::String> { "2 New Collection..." })) << "no separator";
    // Item 5 is still listed, so choosing it has to be harmless: the import service's total stays
    // at 0 even after the loop has run.
    menu.onResult (5);
    pumpFor (50);
    EXPECT_EQ (processor.getLibraryImportService()->getTotalCount(), 0) << "re-analysis needs the library";
}

TEST_F (LibraryBrowserMenus, TheAuditionItemFollowsThePadAndTheAuditioningSample)
{
    processor->prepareToPlay (44100.0, 512);
    const auto kick = add ("kick.wav", {}, 88200);
    const auto snare = add ("snare.wav", {}, 88200);
    auto& p = makePanel();
    openAllSamples();
    auto& engine = processor->getAudioEngine();
    p.toggleAuditionForRow (kick, samplesFolder().getChildFile ("kick.wav").getFullPathName(), "kick");
    // The audition does not start within the call, so the test waits for the engine to report it.
    ASSERT_TRUE (pumpUntil ([&]
                            { return engine.isAuditioning(); },
                            5000));
    // Builds a new menu on each call, because a menu already made would not follow a later change
    // of the audition or the pad.
    auto hasItem = [&p, this] (int64_t id, const juce::String& line)
    {
        const auto lines = describe (p.getMenus().makeSampleContextMenu (rowOf (id)).menu);
        return std::find (lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE (hasItem (kick, "6 Stop audition"));
    EXPECT_TRUE (hasItem (snare, "6 Audition on selected pad"));

    // A hosted instrument on the selected pad leaves only the auditioning sample its item.
    auto node = processor->getPadManager().getPadParametersByIndex (processor->getPadManager().getSelectedPad())->getTree();
    juce::ValueTree instrument (tulo::ids::padInstrument);
    instrument.appendChild (juce::ValueTree (tulo::ids::hostedPlugin), nullptr);
    node.appendChild (instrument, nullptr);
    ASSERT_TRUE (p.selectedPadHasInstrument());
    // Adding the instrument must leave the audition running; otherwise the next check would not
    // cover an auditioning sample on a pad with an instrument.
    ASSERT_TRUE (engine.isAuditioning());
    EXPECT_TRUE (hasItem (kick, "6 Stop audition"));
    const auto other = describe (p.getMenus().makeSampleContextMenu (rowOf (snare)).menu);
    // Counts by id and not by wording, so neither "Audition on selected pad" nor "Stop audition"
    // may appear. The blank after the 6 keeps longer ids that begin with 6 out of the count.
    EXPECT_EQ (std::count_if (other.begin(), other.end(), [] (const juce::String& line)
                              { return line.startsWith ("6 "); }),
               0);

    // Stopping has to work even though the pad now holds an instrument.
    p.getMenus().makeSampleContextMenu (rowOf (kick)).onResult (6);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! engine.isAuditioning(); },
                            5000));
    processor->releaseResources();
}

TEST_F (LibraryBrowserMenus, ChosenItemsWriteTheStoreAndPatchTheRowsAtOnce)
{
    const auto kick = add ("kick.wav");
    const auto keyed = add ("bass.wav", [] (Update& u)
                            {
                                u.keyPc = 2;
                                u.keyMode = 0;
                                u.tonal = 1; });
    auto& p = makePanel();
    openAllSamples();
    // Reads the store anew on each call and returns a copy. It does not touch the panel, so it can
    // still be used after panel.reset().
    auto record = [this] (int64_t id)
    { return *store().getRecord (id); };

    p.getMenus().makeSampleContextMenu (rowOf (kick)).onResult (1);
    EXPECT_EQ (p.getViewModel().rowAt (rowOf (kick)).record.favorite, 1) << "the star shows at once";
    ASSERT_TRUE (settle ([&]
                         { return record (kick).favorite == 1; }));
    EXPECT_EQ (p.getViewModel().rowAt (rowOf (kick)).record.favorite, 1) << "and stays after the reload";

    // 2000122 is 2000113 + 9, the minor item for pitch class 9, so the row and the store should
    // hold key 9 with mode 1.
    p.getMenus().makeSampleContextMenu (rowOf (kick)).onResult (2000122);
    EXPECT_EQ (p.getViewModel().rowAt (rowOf (kick)).record.keyPc, std::optional<int> (9));
    ASSERT_TRUE (settle ([&]
                         { return record (kick).keyPc == std::optional<int> (9); }));
    EXPECT_EQ (record (kick).keyMode, std::optional<int> (1));
    // A key chosen by hand is stored with full confidence.
    EXPECT_EQ (record (kick).keyConfidence, std::optional<double> (1.0));

    // The "No Key" item clears the pitch class but must leave the tonal flag as it was.
    p.getMenus().makeSampleContextMenu (rowOf (keyed)).onResult (2000199);
    ASSERT_TRUE (settle ([&]
                         { return ! record (keyed).keyPc.has_value(); }));
    EXPECT_EQ (record (keyed).tonal, std::optional<int> (1)) << "clearing the key keeps the sound tonal";

    // The second item of "Set Type", stored in lower case as "snare".
    p.getMenus().makeSampleContextMenu (rowOf (kick)).onResult (2000002);
    ASSERT_TRUE (settle ([&]
                         { return record (kick).sampleClass == std::optional<juce::String> ("snare"); }));

    // Dismissed, or chosen after the panel is gone: nothing.
    auto late = p.getMenus().makeSampleContextMenu (rowOf (kick));
    // JUCE reports 0 when a menu is dismissed without a choice.
    late.onResult (0);
    // From here on p refers to a destroyed panel; only the saved callback and the store may be
    // used.
    panel.reset();
    // The sample is a favourite by now, so a toggle that still went through would turn the stored
    // 1 into 0 and fail the last check.
    late.onResult (1);
    pumpFor (100);
    EXPECT_EQ (record (kick).favorite, 1);
}

TEST_F (LibraryBrowserMenus, ACollectionDeletedWhileTheMenuWasOpenIsSkipped)
{
    const auto kick = add ("kick.wav");
    const auto gone = collection ("Alpha", {});
    const auto kept = collection ("Beta", {});
    auto& p = makePanel();
    openAllSamples();
    // Takes the place of the panel's writer, so that jobs counts exactly the writes the menu hands
    // over, and each one is finished when onResult returns.
    InlineWriter writer (store());
    p.getViewModel().writer = &writer;

    const auto menu = p.getMenus().makeSampleContextMenu (rowOf (kick));
    // The deletion goes through the fixture's write and not through the inline writer, so the job
    // count stays at 0. The menu was made earlier and still lists both collections.
    write ([&] (auto& s)
           { return s.deleteCollection (gone); });
    p.getViewModel().reloadCollections();
    // Item 100 stood for "Alpha", which no longer exists, so no job is handed over.
    menu.onResult (100);
    EXPECT_EQ (writer.jobs, 0);
    // Item 101 still has to mean "Beta", although "Beta" is now first in the reloaded list. Read
    // against that new list, 101 would lie past its end.
    menu.onResult (101);
    EXPECT_EQ (writer.jobs, 1);
    tulo::library::LibraryStore::Query query;
    query.collectionId = kept;
    EXPECT_EQ (store().queryRecords (query).size(), 1u);
    // 199 would be position 99, but the menu listed only two collections.
    menu.onResult (199);
    EXPECT_EQ (writer.jobs, 1) << "an id past the list";
}

TEST_F (LibraryBrowserMenus, FindMatchesSeedsAMatchFromTheStoredRecord)
{
    const auto kick = add ("kick.wav", [] (Update& u)
                           { u.bpm = 100.0; });
    add ("snare.wav");
    auto& p = makePanel();
    openAllSamples();
    // The search text is set only so that the last check can see the match clear it.
    p.getViewModel().setSearchText ("kick");
    // The items count from 1000001, so 1000002 is position 1, which is the mode expected in
    // matchOptions.
    p.getMenus().makeSampleContextMenu (rowOf (kick)).onResult (1000002);
    EXPECT_TRUE (p.getViewModel().matchActive);
    EXPECT_EQ (p.getViewModel().matchSeed.id, kick);
    EXPECT_EQ (p.getViewModel().matchSeed.bpm, std::optional<double> (100.0));
    EXPECT_EQ (p.getViewModel().matchOptions.mode, 1);
    EXPECT_TRUE (p.getViewModel().searchText.isEmpty());
}

TEST_F (LibraryBrowserMenus, ReanalyzeMarksTheSamplePendingAndAnalysesItAgain)
{
    const auto kick = add ("kick.wav", {}, 4410);
    auto& p = makePanel();
    openAllSamples();
    // The file on disk is replaced by a longer one after the sample was registered, so a new
    // analysis can be told from the old result by its duration.
    ASSERT_TRUE (writeTone (samplesFolder().getChildFile ("kick.wav"), 99, 22050));
    const auto menu = p.getMenus().makeSampleContextMenu (rowOf (kick));

    // Writes run before analyses: a held write after the marking keeps the analysis waiting.
    ThreadGate first, second;
    // The first gate blocks the writing thread, the menu queues its marking behind it, and the
    // second gate queues behind the marking. Releasing the first lets the marking run and stops
    // the thread again, so "pending" can be read without racing the analysis.
    first.holdIn (service());
    ASSERT_TRUE (first.waitEntered());
    menu.onResult (5);
    second.holdIn (service());
    first.release();
    ASSERT_TRUE (second.waitEntered());
    EXPECT_EQ (store().getRecord (kick)->analysisStatus, "pending");
    second.release();
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                // "done" alone could be the status from before, so the length is
                                // checked too: 22050 frames at 44100 Hz are 0.5 seconds.
                                const auto r = store().getRecord (kick);
                                return r->analysisStatus == "done" && r->durationSeconds.has_value() && std::abs (*r->durationSeconds - 0.5) < 0.01; },
                            20000));
}
} // namespace
