/*
 * Takes the export commands from the menu choice to the document's export call and reports how
 * they end. A command with a dialog passes through dialogRefusal, the file chooser,
 * confirmForcedTarget and whenJobsIdle before the document is called, so a job still running by
 * then is waited for. A call that fails is reported at once by reportExportFailure, while
 * exportStarted and exportFinished follow the job itself. Callbacks that may outlive the object
 * test a weak reference first. A refused dialog also starts a timed hold on typed keys.
 */
#include "ui/machine/ExportVerbs.h"

#include "engine/AudioEngine.h"
#include "processor/PluginProcessor.h"
#include "project/document/ExportOutcome.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "state/PadManager.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/lcd/ProjectLcd.h"

namespace
{
// A name typed for a dialog that did not open comes key after key; the hold ends with a pause.
// The first key may come as long as the LCD says why: a user who chose the item looks for the
// dialog before typing.
constexpr juce::uint32 typedKeyPauseMs = 1000;
// Caps the hold however long the typing goes on, so keys reach the face again at the latest six
// seconds after the refusal.
constexpr juce::uint32 typedKeysMaxHoldMs = 6000;
constexpr int refusalShownMs = 3000;
constexpr juce::uint32 firstTypedKeyMs = static_cast<juce::uint32> (refusalShownMs);
constexpr int jobsIdleRetryMs = 40;

/** An export job or a save runs (nothing else busy): it ends by itself. */
bool onlyAJobRuns (const tulo::project::ProjectDocument& doc)
{
    // The two job reasons are recognised by their exact text: if the document worded them
    // differently, a running job would refuse the dialog instead of letting it open.
    const auto gate = doc.checkExportAllowed();
    return ! gate.ok && ! doc.isCapturing() && ! doc.isLoading() && (gate.message == "Export in progress" || gate.message == "A save is in progress");
}

juce::String proposedBaseName (const tulo::project::ProjectDocument& doc)
{
    // A name that is empty after sanitising becomes "Untitled", so the chooser is not offered a
    // bare ".wav".
    const auto name = tulo::project::sanitiseFileName (doc.getName());
    return name.isEmpty() ? juce::String ("Untitled") : name;
}

/** The exports subfolder, created when missing; the Documents folder when it cannot be had. */
juce::File exportFolder (const juce::StringArray& subfolders)
{
    auto folder = tulo::project::exportsFolder();
    for (const auto& name : subfolders)
        folder = folder.getChildFile (name);
    // The folder is created only when it is not there yet and is tested again afterwards, so a
    // path that still is no directory ends in the Documents folder.
    if (folder != juce::File() && (folder.isDirectory() || folder.createDirectory().wasOk()) && folder.isDirectory())
        return folder;
    return tulo::project::documentsFolder();
}
} // namespace

namespace tulo
{
ExportVerbs::ExportVerbs (PluginProcessor& processorToUse, juce::Component& viewToUse, ToastComponent& toastToUse, Host& hostToUse)
    : processor (processorToUse), view (viewToUse), toast (toastToUse), host (hostToUse)
{
}

project::ProjectDocument* ExportVerbs::document() const
{
    return processor.getProjectDocument();
}

void ExportVerbs::exportStarted (const juce::String& title, const juce::String& detail)
{
    host.uncoverLcd();
    if (auto* lcd = host.getProjectLcd())
        lcd->onExportStarted (title, detail);
}

void ExportVerbs::reportExportFailure (const juce::String& message)
{
    // The LCD has no room to name the menu that chooses a device: a box says it whole.
    const auto noDevice = message == project::ProjectDocument::noAudioDeviceMessage();
    if (noDevice)
    {
        MachinePrompts::Box box;
        box.icon = MachinePrompts::Icon::warning;
        box.title = "No audio device";
        box.message = message;
        host.getPrompts().showBox (box, &view, nullptr);
    }
    auto* lcd = host.getProjectLcd();
    if (lcd == nullptr)
        return;
    // The progress display is ended before the failure lines go up for three seconds. They carry
    // the short device text, since the box above has the full one.
    lcd->endProgressDisplay();
    lcd->showLcdLinesTransient (exportFailedLines (noDevice ? juce::String ("No audio device") : message), 3000);
}

void ExportVerbs::confirmForcedTarget (const juce::File& chosen, const juce::String& extension, std::function<void (const juce::File&)> then)
{
    // With "wav" as the extension, "beat" and "beat.mp3" both become "beat.wav", while "beat.wav"
    // stays as chosen.
    const auto target = chosen.hasFileExtension (extension) ? chosen : chosen.withFileExtension (extension);
    // The chooser warned about the name typed, not about the one the forced extension makes.
    if (target == chosen || ! target.exists())
    {
        then (target);
        return;
    }
    MachinePrompts::Box box;
    box.icon = MachinePrompts::Icon::warning;
    box.title = "File already exists";
    box.message = "\"" + target.getFileName() + "\" already exists. Do you want to replace it?";
    box.buttons = { "Replace", "Cancel" };
    juce::WeakReference<ExportVerbs> safe (this);
    host.getPrompts().showBox (box, &view, [safe, target, then = std::move (then)] (int index)
                               {
                          // Only index 0, "Replace", goes on. "Cancel" is the last button, which
                          // is also what a dismissed box answers.
                          if (safe != nullptr && index == 0)
                              then (target); });
}

juce::String ExportVerbs::dialogRefusal() const
{
    auto* doc = document();
    if (doc == nullptr)
        return "No project";
    // An armed capture waits for Run/Stop and is no job: a second export would replace it.
    if (doc->isCapturing())
        return doc->isCaptureArmed() ? "Capture is armed" : "Capture running";
    const auto gate = doc->checkExportAllowed();
    if (gate.ok)
        return {};
    if (! onlyAJobRuns (*doc))
        return gate.message;
    // Past the job that ends by itself, the gate may hold another reason.
    auto& sampling = processor.getAudioEngine().getSamplingCapture();
    // Sampling blocks the dialog while it waits for its threshold as well as while it records.
    if ((sampling.isActive() && sampling.isWaitingForThreshold()) || sampling.isRecording())
        return "Stop sampling first";
    if (processor.getAudioEngine().isRecordArmed())
        return "Stop recording first";
    return {};
}

void ExportVerbs::refuseDialog (const juce::String& verb, const juce::String& reason)
{
    const auto now = juce::Time::getMillisecondCounter();
    // A refusal at 10000 ms holds keys until 13000 at first, and never past 16000.
    typedKeysHeldUntil = now + firstTypedKeyMs;
    typedKeysHoldCap = now + typedKeysMaxHoldMs;
    host.uncoverLcd();
    // The second LCD line is the first line of the reason cut to 20 characters, which "Stop
    // recording first" just fills. Without an LCD the box gives the reason in full.
    if (auto* lcd = host.getProjectLcd())
    {
        // Over the page of what goes on (an armed capture's "Press Play" and its 0=Cancel),
        // which comes back once the reason has been read.
        lcd->showLcdLinesTransient ({ verb, reason.upToFirstOccurrenceOf ("\n", false, false).substring (0, 20) }, refusalShownMs);
    }
    else
    {
        MachinePrompts::Box box;
        box.icon = MachinePrompts::Icon::info;
        box.title = verb;
        box.message = reason;
        host.getPrompts().showBox (box, &view, nullptr);
    }
}

// Counting from a refusal at 0 ms, the hold first ends at 3000. A key at 500 is held and moves the
// end to 1500, so from then on a pause of one second releases the keys. With steady typing, a key
// at 5500 gets the smaller of 6500 and 6000, and a key at 6000 goes through to the face.
bool ExportVerbs::holdTypedKey()
{
    const auto now = juce::Time::getMillisecondCounter();
    if (typedKeysHeldUntil == 0 || now >= typedKeysHeldUntil || now >= typedKeysHoldCap)
    {
        typedKeysHeldUntil = 0;
        return false;
    }
    typedKeysHeldUntil = juce::jmin (now + typedKeyPauseMs, typedKeysHoldCap);
    return true;
}

// Polls every 40 ms, passing `start` on from one timer call to the next. It also runs `start` when
// there is no document or when something other than a job or save blocks, so `start` has to cope
// with both.
void ExportVerbs::whenJobsIdle (std::function<void()> start)
{
    auto* doc = document();
    if (doc != nullptr && onlyAJobRuns (*doc))
    {
        juce::WeakReference<ExportVerbs> safe (this);
        juce::Timer::callAfterDelay (jobsIdleRetryMs, [safe, start = std::move (start)]() mutable
                                     {
                                         if (safe != nullptr)
                                             safe->whenJobsIdle (std::move (start)); });
        return;
    }
    if (start)
        start();
}

void ExportVerbs::runDialogExport (const juce::String& title, const juce::File& folder, const juce::String& proposedName, const juce::String& extension, bool refocus, std::function<project::LoadResult (const juce::File&)> operation)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    // Asked before the chooser opens, so that no file is picked for an export that cannot run.
    if (const auto refusal = dialogRefusal(); refusal.isNotEmpty())
    {
        refuseDialog ("Cannot export", refusal);
        return;
    }

    juce::WeakReference<ExportVerbs> safe (this);
    auto done = [safe, extension, refocus, operation = std::move (operation)] (const juce::File& chosen)
    {
        if (safe == nullptr)
            return;
        // An empty file means that nothing was chosen: no export follows, but the keyboard still
        // goes back to the view when `refocus` is set.
        if (chosen != juce::File())
            safe->confirmForcedTarget (chosen, extension, [safe, operation] (const juce::File& target)
                                       {
                                           if (safe != nullptr)
                                               safe->whenJobsIdle ([safe, operation, target]
                                                                   {
                                                                       // The operations passed in capture a bare `this` and
                                                                       // use document() without a null test, so both have
                                                                       // to be checked here, right before the call.
                                                                       if (safe == nullptr || safe->document() == nullptr)
                                                                           return;
                                                                       if (const auto result = operation (target); ! result.ok)
                                                                           safe->reportExportFailure (result.message); }); });
        if (refocus && safe->view.isShowing())
            safe->view.grabKeyboardFocus();
    };

    MachinePrompts::Chooser request;
    request.title = title;
    request.initialFile = folder.getChildFile (proposedName + "." + extension);
    request.patterns = "*." + extension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
    host.getPrompts().chooseFile (request, std::move (done));
}

void ExportVerbs::exportMixdownVerb()
{
    // Told before a file is asked for.
    if (auto* doc = document(); doc != nullptr && ! doc->checkAudioReady().ok)
        reportExportFailure (doc->checkAudioReady().message);
    else if (doc != nullptr)
        runDialogExport ("Record Beat", exportFolder ({ "Beats" }), proposedBaseName (*doc), "wav", false, [this] (const juce::File& f)
                         { return document()->recordBeat (f); });
}

void ExportVerbs::exportStemsVerb()
{
    if (auto* doc = document(); doc != nullptr && ! doc->checkAudioReady().ok)
        reportExportFailure (doc->checkAudioReady().message);
    else if (doc != nullptr)
        runDialogExport ("Export Stems", exportFolder ({ "Stems" }), doc->defaultStemsName(), "zip", false, [this] (const juce::File& f)
                         { return document()->exportStems (f); });
}

void ExportVerbs::exportSp12Verb()
{
    // Passes true for `refocus`, unlike the mixdown and the stems, so the view takes the keyboard
    // back after the chooser.
    if (auto* doc = document())
        runDialogExport ("Save as SP1200 Disk (.sp12)", exportFolder ({ "SP-1200", "SP12" }), proposedBaseName (*doc), "sp12", true, [this] (const juce::File& f)
                         { return document()->exportSp12 (f); });
}

void ExportVerbs::exportHfeVerb()
{
    if (auto* doc = document())
        runDialogExport ("Save as SP1200 Disk (.HFE)", exportFolder ({ "SP-1200", "HFE" }), proposedBaseName (*doc), "hfe", true, [this] (const juce::File& f)
                         { return document()->exportHfe (f); });
}

// No file is asked for, so neither dialogRefusal nor the wait for a running job comes into play; a
// failure reaches the user through the result's message.
void ExportVerbs::exportPadVerb()
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (const auto result = doc->exportPadToPadsFolder (processor.getPadManager().getSelectedPad()); ! result.ok)
        reportExportFailure (result.message);
}

void ExportVerbs::exportFinished (const project::ExportOutcome& outcome)
{
    juce::String detail;
    if (outcome.ok)
    {
        // One detail is picked for the LCD. A stems export gives its count, such as "8 stems";
        // otherwise a note that reads exactly "Clipped!" wins over whichever note comes first.
        if (outcome.title == "Export Stems")
            detail = juce::String (outcome.stemCount) + " stems";
        else if (outcome.notes.contains ("Clipped!", false))
            detail = "Clipped!";
        else if (! outcome.notes.isEmpty())
            detail = outcome.notes[0];
    }

    if (auto* lcd = host.getProjectLcd())
        lcd->onExportFinished (outcome.ok, outcome.cancelled, outcome.subtitle, detail, outcome.message);

    // The toast names the first file, or the subtitle when no file is listed. A cancelled export
    // gets no toast, and a failed one gets it only if the outcome has a detail.
    if (outcome.ok)
        toast.show ("Exported " + (outcome.files.isEmpty() ? outcome.subtitle : outcome.files.getFirst().getFileName()));
    else if (! outcome.cancelled && outcome.detail.isNotEmpty())
        toast.show (outcome.detail);
}
} // namespace tulo
