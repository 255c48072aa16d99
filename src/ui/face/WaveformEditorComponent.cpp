/*
 * Runs undo and redo through the shared edit history and names the step in the toast, but only
 * when the history reports success.
 */
#include "WaveformEditorComponent.h"

#include "edit/EditHistory.h"
#include "ui/face/ToastComponent.h"

namespace tulo
{
WaveformEditorComponent::WaveformEditorComponent (EditHistory& editHistory, ToastComponent& toast)
    : history (editHistory), notice (toast)
{
}

WaveformEditorComponent::~WaveformEditorComponent() = default;

void WaveformEditorComponent::performUndo()
{
    const auto& steps = history.getUndoManager();
    if (! steps.canUndo())
        return;
    // Read before undoing: afterwards the undo manager describes the step before this one.
    const auto name = steps.getUndoDescription();
    if (history.undo())
        notice.show ("Undo " + name);
}

void WaveformEditorComponent::performRedo()
{
    const auto& steps = history.getUndoManager();
    if (! steps.canRedo())
        return;
    const auto name = steps.getRedoDescription();
    if (history.redo())
        notice.show ("Redo " + name);
}
} // namespace tulo
