/*
 * Keeps rectangles tied to control targets and lets a view draw and press them while the
 * controller is in assign mode. Label and binding state are cached in each hotspot; a new
 * controller, a new hotspot or a controller notification refreshes them, and painting only reads
 * them. Bounds and visibility are asked for at each paint or press, so a changed layout needs no
 * update here.
 */
#include "ui/midi/AssignableHotspots.h"

namespace tulo
{
AssignableHotspots::~AssignableHotspots()
{
    if (controller != nullptr)
        controller->removeListener (this);
}

void AssignableHotspots::setController (MidiAssignController* newController, std::function<void()> newOnChange)
{
    if (controller != nullptr)
        controller->removeListener (this);

    controller = newController;
    onChange = std::move (newOnChange);
    // Each hotspot holds its own controller pointer, so all of them must move before refreshLabels
    // asks for their binding state.
    for (auto& hotspot : hotspots)
        hotspot.assign.controller = controller;

    if (controller != nullptr)
        controller->addListener (this);

    refreshLabels();
}

void AssignableHotspots::addHotspot (const ControlAddress& target, BoundsFunction bounds, VisibleFunction visible, int shape,
                                     BoundsFunction overlayBounds)
{
    Hotspot hotspot;
    hotspot.assign.controller = controller;
    hotspot.assign.target = target;
    hotspot.bounds = std::move (bounds);
    hotspot.visible = std::move (visible);
    hotspot.shape = shape;
    hotspot.overlayBounds = std::move (overlayBounds);
    // Works without a controller too: the label stays empty and the state 0 until setController
    // refreshes the list.
    refresh (hotspot);
    hotspots.push_back (std::move (hotspot));
}

void AssignableHotspots::refreshLabels()
{
    for (auto& hotspot : hotspots)
        refresh (hotspot);
}

void AssignableHotspots::refresh (Hotspot& hotspot) const
{
    if (controller == nullptr)
    {
        hotspot.label = {};
        hotspot.bindingState = 0;
        return;
    }

    hotspot.label = controller->isRegistered (hotspot.assign.target) ? controller->describeBindings (hotspot.assign.target)
                                                                     : juce::String ("no target yet");
    hotspot.bindingState = hotspot.assign.bindingState();
}

bool AssignableHotspots::isAssignModeOn() const noexcept
{
    // Without a controller the mode counts as off, so nothing is drawn and no press is consumed.
    return controller != nullptr && controller->isAssignMode();
}

bool AssignableHotspots::isShown (const Hotspot& hotspot)
{
    if (hotspot.visible && ! hotspot.visible())
        return false;
    // Calling an empty std::function throws, so a hotspot without bounds counts as hidden; both
    // callers rely on this test before they call bounds.
    return static_cast<bool> (hotspot.bounds);
}

void AssignableHotspots::paintOverlays (juce::Graphics& g) const
{
    if (! isAssignModeOn())
        return;

    for (const auto& hotspot : hotspots)
    {
        if (! isShown (hotspot))
            continue;
        const auto area = hotspot.overlayBounds ? hotspot.overlayBounds() : hotspot.bounds();
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;
        drawMidiAssignOverlay (g, area.toFloat(), hotspot.label, hotspot.bindingState, hotspot.shape);
    }
}

AssignableHotspots::Hotspot* AssignableHotspots::hotspotAt (juce::Point<int> point)
{
    if (! isAssignModeOn())
        return nullptr;

    // The first hotspot that contains the point decides, even when its action declines.
    for (auto& hotspot : hotspots)
        if (isShown (hotspot) && hotspot.bounds().contains (point))
            return &hotspot;
    return nullptr;
}

bool AssignableHotspots::learnAt (juce::Point<int> point)
{
    auto* hotspot = hotspotAt (point);
    return hotspot != nullptr && hotspot->assign.isActive();
}

bool AssignableHotspots::unbindAt (juce::Point<int> point)
{
    auto* hotspot = hotspotAt (point);
    return hotspot != nullptr && hotspot->assign.onClick();
}

void AssignableHotspots::midiAssignStateChanged()
{
    // The labels come first so that a repaint started from onChange finds the new text.
    refreshLabels();
    if (onChange)
        onChange();
}

void AssignableHotspots::midiAssignResult (const juce::String&, bool)
{
    refreshLabels();
    if (onChange)
        onChange();
}

// A conflict alone changes no label and does not call onChange.
void AssignableHotspots::midiAssignConflict (const juce::String&, const juce::String&) {}
} // namespace tulo
