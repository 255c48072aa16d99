/*
 * Passes dialog requests from the machine view on to its MachineDialogs object, and treats those
 * dialogs and the controller watch's prompt as one group of overlays when it asks whether
 * something is showing or who gets a key. The requests use dialogs without a check, so it must
 * exist before they are called, while the overlay queries also work before it or the watch is
 * made.
 */
#include "ui/machine/ControllerWatch.h"
#include "ui/machine/MachineDialogs.h"
#include "ui/machine/MachineView.h"

#include "ui/midi/MidiConnectPromptComponent.h"

#include <algorithm>

//==============================================================================
// The dialogs over the view (MachineDialogs.h) and the controller watch's prompt.

std::array<juce::Component*, 6> MachineView::dialogComponents() const
{
    // Until the dialogs exist the array holds six null pointers, so callers must expect null
    // entries.
    return dialogs != nullptr ? dialogs->components() : std::array<juce::Component*, 6> {};
}

void MachineView::showLoadDialogProgress (int kind, const juce::String& name) { dialogs->showLoadDialogProgress (kind, name); }
void MachineView::showLoadDialogReport (const tulo::project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress)
{
    dialogs->showLoadDialogReport (result, kind, name, reportLines, skipWhileProgress);
}
void MachineView::advanceLoadDialogImport (int kind) { dialogs->advanceLoadDialogImport (kind); }
void MachineView::setOnLoadReportDismissedOnce (std::function<void()> action) { dialogs->setOnLoadReportDismissedOnce (std::move (action)); }
void MachineView::renamePadFlow (int pad) { dialogs->renamePadFlow (pad); }
void MachineView::openLoadSoundSourceDialog (int pad) { dialogs->openLoadSoundSourceDialog (pad); }
void MachineView::offerPadCopySwap (int fromPad, int toPad) { dialogs->offerPadCopySwap (fromPad, toPad); }
void MachineView::openPadMidiDialog (int pad) { dialogs->openPadMidiDialog (pad); }

bool MachineView::isOverlayShowing() const
{
    return (dialogs != nullptr && dialogs->isAnyShowing()) || (controllerWatch != nullptr && controllerWatch->getPrompt().isVisible());
}

bool MachineView::passKeyToShowingOverlay (const juce::KeyPress& key)
{
    const auto overlays = dialogComponents();
    // Later children lie in front, so counting down finds the topmost visible overlay first.
    for (int index = getNumChildComponents(); --index >= 0;)
    {
        auto* child = getChildComponent (index);
        const auto isDialog = (controllerWatch != nullptr && child == &controllerWatch->getPrompt()) || std::find (overlays.begin(), overlays.end(), child) != overlays.end();
        // The first match settles it: when it refuses the key, false is returned and no overlay
        // behind it is tried.
        if (child != nullptr && isDialog && child->isVisible())
            return child->keyPressed (key);
    }
    return false;
}
