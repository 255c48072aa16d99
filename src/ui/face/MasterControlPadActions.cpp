// The master control's pad functions: the pad menu's actions, the loads they start and the
// yes/no pages that delete, normalise, resample or truncate a pad.

#include "ui/face/MasterControlPadActions.h"

#include "edit/EditHistory.h"
#include "edit/MixerStripCommands.h"
#include "edit/PadDerivedRenderer.h"
#include "edit/PadLookup.h"
#include "engine/interfaces/ISampleLoader.h"
#include "state/IPadManager.h"
#include "state/MachineCounts.h"
#include "state/SequencerModel.h"
#include "ui/face/MasterControlLinks.h"
#include "ui/face/MasterControlScreen.h"
#include "ui/face/MasterControlServices.h"
#include "ui/face/MenuNavigationManager.h"
#include "ui/face/PerformanceModeManager.h"

namespace tulo
{
// Carries out pad functions by checking the pad and then passing the work to a loader, a renderer,
// an undoable command or an optional service. Deleting, normalising, resampling and truncating
// take two steps: the first call sets a pending flag and draws a question, and answerPadPrompt
// later does the work. The flags and pad numbers live in the shared pending prompts, and
// drawPadPromptPage chooses its page from them, so they must be set before it is called. Results
// are shown as LCD messages or by a page refresh.
MasterControlPadActions::MasterControlPadActions (const MasterControlPageContext& contextToUse, const MasterControlPadServices& padServices, const MasterControlMixServices& mixServicesToUse)
    : context (contextToUse), screen (contextToUse.screen), prompts (contextToUse.prompts), links (contextToUse.links), services (padServices), mixServices (mixServicesToUse)
{
}

bool MasterControlPadActions::isPadPromptPending() const noexcept
{
    return prompts.truncateCommitPending || prompts.deletePadPending || prompts.normalizePending || prompts.resamplePending;
}

void MasterControlPadActions::loadSound (int pad)
{
    // A pad that hosts an instrument takes no sample through this path.
    if (! validPad (pad) || links.padHostsInstrument (pad))
        return;
    // The pad is selected before the chooser opens, and the call is skipped when it is selected
    // already.
    if (links.padManager() != nullptr && links.padManager()->getSelectedPad() != pad)
        links.padManager()->selectPad (pad);
    launchSampleFromFilePicker (pad);
}

// The chooser does not open without a loader, since its file would then have nowhere to go.
void MasterControlPadActions::launchSampleFromFilePicker (int pad)
{
    // The chooser is the machine view's, so a test can script it; its file comes back to
    // dispatchSampleFromFileLoad.
    if (validPad (pad) && links.sampleLoader() != nullptr && services.chooseSampleFile)
        services.chooseSampleFile (pad);
}

void MasterControlPadActions::dispatchSampleFromFileLoad (const juce::File& file, int pad)
{
    if (links.sampleLoader() == nullptr || ! validPad (pad))
        return;
    // The load finishes later, when this object may be gone. The callback therefore holds a weak
    // reference and its own copy of the pad number, and drops the result if the object no longer
    // exists.
    links.sampleLoader()->assignSampleToPadAsync (pad, juce::URL (file), [safe = juce::WeakReference<MasterControlPadActions> (this), pad] (LoadResult result)
                                                  {
                                              if (safe == nullptr)
                                                  return;
                                              // A success can carry a word about the file (cut short, samples silenced).
                                              const auto loaded = "Loaded to pad " + padLabel (pad) + (result.message.isNotEmpty() ? ". " + result.message : juce::String());
                                              safe->screen.showMessage (result.ok ? loaded : "Load failed: " + result.message); });
}

// The two references point at the flag and pad slot of one prompt inside the shared prompts, which
// lets delete, normalise and resample share these steps.
void MasterControlPadActions::openPadPrompt (bool& pending, int& padSlot, int pad)
{
    // A message still showing is cancelled first so that it does not stand in the way of the
    // question.
    screen.cancelMessage();
    padSlot = pad;
    // The flag and slot are set before the page is drawn, because drawPadPromptPage reads both to
    // choose and label the page.
    pending = true;
    if (onFlashPad)
        onFlashPad (pad);
    drawPadPromptPage();
}

void MasterControlPadActions::drawPadPromptPage()
{
    juce::StringArray lines;
    // The tests run in the same order as those in answerPadPrompt, so with several flags set the
    // page shown is the one a yes acts on.
    if (prompts.truncateCommitPending)
        lines = { "Make Truncation", "Permanent?", "(yes / no)", "Cannot be undone" };
    else if (prompts.deletePadPending)
        lines = { "Delete Pad " + padLabel (prompts.deletePadIndex) + "?", "Are you sure? (y/n)", juce::String(), "<  20  >" };
    else if (prompts.normalizePending)
        lines = { "Normalize Sound", juce::String(), juce::String(), "Confirm? (yes/no)" };
    else if (prompts.resamplePending)
        lines = { "Resample Pad " + padLabel (prompts.resamplePad), juce::String(), juce::String(), "Confirm? (yes/no)" };
    else
        return;
    screen.writePage (lines, 1);
}

bool MasterControlPadActions::answerPadPrompt (bool yes)
{
    if (! isPadPromptPending())
        return false;
    // This is a copy, not a reference, since auto drops the reference. The flags and pad numbers
    // must survive the cancel on the next line.
    const auto was = prompts;
    context.cancelPendingPrompts();
    // The prompts in the order the keys reach them: the first one open is the one answered.
    if (yes && was.truncateCommitPending)
    {
        // The truncation does its own LCD output, so the refresh at the end is skipped.
        makeTruncationPermanent();
        return true;
    }
    if (yes && was.deletePadPending)
    {
        if (links.sampleLoader() != nullptr)
            links.sampleLoader()->deletePadSample (was.deletePadIndex);
        // A delete started from the menu closes that menu in place of the refresh. One started by
        // deleteSound has the flag cleared and goes on to the refresh.
        if (was.deletePadFromMenu && links.menuNavigation() != nullptr && links.isMenuOpen())
        {
            links.menuNavigation()->closeMenu();
            return true;
        }
    }
    else if (yes && was.normalizePending && links.padDerivedRenderer() != nullptr)
    {
        static const char* const outcomes[] = { "Normalized Pad ", "Silent Pad ", "Already Full Pad ", "Normalize Failed " };
        // The code picks the text: 0 for normalised, 1 for silent, 2 for already full. The upper
        // clamp makes a code above 3 read as a failure instead of running past the array.
        const auto code = juce::jlimit (0, 3, links.padDerivedRenderer()->normalizePad (was.normalizePad));
        screen.showMessage (outcomes[code] + padLabel (was.normalizePad));
        // Returning here leaves the outcome message on the LCD instead of redrawing the page
        // straight after it.
        return true;
    }
    else if (yes && was.resamplePending && services.requestResample)
    {
        services.requestResample (was.resamplePad);
    }
    // A no to any of the prompts ends here, as does a yes whose renderer or service is not there.
    context.host.refreshLcdPage();
    return true;
}

// Returns true only when the question was opened; nothing is deleted until it is answered. An
// empty or busy pad, or a delete already waiting, gives false.
bool MasterControlPadActions::deleteSound (int pad)
{
    if (! validPad (pad) || ! links.padHasSound (pad) || links.isPadBusy (pad) || prompts.deletePadPending)
        return false;
    openPadPrompt (prompts.deletePadPending, prompts.deletePadIndex, pad);
    // Tells answerPadPrompt that there is no menu to close for this delete.
    prompts.deletePadFromMenu = false;
    return true;
}

void MasterControlPadActions::normalizeSound (int pad)
{
    if (! validPad (pad) || ! links.padHasSound (pad) || links.isPadBusy (pad) || prompts.normalizePending)
        return;
    openPadPrompt (prompts.normalizePending, prompts.normalizePad, pad);
}

void MasterControlPadActions::reverseSound (int pad)
{
    if (! validPad (pad) || links.padHostsInstrument (pad) || links.padDerivedRenderer() == nullptr)
        return;
    // Reversing acts at once and asks nothing. Code 0 means the pad now plays reversed and code 1
    // that the earlier sound is back; other codes show no message.
    const auto code = links.padDerivedRenderer()->reversePad (pad);
    if (code == 0)
        screen.showMessage ("Reversed Pad " + padLabel (pad));
    else if (code == 1)
        screen.showMessage ("Pad " + padLabel (pad) + " Restored");
}

void MasterControlPadActions::resamplePad (int pad)
{
    if (! validPad (pad) || ! links.padHasSound (pad) || links.isPadBusy (pad) || prompts.resamplePending)
        return;
    openPadPrompt (prompts.resamplePending, prompts.resamplePad, pad);
}

void MasterControlPadActions::editWaveform (int pad)
{
    if (validPad (pad) && ! links.padHostsInstrument (pad) && services.editPadWaveform)
        services.editPadWaveform (pad);
}

void MasterControlPadActions::toggleMute (int pad)
{
    if (! validPad (pad))
        return;
    // The new state is worked out here and stored in the command, so the step carries a fixed
    // value and its label can say which way it went.
    const auto muted = ! links.sequencer().isPadMuted (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::mute, &links.sequencer(), pad, muted))
    {
        // The recount is hooked on before the command is released to the history. It is a copy of
        // the service and does not refer to this object.
        command->onChanged = mixServices.recountMuteSolo;
        links.history().perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::mute, muted));
    }
}

void MasterControlPadActions::toggleSolo (int pad)
{
    if (! validPad (pad))
        return;
    // Solo follows the same path as mute: opposite state, command, recount hook, history. No step
    // is recorded when the command cannot be created.
    const auto soloed = ! links.sequencer().isPadSoloed (pad);
    if (auto command = MixerEditCommand::create (MixerEditCommand::solo, &links.sequencer(), pad, soloed))
    {
        command->onChanged = mixServices.recountMuteSolo;
        links.history().perform (command.release(), pad, MixerEditCommand::labelFor (MixerEditCommand::solo, soloed));
    }
}

// The range test comes first so that the sequencer is not asked about a pad that does not exist.
bool MasterControlPadActions::isPadMuted (int pad) const { return validPad (pad) && links.sequencer().isPadMuted (pad); }
bool MasterControlPadActions::isPadSoloed (int pad) const { return validPad (pad) && links.sequencer().isPadSoloed (pad); }

// This and the service calls after it do nothing when the pad is out of range or the service is
// unset.
void MasterControlPadActions::renamePad (int pad)
{
    if (validPad (pad) && services.openPadRename)
        services.openPadRename (pad);
}

void MasterControlPadActions::assignMidi (int pad)
{
    if (validPad (pad) && services.assignPadMidi)
        services.assignPadMidi (pad);
}

void MasterControlPadActions::editMidiNote (int pad)
{
    if (validPad (pad) && services.editPadMidi)
        services.editPadMidi (pad);
}

void MasterControlPadActions::loadInstrument (int pad)
{
    if (validPad (pad) && services.openPadEffectPicker)
        services.openPadEffectPicker (pad);
}

void MasterControlPadActions::openInstrument (int pad)
{
    if (validPad (pad) && services.openPadInstrumentEditor)
        services.openPadInstrumentEditor (pad);
}

void MasterControlPadActions::clearInstrument (int pad)
{
    if (validPad (pad) && services.clearPadInstrument)
        services.clearPadInstrument (pad);
}

bool MasterControlPadActions::isInstrumentReady (int pad) const
{
    // An unset service reads as not ready.
    return validPad (pad) && services.isPadInstrumentReady && services.isPadInstrumentReady (pad);
}

juce::String MasterControlPadActions::instrumentStatusText (int pad) const
{
    // The condition covers both tests together, so a bad pad or an unset service gives an empty
    // text.
    return validPad (pad) && services.padInstrumentStatus ? services.padInstrumentStatus (pad) : juce::String();
}

void MasterControlPadActions::raiseTruncatePrompt()
{
    // The faders of a spread bank move its voices: the pad's own cut would not be what is heard.
    if (links.performanceModes()->activeMultiBank() != -1)
    {
        screen.showMessage ("Exit Multi mode first");
        return;
    }
    // The flag has to be set before the page is drawn, as drawPadPromptPage draws nothing when no
    // prompt is pending.
    prompts.truncateCommitPending = true;
    links.performanceModes()->setTruncatePromptOpen (true);
    drawPadPromptPage();
}

void MasterControlPadActions::makeTruncationPermanent()
{
    if (links.performanceModes() == nullptr)
        return;
    using Outcome = PerformanceModeManager::TruncateOutcome;
    // The manager reports a multi bank or a busy state at the moment of applying, so a refusal is
    // still possible after the question was opened. Other outcomes redraw the current page without
    // a message.
    switch (links.performanceModes()->applyTruncate())
    {
        case Outcome::multiBank: screen.showMessage ("Exit Multi mode first"); return;
        case Outcome::busy: screen.showMessage ("Busy - try again"); return;
        default: context.host.refreshLcdPage(); return;
    }
}
} // namespace tulo
