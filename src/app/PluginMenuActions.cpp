#include "PluginEditor.h"

#include "project/document/ProjectFolders.h"
#include "ui/face/FooterComponent.h"
#include "ui/face/MasterControlComponent.h"
#include "ui/machine/ExportVerbs.h"
#include "ui/machine/MachineView.h"
#include "ui/machine/MachineViewSwitcher.h"
#include "ui/machine/ProjectVerbs.h"

namespace
{
constexpr const char* productVersion = "3.0.0";
} // namespace

int PluginEditor::PluginMenuActions::viewIdForMenuIndex (int viewIndex)
{
    // The menu numbers its views as the launcher does.
    return static_cast<int> (tulo::MachineViewSwitcher::viewIdForLauncherEntry (viewIndex));
}

juce::String PluginEditor::PluginMenuActions::aboutText()
{
    return juce::String ("Tulo ") + productVersion + "\n" + tulo::FooterComponent::makerName;
}

void PluginEditor::PluginMenuActions::saveProjectRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->handleSaveShortcut (false);
}

void PluginEditor::PluginMenuActions::saveProjectAsRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getProjectVerbs().requestSaveProjectToDisk();
}

void PluginEditor::PluginMenuActions::newProjectRequested()
{
    if (auto* view = editor.machineView.get())
    {
        if (const auto& fresh = view->getHostFlows().hostNewProjectOverride)
            fresh();
        else if (! view->getProjectVerbs().isFreshProjectPromptRunning())
            view->beginFreshProjectWithPrompt (0);
    }
}

void PluginEditor::PluginMenuActions::newSp1200ProjectRequested (int variant)
{
    if (auto* view = editor.machineView.get(); view != nullptr && ! view->getHostFlows().hostNewProjectOverride && ! view->getProjectVerbs().isFreshProjectPromptRunning())
        view->beginFreshProjectWithPrompt (variant);
}

void PluginEditor::PluginMenuActions::openProjectRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getProjectVerbs().requestOpenProjectFromDisk ("Open Project", tulo::project::projectFilePattern() + ";*.sp12;*.hfe");
}

void PluginEditor::PluginMenuActions::openRecentProjectRequested (const juce::File& file)
{
    if (editor.machineView != nullptr)
        editor.machineView->getProjectVerbs().openProjectFile (file);
}

void PluginEditor::PluginMenuActions::importLegacyProjectRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getProjectVerbs().requestOpenProjectFromDisk ("Import Legacy Project", "*.tulo");
}

void PluginEditor::PluginMenuActions::importSp12ProjectRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getProjectVerbs().requestOpenProjectFromDisk ("Import SP-1200 Disk", "*.sp12;*.hfe");
}

void PluginEditor::PluginMenuActions::exportMixdownRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getExportVerbs().exportMixdownVerb();
}

void PluginEditor::PluginMenuActions::exportStemsRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getExportVerbs().exportStemsVerb();
}

void PluginEditor::PluginMenuActions::exportPadRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getExportVerbs().exportPadVerb();
}

void PluginEditor::PluginMenuActions::exportSp12Requested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getExportVerbs().exportSp12Verb();
}

void PluginEditor::PluginMenuActions::exportHfeRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->getExportVerbs().exportHfeVerb();
}

void PluginEditor::PluginMenuActions::aboutRequested()
{
    if (editor.machineView == nullptr)
        return;
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle ("About Tulo")
                                      .withMessage (aboutText())
                                      .withButton ("OK"),
                                  nullptr);
}

void PluginEditor::PluginMenuActions::userManualRequested()
{
    if (editor.machineView != nullptr)
        editor.openUserManual();
}

void PluginEditor::PluginMenuActions::newsRequested()
{
    if (editor.machineView != nullptr)
        editor.showNews();
}

void PluginEditor::PluginMenuActions::undoRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->performUndo();
}

void PluginEditor::PluginMenuActions::redoRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->performRedo();
}

void PluginEditor::PluginMenuActions::undoStepsRequested (int steps)
{
    auto* view = editor.machineView.get();
    for (int step = 0; view != nullptr && step < steps && view->getUndoManager().canUndo(); ++step)
        view->performUndo();
}

void PluginEditor::PluginMenuActions::redoStepsRequested (int steps)
{
    auto* view = editor.machineView.get();
    for (int step = 0; view != nullptr && step < steps && view->getUndoManager().canRedo(); ++step)
        view->performRedo();
}

void PluginEditor::PluginMenuActions::loadSampleRequested()
{
    if (auto* view = editor.machineView.get())
        view->getProjectVerbs().launchSampleFromFilePicker();
}

void PluginEditor::PluginMenuActions::showViewRequested (int viewIndex)
{
    editor.showMenuView (viewIndex);
}

void PluginEditor::PluginMenuActions::storeRequested()
{
    if (editor.machineView != nullptr)
        editor.openStore (1, nullptr);
}

void PluginEditor::PluginMenuActions::settingsRequested()
{
    if (editor.machineView != nullptr)
        editor.machineView->showSettings();
}
