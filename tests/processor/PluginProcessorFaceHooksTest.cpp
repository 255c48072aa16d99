/*
 * Checks the hooks through which a face takes part in the processor: swing listeners, the stop-all
 * query and the record handlers. Swing changes go to all registered listeners, while the query and
 * the handlers are held per owner, the newest owner being the one consulted. An owner is known by
 * an address and leaves by installing empty functions, after which the one before it takes over,
 * or the processor's own behaviour if none is left.
 */
#include "processor/ProcessorTestSupport.h"

#include "edit/Recorder.h"
#include "midi/ControlRegistry.h"

#include <gtest/gtest.h>

namespace
{
using namespace tulo::test;

struct CountingSwingListener : tulo::IFaceHost::SwingListener
{
    void swingChanged() override { ++told; }
    int told = 0;
};

/** A swing listener that leaves the processor as it goes, as the face does. */
struct LeavingSwingListener : CountingSwingListener
{
    // The listener registers itself and keeps a reference to the host for its destructor, so the
    // host must outlive it.
    explicit LeavingSwingListener (tulo::IFaceHost& hostToUse) : host (hostToUse) { host.addSwingListener (this); }
    ~LeavingSwingListener() override { host.removeSwingListener (this); }
    tulo::IFaceHost& host;
};

void setSwing (PluginProcessor& p, float index)
{
    const auto* swing = p.getControlRegistry().findByStableIdentity (tulo::ControlAddress::makeNamed ("app", "swing"));
    // A fatal assertion returns from this helper alone; the calling test carries on, with its
    // swing unchanged.
    ASSERT_NE (swing, nullptr);
    swing->setValue (index);
}

} // namespace

TEST (PluginProcessorFaceHooks, EverySwingListenerHearsAChangeAndAGoneOneNoMore)
{
    ProcessorFixture f;
    CountingSwingListener first;
    f.p().addSwingListener (&first);
    {
        LeavingSwingListener second (f.p());
        setSwing (f.p(), 2.0f);
        EXPECT_EQ (first.told, 1);
        EXPECT_EQ (second.told, 1) << "a second listener does not push out the first";
        setSwing (f.p(), 2.0f);
        EXPECT_EQ (first.told, 1) << "an unchanged swing tells nobody";
    }
    setSwing (f.p(), 4.0f);
    EXPECT_EQ (first.told, 2) << "the gone listener is not called, the other still is";
    // `first` does not remove itself, so the test has to do it before the listener goes out of
    // scope.
    f.p().removeSwingListener (&first);
    EXPECT_FALSE (f.p().hasSwingListeners());
    setSwing (f.p(), 1.0f);
    EXPECT_EQ (first.told, 2);
}

TEST (PluginProcessorFaceHooks, TheNewestOwnersStopAllQueryAnswersAndTheOneBeforeTakesOver)
{
    ProcessorFixture f;
    auto& transport = f.engine().getInternalTransport();
    // The addresses of these two integers serve as the owners' keys; their values play no part.
    int older = 0, newer = 0;
    auto olderHeld = false, newerHeld = false;
    f.p().setStopAllModifierQuery (&older, [&olderHeld]
                                   { return olderHeld; });
    f.p().setStopAllModifierQuery (&newer, [&newerHeld]
                                   { return newerHeld; });

    // Run/Stop from a stopped transport: stop all leaves it stopped, a toggle starts it.
    const auto runStopStarts = [&]
    {
        // Forcing the transport to stopped before each press makes the result depend on the query
        // alone: true means the press toggled, false means it was taken as stop all.
        transport.playing.store (false);
        f.p().toggleRunStop();
        return transport.playing.load();
    };
    olderHeld = true;
    EXPECT_TRUE (runStopStarts()) << "the older owner's query is not asked while a newer one holds";
    newerHeld = true;
    EXPECT_FALSE (runStopStarts());

    f.p().setStopAllModifierQuery (&newer, {});
    // With the newer flag false and the older one true, a transport that stays stopped can only
    // have followed the older query.
    newerHeld = false;
    EXPECT_FALSE (runStopStarts()) << "the older owner answers again once the newer one went";
    EXPECT_TRUE (f.p().hasStopAllModifierQuery());

    f.p().setStopAllModifierQuery (&newer, [&newerHeld]
                                   { return newerHeld; });
    // The older flag is still true here, so the start that follows shows that its query is gone
    // and the newer one, answering false, is in charge.
    f.p().setStopAllModifierQuery (&older, {});
    EXPECT_TRUE (runStopStarts()) << "an owner going out of turn leaves the holder's query";
    f.p().setStopAllModifierQuery (&newer, {});
    EXPECT_FALSE (f.p().hasStopAllModifierQuery());
    olderHeld = newerHeld = true;
    EXPECT_TRUE (runStopStarts()) << "without a query Run/Stop toggles";
}

TEST (PluginProcessorFaceHooks, TheNewestOwnersRecEditHandlersPressAndTheOneBeforeTakesOver)
{
    ProcessorFixture f;
    int older = 0, newer = 0, olderPresses = 0, newerPresses = 0;
    // The press counter is captured by reference and belongs to the test, so it is still valid
    // after this call returns; the lamp's answer is copied.
    const auto install = [&] (const int& owner, int& presses, bool lit)
    {
        f.p().setRecEditHandlers (
            &owner, [&presses]
            { ++presses; },
            [lit]
            { return lit; });
    };
    install (older, olderPresses, false);
    install (newer, newerPresses, true);

    f.p().toggleRecord();
    EXPECT_EQ (newerPresses, 1);
    EXPECT_EQ (olderPresses, 0);
    EXPECT_TRUE (f.p().isRecordingActive()) << "the holder's lamp query answers";
    // The press went to the handler and not to the recorder, so the lamp can be lit while nothing
    // is being recorded.
    EXPECT_FALSE (f.p().getRecorder().isRecording());

    f.p().setRecEditHandlers (&newer, {}, {});
    f.p().toggleRecord();
    EXPECT_EQ (olderPresses, 1) << "the older owner presses again once the newer one went";
    EXPECT_FALSE (f.p().isRecordingActive());

    f.p().setRecEditHandlers (&older, {}, {});
    EXPECT_FALSE (f.p().hasRecEditHandlers());
    f.p().toggleRecord();
    EXPECT_EQ (olderPresses + newerPresses, 2) << "the handlers are gone with their owners";
    // With no handlers left, the same toggle starts the processor's own recorder, and the press
    // counts stay at 2.
    EXPECT_TRUE (f.p().getRecorder().isRecording());
}
