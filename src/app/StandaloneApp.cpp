#include "StandaloneApp.h"

#include "DocumentArgument.h"
#include "FrameworkShellPrompts.h"
#include "InstanceChannel.h"
#include "SharedPropertiesFile.h"
#include "StandaloneMultiOutPlayer.h"
#include "StandaloneWindow.h"

#include "hosting/PluginScannerSubprocess.h"
#include "hosting/ScanController.h"
#include "hosting/ScanProtocol.h"
#include "midi/MidiDeviceManager.h"
#include "midi/MidiRouter.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/AutosaveController.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"

// Named before the plug-in client's headers, which define "Component" as a macro.
using WindowPointer = juce::Component::SafePointer<StandaloneWindow>;

// The framework's standalone holder needs the plug-in client's configuration first, in this
// order.
// clang-format off
#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
// clang-format on

namespace
{
constexpr double staleTempFileAgeSeconds = 600.0;
constexpr double untitledAutosaveAgeSeconds = 604800.0; // 7 days
constexpr int maxDeviceOutputs = 64;

juce::File instanceSocketFile()
{
    return tulo::project::settingsFolder().getChildFile ("instance.sock");
}

void log (const juce::String& text)
{
    juce::Logger::writeToLog ("StandaloneApp: " + text);
}
} // namespace

StandaloneApp::StandaloneApp() = default;
StandaloneApp::~StandaloneApp()
{
    mainWindow = nullptr;
    multiOutPlayer = nullptr;
    holder = nullptr;
    properties = nullptr;
    scannerWorker = nullptr;
}

const juce::String StandaloneApp::getApplicationName() { return "Tulo Studio"; }
const juce::String StandaloneApp::getApplicationVersion() { return "3.0.0"; }

PluginProcessor* StandaloneApp::getProcessor() const
{
    return holder != nullptr ? dynamic_cast<PluginProcessor*> (holder->processor.get()) : nullptr;
}

void StandaloneApp::initialise (const juce::String& commandLine)
{
    scannerWorker = std::make_unique<tulo::PluginScannerSubprocess>();
    if (scannerWorker->initialiseFromCommandLine (commandLine, tulo::scanProtocol::scanWorkerId))
        return;
    scannerWorker.reset();

    // A running program takes this start's command line; this one then ends.
    if (tulo::InstanceChannel::handOver (instanceSocketFile(), commandLine))
    {
        quit();
        return;
    }
    instanceChannel = std::make_unique<tulo::InstanceChannel> (instanceSocketFile(), [this] (const juce::String& handed)
                                                               { anotherInstanceStarted (handed); });

    pendingOpenPath = tulo::pickDocumentArgument (commandLine);

    properties = std::make_unique<SharedPropertiesFile> (tulo::SettingsStore::makeOptions());
    properties->removeValue ("filterState"); // the holder must never restore a processor state

    startAudio();

    prompts = std::make_unique<FrameworkShellPrompts>();
    StandaloneWindow::Services services;
    services.processor = getProcessor();
    services.deviceManager = &holder->deviceManager;
    services.properties = properties.get();
    services.prompts = prompts.get();
    mainWindow = std::make_unique<StandaloneWindow> (services);

    tulo::project::removeStaleTempFiles (tulo::project::projectsFolder(), staleTempFileAgeSeconds);
    postStartupChain();
}

void StandaloneApp::startAudio()
{
    const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels { { 0, (short) maxDeviceOutputs } };
    holder = std::make_unique<juce::StandalonePluginHolder> (properties.get(), false, juce::String(), nullptr, channels, false);
    auto& devices = holder->deviceManager;
    auto* processor = getProcessor();

    auto setup = devices.getAudioDeviceSetup();
    if (setup.inputDeviceName.isNotEmpty())
    {
        setup.inputDeviceName = {};
        setup.inputChannels.clear();
        setup.useDefaultInputChannels = false;
        const auto error = devices.setAudioDeviceSetup (setup, true);
        if (error.isNotEmpty())
            log ("failed to clear holder input device: " + error);
        if (processor != nullptr)
            processor->getSettingsStore().saveAll();
    }

    if (processor != nullptr)
        processor->setAudioDeviceManagerProvider ([this]
                                                  { return holder != nullptr ? &holder->deviceManager : nullptr; });

    // MIDI input belongs to the program's own device manager, not to the holder's.
    auto clearedMidi = false;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
    {
        if (devices.isMidiInputDeviceEnabled (device.identifier))
        {
            devices.setMidiInputDeviceEnabled (device.identifier, false);
            log ("cleared persisted MIDI input enablement for " + device.name + " (18-1: MidiDeviceManager owns ingest)");
            clearedMidi = true;
        }
    }
    if (clearedMidi && processor != nullptr)
        processor->getSettingsStore().saveAll();

    if (processor == nullptr)
        return;
    multiOutPlayer = std::make_unique<tulo::StandaloneMultiOutPlayer> (*processor);
    holder->player.setProcessor (nullptr);
    devices.removeMidiInputDeviceCallback ({}, &holder->player);
    devices.addAudioCallback (multiOutPlayer.get());
    processor->getMidiDeviceManager().openEnabledDevices();
}

void StandaloneApp::shutdown()
{
    instanceChannel = nullptr;

    if (mainWindow != nullptr)
    {
        mainWindow->saveWindowState();
        mainWindow = nullptr;
    }
    prompts = nullptr;

    if (multiOutPlayer != nullptr && holder != nullptr)
    {
        holder->deviceManager.removeAudioCallback (multiOutPlayer.get());
        if (auto* processor = getProcessor())
        {
            processor->getMidiDeviceManager().closeAll();
            processor->getMidiRouter().resetHeldNotes();
        }
    }
    multiOutPlayer = nullptr;

    if (holder != nullptr)
    {
        if (auto* processor = getProcessor())
            processor->getSettingsStore().saveAll();
        holder = nullptr; // stores "audioSetup" as it goes
    }
    properties = nullptr;
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->requestQuit();
    else
        quit();
}

void StandaloneApp::anotherInstanceStarted (const juce::String& commandLine)
{
    if (mainWindow == nullptr)
        return;
    if (mainWindow->isMinimised())
        mainWindow->setMinimised (false);
    mainWindow->toFront (true);

    const auto path = tulo::pickDocumentArgument (commandLine);
    if (path.isEmpty())
        return;
    if (readyToOpen)
        mainWindow->openDocumentFromOS (juce::File (path));
    else
        pendingOpenPath = path; // the last one named wins
}

//==============================================================================
// The start-up chain: each step is posted or answers a box, and ends the chain quietly when
// the window or the processor has gone meanwhile.

void StandaloneApp::postStartupChain()
{
    auto* processor = getProcessor();
    if (processor == nullptr)
    {
        becomeReadyToOpen (false);
        return;
    }

    const auto candidate = tulo::project::AutosaveController::findRecoverableAutosave (tulo::project::autosaveFolder());
    tulo::project::AutosaveController::pruneAutosaves (tulo::project::autosaveFolder(), untitledAutosaveAgeSeconds);

    WindowPointer window (mainWindow.get());
    if (candidate)
    {
        juce::MessageManager::callAsync ([this, window, found = *candidate]
                                         {
                                             if (window != nullptr && getProcessor() != nullptr)
                                                 offerRecovery (found); });
        return;
    }
    const auto last = tulo::project::ProjectDocument::lastProjectToReopen (processor->getSettingsStore());
    juce::MessageManager::callAsync ([this, window, last]
                                     {
                                         if (window != nullptr && getProcessor() != nullptr)
                                             offerReopen (last); });
}

void StandaloneApp::becomeReadyToOpen (bool openWithContinuation)
{
    readyToOpen = true;
    const auto path = std::exchange (pendingOpenPath, {});
    if (path.isEmpty() || mainWindow == nullptr)
    {
        if (openWithContinuation)
            lookForLegacyProjects();
        return;
    }
    if (openWithContinuation)
        mainWindow->openProjectFile (juce::File (path), [this]
                                     { lookForLegacyProjects(); });
    else
        mainWindow->openDocumentFromOS (juce::File (path));
}

void StandaloneApp::offerRecovery (const tulo::project::RecoverableAutosave& found)
{
    ShellPrompts::Box box { ShellPrompts::Icon::question,
                            "Recover unsaved project",
                            "Recover unsaved project \"" + found.displayName + "\"?",
                            { "Recover", "Discard", "Later" } };
    WindowPointer window (mainWindow.get());
    prompts->showBox (box, mainWindow.get(), [this, window, found] (int button)
                      {
                          auto* processor = getProcessor();
                          if (window == nullptr || processor == nullptr)
                              return;
                          if (button == 0)
                          {
                              window->recoverUnsavedProject (found.autosaveFile, found.projectFile, found.displayName, [this]
                                                             {
                                                                 readyToOpen = true;
                                                                 const auto path = std::exchange (pendingOpenPath, {});
                                                                 if (path.isNotEmpty() && mainWindow != nullptr)
                                                                     mainWindow->openDocumentFromOS (juce::File (path));
                                                                 else
                                                                     offerPluginScan(); });
                              return;
                          }
                          if (button == 1)
                              tulo::project::AutosaveController::discardAutosaveFile (found.autosaveFile);
                          offerReopen (tulo::project::ProjectDocument::lastProjectToReopen (processor->getSettingsStore())); });
}

void StandaloneApp::offerReopen (const juce::String& lastProject)
{
    if (lastProject.isEmpty() || pendingOpenPath.isNotEmpty())
    {
        becomeReadyToOpen (true);
        return;
    }

    const auto name = juce::File (lastProject).getFileNameWithoutExtension();
    WindowPointer window (mainWindow.get());
    prompts->showBox ({ ShellPrompts::Icon::question, "Reopen last project?", "Reopen \"" + name + "\"?", { "Yes", "No" } },
                      mainWindow.get(),
                      [this, window, lastProject] (int button)
                      {
                          if (window == nullptr || getProcessor() == nullptr)
                              return;
                          if (pendingOpenPath.isEmpty() && button == 0)
                              pendingOpenPath = lastProject;
                          becomeReadyToOpen (true); });
}

void StandaloneApp::lookForLegacyProjects()
{
    auto* processor = getProcessor();
    if (processor == nullptr || mainWindow == nullptr)
        return;
    auto& settings = processor->getSettingsStore();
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
    WindowPointer window (mainWindow.get());
    juce::MessageManager::callAsync ([this, window, count]
                                     {
                                         if (window != nullptr && getProcessor() != nullptr)
                                             offerLegacyImport (count); });
}

void StandaloneApp::offerLegacyImport (int count)
{
    const auto message = juce::String (count) + (count == 1 ? " legacy project found.\nImport it?" : " legacy projects found.\nImport one?");
    WindowPointer window (mainWindow.get());
    prompts->showBox ({ ShellPrompts::Icon::question, "Import legacy projects?", message, { "Yes", "No" } }, mainWindow.get(), [this, window] (int button)
                      {
                          auto* processor = getProcessor();
                          if (processor == nullptr)
                              return;
                          processor->getSettingsStore().set (tulo::ids::legacyScanDone, true);
                          if (button == 0 && window != nullptr)
                              window->importLegacyWithContinuation ([this]
                                                                    { offerPluginScan(); });
                          else
                              offerPluginScan(); });
}

void StandaloneApp::offerPluginScan()
{
    if (auto* processor = getProcessor())
        processor->getScanController().offerFirstRunScanIfNeeded (mainWindow.get());
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
