/*
 * Runs the machine view's exports from menu verb to final notice. A verb that asks for a file
 * passes its own operation to runDialogExport, which checks that the document allows an export,
 * opens the chooser, has confirmForcedTarget settle the extension and only then starts the
 * operation. A refusal goes to reportExportFailure, while the outcome of an export arrives through
 * exportFinished. The pad export skips the chooser. attachServices hooks the view into the
 * processor's notices and holds undo back during an export.
 */
#include "ui/machine/MachineView.h"

#include "edit/EditHistory.h"
#include "edit/Recorder.h"
#include "edit/UndoableSampleLoader.h"
#include "processor/PluginProcessor.h"
#include "project/document/ExportOutcome.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFileNames.h"
#include "project/document/ProjectFolders.h"
#include "state/PadManager.h"

namespace
{
juce::String proposedBaseName (const tulo::project::ProjectDocument& doc)
{
    // A project name with nothing left after sanitising still needs a file name to propose.
    const auto name = tulo::project::sanitiseFileName (doc.getName());
    return name.isEmpty() ? juce::String ("Untitled") : name;
}

/** The exports subfolder, created when missing; the Documents folder when it cannot be had. */
juce::File exportFolder (const juce::StringArray& subfolders)
{
    auto folder = tulo::project::exportsFolder();
    for (const auto& name : subfolders)
        folder = folder.getChildFile (name);
    // createDirectory also makes missing parents, so { "SP-1200", "SP12" } yields both levels at
    // once. The last isDirectory confirms that the folder is really there before it is offered.
    if (folder != juce::File() && (folder.isDirectory() || folder.createDirectory().wasOk()) && folder.isDirectory())
        return folder;
    return tulo::project::documentsFolder();
}
} // namespace

juce::StringArray MachineView::sp1200ModeAppliedLines (int padsDecayReset)
{
    // 0 pads give the two fixed lines, 1 adds "1 PAD: DECAY RESET" and 3 add "3 PADS: DECAY
    // RESET".
    juce::StringArray lines { "SP1200 MODE ON", "VALUES SNAPPED" };
    if (padsDecayReset > 0)
        lines.add (juce::String (padsDecayReset) + (padsDecayReset == 1 ? " PAD: DECAY RESET" : " PADS: DECAY RESET"));
    return lines;
}

void MachineView::reportExportFailure (const juce::String& message)
{
    // The LCD has no room to name the menu that chooses a device: a box says it whole.
    const auto noDevice = message == tulo::project::ProjectDocument::noAudioDeviceMessage();
    if (noDevice)
    {
        MachinePrompts::Box box;
        box.icon = MachinePrompts::Icon::warning;
        box.title = "No audio device";
        box.message = message;
        prompts->showBox (box, this, nullptr);
    }
    // The box above does not need the LCD, so it is shown even when there is none.
    if (projectLcd == nullptr)
        return;
    // Progress is ended before the failure lines go up, so that they do not compete with a running
    // progress display.
    projectLcd->endProgressDisplay();
    projectLcd->showLcdLinesTransient (tulo::exportFailedLines (noDevice ? juce::String ("No audio device") : message), 3000);
}

void MachineView::confirmForcedTarget (const juce::File& chosen, const juce::String& extension, std::function<void (const juce::File&)> then)
{
    // "beat" with "wav" becomes "beat.wav", and so does "beat.aif", because withFileExtension
    // replaces an extension that is there. "my.beat" therefore turns into "my.wav".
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
    juce::Component::SafePointer<MachineView> safe (this);
    // Index 0 is "Replace", the first button; another answer drops the export without a message.
    // The answer may come after this function has returned, so the target is held by value.
    prompts->showBox (box, this, [safe, target, then = std::move (then)] (int index)
                      {
                          if (safe != nullptr && index == 0)
                              then (target); });
}

void MachineView::runDialogExport (const juce::String& title, const juce::File& folder, const juce::String& proposedName, const juce::String& extension, bool refocus, std::function<tulo::project::LoadResult (const juce::File&)> operation)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    // A refusal is reported before the chooser opens, so the user does not pick a file in vain.
    if (const auto allowed = doc->checkExportAllowed(); ! allowed.ok)
    {
        reportExportFailure (allowed.message);
        return;
    }

    juce::Component::SafePointer<MachineView> safe (this);
    auto done = [safe, extension, refocus, operation = std::move (operation)] (const juce::File& chosen)
    {
        // The view can be closed while the chooser is up.
        if (safe == nullptr)
            return;
        if (chosen != juce::File())
            safe->confirmForcedTarget (chosen, extension, [safe, operation] (const juce::File& target)
                                       {
                                           // The view and the document are tested again after a
                                           // possible replace question, because the verbs'
                                           // operations capture the bare view and use document()
                                           // unchecked.
                                           if (safe == nullptr || safe->document() == nullptr)
                                               return;
                                           if (const auto result = operation (target); ! result.ok)
                                               safe->reportExportFailure (result.message); });
        // A cancelled chooser gives an empty File and skips the export, but still comes here for
        // the focus.
        if (refocus && safe->isShowing())
            safe->grabKeyboardFocus();
    };

    MachinePrompts::Chooser request;
    request.title = title;
    request.initialFile = folder.getChildFile (proposedName + "." + extension);
    request.patterns = "*." + extension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
    prompts->chooseFile (request, std::move (done));
}

void MachineView::exportMixdownVerb()
{
    // Told before a file is asked for.
    if (auto* doc = document(); doc != nullptr && ! doc->checkAudioReady().ok)
        reportExportFailure (doc->checkAudioReady().message);
    else if (doc != nullptr)
        runDialogExport ("Record Beat", exportFolder ({ "Beats" }), proposedBaseName (*doc), "wav", false, [this] (const juce::File& f)
                         { return document()->recordBeat (f); });
}

// Takes its proposed name from the document, and like the mixdown needs audio to be ready before
// runDialogExport makes its own check.
void MachineView::exportStemsVerb()
{
    if (auto* doc = document(); doc != nullptr && ! doc->checkAudioReady().ok)
        reportExportFailure (doc->checkAudioReady().message);
    else if (doc != nullptr)
        runDialogExport ("Export Stems", exportFolder ({ "Stems" }), doc->defaultStemsName(), "zip", false, [this] (const juce::File& f)
                         { return document()->exportStems (f); });
}

// Audio readiness is not asked for here; runDialogExport's check is the one gate before the
// chooser. The view takes the keyboard focus back afterwards.
void MachineView::exportSp12Verb()
{
    if (auto* doc = document())
        runDialogExport ("Save as SP1200 Disk (.sp12)", exportFolder ({ "SP-1200", "SP12" }), proposedBaseName (*doc), "sp12", true, [this] (const juce::File& f)
                         { return document()->exportSp12 (f); });
}

void MachineView::exportHfeVerb()
{
    if (auto* doc = document())
        runDialogExport ("Save as SP1200 Disk (.HFE)", exportFolder ({ "SP-1200", "HFE" }), proposedBaseName (*doc), "hfe", true, [this] (const juce::File& f)
                         { return document()->exportHfe (f); });
}

void MachineView::exportPadVerb()
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    // The selected pad is written without a chooser or a replace question, and a failure is the
    // sole result handled here.
    if (const auto result = doc->exportPadToPadsFolder (processor.getPadManager().getSelectedPad()); ! result.ok)
        reportExportFailure (result.message);
}

void MachineView::exportFinished (const tulo::project::ExportOutcome& outcome)
{
    juce::String detail;
    if (outcome.ok)
    {
        // The first match wins: stems show their count, such as "8 stems", even when a note says
        // "Clipped!". Otherwise that exact, case-sensitive note goes ahead of the first note in
        // the list. A failed export leaves the detail empty.
        if (outcome.title == "Export Stems")
            detail = juce::String (outcome.stemCount) + " stems";
        else if (outcome.notes.contains ("Clipped!", false))
            detail = "Clipped!";
        else if (! outcome.notes.isEmpty())
            detail = outcome.notes[0];
    }

    if (projectLcd != nullptr)
        projectLcd->onExportFinished (outcome.ok, outcome.cancelled, outcome.subtitle, detail, outcome.message);

    // A success names its first file, or the subtitle when no files are listed. An unsuccessful
    // export gets a toast only if it was not cancelled and carries a detail.
    if (outcome.ok)
        toast.show ("Exported " + (outcome.files.isEmpty() ? outcome.subtitle : outcome.files.getFirst().getFileName()));
    else if (! outcome.cancelled && outcome.detail.isNotEmpty())
        toast.show (outcome.detail);
}

void MachineView::attachServices()
{
    // The notices outlive the view in the processor: each checks that the view is still there.
    juce::Component::SafePointer<MachineView> safe (this);
    processor.onEnteredSp1200Mode = [safe] (int padsDecayReset)
    {
        if (safe != nullptr)
            safe->showLcdLines (sp1200ModeAppliedLines (padsDecayReset), 2000);
    };
    auto memoryFull = [safe]
    {
        if (safe != nullptr)
            safe->showMemoryFull();
    };
    // One callback serves both hooks, so a full sample memory and a full sequence end in the same
    // showMemoryFull.
    processor.getUndoableSampleLoader().memoryHooks.onMemoryFull = memoryFull;
    processor.getRecorder().onSequenceFull = memoryFull;

    // Undo and redo wait while an export renders the project.
    processor.getEditHistory().setUndoRedoVeto ([safe]
                                                {
                                                    // With the view or the document gone this gives
                                                    // false, so a closed view does not leave undo
                                                    // blocked.
                                                    auto* doc = safe != nullptr ? safe->document() : nullptr;
                                                    return doc != nullptr && doc->isExporting(); });
}
