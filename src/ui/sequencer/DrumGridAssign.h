#pragma once

#include "midi/ControlRegistration.h"
#include "ui/midi/AssignableHotspots.h"
#include "ui/sequencer/EditorActionKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace tulo
{
class ControlRegistry;
class MidiAssignController;
struct DrumGridViewState;

/** The grid's assignable actions: their descriptors, registered in the control registry while
    the grid is shown, and their hotspots over the toolbar controls in MIDI-assign mode.
    Message thread only. */
class DrumGridAssign
{
public:
    /** What each action runs; set once by the editor. */
    struct Actions
    {
        std::vector<std::pair<editorActionKey::Grid, std::function<void()>>> triggers;
        std::function<void (double)> setTempo;
        std::function<double()> tempo;
    };

    DrumGridAssign (juce::Component& view, const DrumGridViewState& state, Actions actions);

    /** One descriptor per action, the tempo last; built afresh for every registration. */
    std::vector<ControlDescriptor> buildAssignDescriptors() const;
    /** Adds the hotspots once; later calls return at once. */
    void buildAssignHotspots();
    void setMidiAssignController (MidiAssignController* controller);
    /** Stores the registry; while the grid is shown its actions move there at once. */
    void setControlRegistry (ControlRegistry* registry, bool shown);
    /** Registers the actions in the stored registry, once each. */
    void registerActions();
    void detach();
    /** The assign-mode press: true when it took the press. */
    bool handlePress (const juce::MouseEvent& event);
    void paintOverlays (juce::Graphics& g) const;

    AssignableHotspots& getAssignHotspots() noexcept { return hotspots; }
    const ControlRegistration& getControlRegistration() const noexcept { return registration; }

private:
    juce::Component& view;
    const DrumGridViewState& state;
    Actions actions;
    ControlRegistry* controlRegistry = nullptr;
    ControlRegistration registration;
    AssignableHotspots hotspots;
    bool hotspotsBuilt = false;
};
} // namespace tulo
