/*
 * Offers the drum grid's actions to MIDI assignment in two forms: descriptors that a registry can
 * run, and hotspots that follow the toolbar's layout. Both take their addresses from
 * editorActionKey::targetOf, which ties a hotspot to the descriptor of the same action. Hotspots
 * are built on demand, before a controller is set or the actions are registered, whichever comes
 * first. Presses and overlay painting are then passed on to them.
 */
#include "DrumGridAssign.h"

#include "ui/sequencer/DrumGridGeometry.h"

namespace tulo
{
using Grid = editorActionKey::Grid;

DrumGridAssign::DrumGridAssign (juce::Component& owner, const DrumGridViewState& viewState, Actions runs)
    : view (owner), state (viewState), actions (std::move (runs))
{
}

std::vector<ControlDescriptor> DrumGridAssign::buildAssignDescriptors() const
{
    std::vector<ControlDescriptor> descriptors;
    descriptors.reserve (editorActionKey::gridActionCount);
    for (const auto& [key, action] : actions.triggers)
        descriptors.push_back (editorActionKey::triggerDescriptor (editorActionKey::targetOf (key), editorActionKey::rowOf (key).label, action));

    ControlDescriptor tempo;
    tempo.address = editorActionKey::targetOf (Grid::bpm);
    tempo.name = editorActionKey::rowOf (Grid::bpm).label;
    tempo.kind = ControlKind::continuous;
    tempo.minValue = 30.0f;
    tempo.maxValue = 400.0f;
    tempo.defaultValue = 120.0f;
    // The tempo callbacks hold copies of the two functions rather than a pointer to this object,
    // so a registered descriptor doesn't reach back into it.
    tempo.setValue = [set = actions.setTempo] (float bpm)
    { set (bpm); };
    tempo.getValue = [get = actions.tempo]
    { return static_cast<float> (get()); };
    descriptors.push_back (std::move (tempo));
    return descriptors;
}

void DrumGridAssign::buildAssignHotspots()
{
    if (hotspotsBuilt)
        return;
    hotspotsBuilt = true;
    // The position in this table is the Grid value, so entries must stay in the enum's order and
    // number at least gridActionCount; a swapped pair would put a hotspot over the wrong button.
    juce::Rectangle<int> DrumGridAreas::*const controls[] = { &DrumGridAreas::playButton, &DrumGridAreas::recordButton, &DrumGridAreas::modeSwitch,
                                                              &DrumGridAreas::segmentPrev, &DrumGridAreas::segmentNext, &DrumGridAreas::lengthPrev,
                                                              &DrumGridAreas::lengthNext, &DrumGridAreas::zoomIn, &DrumGridAreas::zoomOut,
                                                              &DrumGridAreas::clear, &DrumGridAreas::copy, &DrumGridAreas::paste,
                                                              &DrumGridAreas::undo, &DrumGridAreas::redo, &DrumGridAreas::tempo };
    for (int key = 0; key < editorActionKey::gridActionCount; ++key)
    {
        const auto member = controls[key];
        // Looks the rectangle up in the view state at each call, so a hotspot follows a new layout
        // without being added again.
        hotspots.addHotspot (editorActionKey::targetOf (static_cast<Grid> (key)), [this, member]
                             { return state.areas.*member; });
    }
}

void DrumGridAssign::setMidiAssignController (MidiAssignController* controller)
{
    buildAssignHotspots();
    // The callback may outlive the view, so it repaints through a SafePointer that turns null when
    // the component is deleted.
    hotspots.setController (controller, [safe = juce::Component::SafePointer<juce::Component> (&view)]
                            {
                                if (safe != nullptr)
                                    safe->repaint(); });
}

void DrumGridAssign::setControlRegistry (ControlRegistry* registry, bool shown)
{
    controlRegistry = registry;
    if (shown)
        registerActions();
}

void DrumGridAssign::registerActions()
{
    if (controlRegistry == nullptr)
        return;
    buildAssignHotspots();
    registration.attach (controlRegistry, buildAssignDescriptors());
}

void DrumGridAssign::detach()
{
    registration.detach();
}

bool DrumGridAssign::handlePress (const juce::MouseEvent& event)
{
    return editorActionKey::handleAssignPress (hotspots, event, view);
}

void DrumGridAssign::paintOverlays (juce::Graphics& g) const
{
    hotspots.paintOverlays (g);
}
} // namespace tulo
