/*
 * Tests the path from a resample request to a pad that plays its own render. startResample() asks
 * a request function for a render, the answer comes back through a completion, and the service
 * commits it as an undoable step, then tells the editor, the status callback and the pad callback.
 * Some tests feed a result straight in or hold the completion back to control the moment it
 * arrives. Others use the real engine and compare what the pad sounds like before and after by
 * pitch and level. The fixture collects the reports so that silence can be checked too.
 */
#include "edit/ResampleService.h"
#include "ResampleTestSupport.h"
#include "edit/ChainTrees.h"
#include "edit/SamplePoint.h"
#include "effects/ChainTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
// Gives the service the history to record into and notes which pads it reported. It keeps a
// reference, so the history has to outlive it.
struct RecordingEditor : IResampleEditor
{
    explicit RecordingEditor (EditHistory& h) : history (h) {}
    EditHistory& getEditHistory() override { return history; }
    void padResampled (int pad) override { resampled.push_back (pad); }

    EditHistory& history;
    std::vector<int> resampled;
};

/** The service over the fixture's engine, recording into its history. */
struct ServiceFixture : PadEditFixture
{
    // The base class is built first, so the engine and history are ready here, and the member
    // lists that the callbacks fill have been initialised before this body runs.
    ServiceFixture()
    {
        service->setSampleCommitter (&engine);
        service->setResampleEditor (&host);
        service->setOnStatus ([this] (const juce::String& text)
                              { statuses.add (text); });
        service->setOnPadResampled ([this] (int pad)
                                    { resampledPads.push_back (pad); });
    }

    /** The request goes to the engine's offline pad render. */
    void useEngine() { service->setRequestResample (ResampleService::engineRequest (engine)); }

    /** Requests are held here for the test to answer. */
    void holdRequests()
    {
        // Moving the completion into the list leaves the request open until the test calls it,
        // which lets a test act while a render is pending.
        service->setRequestResample ([this] (int pad, ResampleService::Completion done)
                                     {
                                         requestedPads.push_back (pad);
                                         completions.push_back (std::move (done)); });
    }

    /** Resamples through the engine and waits for the result. */
    bool resample (int pad)
    {
        // A success brings two reports, a status text and a pad callback, so the wait goes on
        // until the total has grown by two. A failure brings just the status text; the wait then
        // runs out and the result is false. Counting from the current total allows several
        // resamples in one test.
        const auto before = resampledPads.size() + (size_t) statuses.size();
        service->startResample (pad);
        return pumpUntil ([&]
                          { return resampledPads.size() + (size_t) statuses.size() > before + 1; },
                          10000);
    }

    // Goes to the committer directly, without a request or status text, and returns its result
    // code for the test to compare.
    int commit (int pad, const juce::AudioBuffer<float>& buffer, double rate = padEditRate)
    {
        return service->getCommitter().commit (pad, buffer, rate, history, {});
    }

    // A result as a successful render would deliver it. A length of 0 gives one that claims
    // success but holds no samples.
    static ResampleService::RenderedSample okRender (int length = 400)
    {
        ResampleService::RenderedSample result;
        result.buffer = toneRender (length);
        result.sourceRate = padEditRate;
        result.ok = true;
        return result;
    }

    // The host is declared before the service that is given its address, so it is still there when
    // the service is destroyed.
    RecordingEditor host { history };
    std::unique_ptr<ResampleService> service = std::make_unique<ResampleService> (pads);
    juce::StringArray statuses;
    std::vector<int> resampledPads;
    std::vector<int> requestedPads;
    std::vector<ResampleService::Completion> completions;
};
} // namespace

TEST (ResampleService, StatusTextsTellHowARenderEnded)
{
    struct Case
    {
        const char* name;
        bool ok;
        int length;
        const char* error;
        bool committer;
        const char* expected;
    };
    // An error text is added after a colon only if there is one. "ok but empty" shows that the
    // flag alone is not enough, and "commit refused" that a good render still fails without a
    // committer. Pads are named in banks of eight: pad 10 is 8 + 2, the third pad of bank B.
    const Case cases[] = {
        { "engine message", false, 0, "Pad has no sample", true, "Resample failed: Pad has no sample" },
        { "no message", false, 0, "", true, "Resample failed" },
        { "ok but empty", true, 0, "", true, "Resample failed" },
        { "commit refused", true, 400, "", false, "Resample failed" },
        { "done", true, 400, "", true, "Resampled Pad B3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ServiceFixture f;
        f.loadTone (10);
        f.service->setSampleCommitter (c.committer ? &f.engine : nullptr);
        auto result = ServiceFixture::okRender (c.length);
        result.ok = c.ok;
        result.error = c.error;
        // Handing the result in directly skips the request, so each case controls exactly what the
        // render returned.
        f.service->onResampleDone (10, std::move (result));

        EXPECT_EQ (f.statuses, juce::StringArray (c.expected));
        const auto done = juce::String (c.expected).startsWith ("Resampled");
        EXPECT_EQ (f.host.resampled, done ? std::vector<int> { 10 } : std::vector<int> {});
        EXPECT_EQ (f.resampledPads, done ? std::vector<int> { 10 } : std::vector<int> {});
        // A failed resample must leave no undo step, and a successful one must.
        EXPECT_EQ (f.history.getUndoManager().canUndo(), done);
    }

    ServiceFixture noHost;
    noHost.loadTone (10);
    const auto key = noHost.pad (10).getSampleId();
    // The history is reached through the editor. Without one a valid render is dropped before the
    // pad changes, as its unchanged key shows.
    noHost.service->setResampleEditor (nullptr);
    noHost.service->onResampleDone (10, ServiceFixture::okRender());
    EXPECT_TRUE (noHost.statuses.isEmpty()) << "without an editor nothing is recorded or said";
    EXPECT_EQ (noHost.pad (10).getSampleId(), key);
}

TEST (ResampleService, PadsThatCannotBeResampledAreLeftWithoutAWord)
{
    ServiceFixture f;
    f.holdRequests();
    f.loadTone (2);
    f.pad (2).setLoading (true);
    f.loadTone (3);

    // In order: below the range, above it, a pad without a sample, and a pad that has one but is
    // still loading.
    for (const auto pad : { -1, 32, 1, 2 })
        f.service->startResample (pad);
    EXPECT_TRUE (f.requestedPads.empty()) << "out of range, empty and loading pads ask for nothing";

    // The first request is still unanswered when the second is made, since holdRequests() does not
    // complete them; a pending render does not block another.
    f.service->startResample (3);
    f.service->startResample (3);
    EXPECT_EQ (f.requestedPads, (std::vector<int> { 3, 3 })) << "each start is a render of its own";
    EXPECT_TRUE (f.statuses.isEmpty());

    // With no request function set, a start on a loaded pad does nothing and says nothing.
    ServiceFixture unwired;
    unwired.loadTone (3);
    unwired.service->startResample (3);
    EXPECT_TRUE (unwired.statuses.isEmpty());
}

TEST (ResampleService, AResultArrivingAfterTheServiceWentIsDropped)
{
    ServiceFixture f;
    f.holdRequests();
    f.loadTone (4);
    const auto key = f.pad (4).getSampleId();
    f.service->startResample (4);
    ASSERT_EQ (f.completions.size(), 1u);

    f.service.reset();
    // The completion outlives the service and has to notice that it is gone. The render itself is
    // valid, so the unchanged pad, cache and history show that the result was dropped for that
    // reason alone.
    f.completions[0](4, ServiceFixture::okRender());

    EXPECT_EQ (f.pad (4).getSampleId(), key);
    EXPECT_FALSE (f.engine.getSampleCache().contains (key + "#rs"));
    EXPECT_FALSE (f.history.getUndoManager().canUndo());
    EXPECT_TRUE (f.host.resampled.empty());
}

TEST (ResampleService, AnEndPointFromTheProviderTrimsTheResampledPad)
{
    ServiceFixture f;
    f.loadTone (0);
    int asked = 0;
    f.service->setEndPointProvider ([&] (int, double rate)
                                    {
                                        ++asked;
                                        EXPECT_EQ (rate, padEditRate);
                                        // Answers 500 for the first commit and 1000 for the
                                        // second, so one provider covers a trimmed end and an end
                                        // at full length.
                                        return asked == 1 ? 500 : 1000; });

    ASSERT_EQ (f.commit (0, toneRender (1000)), PadResampleCommitter::committed);
    // Sample 500 of 1000 gives the end point 0.5. The expected faders come from the same helper
    // for that point, so the faders and the end point must agree.
    const auto [coarse, fine] = samplePoint::endToCoarseFine (500, 1000);
    EXPECT_EQ (f.pad (0).getLiveSnapshot().endPoint.get(), 0.5f);
    EXPECT_EQ (f.pad (0).getLiveSnapshot().coarseEndFader.get(), coarse);
    EXPECT_EQ (f.pad (0).getLiveSnapshot().fineEndFader.get(), fine);

    // The second commit also has to clear the trim left by the first: 1000 of 1000 gives 1.0 and
    // the coarse fader returns to 127.
    ASSERT_EQ (f.commit (0, toneRender (1000)), PadResampleCommitter::committed);
    EXPECT_EQ (f.pad (0).getLiveSnapshot().endPoint.get(), 1.0f) << "a point at the end keeps the full length";
    EXPECT_EQ (f.pad (0).getLiveSnapshot().coarseEndFader.get(), 127);
}

//==============================================================================
TEST (ResampleService, ThePadPlaysItsRenderThroughTheEngine)
{
    ServiceFixture f;
    f.useEngine();
    ChainTrees chains { f.project, &f.pads, &f.engine };
    // The service needs both directions: the provider shows it the pad's chain, and the change
    // callback writes back the chain without the baked slots.
    f.service->setChainTreeProvider ([&] (int pad)
                                     { return chains.chainTree (ChainTrees::padKind, pad); });
    f.service->setOnChainChanged ([&] (int pad, const juce::ValueTree& chain)
                                  { chains.replaceChainTree (ChainTrees::padKind, pad, chain); });

    f.loadTone (0, 220.0, 0.25f, 0.5);
    // Twelve semitones double the 220 Hz tone to 440 Hz. Together with the gain slot this gives
    // one change in pitch and one in level that the render has to carry.
    f.pad (0).setPitch (12.0f);
    juce::ValueTree chain { ids::effectChain };
    chain.appendChild (makeSlot (EffectType::gain, 41, 0, { { "gain", 6.0f } }), nullptr);
    chains.replaceChainTree (ChainTrees::padKind, 0, chain);
    const auto key = f.pad (0).getSampleId();

    // Measured before the resample, as the reference for both later renders.
    const auto heard = hitAndRender (f, 0);
    const auto heardPitch = dominantFrequency (heard.getReadPointer (0), heard.getNumSamples(), padEditRate);
    ASSERT_NEAR (heardPitch, 440.0, 10.0) << "an octave up";

    ASSERT_TRUE (f.resample (0));
    ASSERT_EQ (f.statuses, juce::StringArray ("Resampled Pad A1"));
    EXPECT_EQ (f.pad (0).getSampleId(), key + "#rs");
    EXPECT_EQ (f.pad (0).getLiveSnapshot().pitch.get(), 0.0f);
    EXPECT_EQ (chains.chainTree (ChainTrees::padKind, 0).getNumChildren(), 0) << "the baked gain left the chain";
    EXPECT_EQ (f.engine.getSampleCache().sourceRateFor (key + "#rs"), padEditRate);

    const auto replayed = hitAndRender (f, 0);
    EXPECT_NEAR (dominantFrequency (replayed.getReadPointer (0), replayed.getNumSamples(), padEditRate), heardPitch, 5.0)
        << "the render carries the pitch";
    // The slot adds 6 dB. If it stayed in the chain after being baked in, the pad would be about 6
    // dB louder, and if it were missing from the render about 6 dB quieter; both fall outside the
    // 1 dB allowed.
    EXPECT_NEAR (toDecibels (rms (replayed, 0)), toDecibels (rms (heard, 0)), 1.0) << "and the effect, once";

    // Undo has to bring the sample and the chain back together. With just one of them restored,
    // the level would again be off by the gain.
    ASSERT_TRUE (f.history.undo());
    EXPECT_EQ (f.pad (0).getSampleId(), key);
    EXPECT_EQ (chains.chainTree (ChainTrees::padKind, 0).getNumChildren(), 1);
    const auto restored = hitAndRender (f, 0);
    EXPECT_NEAR (toDecibels (rms (restored, 0)), toDecibels (rms (heard, 0)), 1.0);
}

TEST (ResampleService, CopiedPadsKeepTheirOwnRenders)
{
    ServiceFixture f;
    f.useEngine();
    f.loadTone (0, 220.0, 0.25f, 0.5);
    // The copy shares the original's sample key, so both renders would ask for the same "#rs"
    // name. Pad 1 is pitched up an octave to make the two renders audibly different: with a shared
    // key, one pad would play the other's sound.
    ASSERT_TRUE (f.pads.copyPad (0, 1));
    f.pad (1).setPitch (12.0f);
    const auto key = f.pad (0).getSampleId();
    ASSERT_EQ (f.pad (1).getSampleId(), key);

    ASSERT_TRUE (f.resample (0));
    ASSERT_TRUE (f.resample (1));
    EXPECT_EQ (f.pad (0).getSampleId(), key + "#rs");
    EXPECT_EQ (f.pad (1).getSampleId(), key + "#rs2") << "the copy's render takes a key of its own";

    EXPECT_NEAR (heardFrequency (f, 0), 220.0, 6.0);
    EXPECT_NEAR (heardFrequency (f, 1), 440.0, 10.0);
}

TEST (ResampleService, AResampleAfterUndoLeavesTheEarlierRenderToThePadsThatPlayIt)
{
    ServiceFixture f;
    f.useEngine();
    f.loadTone (0, 220.0, 0.25f, 0.5);
    const auto key = f.pad (0).getSampleId();

    ASSERT_TRUE (f.resample (0));
    // Pad 2 now plays the first render. The undo that follows takes pad 0 back to its old sample
    // but leaves the copy alone, so "#rs" is still in use although pad 0 no longer refers to it.
    ASSERT_TRUE (f.pads.copyPad (0, 2));
    ASSERT_EQ (f.pad (2).getSampleId(), key + "#rs");
    ASSERT_TRUE (f.history.undo());
    ASSERT_EQ (f.pad (0).getSampleId(), key);

    f.pad (0).setPitch (12.0f);
    ASSERT_TRUE (f.resample (0));
    // Built from the old key, the name would be "#rs" again. It moves on to "#rs2" because writing
    // to the first one would change what pad 2 plays: 440 Hz instead of 220 Hz.
    EXPECT_EQ (f.pad (0).getSampleId(), key + "#rs2");

    EXPECT_NEAR (heardFrequency (f, 2), 220.0, 6.0) << "the copy still plays the first render";
    EXPECT_NEAR (heardFrequency (f, 0), 440.0, 10.0);
}
