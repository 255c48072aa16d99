#pragma once

#include "effects/chain/EffectChainTarget.h"
#include "ui/machine/MachineViewTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PadMenuLookAndFeel;

namespace tulo
{
class EditorLauncherComponent;
class EffectsRackComponent;
class FaceplateComponent;
class HeaderComponent;
class LibraryBrowserComponent;
class PluginBrowserComponent;

namespace help
{
    class HelpModeViewModel;
} // namespace help

/** The machine view's table of editor views and side panels, and what switches between them:
    opening one view over the face while closing the others, the two side panels beside it, the
    header's views menu, and the effects rack's openings on a chain. Message thread. */
class MachineViewSwitcher final
{
public:
    /** What switching asks of the machine view around it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        /** Scales an editor view down and centres it, or lets it fill the machine view. */
        virtual void fitEditorToView (juce::Component& view) = 0;
        /** A view is about to cover the face: a prompt on the LCD is about the face. */
        virtual void faceAboutToBeCovered() = 0;
        /** The face shows again: its knobs follow what was set meanwhile. */
        virtual void faceShownAgain() = 0;
        virtual void bringMidiAssignToggleToFront() = 0;
        /** A side panel opened or closed: the face is laid out again. */
        virtual void sidePanelsChanged() = 0;
        /** The launcher's offers changed: laid out and painted again. */
        virtual void launcherChanged() = 0;
        virtual bool isStandaloneHost() const = 0;
        /** A view over the face becomes a hidden child when it has none. */
        virtual void adoptView (juce::Component& view) = 0;
        /** The machine view follows the view's visibility, or stops following it. */
        virtual void watchView (juce::Component& view, bool watch) = 0;
        /** The mixer desk, once it is built. */
        virtual const juce::Component* mixerDesk() const = 0;
    };

    /** The parts the switching shows and hides; the library panel is the standalone's only. */
    struct Parts
    {
        HeaderComponent& header;
        FaceplateComponent& faceplate;
        help::HelpModeViewModel& helpMode;
        EditorLauncherComponent& launcher;
        PluginBrowserComponent& pluginBrowser;
        LibraryBrowserComponent* libraryBrowser;
        EffectsRackComponent& effectsRack;
    };

    MachineViewSwitcher (Parts parts, Host& host);
    ~MachineViewSwitcher();

    //==============================================================================
    // The view table.

    /** The table's first rows, adopted as the machine view's children. */
    void setRows (std::vector<ViewRow> rows);
    const std::vector<ViewRow>& getRows() const noexcept { return viewRows; }
    /** Adds a view to the table after construction, adopted, registered and listened to as the
        built-in views are; its component must outlive the machine view. A row with the id of
        one the table holds takes that row's place; the launcher and the views menu offer it. */
    void addViewRow (ViewRow row);
    const ViewRow* findViewRow (ViewId view) const;
    /** Adopts and follows the row of a view built after the table (the mixer desk). */
    void adoptLateView (ViewId view);
    /** The machine view follows every view's visibility, once the face is built. */
    void watchViews();
    /** Stops following every view and lets the face go uncovered by them, in teardown. */
    void releaseViews();
    static juce::Component* componentOf (const ViewRow& row);

    //==============================================================================
    // The views that cover the face.

    /** A view or desk that covers the face registers here; the face counts as covered while
        one of them is visible. */
    void addFaceCoveringView (juce::Component& view);
    void removeFaceCoveringView (juce::Component& view);
    bool isEditorViewOrMixerOpen() const;
    /** A view other than the mixer desk covers the face. */
    bool isEditorViewOpen() const;
    /** The mixer desk covers the face too, but lets the Bank key through. */
    bool isMixerDeskVisible() const;
    /** Hides every view over the face but the mixer desk, for the sampling pages. */
    void closeEditorViewsButMixer();

    //==============================================================================
    // Switching.

    /** The view that the launcher's entry opens; numbers outside 0..9 open the sequencer. */
    static ViewId viewIdForLauncherEntry (int entry);
    /** Opens one editor view, closing the others first; a view that does not exist yet opens
        nothing, and one that already shows stays as it is. */
    void openView (ViewId view);
    /** Opens the view numbered `viewId`; false while the view does not exist. */
    bool openView (int viewId);
    /** Whether `openView` would open `viewId`: this build has the view. */
    bool canOpenView (int viewId) const;
    /** The view over the face that shows, if it has an id. */
    std::optional<ViewId> showingView() const;
    /** The open view's number for the status snapshot, 0 when none. */
    int openViewNumber() const;
    /** Any editor view or the mixer desk shows (the plug-in editor overlay while open). */
    bool isAnyEditorShowing() const;
    /** Closes, each with its own close operation, every showing editor view but `keep`. */
    void showOnly (juce::Component* keep);
    /** Offers every launcher view that exists, the library only in the standalone program. */
    void enableLauncherViews();
    /** The launcher, the plug-in and the library panels: which of them shows. */
    void updateSidePanels();
    /** Repaints the views that follow each edit while they show. */
    void repaintEditedViews();

    //==============================================================================
    // The side panels.

    /** Opening the plug-in browser while open, or closing it while closed, does nothing. */
    void openPluginBrowser();
    void closePluginBrowser();
    void openLibraryBrowser();
    void closeLibraryBrowser();
    void toggleSampleLibrary();
    bool isPluginPanelOpen() const noexcept { return pluginPanelOpen; }
    bool isLibraryPanelOpen() const noexcept { return libraryPanelOpen; }

    //==============================================================================
    // The effects rack.

    /** Opens the rack, unless it shows, on the pad's chain; a given effect in one of its first
        eight slots is selected, scrolled to and flashed. */
    void openEffectsRackFor (int pad, juce::int64 instanceId);
    /** The mixer desk's openings of the rack on a chain, and on one slot's faceplate (an empty
        slot selects nothing); both wait for the message loop. */
    void openEffectsRack (EffectChainTarget target, int index);
    void openEffectFaceplate (EffectChainTarget target, int index, int slot);

    //==============================================================================
    // The views menu.

    /** One item of the views menu: listed when offered, ticked when open. */
    struct ViewsMenuEntry
    {
        int itemId = 0;
        juce::String label;
        bool offered = false;
        bool open = false;
    };
    static constexpr int helpModeItemId = 1001;
    /** The views menu's "Menu": the header's menu while the narrow header hides its button. */
    static constexpr int headerMenuItemId = 1002;
    /** The offered entries in the order given, a separator, then "Help mode". */
    static juce::PopupMenu buildViewsMenu (const std::vector<ViewsMenuEntry>& entries, bool helpModeOn);
    /** The table's menu entries in the menu's order: a launcher entry is offered as the
        launcher offers it, any other view as its row says. */
    std::vector<ViewsMenuEntry> viewsMenuEntries() const;
    /** The views menu as the header's Views button shows it. */
    juce::PopupMenu makeViewsMenu() const;
    /** What choosing item `result` of the views menu does; 0 or less is a dismissal. */
    void handleViewsMenuResult (int result);
    /** Shows the views menu under the header's Views button. */
    void showViewsMenu();
    /** What the header's menu button calls with itself; the narrow header's views menu offers
        it too. */
    void setHeaderMenuHandler (std::function<void (juce::Component&)> handler);

private:
    static int launcherEntryOf (const ViewRow& row);
    static bool isRowShowing (const ViewRow& row);
    bool isRowOffered (const ViewRow& row) const;
    bool hasView (ViewId view) const;
    void openViewRow (const ViewRow& row);
    void adoptViewRow (const ViewRow& row);
    void watchViewRow (const ViewRow& row, bool watch);
    void openRack (EffectChainTarget target, int index);

    Parts parts;
    Host& host;
    std::vector<ViewRow> viewRows;
    std::vector<juce::Component::SafePointer<juce::Component>> coveringViews;
    bool pluginPanelOpen = false;
    bool libraryPanelOpen = false;
    /** The look of the views menu, made with the first one and kept for the switcher's life. */
    std::unique_ptr<PadMenuLookAndFeel> menuLookAndFeel;
    std::function<void (juce::Component&)> headerMenuHandler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MachineViewSwitcher)
    JUCE_DECLARE_NON_COPYABLE (MachineViewSwitcher)
};
} // namespace tulo
