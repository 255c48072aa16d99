#pragma once

#include "midi/ControlAddress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tulo
{
class AssignableHotspots;
}

namespace tulo::editorActionKey
{
/** The drum grid's assignable actions, in the order of their descriptors and hotspots. The
    parameter keys are stored in MIDI mapping files and macro assignments: never change one. */
enum class Grid : int
{
    playStop = 0,
    record,
    mode,
    segmentPrev,
    segmentNext,
    lengthPrev,
    lengthNext,
    zoomIn,
    zoomOut,
    clear,
    copy,
    paste,
    undo,
    redo,
    bpm
};

constexpr int gridActionCount = 15;

/** The song timeline's assignable actions, in the order of their descriptors and hotspots. */
enum class SongTimeline : int
{
    playStop = 0,
    undo,
    redo,
    insert,
    remove,
    segmentPrev,
    segmentNext,
    repeatPrev,
    repeatNext,
    tempoPrev,
    tempoNext,
    swingPrev,
    swingNext,
    transposePrev,
    transposeNext,
    mixPrev,
    mixNext,
    close
};

constexpr int songTimelineActionCount = 18;

/** The song tracker's assignable actions, in the order of their descriptors and hotspots. */
enum class SongTracker : int
{
    playStop = 0,
    songPrev,
    songNext,
    undo,
    redo,
    insert,
    remove,
    navLeft,
    navRight,
    navUp,
    navDown,
    enter,
    close
};

constexpr int songTrackerActionCount = 13;

/** One action's stored parameter key and its label. */
struct ActionRow
{
    const char* paramKey;
    const char* label;
};

const ActionRow& rowOf (Grid key);
const ActionRow& rowOf (SongTimeline key);
const ActionRow& rowOf (SongTracker key);
/** The action's control target: instance "app", the row's parameter key. */
ControlAddress targetOf (Grid key);
ControlAddress targetOf (SongTimeline key);
ControlAddress targetOf (SongTracker key);

/** The descriptor of a trigger action: range 0..1, default 0, its getter always 0, the setter
    running the action once for every value above 0. */
ControlDescriptor triggerDescriptor (const ControlAddress& target, const char* label, std::function<void()> action);

/** The first decision of an editor's mouse-down: in assign mode a right press clears the
    bindings of the hotspot under it, a press on a registered hotspot starts learning. True
    when the press was the hotspots' (the editor is then repainted). */
bool handleAssignPress (AssignableHotspots& hotspots, const juce::MouseEvent& event, juce::Component& editor);

/** A value setter that runs the action once for every value above 0: a button pressed by a
    controller, whatever the binding's mode. */
std::function<void (float)> triggerAdaptor (std::function<void()> action);
} // namespace tulo::editorActionKey
