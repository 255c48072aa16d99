#include "PluginEditorKeysFixture.h"

#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/face/PadComponent.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/sequencer/DrumGridEditorComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using tulo::test::KeysFixture;
using tulo::test::WrapperKindScope;
using ViewId = MachineView::ViewId;

const auto ctrl = juce::ModifierKeys::ctrlModifier;

/** The face shows and takes the pointer: its container is visible and the editor's hit test
    at the first pad's centre lands on that pad. */
::testing::AssertionResult faceIsBack (KeysFixture& f)
{
    auto& view = f.view();
    if (! view.getContentContainer().isVisible())
        return ::testing::AssertionFailure() << "the face is hidden";
    auto* pad = f.face().getBottom().getPadGrid().getPad (0);
    const auto centre = f.ed().getLocalPoint (pad, pad->getLocalBounds().getCentre());
    auto* hit = f.ed().getComponentAt (centre);
    if (hit != pad && ! pad->isParentOf (hit))
        return ::testing::AssertionFailure() << "the pad is covered by " << (hit != nullptr ? hit->getComponentID() : juce::String ("nothing")) << " at "
                                             << centre.toString();
    return ::testing::AssertionSuccess();
}

/** One way in to a view, with the shortcut that leaves it again where there is one. */
struct Input
{
    juce::String name;
    std::function<void (KeysFixture&)> press;
    bool isShortcut = false;
};

std::vector<Input> inputsOf (KeysFixture& f)
{
    std::vector<Input> inputs;
    auto& launcher = *f.view().getEditorLauncher();
    for (int entry = 0; entry < tulo::EditorLauncherComponent::numEntries; ++entry)
    {
        if (! launcher.isEntryEnabled (entry))
        {
            // Not offered: nothing of it takes a click.
            EXPECT_TRUE (launcher.buttonRectFor (entry).isEmpty()) << entry;
            EXPECT_FALSE (launcher.proxyFor (entry).isVisible()) << entry;
            continue;
        }
        inputs.push_back ({ "launcher " + tulo::EditorLauncherComponent::entryLabel (entry), [entry] (KeysFixture& k)
                            {
                                auto& l = *k.view().getEditorLauncher();
                                const auto centre = l.buttonRectFor (entry).getCentre().toFloat();
                                l.mouseDown (tulo::test::pointerEvent (l, centre, centre));
                            } });
    }
    const auto menu = f.view().getViewSwitcher().makeViewsMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto id = it.getItem().itemID;
        if (it.getItem().isSeparator || id == tulo::MachineViewSwitcher::helpModeItemId)
            continue;
        EXPECT_TRUE (it.getItem().isEnabled) << it.getItem().text;
        inputs.push_back ({ "menu " + it.getItem().text, [id] (KeysFixture& k)
                            { k.view().getViewSwitcher().handleViewsMenuResult (id); } });
    }
    for (const auto letter : juce::String ("GPETKDFBML"))
        inputs.push_back ({ juce::String ("Ctrl+") + juce::String::charToString (letter), [letter] (KeysFixture& k)
                            { k.ed().keyPressed (juce::KeyPress (static_cast<int> (letter), ctrl, 0)); },
                            true });
    return inputs;
}

/** Every input leaves the face showing, or opens a view that Escape and, for a shortcut, the
    same shortcut again leave for the face. */
void checkEveryInput (KeysFixture& f, int& viewsOpened)
{
    for (const auto& input : inputsOf (f))
    {
        SCOPED_TRACE (input.name);
        for (const auto leaveWithShortcut : { false, true })
        {
            if (leaveWithShortcut && ! input.isShortcut)
                continue;
            f.view().showOnly (nullptr);
            f.view().closePluginBrowser();
            f.view().closeLibraryBrowser();
            ASSERT_TRUE (faceIsBack (f));

            input.press (f);
            if (faceIsBack (f))
                continue;
            ASSERT_TRUE (f.view().isAnyEditorShowing()) << "an empty panel over the face";
            if (! leaveWithShortcut)
                ++viewsOpened;
            if (leaveWithShortcut)
                input.press (f);
            else
                EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            EXPECT_TRUE (faceIsBack (f)) << (leaveWithShortcut ? "the shortcut again" : "Escape");
            EXPECT_FALSE (f.view().isAnyEditorShowing());
        }
    }
}

TEST (PluginEditorViews, EveryLauncherEntryMenuItemAndShortcutLeavesAWayBackToTheFace)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        WrapperKindScope kind (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
        KeysFixture f;
        f.ed().setVisible (true); // as its host shows it

        // As built: the step grid (as the sequencer and the piano roll), the two song views, the
        // waveform editor, the effects rack, the mixer desk and the turntable are offered, by the
        // launcher, the views menu, Ctrl+G and (in the standalone) their other shortcuts.
        auto opened = 0;
        checkEveryInput (f, opened);
        EXPECT_EQ (opened, standalone ? 24 : 17);
        auto& launcher = *f.view().getEditorLauncher();
        EXPECT_EQ (launcher.enabledEntryCount(), standalone ? 10 : 9)
            << "the grid's two views, the song views, the waveform editor, the effects rack, the mixer, the turntable, the plug-in browser and the standalone's library exist";
        EXPECT_TRUE (launcher.isEntryEnabled (static_cast<int> (tulo::EditorLauncherComponent::Editor::plugins)));
        EXPECT_TRUE (launcher.isEntryEnabled (static_cast<int> (tulo::EditorLauncherComponent::Editor::waveformEditor)));
        EXPECT_TRUE (launcher.isEntryEnabled (static_cast<int> (tulo::EditorLauncherComponent::Editor::sequencer)));
        EXPECT_EQ (launcher.isEntryEnabled (static_cast<int> (tulo::EditorLauncherComponent::Editor::library)), standalone);
        EXPECT_TRUE (f.view().openView (7, 4, nullptr));
        f.view().showOnly (nullptr);
        // The library opens beside the face, which stays in reach (its entry and Ctrl+L toggle it).
        f.view().closeLibraryBrowser();
        EXPECT_EQ (f.view().openView (8, 4, nullptr), standalone);
        EXPECT_EQ (f.view().getViewSwitcher().isLibraryPanelOpen(), standalone);
        EXPECT_TRUE (faceIsBack (f));
        f.view().closeLibraryBrowser();
        for (const auto id : { 9, 0, 1, 6, 2, 3 })
            EXPECT_TRUE (f.view().openView (id, 4, nullptr)) << id;
        f.view().showOnly (nullptr);

        // A second round: every view is offered and left again.
        EXPECT_EQ (launcher.enabledEntryCount(), standalone ? 10 : 9);
        checkEveryInput (f, opened);
        // Every launcher entry and menu item offered, and Ctrl+G; the standalone's other shortcuts too.
        EXPECT_EQ (opened, standalone ? 48 : 34);
    }
}

TEST (PluginEditorViews, EscapeOrTheViewsOwnShortcutLeavesItAndAnotherViewsShortcutSwitches)
{
    WrapperKindScope kind (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    f.ed().setVisible (true);
    ASSERT_TRUE (f.view().openView (7, 4, nullptr));
    EXPECT_EQ (f.view().getViewSwitcher().showingView(), ViewId::turntable);

    // This view's letter with Shift keeps the view: the key is consumed. Another view's letter
    // goes to that view, as its item in the View menu does.
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('D', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (f.view().getTurntable()->isVisible());
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('G', ctrl, 0)));
    EXPECT_EQ (f.view().getViewSwitcher().showingView(), ViewId::sequencer);
    EXPECT_FALSE (f.view().getTurntable()->isVisible());
    ASSERT_TRUE (f.view().openView (7, 4, nullptr));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress ('D', ctrl, 0)));
    EXPECT_TRUE (faceIsBack (f));
    EXPECT_FALSE (f.view().getViewSwitcher().showingView().has_value());

    // Escape over a view leaves it and is not also the face's mute of the selected pad.
    ASSERT_TRUE (f.view().openView (7, 4, nullptr));
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (faceIsBack (f));
    EXPECT_FALSE (f.p().getSequencerModel().isPadMuted (f.p().getPadManager().getSelectedPad()));
}
} // namespace
