#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewControllerWatchHost.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadLookup.h"
#include "midi/MidiOutputPort.h"
#include "processor/PluginProcessor.h"
#include "project/document/ProjectDocument.h"
#include "state/BankMultiMode.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"
#include "state/SongModel.h"
#include "ui/dialogs/ConfirmDialog.h"
#include "ui/dialogs/CopySwapPadDialog.h"
#include "ui/dialogs/LoadSoundSourceDialog.h"
#include "ui/dialogs/PadMidiDialog.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/dialogs/RenamePadDialog.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/midi/MidiConnectPromptComponent.h"
#include "ui/waveform/SampleNames.h"

#include <algorithm>

//==============================================================================
// The dialogs over the view: made once, each closing hook set once.

void MachineView::makeDialogs()
{
    renamePadDialog = std::make_unique<tulo::RenamePadDialog>();
    padMidiDialog = std::make_unique<tulo::PadMidiDialog>();
    confirmDialog = std::make_unique<tulo::ConfirmDialog>();
    copySwapPadDialog = std::make_unique<tulo::CopySwapPadDialog>();
    projectLoadDialog = std::make_unique<tulo::ProjectLoadDialog>();
    loadSoundDialog = std::make_unique<tulo::LoadSoundSourceDialog>();
    for (auto* dialog : dialogComponents())
        addChildComponent (*dialog);
    controllerWatchHost = std::make_unique<ControllerWatchHost> (*this);
    controllerWatch = std::make_unique<tulo::ControllerWatch> (processor, *this, toast, *controllerWatchHost);
    addChildComponent (controllerWatch->getPrompt());

    renamePadDialog->onClosed = [this]
    { nameDialogClosed(); };
    padMidiDialog->onClosed = [this]
    { padMidiDialog->setVisible (false); };
    copySwapPadDialog->onClosed = [this]
    { copySwapPadDialog->setVisible (false); };
    // The counters the document's load job writes, as (loaded so far, to load).
    projectLoadDialog->setProgressSource ([this]
                                          {
                                              const auto* doc = document();
                                              return doc != nullptr ? std::pair<int, int> (doc->getLoadDone(), doc->getLoadTotal()) : std::pair<int, int> (0, 0); });
    projectLoadDialog->onDismissed = [this]
    { runLoadReportDismissedHook(); };
}

std::array<juce::Component*, 6> MachineView::dialogComponents() const
{
    return { renamePadDialog.get(), padMidiDialog.get(), confirmDialog.get(), copySwapPadDialog.get(), projectLoadDialog.get(), loadSoundDialog.get() };
}

//==============================================================================
// The project load dialog: progress while a load or an import runs, then its report.

void MachineView::showLoadDialogProgress (int kind, const juce::String& name)
{
    if (projectLoadDialog == nullptr || projectLoadDialog->isShowingProgress())
        return;
    fitDialogToView (projectLoadDialog.get());
    projectLoadDialog->begin (kind, name);
}

void MachineView::showLoadDialogReport (const tulo::project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress)
{
    if (projectLoadDialog == nullptr || (skipWhileProgress && projectLoadDialog->isShowingProgress()))
        return;
    fitDialogToView (projectLoadDialog.get());
    const auto* doc = document();
    const auto* readReport = result.ok && doc != nullptr ? &doc->getLastReadReport() : nullptr;
    const auto counts = result.ok ? tulo::packReportCounts (processor.getSequencerModel().countSegmentsWithEvents(), processor.getSongModel().countSongsWithSteps())
                                  : juce::int64 (-1);
    projectLoadDialog->showReport (tulo::buildProjectLoadReport (result, readReport, reportLines, kind, name, counts));
}

void MachineView::advanceLoadDialogImport (int kind)
{
    if (projectLoadDialog != nullptr && projectLoadDialog->isShowingProgress() && projectLoadDialog->getModel().kind == kind)
        projectLoadDialog->advanceImportStep();
}

void MachineView::setOnLoadReportDismissedOnce (std::function<void()> action)
{
    if (! action)
        return;
    if (projectLoadDialog == nullptr || ! projectLoadDialog->isVisible())
    {
        action();
        return;
    }
    if (! loadReportDismissedAction)
    {
        loadReportDismissedAction = std::move (action);
        return;
    }
    loadReportDismissedAction = [first = std::move (loadReportDismissedAction), then = std::move (action)]
    {
        first();
        then();
    };
}

void MachineView::runLoadReportDismissedHook()
{
    takeFocusIfShowing();
    // Taken out before it runs: an action runs at most once, even if it asks again.
    if (auto action = std::exchange (loadReportDismissedAction, {}))
        action();
}

//==============================================================================
// Where a pad's sound comes from.

void MachineView::openLoadSoundSourceDialog (int pad)
{
    if (loadSoundDialog == nullptr || ! tulo::validPad (pad))
        return;
    loadSoundDialog->onSourceChosen = [view = juce::Component::SafePointer<MachineView> (this), pad] (tulo::LoadSoundSourceDialog::Source source)
    {
        if (view == nullptr)
            return;
        if (source == tulo::LoadSoundSourceDialog::Source::library)
            view->openView (ViewId::library);
        else if (source == tulo::LoadSoundSourceDialog::Source::files)
        {
            if (auto* panel = view->getMasterControl())
                panel->launchSampleFromFilePicker (pad);
        }
        // The photos app has no counterpart on this platform: nothing.
    };
    fitDialogToView (loadSoundDialog.get());
    loadSoundDialog->show();
}

bool MachineView::isOverlayShowing() const
{
    const auto dialogs = dialogComponents();
    return std::any_of (dialogs.begin(), dialogs.end(), [] (const juce::Component* dialog)
                        { return dialog != nullptr && dialog->isVisible(); })
           || (controllerWatch != nullptr && controllerWatch->getPrompt().isVisible());
}

bool MachineView::passKeyToShowingOverlay (const juce::KeyPress& key)
{
    const auto dialogs = dialogComponents();
    for (int index = getNumChildComponents(); --index >= 0;)
    {
        auto* child = getChildComponent (index);
        const auto isDialog = (controllerWatch != nullptr && child == &controllerWatch->getPrompt()) || std::find (dialogs.begin(), dialogs.end(), child) != dialogs.end();
        if (child != nullptr && isDialog && child->isVisible())
            return child->keyPressed (key);
    }
    return false;
}

void MachineView::showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit, std::function<void()> afterClose)
{
    if (renamePadDialog == nullptr)
        return;
    renamePadDialog->onCommit = std::move (commit);
    nameDialogClosedAction = std::move (afterClose);
    if (auto* panel = getMasterControl())
        panel->setNameDialogKeyHandler ([dialog = juce::Component::SafePointer<tulo::RenamePadDialog> (renamePadDialog.get())] (int key)
                                        {
                                            if (dialog == nullptr)
                                                return;
                                            if (key == tulo::MasterControlComponent::enter)
                                                dialog->commit();
                                            else if (key == tulo::MasterControlComponent::tempo)
                                                dialog->dismiss(); });
    fitDialogToView (renamePadDialog.get());
    renamePadDialog->show (title, text);
}

void MachineView::nameDialogClosed()
{
    renamePadDialog->setVisible (false);
    // The face's navigation keys go back to the face.
    if (auto* panel = getMasterControl())
        panel->setNameDialogKeyHandler ({});
    if (auto action = std::exchange (nameDialogClosedAction, {}))
        action();
}

//==============================================================================
// Renaming, copying and swapping pads.

void MachineView::renamePadFlow (int pad)
{
    auto& pads = processor.getPadManager();
    const auto* parameters = tulo::validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (renamePadDialog == nullptr || parameters == nullptr)
        return;

    auto startingText = parameters->getPadName();
    if (startingText.isEmpty())
    {
        // A bank in Multi-Pitch or Multi-Level plays its source pad's sample on every pad.
        const auto* named = parameters;
        if (const auto* multi = pads.getBankMultiMode (pad / tulo::padsPerBank))
        {
            const auto mode = static_cast<tulo::MultiModeKind> (multi->getActiveMode());
            if (mode == tulo::MultiModeKind::multiPitch || mode == tulo::MultiModeKind::multiLevel)
                if (const auto* source = pads.getPadParametersByIndex ((pad / tulo::padsPerBank) * tulo::padsPerBank + multi->getSourcePad()))
                    named = source;
        }
        startingText = tulo::samplenames::padDisplayName (*named);
    }

    showNameDialog ("Rename Pad " + tulo::padLabel (pad), startingText,
                    [view = juce::Component::SafePointer<MachineView> (this), pad, startingText] (juce::String name)
                    {
                        if (view != nullptr)
                            view->commitPadRename (pad, startingText, name);
                    });
}

void MachineView::commitPadRename (int pad, const juce::String& startingText, const juce::String& name)
{
    if (name == startingText)
        return;
    if (auto command = tulo::StripNameCommand::create (tulo::StripNameCommand::pad, pad, &processor.getMixesModel(), &processor.getPadManager(),
                                                       &processor.getPadGroupModel(), name))
        processor.getEditHistory().perform (command.release(), pad, tulo::StripNameCommand::labelFor (tulo::StripNameCommand::pad));
    if (auto* panel = getMasterControl())
        panel->refreshLcdPage();
    repaint();
}

void MachineView::offerPadCopySwap (int fromPad, int toPad)
{
    if (copySwapPadDialog == nullptr || ! tulo::validPad (fromPad) || ! tulo::validPad (toPad) || fromPad == toPad)
        return;
    const auto view = juce::Component::SafePointer<MachineView> (this);
    copySwapPadDialog->onCopy = [view, fromPad, toPad]
    {
        if (view != nullptr)
            view->copyPad (fromPad, toPad);
    };
    copySwapPadDialog->onSwap = [view, fromPad, toPad]
    {
        if (view != nullptr)
            view->swapPads (fromPad, toPad);
    };
    fitDialogToView (copySwapPadDialog.get());
    copySwapPadDialog->show (tulo::padLabel (fromPad), tulo::padLabel (toPad));
}

//==============================================================================
// The pad's MIDI values.

void MachineView::openPadMidiDialog (int pad)
{
    if (padMidiDialog == nullptr || ! tulo::validPad (pad))
        return;
    const auto before = readPadMidiValues (pad);
    padMidiDialog->onSave = [view = juce::Component::SafePointer<MachineView> (this), pad, before] (tulo::PadMidiDialog::Values values)
    {
        if (view != nullptr)
            view->applyPadMidiValues (pad, before, values);
    };
    fitDialogToView (padMidiDialog.get());
    const auto absolute = processor.getMidiOutputPort().getPadNoteMapping() == tulo::PadNoteMapping::absolute;
    padMidiDialog->showForPad (pad, &processor.getPadManager(), absolute, before.note, before.channel, before.velocity);
}
