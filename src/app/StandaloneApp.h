#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
class StandalonePluginHolder;
}

namespace tulo
{
class InstanceChannel;
class PluginScannerSubprocess;
class StandaloneMultiOutPlayer;
} // namespace tulo

class MachinePrompts;
class PluginProcessor;
class SharedPropertiesFile;
class StandaloneWindow;
class StartupChain;

/** The standalone program. Started with the scanner-worker argument it serves plug-in scans
    and nothing else. Otherwise it opens the machine settings file, the framework's standalone
    holder (0 inputs, 64 outputs) with the multi-output callback in place of the holder's own
    player, and the main window, and runs the start-up chain: recover, reopen or open the
    document named, offer the legacy import, offer the first plug-in scan. A second start hands
    its command line to the running one and ends. */
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** The hand-over to a running instance is the program's own (see `initialise`). */
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String& commandLine) override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void startAudio();
    PluginProcessor* getProcessor() const;

    juce::String pendingOpenPath; // of this start's command line
    std::unique_ptr<tulo::PluginScannerSubprocess> scannerWorker;
    std::unique_ptr<SharedPropertiesFile> properties;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<tulo::StandaloneMultiOutPlayer> multiOutPlayer;
    std::unique_ptr<MachinePrompts> prompts;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<StartupChain> startupChain;
    std::unique_ptr<tulo::InstanceChannel> instanceChannel;
};
