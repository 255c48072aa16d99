#include "StartupChain.h"

#include "StandaloneWindow.h"

#include "hosting/ScanController.h"
#include "library/LibraryStore.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/AutosaveController.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"

namespace
{
constexpr double staleTempFileAgeSeconds = 600.0;
constexpr double untitledAutosaveAgeSeconds = 604800.0; // 7 days
} // namespace

StartupChain::StartupChain (PluginProcessor* p, StandaloneWindow* w, ShellPrompts& shellPrompts)
    : processor (p), window (w), prompts (shellPrompts)
{
}

StartupChain::~StartupChain()
{
    *alive = false;
}

void StartupChain::documentHandedOver (const juce::String& path)
{
    if (readyToOpen && window != nullptr)
        window->openDocumentFromOS (juce::File (path));
    else
        pendingOpenPath = path; // the last one named wins
}

void StartupChain::start()
{
    auto* machine = getProcessor();
    tulo::project::removeStaleTempFiles (tulo::project::projectsFolder(), staleTempFileAgeSeconds);
    if (machine == nullptr)
    {
        becomeReadyToOpen (false);
        return;
    }

    tellOfDamagedLibrary();

    const auto candidate = tulo::project::AutosaveController::findRecoverableAutosave (tulo::project::autosaveFolder());
    tulo::project::AutosaveController::pruneAutosaves (tulo::project::autosaveFolder(), untitledAutosaveAgeSeconds);

    if (candidate)
    {
        juce::MessageManager::callAsync ([this, alive = alive, found = *candidate]
                                         {
 if (! *alive) return;

                                             if (window != nullptr && getProcessor() != nullptr)
                                                 offerRecovery (found); });
        return;
    }
    const auto last = tulo::project::ProjectDocument::lastProjectToReopen (machine->getSettingsStore());
    juce::MessageManager::callAsync ([this, alive = alive, last]
                                     {
 if (! *alive) return;

                                         if (window != nullptr && getProcessor() != nullptr)
                                             offerReopen (last); });
}

void StartupChain::becomeReadyToOpen (bool openWithContinuation)
{
    readyToOpen = true;
    const auto path = std::exchange (pendingOpenPath, {});
    if (path.isEmpty() || window == nullptr)
    {
        if (openWithContinuation)
            lookForLegacyProjects();
        return;
    }
    if (openWithContinuation)
        window->openProjectFile (juce::File (path), [this, alive = alive]
                                 {
 if (! *alive) return;
 lookForLegacyProjects(); });
    else
        window->openDocumentFromOS (juce::File (path));
}

void StartupChain::offerRecovery (const tulo::project::RecoverableAutosave& found)
{
    ShellPrompts::Box box { ShellPrompts::Icon::question,
                            "Recover unsaved project",
                            "Recover unsaved project \"" + found.displayName + "\"?",
                            { "Recover", "Discard", "Later" } };
    prompts.showBox (box, window.getComponent(), [this, alive = alive, found] (int button)
                     {
 if (! *alive) return;

                          auto* machine = getProcessor();
                          if (window == nullptr || machine == nullptr)
                              return;
                          if (button == 0)
                          {
                              window->recoverUnsavedProject (found.autosaveFile, found.projectFile, found.displayName, [this, alive = alive]
                                                             {
 if (! *alive) return;

                                                                 readyToOpen = true;
                                                                 const auto path = std::exchange (pendingOpenPath, {});
                                                                 if (path.isNotEmpty() && window != nullptr)
                                                                     window->openDocumentFromOS (juce::File (path));
                                                                 else
                                                                     offerPluginScan(); });
                              return;
                          }
                          if (button == 1)
                              tulo::project::AutosaveController::discardAutosaveFile (found.autosaveFile);
                          offerReopen (tulo::project::ProjectDocument::lastProjectToReopen (machine->getSettingsStore())); });
}

void StartupChain::tellOfDamagedLibrary()
{
    auto* library = getProcessor()->getLibraryStore();
    const auto kept = library != nullptr ? library->takeDamagedFileNotice() : juce::File();
    if (kept == juce::File())
        return;
    ShellPrompts::Box box;
    box.icon = ShellPrompts::Icon::warning;
    box.title = "Sample Library Damaged";
    box.message = "The sample library's file was damaged and has been kept aside as \"" + kept.getFileName()
                  + "\". A fresh library was made; its folders are being scanned again.";
    prompts.showBox (box, nullptr, [] (int) {});
}

void StartupChain::offerReopen (const juce::String& lastProject)
{
    if (lastProject.isEmpty() || pendingOpenPath.isNotEmpty())
    {
        becomeReadyToOpen (true);
        return;
    }

    const auto name = juce::File (lastProject).getFileNameWithoutExtension();
    prompts.showBox ({ ShellPrompts::Icon::question, "Reopen last project?", "Reopen \"" + name + "\"?", { "Yes", "No" } },
                     window.getComponent(),
                     [this, alive = alive, lastProject] (int button)
                     {
 if (! *alive) return;

                          if (window == nullptr || getProcessor() == nullptr)
                              return;
                          if (pendingOpenPath.isEmpty() && button == 0)
                              pendingOpenPath = lastProject;
                          becomeReadyToOpen (true); });
}

void StartupChain::lookForLegacyProjects()
{
    auto* machine = getProcessor();
    if (machine == nullptr || window == nullptr)
        return;
    auto& settings = machine->getSettingsStore();
    if (static_cast<bool> (settings.get (tulo::ids::legacyScanDone)))
    {
        offerPluginScan();
        return;
    }
    const auto count = tulo::project::listLegacyProjectFiles (tulo::project::projectsFolder()).size();
    if (count == 0)
    {
        settings.set (tulo::ids::legacyScanDone, true);
        offerPluginScan();
        return;
    }
    juce::MessageManager::callAsync ([this, alive = alive, count]
                                     {
 if (! *alive) return;

                                         if (window != nullptr && getProcessor() != nullptr)
                                             offerLegacyImport (count); });
}

void StartupChain::offerLegacyImport (int count)
{
    const auto message = juce::String (count) + (count == 1 ? " legacy project found.\nImport it?" : " legacy projects found.\nImport one?");
    prompts.showBox ({ ShellPrompts::Icon::question, "Import legacy projects?", message, { "Yes", "No" } }, window.getComponent(), [this, alive = alive] (int button)
                     {
 if (! *alive) return;

                          auto* machine = getProcessor();
                          if (machine == nullptr)
                              return;
                          machine->getSettingsStore().set (tulo::ids::legacyScanDone, true);
                          if (button == 0 && window != nullptr)
                              window->importLegacyWithContinuation ([this, alive = alive]
                                                                    {
 if (! *alive) return;
 offerPluginScan(); });
                          else
                              offerPluginScan(); });
}

void StartupChain::offerPluginScan()
{
    if (onScanOffer)
        onScanOffer();
    else if (auto* machine = getProcessor())
        machine->getScanController().offerFirstRunScanIfNeeded (window.getComponent());
}
