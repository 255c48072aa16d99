/*
 * Holds back commands that would lose unsaved changes until the user has answered and any save has
 * ended. confirmDiscardThen runs the action at once or moves discardFlowState from idle to asking
 * or waitingForSave. While a save is awaited the action is kept in pendingContinuation;
 * ownSaveStarting marks the save that counts and saveFinished runs or drops the action. Quitting
 * goes through requestQuit, which first settles a running export or capture, then the project's
 * changes, and ends in finishQuit. quitInProgress and jobStop turn away a second quit in the
 * meantime.
 */
#include "UnsavedChangesFlow.h"

namespace tulo::project
{
UnsavedChangesFlow::UnsavedChangesFlow (Host& h, ShellPrompts& p, juce::Component* owner) : host (h), prompts (p), boxOwner (owner) {}

UnsavedChangesFlow::~UnsavedChangesFlow()
{
    // The timer's functions capture this, so the timer goes first.
    pollTimer = nullptr;
    pendingContinuation = nullptr;
}

void UnsavedChangesFlow::confirmDiscardThen (Verb verb, const juce::String& description, std::function<void()> action)
{
    auto* document = host.flowDocument();
    if (document == nullptr)
    {
        if (action)
            action();
        return;
    }

    // Quit is let past, because finishQuit cancels a running job itself.
    if (document->isExporting() && verb != Verb::Quit)
    {
        prompts.showBox ({ ShellPrompts::Icon::info, "Export in progress", "Wait for the export to finish before " + description + ".", {} }, boxOwner, nullptr);
        return;
    }

    if (discardFlowState != idle)
    {
        // While a save is awaited, a different command takes over the wait: a quit requested then
        // runs when the save ends, in place of the earlier action. If a quit is the one replaced,
        // its flag is cleared so that it can be requested again. A repeat of the same verb, or a
        // request while the question is open, is dropped along with its action.
        if (discardFlowState == waitingForSave && verb != pendingVerb)
        {
            pendingVerb = verb;
            pendingContinuation = std::move (action);
            if (verb != Verb::Quit)
                quitInProgress = false;
        }
        else
        {
            quitInProgress = false;
        }
        return;
    }

    // A quit's question comes over whatever the LCD shows, which Cancel gives back; the other
    // commands replace the project under the LCD's pages.
    if (verb != Verb::Quit && ! host.leaveLcdEntry())
        return;

    pendingVerb = verb;
    if (document->isModified())
    {
        discardFlowState = asking;

        const auto name = document->getName().isEmpty() ? juce::String ("Untitled") : document->getName();
        ShellPrompts::Box box { ShellPrompts::Icon::question,
                                "Unsaved changes",
                                "Save changes to \"" + name + "\" before " + description + "?",
                                { "Save", "Don't Save", "Cancel" } };
        // The box can be answered after this flow is gone, so the callback holds a weak reference.
        // The action travels with the callback and becomes pendingContinuation only if Save is
        // chosen.
        juce::WeakReference<UnsavedChangesFlow> weak (this);
        prompts.showBox (box, boxOwner, [weak, action = std::move (action)] (int button)
                         {
                             if (auto* flow = weak.get())
                                 flow->answer (button, action); });
        return;
    }

    // Nothing is modified, but a save is still running, so the quit waits for it. If that save
    // fails, saveFinished calls the quit off.
    if (verb == Verb::Quit && document->isSaving())
    {
        discardFlowState = waitingForSave;
        pendingContinuation = std::move (action);
        awaitingOwnSave = true; // the save that runs is the one to wait for
        return;
    }

    if (action)
        action();
}

void UnsavedChangesFlow::answer (int button, const std::function<void()>& action)
{
    if (discardFlowState != asking)
    {
        quitInProgress = false;
        return;
    }

    if (button == 0)
    {
        // State and continuation are set before the save is started, because ownSaveStarting
        // ignores a save unless both are in place.
        discardFlowState = waitingForSave;
        pendingContinuation = action;
        awaitingOwnSave = false;
        if (host.startSaveForFlow() == SaveStart::none)
            cancelPendingDiscardFlow(); // no save will come to go on after
        return;
    }

    if (button == 1)
    {
        // Idle again before the action runs, so the action may itself start a new flow. The
        // document is fetched anew, as it may have changed or gone while the question was open.
        discardFlowState = idle;
        if (auto* document = host.flowDocument())
            document->notifyChangesDiscarded();
        if (action)
            action();
        return;
    }

    // Cancel, and any other result than the first two buttons, drops the action and allows a later
    // quit.
    discardFlowState = idle;
    quitInProgress = false;
}

void UnsavedChangesFlow::cancelPendingDiscardFlow()
{
    // Without a continuation no save is awaited. An open question is therefore left as it is,
    // since its action is still held by the box.
    if (pendingContinuation == nullptr)
        return;
    pendingContinuation = nullptr;
    discardFlowState = idle;
    quitInProgress = false;
    awaitingOwnSave = false;
}

void UnsavedChangesFlow::ownSaveStarting()
{
    if (discardFlowState == waitingForSave && pendingContinuation != nullptr)
        awaitingOwnSave = true;
}

void UnsavedChangesFlow::saveFinished (const LoadResult& result)
{
    if (pendingContinuation == nullptr)
        return;

    // Another save's end must not release the action: until ownSaveStarting has run, reports are
    // ignored and the wait goes on.
    if (discardFlowState == waitingForSave && ! awaitingOwnSave)
        return; // not the save this flow waits for

    const auto wasWaiting = discardFlowState == waitingForSave;
    discardFlowState = idle;
    awaitingOwnSave = false;
    if (wasWaiting && result.ok)
    {
        // Moved out and cleared before the call, so that a new flow started by the continuation
        // can store its own without it being wiped afterwards.
        const auto continuation = std::move (pendingContinuation);
        pendingContinuation = nullptr;
        continuation();
        return;
    }

    // The save failed, so the action is dropped and the project stays open.
    pendingContinuation = nullptr;
    quitInProgress = false;
}

void UnsavedChangesFlow::poll (std::function<bool()> stillBusy, std::function<void()> then)
{
    // A new wait replaces the previous one; the timer owns both functions.
    pollTimer = std::make_unique<LambdaTimer> ([this, stillBusy = std::move (stillBusy), then = std::move (then)]
                                               {
                                                   if (stillBusy())
                                                       return;
                                                   // Stopped before then() runs, so that it runs once
                                                   // per wait. then() must not start another poll
                                                   // directly, as that would destroy the timer whose
                                                   // callback is still running.
                                                   pollTimer->stopTimer();
                                                   then(); });
    pollTimer->startTimer (pollIntervalMs);
}

bool UnsavedChangesFlow::isJobRunning()
{
    auto* document = host.flowDocument();
    return document != nullptr && (document->isExporting() || document->isCapturing());
}

juce::String UnsavedChangesFlow::stopJobQuestion (const ProjectDocument& document)
{
    const auto title = document.getRunningExportTitle();
    const auto what = title.isNotEmpty() ? title : juce::String ("An export");
    juce::String doing = "is running";
    // Armed is tested before recording, and a capture that is neither is finishing. With no title
    // and no capture the question reads "An export is running: stop it and quit?".
    if (document.isCapturing())
        doing = document.isCaptureArmed() ? "is armed" : document.isCaptureRecording() ? "is recording"
                                                                                       : "is finishing";
    return what + " " + doing + ": stop it and quit?";
}

void UnsavedChangesFlow::askToStopJob (const ProjectDocument& document)
{
    // Set while the box is open, so that another quit request does not ask twice.
    jobStop = JobStop::asking;
    ShellPrompts::Box box { ShellPrompts::Icon::question, "Export in progress", stopJobQuestion (document), { "Stop and Quit", "Cancel" } };
    juce::WeakReference<UnsavedChangesFlow> weak (this);
    prompts.showBox (box, boxOwner, [weak] (int button)
                     {
                         if (auto* flow = weak.get())
                             flow->stopJobAnswered (button); });
}

void UnsavedChangesFlow::stopJobAnswered (int button)
{
    // Cleared first, because requestQuit refuses to start while jobStop is set.
    jobStop = JobStop::none;
    if (button != 0)
        return; // the job goes on, and so does the program
    if (! isJobRunning())
    {
        requestQuit(); // it ended while the question was open
        return;
    }

    // Stopped as "0" on its page stops it: the capture disarms, the partial file goes.
    host.flowDocument()->cancelExport();
    jobStop = JobStop::waiting;
    juce::WeakReference<UnsavedChangesFlow> weak (this);
    // The quit is posted as a message rather than run inside the timer's callback: it can reach
    // finishQuit, which polls again and replaces this timer.
    poll ([this]
          { return isJobRunning(); },
          [weak]
          { juce::MessageManager::callAsync ([weak]
                                             {
                                                 if (auto* flow = weak.get())
                                                 {
                                                     flow->jobStop = JobStop::none;
                                                     flow->requestQuit();
                                                 } }); });
}

void UnsavedChangesFlow::requestQuit()
{
    if (quitInProgress || jobStop != JobStop::none)
        return;

    if (isJobRunning())
    {
        askToStopJob (*host.flowDocument());
        return;
    }

    // Set before the call, which may run the action at once or clear the flag when the quit is
    // turned down.
    quitInProgress = true;
    juce::WeakReference<UnsavedChangesFlow> weak (this);
    confirmDiscardThen (Verb::Quit, "quitting", [weak]
                        {
                            if (auto* flow = weak.get())
                                flow->finishQuit(); });
}

void UnsavedChangesFlow::finishQuit()
{
    // A job started while the project's question was open is stopped unasked: the user has
    // already chosen to quit.
    auto* document = host.flowDocument();
    if (isJobRunning())
        document->cancelExport();

    if (document == nullptr || (! document->isSaving() && ! isJobRunning()))
    {
        host.quitApplication();
        return;
    }

    // Waits until neither a save nor a job is running. The document is looked up on each tick, and
    // one that has gone ends the wait. Capturing this is enough here, since the flow owns the
    // timer.
    poll ([this]
          {
              auto* d = host.flowDocument();
              return d != nullptr && (d->isSaving() || isJobRunning()); },
          [this]
          { host.quitApplication(); });
}
} // namespace tulo::project
