// The file loader and its two imports: SP-1200 disk images and legacy projects.
#include "ui/machine/ProjectVerbs.h"

#include "diskimage/Sp12Image.h"
#include "diskimage/import/DiskImport.h"
#include "edit/UndoableSampleLoader.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/ExportPlan.h"
#include "project/document/ProjectDocument.h"
#include "project/document/ProjectFolders.h"
#include "sampleproc/FileTypes.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadManager.h"
#include "ui/dialogs/ProjectLoadDialog.h"
#include "ui/dialogs/ToastComponent.h"
#include "ui/face/DropOntoPads.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/IncomingFiles.h"

namespace
{
constexpr juce::int64 hfeImageBytes = 2540544;
constexpr int originalMode = 1;
constexpr int reissueMode = 2;

using tulo::project::LoadResult;

/** A folder that holds a project or a legacy project's "config.json". */
bool isProjectFolder (const juce::File& file)
{
    return file.isDirectory() && (file.getChildFile ("project.json").existsAsFile() || file.getChildFile ("config.json").existsAsFile());
}
} // namespace

namespace tulo
{
void ProjectVerbs::importSp1200Image (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (doc->isLoading() || importInProgress)
    {
        // The file of the running open stays pending: it is released when that one ends.
        showLoadReport (project::LoadResult::failure ("A load is in progress"), file);
        return;
    }
    if (isProjectFolder (file))
    {
        startLegacyImport (file);
        return;
    }
    if (sp1200::isSp12ImageFile (file) || sp1200::isHfeImageFile (file))
    {
        beginSp12Import (file);
        return;
    }
    if (file.hasFileExtension ("sp12") || file.hasFileExtension ("hfe"))
    {
        const bool hfeSized = file.hasFileExtension ("hfe") && file.getSize() == hfeImageBytes;
        const auto refusal = project::LoadResult::failure (hfeSized ? "Not an SP-1200 image\n(bad HFE header)" : "Not an SP-1200 image\n(wrong size)");
        takeFocusIfShowing();
        onProjectLoaded (false, refusal.message);
        // A progress that shows is not replaced by the refusal.
        host.showLoadDialogReport (refusal, ProjectLoadKind::sp1200Disk, file.getFileName(), {}, true);
        releaseIncomingFile (file);
        return;
    }

    const auto name = file.getFileNameWithoutExtension();
    host.showLoadDialogProgress (ProjectLoadKind::load, name);
    pendingLoadFile = file;
    // A copy handed in keeps the file it was made of as the project's own.
    const auto result = doc->load (file, incomingFiles::originalOf (file));
    if (result.ok)
        return; // reported by `loadFinished`
    if (pendingLoadFile == file)
        pendingLoadFile = juce::File();
    showLoadReport (result, file);
    host.showLoadDialogReport (result, ProjectLoadKind::load, name, {}, false);
    releaseIncomingFile (file);
}

void ProjectVerbs::refuseFile (const juce::File& file, const juce::String& message)
{
    takeFocusIfShowing();
    onProjectLoaded (false, message);
    releaseIncomingFile (file);
}

void ProjectVerbs::beginSp12Import (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (const auto* panel = host.getMasterControl(); doc->isLoading() || importInProgress || (panel != nullptr && panel->isLoading()))
    {
        refuseFile (file, "A load is in progress");
        return;
    }
    host.showLoadDialogProgress (ProjectLoadKind::sp1200Disk, file.getFileName());
    // Without the master control's staged display the conversion runs at once.
    auto* master = host.getMasterControl();
    if (master == nullptr)
    {
        importDiskImageNow (file);
        return;
    }
    master->startSp12Import (file);
    juce::WeakReference<ProjectVerbs> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
                                         if (safe != nullptr)
                                             safe->host.advanceLoadDialogImport (ProjectLoadKind::sp1200Disk); });
}

void ProjectVerbs::importDiskImageNow (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    juce::StringArray reportLines;
    const auto result = doc->importDiskImage (file, &reportLines);
    if (result.ok)
    {
        // A raw image comes from the Reissue, an HFE floppy from the Original.
        const bool raw = file.existsAsFile() && file.getSize() == sp1200::layout::imageBytes;
        processor.getSettingsStore().set (ids::sp1200Mode, raw ? reissueMode : originalMode);
        processor.applyChannelFilters();
    }
    announceImportResult (result, doc->getName(), reportLines);
    host.showLoadDialogReport (result, ProjectLoadKind::sp1200Disk, result.ok ? doc->getName() : file.getFileNameWithoutExtension(), reportLines, false);
    releaseIncomingFile (file);
}

void ProjectVerbs::reportImportResult (const juce::File& file)
{
    if (const auto* panel = host.getMasterControl(); panel != nullptr && panel->isLoading())
    {
        refuseFile (file, "A load is in progress");
        return;
    }
    startLegacyImport (file);
}

void ProjectVerbs::startLegacyImport (const juce::File& file)
{
    auto* doc = document();
    if (doc == nullptr)
        return;
    if (doc->isLoading() || importInProgress)
    {
        refuseFile (file, "A load is in progress");
        return;
    }
    importInProgress = true;
    host.showLoadDialogProgress (ProjectLoadKind::webProject, file.getFileNameWithoutExtension());
    // Two posted steps, so that the progress is drawn before the conversion holds the
    // message thread.
    juce::WeakReference<ProjectVerbs> safe (this);
    juce::MessageManager::callAsync ([safe, file]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         safe->host.advanceLoadDialogImport (ProjectLoadKind::webProject);
                                         juce::MessageManager::callAsync ([safe, file]
                                                                          {
                                                                              if (safe != nullptr)
                                                                                  safe->finishLegacyImport (file); }); });
}

void ProjectVerbs::finishLegacyImport (const juce::File& file)
{
    importInProgress = false;
    auto* doc = document();
    if (doc == nullptr)
        return;
    juce::StringArray reportLines;
    const auto result = doc->importLegacyFile (file, &reportLines);
    announceImportResult (result, doc->getName(), reportLines);
    host.showLoadDialogReport (result, ProjectLoadKind::webProject, result.ok ? doc->getName() : file.getFileNameWithoutExtension(), reportLines, false);
    releaseIncomingFile (file);
}

void ProjectVerbs::announceImportResult (const project::LoadResult& result, const juce::String& name, const juce::StringArray& reportLines)
{
    takeFocusIfShowing();
    if (! result.ok)
    {
        onProjectLoaded (false, result.message);
        return;
    }
    const auto count = reportLines.size();
    const auto* doc = document();
    const auto fixed = (doc != nullptr ? doc->getLastReadReport().fixedCount + doc->getLastReadReport().droppedCount : 0) + count;
    onProjectLoaded (true, name, fixed, count > 0 ? juce::String (count) + " items converted" : juce::String());
    toast.show ("Imported " + name);
}

void ProjectVerbs::launchSampleFromFilePicker()
{
    // The menus' command is the pad menu's Load Sound on the selected pad. A page waiting for
    // keypad input is left first: the keys typed into the chooser are not the page's.
    if (auto* panel = host.getMasterControl(); panel != nullptr && panel->leaveEntryForCommand())
        panel->launchSampleFromFilePicker (processor.getPadManager().getSelectedPad());
}

void ProjectVerbs::chooseSampleFileForPad (int pad)
{
    if (! validPad (pad))
        return;
    // The pad is the one selected now: a selection change while the chooser is open does not
    // redirect the load.
    MachinePrompts::Chooser request { "Load sample to pad " + project::padSlotName (pad),
                                      juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                      fileTypes::importWildcards(),
                                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles };
    juce::WeakReference<ProjectVerbs> safe (this);
    host.getPrompts().chooseFile (request, [safe, pad] (const juce::File& chosen)
                                  {
                             if (safe == nullptr || chosen == juce::File())
                                 return;
                             // The undoable loader, and its report on the LCD.
                             if (auto* panel = safe->host.getMasterControl())
                                 panel->dispatchSampleFromFileLoad (chosen, pad); });
}
} // namespace tulo
