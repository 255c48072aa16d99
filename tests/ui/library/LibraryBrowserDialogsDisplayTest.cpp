/*
 * Runs the library panel in a real window and checks its dialogs, menus, folder chooser, mouse
 * gestures and Space key. Each test shows the panel, triggers an action through a prompt, a menu
 * result or an event, and pumps the message loop until a window appears or the store has changed.
 * Windows close and writes finish later than the call that starts them, so results are waited for
 * under a deadline instead of being read at once. The base fixture handles focus and cleanup; two
 * further fixtures add pointer events sent through the window's peer and an audio processor that
 * renders blocks.
 */
#include "ui/library/LibraryPanelTestSupport.h"

#include "engine/AudioEngine.h"
#include "processor/SettingsStore.h"
#include "state/Identifiers.h"
#include "support/OnScreenDeadline.h"
#include "ui/dialogs/ChooserStartFolder.h"
#include "ui/library/LibraryContextMenus.h"
#include "ui/library/LibraryImportStatus.h"
#include "ui/library/LibraryListPointer.h"
#include "ui/library/LibraryPreview.h"
#include "ui/library/LibraryPrompts.h"
#include "ui/library/LibrarySampleList.h"

#include <map>

namespace
{
using namespace tulo::test;

/** The panel on the screen, where menus and alert windows really show. */
class LibraryDisplayFixture : public LibraryPanelFixture
{
protected:
    // The skip returns from this function before the base set-up has run, so processor and panel
    // are then still null. Since TearDown runs after a skip too, both it and the derived fixtures
    // check for null first.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs a display (the suite runs under Xvfb)";
        LibraryPanelFixture::SetUp();
        // A menu closes itself while the program is not the active one; the pointer stays off
        // every window, where it cannot move anything.
        juce::Desktop::setMousePosition ({ 1270, 790 });
        // With previewing on selection turned off, selecting or pressing a row starts no sound.
        // Tests can then take a previewed id of -1 as proof that no explicit request was made.
        processor->getSettingsStore().set (tulo::ids::autoPreviewOnSelect, false);
    }

    // Closes menus first and then the two dialogs with result 0, the same as Cancel, so no pending
    // action runs. The base tear-down must wait until the modal stack is empty, because closing
    // finishes in the message loop and the callbacks would otherwise meet a panel already
    // destroyed. The panel may be null, after a skip or when a test has destroyed it itself.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (panel != nullptr)
            for (auto* window : { panel->getPrompts().getTextPrompt(), panel->getPrompts().getConfirmation() })
                if (window != nullptr)
                    window->exitModalState (0);
        pumpUntil ([]
                   { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                   onScreenDeadlineMs);
        LibraryPanelFixture::TearDown();
    }

    // Puts the panel on the desktop and waits until its window has the keyboard focus. The failed
    // wait is an EXPECT, so the test goes on and reports its own failures too. Callers need the
    // focus because a menu closes by itself in an inactive program.
    Panel& showPanel()
    {
        auto& p = makePanel (300, 700);
        p.addToDesktop (0);
        p.setBounds (100, 40, 300, 700);
        p.setVisible (true);
        pumpFor (100);
        p.toFront (true);
        // The program counts as the active one from an earlier window's focus too: the server's
        // own answer says that this window has it.
        EXPECT_TRUE (pumpUntil ([&p]
                                { return juce::Process::isForegroundProcess() && p.getPeer()->isFocused(); },
                                onScreenDeadlineMs))
            << "the panel's window holds the keyboard focus";
        return p;
    }

    // Takes one of the prompt getters as a member pointer, so the same wait serves both kinds of
    // dialog. It returns at once if the dialog is already open and gives null after the deadline;
    // callers check for that before they use the window.
    juce::AlertWindow* waitFor (juce::AlertWindow* (tulo::LibraryPrompts::*slot)() const noexcept)
    {
        auto& prompts = panel->getPrompts();
        pumpUntil ([&]
                   { return (prompts.*slot)() != nullptr; },
                   onScreenDeadlineMs);
        return (prompts.*slot)();
    }

    juce::AlertWindow* prompt() { return waitFor (&tulo::LibraryPrompts::getTextPrompt); }
    juce::AlertWindow* confirmation() { return waitFor (&tulo::LibraryPrompts::getConfirmation); }

    static juce::String nameText (juce::AlertWindow& window) { return window.getTextEditorContents ("name"); }

    /** Types into the prompt and leaves it with the button's result. */
    void answer (juce::AlertWindow& window, const juce::String& text, int result)
    {
        // The text must be in the editor before the window is left, since the result callback
        // reads it then. The short pump lets that callback run; afterwards the window reference
        // must be treated as gone.
        window.getTextEditor ("name")->setText (text);
        window.exitModalState (result);
        pumpFor (30);
    }

    static void close (juce::AlertWindow& window, int result)
    {
        window.exitModalState (result);
        pumpFor (30);
    }

    // Cuts the title off the window's description, which has the form title, point, space,
    // message: "Set BPM. BPM:" gives "BPM:". If the prefix is not there the result is empty, so a
    // changed title shows up as a failed message check.
    static juce::String messageOf (juce::AlertWindow& window)
    {
        return window.getDescription().fromFirstOccurrenceOf (window.getName() + ". ", false, false);
    }

    /** The window's button texts in order, joined by "|". */
    static juce::String buttonsOf (juce::AlertWindow& window)
    {
        juce::StringArray texts;
        for (auto* child : window.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child))
                texts.add (b->getButtonText());
        return texts.joinIntoString ("|");
    }

    // Waits up to ten seconds for a condition on the store, then pumps a little longer so that the
    // completion which follows the write reaches the panel too. The return value tells whether the
    // condition was met, not whether the panel has caught up.
    bool settle (const std::function<bool()>& condition)
    {
        const auto ok = pumpUntil (condition, 10000);
        pumpFor (50);
        return ok;
    }

    std::vector<juce::String> collectionNames()
    {
        std::vector<juce::String> names;
        for (const auto& c : store().listCollections())
            names.push_back (c.name);
        return names;
    }

    /** The showing menu's window; null when none shows. */
    static juce::Component* menuWindow()
    {
        // Alert windows are modal as well, so they are passed over: a dialog left open must not be
        // taken for a menu. Windows already hidden but not yet removed from the modal stack are
        // ignored too.
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int m = 0; m < modal.getNumModalComponents(); ++m)
            if (auto* c = modal.getModalComponent (m); c != nullptr && c->isShowing() && dynamic_cast<juce::AlertWindow*> (c) == nullptr)
                return c;
        return nullptr;
    }

    /** The menu's window once it shows; null when none came by the deadline. */
    static juce::Component* waitForMenuWindow()
    {
        juce::Component* window = nullptr;
        // The assignment inside the condition keeps the window found by the last check, so the
        // caller gets the same one that ended the wait.
        pumpUntil ([&window]
                   { return (window = menuWindow()) != nullptr; },
                   onScreenDeadlineMs);
        return window;
    }

    /** The menu's item titles as its accessibility tree names them. */
    static juce::StringArray itemsOf (juce::Component& window)
    {
        juce::StringArray items;
        // A std::function, because the lambda has to call itself for each child. Items sit at some
        // depth inside the menu window, and going through the children in order keeps the titles
        // in menu order.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.add (handler->getTitle());
                walk (*child);
            }
        };
        walk (window);
        return items;
    }

    static void dismissMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpUntil ([]
                   { return menuWindow() == nullptr; },
                   onScreenDeadlineMs);
    }
};

//==============================================================================
using LibraryBrowserPromptsDisplay = LibraryDisplayFixture;

TEST_F (LibraryBrowserPromptsDisplay, NamesAreTrimmedAndBlanksCloseWithoutAWrite)
{
    auto& p = showPanel();
    p.getPrompts().promptCreateCollection();
    auto* window = prompt();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "New Collection");
    EXPECT_EQ (messageOf (*window), "Name:");
    EXPECT_EQ (buttonsOf (*window), "OK|Cancel");
    EXPECT_EQ (nameText (*window), "");
    // Result 1 is OK, so the dialog was accepted. The three spaces trim down to nothing, and an
    // empty name closes without an error message and without a write.
    answer (*window, "   ", 1);
    EXPECT_EQ (p.getPrompts().getTextPrompt(), nullptr);
    EXPECT_EQ (p.getPrompts().getConfirmation(), nullptr) << "no message";
    // Time for a wrong write to arrive; an immediate check would pass even if one were on its way.
    pumpFor (100);
    EXPECT_TRUE (store().listCollections().empty());

    p.getPrompts().promptCreateCollection();
    answer (*prompt(), "Drums", 0);
    pumpFor (100);
    EXPECT_TRUE (store().listCollections().empty()) << "Cancel writes nothing";

    p.getPrompts().promptCreateCollection();
    // The stored name is "Drums" without the spaces, which shows that trimming applies to the
    // value written and not just to the check for blanks.
    answer (*prompt(), "  Drums  ", 1);
    ASSERT_TRUE (settle ([&]
                         { return collectionNames() == std::vector<juce::String> { "Drums" }; }));
    ASSERT_EQ (p.getViewModel().collections.size(), 1u) << "the completion reloaded the lists";
}

// One text prompt may be open at a time, and a second request leaves the first with its window,
// its text and its target. Confirmations have a slot of their own and are not blocked by it.
TEST_F (LibraryBrowserPromptsDisplay, ASecondPromptWhileOneIsOpenDoesNothing)
{
    const auto id = write ([&] (auto& s)
                           { return s.createCollection ("Drums"); });
    auto& p = showPanel();
    p.getPrompts().promptRenameCollection (id, "Drums");
    auto* first = prompt();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Rename Collection");
    EXPECT_EQ (nameText (*first), "Drums");
    p.getPrompts().promptRenameCollection (id, "Other");
    // The same pointer proves that the window was kept, and the unchanged text that it was not
    // refilled with "Other".
    EXPECT_EQ (p.getPrompts().getTextPrompt(), first);
    EXPECT_EQ (nameText (*first), "Drums");

    // A confirmation opens beside it.
    p.getPrompts().confirmDeleteCollection (id, "Drums");
    ASSERT_NE (confirmation(), nullptr);
    close (*p.getPrompts().getConfirmation(), 0);

    // The first prompt must still work after the refused request and after the confirmation has
    // closed beside it.
    answer (*first, "Kit", 1);
    ASSERT_TRUE (settle ([&]
                         { return collectionNames() == std::vector<juce::String> { "Kit" }; }));
}

TEST_F (LibraryBrowserPromptsDisplay, TheBpmPromptAcceptsTempoTextsAndExplainsTheOthers)
{
    const auto kick = add ("kick.wav");
    auto& p = showPanel();
    openAllSamples();
    // Reads the store afresh on each call. The record must exist, since the result is used without
    // a check.
    auto bpm = [&]
    { return store().getRecord (kick)->bpm; };

    struct Accepted
    {
        const char* text;
        double value;
    };
    for (const auto& c : { Accepted { "120", 120.0 }, Accepted { "120bpm", 120.0 }, Accepted { "120 BPM", 120.0 }, Accepted { "92,5", 92.5 },
                           Accepted { "92.5", 92.5 } })
    {
        // Clears the tempo before each case. Several texts mean the same 120, so without this the
        // value left by the case before would satisfy the wait below even if nothing had been
        // written.
        write ([&] (auto& s)
               { return s.setUserBpm (kick, std::nullopt); });
        p.getPrompts().promptSetBpm (kick, std::nullopt);
        auto* window = prompt();
        ASSERT_NE (window, nullptr) << c.text;
        EXPECT_EQ (window->getName(), "Set BPM");
        EXPECT_EQ (messageOf (*window), "BPM:");
        answer (*window, c.text, 1);
        // The row changes before the write has finished, so the view model is checked first and
        // the store is waited for after it.
        EXPECT_EQ (p.getViewModel().rowAt (rowOf (kick)).record.bpm, std::optional<double> (c.value)) << c.text << " shows at once";
        ASSERT_TRUE (settle ([&]
                             { return bpm() == std::optional<double> (c.value); }))
            << c.text;
        EXPECT_EQ (p.getPrompts().getConfirmation(), nullptr) << c.text;
    }

    // Just outside the limits on both sides, 19.9 under 20 and 1000 over 999, then two texts that
    // are no numbers. The last accepted case left 92.5 in the store, which is the value that must
    // survive all four.
    for (const auto* text : { "19.9", "1000", "1.2.3", "fast" })
    {
        p.getPrompts().promptSetBpm (kick, bpm());
        answer (*prompt(), text, 1);
        auto* message = confirmation();
        ASSERT_NE (message, nullptr) << text;
        EXPECT_EQ (message->getName(), "Set BPM");
        EXPECT_EQ (messageOf (*message), "\"" + juce::String (text) + "\" is not a valid BPM (use 20 - 999).");
        EXPECT_EQ (buttonsOf (*message), "OK|Cancel");
        // The message uses the confirmation window, with OK and Cancel, but OK has nothing to run
        // here: the stored tempo must stay the same.
        close (*message, 1);
        pumpFor (50);
        EXPECT_EQ (bpm(), std::optional<double> (92.5)) << text << " changes nothing";
    }

    p.getPrompts().promptSetBpm (kick, bpm());
    answer (*prompt(), "", 1);
    EXPECT_EQ (p.getPrompts().getConfirmation(), nullptr) << "an empty text closes quietly";

    // The first text of the prompt.
    EXPECT_EQ (tulo::LibraryPrompts::bpmPromptText (120.004), "120");
    EXPECT_EQ (tulo::LibraryPrompts::bpmPromptText (92.5), "92.50");
    EXPECT_EQ (tulo::LibraryPrompts::bpmPromptText (0.0), "");
    EXPECT_EQ (tulo::LibraryPrompts::bpmPromptText (std::nullopt), "");
    p.getPrompts().promptSetBpm (kick, 120.004);
    EXPECT_EQ (nameText (*prompt()), "120");
}

TEST_F (LibraryBrowserPromptsDisplay, ConfirmationsSayWhatGoesAndRemoveIt)
{
    // Three samples in different places: directly in "Kit", in its sub-folder, and in an unrelated
    // folder. Together they show how far each removal reaches.
    const auto kick = add ("Kit/kick.wav", {}, 4410, juce::String ("Kit"));
    const auto deep = add ("Kit/Sub/deep.wav", {}, 4410, juce::String ("Kit/Sub"));
    const auto other = add ("other.wav", {}, 4410, juce::String ("Other"));
    const auto collectionId = write ([&] (auto& s)
                                     { return s.createCollection ("Drums"); });
    const auto searchId = write ([&] (auto& s)
                                 { return s.createSmartCollection ("Fast", "{}"); });
    const auto kit = samplesFolder().getChildFile ("Kit").getFullPathName();
    // Registers "Kit" as a root, so the test can tell the removal of a sub-folder, which keeps the
    // root, from that of the top folder, which drops it.
    ASSERT_GT (write ([&] (auto& s)
                      { return s.addRoot (kit); }),
               0);
    auto& p = showPanel();

    // One confirmation: how to open it and the exact title, message and first button it must show.
    // Opening is a function because each prompt takes different arguments.
    struct Case
    {
        std::function<void()> open;
        juce::String title, message, button;
    };
    const std::vector<Case> cases {
        { [&]
          { p.getPrompts().confirmRemoveSample (other, "other.wav"); },
          "Remove from Library", "Remove \"other.wav\" from the library? The file on disk is not deleted.", "Remove" },
        { [&]
          { p.getPrompts().confirmRemoveFolder ("Kit/Sub", kit + "/Sub"); },
          "Remove Folder from Library",
          "Remove folder \"" + kit + "/Sub\" and all its samples (including subfolders) from the library? The files on disk are not deleted.", "Remove" },
        { [&]
          { p.getPrompts().confirmDeleteCollection (collectionId, "Drums"); },
          "Delete Collection", "Delete collection \"Drums\"? Samples are not deleted.", "Delete" },
        { [&]
          { p.getPrompts().confirmDeleteSmartCollection (searchId, "Fast"); },
          "Delete Saved Search", "Delete saved search \"Fast\"? The samples it lists are not affected.", "Delete" },
    };
    for (const auto& c : cases)
    {
        c.open();
        auto* window = confirmation();
        ASSERT_NE (window, nullptr) << c.title;
        EXPECT_EQ (window->getName(), c.title);
        EXPECT_EQ (messageOf (*window), c.message);
        EXPECT_EQ (buttonsOf (*window), c.button + "|Cancel");
        // Starts the removal without waiting for it. The next confirmation opens while the write
        // may still be running, and the results of all four are awaited together after the loop.
        close (*window, 1);
    }
    ASSERT_TRUE (settle ([&]
                         { return ! store().getRecord (other).has_value() && ! store().getRecord (deep).has_value() && store().listCollections().empty()
                                  && store().listSmartCollections().empty(); }));
    EXPECT_TRUE (store().getRecord (kick).has_value()) << "a sub-folder takes only its own samples";
    EXPECT_EQ (store().listRoots().size(), 1u) << "and leaves the root";

    p.getPrompts().confirmRemoveFolder ("Kit", kit);
    close (*confirmation(), 1);
    ASSERT_TRUE (settle ([&]
                         { return ! store().getRecord (kick).has_value(); }));
    EXPECT_TRUE (store().listRoots().empty()) << "a top-level folder takes its root too";

    // Cancel runs nothing.
    const auto kept = add ("kept.wav");
    // The sample was added behind the panel's back, which is enough here: the confirmation works
    // with the id and name it is given.
    p.getPrompts().confirmRemoveSample (kept, "kept.wav");
    close (*confirmation(), 0);
    pumpFor (100);
    EXPECT_TRUE (store().getRecord (kept).has_value());
}

// Checks what happens to callbacks that outlive the panel: the results of two open dialogs and a
// completion held by someone else. None of them may touch the destroyed panel or write to the
// store.
TEST_F (LibraryBrowserPromptsDisplay, ABrowserDestroyedWithDialogsOpenRunsNoneOfTheirActions)
{
    const auto kick = add ("kick.wav");
    const auto collectionId = write ([&] (auto& s)
                                     { return s.createCollection ("Drums"); });
    auto& p = showPanel();
    p.getPrompts().promptCreateCollection();
    auto* window = prompt();
    ASSERT_NE (window, nullptr);
    // A name that would turn up in the collection list if closing the prompt were treated as OK.
    window->getTextEditor ("name")->setText ("Never");
    p.getPrompts().confirmRemoveSample (kick, "kick.wav");
    ASSERT_NE (confirmation(), nullptr);
    // Taken while the panel is alive and called after it is gone, like a store write that finishes
    // late.
    auto late = p.getPrompts().makeOrgWriteCompletion();

    // From here on the reference p is invalid; the test goes on with the store alone.
    panel.reset();
    pumpFor (100);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the dialogs went with it";
    late();
    pumpFor (100);
    EXPECT_TRUE (store().getRecord (kick).has_value());
    EXPECT_EQ (collectionNames(), std::vector<juce::String> { "Drums" });
    EXPECT_GT (collectionId, 0);
}

TEST_F (LibraryBrowserPromptsDisplay, MenuItemsThatAskOpenTheirPrompts)
{
    const auto tempo = [] (Update& u)
    { u.bpm = 92.5; };
    const auto kick = add ("Kit/kick.wav", tempo, 4410, juce::String ("Kit"));
    auto& p = showPanel();
    openAllSamples();
    struct Case
    {
        int item;
        bool textPrompt;
        juce::String title, initial;
    };
    // Pairs a menu result with the dialog it must open. The tempo 92.5 set on the sample comes
    // back as "92.50", the prompt's two-decimal form.
    for (const auto& c : { Case { 2, true, "New Collection", "" }, Case { 7, true, "Set BPM", "92.50" }, Case { 4, false, "Remove from Library", "" } })
    {
        // Calls the menu's result handler directly, so no menu window has to open and the test
        // does not depend on pointer or focus.
        p.getMenus().makeSampleContextMenu (rowOf (kick)).onResult (c.item);
        auto* window = c.textPrompt ? prompt() : confirmation();
        ASSERT_NE (window, nullptr) << c.item;
        EXPECT_EQ (window->getName(), c.title);
        if (c.textPrompt)
        {
            EXPECT_EQ (nameText (*window), c.initial);
        }
        // Each prompt must be gone before the next item is tried, because a second text prompt
        // would be ignored while one is open.
        close (*window, 0);
    }

    p.getPrompts().promptNewCollectionAndAdd (kick);
    answer (*prompt(), "Picks", 1);
    // The collection is made and then filled inside one write: wait for both.
    ASSERT_TRUE (settle ([&]
                         {
                             const auto all = store().listCollections();
                             return all.size() == 1 && all.front().name == "Picks" && all.front().memberCount == 1; }));

    const auto first = store().listCollections().front();
    p.getMenus().makeCollectionContextMenu (first.id, first.name).onResult (1);
    ASSERT_NE (prompt(), nullptr);
    EXPECT_EQ (prompt()->getName(), "Rename Collection");
    EXPECT_EQ (nameText (*prompt()), "Picks");
    close (*prompt(), 0);
    const auto& rows = p.getViewModel().rows;
    // Looks the folder row up by kind instead of assuming an index. The distance from the start of
    // the rows is the row number that the menu builder expects.
    const auto folderRow = std::find_if (rows.begin(), rows.end(), [] (const ViewModel::Row& r)
                                         { return r.kind == ViewModel::folder; });
    ASSERT_NE (folderRow, rows.end());
    p.getMenus().makeFolderContextMenu (static_cast<int> (folderRow - rows.begin())).onResult (1);
    ASSERT_NE (confirmation(), nullptr);
    EXPECT_EQ (confirmation()->getName(), "Remove Folder from Library");
    close (*confirmation(), 0);

    // The Save... control asks for a saved search's name.
    p.getViewModel().setSearchText ("kick");
    // The search text has to be set first, since the save control is offered for a current search
    // or filter.
    click (button ("library.save-search"));
    ASSERT_NE (prompt(), nullptr);
    EXPECT_EQ (prompt()->getName(), "Save as Saved Search");
    answer (*prompt(), "Kicks", 1);
    ASSERT_TRUE (settle ([&]
                         { return store().listSmartCollections().size() == 1; }));
    EXPECT_EQ (store().listSmartCollections().front().name, "Kicks");
}

//==============================================================================
/** The list driven through the window as the system sends pointer events. */
juce::FileBrowserComponent* fileBrowserIn (juce::Component& parent)
{
    // Searches depth first and returns the first file browser found, or null when the whole tree
    // has none. The chooser dialog keeps its browser below inner components, so looking at direct
    // children would not be enough.
    for (auto* child : parent.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
            return browser;
        if (auto* inner = fileBrowserIn (*child))
            return inner;
    }
    return nullptr;
}

TEST_F (LibraryBrowserPromptsDisplay, AddFolderOpensInTheHomeFolderThenInTheFolderChosenLastNeverInTheWorkingFolder)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own chooser (zenity or kdialog) opens instead of the framework's, whose folder this test reads";
    // The remembered folder is shared by the whole process, so it is cleared here against earlier
    // tests and again at the end for later ones.
    tulo::ChooserStartFolder::forgetAll();
    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto working = homeFolder.getChildFile ("StartedFromHere");
    ASSERT_TRUE (working.createDirectory());
    ASSERT_TRUE (samplesFolder().createDirectory());
    const auto previousWorking = juce::File::getCurrentWorkingDirectory();
    // Makes the working folder differ from the home folder. If the two were the same, a chooser
    // opening in the wrong one could not be noticed.
    working.setAsCurrentWorkingDirectory();

    showPanel();
    const auto openChooser = [this]
    {
        click (button ("library.add-folder"));
        // The chooser is a desktop window of its own and no child of the panel, so the desktop's
        // components are searched until one is a file chooser dialog. The result is null if none
        // came by the deadline.
        juce::FileChooserDialogBox* box = nullptr;
        pumpUntil ([&]
                   {
                       auto& desktop = juce::Desktop::getInstance();
                       for (int i = 0; i < desktop.getNumComponents() && box == nullptr; ++i)
                           box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i));
                       return box != nullptr; });
        return box;
    };

    auto* box = openChooser();
    ASSERT_NE (box, nullptr) << "Add Folder... opens the framework's chooser";
    auto* browser = fileBrowserIn (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), homeFolder);
    EXPECT_NE (browser->getRoot(), working);

    // The user goes to the samples folder and chooses it: the next chooser opens there.
    browser->setRoot (samplesFolder());
    // Result 1 accepts the dialog with the folder now shown. The pump after it lets the choice be
    // remembered and the old box close, so that the next search does not find it again.
    box->exitModalState (1);
    pumpFor (100);
    box = openChooser();
    ASSERT_NE (box, nullptr);
    browser = fileBrowserIn (*box);
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), samplesFolder());
    // Cancelled, so no import of the folder starts from this second dialog.
    box->exitModalState (0);
    pumpFor (50);

    previousWorking.setAsCurrentWorkingDirectory();
    tulo::ChooserStartFolder::forgetAll();
}

// Sends mouse input through the window's peer, so the framework itself works out the component
// hit, the dragging and the clicks, as it does for real input. Press, drag and release have to
// come in that order, because the framework derives each from the change in buttons since the
// event before. Points are in panel coordinates.
class LibraryBrowserPointerDisplay : public LibraryDisplayFixture
{
protected:
    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        panel->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    void press (juce::Point<int> at, bool right = false)
    {
        // A move without buttons comes first, so the pointer is already over the row when the
        // button goes down.
        send (at, {});
        send (at, juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    // The same button must be given as in the press: an event without it would be a release, not a
    // drag.
    void dragTo (juce::Point<int> at, bool right = false)
    {
        send (at, juce::ModifierKeys (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<int> at) { send (at, {}); }

    /** A point of the panel on a list row, x from the list's left. */
    juce::Point<int> onRow (int row, int x = 100, int y = tulo::LibrarySampleList::rowHeight / 2) const
    {
        // Adds whole rows to the list's top edge: row 2 with y 5 lies 2 * rowHeight + 5 below it.
        // Scrolling is not taken into account, so the list has to be at its top.
        auto& list = panel->getList();
        return { list.getX() + x, list.getY() + row * tulo::LibrarySampleList::rowHeight + y };
    }

    // Finds a row by its key, which does not depend on order: "c:" and an id for a collection,
    // "f:" and a name or path for a folder. It gives -1 when there is none, and tests use that as
    // a result too.
    int rowKeyed (const juce::String& key) const
    {
        const auto& rows = panel->getViewModel().rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (ViewModel::rowKey (rows[i]) == key)
                return static_cast<int> (i);
        return -1;
    }

    bool isOpen (const juce::String& key) const { return panel->getViewModel().isExpanded (key); }
};

TEST_F (LibraryBrowserPointerDisplay, ARightClickOnACollectionOpensItsMenuAtOnceAndTogglesNothing)
{
    const auto id = write ([&] (auto& s)
                           { return s.createCollection ("Drums"); });
    auto& p = showPanel();
    const auto key = "c:" + juce::String (id);
    const auto row = rowKeyed (key);
    ASSERT_GE (row, 0);
    const auto at = onRow (row);
    // Just the press is sent so far. The menu has to open on it, without waiting for the release.
    press (at, true);
    auto* menu = waitForMenuWindow();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (itemsOf (*menu).joinIntoString ("|"), "Rename...|Delete...");
    const auto screen = p.localPointToGlobal (at);
    // Allows 12 px between the click and the menu's corner, because the window's frame and
    // placement may move it slightly.
    EXPECT_LE (menu->getScreenBounds().getTopLeft().getDistanceFrom (screen), 12) << menu->getScreenBounds().toString() << " " << screen.toString();
    release (at);
    pumpFor (30);
    // The release after a right click must not count as a left click, which would have opened the
    // collection.
    EXPECT_FALSE (isOpen (key));
}

TEST_F (LibraryBrowserPointerDisplay, HoldingASampleOpensItsMenuWhereItWasPressed)
{
    const auto kick = add ("kick.wav");
    auto& p = showPanel();
    openAllSamples();
    const auto row = rowOf (kick);
    const auto at = onRow (row, 60);
    press (at);
    // Checks that the press started the timer, with the interval of the class constant, before
    // waiting for what it does.
    EXPECT_TRUE (p.getListPointer().getLongPressTimer().isTimerRunning());
    EXPECT_EQ (p.getListPointer().getLongPressTimer().getTimerInterval(), tulo::LibraryListPointer::longPressMilliseconds);
    // Held until the menu shows, however long a loaded machine takes to bring it up.
    auto* menu = waitForMenuWindow();
    ASSERT_NE (menu, nullptr) << "after the long press";
    EXPECT_TRUE (itemsOf (*menu).contains ("Favorite"));
    const auto screen = p.localPointToGlobal (at);
    EXPECT_LE (menu->getScreenBounds().getTopLeft().getDistanceFrom (screen), 12);
    // The menu opened under a button still held down, so this release reaches the program while
    // the menu shows. It must neither pick the item under the pointer nor click the row.
    release (at);
    pumpFor (50);
    EXPECT_EQ (menuWindow(), menu) << "the release chose nothing";
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
    EXPECT_EQ (p.getViewModel().rowAt (row).record.favorite, 0);
}

TEST_F (LibraryBrowserPointerDisplay, MovingMoreThan8PixelsCancelsTheLongPressAndTheClick)
{
    add ("a.wav", {}, 4410, juce::String ("Alpha"));
    add ("b.wav", {}, 4410, juce::String ("Beta"));
    auto& p = showPanel();
    const auto alpha = rowKeyed ("f:Alpha");
    ASSERT_GE (alpha, 0);

    // 8 px still clicks.
    press (onRow (alpha, 60));
    dragTo (onRow (alpha, 68));
    EXPECT_TRUE (p.getListPointer().getLongPressTimer().isTimerRunning());
    release (onRow (alpha, 68));
    EXPECT_TRUE (isOpen ("f:Alpha"));
    press (onRow (alpha, 60));
    release (onRow (alpha, 60));
    EXPECT_FALSE (isOpen ("f:Alpha")) << "a second click closes it";

    // 9 px neither clicks nor long-presses.
    press (onRow (alpha, 60));
    // One pixel further, 60 to 69, is a drag. The timer stops at once, and the release leaves the
    // folder as it was.
    dragTo (onRow (alpha, 69));
    EXPECT_FALSE (p.getListPointer().getLongPressTimer().isTimerRunning());
    release (onRow (alpha, 69));
    EXPECT_FALSE (isOpen ("f:Alpha"));
    pumpFor (700);
    EXPECT_EQ (menuWindow(), nullptr);

    // A press at the bottom of one folder and a release at the top of the next.
    const auto beta = rowKeyed ("f:Beta");
    ASSERT_EQ (beta, alpha + 1);
    // From 2 px above the row's end to 1 px into the next is a move of just 3 px, within the limit
    // of 8. So it is the change of row, not the distance, that prevents the click on both folders.
    press (onRow (alpha, 60, tulo::LibrarySampleList::rowHeight - 2));
    release (onRow (beta, 60, 1));
    EXPECT_FALSE (isOpen ("f:Alpha"));
    EXPECT_FALSE (isOpen ("f:Beta"));
}

TEST_F (LibraryBrowserPointerDisplay, OnlyTheRightEdgeOfTheCollectionsHeaderAddsACollection)
{
    auto& p = showPanel();
    // A lambda called on the spot, so the index can be const. It gives -1 without a collections
    // header, which the assertion below catches.
    const auto header = [&p]
    {
        for (int i = 0; i < p.getSampleList().getNumRows(); ++i)
            if (p.getViewModel().rowAt (i).kind == ViewModel::collectionsHeader)
                return i;
        return -1;
    }();
    ASSERT_GE (header, 0);
    const auto width = p.getList().getWidth();
    // One pixel outside the active zone, which is the last 44 px of the row; the press at width -
    // 44 is its first column inside.
    press (onRow (header, width - 45));
    release (onRow (header, width - 45));
    pumpFor (50);
    EXPECT_EQ (p.getPrompts().getTextPrompt(), nullptr);
    press (onRow (header, width - 44));
    release (onRow (header, width - 44));
    auto* window = prompt();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "New Collection");
    close (*window, 0);

    // A right click anywhere on the header asks for the name at once, with no menu.
    press (onRow (header, 40), true);
    release (onRow (header, 40));
    ASSERT_NE (prompt(), nullptr);
    EXPECT_EQ (prompt()->getName(), "New Collection");
    EXPECT_EQ (menuWindow(), nullptr);
}

// Imports two folders that are both named "Loops", edits the samples of the second, and removes
// the first through its menu. Roots must be told apart by full path: going by name would remove or
// merge the wrong samples and lose the edits.
TEST_F (LibraryBrowserPointerDisplay, RemovingOneOfTwoSameNamedRootsThroughItsMenuKeepsTheOtherWithItsEdits)
{
    const auto first = samplesFolder().getChildFile ("d/Loops");
    const auto second = samplesFolder().getChildFile ("e/Samples/Loops");
    // Raised before each file is written, so the four files get the numbers 41 to 44 and none has
    // the same content as another.
    int seed = 40;
    for (const auto& folder : { first, second })
        for (const auto* name : { "a.wav", "Old/b.wav" })
            ASSERT_TRUE (writeTone (folder.getChildFile (name), ++seed)) << name;

    // Both imported the user's way: "Add Folder..." and the chosen folder.
    auto& p = showPanel();
    juce::File chosen;
    // Replaces the dialog with one that answers at once with the file in chosen. It is captured by
    // reference, so each round of the loop sets the folder before it clicks the button.
    p.getImportStatus().setFolderChooser ([&chosen] (tulo::LibraryImportStatus::FolderChoice done)
                                          { done (chosen); });
    for (const auto& folder : { first, second })
    {
        chosen = folder;
        click (button ("library.add-folder"));
        // The first import must be over before the second click, so each folder is a batch of its
        // own.
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! service().isBatchActive(); },
                                20000));
    }
    // An import can end before its analysis has. Waiting until all four records are done keeps a
    // late analysis from writing during the edits below, which include a tempo.
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                const auto records = store().queryRecords ({});
                                return records.size() == 4u && std::all_of (records.begin(), records.end(), [] (const auto& r)
                                                                            { return r.analysisStatus == "done"; }); },
                            20000));

    // The second root's samples carry a favourite, a correction and a collection, each
    // written through the browser's own actions.
    std::vector<int64_t> kept;
    // Picks the second root's samples by path, since their file names are the same as those in the
    // first root.
    for (const auto& record : store().queryRecords ({}))
        if (juce::File (record.path).isAChildOf (second))
            kept.push_back (record.id);
    ASSERT_EQ (kept.size(), 2u);
    auto& model = p.getViewModel();
    model.createCollectionAction ("Keep", {});
    // The collection's id is needed for the next step, so it has to be in the store before the
    // samples can be added.
    ASSERT_TRUE (settle ([&]
                         { return store().listCollections().size() == 1u; }));
    const auto collection = store().listCollections().front().id;
    for (const auto id : kept)
    {
        model.toggleFavorite (id, false, {});
        model.setUserBpm (id, 93.0, {});
        model.addSampleToCollection (collection, id, {});
    }
    ASSERT_TRUE (settle ([&]
                         { return store().listCollections().front().memberCount == 2; }));
    // Loads the lists from the store and rebuilds the rows, so the row numbers used below match
    // the current data.
    model.reloadAll();
    model.rebuildAndNotify();

    // Each root is a row of its own, saying where it lies.
    std::vector<juce::String> labels;
    for (int i = 0; i < p.getSampleList().getNumRows(); ++i)
        if (p.getViewModel().rowAt (i).kind == ViewModel::folder)
            labels.push_back (p.getViewModel().rowAt (i).label);
    EXPECT_EQ (labels, (std::vector<juce::String> { "Loops (" + first.getParentDirectory().getFullPathName() + ")",
                                                    "Loops (" + second.getParentDirectory().getFullPathName() + ")" }));

    // With two roots of the same name, the key holds the full path instead of the bare name used
    // for a single folder such as "f:Alpha".
    const auto row = rowKeyed ("f:" + first.getFullPathName());
    ASSERT_GE (row, 0);
    press (onRow (row), true);
    auto* menu = waitForMenuWindow();
    ASSERT_NE (menu, nullptr);
    release (onRow (row));
    juce::AccessibilityHandler* item = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // The item is found by its accessible title and pressed through its accessibility
            // action, which avoids working out where in the menu window it is drawn.
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == "Remove Folder from Library")
                item = handler;
            find (*child);
        }
    };
    find (*menu);
    ASSERT_NE (item, nullptr);
    // Gives false if the item has no press action, so the test stops here and not at the
    // confirmation that would never come.
    ASSERT_TRUE (item->getActions().invoke (juce::AccessibilityActionType::press));
    auto* window = confirmation();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (messageOf (*window), "Remove folder \"" + first.getFullPathName()
                                        + "\" and all its samples (including subfolders) from the library? The files on disk are not deleted.");
    close (*window, 1);
    // Two of four records left shows how many went; the loop below checks that they are the right
    // ones.
    ASSERT_TRUE (settle ([&]
                         { return store().queryRecords ({}).size() == 2u; }));

    for (const auto id : kept)
    {
        const auto record = store().getRecord (id);
        ASSERT_TRUE (record.has_value()) << id;
        EXPECT_EQ (record->favorite, 1);
        EXPECT_EQ (record->bpm, std::optional<double> (93.0));
    }
    // The membership of both samples has to survive as well as their own fields.
    EXPECT_EQ (store().listCollections().front().memberCount, 2);
    const auto roots = store().listRoots();
    ASSERT_EQ (roots.size(), 1u);
    EXPECT_EQ (roots.front().path, second.getFullPathName());
    EXPECT_LT (rowKeyed ("f:" + first.getFullPathName()), 0);
    EXPECT_GE (rowKeyed ("f:" + second.getFullPathName()), 0);
    EXPECT_TRUE (first.getChildFile ("a.wav").existsAsFile()) << "the files on disk stay";
}

//==============================================================================
/** Space reads the key's state from the display, so these run there. */
class LibraryBrowserKeysDisplay : public LibraryDisplayFixture
{
protected:
    void SetUp() override
    {
        LibraryDisplayFixture::SetUp();
        // Null when the base set-up was skipped. Otherwise the processor is prepared for blocks of
        // 512 at 44100, the size that playUntilShown renders.
        if (processor != nullptr)
            processor->prepareToPlay (44100.0, 512);
    }

    void TearDown() override
    {
        // Stops the audio side before the base tear-down takes the processor apart.
        if (processor != nullptr)
            processor->releaseResources();
        LibraryDisplayFixture::TearDown();
    }

    /** Right after a request: renders blocks, with the message loop running, until the engine
        starts the preview, then runs the loop alone until the panel shows it playing. Held
        there, the preview waits for the panel's poll however late a loaded machine runs it,
        instead of playing out before the poll has seen it. Only these blocks start a preview,
        so the engine's count on entry is its count before the request. */
    bool playUntilShown()
    {
        auto& engine = processor->getAudioEngine();
        const auto startsBefore = engine.previewStartCount();
        juce::AudioBuffer<float> buffer (2, 512);
        return pumpUntil ([&]
                          {
                              // Rendering ends as soon as the engine has counted a new start. The
                              // condition then goes on being tested without blocks, so the sample
                              // does not advance while the panel's poll catches up.
                              if (engine.previewStartCount() == startsBefore)
                              {
                                  juce::MidiBuffer midi;
                                  // The buffer is reused and holds the last output, so it is
                                  // emptied before each block.
                                  buffer.clear();
                                  processor->processBlock (buffer, midi);
                              }
                              return panel->getPreview().isPreviewShownPlaying(); },
                          onScreenDeadlineMs);
    }

    // Hands the key to the panel directly and returns whether the panel used it. The physical key
    // stays up, which matters for the calls to keyStateChanged in the test.
    bool space (juce::ModifierKeys mods = {}) { return panel->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, mods, ' ')); }
};

TEST_F (LibraryBrowserKeysDisplay, HoldingSpaceTogglesThePreviewOnce)
{
    // 88200 samples are two seconds at the rate the processor is prepared for, long enough that
    // the preview is not over between the steps.
    const auto kick = add ("kick.wav", {}, 88200);
    auto& p = showPanel();
    openAllSamples();
    p.getList().selectRow (rowOf (kick));
    ASSERT_EQ (p.getPreview().getPreviewedSampleId(), -1);

    EXPECT_TRUE (space());
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), kick);
    ASSERT_TRUE (playUntilShown());
    // The panel has seen no release since the first press, so this one counts as the key
    // repeating. It is still reported as used, or the key would pass on to another component.
    EXPECT_TRUE (space()) << "a repeat of the held key";
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), kick) << "toggles nothing more";
    // The panel looks up whether Space is really down. It is not, so this call ends the hold and
    // the next press toggles again.
    p.keyStateChanged (false);
    EXPECT_TRUE (space());
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1) << "released and pressed again: stopped";

    // Space with Shift and other keys are left unused, so shortcuts elsewhere can still receive
    // them.
    EXPECT_FALSE (space (juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('a')));

    // Focus lost while held: the next Space toggles.
    p.keyStateChanged (false);
    EXPECT_TRUE (space());
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), kick);
    ASSERT_TRUE (playUntilShown());
    // Without focus the panel would miss the release of the key. Losing it therefore has to end
    // the hold by itself, or the next Space would be taken for a repeat.
    p.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (space());
    EXPECT_EQ (p.getPreview().getPreviewedSampleId(), -1);
}
} // namespace
