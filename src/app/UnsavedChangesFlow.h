#pragma once

#include "ShellPrompts.h"

#include "project/document/LambdaTimer.h"
#include "project/document/ProjectDocument.h"

#include <functional>
#include <memory>

namespace tulo::project
{
/** The one guard that commands replacing or closing the open project pass through: it refuses
    them during an export, asks about unsaved changes, waits for the save the user chose and
    otherwise runs the command at once. Quitting while an export or a live capture runs first
    asks whether to stop it, and waits for it to end before asking about the project; the
    program goes only once saves and exports have ended.

    Message thread only. */
class UnsavedChangesFlow
{
public:
    enum class Verb
    {
        Open = 0,
        New = 1,
        Quit = 2
    };

    enum State
    {
        idle = 0,
        asking = 1,
        waitingForSave = 2
    };

    /** How a save command the flow asked for began. */
    enum class SaveStart
    {
        none, // refused or impossible: no save will come
        chooser, // a chooser is open; a save may follow
        queued // a save job runs
    };

    /** What the flow needs of the window that owns it. */
    struct Host
    {
        virtual ~Host() = default;
        virtual ProjectDocument* flowDocument() = 0;
        /** Leaves the LCD's pages that wait for keypad input before a command asks or acts;
            false, having said why on screen, when one cannot be left now. */
        virtual bool leaveLcdEntry() = 0;
        virtual SaveStart startSaveForFlow() = 0;
        virtual void quitApplication() = 0;
    };

    static constexpr int pollIntervalMs = 50;

    UnsavedChangesFlow (Host& host, ShellPrompts& prompts, juce::Component* boxOwner);
    ~UnsavedChangesFlow();

    void confirmDiscardThen (Verb verb, const juce::String& description, std::function<void()> action);
    /** A save the flow waits for will not happen: the waiting command goes, the quit is off. */
    void cancelPendingDiscardFlow();
    /** The window is about to start the save the flow waits for (its completion may come
        before the save call returns); a start that fails calls `cancelPendingDiscardFlow`. */
    void ownSaveStarting();
    void saveFinished (const LoadResult& result);
    void requestQuit();

    /** The question a quit asks while the document's export or capture runs, naming it and
        what it does ("Record Beat is recording: stop it and quit?"). */
    static juce::String stopJobQuestion (const ProjectDocument& document);

    int getState() const noexcept { return discardFlowState; }
    Verb getPendingVerb() const noexcept { return pendingVerb; }
    bool hasPendingContinuation() const noexcept { return pendingContinuation != nullptr; }
    bool isQuitInProgress() const noexcept { return quitInProgress; }
    bool isPolling() const noexcept { return pollTimer != nullptr && pollTimer->isTimerRunning(); }
    /** A quit asks whether to stop the running job, or waits for the stopped job to end. */
    bool isStoppingJobForQuit() const noexcept { return jobStop != JobStop::none; }

private:
    void finishQuit();
    void answer (int button, const std::function<void()>& action);
    void poll (std::function<bool()> stillBusy, std::function<void()> then);
    bool isJobRunning();
    void askToStopJob (const ProjectDocument& document);
    void stopJobAnswered (int button);

    Host& host;
    ShellPrompts& prompts;
    juce::Component* boxOwner;

    int discardFlowState = idle;
    Verb pendingVerb = Verb::Open;
    std::function<void()> pendingContinuation;
    bool quitInProgress = false;
    enum class JobStop
    {
        none,
        asking,
        waiting
    };
    JobStop jobStop = JobStop::none;
    // Only the completion of the save the flow itself waits for goes on; another save that
    // ends meanwhile (one started earlier, a refused one) says nothing about it.
    bool awaitingOwnSave = false;
    std::unique_ptr<LambdaTimer> pollTimer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UnsavedChangesFlow)
    JUCE_DECLARE_NON_COPYABLE (UnsavedChangesFlow)
};
} // namespace tulo::project
