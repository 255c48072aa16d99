/*
 * Checks that a face installs its hooks on the host and the engine while it lives and takes them
 * away when it goes. The first test puts a recording fake in the host's place and keeps the other
 * services real; the other two build whole views on a real processor. The face lives in an inner
 * scope or a resettable pointer, so the same host or processor can be examined after it is
 * destroyed. Run/Stop with Enter held is the probe that tells which face's query is in force.
 */
#include "FaceTestSupport.h"

#include "edit/Recorder.h"
#include "engine/AudioEngine.h"
#include "midi/ControlRegistry.h"
#include "processor/ProcessorTestSupport.h"
#include "state/CallListeners.h"
#include "state/OwnedHook.h"
#include "ui/face/FaceplateComponent.h"
#include "ui/machine/MachineView.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using tulo::FaceplateComponent;
using tulo::FaceServices;

/** A host that records what the face asks of it and keeps its hooks as the processor does. */
struct FakeFaceHost final : tulo::IFaceHost
{
    // Counts the request first and then asks the query, so a press with Enter held raises both
    // counters. The hook may be empty, hence the test of the function before the call.
    void toggleRunStop() override
    {
        ++runStops;
        if (const auto& query = stopAllQuery.current(); query && query())
            ++stopAlls;
    }
    void stopAll() override { ++stopAlls; }
    bool isSongMode() const override { return songMode; }
    void setSongMode (bool on) override { songMode = on; }
    // Numbers checkpoints from 1, so a caller here is never told that the capture failed.
    std::optional<int> captureCheckpoint (const juce::String&) override { return ++checkpoints; }
    int regionAllowanceEngineSamples (int) const override { return -1; }

    void setStopAllModifierQuery (const void* owner, std::function<bool()> query) override
    {
        // An empty function is the request to let go. The owner goes along in both cases, so a
        // face gives up its own hook and not another's.
        if (query)
            stopAllQuery.install (owner, std::move (query));
        else
            stopAllQuery.remove (owner);
    }
    void setRecEditHandlers (const void* owner, std::function<void()> action, std::function<bool()> litQuery) override
    {
        // The action alone decides between installing and removing; a lit query that comes empty
        // is stored as it is.
        if (action)
            recEdit.install (owner, { std::move (action), std::move (litQuery) });
        else
            recEdit.remove (owner);
    }
    void addSwingListener (SwingListener* listener) override { swingListeners.add (listener); }
    void removeSwingListener (SwingListener* listener) override { swingListeners.remove (listener); }

    int runStops = 0, stopAlls = 0, checkpoints = 0;
    bool songMode = false;
    struct RecEdit
    {
        std::function<void()> action;
        std::function<bool()> lit;
    };
    tulo::OwnedHook<std::function<bool()>> stopAllQuery;
    tulo::OwnedHook<RecEdit> recEdit;
    juce::ListenerList<SwingListener> swingListeners;
};

// Swaps the host and passes the rest on unchanged. The list is matched by position, so it has to
// follow the member order of FaceServices.
FaceServices withHost (tulo::IFaceHost& host, const FaceServices& real)
{
    return { host, real.engine, real.pads, real.sequencer, real.history, real.recorder, real.sampleLoader, real.controls, real.surfaceBinder, real.songs, real.mixes, real.projectTempo, real.standalone };
}

void click (tulo::ButtonComponent& button)
{
    button.mouseDown (tulo::test::pointerEvent (button, tulo::test::leftButton));
    button.mouseUp (tulo::test::pointerEvent (button, tulo::test::leftButton));
}
} // namespace

TEST (FaceServices, AFaceOnAFakeHostWorksThroughItAndLetsGoOfEveryHook)
{
    tulo::test::ProcessorFixture f;
    FakeFaceHost host;
    auto& engine = f.engine();
    {
        FaceplateComponent face (withHost (host, FaceServices::of (f.p())));
        // The two hooks have different owners, the face top and the face bottom, so each is
        // checked against its own part.
        EXPECT_TRUE (host.stopAllQuery.isHeldBy (&face.getTop()));
        EXPECT_TRUE (host.recEdit.isHeldBy (&face.getBottom()));
        EXPECT_EQ (host.swingListeners.size(), 1);
        EXPECT_TRUE (engine.hasPadActivityCallbacks());
        EXPECT_FALSE (f.p().hasRecEditHandlers()) << "the processor itself is left alone";

        click (face.getBottom().getRunStopButton());
        EXPECT_EQ (host.runStops, 1);
        EXPECT_EQ (host.stopAlls, 0);
        auto& enter = face.getTop().getMasterControl().getNavButton (tulo::MasterControlComponent::enter);
        enter.setPressed (true, false);
        // Calls the host directly, as an input other than the face's own key would; the answer
        // still has to come from the face.
        host.toggleRunStop();
        EXPECT_EQ (host.stopAlls, 1) << "Enter held: the face top's query asks for stop all";
        enter.setPressed (false, false);

        // Another input presses Rec/Edit through the host's handlers: the face's recorder runs.
        const auto& recEdit = host.recEdit.current();
        // Calling an empty std::function throws, so the test stops here if either half is missing.
        ASSERT_TRUE (recEdit.action && recEdit.lit);
        EXPECT_FALSE (recEdit.lit());
        recEdit.action();
        EXPECT_TRUE (f.p().getRecorder().isRecording());
        EXPECT_TRUE (recEdit.lit());
        recEdit.action();
        EXPECT_FALSE (f.p().getRecorder().isRecording());

        tulo::callListeners (host.swingListeners, [] (tulo::IFaceHost::SwingListener& listener)
                             { listener.swingChanged(); });
    }
    // The face was destroyed at the end of the scope above, while the host and the processor live
    // on.
    EXPECT_FALSE (host.stopAllQuery.isHeld());
    EXPECT_FALSE (host.recEdit.isHeld());
    EXPECT_TRUE (host.swingListeners.isEmpty()) << "no call reaches a gone face";
    EXPECT_FALSE (engine.hasPadActivityCallbacks());
}

TEST (FaceServices, TheMachineViewsFaceHoldsTheProcessorsHooksUntilItGoes)
{
    tulo::test::ProcessorFixture f;
    auto& engine = f.engine();
    auto& transport = engine.getInternalTransport();
    {
        MachineView view (f.p());
        ASSERT_NE (view.getFaceplate(), nullptr);
        EXPECT_TRUE (f.p().hasStopAllModifierQuery());
        EXPECT_TRUE (f.p().hasRecEditHandlers());
        EXPECT_TRUE (f.p().hasSwingListeners());
        EXPECT_TRUE (engine.hasPadActivityCallbacks());
        EXPECT_TRUE (engine.hasHostedPluginsListeners());

        // The face's Enter turns the processor's Run/Stop into stop all.
        auto& face = *view.getFaceplate();
        auto& enter = face.getTop().getMasterControl().getNavButton (tulo::MasterControlComponent::enter);
        enter.setPressed (true, false);
        // The transport is stopped here, so a plain toggle would start it. Staying stopped is what
        // shows that the request became stop all.
        f.p().toggleRunStop();
        EXPECT_FALSE (transport.playing.load());
        enter.setPressed (false, false);
        f.p().toggleRunStop();
        EXPECT_TRUE (transport.playing.load());
        f.p().toggleRunStop();

        // Rec/Edit from the host goes through the face bottom, whose key flashes.
        f.p().toggleRecord();
        EXPECT_TRUE (f.p().getRecorder().isRecording());
        EXPECT_TRUE (f.p().isRecordingActive());
        f.p().toggleRecord();
        EXPECT_FALSE (f.p().getRecorder().isRecording());
    }
    EXPECT_FALSE (f.p().hasStopAllModifierQuery());
    EXPECT_FALSE (f.p().hasRecEditHandlers());
    EXPECT_FALSE (f.p().hasSwingListeners());
    EXPECT_FALSE (engine.hasPadActivityCallbacks());
    EXPECT_FALSE (engine.hasHostedPluginsListeners());

    // With the face gone the processor answers for itself.
    transport.playing.store (false);
    // The transport was just set to stopped, so with no query left the toggle has to start it.
    f.p().toggleRunStop();
    EXPECT_TRUE (transport.playing.load());
    f.p().toggleRecord();
    EXPECT_TRUE (f.p().getRecorder().isRecording());
}

TEST (FaceServices, WithTwoViewsOnOneProcessorTheNewestFaceAnswersAndClosingEitherKeepsTheOtherWorking)
{
    for (const auto closeOlder : { true, false })
    {
        SCOPED_TRACE (closeOlder);
        tulo::test::ProcessorFixture f;
        auto& transport = f.engine().getInternalTransport();
        auto older = std::make_unique<MachineView> (f.p());
        auto newer = std::make_unique<MachineView> (f.p());
        const auto enterOf = [] (MachineView& view) -> tulo::ButtonComponent&
        { return view.getFaceplate()->getTop().getMasterControl().getNavButton (tulo::MasterControlComponent::enter); };
        // With Enter held on `view`'s face, does Run/Stop from a stopped transport stop all?
        const auto enterStopsAll = [&] (MachineView& view)
        {
            // Starting from stopped makes the two outcomes differ: stop all leaves playing false
            // and gives true, a plain toggle starts the transport and gives false. The reset on
            // each call also clears what the last call left playing.
            transport.playing.store (false);
            enterOf (view).setPressed (true, false);
            f.p().toggleRunStop();
            enterOf (view).setPressed (false, false);
            return ! transport.playing.load();
        };

        EXPECT_TRUE (enterStopsAll (*newer));
        EXPECT_FALSE (enterStopsAll (*older)) << "the newest face holds the query";

        // Binds to the view itself, not to its pointer, and must name the one that the next line
        // does not destroy.
        auto& keep = closeOlder ? *newer : *older;
        (closeOlder ? older : newer).reset();
        // Closing the older face must not take away the newer one's query, and closing the newer
        // must bring the older one's back into force, although it was ignored a moment ago.
        EXPECT_TRUE (enterStopsAll (keep)) << "the face left keeps its hooks";
        EXPECT_TRUE (f.p().hasRecEditHandlers());
        EXPECT_TRUE (f.p().hasSwingListeners());
        EXPECT_TRUE (f.engine().hasPadActivityCallbacks());
        EXPECT_TRUE (f.engine().hasHostedPluginsListeners());
        f.p().toggleRecord();
        EXPECT_TRUE (f.p().getRecorder().isRecording()) << "Rec/Edit from the host reaches the face left";
        EXPECT_TRUE (f.p().isRecordingActive());
        f.p().toggleRecord();

        // One of the two is already empty, and resetting it again does nothing.
        older.reset();
        newer.reset();
        EXPECT_FALSE (f.p().hasStopAllModifierQuery());
        EXPECT_FALSE (f.p().hasRecEditHandlers());
        EXPECT_FALSE (f.engine().hasPadActivityCallbacks());
    }
}
