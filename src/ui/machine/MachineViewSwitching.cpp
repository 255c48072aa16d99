#include "ui/machine/MachineView.h"

#include "processor/PluginProcessor.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/face/DrumGridEditorComponent.h"
#include "ui/face/EditorLauncherComponent.h"
#include "ui/face/PerformanceModeManager.h"
#include "ui/face/TurntableComponent.h"
#include "ui/face/WaveformEditorComponent.h"

namespace
{
// Shown as far as the view is concerned: visible within it.
bool isOnScreen (const juce::Component* view)
{
    return view != nullptr && view->isVisible();
}
} // namespace

MachineView::ViewId MachineView::viewIdForLauncherEntry (int entry)
{
    return static_cast<ViewId> (tulo::EditorLauncherComponent::viewIndexForEntry (entry));
}

tulo::help::HelpContext MachineView::makeStatusSnapshot() const
{
    tulo::help::HelpContext status;
    status.openMenu = 0;
    status.performanceMode = performanceModes != nullptr ? performanceModes->getMode() : 2;
    status.songMode = 0;

    const auto& pads = processor.getPadManager();
    const auto selected = pads.getSelectedPad();
    if (selected >= 0 && selected < tulo::numPads)
        if (auto* bank = pads.getBankPads (selected / tulo::padsPerBank); bank != nullptr && bank->getMultiMode() != nullptr)
            status.multiMode = bank->getMultiMode()->getActiveMode();

    status.activeView = openViewNumber();
    status.available = true;
    status.songEditOpen = false;
    status.recording = processor.isRecorderRecording();
    return status;
}

int MachineView::openViewNumber() const
{
    if (isOnScreen (waveformEditor.get()))
        return 1;
    if (isOnScreen (drumGridEditor.get()))
        return 2;
    if (isOnScreen (mixerDesk.getComponent()))
        return 6;
    if (isOnScreen (turntable.get()))
        return 7;
    return 0;
}

bool MachineView::isAnyEditorShowing() const
{
    return isOnScreen (waveformEditor.get()) || isOnScreen (drumGridEditor.get()) || isOnScreen (turntable.get())
           || isOnScreen (mixerDesk.getComponent());
}

void MachineView::showOnly (juce::Component* keep)
{
    for (auto* view : { static_cast<juce::Component*> (waveformEditor.get()), static_cast<juce::Component*> (drumGridEditor.get()),
                        static_cast<juce::Component*> (turntable.get()), mixerDesk.getComponent() })
        if (view != keep && isOnScreen (view))
            view->setVisible (false);
}

void MachineView::openView (ViewId view)
{
    const auto present = [this] (juce::Component* editor)
    {
        showOnly (editor);
        editor->setVisible (true);
        editor->toFront (true);
    };

    switch (view)
    {
        case ViewId::sequencer:
            if (drumGridEditor != nullptr && ! isOnScreen (drumGridEditor.get()))
                present (drumGridEditor.get());
            break;
        case ViewId::mixer:
            if (mixerDesk != nullptr && ! isOnScreen (mixerDesk.getComponent()))
                present (mixerDesk.getComponent());
            break;
        case ViewId::turntable:
            if (turntable != nullptr && ! isOnScreen (turntable.get()))
                present (turntable.get());
            break;
        case ViewId::waveformEditor:
            // Opened again while it shows, it follows the selected pad.
            if (waveformEditor != nullptr)
                present (waveformEditor.get());
            break;
        case ViewId::library:
            toggleSampleLibrary();
            break;
        case ViewId::pianoRoll: // the step grid has no piano-roll mode yet
        case ViewId::songTimeline:
        case ViewId::songTracker:
        case ViewId::effects:
        case ViewId::plugins:
            break;
    }
}

bool MachineView::openView (int viewId, int origin, juce::Component* anchor)
{
    juce::ignoreUnused (origin, anchor);
    const auto view = viewId >= 0 && viewId < viewsMenuEntryCount ? static_cast<ViewId> (viewId) : ViewId::sequencer;
    if (! hasView (view))
        return false;
    openView (view);
    return true;
}

bool MachineView::hasView (ViewId view) const
{
    switch (view)
    {
        case ViewId::sequencer: return drumGridEditor != nullptr;
        case ViewId::mixer: return mixerDesk != nullptr;
        case ViewId::turntable: return turntable != nullptr;
        case ViewId::waveformEditor: return waveformEditor != nullptr;
        case ViewId::pianoRoll:
        case ViewId::library:
        case ViewId::songTimeline:
        case ViewId::songTracker:
        case ViewId::effects:
        case ViewId::plugins: break;
    }
    return false;
}
