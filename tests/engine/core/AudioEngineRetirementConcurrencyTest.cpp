/*
 * Holds a render open on a second thread while the test thread retires objects that render may
 * still use, then checks that collection waits for it. A slow fake instrument keeps the block
 * inside its render call, so the overlap is certain rather than a matter of timing. Once the
 * render is let go and joined, the same collection frees what it had to leave before.
 */
#include "EngineTestSupport.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace tulo::test;

// Passed to collectRetired as the present time, so the grace period counts as over without a wait
// and only the render in flight can hold objects back.
juce::int64 later() { return tulo::util::highResolutionTicks() + 5000; }

/** An audio thread that renders one block, which a slow instrument keeps inside. */
struct RenderInFlight
{
    // The pad of this instrument must already be triggered: if the block never reaches the
    // instrument, the wait below does not end.
    RenderInFlight (EngineFixture& fixture, FakeHostedInstrument& slow) : instrument (slow)
    {
        // Set before the thread starts, or the render could pass through the instrument without
        // being held.
        instrument.holdRender = true;
        audio = std::thread ([&fixture]
                             {
                                 juce::AudioBuffer<float> block (2, EngineFixture::blockSize);
                                 block.clear();
                                 fixture.engine.renderPadBlock (block, EngineFixture::blockSize); });
        while (! instrument.insideRender.load())
            std::this_thread::yield();
    }

    void finish()
    {
        // The hold must go before the join, since the held render cannot return and the join would
        // wait for good.
        instrument.holdRender = false;
        audio.join();
    }

    // Destroying a std::thread that is still joinable ends the program, so a test that leaves
    // early is finished here.
    ~RenderInFlight()
    {
        if (audio.joinable())
            finish();
    }

    FakeHostedInstrument& instrument;
    std::thread audio;
};
} // namespace

TEST (AudioEngineRetirementConcurrency, BanksAndOverlayRecordsOutliveTheRenderInFlight)
{
    EngineFixture f;
    auto& slow = f.hostInstrument (31);
    f.engine.triggerPad (31, 1.0f);
    f.render (128);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tulo-engine-inflight-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    juce::AudioBuffer<float> wav (1, 1000);
    wav.clear();
    writeWav (folder.getChildFile ("a.wav"), wav, engineTestRate);
    bool installed = false;
    f.engine.auditionSampleOnPad (2, folder.getChildFile ("a.wav"), 1, [&] (bool ok)
                                  { installed = ok; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return installed; },
                            5000));

    RenderInFlight render (f, slow);
    f.pads.rebuildBanks ({ 0 });
    f.engine.stopAudition();
    f.engine.collectRetired (later());
    EXPECT_EQ (f.engine.numRetiredBanks(), 1) << "the render that began before the swap may read it";

    render.finish();
    EXPECT_EQ (f.engine.collectRetired (later()), 3) << "the bank, the overlay record and its buffer";
    EXPECT_EQ (f.engine.numRetiredBanks(), 0);
    folder.deleteRecursively();
}

TEST (AudioEngineRetirementConcurrency, AnInstrumentRemovedDuringItsRenderIsNeitherRenderedHereNorFreedEarly)
{
    EngineFixture f;
    auto& slow = f.hostInstrument (5);
    f.engine.triggerPad (5, 1.0f);
    f.render (128);
    // Counted before the removal, so the checks compare with this test's own start and not with an
    // absolute number.
    const auto alive = FakeHostedInstrument::alive().load();
    const auto rendersHere = slow.messageThreadRenders.load(); // this test renders on the message thread too

    RenderInFlight render (f, slow);
    f.engine.instrumentHost().removeInstrument (5);
    EXPECT_EQ (slow.messageThreadRenders.load(), rendersHere) << "the audio thread is still inside the plug-in";
    f.engine.collectRetired (later());
    EXPECT_EQ (FakeHostedInstrument::alive().load(), alive);

    render.finish();
    f.engine.collectRetired (later());
    EXPECT_EQ (FakeHostedInstrument::alive().load(), alive - 1) << "destroyed here, after the render";
}
