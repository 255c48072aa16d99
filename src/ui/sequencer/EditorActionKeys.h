#pragma once

#include "midi/ControlAddress.h"

#include <functional>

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

/** One action's stored parameter key and its label. */
struct ActionRow
{
    const char* paramKey;
    const char* label;
};

const ActionRow& rowOf (Grid key);
/** The action's control target: instance "app", the row's parameter key. */
ControlAddress targetOf (Grid key);

/** A value setter that runs the action once for every value above 0: a button pressed by a
    controller, whatever the binding's mode. */
std::function<void (float)> triggerAdaptor (std::function<void()> action);
} // namespace tulo::editorActionKey
