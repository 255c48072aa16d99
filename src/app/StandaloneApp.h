#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
class StandaloneFilterWindow;
}

namespace tulo
{
class PluginScannerSubprocess;
}

/** The standalone program. Started with the scanner-worker argument it serves plug-in scans
    and nothing else: no settings, no processor, no window. Otherwise it opens the framework's
    standalone window around the processor, as it always has. */
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** Workers run beside the program; a second ordinary start goes to the running one. */
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<tulo::PluginScannerSubprocess> scanWorker;
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};
