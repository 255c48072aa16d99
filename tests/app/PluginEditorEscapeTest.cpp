#include "FaceKeyPages.h"
#include "PluginEditorKeysFixture.h"
#include "PluginEditorTestSupport.h"

#include "edit/MidiAssignController.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PadGridComponent.h"
#include "ui/library/LibraryBrowserComponent.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/MachineViewTestSupport.h"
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

    /** The machine view with its keyboard, pad A3 selected, and the LCD's home screen as it
        first shows. */
    struct EscapeFixture : KeysFixture
    {
        EscapeFixture()
        {
            p().getPadManager().selectPad (2);
            // The selection reaches the LCD in a posted message, which redraws it.
            EXPECT_TRUE (runPostedMessages());
            // Choosers and boxes a menu item asks for are answered by the test, never shown.
            asked = scriptPrompts (view());
            home = lcdViewOf (view());
        }

        int selected() { return p().getPadManager().getSelectedPad(); }

        /** Mean brightness of the pad as it paints, after the grid's poll. */
        float padBrightness (int pad)
        {
            auto& grid = face().getBottom().getPadGrid();
            grid.timerCallback();
            const auto image = snapshotOf (*grid.getPad (pad % padsPerBank));
            double sum = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    sum += image.getPixelAt (x, y).getPerceivedBrightness();
            return static_cast<float> (sum / juce::jmax (1, image.getWidth() * image.getHeight()));
        }

        /** Nothing open on the face: the LCD's home screen with no blinking entry, no dialog,
            the pads out of MIDI assign mode. */
        bool homeOnly()
        {
            return master().currentPage() == MasterControlLcdPage::home && ! lcdViewOf (view()).cursorBlinks && ! view().isOverlayShowing() && ! p().getMidiAssign().isAssignMode();
        }

        std::shared_ptr<ScriptedMachinePrompts::Shared> asked;
        LcdView home;
    };

    /** Escape once nothing is open: the selected pad is muted, and dimmed where it shows. */
    void expectEscapeMutes (EscapeFixture& f)
    {
        const auto pad = f.selected();
        const auto shown = pad / padsPerBank == f.p().getPadManager().getActiveBank();
        const auto lit = f.padBrightness (pad);
        EXPECT_TRUE (pressEscape (f));
        EXPECT_TRUE (f.p().getSequencerModel().isPadMuted (pad)) << "Escape with nothing open mutes";
        if (shown)
        {
            EXPECT_LT (f.padBrightness (pad), 0.7f * lit) << "and the muted pad shows dimmed";
        }
    }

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

TEST (PluginEditorEscape, LeavesThePageEachFaceKeyOpensAndMutesOnlyOnTheHomeScreen)
{
    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    for (const auto& page : faceKeyPages())
    {
        SCOPED_TRACE (page.key.name);
        EscapeFixture f;
        page.key.tap (f.ed(), f.keyboard);
        const auto unmuted = muteStates (f.p());
        const auto pad = f.selected();
        const auto lit = f.padBrightness (pad);
        const auto opened = lcdViewOf (f.view());
        if (page.shows == nullptr)
        {
            EXPECT_TRUE (f.homeOnly()) << "the key opens no page: " << opened.text();
        }
        else
        {
            // An empty text is an entry on the home screen: a typed digit, the tempo.
            if (*page.shows == 0)
                EXPECT_TRUE (opened.cursorBlinks) << opened.text();
            else
                EXPECT_TRUE (opened.contains (page.shows)) << "expected \"" << page.shows << "\" on " << opened.text();
            ASSERT_FALSE (f.homeOnly());

            EXPECT_TRUE (pressEscape (f));
            EXPECT_EQ (lcdViewOf (f.view()), f.home) << "the page leaves in one press: " << lcdViewOf (f.view()).text();
            EXPECT_EQ (muteStates (f.p()), unmuted) << "and nothing is muted";
            EXPECT_NEAR (f.padBrightness (pad), lit, 0.02f * lit + 0.5f);
        }
        expectEscapeMutes (f);
    }
}

TEST (PluginEditorEscape, StepsBackFromWhatEveryKeySequenceOpensWithoutMuting)
{
    struct Sequence
    {
        juce::String what;
        std::vector<FaceKey> keys;
        int presses; // the Escapes it takes; 0 for any up to four (an item that opens nothing too)
    };
    std::vector<Sequence> sequences;
    const MenuNavigationManager menus;
    for (int column = 0; column < MenuNavigationManager::numMenus; ++column)
    {
        const auto& menu = menus.getMenu (MenuNavigationManager::menuIdForColumn (column));
        for (size_t index = 0; index < menu.items.size(); ++index)
        {
            const auto& item = menu.items[index];
            sequences.push_back ({ menu.title + " " + juce::String (item.number) + " " + item.label, keysForMenuItem (column, static_cast<int> (index), item.number), 0 });
        }
    }
    const auto right = typedKey ("Right", PhysicalKey::right, juce::KeyPress::rightKey);
    const auto songMode = hookKey ("Caps Lock", PhysicalKey::capsLock);
    const auto edit = hookKey ("Right Alt", PhysicalKey::rightAlt);
    // A menu's highlighted item, typed digits on the pages that take them, and song step
    // editing with each of its prompts over it.
    sequences.push_back ({ "a highlighted Disk item", { menuKey (1), right }, 1 });
    sequences.push_back ({ "a swing digit typed", { programmingKey (1), digitKey (6) }, 1 });
    sequences.push_back ({ "a tempo digit typed", { typedKey ("=", PhysicalKey::equals, '='), digitKey (1) }, 1 });
    sequences.push_back ({ "a copy source typed", { programmingKey (2), digitKey (0), digitKey (1) }, 1 });
    sequences.push_back ({ "song step editing", { songMode, edit }, 1 });
    // Master FX, asked and accepted, and its effect list over the mode's page; the Set-up menu
    // it was chosen from stays under the mode and goes last.
    const auto masterFx = [&] (bool withList)
    {
        auto keys = keysForMenuItem (0, 5, 15);
        keys.push_back (digitKey (9));
        if (withList)
            keys.push_back (hookKey ("Enter", PhysicalKey::enter));
        return keys;
    };
    sequences.push_back ({ "the Master FX mode", masterFx (false), 2 });
    sequences.push_back ({ "the add-effect list", masterFx (true), 3 });
    // Segment 01, which holds a hit, typed into the first step, and the step's prompt opened.
    for (const auto prompt : { 1, 6, 7 })
        sequences.push_back ({ "a song step prompt", { songMode, edit, digitKey (0), digitKey (1), programmingKey (prompt) }, 2 });

    WrapperKindScope standalone (juce::AudioProcessor::wrapperType_Standalone);
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.what.toStdString());
        EscapeFixture f;
        SequencerEvent hit;
        hit.eventPad = 0;
        f.p().getSequencerModel().getSegment (1).addEvent (hit);
        for (const auto& key : sequence.keys)
            key.tap (f.ed(), f.keyboard);
        const auto unmuted = muteStates (f.p());
        const auto opened = lcdViewOf (f.view());
        if (sequence.presses > 0)
        {
            ASSERT_FALSE (f.homeOnly()) << "the keys open nothing";
        }

        // Whatever the keys left open (a page, a question over it, the menu) goes one press
        // at a time, and no press mutes.
        auto presses = 0;
        for (; presses < 4 && ! f.homeOnly(); ++presses)
        {
            SCOPED_TRACE (lcdViewOf (f.view()).text().toStdString());
            EXPECT_TRUE (pressEscape (f));
            EXPECT_EQ (muteStates (f.p()), unmuted);
        }
        ASSERT_TRUE (f.homeOnly()) << "still open: " << lcdViewOf (f.view()).text();
        if (sequence.presses > 0)
        {
            EXPECT_EQ (presses, sequence.presses) << "from " << opened.text();
        }
        expectEscapeMutes (f);
    }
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
