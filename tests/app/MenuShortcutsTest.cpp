// Every shortcut the menus show does what its item does, pressed as the window's peer on
// Linux delivers it, in the standalone program's window and in the plug-in's editor; and
// Ctrl+M typed on the X server.
#include "app/PluginEditor.h"
#include "app/StandaloneWindow.h"

#include "MachineWindowFixture.h"
#include "PluginEditorTestSupport.h"
#include "ScriptedPrompts.h"
#include "edit/EditHistory.h"
#include "processor/ProcessorTestSupport.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "support/MessagePump.h"
#include "support/XSession.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tulo::test
{
namespace
{
    using ViewId = MachineView::ViewId;

    /** The key press the Linux peer builds for a shortcut text of the menus ("Ctrl+Shift+S",
        "Ctrl+M", "F11"). The X server's lookup gives Ctrl with a letter as a control
        character (Ctrl+M a carriage return); the peer replaces a code below 0x20 by the key's
        own symbol, lower case unless Shift is held, and keeps the control character as the
        text character. A function key has its extended code and no character. */
    juce::KeyPress linuxPeerKeyPress (const juce::String& shortcut)
    {
        const auto parts = juce::StringArray::fromTokens (shortcut, "+", "");
        int mods = 0;
        for (int i = 0; i < parts.size() - 1; ++i)
            mods |= parts[i] == "Ctrl" ? juce::ModifierKeys::ctrlModifier : parts[i] == "Shift" ? juce::ModifierKeys::shiftModifier
                                                                                                : juce::ModifierKeys::altModifier;
        const auto key = parts[parts.size() - 1];
        if (key.length() > 1 && key[0] == 'F')
            return juce::KeyPress (juce::KeyPress::F1Key + key.substring (1).getIntValue() - 1, mods, 0);
        const auto upper = juce::CharacterFunctions::toUpperCase (key[0]);
        const auto shift = (mods & juce::ModifierKeys::shiftModifier) != 0;
        const auto symbol = shift ? upper : juce::CharacterFunctions::toLowerCase (upper);
        const auto text = (mods & juce::ModifierKeys::ctrlModifier) != 0 ? static_cast<juce::juce_wchar> (upper & 0x1f) : symbol;
        return juce::KeyPress (static_cast<int> (symbol), mods, text);
    }

    /** What a user sees a command do. */
    struct Effect
    {
        std::optional<ViewId> view;
        bool library = false, plugins = false, fullscreen = false, padMuted = false;
        int quits = 0;
        juce::String asked, undo, redo;

        bool operator== (const Effect&) const = default;

        std::string describe() const
        {
            std::ostringstream out;
            out << "view " << (view.has_value() ? static_cast<int> (*view) : -1) << ", library " << library << ", plug-ins " << plugins
                << ", fullscreen " << fullscreen << ", pad muted " << padMuted << ", quits " << quits << ", asked [" << asked << "], undo \""
                << undo << "\", redo \"" << redo << "\"";
            return out.str();
        }
    };

    /** One machine on the display, either in the standalone program's window or as a plug-in
        editor of its own, with one edit undone so that both Undo and Redo have a step. */
    struct Machine
    {
        explicit Machine (bool standalone)
            : kind (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3)
        {
            f = std::make_unique<ProcessorFixture>();
            if (standalone)
            {
                StandaloneWindow::Services services;
                services.processor = f->processor.get();
                services.prompts = &prompts;
                services.quitApplication = [this]
                { ++quits; };
                window = std::make_unique<StandaloneWindow> (services);
                editor = dynamic_cast<PluginEditor*> (window->getContentComponent());
            }
            else
            {
                ownEditor.reset (dynamic_cast<PluginEditor*> (f->p().createEditor()));
                editor = ownEditor.get();
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible (true);
            }
            pumpFor (50);

            auto& master = *view().getMasterControl();
            f->p().getPadManager().selectPad (0);
            master.toggleMute (0);
            master.toggleMute (0);
            f->p().getEditHistory().undo();
        }

        ~Machine()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            if (ownEditor != nullptr)
                ownEditor->removeFromDesktop();
            ownEditor = nullptr;
            window = nullptr;
            pumpFor (20);
        }

        MachineView& view() { return editor->getMachineView(); }
        juce::Component& top() { return window != nullptr ? static_cast<juce::Component&> (*window) : *editor; }
        AppMenuBarModel& menus() { return window != nullptr ? window->getMenuModel() : editor->getOrCreateMenuModel(); }

        /** The key as the peer hands it on: to the component with the keyboard focus, or to
            the window itself while none has it. */
        void press (const juce::KeyPress& key)
        {
            ASSERT_NE (top().getPeer(), nullptr);
            top().getPeer()->handleKeyPress (key);
            pumpFor (30);
        }

        Effect effect()
        {
            Effect e;
            e.view = view().getViewSwitcher().showingView();
            e.library = view().getViewSwitcher().isLibraryPanelOpen();
            e.plugins = view().getViewSwitcher().isPluginPanelOpen();
            e.fullscreen = window != nullptr && window->isInFullscreen();
            e.padMuted = f->p().getSequencerModel().isPadMuted (0);
            e.quits = quits;
            juce::StringArray asked;
            for (const auto& shown : prompts.boxes)
                asked.add (shown.box.title);
            for (const auto& shown : prompts.choosers)
                asked.add (shown.chooser.title);
            e.asked = asked.joinIntoString ("|");
            const auto& steps = f->p().getEditHistory().getUndoManager();
            e.undo = steps.canUndo() ? steps.getUndoDescription() : juce::String();
            e.redo = steps.canRedo() ? steps.getRedoDescription() : juce::String();
            return e;
        }

        WrapperKindScope kind;
        EditorFactoryScope factory;
        std::unique_ptr<ProcessorFixture> f;
        ScriptedPrompts prompts;
        int quits = 0;
        std::unique_ptr<StandaloneWindow> window;
        std::unique_ptr<PluginEditor> ownEditor;
        PluginEditor* editor = nullptr;
    };

    struct Shortcut
    {
        int menuIndex = 0;
        int itemId = 0;
        juce::String text, key;
    };

    /** Every item of the model's menus that shows a shortcut, sub-menus included. */
    std::vector<Shortcut> shownShortcuts (AppMenuBarModel& model)
    {
        std::vector<Shortcut> found;
        const auto names = model.getMenuBarNames();
        for (int index = 0; index < names.size(); ++index)
        {
            const auto menu = model.getMenuForIndex (index, names[index]);
            for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
                if (const auto& item = it.getItem(); item.shortcutKeyDescription.isNotEmpty() && item.itemID != 0)
                    found.push_back ({ index, item.itemID, item.text, item.shortcutKeyDescription });
        }
        return found;
    }

    /** The machine's window with the X server's keyboard focus. */
    bool focusOnServer (Machine& m)
    {
        const auto window = xWindowId (*m.window);
        if (! pumpUntil ([&]
                         { return runXTool ({ "xdotool", "windowfocus", "--sync", window }); },
                         5000))
            return false;
        const auto focused = pumpUntil ([&]
                                        { return m.window->getPeer()->isFocused(); },
                                        2000);
        pumpFor (100);
        return focused;
    }

    bool onDisplay()
    {
        return std::getenv ("TULO_X11_TEST_DISPLAY") != nullptr && std::getenv ("DISPLAY") != nullptr;
    }

    /** Each shortcut against its item, each on a fresh machine opened at `start`. */
    void walk (bool standalone, std::optional<ViewId> start, int& compared)
    {
        const auto shortcuts = [standalone]
        {
            Machine probe (standalone);
            return shownShortcuts (probe.menus());
        }();
        ASSERT_FALSE (shortcuts.empty());
        for (const auto& shortcut : shortcuts)
        {
            SCOPED_TRACE ((shortcut.text + " (" + shortcut.key + ")").toStdString());
            // Over a view the View menu's shortcuts are compared, but for the view's own
            // letter, which closes it again where its item leaves it open.
            const auto viewIndex = shortcut.itemId - AppMenuBarModel::firstViewId;
            if (start.has_value()
                && (shortcut.menuIndex != 2
                    || (viewIndex >= 0 && viewIndex < AppMenuBarModel::numViews
                        && static_cast<ViewId> (PluginEditor::PluginMenuActions::viewIdForMenuIndex (viewIndex)) == *start)))
                continue;
            // One machine at a time: the framework's keyboard focus is the process's.
            const auto run = [standalone, start] (const std::function<void (Machine&)>& command)
            {
                Machine machine (standalone);
                if (start.has_value())
                {
                    machine.view().openView (*start);
                    EXPECT_EQ (machine.view().getViewSwitcher().showingView(), start);
                }
                command (machine);
                pumpFor (30);
                return machine.effect();
            };
            const auto expected = run ([&shortcut] (Machine& m)
                                       { m.menus().menuItemSelected (shortcut.itemId, shortcut.menuIndex); });
            const auto got = run ([&shortcut] (Machine& m)
                                  { m.press (linuxPeerKeyPress (shortcut.key)); });
            EXPECT_EQ (got, expected) << "key: " << got.describe() << "\nmenu: " << expected.describe();
            ++compared;
        }
    }
} // namespace

TEST (MenuShortcuts, TheLinuxPeersKeyPressForCtrlWithALetterCarriesItsControlCharacter)
{
    EXPECT_EQ (linuxPeerKeyPress ("Ctrl+M"), juce::KeyPress ('m', juce::ModifierKeys::ctrlModifier, '\r'));
    EXPECT_EQ (linuxPeerKeyPress ("Ctrl+Shift+S").getKeyCode(), 'S');
    EXPECT_EQ (linuxPeerKeyPress ("F11"), juce::KeyPress (juce::KeyPress::F11Key));
}

/** One walk over the menus: in the standalone program's window or the plug-in's editor, over the
    face or with a view open. Each is a test of its own, so that the walks run side by side. */
struct MenuWalk
{
    bool standalone = true;
    std::optional<MachineView::ViewId> start;
    const char* name = "";
};

class MenuShortcutsDisplay : public ::testing::TestWithParam<MenuWalk>
{
};

TEST_P (MenuShortcutsDisplay, EveryShownShortcutDoesWhatItsItemDoes)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "puts windows on a display (runs under Xvfb)";
    const auto& walked = GetParam();
    int compared = 0;
    // Over a view the shortcuts still reach their items.
    walk (walked.standalone, walked.start, compared);
    EXPECT_GT (compared, 0);
}

INSTANTIATE_TEST_SUITE_P (Walks,
                          MenuShortcutsDisplay,
                          ::testing::Values (MenuWalk { true, std::nullopt, "StandaloneWindow" },
                                             MenuWalk { true, MachineView::ViewId::waveformEditor, "StandaloneWindowOverTheWaveformEditor" },
                                             MenuWalk { false, std::nullopt, "PluginEditor" },
                                             MenuWalk { false, MachineView::ViewId::waveformEditor, "PluginEditorOverTheWaveformEditor" }),
                          [] (const ::testing::TestParamInfo<MenuWalk>& named)
                          { return std::string (named.param.name); });

TEST (MenuShortcutsX11Display, CtrlMTypedOnTheServerOpensTheMixer)
{
    if (! onDisplay())
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    Machine m (true);
    ASSERT_TRUE (focusOnServer (m));
    ASSERT_TRUE (runXTool ({ "xdotool", "key", "--clearmodifiers", "ctrl+m" })) << "xdotool is needed (scripts/packages.txt)";
    EXPECT_TRUE (pumpUntil ([&]
                            { return m.view().getViewSwitcher().isMixerDeskVisible(); },
                            2000));
    EXPECT_FALSE (m.view().getMasterControl()->getNavButton (MasterControlComponent::enter).isPressed()) << "not taken for Enter";
}

TEST (MenuShortcutsX11Display, EscapeTypedWithAMenuOpenClosesTheMenuAndMutesNothing)
{
    if (! onDisplay())
        GTEST_SKIP() << "needs the virtual display of the tulo_x11_display_tests entry (TULO_X11_TEST_DISPLAY unset)";
    Machine m (true);
    ASSERT_TRUE (focusOnServer (m));
    const auto mutedBefore = m.f->p().getSequencerModel().isPadMuted (0);
    const auto undoBefore = m.f->p().getEditHistory().getUndoManager().getUndoDescription();

    auto* menuBar = dynamic_cast<juce::MenuBarComponent*> (m.window->getMenuBarComponent());
    ASSERT_NE (menuBar, nullptr);
    menuBar->showMenu (0);
    ASSERT_TRUE (pumpUntil ([]
                            { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
                            2000))
        << "the File menu opened";
    ASSERT_TRUE (runXTool ({ "xdotool", "key", "Escape" })) << "xdotool is needed (scripts/packages.txt)";
    EXPECT_TRUE (pumpUntil ([]
                            { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; },
                            2000))
        << "the menu closed";
    pumpFor (200);
    EXPECT_EQ (m.f->p().getSequencerModel().isPadMuted (0), mutedBefore) << "and nothing else happened";
    EXPECT_EQ (m.f->p().getEditHistory().getUndoManager().getUndoDescription(), undoBefore);

    // A first start has the help intro up too: the next Escape puts that away, muting nothing.
    pumpUntil ([&m]
               { return m.editor->isIntroShowing(); },
               1000);
    if (m.editor->isIntroShowing())
    {
        ASSERT_TRUE (focusOnServer (m));
        runXTool ({ "xdotool", "key", "Escape" });
        EXPECT_TRUE (pumpUntil ([&m]
                                { return ! m.editor->isIntroShowing(); },
                                2000))
            << "the intro went";
        pumpFor (200);
        EXPECT_EQ (m.f->p().getSequencerModel().isPadMuted (0), mutedBefore) << "and nothing was muted";
    }

    // With nothing open the next Escape toggles the selected pad's mute.
    ASSERT_TRUE (focusOnServer (m));
    runXTool ({ "xdotool", "key", "Escape" });
    EXPECT_TRUE (pumpUntil ([&]
                            { return m.f->p().getSequencerModel().isPadMuted (0) != mutedBefore; },
                            2000));
}
} // namespace tulo::test
