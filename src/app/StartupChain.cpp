/*
 * Works as a chain of callbacks: start() posts the first question, and each answer calls the step
 * that follows it. Documents named from outside are copied at once and held in pendingOpenPath
 * until readyToOpen is set; later ones are delivered straight away while the window exists. Two
 * routes set that flag, becomeReadyToOpen() and the continuation of a recovery. Callbacks that use
 * the chain carry their own copy of the shared alive pointer and test it before they touch a
 * member, since they can run after the chain is destroyed.
 */
#include "StartupChain.h"

#include "StandaloneWindow.h"

#include "hosting/ScanController.h"
#include "library/LibraryStore.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "project/document/AutosaveController.h"
#include "project/document/ProjectFolders.h"
#include "state/Identifiers.h"
#include "ui/machine/IncomingFiles.h"

namespace
{
// Ten minutes; the age limit passed when start() clears temporary files from the projects folder.
constexpr double staleTempFileAgeSeconds = 600.0;
constexpr double untitledAutosaveAgeSeconds = 604800.0; // 7 days
} // namespace

StartupChain::StartupChain (PluginProcessor* p, StandaloneWindow* w, ShellPrompts& shellPrompts)
    : processor (p), window (w), prompts (shellPrompts)
{
}

// The flag goes down first. Callbacks still waiting share it through their own shared_ptr, so they
// can read it after this object is gone and return. A held intro is released because the window
// may outlive the chain, and a copy that was never delivered is discarded.
StartupChain::~StartupChain()
{
    *alive = false;
    if (introHeld)
        holdHelpIntro (false);
    incomingFiles::discard (juce::File (pendingOpenPath));
}

juce::String StartupChain::copyForHandOff (const juce::String& path)
{
    // An empty path is not a failure: a start without a document must pass without a log line or a
    // report.
    if (path.isEmpty())
        return {};
    const auto copy = incomingFiles::makeIncomingCopy (juce::File (path));
    if (copy == juce::File())
    {
        juce::Logger::writeToLog ("[Tulo:Files] cannot copy " + path + " to open it");
        incomingFiles::reportFailure (path);
        return {};
    }
    juce::Logger::writeToLog ("[Tulo:Files] " + path + " handed over as " + copy.getFullPathName());
    return copy.getFullPathName();
}

void StartupChain::keepPending (const juce::String& copy)
{
    // The last one named wins; the one it replaces is never opened.
    const auto replaced = std::exchange (pendingOpenPath, copy);
    // If the path already kept is given again, the file must stay, because it is still the one
    // waiting to be opened.
    if (replaced != copy)
        incomingFiles::discard (juce::File (replaced));
}

void StartupChain::setPendingOpenPath (const juce::String& path)
{
    // An empty or failed copy is passed on too and clears a document kept earlier.
    // documentHandedOver() differs: it returns on a failed copy and leaves the earlier document
    // waiting.
    keepPending (copyForHandOff (path));
}

void StartupChain::documentHandedOver (const juce::String& path)
{
    const auto copy = copyForHandOff (path);
    if (copy.isEmpty())
        return;
    if (readyToOpen && window != nullptr)
        incomingFiles::deliver (juce::File (copy));
    else
        keepPending (copy);
}

void StartupChain::start()
{
    auto* machine = getProcessor();
    tulo::project::removeStaleTempFiles (tulo::project::projectsFolder(), staleTempFileAgeSeconds);
    // Without a processor there are no settings to read and no question is put. Documents may
    // still be opened, so a waiting one is delivered, and the chain stops there.
    if (machine == nullptr)
    {
        becomeReadyToOpen (false);
        return;
    }

    // Must stay below the null check, because this step uses the processor without testing it.
    tellOfDamagedLibrary();

    const auto candidate = tulo::project::AutosaveController::findRecoverableAutosave (tulo::project::autosaveFolder());
    tulo::project::AutosaveController::pruneAutosaves (tulo::project::autosaveFolder(), untitledAutosaveAgeSeconds);

    // Until the first step has asked its question (each question then holds the intro back
    // itself), the help intro must not come first, however late the step runs.
    holdHelpIntro (true);
    if (candidate)
    {
        // The autosave's details are copied into the lambda because `candidate` is a local that is
        // gone when the posted step runs.
        juce::MessageManager::callAsync ([this, alive = alive, found = *candidate]
                                         {
 if (! *alive) return;

                                             if (window != nullptr && getProcessor() != nullptr)
                                                 offerRecovery (found);
                                             holdHelpIntro (false); });
        return;
    }
    const auto last = tulo::project::ProjectDocument::lastProjectToReopen (machine->getSettingsStore());
    juce::MessageManager::callAsync ([this, alive = alive, last]
                                     {
 if (! *alive) return;

                                         if (window != nullptr && getProcessor() != nullptr)
                                             offerReopen (last);
                                         holdHelpIntro (false); });
}

// introHeld mirrors what the window was last told, so the destructor knows whether a hold is still
// to be released.
void StartupChain::holdHelpIntro (bool held)
{
    introHeld = held;
    if (window != nullptr)
        window->holdHelpIntro (held);
}

// Precedence is fixed here: a waiting document comes first, then `reopen`, then the chain alone.
// With a document waiting and `reopen` given, only the document is opened.
void StartupChain::becomeReadyToOpen (bool openWithContinuation, const juce::String& reopen)
{
    readyToOpen = true;
    // Emptying the member passes the copy on. Otherwise the destructor would still find the path
    // and discard a file that is being opened.
    const auto copy = std::exchange (pendingOpenPath, {});
    const auto goOn = [this, alive = alive]
    {
        if (*alive)
            lookForLegacyProjects();
    };
    if (window == nullptr)
    {
        // With no window there is nothing to open the copy in, so it is removed here; the member
        // no longer names it and the destructor would miss it.
        incomingFiles::discard (juce::File (copy));
        if (openWithContinuation)
            goOn();
        return;
    }
    if (copy.isNotEmpty())
    {
        if (! openWithContinuation)
        {
            incomingFiles::deliver (juce::File (copy));
            return;
        }
        // The chain goes on once the open has ended and its report has been read.
        incomingFiles::deliver (juce::File (copy), [this, alive = alive, goOn]
                                {
                                    if (*alive && window != nullptr)
                                        window->whenLoadReportDismissed (goOn); });
        return;
    }
    // `goOn` is passed here without looking at openWithContinuation, so a caller that gives
    // `reopen` should pass true as well, as offerReopen() does.
    if (reopen.isNotEmpty())
        window->openProjectFile (juce::File (reopen), goOn);
    else if (openWithContinuation)
        goOn();
}

// Until the question is answered readyToOpen stays false, so a document handed over meanwhile is
// kept and cannot open over the project being recovered.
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
                          // Buttons count from 0 in the order listed: 0 is Recover, 1 Discard, 2
                          // Later. Later leaves the autosave file alone; both it and Discard then
                          // go on to the reopen question.
                          if (button == 0)
                          {
                              window->recoverUnsavedProject (found.autosaveFile, found.projectFile, found.displayName, [this, alive = alive]
                                                             {
 if (! *alive) return;

                                                                 // Only now, with the recovery ended, may documents
                                                                 // be opened. This route does not pass through
                                                                 // becomeReadyToOpen(), so it sets the flag and takes
                                                                 // the waiting copy itself. The reopen question is
                                                                 // left out, and with no document waiting the next
                                                                 // step is the plug-in scan offer.
                                                                 readyToOpen = true;
                                                                 const auto copy = std::exchange (pendingOpenPath, {});
                                                                 if (copy.isNotEmpty() && window != nullptr)
                                                                     incomingFiles::deliver (juce::File (copy));
                                                                 else
                                                                     offerPluginScan(); });
                              return;
                          }
                          if (button == 1)
                              tulo::project::AutosaveController::discardAutosaveFile (found.autosaveFile);
                          offerReopen (tulo::project::ProjectDocument::lastProjectToReopen (machine->getSettingsStore())); });
}

// Needs a processor, though the library store itself may be null. The notice is only information:
// the callback is empty and no later step depends on it.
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
    // With no last project, or with a document already waiting, there is nothing to ask, and the
    // chain moves on at once.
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
                          // A document handed over meanwhile wins over the last project.
                          becomeReadyToOpen (true, button == 0 ? lastProject : juce::String()); });
}

// The legacyScanDone setting keeps this step from repeating. It is written at once when no legacy
// files are found, but otherwise only when the question is answered, so a start that ends before
// the answer leaves it unset.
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
                          // Written before the button is looked at, so No counts as an answer just
                          // as Yes does.
                          machine->getSettingsStore().set (tulo::ids::legacyScanDone, true);
                          if (button == 0 && window != nullptr)
                              window->importLegacyWithContinuation ([this, alive = alive]
                                                                    {
 if (! *alive) return;
 offerPluginScan(); });
                          else
                              offerPluginScan(); });
}

void StartupChain::tellOfMissingDevice (std::function<void()> then)
{
    // An unset hasAudioDevice counts as a device being present. In each of these cases `then` runs
    // directly, within this call.
    if (missingDeviceTold || ! hasAudioDevice || hasAudioDevice())
    {
        then();
        return;
    }
    missingDeviceTold = true;
    ShellPrompts::Box box { ShellPrompts::Icon::warning,
                            "No audio device",
                            tulo::project::ProjectDocument::noAudioDeviceMessage(),
                            { "Audio Device Setup...", "Later" } };
    prompts.showBox (box, window.getComponent(), [this, alive = alive, then = std::move (then)] (int button)
                     {
                         if (! *alive)
                             return;
                         // Focus is taken back before the settings dialog is asked for; done
                         // afterwards, it could pull the keyboard away from that dialog.
                         if (window != nullptr)
                             window->regainKeyboardFocus();
                         // The settings dialog takes the place of what would follow.
                         if (button == 0 && window != nullptr)
                             window->audioSettingsRequested();
                         else
                             then(); });
}

// The routes that reach the last step meet here, so the device warning is placed in front of the
// scan offer once for all of them.
void StartupChain::offerPluginScan()
{
    tellOfMissingDevice ([this, alive = alive]
                         {
                             if (! *alive)
                                 return;
                             if (onScanOffer)
                                 onScanOffer();
                             else if (auto* machine = getProcessor())
                                 machine->getScanController().offerFirstRunScanIfNeeded (window.getComponent(), [window = window]
                                                                                         {
                                                                                             // The box took the keyboard; the window's keys must work again.
                                                                                             if (window != nullptr)
                                                                                                 window->regainKeyboardFocus();
                                                                                         }); });
}
