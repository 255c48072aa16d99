#include "StandaloneApp.h"

#include "DocumentArgument.h"
#include "InstanceChannel.h"
#include "SharedPropertiesFile.h"
#include "StandaloneMultiOutPlayer.h"
#include "StandaloneWindow.h"
#include "StartupChain.h"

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
#include "ui/machine/IncomingFiles.h"
#if JUCE_LINUX
#include "ui/face/X11Keyboard.h"
#endif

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

StandaloneApp::StandaloneApp()
{
#if JUCE_LINUX
    // Before the first window: without a window manager the framework would otherwise ask
    // the server for a missing atom every time it checks whether a window is showing.
    x11keyboard::internWindowManagerAtoms();
#endif
}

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

    prompts = MachinePrompts::createFramework();
    StandaloneWindow::Services services;
    services.processor = getProcessor();
    services.deviceManager = &holder->deviceManager;
    services.properties = properties.get();
    services.prompts = prompts.get();
    mainWindow = std::make_unique<StandaloneWindow> (services);

    startupChain = std::make_unique<StartupChain> (getProcessor(), mainWindow.get(), *prompts);
    startupChain->hasAudioDevice = [this]
    { return holder != nullptr && holder->deviceManager.getCurrentAudioDevice() != nullptr; };
    startupChain->setPendingOpenPath (pendingOpenPath);
    startupChain->start();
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
    // With a device its first prepare has asked already; without one the pads still get their
    // sounds.
    processor->requestStockKit();
}

void StandaloneApp::shutdown()
{
    instanceChannel = nullptr;

    startupChain = nullptr;
    // The copies of handed-over documents that never opened are ours to remove.
    incomingFiles::discardAll();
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
    if (path.isNotEmpty() && startupChain != nullptr)
        startupChain->documentHandedOver (path);
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
