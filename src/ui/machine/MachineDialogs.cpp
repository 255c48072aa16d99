/*
 * Owns the six dialogs laid over the machine view and turns the user's answers into calls on the
 * host, the master control panel or the edit history. A pad flow checks its pad number, binds the
 * pad into the dialog's callback, has the host fit the dialog over the view and then shows it; the
 * answer arrives later through that callback. Two one-shot slots carry follow-up work, one for the
 * name dialog and one for the load report. Both are emptied before their action runs, so an action
 * can fill its slot again.
 */
#include "ui/machine/MachineDialogs.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadLookup.h"
#include "engine/SampleNames.h"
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

#include <algorithm>

namespace tulo
{
MachineDialogs::MachineDialogs (PluginProcessor& owner, Host& machine) : processor (owner), host (machine)
{
    renamePadDialog = std::make_unique<RenamePadDialog>();
    padMidiDialog = std::make_unique<PadMidiDialog>();
    confirmDialog = std::make_unique<ConfirmDialog>();
    copySwapPadDialog = std::make_unique<CopySwapPadDialog>();
    projectLoadDialog = std::make_unique<ProjectLoadDialog>();
    loadSoundDialog = std::make_unique<LoadSoundSourceDialog>();

    // These closing hooks capture this directly because the dialogs belong to this object and go
    // with it. The callbacks set when a pad dialog opens hold a weak reference instead.
    renamePadDialog->onClosed = [this]
    { nameDialogClosed(); };
    padMidiDialog->onClosed = [this]
    { padMidiDialog->setVisible (false); };
    copySwapPadDialog->onClosed = [this]
    { copySwapPadDialog->setVisible (false); };
    // The counters the document's load job writes, as (loaded so far, to load).
    projectLoadDialog->setProgressSource ([this]
                                          {
                                              // The document is asked for on each poll, not kept,
                                              // so a replaced document is followed and a missing
                                              // one reads as (0, 0).
                                              const auto* doc = host.document();
                                              return doc != nullptr ? std::pair<int, int> (doc->getLoadDone(), doc->getLoadTotal()) : std::pair<int, int> (0, 0); });
    projectLoadDialog->onDismissed = [this]
    { runLoadReportDismissedHook(); };
}

// Defined here, where the dialog types are complete; the header only declares them, and unique_ptr
// needs the full type to delete its object.
MachineDialogs::~MachineDialogs() = default;

std::array<juce::Component*, 6> MachineDialogs::components() const
{
    return { renamePadDialog.get(), padMidiDialog.get(), confirmDialog.get(), copySwapPadDialog.get(), projectLoadDialog.get(), loadSoundDialog.get() };
}

bool MachineDialogs::isAnyShowing() const
{
    // Goes through components(), so a dialog added to that array is counted here without another
    // change.
    const auto dialogs = components();
    return std::any_of (dialogs.begin(), dialogs.end(), [] (const juce::Component* dialog)
                        { return dialog->isVisible(); });
}

bool MachineDialogs::holdsConnectPrompts() const
{
    // This list is separate from components(): a new dialog that should hold the prompts back has
    // to be added here by hand.
    const juce::Component* holding[] = { renamePadDialog.get(), copySwapPadDialog.get(), loadSoundDialog.get(), projectLoadDialog.get(), padMidiDialog.get() };
    return std::any_of (std::begin (holding), std::end (holding), [] (const juce::Component* dialog)
                        { return dialog->isVisible(); });
}

//==============================================================================
// The project load dialog: progress while a load or an import runs, then its report.

void MachineDialogs::showLoadDialogProgress (int kind, const juce::String& name)
{
    // A second call during a running progress leaves the kind and name of the first in place.
    if (projectLoadDialog->isShowingProgress())
        return;
    host.fitDialogToView (*projectLoadDialog);
    projectLoadDialog->begin (kind, name);
}

void MachineDialogs::showLoadDialogReport (const project::LoadResult& result, int kind, const juce::String& name, const juce::StringArray& reportLines, bool skipWhileProgress)
{
    if ((skipWhileProgress && projectLoadDialog->isShowingProgress()))
        return;
    host.fitDialogToView (*projectLoadDialog);
    const auto* doc = host.document();
    // Only a successful load has a read report and song counts to show; a failed one passes null
    // and -1. The counts come from the processor's models as they stand at this call, not from the
    // result.
    const auto* readReport = result.ok && doc != nullptr ? &doc->getLastReadReport() : nullptr;
    const auto counts = result.ok ? packReportCounts (processor.getSequencerModel().countSegmentsWithEvents(), processor.getSongModel().countSongsWithSteps())
                                  : juce::int64 (-1);
    projectLoadDialog->showReport (buildProjectLoadReport (result, readReport, reportLines, kind, name, counts));
}

void MachineDialogs::advanceLoadDialogImport (int kind)
{
    // The kind is compared so that a step reported for another kind of import does not move this
    // progress on.
    if (projectLoadDialog->isShowingProgress() && projectLoadDialog->getModel().kind == kind)
        projectLoadDialog->advanceImportStep();
}

void MachineDialogs::setOnLoadReportDismissedOnce (std::function<void()> action)
{
    if (! action)
        return;
    // Visibility covers the progress form too, so an action given during a load waits until the
    // dialog is dismissed.
    if (! projectLoadDialog->isVisible())
    {
        action();
        return;
    }
    if (! loadReportDismissedAction)
    {
        loadReportDismissedAction = std::move (action);
        return;
    }
    // The stored action and the new one become one. With A stored, adding B gives (A, B), and
    // adding C gives ((A, B), C), which runs A, B, C.
    loadReportDismissedAction = [first = std::move (loadReportDismissedAction), then = std::move (action)]
    {
        first();
        then();
    };
}

void MachineDialogs::runLoadReportDismissedHook()
{
    // Focus is taken before the action runs, so an action that moves the focus elsewhere has the
    // last word.
    host.takeFocusIfShowing();
    // Taken out before it runs: an action runs at most once, even if it asks again.
    if (auto action = std::exchange (loadReportDismissedAction, {}))
        action();
}

//==============================================================================
// Where a pad's sound comes from.

void MachineDialogs::openLoadSoundSourceDialog (int pad)
{
    if (! validPad (pad))
        return;
    // Set again at each opening, so the choice applies to the pad of the latest opening. The weak
    // reference turns a choice made after this object is gone into nothing.
    loadSoundDialog->onSourceChosen = [dialogs = juce::WeakReference<MachineDialogs> (this), pad] (LoadSoundSourceDialog::Source source)
    {
        if (dialogs == nullptr)
            return;
        if (source == LoadSoundSourceDialog::Source::library)
            dialogs->host.openSampleLibrary();
        else if (source == LoadSoundSourceDialog::Source::files)
        {
            // The panel is looked up when the choice is made; without one, choosing files does
            // nothing.
            if (auto* panel = dialogs->host.getMasterControl())
                panel->launchSampleFromFilePicker (pad);
        }
        // The photos app has no counterpart on this platform: nothing.
    };
    host.fitDialogToView (*loadSoundDialog);
    loadSoundDialog->show();
}

//==============================================================================
// The name dialog, renaming, copying and swapping pads.

void MachineDialogs::showNameDialog (const juce::String& title, const juce::String& text, std::function<void (juce::String)> commit, std::function<void()> afterClose)
{
    // One dialog serves every caller, so both callbacks are set before it shows. A call without
    // afterClose clears the slot.
    renamePadDialog->onCommit = std::move (commit);
    nameDialogClosedAction = std::move (afterClose);
    // The handler is kept by the panel, which may outlive the dialog; the safe pointer becomes
    // null when the dialog is deleted.
    if (auto* panel = host.getMasterControl())
        panel->setNameDialogKeyHandler ([dialog = juce::Component::SafePointer<RenamePadDialog> (renamePadDialog.get())] (int key)
                                        {
                                            if (dialog == nullptr)
                                                return;
                                            if (key == MasterControlComponent::enter)
                                                dialog->commit();
                                            else if (key == MasterControlComponent::tempo)
                                                dialog->dismiss(); });
    host.fitDialogToView (*renamePadDialog);
    renamePadDialog->show (title, text);
}

void MachineDialogs::nameDialogClosed()
{
    // Hiding the dialog, clearing the key handler and emptying the slot all come before the
    // action. The action may call showNameDialog again, and the same steps done after it would
    // hide the new dialog and drop its keys and follow-up.
    renamePadDialog->setVisible (false);
    // The face's navigation keys go back to the face.
    if (auto* panel = host.getMasterControl())
        panel->setNameDialogKeyHandler ({});
    if (auto action = std::exchange (nameDialogClosedAction, {}))
        action();
}

void MachineDialogs::renamePadFlow (int pad)
{
    auto& pads = processor.getPadManager();
    // An invalid pad takes the same way out as a pad without parameters: no dialog opens.
    const auto* parameters = validPad (pad) ? pads.getPadParametersByIndex (pad) : nullptr;
    if (parameters == nullptr)
        return;

    auto startingText = parameters->getPadName();
    if (startingText.isEmpty())
    {
        // A bank in Multi-Pitch or Multi-Level plays its source pad's sample on every pad.
        const auto* named = parameters;
        if (const auto* multi = pads.getBankMultiMode (pad / padsPerBank))
        {
            const auto mode = static_cast<MultiModeKind> (multi->getActiveMode());
            // The source pad is counted within its bank. With 16 pads to a bank, pad 21 is in bank
            // 1 (21 / 16), and source pad 3 there is pad 19 (1 * 16 + 3). If that pad has no
            // parameters, the pad's own sample supplies the text.
            if (mode == MultiModeKind::multiPitch || mode == MultiModeKind::multiLevel)
                if (const auto* source = pads.getPadParametersByIndex ((pad / padsPerBank) * padsPerBank + multi->getSourcePad()))
                    named = source;
        }
        startingText = samplenames::padDisplayName (*named);
    }

    // The starting text is bound by value, so the commit compares against exactly what the dialog
    // opened with.
    showNameDialog ("Rename Pad " + padLabel (pad), startingText,
                    [dialogs = juce::WeakReference<MachineDialogs> (this), pad, startingText] (juce::String name)
                    {
                        if (dialogs != nullptr)
                            dialogs->commitPadRename (pad, startingText, name);
                    });
}

void MachineDialogs::commitPadRename (int pad, const juce::String& startingText, const juce::String& name)
{
    // The text shown may be the sample's name rather than a name of the pad. Confirming "Kick"
    // unchanged on an unnamed pad must not turn it into a fixed pad name.
    if (name == startingText)
        return;
    // When create returns nothing, no undo step is made, but the LCD and the host are still told
    // below. release() gives the command up to the history, so it is not deleted here.
    if (auto command = StripNameCommand::create (StripNameCommand::pad, pad, &processor.getMixesModel(), &processor.getPadManager(),
                                                 &processor.getPadGroupModel(), name))
        processor.getEditHistory().perform (command.release(), pad, StripNameCommand::labelFor (StripNameCommand::pad));
    if (auto* panel = host.getMasterControl())
        panel->refreshLcdPage();
    host.padRenamed();
}

void MachineDialogs::offerPadCopySwap (int fromPad, int toPad)
{
    // A pad dropped on itself has nothing to copy or swap, so no question is asked.
    if (! validPad (fromPad) || ! validPad (toPad) || fromPad == toPad)
        return;
    const auto dialogs = juce::WeakReference<MachineDialogs> (this);
    // Both pads are bound into both answers and replaced at each drop, so an answer always
    // concerns the pair named in the dialog.
    copySwapPadDialog->onCopy = [dialogs, fromPad, toPad]
    {
        if (dialogs != nullptr)
            dialogs->host.copyPad (fromPad, toPad);
    };
    copySwapPadDialog->onSwap = [dialogs, fromPad, toPad]
    {
        if (dialogs != nullptr)
            dialogs->host.swapPads (fromPad, toPad);
    };
    host.fitDialogToView (*copySwapPadDialog);
    copySwapPadDialog->show (padLabel (fromPad), padLabel (toPad));
}

//==============================================================================
// The pad's MIDI values.

void MachineDialogs::openPadMidiDialog (int pad)
{
    if (! validPad (pad))
        return;
    // Read once at opening: the same values fill the dialog and go to the host beside the saved
    // ones, even if the pad changes while the dialog is open.
    const auto before = readPadMidiValues (pad);
    padMidiDialog->onSave = [dialogs = juce::WeakReference<MachineDialogs> (this), pad, before] (PadMidiDialog::Values values)
    {
        if (dialogs != nullptr)
            dialogs->host.applyPadMidiValues (pad, before, values);
    };
    host.fitDialogToView (*padMidiDialog);
    const auto absolute = processor.getMidiOutputPort().getPadNoteMapping() == PadNoteMapping::absolute;
    padMidiDialog->showForPad (pad, &processor.getPadManager(), absolute, before.note, before.channel, before.velocity);
}
PadMidiValues MachineDialogs::readPadMidiValues (int pad) const
{
    const auto* parameters = validPad (pad) ? processor.getPadManager().getPadParametersByIndex (pad) : nullptr;
    // An invalid pad or one without parameters yields default-constructed values, so a caller
    // cannot tell the two apart from the result.
    if (parameters == nullptr)
        return {};
    const auto& live = parameters->getLiveSnapshot();
    return { live.padMidiNote.get(), live.padMidiChannel.get(), live.padMidiVelocityFixed.get() };
}
} // namespace tulo
