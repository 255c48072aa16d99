#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tulo
{
/** The editor views that the machine view's `openView` opens. */
enum class ViewId
{
    sequencer = 0,
    pianoRoll,
    songTimeline,
    songTracker,
    effects,
    plugins,
    mixer,
    turntable,
    library,
    waveformEditor
};

/** One editor view or side panel of the machine view: everything that building, tearing
    down, switching, the status snapshot and the views menu need to know of it. The machine
    view keeps one table of these and derives all of them from it, so a new view is one row. */
struct ViewRow
{
    enum class Place
    {
        /** Over the face, registered as covering it. */
        coversFace,
        /** Over the face, which it hides, but not counted as an editor view (the plug-in
            editor overlay). */
        overFace,
        /** In the left column beside the face; switching views leaves it alone. */
        sidePanel
    };

    struct MenuEntry
    {
        /** The views menu's item id, unique in the menu; 0 keeps the row out of the menu. The
            launcher's entries take their entry number plus one, "Help mode" 1001. */
        int itemId = 0;
        juce::String label {};
        /** The place in the menu, lowest first; rows of equal place keep the table's order. */
        int position = 0;
        /** Offered only in the standalone program. */
        bool standaloneOnly = false;
        /** Ticked while it shows; otherwise a row with a launcher entry takes the launcher's
            light (a row without one always ticks while it shows). */
        bool tickedWhileShowing = false;
    };

    /** Scales an editor view to the machine view; what a row's open verb calls first. */
    using FitToView = std::function<void (juce::Component&)>;

    // Every member has an initialiser, so a row names only what differs.

    /** None for a view that only its own verb opens. */
    std::optional<ViewId> id {};
    /** The view, or null while this build has none; asked each time, as a view may be built
        after its row (the mixer desk). */
    std::function<juce::Component*()> component {};
    Place place = Place::coversFace;
    /** A side panel's whole open verb; for any other view what follows once the others are
        closed. Empty: fitted to the machine view, made visible and brought to the front. */
    std::function<void()> open {};
    /** Empty: made invisible. */
    std::function<void()> close {};
    /** Empty: visible. */
    std::function<bool()> showing {};
    /** Opened again while it shows, rather than left as it is. */
    bool reopens = false;
    /** Repainted after each edit while it shows. */
    bool repaintsOnEdit = false;
    /** The status snapshot's open view number while it shows; 0 for none. */
    int statusNumber = 0;
    MenuEntry menu {};

    /** A row for `view` over the face whose opening fits it to the machine view, then runs
        `openView`; `closeView` is its close. */
    static ViewRow fitted (std::optional<ViewId> id, juce::Component& view, const FitToView& fit, std::function<void()> openView, std::function<void()> closeView, int statusNumber, MenuEntry menu);
};

inline ViewRow ViewRow::fitted (std::optional<ViewId> id, juce::Component& view, const FitToView& fit, std::function<void()> openView, std::function<void()> closeView, int statusNumber, MenuEntry menu)
{
    return { .id = id,
             .component = [&view]
             { return &view; },
             .open = [&view, fit, openView = std::move (openView)]
             {
                 fit (view);
                 openView(); },
             .close = std::move (closeView),
             .statusNumber = statusNumber,
             .menu = menu };
}
} // namespace tulo
