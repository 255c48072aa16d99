#include "StandaloneApp.h"

#include "hosting/PluginScannerSubprocess.h"
#include "hosting/ScanController.h"
#include "hosting/ScanProtocol.h"
#include "processor/PluginProcessor.h"

// The framework's standalone window needs the plug-in client's configuration first, in this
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

StandaloneApp::StandaloneApp()
{
    // The framework's standalone window keeps its audio set-up here, as before.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName() { return JucePlugin_Name; }
const juce::String StandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }

bool StandaloneApp::moreThanOneInstanceAllowed()
{
    return juce::JUCEApplicationBase::getCommandLineParameters().contains (tulo::scanProtocol::scanWorkerId);
}

void StandaloneApp::initialise (const juce::String& commandLine)
{
    scanWorker = std::make_unique<tulo::PluginScannerSubprocess>();
    if (scanWorker->initialiseFromCommandLine (commandLine, tulo::scanProtocol::scanWorkerId))
        return;
    scanWorker.reset();

    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(), false);
    mainWindow->setVisible (true);

    if (auto* processor = dynamic_cast<PluginProcessor*> (mainWindow->getAudioProcessor()))
        processor->getScanController().offerFirstRunScanIfNeeded (mainWindow.get());
}

void StandaloneApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit(); });
    }
    else
    {
        quit();
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApp();
}
