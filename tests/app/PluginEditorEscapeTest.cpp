#include "PluginEditorKeysFixture.h"
#include "PluginEditorTestSupport.h"

#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/SequencerModel.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/plugins/PluginBrowserComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Escape through the editor's own key handler, as the window hands it every key: one press
// closes the innermost thing open, and only with nothing open does it mute the selected pad.
namespace tulo::test
{
namespace
{
    std::vector<bool> muteStates (PluginProcessor& p)
    {
        std::vector<bool> muted;
        for (int pad = 0; pad < numPads; ++pad)
            muted.push_back (p.getSequencerModel().isPadMuted (pad));
        return muted;
    }

    bool pressEscape (KeysFixture& f) { return f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }

    struct Opened
    {
        const char* what;
        std::function<void (KeysFixture&)> open;
        std::function<bool (KeysFixture&)> isOpen;
    };
} // namespace

TEST (PluginEditorEscape, ClosesTheInnermostOpenThingAndMutesOnlyWhenNothingIsOpen)
{
    const Opened cases[] = {
        { "a dialog", [] (KeysFixture& f)
          { f.view().offerPadCopySwap (0, 1); },
          [] (KeysFixture& f)
          { return f.view().isOverlayShowing(); } },
        { "the library panel", [] (KeysFixture& f)
          { f.view().openLibraryBrowser(); },
          [] (KeysFixture& f)
          { return f.view().getViewSwitcher().isLibraryPanelOpen() && f.view().getLibraryBrowser()->isVisible(); } },
        { "the plug-in panel", [] (KeysFixture& f)
          { f.view().openPluginBrowser(); },
          [] (KeysFixture& f)
          { return f.view().getViewSwitcher().isPluginPanelOpen() && f.view().getPluginBrowser()->isVisible(); } },
        { "a view", [] (KeysFixture& f)
          { f.view().openView (MachineView::ViewId::sequencer); },
          [] (KeysFixture& f)
          { return f.view().isAnyEditorShowing(); } },
        { "the mixer desk", [] (KeysFixture& f)
          { f.view().openView (MachineView::ViewId::mixer); },
          [] (KeysFixture& f)
          { return f.view().getViewSwitcher().isMixerDeskVisible(); } },
    };

    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    f.p().getPadManager().selectPad (3);
    const auto& steps = f.p().getEditHistory().getUndoManager();
    const auto unmuted = muteStates (f.p());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.open (f);
        ASSERT_TRUE (c.isOpen (f)) << "opened";
        EXPECT_TRUE (pressEscape (f));
        EXPECT_FALSE (c.isOpen (f)) << "closed by the one press";
        EXPECT_EQ (muteStates (f.p()), unmuted) << "and nothing muted";
        EXPECT_FALSE (steps.canUndo());
    }

    // A view over an open panel: the view goes first, then the panel, then the mute.
    f.view().openLibraryBrowser();
    f.view().openView (MachineView::ViewId::sequencer);
    EXPECT_TRUE (pressEscape (f));
    EXPECT_FALSE (f.view().isAnyEditorShowing());
    EXPECT_TRUE (f.view().getViewSwitcher().isLibraryPanelOpen());
    EXPECT_TRUE (pressEscape (f));
    EXPECT_FALSE (f.view().getViewSwitcher().isLibraryPanelOpen());
    EXPECT_EQ (muteStates (f.p()), unmuted);

    // With nothing open it mutes the selected pad, and again unmutes it, each one step.
    EXPECT_TRUE (pressEscape (f));
    auto muted = unmuted;
    muted[3] = true;
    EXPECT_EQ (muteStates (f.p()), muted);
    EXPECT_EQ (steps.getUndoDescription(), "Mute Pad");
    EXPECT_TRUE (pressEscape (f));
    EXPECT_EQ (muteStates (f.p()), unmuted);
    EXPECT_EQ (steps.getUndoDescription(), "Unmute Pad");
}

TEST (PluginEditorEscape, ShiftEscapeOverAPanelNeverMutes)
{
    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    KeysFixture f;
    f.p().getPadManager().selectPad (0);
    const auto unmuted = muteStates (f.p());
    f.view().openLibraryBrowser();
    EXPECT_TRUE (f.ed().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (f.view().getViewSwitcher().isLibraryPanelOpen());
    EXPECT_EQ (muteStates (f.p()), unmuted);
}
} // namespace tulo::test
