#pragma once

#include "ui/face/help/HelpModeViewModel.h"
#include "ui/face/help/HelpTargetProvider.h"
#include "ui/face/help/HelpTopicEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tulo::help
{
/** A transparent layer over the whole editor window. While help mode is on it follows the
    pointer through every component of the window (as a desktop-wide mouse listener), waits
    300 ms on a new target and then draws a speech bubble with the target's catalogue text,
    its arrow pointing at the target. It also shows the first-run intro bubble beside the
    help button. It never takes a click from the controls below, except on the intro.
    Message thread. */
class HelpBubbleOverlay : public juce::Component, public HelpModeViewModel::Listener, public juce::Timer
{
public:
    /** A resolved target with its text; bounds in overlay coordinates. Entries are equal when
        their ids and bounds are. */
    struct HelpEntry
    {
        juce::String id;
        juce::Rectangle<int> bounds;
        juce::String title;
        juce::String body;

        bool operator== (const HelpEntry& other) const noexcept { return id == other.id && bounds == other.bounds; }
        bool operator!= (const HelpEntry& other) const noexcept { return ! operator== (other); }
    };

    /** Where a bubble sits: side 0 above the target, 1 below, 2 left of it, 3 right of it;
        unplaced when it fits on no side (then it has no arrow). */
    struct BubbleGeometry
    {
        juce::Rectangle<int> rect;
        juce::Point<int> tip;
        int side = 0;
        bool placed = true;
    };

    /** The intro's wording: where the user finds the help switch. */
    enum class IntroWording
    {
        mouse = 0,
        touch = 1,
        views = 2
    };

    class IntroBubble;

    /** One pointer event of any component of the program, as the desktop-wide listener hands
        it on; position in overlay coordinates. */
    struct PointerEvent
    {
        const juce::Component* component = nullptr;
        juce::Point<int> position;
        bool isTouch = false;
        bool buttonHeld = false;
        bool isClick = false;
    };

    explicit HelpBubbleOverlay (HelpModeViewModel& model);
    ~HelpBubbleOverlay() override;

    /** The machine state that selects between text variants; empty: a default context. */
    std::function<HelpContext()> contextProvider;
    /** The intro's "Got it"; the overlay leaves the intro up, its owner removes it. */
    std::function<void()> onIntroDismissed;
    /** The intro's "Read the full manual". */
    std::function<void()> onOpenManual;

    /** While an overlay or modal window covers the editor no bubble shows; suspending hides
        the bubble and drops the waiting target. */
    void setSuspended (bool shouldBeSuspended);
    bool isSuspended() const noexcept { return suspended; }

    /** Re-checks the target under the last pointer position, so that a visible bubble follows
        what the screen shows (the editor calls it every 250 ms). */
    void refresh();

    /** Shows the intro pointing at the anchor; false, and nothing shown, when the anchor is
        null, invisible or empty, or the overlay has no width. */
    bool showIntro (juce::Component* anchor, bool showManualLink, IntroWording wording);
    /** Removes the intro; nothing without one. */
    void dismissIntro();
    /** Places the intro beside its anchor again; nothing without an intro or a live anchor. */
    void positionIntro();

    IntroBubble* getIntroBubble() const noexcept { return intro.get(); }
    juce::Component* getIntroAnchor() const noexcept { return introAnchor.getComponent(); }
    const BubbleGeometry& getIntroGeometry() const noexcept { return introGeometry; }

    /** The help entry under a point in overlay coordinates: the nearest component at the point
        that names a target with a catalogue text, up to the overlay's parent. */
    std::optional<HelpEntry> resolveTargetAt (juce::Point<int> point);

    /** Follows a pointer move or click: a click closes the bubble, a move schedules the target
        under it. Touches are ignored (a tap must not open or close a bubble), as is anything
        while help mode is off or the overlay suspended. */
    void followPointer (const PointerEvent& event);

    const std::optional<HelpEntry>& getShownEntry() const noexcept { return shown; }
    const std::optional<HelpEntry>& getPendingEntry() const noexcept { return pending; }
    const BubbleGeometry& getGeometry() const noexcept { return geometry; }

    /** Where a width × height bubble goes beside the target inside the container's 6-pixel
        margin, trying the preferred side first. */
    static BubbleGeometry placeBubble (juce::Rectangle<int> container, juce::Rectangle<int> target, int width, int height, int preferredSide);

    /** The body with a line break after its first sentence or lead-in ("45 rpm:"), not after
        abbreviations, numbers or single letters. */
    static juce::String formatBubbleBody (const juce::String& body);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void parentHierarchyChanged() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void helpModeChanged (bool enabled) override;
    void timerCallback() override;

private:
    void updateGlobalMouseListening();
    void trackPointer (const juce::MouseEvent& e, bool isClick);
    void scheduleHover (juce::Point<int> point);
    void cancelHover();
    void hideBubble();
    void showBubble (const HelpEntry& entry);
    bool isActive() const noexcept;

    HelpModeViewModel& model;
    bool suspended = false;
    bool probing = false;
    bool listeningGlobally = false;
    std::optional<HelpEntry> pending;
    std::optional<HelpEntry> shown;
    BubbleGeometry geometry;
    juce::Point<int> lastPointer;
    bool hasPointer = false;
    juce::String lastAnnouncement;
    std::unique_ptr<IntroBubble> intro;
    juce::Component::SafePointer<juce::Component> introAnchor;
    BubbleGeometry introGeometry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpBubbleOverlay)
};
} // namespace tulo::help
