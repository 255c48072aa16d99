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
    const auto showing = [] (const juce::Component* view)
    { return view != nullptr && view->isVisible(); };
    if (showing (waveformEditor.get()))
        return 1;
    if (showing (drumGridEditor.get()))
        return 2;
    if (showing (mixerDesk.getComponent()))
        return 6;
    if (showing (turntable.get()))
        return 7;
    return 0;
}
