#pragma once

#include "ShellPrompts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PluginProcessor;
class StandaloneWindow;

namespace tulo::project
{
struct RecoverableAutosave;
}

/** The standalone program's start-up steps, run once: stale temporary saves go; then offer to
    recover an unsaved project, offer to reopen the last project or open the document named on
    the command line (or by a second start meanwhile), offer the legacy import and offer the
    first plug-in scan. Each step is posted or answers a box, and the chain ends quietly when
    the window has gone meanwhile.

    Message thread only. */
class StartupChain
{
public:
    StartupChain (PluginProcessor* processor, StandaloneWindow* window, ShellPrompts& prompts);
    ~StartupChain();

    void setPendingOpenPath (const juce::String& path) { pendingOpenPath = path; }
    void start();
    /** A document named by a second start: opened now when documents may be, else kept. */
    void documentHandedOver (const juce::String& path);

    bool isReadyToOpen() const noexcept { return readyToOpen; }
    const juce::String& getPendingOpenPath() const noexcept { return pendingOpenPath; }

    /** The last step; the scan controller's offer unless set. */
    std::function<void()> onScanOffer;

private:
    PluginProcessor* getProcessor() const { return processor; }
    /** Once, when the sample library's file was found damaged and replaced at this start. */
    void tellOfDamagedLibrary();
    void offerRecovery (const tulo::project::RecoverableAutosave& candidate);
    void offerReopen (const juce::String& lastProject);
    void lookForLegacyProjects();
    void offerLegacyImport (int count);
    void offerPluginScan();
    /** Documents may be opened from here on; one waiting is opened now. */
    void becomeReadyToOpen (bool openWithContinuation);

    PluginProcessor* processor;
    juce::Component::SafePointer<StandaloneWindow> window;
    ShellPrompts& prompts;
    juce::String pendingOpenPath;
    bool readyToOpen = false;
    // Posted steps and box answers may arrive after the chain is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (StartupChain)
};
