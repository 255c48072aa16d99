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
    the window has gone meanwhile. The window's help intro waits until the first step has
    asked its question.

    Message thread only. */
class StartupChain
{
public:
    StartupChain (PluginProcessor* processor, StandaloneWindow* window, ShellPrompts& prompts);
    ~StartupChain();

    /** The document named on this start's command line. Every document handed to the program
        is copied at once and opened through the incoming-file hand-off, which removes the
        copy once the open has ended; the project keeps the file it was copied from. */
    void setPendingOpenPath (const juce::String& path);
    void start();
    /** A document named by a second start: opened now when documents may be, else kept in
        place of one kept before, whose copy goes. */
    void documentHandedOver (const juce::String& path);

    bool isReadyToOpen() const noexcept { return readyToOpen; }
    const juce::String& getPendingOpenPath() const noexcept { return pendingOpenPath; }

    /** The last step; the scan controller's offer unless set. */
    std::function<void()> onScanOffer;
    /** Whether an audio device is open; unset, one is. Without one the start says, once,
        where a device is chosen. */
    std::function<bool()> hasAudioDevice;

private:
    PluginProcessor* getProcessor() const { return processor; }
    /** Once, when the sample library's file was found damaged and replaced at this start. */
    void tellOfDamagedLibrary();
    void offerRecovery (const tulo::project::RecoverableAutosave& candidate);
    void offerReopen (const juce::String& lastProject);
    void lookForLegacyProjects();
    void offerLegacyImport (int count);
    void offerPluginScan();
    void holdHelpIntro (bool held);
    /** Says where a device is chosen when none is open, then `then`; at once otherwise. */
    void tellOfMissingDevice (std::function<void()> then);
    /** Documents may be opened from here on; one waiting is opened now, else `reopen` when
        given. With the continuation the chain goes on once that open has ended. */
    void becomeReadyToOpen (bool openWithContinuation, const juce::String& reopen = {});
    /** A copy of the named document for the hand-off; empty, the failure reported, when the
        file cannot be copied. */
    static juce::String copyForHandOff (const juce::String& path);
    void keepPending (const juce::String& copy);

    PluginProcessor* processor;
    juce::Component::SafePointer<StandaloneWindow> window;
    ShellPrompts& prompts;
    juce::String pendingOpenPath; // a copy made for the hand-off
    bool readyToOpen = false;
    bool missingDeviceTold = false;
    bool introHeld = false;
    // Posted steps and box answers may arrive after the chain is gone.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (StartupChain)
};
