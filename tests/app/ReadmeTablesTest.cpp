// The README's key and view tables against the program: each key it lists is pressed through
// the editor's key handler (and, where the editor passes it on, the window's), each view is
// opened by the key and the menu item it names, and what a user would see is checked.
#include "app/AppMenuBarModel.h"
#include "app/PluginEditor.h"

#include "MachineWindowFixture.h"
#include "PluginEditorTestSupport.h"
#include "edit/EditHistory.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/FakeKeyboard.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/settings/SettingsView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulo::test
{
namespace
{
    using ViewId = MachineView::ViewId;

    //==============================================================================
    /** The rows of the Markdown table under the heading `## heading`, as their trimmed cells,
        the header row and the separator row left out. */
    std::vector<juce::StringArray> tableUnder (const juce::String& heading)
    {
        // The path is a macro set by the build. A file that cannot be read gives an empty text and
        // so no rows, which both tests report as a missing table.
        const auto readme = juce::File (TULO_README_PATH);
        const auto lines = juce::StringArray::fromLines (readme.loadFileAsString());
        std::vector<juce::StringArray> rows;
        auto inSection = false, headerSeen = false;
        for (const auto& line : lines)
        {
            // Only second-level headings count: a line that starts with "### " does not match and
            // stays part of its section.
            if (line.startsWith ("## "))
            {
                // The next heading ends the search, so a later section of the same name is not
                // read.
                if (inSection)
                    break;
                inSection = line.substring (3).trim() == heading;
                continue;
            }
            if (! inSection || ! line.trimStart().startsWith ("|"))
                continue;
            // The outer bars are cut off before the split, so a row has to end with a bar or it
            // loses its last character. The backtick is given as a quote character: a bar between
            // backticks does not split the cell, and the backticks stay in it for backticked() to
            // find.
            auto cells = juce::StringArray::fromTokens (line.trim().substring (1).dropLastCharacters (1), "|", "`");
            cells.trim();
            // The exchange gives false for the first row only, which drops the header. The
            // separator is known by a first cell of dashes, colons and spaces; an empty first cell
            // passes that test too, so such a row is skipped as well.
            if (! std::exchange (headerSeen, true) || cells[0].containsOnly ("-: "))
                continue;
            rows.push_back (cells);
        }
        return rows;
    }

    /** The texts a cell writes in backticks. */
    juce::StringArray backticked (const juce::String& cell)
    {
        juce::StringArray found;
        // Each turn uses up one pair: a cell with `Z` and `X` gives Z, then X. An opening backtick
        // without a partner gives the rest of the cell and ends the loop, as nothing is left after
        // it.
        auto rest = cell;
        while (rest.contains ("`"))
        {
            rest = rest.fromFirstOccurrenceOf ("`", false, false);
            found.add (rest.upToFirstOccurrenceOf ("`", false, false));
            rest = rest.fromFirstOccurrenceOf ("`", false, false);
        }
        return found;
    }

    //==============================================================================
    /** The machine a user has in front of them: the standalone program's window (off the
        desktop, with scripted prompts) or a plug-in's editor as a host opens it, with a
        keyboard whose keys the test holds. */
    struct Machine
    {
        // Exactly one of window and plugin is made, and the accessors below choose by whether
        // window is set.
        explicit Machine (bool standaloneProgram)
        {
            if (standaloneProgram)
            {
                window = std::make_unique<MachineWindow>();
            }
            else
            {
                // JUCE gives the wrapper type to the next processor constructed, so the kind has
                // to be set before the fixture makes its processor.
                kind.emplace (juce::AudioProcessor::wrapperType_VST3);
                plugin = std::make_unique<EditorFixture>();
            }
            // The pump lets messages posted while the editor was built and shown run before the
            // first key arrives.
            editor().setVisible (true);
            pumpFor (20);
        }

        ~Machine()
        {
            // Menus are closed while the components behind them still exist, then the window or
            // the editor goes, and the last pump runs what they posted. The fake keyboard is still
            // in place through all this, as members are destroyed after the body.
            juce::PopupMenu::dismissAllActiveMenus();
            window = nullptr;
            plugin = nullptr;
            pumpFor (10);
        }

        PluginEditor& editor() { return window != nullptr ? window->editor() : *plugin->editor; }
        MachineView& view() { return editor().getMachineView(); }
        PluginProcessor& p() { return window != nullptr ? window->f.p() : plugin->p(); }
        FaceplateComponent& face() { return *view().getFaceplate(); }
        MasterControlComponent& master() { return *view().getMasterControl(); }
        PerformanceModeManager& modes() { return *view().getPerformanceModeManager(); }
        bool selectedPadMuted() { return p().getSequencerModel().isPadMuted (p().getPadManager().getSelectedPad()); }
        // Only the window's fixture keeps a record of prompts here, so a plug-in machine gives 0
        // whatever it asks.
        int asked() { return window != nullptr ? static_cast<int> (window->f.prompts.boxes.size() + window->f.prompts.choosers.size()) : 0; }

        /** A key press as the window's peer hands it on: to the editor, then to the window
            when the editor leaves it. */
        void deliver (const juce::KeyPress& press)
        {
            // A plug-in machine has no window to pass the key to, so a key its editor leaves ends
            // here.
            if (! editor().keyPressed (press) && window != nullptr)
                window->f.window->keyPressed (press);
        }

        std::unique_ptr<MachineWindow> window;
        // Declared before plugin, so it is destroyed after it: the wrapper type is reset only when
        // the processor is gone.
        std::optional<WrapperKindScope> kind;
        std::unique_ptr<EditorFixture> plugin;
        // The scope refers to the keyboard and so follows it. Both are initialised before the
        // constructor's body runs, so the window or the editor is built with the fake keyboard
        // already in place.
        FakeKeyboard keyboard;
        FakeKeyboardScope scope { keyboard };
    };

    /** How a key reaches the machine: as a key press with the key's state, through the
        keyboard hook (the keys the framework reports no press for), or a shortcut. */
    enum class Way
    {
        press,
        hook
    };

    // The parts are independent: F11 has a press but no physical key, Caps Lock a key but no
    // press, and Enter a key, a hook event and a press.
    struct Route
    {
        Way way = Way::press;
        PhysicalKey key = PhysicalKey::none;
        juce::KeyPress press {};

        void down (Machine& m) const
        {
            // The key's state is set first, so that a handler which asks the keyboard during the
            // calls below finds the key down.
            if (key != PhysicalKey::none)
                m.keyboard.press (key);
            if (way == Way::hook)
                m.editor().handleNativeKeyEvent (keyNumber (key), true);
            m.editor().keyStateChanged (true);
            // A route made by hooked() carries a default key press, which is not valid, so nothing
            // is delivered for it.
            if (press.isValid())
                m.deliver (press);
        }

        // Mirrors down(): the key is up before the editor is told. There is no press to deliver,
        // as a key press stands for the way down only.
        void up (Machine& m) const
        {
            if (key != PhysicalKey::none)
                m.keyboard.release (key);
            if (way == Way::hook)
                m.editor().handleNativeKeyEvent (keyNumber (key), false);
            m.editor().keyStateChanged (false);
        }
    };

    // The position and the code are given apart because they differ: the Z key is position 0,
    // while its code comes from padKeyCode.
    Route typed (PhysicalKey key, int code) { return { Way::press, key, juce::KeyPress (code) }; }
    Route hooked (PhysicalKey key) { return { Way::hook, key, {} }; }

    /** A shortcut as the Linux peer builds it: Ctrl with a letter carries the letter's code
        (upper case with Shift) and its control character. */
    Route ctrl (char letter, bool shift = false)
    {
        // For Ctrl+G the code is that of 'g', the control character is 'G' & 0x1f = 7 and the
        // position is 24. Ctrl+Shift+Z carries the code of 'Z', the control character 26 and
        // position 0. The letter has to be one in the string below, as indexOfChar gives -1 for
        // others.
        const auto upper = static_cast<int> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (letter)));
        const auto lower = static_cast<int> (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (letter)));
        const auto mods = juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0);
        // The letter keys' positions are the enum's from Z along the rows to the semicolon.
        const auto position = juce::String ("zxcvbnm,./qwertyuiopasdfghjkl;").indexOfChar (static_cast<juce::juce_wchar> (lower));
        return { Way::press, static_cast<PhysicalKey> (position), juce::KeyPress (shift ? upper : lower, mods, static_cast<juce::juce_wchar> (upper & 0x1f)) };
    }

    //==============================================================================
    /** One key of the README's table: what its second column must name, how it is pressed,
        and what the user sees while it is held (or after it, for the shortcuts). */
    struct KeyCase
    {
        // Searched for in the README's second column without regard to case, so the cell may say
        // more than this.
        juce::String says;
        Route route;
        // May be called repeatedly while messages are pumped, so it should only look at the
        // machine and change nothing.
        std::function<bool (Machine&)> shows;
        // Also decides whether the README's row has to carry "(standalone)".
        bool standaloneOnly = false;
        // Puts the machine in a state where the key's effect can be told from doing nothing; it
        // runs before the key goes down.
        std::function<void (Machine&)> before = {};
    };

    // Takes a function instead of a button because the cases are built before any machine exists,
    // and each check makes a new one.
    std::function<bool (Machine&)> held (std::function<ButtonComponent&(Machine&)> button)
    {
        return [button] (Machine& m)
        { return button (m).isPressed(); };
    }

    // With no view open showingView() is empty, which compares unequal to each id, so the check is
    // then false.
    std::function<bool (Machine&)> showing (ViewId id)
    {
        return [id] (Machine& m)
        { return m.view().getViewSwitcher().showingView() == id; };
    }

    /** Every key the program binds, by the text the README's key column gives it. */
    std::map<juce::String, KeyCase> keyCases()
    {
        std::map<juce::String, KeyCase> cases;
        // The order is that of the first eight PhysicalKey values, so one index serves the key,
        // its code and the pad: slot 2 is C and presses pad 2.
        const char* const padKeys[] = { "Z", "X", "C", "V", "B", "N", "M", "," };
        for (int slot = 0; slot < 8; ++slot)
            cases[padKeys[slot]] = { "pad", typed (static_cast<PhysicalKey> (slot), padKeyCode (slot)), [slot] (Machine& m)
                                     { return m.face().getBottom().getPadGrid().getPad (slot)->isPressed(); } };

        // The section keys follow each other from Q in the enum: E is q + 2 and presses section
        // button 2, Midi. The code is the lower case letter, as typed without Shift.
        const char* const menuKeys[] = { "Q", "W", "E", "R" };
        const char* const menuNames[] = { "Setup", "Disk", "Midi", "Sample" };
        for (int index = 0; index < 4; ++index)
            cases[menuKeys[index]] = { menuNames[index], typed (static_cast<PhysicalKey> (keyNumber (PhysicalKey::q) + index), juce::String (menuKeys[index]).toLowerCase()[0]),
                                       held ([index] (Machine& m) -> ButtonComponent&
                                             { return m.face().getTop().getMainMenus().getSectionButton (index); }) };

        // The same scheme from A: G is a + 4 and presses button 4, Insert. Ctrl+G has an entry of
        // its own further down.
        const char* const programmingKeys[] = { "A", "S", "D", "F", "G", "H", "J", "K" };
        const char* const programmingNames[] = { "Trigger", "Repeat", "Subsong", "Edit", "Insert", "Delete", "Tempo", "Mix" };
        for (int index = 0; index < 8; ++index)
            cases[programmingKeys[index]] = { programmingNames[index],
                                              typed (static_cast<PhysicalKey> (keyNumber (PhysicalKey::a) + index), juce::String (programmingKeys[index]).toLowerCase()[0]),
                                              held ([index] (Machine& m) -> ButtonComponent&
                                                    { return m.face().getTop().getProgramming().getButton (index); }) };

        for (int digit = 0; digit < 10; ++digit)
        {
            // Zero has its own enum value and the others count up from digit1: 7 is digit1 + 6.
            const auto key = digit == 0 ? PhysicalKey::digit0 : static_cast<PhysicalKey> (keyNumber (PhysicalKey::digit1) + digit - 1);
            cases[juce::String (digit)] = { "keypad", typed (key, '0' + digit), held ([digit] (Machine& m) -> ButtonComponent&
                                                                                      { return m.master().getNumpadButton (digit); }) };
        }

        // Wraps held() for the navigation buttons, which differ only in their index.
        const auto nav = [] (int index)
        {
            return held ([index] (Machine& m) -> ButtonComponent&
                         { return m.master().getNavButton (index); });
        };
        cases["Space"] = { "Run/Stop", typed (PhysicalKey::space, juce::KeyPress::spaceKey), held ([] (Machine& m) -> ButtonComponent&
                                                                                                   { return m.face().getBottom().getRunStopButton(); }) };
        cases["Left"] = { "Left", typed (PhysicalKey::left, juce::KeyPress::leftKey), nav (MasterControlComponent::left) };
        cases["Right"] = { "Right", typed (PhysicalKey::right, juce::KeyPress::rightKey), nav (MasterControlComponent::right) };
        cases["="] = { "Tempo", typed (PhysicalKey::equals, '='), nav (MasterControlComponent::tempo) };
        // The one case that goes both through the hook and as a key press; the Enter button has to
        // be held after the two.
        cases["Enter"] = { "Enter", { Way::hook, PhysicalKey::enter, juce::KeyPress (juce::KeyPress::returnKey) }, nav (MasterControlComponent::enter) };
        cases["Caps Lock"] = { "Song/Segment", hooked (PhysicalKey::capsLock), held ([] (Machine& m) -> ButtonComponent&
                                                                                     { return m.face().getTop().getProgramming().getSongSegmentButton(); }) };
        cases["Left Alt"] = { "Bank", hooked (PhysicalKey::leftAlt), held ([] (Machine& m) -> ButtonComponent&
                                                                           { return m.face().getBottom().getBankSelector().getBankButton(); }) };
        cases["Right Alt"] = { "Rec/Edit", hooked (PhysicalKey::rightAlt), held ([] (Machine& m) -> ButtonComponent&
                                                                                 { return m.face().getBottom().getRecEditButton(); }) };
        cases["Right Shift"] = { "Tap/Repeat", hooked (PhysicalKey::rightShift), held ([] (Machine& m) -> ButtonComponent&
                                                                                       { return m.face().getBottom().getTapRepeatButton(); }) };
        // No button is held here: what shows is the mode, which a new machine has to reach with a
        // single press.
        cases["Left Shift"] = { "fader mode", hooked (PhysicalKey::leftShift), [] (Machine& m)
                                { return m.modes().getMode() == PerformanceModeManager::tune; } };

        // The Tune mode, the selected pad's fader put at the middle, so both ways show.
        static constexpr int middle = 64;
        // The fader is set last, after the mode change and the load, so that 64 is the value the
        // arrow key starts from.
        const auto tune = [] (Machine& m)
        {
            m.modes().setMode (PerformanceModeManager::tune);
            m.modes().loadFaderValues();
            m.modes().setFaderValue (0, middle);
        };
        // The comparison is strict: 65 or more passes here and 63 or less for Down, while a key
        // that does nothing leaves 64 and fails both.
        cases["Up"] = { "fader", typed (PhysicalKey::up, juce::KeyPress::upKey), [] (Machine& m)
                        { return m.modes().faderValue (0) > middle; },
                        false, tune };
        cases["Down"] = { "fader", typed (PhysicalKey::down, juce::KeyPress::downKey), [] (Machine& m)
                          { return m.modes().faderValue (0) < middle; },
                          false, tune };
        // Pressed with no view open, where Escape belongs to the face; over an open view it would
        // leave the view instead.
        cases["Esc"] = { "mute", typed (PhysicalKey::escape, juce::KeyPress::escapeKey), [] (Machine& m)
                         { return m.selectedPadMuted(); } };

        // An edit to undo, and one undone to redo.
        const auto muted = [] (Machine& m)
        { m.master().toggleMute (m.p().getPadManager().getSelectedPad()); };
        // The pad is muted beforehand, since a new machine's pad would pass as unmuted without any
        // undo.
        cases["Ctrl+Z"] = { "Undo", ctrl ('z'), [] (Machine& m)
                            { return ! m.selectedPadMuted(); },
                            false, muted };
        // Mutes the pad and takes that back, so only a redo can make it muted again. The inner
        // lambda is captured by value because the cases outlive this function.
        const auto undone = [muted] (Machine& m)
        {
            muted (m);
            m.p().getEditHistory().undo();
        };
        const auto redone = [] (Machine& m)
        { return m.selectedPadMuted(); };
        // Both redo shortcuts share the preparation and the check; they differ only in the route.
        cases["Ctrl+Y"] = { "Redo", ctrl ('y'), redone, false, undone };
        cases["Ctrl+Shift+Z"] = { "Redo", ctrl ('z', true), redone, false, undone };

        // Not marked standalone, unlike the view shortcuts after it: the plug-in's editor takes
        // this one too.
        cases["Ctrl+G"] = { "Drum Grid", ctrl ('g'), showing (ViewId::sequencer) };
        const struct
        {
            char letter;
            const char* name;
            ViewId view;
        } views[] = { { 'p', "Piano Roll", ViewId::pianoRoll }, { 'e', "Waveform Editor", ViewId::waveformEditor }, { 't', "Song Timeline", ViewId::songTimeline }, { 'k', "Tracker", ViewId::songTracker }, { 'd', "Turntable", ViewId::turntable }, { 'f', "Effects Rack", ViewId::effects }, { 'm', "Mixer", ViewId::mixer } };
        // Only the letter is turned to upper case, so 'p' gives the key "Ctrl+P", spelled as in
        // the README, while the route gets the lower case letter.
        for (const auto& v : views)
            cases["Ctrl+" + juce::String::charToString (static_cast<juce::juce_wchar> (v.letter)).toUpperCase()] = { v.name, ctrl (v.letter), showing (v.view), true };
        // The two browsers are panels and not one of the ViewId values, so each is asked for by
        // its own flag.
        cases["Ctrl+B"] = { "Plugin Browser", ctrl ('b'), [] (Machine& m)
                            { return m.view().getViewSwitcher().isPluginPanelOpen(); },
                            true };
        cases["Ctrl+L"] = { "Sample Library", ctrl ('l'), [] (Machine& m)
                            { return m.view().getViewSwitcher().isLibraryPanelOpen(); },
                            true };

        // The file commands ask first: a name, a file, or whether to save the changes.
        const auto asks = [] (Machine& m)
        { return m.asked() > 0 || m.view().isOverlayShowing(); };
        // Uses the window without a check, so it may serve only cases marked standalone.
        const auto modified = [] (Machine& m)
        { m.window->f.makeDirty(); };
        // An unchanged project would be replaced without a question, and asks would then see
        // nothing; hence the edit beforehand.
        cases["Ctrl+N"] = { "New Project", ctrl ('n'), asks, true, modified };
        cases["Ctrl+O"] = { "Open Project", ctrl ('o'), asks, true };
        cases["Ctrl+S"] = { "Save", ctrl ('s'), asks, true };
        cases["Ctrl+Shift+S"] = { "Save Project As", ctrl ('s', true), asks, true };
        // Exactly one request: a key handled by both the editor and the window would count two and
        // fail.
        cases["Ctrl+Q"] = { "Quit", ctrl ('q'), [] (Machine& m)
                            { return m.window->f.quits == 1; },
                            true };
        // Has no physical key, so neither the fake keyboard nor the hook is involved, only the
        // press.
        cases["F11"] = { "full screen", { Way::press, PhysicalKey::none, juce::KeyPress (juce::KeyPress::F11Key) }, [] (Machine& m)
                         { return m.window->f.window->isInFullscreen(); },
                         true };
        return cases;
    }
} // namespace

//==============================================================================
TEST (ReadmeTables, EveryKeyTheReadmeListsDoesWhatItSaysInTheProgramAndThePlugIn)
{
    const auto rows = tableUnder ("Keys");
    ASSERT_FALSE (rows.empty()) << "no table under \"## Keys\" in " << TULO_README_PATH;
    auto cases = keyCases();
    // Collects the README's keys that have a case, for the check in the other direction at the
    // end.
    std::map<juce::String, bool> listed;
    for (const auto& row : rows)
    {
        // One row may name several keys; each is tried, and the row's second cell has to fit them
        // all.
        const auto keys = backticked (row[0]);
        EXPECT_FALSE (keys.isEmpty()) << "a row without a key: " << row.joinIntoString (" | ");
        for (const auto& key : keys)
        {
            SCOPED_TRACE (("key " + key + ": " + row[1]).toStdString());
            const auto found = cases.find (key);
            if (found == cases.end())
            {
                // Recorded without stopping, so that one unknown key does not hide the state of
                // the others.
                ADD_FAILURE() << "the README lists a key that the program does not bind";
                continue;
            }
            // Noted before the checks, so a key that fails them is not reported a second time as
            // left out.
            listed[key] = true;
            const auto& c = found->second;
            EXPECT_TRUE (row[1].containsIgnoreCase (c.says)) << "what the key does should name \"" << c.says << "\"";
            // Compared for equality, so a missing mark and a mark too many both fail.
            EXPECT_EQ (row[1].contains ("(standalone)"), c.standaloneOnly) << "marked for the standalone program only, or not";
            for (const auto standaloneProgram : { true, false })
            {
                // These cases may reach for the window, which a plug-in machine does not have.
                if (c.standaloneOnly && ! standaloneProgram)
                    continue;
                SCOPED_TRACE (standaloneProgram ? "standalone program" : "plug-in");
                // A new machine for each key and kind, so that no mode, mute or open view carries
                // over to the next.
                Machine m (standaloneProgram);
                if (c.before)
                    c.before (m);
                // The check stands between down and up because a held button shows only while its
                // key is down.
                c.route.down (m);
                // A held key shows at once; a shortcut's prompt or quit may come a message later.
                EXPECT_TRUE (c.shows (m) || pumpUntil ([&]
                                                       { return c.shows (m); }))
                    << "the key did something else or nothing";
                c.route.up (m);
            }
        }
    }
    // The other direction: a key with a case but no row fails here, so the table and the cases
    // have to change together.
    for (const auto& [key, c] : cases)
        EXPECT_TRUE (listed.count (key) > 0) << "the program binds " << key << " (" << c.says << "), which the README's key table leaves out";
}

TEST (ReadmeTables, EveryViewTheReadmeListsOpensByItsKeyAndItsMenuItem)
{
    const auto rows = tableUnder ("Views");
    ASSERT_FALSE (rows.empty()) << "no table under \"## Views\" in " << TULO_README_PATH;

    // The map's key is the view's name as the README writes it; the rest of a row is read from the
    // table itself.
    struct ViewCase
    {
        std::function<bool (Machine&)> shows;
    };
    // One maker for both browser panels: true asks for the library, false for the plug-in browser.
    const auto panel = [] (bool library)
    {
        return [library] (Machine& m)
        { return library ? m.view().getViewSwitcher().isLibraryPanelOpen() : m.view().getViewSwitcher().isPluginPanelOpen(); };
    };
    const std::map<juce::String, ViewCase> views {
        { "Drum Grid", { showing (ViewId::sequencer) } },
        { "Piano Roll", { showing (ViewId::pianoRoll) } },
        { "Waveform Editor", { showing (ViewId::waveformEditor) } },
        { "Song Timeline", { showing (ViewId::songTimeline) } },
        { "Tracker", { showing (ViewId::songTracker) } },
        { "Turntable", { showing (ViewId::turntable) } },
        { "Effects Rack", { showing (ViewId::effects) } },
        { "Mixer", { showing (ViewId::mixer) } },
        { "Plugin Browser", { panel (false) } },
        { "Sample Library", { panel (true) } },
        { "Settings", { [] (Machine& m)
                        { return m.view().getSettingsView() != nullptr && m.view().getSettingsView()->isVisible(); } } },
    };

    std::map<juce::String, bool> listed;
    for (const auto& row : rows)
    {
        // Drops emphasis, so a name written as **Mixer** is found as Mixer.
        const auto name = row[0].removeCharacters ("*");
        SCOPED_TRACE (("view " + name).toStdString());
        const auto found = views.find (name);
        if (found == views.end())
        {
            ADD_FAILURE() << "the README lists a view the test does not know";
            continue;
        }
        // As with the keys, noted before the checks so that a failing view is not also called left
        // out.
        listed[name] = true;

        // Its key, pressed on the face.
        for (const auto& key : backticked (row[1]))
        {
            SCOPED_TRACE (("key " + key).toStdString());
            // "Ctrl+G" splits into Ctrl and G. A shortcut with Shift would give three parts and
            // end the whole test at the assertion. A view without a key in backticks skips this
            // loop and is checked by its menu item alone.
            const auto shortcut = juce::StringArray::fromTokens (key, "+", "");
            ASSERT_EQ (shortcut.size(), 2) << "a view's key is Ctrl with a letter";
            EXPECT_EQ (shortcut[0], "Ctrl");
            // The standalone program, since most of the view shortcuts work only there.
            Machine m (true);
            const auto route = ctrl (static_cast<char> (shortcut[1].toLowerCase()[0]));
            // Released before the check, unlike the keys test: a view has to stay open once its
            // key is up.
            route.down (m);
            route.up (m);
            pumpFor (30);
            EXPECT_TRUE (found->second.shows (m)) << "the key opened something else or nothing";
        }

        // Its menu item, "Menu > Item" as the menu bar names them.
        const auto path = juce::StringArray::fromTokens (row[2].removeCharacters ("\""), ">", "");
        // "View > Mixer" gives two parts that keep the blanks around the sign, so both are trimmed
        // where they are compared.
        ASSERT_EQ (path.size(), 2) << row[2];
        // Another new machine, as the view must not be open already from its key.
        Machine m (true);
        auto& menus = m.window->f.window->getMenuModel();
        const auto names = menus.getMenuBarNames();
        // indexOf gives -1 for an unknown name, which the assertion stops before it is used as an
        // index.
        const auto menuIndex = names.indexOf (path[0].trim());
        ASSERT_GE (menuIndex, 0) << "no menu " << path[0];
        auto itemId = 0;
        const auto menu = menus.getMenuForIndex (menuIndex, names[menuIndex]);
        // The iterator does not go into submenus unless told to, so the item has to stand in the
        // menu itself.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == path[1].trim())
                itemId = it.getItem().itemID;
        // Zero works as "not found" because JUCE keeps that id for a menu closed without a choice.
        ASSERT_NE (itemId, 0) << "no item " << path[1] << " in the " << path[0] << " menu";
        // The id goes straight to the model, with the index of the menu it was found in, so no
        // menu has to be open on screen.
        menus.menuItemSelected (itemId, menuIndex);
        pumpFor (30);
        EXPECT_TRUE (found->second.shows (m)) << "the menu item opened something else or nothing";
    }
    // A view known here but absent from the README fails, so a new view needs both a row and an
    // entry in the map.
    for (const auto& [name, c] : views)
        EXPECT_TRUE (listed.count (name) > 0) << "the README's view table leaves out " << name;
}
} // namespace tulo::test
