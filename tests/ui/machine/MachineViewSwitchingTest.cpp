/*
 * Checks which view a MachineView shows, and what it hides, when views are opened through its own
 * calls, the launcher's buttons or the views menu. Most tests build a processor fixture, put a
 * MachineView over it, drive it, then read back component visibility, the switcher's queries and
 * the status snapshot. The order of construction matters: the processor comes before the view, and
 * a component lent to a row is declared before the view too, so that it is destroyed after it.
 * Calling showOnly with nullptr closes whatever shows and brings the face back, which several
 * tests use as a reset between steps.
 */
#include "ui/machine/MachineLayout.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/mixer/MixerDeskComponent.h"
#include "ui/rack/EffectsRackComponent.h"

#include "processor/ProcessorTestSupport.h"
#include "state/BankMultiMode.h"
#include "state/PadManager.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/FaceTestSupport.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/plugins/PluginBrowserComponent.h"
#include "ui/turntable/TurntableComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

#include <gtest/gtest.h>

namespace
{
using ViewId = MachineView::ViewId;

TEST (MachineViewSwitching, LauncherEntriesOpenTheirViews)
{
    // Entry is the launcher's button index, which is not the number of the view: entry 2 gives
    // waveformEditor, whose ViewId value is 9. Entries outside 0 to 9, here -1, 10 and 99, fall
    // back to the sequencer.
    struct Case
    {
        int entry;
        ViewId view;
    };
    for (const auto& c : { Case { 0, ViewId::sequencer }, Case { 1, ViewId::pianoRoll }, Case { 2, ViewId::waveformEditor },
                           Case { 3, ViewId::songTimeline }, Case { 4, ViewId::songTracker }, Case { 5, ViewId::turntable },
                           Case { 6, ViewId::effects }, Case { 7, ViewId::plugins }, Case { 8, ViewId::library },
                           Case { 9, ViewId::mixer }, Case { -1, ViewId::sequencer }, Case { 10, ViewId::sequencer },
                           Case { 99, ViewId::sequencer } })
        EXPECT_EQ (tulo::MachineViewSwitcher::viewIdForLauncherEntry (c.entry), c.view) << c.entry;
    // Pins the numeric values, because other callers pass views as plain integers, as in openView
    // (6, 4, nullptr) for the mixer. Renumbering the enum would send such calls to another view.
    EXPECT_EQ (static_cast<int> (ViewId::waveformEditor), 9);
    EXPECT_EQ (static_cast<int> (ViewId::mixer), 6);
}

TEST (MachineViewSwitching, TheStatusSnapshotHoldsItsFieldsInOrder)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());

    // A structured binding fixes the number and order of the fields.
    const auto [menu, performanceMode, songMode, multiMode, openView, available, songEdit, recording] = view.makeStatusSnapshot();
    EXPECT_EQ (menu, 0);
    // Compared with the manager and not with a constant, so the test holds whatever mode a new
    // view starts in.
    EXPECT_EQ (performanceMode, view.getPerformanceModeManager()->getMode());
    EXPECT_EQ (songMode, 0);
    EXPECT_EQ (multiMode, 0);
    // Zero means that no view is open; the snapshot returns to it after showOnly (nullptr).
    EXPECT_EQ (openView, 0);
    EXPECT_TRUE (available);
    EXPECT_FALSE (songEdit);
    EXPECT_FALSE (recording);
}

// Puts values that differ from a new view's into three sources, the performance mode, the multi
// mode and the open view, so a snapshot that returned defaults would fail.
TEST (MachineViewSwitching, TheStatusSnapshotFollowsTheFaceAndTheOpenView)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    view.getPerformanceModeManager()->setMode (3);
    f.p().getPadManager().selectPad (9);
    auto& bank = *f.p().getPadManager().getBankPads (1);
    bank.getMultiMode()->applyState (tulo::BankMultiMode::makeMultiLevelState (*bank.pad (1), 1));
    // This overload takes the view as an integer and returns whether it opened. An assertion is
    // used because the activeView check below means nothing if the turntable did not open.
    ASSERT_TRUE (view.openView (7, 4, nullptr));

    const auto status = view.makeStatusSnapshot();
    EXPECT_EQ (status.performanceMode, 3);
    EXPECT_EQ (status.multiMode, 2);
    EXPECT_EQ (status.activeView, 7);
}
} // namespace

namespace
{
TEST (MachineViewSwitching, OpeningAViewClosesTheOneThatShows)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    juce::Component* waveform = view.getWaveformEditor();
    juce::Component* deck = view.getTurntable();
    ASSERT_NE (waveform, nullptr);
    ASSERT_NE (deck, nullptr);

    view.openView (ViewId::waveformEditor);
    EXPECT_TRUE (waveform->isVisible());
    EXPECT_TRUE (view.isAnyEditorShowing());
    // The waveform editor is deliberately left open here: opening the second view has to hide the
    // first without a showOnly call in between.
    view.openView (ViewId::turntable);
    EXPECT_TRUE (deck->isVisible());
    EXPECT_FALSE (waveform->isVisible());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 7);

    view.showOnly (nullptr);
    EXPECT_FALSE (deck->isVisible());
    EXPECT_FALSE (view.isAnyEditorShowing());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 0);
}

TEST (MachineViewSwitching, ViewsThatDoNotExistOpenNothing)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    // The plug-in has no library; the step grid, the song views, the waveform editor, the
    // effects rack, the mixer desk and the turntable are.
    for (const auto id : { 8 })
    {
        // A refused open must leave no trace: it returns false, no editor shows and the face stays
        // visible. Hiding the face before finding out that the view is missing would leave the
        // window blank.
        EXPECT_FALSE (view.openView (id, 4, nullptr)) << id;
        EXPECT_FALSE (view.isAnyEditorShowing()) << id;
        EXPECT_TRUE (view.getContentContainer().isVisible()) << id;
    }
    EXPECT_FALSE (view.getWaveformEditor()->isVisible());
    // Shows that the refusal above belongs to view 8 and not to the integer overload as such: 4
    // opens the effects rack through the same call.
    EXPECT_TRUE (view.openView (4, 4, nullptr));
    EXPECT_TRUE (view.getEffectsRack()->isVisible());
    view.showOnly (nullptr);
    EXPECT_TRUE (view.openView (7, 4, nullptr));
    EXPECT_TRUE (view.isAnyEditorShowing());
}
} // namespace

namespace
{
/** A view over a processor built as the given deliverable. */
struct DeliverableScope
{
    // JUCE gives a processor its wrapper type from this static setting while the processor is
    // being constructed. The scope must therefore exist before the ProcessorFixture; setting it
    // later has no effect on a processor already built.
    explicit DeliverableScope (bool standalone)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3);
    }
    // The setting outlives the test, so it is put back to undefined; otherwise processors built
    // later would still count as the last deliverable chosen.
    ~DeliverableScope() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

// Finds the handle by type among the browser's direct children. The browser keeps ownership, and
// the result is null when there is no such child.
juce::Component* resizeHandleOf (tulo::PluginBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (dynamic_cast<tulo::PluginBrowserComponent::ResizeHandle*> (child) != nullptr)
            return child;
    return nullptr;
}

/** Drags the browser's resize handle to `x`, in the browser's coordinates. */
void dragResizeHandleTo (tulo::PluginBrowserComponent& browser, int x)
{
    auto* handle = resizeHandleOf (browser);
    // A fatal assertion needs a function that returns void, and it leaves only this helper: the
    // calling test carries on after a failure.
    ASSERT_NE (handle, nullptr);
    // Mouse positions are relative to the component that receives them, so the handle's own x is
    // subtracted. With a handle at 290, for example, a target of 50 becomes -240.
    const auto at = juce::Point<float> (static_cast<float> (x - handle->getX()), handle->getHeight() / 2.0f);
    handle->mouseDrag (tulo::test::pointerEvent (*handle, at, { 2.0f, at.y }));
}

TEST (MachineViewSwitching, ThePluginPanelTakesTheLaunchersPlaceAndKeepsWithinItsWidthLimits)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1000, 800);
    auto& browser = *view.getPluginBrowser();
    auto& launcher = *view.getEditorLauncher();
    ASSERT_TRUE (launcher.isVisible());
    ASSERT_FALSE (browser.isVisible());

    // The launcher's Plugins button opens the panel.
    launcher.mouseDown (tulo::test::pointerEvent (launcher, launcher.buttonRectFor (7).getCentre().toFloat(), launcher.buttonRectFor (7).getCentre().toFloat()));
    ASSERT_TRUE (view.getViewSwitcher().isPluginPanelOpen());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (launcher.isVisible());
    EXPECT_EQ (browser.getWidth(), 300);

    dragResizeHandleTo (browser, 50);
    // The width asked for and the width shown are separate. Dragging to 50 stores 50 as it is,
    // while the browser is laid out at its minimum of 200; likewise 2000 ends at 580 in this view,
    // which is 1000 wide.
    EXPECT_EQ (view.getPluginPanelWidth(), 50);
    EXPECT_EQ (browser.getWidth(), 200);
    dragResizeHandleTo (browser, 2000);
    EXPECT_EQ (browser.getWidth(), 580);

    view.openView (ViewId::plugins); // open already: nothing changes
    // The dragged width survives; a reopening that reset the panel would bring back the 300 it
    // started with.
    EXPECT_EQ (browser.getWidth(), 580);

    const auto close = browser.getCloseArea().getCentre().toFloat();
    browser.mouseDown (tulo::test::pointerEvent (browser, close, close));
    EXPECT_FALSE (view.getViewSwitcher().isPluginPanelOpen());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_TRUE (launcher.isVisible());
}

// The plugin panel and the launcher share the left column, and an editor view covers both. Hiding
// the panel for an editor must not count as closing it.
TEST (MachineViewSwitching, TheLeftColumnGivesWayToAnEditorView)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    auto& launcher = *view.getEditorLauncher();
    view.openView (ViewId::plugins);
    ASSERT_TRUE (view.getPluginBrowser()->isVisible());

    view.openView (ViewId::turntable);
    EXPECT_FALSE (view.getPluginBrowser()->isVisible());
    EXPECT_FALSE (launcher.isVisible());
    EXPECT_FALSE (view.getContentContainer().isVisible());

    view.showOnly (nullptr);
    EXPECT_TRUE (view.getPluginBrowser()->isVisible()) << "the panel stayed open behind the view";
    // The panel is still open, so it keeps the column; the launcher comes back only once the panel
    // is closed.
    EXPECT_FALSE (launcher.isVisible());
    EXPECT_TRUE (view.getContentContainer().isVisible());
}

TEST (MachineViewSwitching, TheLauncherOpensTheViewOfEachEntry)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    auto& launcher = *view.getEditorLauncher();
    EXPECT_TRUE (launcher.isEntryEnabled (2)) << "the waveform editor is drawn";
    EXPECT_TRUE (launcher.isEntryEnabled (5)) << "the turntable is drawn";
    juce::Component* waveform = view.getWaveformEditor();
    juce::Component* deck = view.getTurntable();

    // Sends a mouse press to the middle of the button, so the launcher's hit test and its open
    // callback are exercised along with the switcher.
    const auto press = [&launcher] (int entry)
    {
        const auto centre = launcher.buttonRectFor (entry).getCentre().toFloat();
        launcher.mouseDown (tulo::test::pointerEvent (launcher, centre, centre));
    };
    press (2); // Waveform Editor: view 9
    EXPECT_TRUE (waveform->isVisible());
    // The launcher is hidden while an editor view shows, so the face is brought back before the
    // next press.
    view.showOnly (nullptr);
    press (5); // Turntable: view 7
    EXPECT_TRUE (deck->isVisible());
    EXPECT_FALSE (waveform->isVisible());
}

TEST (MachineViewSwitching, OnlyViewsThatExistAreOfferedAndTheLibraryOnlyInTheStandaloneProgram)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone);
        // Declared before the fixture so that the type is set when the processor is built, and
        // reset only after the processor is gone.
        DeliverableScope kind (standalone);
        tulo::test::ProcessorFixture f;
        juce::Component libraryPanel;
        MachineView view (f.p());
        auto entries = view.getViewSwitcher().viewsMenuEntries();
        ASSERT_EQ (entries.size(), 10u);
        // The standalone program builds its library panel; the plug-in has none.
        const auto built = [] (const juce::String& label)
        { return label == "Plugins" || label == "Waveform Editor" || label == "Effects" || label == "Sequencer" || label == "Piano Roll" || label == "Mixer"
                 || label == "Song Timeline" || label == "Song Tracker" || label == "Turntable"; };
        for (const auto& entry : entries)
            EXPECT_EQ (entry.offered, built (entry.label) || (entry.label == "Library" && standalone)) << entry.label;
        EXPECT_EQ (view.getEditorLauncher()->enabledEntryCount(), standalone ? 10 : 9);
        // In the plug-in the toggle leaves the library panel closed; in the standalone program it
        // opens it. The second toggle below undoes the first, so the row is replaced with the
        // panel closed.
        view.toggleSampleLibrary();
        EXPECT_FALSE (view.isAnyEditorShowing()) << "a side panel, not an editor view";
        EXPECT_EQ (view.getViewSwitcher().isLibraryPanelOpen(), standalone);
        view.toggleSampleLibrary();

        // A library panel put in its row is offered in the standalone program only.
        tulo::ViewRow row;
        // The row reuses the library's id and now has a component in both runs. The plug-in must
        // still not offer it, so having a component is not enough by itself.
        row.id = ViewId::library;
        row.component = [&libraryPanel]
        { return &libraryPanel; };
        row.place = tulo::ViewRow::Place::sidePanel;
        view.getViewSwitcher().addViewRow (std::move (row));
        entries = view.getViewSwitcher().viewsMenuEntries();
        for (const auto& entry : entries)
            EXPECT_EQ (entry.offered, built (entry.label) || (entry.label == "Library" && standalone)) << entry.label;
        EXPECT_EQ (view.getEditorLauncher()->isEntryEnabled (8), standalone);
    }
}

TEST (MachineViewSwitching, ViewsMenuChoicesSendTheLaunchersOpenRequest)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    std::vector<int> requested;
    auto& launcher = *view.getEditorLauncher();
    // The view's own handler is kept and called from the replacement. Without that call the
    // requests would be recorded but no view would open, and the turntable check at the end would
    // fail.
    auto open = launcher.onOpenEditor;
    launcher.onOpenEditor = [&] (tulo::EditorLauncherComponent::Editor entry)
    {
        requested.push_back (static_cast<int> (entry));
        open (entry);
    };
    // Menu ids are the launcher entry plus one, since JUCE returns 0 for a menu dismissed without
    // a choice. So 3 requests entry 2 and 6 requests entry 5, while 0 and 11, one past the last
    // entry, request nothing.
    view.getViewSwitcher().handleViewsMenuResult (3);
    view.getViewSwitcher().handleViewsMenuResult (6);
    view.getViewSwitcher().handleViewsMenuResult (0);
    view.getViewSwitcher().handleViewsMenuResult (11);
    EXPECT_EQ (requested, (std::vector<int> { 2, 5 }));
    EXPECT_TRUE (view.getTurntable()->isVisible());
}
} // namespace

namespace
{
// Lists the id and tick of each item at the menu's top level, in menu order. Separators are
// skipped because they are not choices; the iterator does not enter submenus by default.
std::vector<std::pair<int, bool>> menuIdsAndTicks (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.emplace_back (it.getItem().itemID, it.getItem().isTicked);
    return items;
}

TEST (MachineViewSwitching, AViewAddedToTheTableIsListedOpensAndClosesLikeTheOthers)
{
    tulo::test::ProcessorFixture f;
    juce::Component extra; // made first, so it outlives the view as a view's component must
    MachineView view (f.p());
    view.setSize (1280, 800);
    // A number outside the built-in views, so the new row adds a view and does not stand in for
    // one.
    constexpr auto extraId = static_cast<ViewId> (42);
    tulo::ViewRow row;
    row.id = extraId;
    row.component = [&extra]
    { return &extra; };
    // The number the snapshot reports while this view shows. It is a field apart from the id: the
    // waveform editor has id 9 but reports 1.
    row.statusNumber = 42;
    row.menu = { .itemId = 50, .label = "Extra View", .position = 5 }; // the mixer's place: after it
    view.getViewSwitcher().addViewRow (std::move (row));
    // Adding the row makes the component a child of the view and leaves it hidden until it is
    // opened.
    EXPECT_EQ (extra.getParentComponent(), &view);
    EXPECT_FALSE (extra.isVisible());

    const auto entries = view.getViewSwitcher().viewsMenuEntries();
    const auto at = std::find_if (entries.begin(), entries.end(), [] (const auto& entry)
                                  { return entry.itemId == 50; });
    // Both assertions protect the iterator steps below: end cannot be dereferenced, and begin has
    // no predecessor.
    ASSERT_NE (at, entries.end());
    ASSERT_NE (at, entries.begin());
    // Menu order follows the rows' positions and not their ids: the mixer with id 10 stands before
    // the effects with id 7, and the new item goes between them.
    EXPECT_EQ (std::prev (at)->itemId, 10) << "after the mixer";
    EXPECT_EQ (std::next (at)->itemId, 7) << "before the effects";
    auto items = menuIdsAndTicks (view.getViewSwitcher().makeViewsMenu());
    EXPECT_TRUE (std::find (items.begin(), items.end(), std::pair (50, false)) != items.end()) << "listed, not ticked";

    view.openView (ViewId::turntable);
    // Id 50 has no launcher entry behind it, yet the menu opens the row directly. An id without a
    // row, such as 11 in the test above, does nothing.
    view.getViewSwitcher().handleViewsMenuResult (50);
    EXPECT_TRUE (extra.isVisible());
    EXPECT_FALSE (view.getTurntable()->isVisible()) << "the view that showed was closed";
    EXPECT_FALSE (view.getContentContainer().isVisible());
    EXPECT_FALSE (view.getEditorLauncher()->isVisible());
    EXPECT_TRUE (view.getViewSwitcher().isEditorViewOpen());
    EXPECT_EQ (extra.getBounds(), view.getLocalBounds());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 42);
    items = menuIdsAndTicks (view.getViewSwitcher().makeViewsMenu());
    EXPECT_TRUE (std::find (items.begin(), items.end(), std::pair (50, true)) != items.end()) << "ticked while it shows";

    view.openView (ViewId::waveformEditor);
    EXPECT_FALSE (extra.isVisible());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 1);
    EXPECT_TRUE (view.openView (42, 4, nullptr));
    EXPECT_TRUE (extra.isVisible());
    EXPECT_FALSE (view.getWaveformEditor()->isVisible());

    view.setSize (800, 600); // smaller than an editor view: scaled down like the others
    // The component's own bounds stop at the editor minimum and do not shrink to 800 by 600. In
    // JUCE getBounds leaves out any transform on the component, so scaling does not show in this
    // figure.
    EXPECT_EQ (extra.getBounds(), juce::Rectangle<int> (0, 0, tulo::MachineLayout::editorMinimumWidth, tulo::MachineLayout::editorMinimumHeight));

    view.showOnly (nullptr);
    EXPECT_FALSE (extra.isVisible());
    EXPECT_TRUE (view.getContentContainer().isVisible());
    EXPECT_TRUE (view.getEditorLauncher()->isVisible());
    EXPECT_FALSE (view.isAnyEditorShowing());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 0);
}

TEST (MachineViewSwitching, TheMixerDeskHidesTheFaceButLetsTheBankKeyThrough)
{
    tulo::test::ProcessorFixture f;
    MachineView view (f.p());
    view.setSize (1280, 800);
    ASSERT_NE (view.getMixerDesk(), nullptr);
    auto& desk = *view.getMixerDesk();
    EXPECT_EQ (desk.getParentComponent(), &view);
    EXPECT_FALSE (desk.isVisible());
    view.openView (ViewId::waveformEditor);
    ASSERT_TRUE (view.openView (6, 4, nullptr));
    EXPECT_TRUE (view.getViewSwitcher().isMixerDeskVisible());
    EXPECT_FALSE (view.getWaveformEditor()->isVisible());
    EXPECT_FALSE (view.getContentContainer().isVisible());
    // The mixer desk is counted apart from the editor views: isEditorViewOpen stays false while
    // isAnyEditorShowing is true. Code that needs to know whether the face is covered cannot rely
    // on isEditorViewOpen alone.
    EXPECT_FALSE (view.getViewSwitcher().isEditorViewOpen());
    EXPECT_TRUE (view.isAnyEditorShowing());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 6);

    view.showOnly (nullptr);
    EXPECT_FALSE (desk.isVisible());
    EXPECT_TRUE (view.getContentContainer().isVisible());
    EXPECT_EQ (view.makeStatusSnapshot().activeView, 0);
}
} // namespace
