/*
 * Forwards the machine view's file and export calls to two parts, projectVerbs and exportVerbs, so
 * callers need to know the view alone. Neither pointer is checked, so both parts must exist before
 * a call is made here. The parts reach back through their hosts in MachineViewHosts.h, for example
 * to show a load report, which makes the view both the entry and the display for one operation.
 * Results and failures are left to the parts, since nothing is returned or examined here.
 */
#include "ui/machine/MachineView.h"

#include "ui/machine/ExportVerbs.h"
#include "ui/machine/ProjectVerbs.h"

// The machine view's file and export verbs: each is the project's or the export's verbs' own.

void MachineView::startFreshProject (int variant) { projectVerbs->startFreshProject (variant); }
// A missing label is handed on as an empty optional, not as an empty string, and the three actions
// are moved so that the callables are not copied again.
void MachineView::guardExplicitSave (std::optional<juce::String> label, std::function<void()> action, std::function<void()> notSavedAction, std::function<void()> otherAction) { projectVerbs->guardExplicitSave (std::move (label), std::move (action), std::move (notSavedAction), std::move (otherAction)); }
void MachineView::requestSaveProjectToDisk() { projectVerbs->requestSaveProjectToDisk(); }
void MachineView::saveProjectAsName (const juce::String& name) { projectVerbs->saveProjectAsName (name); }
// onFailure moves on to the project verbs, so what it captures must stay valid until they let it
// go.
void MachineView::saveProjectCopyTo (const juce::File& file, std::function<void()> onFailure) { projectVerbs->saveProjectCopyTo (file, std::move (onFailure)); }
void MachineView::runWhenAutosaveIdle (std::function<void()> action) { projectVerbs->runWhenAutosaveIdle (std::move (action)); }
void MachineView::requestOpenProjectFromDisk (const juce::String& title, const juce::String& patterns) { projectVerbs->requestOpenProjectFromDisk (title, patterns); }
void MachineView::openProjectFile (const juce::File& file) { projectVerbs->openProjectFile (file); }
void MachineView::importSp1200Image (const juce::File& file) { projectVerbs->importSp1200Image (file); }
void MachineView::handleIncomingProjectFile (const juce::File& file) { projectVerbs->handleIncomingProjectFile (file); }
void MachineView::openFileNow (const juce::File& file) { projectVerbs->openFileNow (file); }
void MachineView::beginSp12Import (const juce::File& file) { projectVerbs->beginSp12Import (file); }
void MachineView::reportImportResult (const juce::File& file) { projectVerbs->reportImportResult (file); }
void MachineView::announceImportResult (const tulo::project::LoadResult& result, const juce::String& name, const juce::StringArray& reportLines) { projectVerbs->announceImportResult (result, name, reportLines); }
void MachineView::launchSampleFromFilePicker() { projectVerbs->launchSampleFromFilePicker(); }
void MachineView::showLoadReport (const tulo::project::LoadResult& result, const juce::File& file) { projectVerbs->showLoadReport (result, file); }
void MachineView::rememberRecentProject (const juce::File& file) { projectVerbs->rememberRecentProject (file); }
// The export verbs get no target from the view; the view supplies the prompts and the LCD when
// they ask through their host.
void MachineView::exportMixdownVerb() { exportVerbs->exportMixdownVerb(); }
void MachineView::exportStemsVerb() { exportVerbs->exportStemsVerb(); }
void MachineView::exportPadVerb() { exportVerbs->exportPadVerb(); }
void MachineView::exportSp12Verb() { exportVerbs->exportSp12Verb(); }
void MachineView::exportHfeVerb() { exportVerbs->exportHfeVerb(); }
