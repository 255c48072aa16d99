/*
 * Builds each menu of AppMenuBarModel, flattens it into plain rows and compares texts, ids,
 * shortcuts and enabled flags with literal values. The way back is tested by passing ids to
 * menuItemSelected and reading what a recording listener logged. State comes in through provider
 * lambdas, and some capture a test's local by reference, so a test can change that local and ask
 * for the menu again. The ids stand here as bare numbers, so renumbering a command in the model
 * means changing these tables too. Listeners are registered by address and are removed before they
 * go out of scope.
 */
#include "app/AppMenuBarModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** One menu line as the user sees it. */
struct Row
{
    // Zero for a separator. A submenu line may carry zero as well, so checks that skip separators
    // look at the submenu flag too.
    int id;
    juce::String text;
    bool enabled;
    juce::String shortcut;
    bool submenu;
};

// Copies what it needs out of the menu, so the rows stay usable after a temporary menu is gone.
std::vector<Row> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    // The iterator does not descend unless asked to, so a submenu appears as one row and its own
    // items need submenuOf.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // A separator gets a visible text, so that a list of texts also shows where the dividing
        // lines fall.
        if (item.isSeparator)
            rows.push_back ({ 0, "---", false, {}, false });
        else
            rows.push_back ({ item.itemID, item.text, item.isEnabled, item.shortcutKeyDescription, item.subMenu != nullptr });
    }
    return rows;
}

// The pointer leads into the caller's vector, which must outlive it unchanged. Of several equal
// texts, such as "---", the first one wins; null means there is no such line.
const Row* find (const std::vector<Row>& rows, const juce::String& text)
{
    for (const auto& row : rows)
        if (row.text == text)
            return &row;
    return nullptr;
}

// Returns a copy, so the result does not depend on the parent menu's lifetime. A missing submenu
// comes back as an empty menu, which then fails the caller's check on the row count.
juce::PopupMenu submenuOf (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    return {};
}

/** Logs every listener call by name and argument. */
struct RecordingListener final : AppMenuBarModel::Listener
{
    void audioSettingsRequested() override { calls.add ("audioSettings"); }
    void saveProjectRequested() override { calls.add ("save"); }
    void saveProjectAsRequested() override { calls.add ("saveAs"); }
    void newProjectRequested() override { calls.add ("new"); }
    void openProjectRequested() override { calls.add ("open"); }
    // Logs the file name without its folder: /tmp/recent2.tulo becomes "recent recent2.tulo".
    void openRecentProjectRequested (const juce::File& f) override { calls.add ("recent " + f.getFileName()); }
    void newSp1200ProjectRequested (int v) override { calls.add ("sp1200 " + juce::String (v)); }
    void importLegacyProjectRequested() override { calls.add ("importLegacy"); }
    void importSp12ProjectRequested() override { calls.add ("importSp12"); }
    void exportMixdownRequested() override { calls.add ("mixdown"); }
    void exportStemsRequested() override { calls.add ("stems"); }
    void exportPadRequested() override { calls.add ("pad"); }
    void exportSp12Requested() override { calls.add ("sp12"); }
    void exportHfeRequested() override { calls.add ("hfe"); }
    void quitRequested() override { calls.add ("quit"); }
    void aboutRequested() override { calls.add ("about"); }
    void userManualRequested() override { calls.add ("manual"); }
    void newsRequested() override { calls.add ("news"); }
    void undoRequested() override { calls.add ("undo"); }
    void redoRequested() override { calls.add ("redo"); }
    // The number keeps a jump through the history apart from the plain Undo command, which logs
    // "undo" alone.
    void undoStepsRequested (int n) override { calls.add ("undo " + juce::String (n)); }
    void redoStepsRequested (int n) override { calls.add ("redo " + juce::String (n)); }
    void loadSampleRequested() override { calls.add ("loadSample"); }
    void toggleFullscreenRequested() override { calls.add ("fullscreen"); }
    void showViewRequested (int v) override { calls.add ("view " + juce::String (v)); }
    void storeRequested() override { calls.add ("store"); }
    void settingsRequested() override { calls.add ("settings"); }

    // Holds the calls in the order they came. Tests clear it between steps so that a comparison
    // sees only the latest selections.
    juce::StringArray calls;
};

// Reduces a menu to its texts, so that one comparison covers order, missing lines and extra lines.
juce::StringArray texts (const std::vector<Row>& rows)
{
    juce::StringArray out;
    for (const auto& row : rows)
        out.add (row.text);
    return out;
}
} // namespace

// With no provider set, the file commands are enabled, Undo and Redo are disabled, and the two
// lists that would be empty show one disabled line each.
TEST (AppMenuBarModel, WithoutProvidersEveryMenuHasItsDefaultForm)
{
    AppMenuBarModel model;
    // The position of a name is the index getMenuForIndex takes, from 0 for File to 4 for Help.
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ (model.getMenuBarNames(), (juce::StringArray { "File", "Edit", "View", "Options", "Help" }));

    // Kept in a local because the Open Recent submenu is taken from the same menu further down.
    const auto fileMenu = model.getMenuForIndex (0, {});
    const auto file = rowsOf (fileMenu);
    EXPECT_EQ (texts (file),
               (juce::StringArray { "New Project", "New SP1200 Project (Original)", "New SP1200 Project (Reissue)", "Open Project...",
                                    "Open Recent", "Import Legacy Project...", "Import SP-1200 Disk...", "---", "Save Project",
                                    "Save Project As...", "Save as SP1200 Disk (.sp12)...", "Save as SP1200 Disk (.HFE)...", "---",
                                    "Export Mixdown...", "Export Stems...", "Export Pad...", "---", "Load Sample...", "---", "Quit" }));
    for (const auto& row : file)
    {
        // Separators are reported as disabled by rowsOf, and Open Recent is a submenu, so neither
        // belongs in this check.
        if (row.id != 0 && ! row.submenu)
        {
            EXPECT_TRUE (row.enabled) << row.text;
        }
    }

    // An empty shortcut means that the line must show none, so the commands without a key are
    // checked as well.
    struct Expected
    {
        const char* text;
        int id;
        const char* shortcut;
    };
    for (const auto& e : { Expected { "New Project", 4104, "Ctrl+N" }, Expected { "New SP1200 Project (Original)", 4123, "" },
                           Expected { "New SP1200 Project (Reissue)", 4124, "" }, Expected { "Open Project...", 4105, "Ctrl+O" },
                           Expected { "Import Legacy Project...", 4114, "" }, Expected { "Import SP-1200 Disk...", 4118, "" },
                           Expected { "Save Project", 4106, "Ctrl+S" }, Expected { "Save Project As...", 4107, "Ctrl+Shift+S" },
                           Expected { "Save as SP1200 Disk (.sp12)...", 4119, "" }, Expected { "Save as SP1200 Disk (.HFE)...", 4120, "" },
                           Expected { "Export Mixdown...", 4115, "" }, Expected { "Export Stems...", 4116, "" },
                           Expected { "Export Pad...", 4117, "" }, Expected { "Load Sample...", 4108, "" }, Expected { "Quit", 4100, "Ctrl+Q" } })
    {
        const auto* row = find (file, e.text);
        // Stops the test here on a missing line, because the next checks dereference the pointer.
        ASSERT_NE (row, nullptr) << e.text;
        EXPECT_EQ (row->id, e.id) << e.text;
        EXPECT_EQ (row->shortcut, juce::String (e.shortcut)) << e.text;
    }

    const auto recent = rowsOf (submenuOf (fileMenu, "Open Recent"));
    ASSERT_EQ (recent.size(), 1u);
    // The placeholder has an id of its own, which must not reach a listener;
    // EveryIdReachesItsListenerOperation checks that for 4111 and for the history's 4113.
    EXPECT_EQ (recent[0].id, 4111);
    EXPECT_EQ (recent[0].text, "No Recent Projects");
    EXPECT_FALSE (recent[0].enabled);

    const auto editMenu = model.getMenuForIndex (1, {});
    const auto edit = rowsOf (editMenu);
    ASSERT_EQ (edit.size(), 4u);
    EXPECT_EQ (edit[0].id, 4101);
    EXPECT_EQ (edit[0].text, "Undo");
    EXPECT_FALSE (edit[0].enabled);
    EXPECT_EQ (edit[0].shortcut, "Ctrl+Z");
    EXPECT_EQ (edit[1].id, 4102);
    EXPECT_EQ (edit[1].text, "Redo");
    EXPECT_FALSE (edit[1].enabled);
    EXPECT_EQ (edit[1].shortcut, "Ctrl+Y");
    const auto history = rowsOf (submenuOf (editMenu, "History"));
    ASSERT_EQ (history.size(), 1u);
    EXPECT_EQ (history[0].id, 4113);
    EXPECT_EQ (history[0].text, "No Edits");
    EXPECT_FALSE (history[0].enabled);

    // Index 5 is one past Help and -1 is below File; both give an empty menu.
    EXPECT_TRUE (model.getMenuForIndex (5, {}).getNumItems() == 0);
    EXPECT_TRUE (model.getMenuForIndex (-1, {}).getNumItems() == 0);
}

TEST (AppMenuBarModel, ABusyProjectDisablesTheFileCommandsButTheDialogsRecentLoadSampleAndQuit)
{
    AppMenuBarModel model;
    // The third field marks the project as busy. The first two give it a name that the save line
    // shows.
    model.projectStateProvider = []
    { return AppMenuBarModel::ProjectMenuState { "Beat", false, true }; };
    for (const auto& row : rowsOf (model.getMenuForIndex (0, {})))
    {
        if (row.id == 0 && ! row.submenu)
            continue;
        // The commands that ask for a file open their dialog and wait for the job, or say why not.
        const auto asksForAFile = row.text.startsWith ("Export") || row.text.startsWith ("Save as SP1200") || row.text == "Save Project As...";
        // Every other command must be disabled. The save line reads Save "Beat" here, which
        // matches none of these texts or prefixes, so it is expected to be off.
        const auto stays = asksForAFile || row.text == "Open Recent" || row.text == "Load Sample..." || row.text == "Quit";
        // Comparing for equality catches a command left enabled by mistake as well as one wrongly
        // disabled.
        EXPECT_EQ (row.enabled, stays) << row.text;
    }
}

// The name appears in quotes only when it is not empty and the second field is false; otherwise
// the general label stays.
TEST (AppMenuBarModel, TheSaveLabelNamesATitledProjectOnly)
{
    struct Case
    {
        AppMenuBarModel::ProjectMenuState state;
        const char* label;
    };
    for (const auto& c : { Case { { "Beat", false, false }, "Save \"Beat\"" }, Case { { "Beat", true, false }, "Save Project" },
                           Case { { "", false, false }, "Save Project" } })
    {
        AppMenuBarModel model;
        model.projectStateProvider = [c]
        { return c.state; };
        const auto file = rowsOf (model.getMenuForIndex (0, {}));
        // The save line is found by position because its text is what varies: seven lines and a
        // separator come before it, which makes it index 8.
        EXPECT_EQ (file[8].id, 4106);
        EXPECT_EQ (file[8].text, juce::String (c.label));
    }
}

// A recent file's id is 4608 plus its place in the list. The model resolves it against the list of
// the last File menu it built, not against what the provider would answer now.
TEST (AppMenuBarModel, OpenRecentShowsTenFilesAndResolvesIdsAgainstTheListShown)
{
    AppMenuBarModel model;
    RecordingListener listener;
    model.addListener (&listener);
    juce::Array<juce::File> files;
    // Two more than the menu shows, so recent10 and recent11 must be cut off.
    for (int i = 0; i < 12; ++i)
        files.add (juce::File ("/tmp/recent" + juce::String (i) + ".tulo"));
    // Captured by reference, so later changes to the array reach the model the next time it builds
    // the menu.
    model.recentProjectsProvider = [&files]
    { return files; };

    const auto recent = rowsOf (submenuOf (model.getMenuForIndex (0, {}), "Open Recent"));
    ASSERT_EQ (recent.size(), 10u);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (recent[(size_t) i].id, 4608 + i);
        // The line shows the name without folder or extension: /tmp/recent3.tulo appears as
        // "recent3".
        EXPECT_EQ (recent[(size_t) i].text, "recent" + juce::String (i));
        EXPECT_TRUE (recent[(size_t) i].enabled);
    }

    files.clear(); // the provider changes; the ids still mean what was on screen
    // 4610 - 4608 = 2, the third file of the menu built above, although the provider's array is
    // already empty.
    model.menuItemSelected (4610, 0);
    EXPECT_EQ (listener.calls, juce::StringArray { "recent recent2.tulo" });

    files.add (juce::File ("/tmp/only.tulo"));
    // The returned menu is dropped; the call is made because building it replaces the remembered
    // list. That list now has one entry, so 4608 is valid and 4609 lies past its end.
    model.getMenuForIndex (0, {});
    listener.calls.clear();
    model.menuItemSelected (4609, 0); // no longer in the list
    model.menuItemSelected (4608, 0);
    EXPECT_EQ (listener.calls, juce::StringArray { "recent only.tulo" });
    model.removeListener (&listener);
}

// Undo ids start at 8192 and redo ids at 8448, and the offset is the number of steps minus one.
// The undo part is listed in reverse, so the steps nearest to the present lie next to the current
// mark.
TEST (AppMenuBarModel, HistoryShowsTenStepsOldestOnTopAroundTheCurrentMark)
{
    AppMenuBarModel model;
    AppMenuBarModel::UndoState state;
    // u0 is the next step to undo and u14 the oldest. Only ten fit, so u10 to u14 are left out.
    for (int i = 0; i < 15; ++i)
        state.undoDescriptions.add ("u" + juce::String (i));
    state.redoDescriptions = { "r0", "r1" };
    // canRedo keeps its default, so the Redo line is disabled although the history lists two redo
    // steps: the line and the list depend on different fields.
    state.canUndo = true;
    state.undoDescription = "u0";
    model.undoStateProvider = [&state]
    { return state; };

    const auto editMenu = model.getMenuForIndex (1, {});
    const auto edit = rowsOf (editMenu);
    EXPECT_EQ (edit[0].text, "Undo u0");
    EXPECT_TRUE (edit[0].enabled);
    EXPECT_EQ (edit[1].text, "Redo"); // an empty description: no trailing space
    EXPECT_FALSE (edit[1].enabled);

    const auto history = rowsOf (submenuOf (editMenu, "History"));
    // Ten undo steps, the mark and two redo steps make 13 rows.
    ASSERT_EQ (history.size(), 13u);
    EXPECT_EQ (history.front().id, 8201);
    EXPECT_EQ (history.front().text, "u9");
    EXPECT_EQ (history[9].id, 8192);
    EXPECT_EQ (history[9].text, "u0");
    EXPECT_EQ (history[10].id, 4112);
    EXPECT_EQ (history[10].text, "- Current -");
    EXPECT_FALSE (history[10].enabled);
    EXPECT_EQ (history[11].id, 8448);
    EXPECT_EQ (history[11].text, "r0");
    EXPECT_EQ (history[12].id, 8449);

    RecordingListener listener;
    model.addListener (&listener);
    model.menuItemSelected (8201, 0);
    model.menuItemSelected (8192, 0);
    model.menuItemSelected (8449, 0);
    // The listener gets a count of steps, not an index: 8201 - 8192 + 1 = 10, and 8449 - 8448 + 1
    // = 2.
    EXPECT_EQ (listener.calls, (juce::StringArray { "undo 10", "undo 1", "redo 2" }));
    model.removeListener (&listener);

    // canUndo is still true here, so the list is seen to follow the descriptions alone. The mark
    // then comes first, followed by the two redo steps.
    state.undoDescriptions.clear();
    const auto onlyRedo = rowsOf (submenuOf (model.getMenuForIndex (1, {}), "History"));
    ASSERT_EQ (onlyRedo.size(), 3u);
    EXPECT_EQ (onlyRedo[0].text, "- Current -");
}

TEST (AppMenuBarModel, ViewOptionsAndHelpMenusInBothModes)
{
    AppMenuBarModel model;
    const auto view = rowsOf (model.getMenuForIndex (2, {}));
    EXPECT_EQ (texts (view),
               (juce::StringArray { "Toggle Fullscreen", "---", "Sample Library", "Waveform Editor", "Drum Grid", "Piano Roll", "Song Timeline",
                                    "Tracker", "Effects Rack", "Plugin Browser", "Mixer", "Turntable", "---", "Store..." }));
    EXPECT_EQ (view[0].id, 4109);
    EXPECT_EQ (view[0].shortcut, "F11");
    // Maps the order on screen to view numbers. The first row, Sample Library, is view 8, so its
    // id is 4352 + 8 = 4360.
    const int viewIds[] = { 8, 2, 0, 1, 3, 4, 6, 7, 9, 5 };
    for (int i = 0; i < 10; ++i)
    {
        // The offset of 2 skips Toggle Fullscreen and the separator below it.
        const auto& row = view[(size_t) i + 2];
        EXPECT_EQ (row.id, 4352 + viewIds[i]) << row.text;
        // The letters are indexed by view number, not by row: view 8 gives L, so Sample Library
        // shows Ctrl+L, and view 0, the Drum Grid, shows Ctrl+G.
        EXPECT_EQ (row.shortcut, "Ctrl+" + juce::String::charToString ((juce::juce_wchar) "GPETKDFBLM"[viewIds[i]])) << row.text;
    }
    EXPECT_EQ (view.back().id, 4127);

    const auto options = rowsOf (model.getMenuForIndex (3, {}));
    EXPECT_EQ (texts (options), (juce::StringArray { "Settings...", "Audio Device Setup..." }));
    EXPECT_EQ (options[0].id, 4110);
    EXPECT_EQ (options[1].id, 4097);
    const auto help = rowsOf (model.getMenuForIndex (4, {}));
    EXPECT_EQ (texts (help), (juce::StringArray { "Tulo User Manual", "News", "---", "About Tulo Studio" }));
    EXPECT_EQ (help[0].id, 4125);
    EXPECT_EQ (help[1].id, 4126);
    // Index 3, because the separator takes index 2.
    EXPECT_EQ (help[3].id, 4103);

    // Switched on the same model, so the menus asked for from here on must follow the flag without
    // a new model.
    model.pluginMode = true;
    const auto file = rowsOf (model.getMenuForIndex (0, {}));
    // Quit goes but the separator above it stays, so the menu ends in a dividing line.
    EXPECT_EQ (file.back().text, "---");
    EXPECT_EQ (file[file.size() - 2].text, "Load Sample...");
    EXPECT_EQ (find (file, "Quit"), nullptr);
    for (const auto& row : file)
        EXPECT_TRUE (row.shortcut.isEmpty()) << row.text;
    // Toggle Fullscreen and its separator are gone, which moves the Sample Library to the top.
    // Only the Drum Grid keeps its shortcut.
    const auto pluginView = rowsOf (model.getMenuForIndex (2, {}));
    EXPECT_EQ (pluginView[0].text, "Sample Library");
    for (const auto& row : pluginView)
        EXPECT_EQ (row.shortcut, row.text == "Drum Grid" ? juce::String ("Ctrl+G") : juce::String()) << row.text;
    EXPECT_EQ (texts (rowsOf (model.getMenuForIndex (3, {}))), juce::StringArray { "Settings..." });
    const auto edit = rowsOf (model.getMenuForIndex (1, {}));
    // Unlike the File commands, Undo and Redo still show their shortcuts in plugin mode.
    EXPECT_EQ (edit[0].shortcut, "Ctrl+Z");
    EXPECT_EQ (edit[1].shortcut, "Ctrl+Y");
}

TEST (AppMenuBarModel, EveryIdReachesItsListenerOperation)
{
    AppMenuBarModel model;
    // Two listeners, to show that a selection reaches both and not just the first one added.
    RecordingListener first, second;
    model.addListener (&first);
    model.addListener (&second);

    struct Case
    {
        int id;
        const char* call;
    };
    // Ranges are tested at both ends: views 4352 to 4361, undo steps 8192 to 8201 and redo steps
    // 8448 to 8457, ten ids each.
    const Case cases[] = { { 4097, "audioSettings" }, { 4100, "quit" }, { 4101, "undo" }, { 4102, "redo" }, { 4103, "about" }, { 4104, "new" }, { 4105, "open" }, { 4106, "save" }, { 4107, "saveAs" }, { 4108, "loadSample" }, { 4109, "fullscreen" }, { 4110, "settings" }, { 4114, "importLegacy" }, { 4115, "mixdown" }, { 4116, "stems" }, { 4117, "pad" }, { 4118, "importSp12" }, { 4119, "sp12" }, { 4120, "hfe" }, { 4123, "sp1200 1" }, { 4124, "sp1200 2" }, { 4125, "manual" }, { 4126, "news" }, { 4127, "store" }, { 4352, "view 0" }, { 4361, "view 9" }, { 8192, "undo 1" }, { 8201, "undo 10" }, { 8448, "redo 1" }, { 8457, "redo 10" } };
    for (const auto& c : cases)
    {
        // Clearing both logs on each pass makes the comparison mean exactly one call per id.
        first.calls.clear();
        second.calls.clear();
        // The menu index is 3 for all ids, whichever menu they belong to, so the id alone must
        // decide the call.
        model.menuItemSelected (c.id, 3);
        EXPECT_EQ (first.calls, juce::StringArray { c.call }) << c.id;
        EXPECT_EQ (second.calls, juce::StringArray { c.call }) << c.id;
    }

    first.calls.clear();
    // Ids that must do nothing: the disabled placeholders and the current mark (4111 to 4113), the
    // first id past each range (4362, 8202, 8458), and 4608, which has no file behind it because
    // no File menu was built in this test.
    for (const auto id : { 4111, 4112, 4113, 4121, 4362, 4608, 8202, 8458, 0 })
        model.menuItemSelected (id, 0);
    EXPECT_TRUE (first.calls.isEmpty()) << first.calls.joinIntoString (", ");
    model.removeListener (&first);
    model.removeListener (&second);
}

TEST (AppMenuBarModel, UndoStateAndWindowTitleFollowTheirSources)
{
    juce::UndoManager undo;
    // Does no work but reports success, because the undo manager does not record an action whose
    // perform returns false.
    struct Step final : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };
    undo.beginNewTransaction ("First");
    // The undo manager takes ownership of the raw pointer.
    undo.perform (new Step());
    undo.beginNewTransaction ("Second");
    undo.perform (new Step());
    // Leaves one transaction on each side: "First" can be undone and "Second" redone.
    undo.undo();

    const auto state = AppMenuBarModel::makeUndoState (undo);
    EXPECT_TRUE (state.canUndo);
    EXPECT_TRUE (state.canRedo);
    EXPECT_EQ (state.undoDescription, "First");
    EXPECT_EQ (state.redoDescription, "Second");
    EXPECT_EQ (state.undoDescriptions, juce::StringArray { "First" });
    EXPECT_EQ (state.redoDescriptions, juce::StringArray { "Second" });

    // An empty name becomes "Untitled", and the flag puts a star directly after the name.
    EXPECT_EQ (AppMenuBarModel::makeWindowTitle ("", true), "Untitled* - Tulo Studio");
    EXPECT_EQ (AppMenuBarModel::makeWindowTitle ("Beat", false), "Beat - Tulo Studio");
    EXPECT_EQ (AppMenuBarModel::makeWindowTitle ("", false), "Untitled - Tulo Studio");
}
