#pragma once

#include "edit/MidiAssignController.h"
#include "ui/face/MidiAssignHotspot.h"
#include "ui/face/MidiAssignOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tulo
{
/** MIDI assign mode for a view that is not built from the face's stock controls: the view
    names rectangles bound to control targets; in assign mode each gets an overlay with its
    binding text, a primary press learns its control and a right press removes its bindings.
    The owner keeps one as a member, calls paintOverlays from paint and, on a press, unbindAt
    (right button in assign mode) or learnAt, handling the press itself only when that returned
    false. Message thread only. */
class AssignableHotspots : private MidiAssignController::Listener
{
public:
    using BoundsFunction = std::function<juce::Rectangle<int>()>;
    using VisibleFunction = std::function<bool()>;

    struct Hotspot
    {
        MidiAssignHotspot assign;
        BoundsFunction bounds;
        VisibleFunction visible; // empty counts as visible
        juce::String label;
        int bindingState = 0; // 0 unbound or unregistered, 1 bound, 2 being learned
        int shape = 0; // 1 ellipse, else a rounded rectangle
        BoundsFunction overlayBounds; // drawn there when set; hits always test bounds
    };

    AssignableHotspots() = default;
    ~AssignableHotspots() override;

    /** Moves every hotspot to the controller (targets kept) and refreshes their labels without
        calling onChange, which is taken over from here on. */
    void setController (MidiAssignController* newController, std::function<void()> onChange);

    void addHotspot (const ControlAddress& target, BoundsFunction bounds, VisibleFunction visible = {}, int shape = 0,
                     BoundsFunction overlayBounds = {});

    void refreshLabels();
    bool isAssignModeOn() const noexcept;

    void paintOverlays (juce::Graphics& g) const;
    /** A primary press at the point in assign mode: true when a hotspot consumed it. */
    bool learnAt (juce::Point<int> point);
    /** A right-button press at the point in assign mode: true when a hotspot consumed it. */
    bool unbindAt (juce::Point<int> point);

    const std::vector<Hotspot>& getHotspots() const noexcept { return hotspots; }
    MidiAssignController* getController() const noexcept { return controller; }

private:
    void midiAssignStateChanged() override;
    void midiAssignResult (const juce::String& text, bool success) override;
    void midiAssignConflict (const juce::String& label, const juce::String& messageText) override;

    void refresh (Hotspot& hotspot) const;
    static bool isShown (const Hotspot& hotspot);
    Hotspot* hotspotAt (juce::Point<int> point);

    std::vector<Hotspot> hotspots;
    MidiAssignController* controller = nullptr;
    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssignableHotspots)
};
} // namespace tulo
