/*
 * Starts pad loads on an AudioEngine, pumps until their completions arrive and checks what the pad
 * shows before, during and after. A load puts its source id on the pad at once and marks it as
 * loading; the outcome comes later through the callback, and a failed load puts the previous
 * contents back. Completions hands out one callback per request and keeps the results in request
 * order, so tests can tell which request reported. Further tests cover requests that overtake each
 * other, pads cleared during a load, and an engine destroyed with work outstanding.
 */
#include "EngineTestSupport.h"
#include "sampleproc/MediaFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tulo;
using namespace tulo::test;

namespace
{
// Keeps every notification in order of arrival. It has to be removed from the engine before it
// goes out of scope.
struct HeardIds : SampleAssignmentListener
{
    void sampleAssigned (int pad, const juce::String& sampleId) override { heard.push_back ({ pad, sampleId }); }
    std::vector<std::pair<int, juce::String>> heard;
};

/** Collects what the completions of one or more loads report, in order. */
struct Completions
{
    // Reserves a slot for one load. The callback holds the index and not a reference, because a
    // later next() may move the vector's storage; it also holds this, so the object must stay in
    // place until its loads have reported.
    std::function<void (LoadResult)> next()
    {
        const auto index = static_cast<int> (slots.size());
        slots.emplace_back();
        return [this, index] (LoadResult result)
        {
            // Counts every call, so a load that reported twice would show up here even though its
            // slot keeps only the last result.
            ++calls;
            slots[(size_t) index] = result;
        };
    }

    // Satisfied by count or more calls; a test that wants exactly that many pumps a little longer
    // and checks calls again.
    bool waitFor (int count, int timeoutMs = 10000)
    {
        return pumpUntil ([&]
                          { return calls >= count; },
                          timeoutMs);
    }

    // An empty slot means the load has not reported, which is different from a result with ok
    // false.
    std::vector<std::optional<LoadResult>> slots;
    int calls = 0;
};

// Goes by way of a temporary file, since the helper writes to a file; the bytes are in memory
// before the folder goes out of scope.
juce::MemoryBlock wavBytes (double seconds, double rate = engineTestRate)
{
    MediaFolder folder;
    const auto file = folder.file ("tone.wav");
    writeAudioFile (file, makeSineBuffer (1, static_cast<int> (rate * seconds), rate, 500.0, 0.5f), rate);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// Triggers the pad at full velocity and measures the first 2048 rendered samples of channel 0,
// which shows that the loaded audio really reaches the output.
float playedLevel (EngineFixture& f, int pad)
{
    f.engine.triggerPad (pad, 1.0f);
    const auto out = f.render (2048);
    return rms (out, 0);
}
} // namespace

TEST (AudioEngineAsyncLoad, RefusalsArriveAfterTheCallWithTheirTexts)
{
    EngineFixture f;
    MediaFolder media;
    const auto missing = media.file ("missing.wav");
    const auto good = media.file ("good.wav");
    writeAudioFile (good, toneBuffer (440.0, 0.2), engineTestRate);
    // A ValueTree is a handle to shared data, so appending the child here changes pad 5 itself;
    // the child marks the pad as hosting an instrument.
    auto instrumentPad = f.pad (5).getTree();
    instrumentPad.appendChild (juce::ValueTree (ids::padInstrument), nullptr);

    struct Case
    {
        // The pad inspected afterwards; each start function repeats the number in its own call.
        int pad;
        std::function<void (AudioEngine&, std::function<void (LoadResult)>)> start;
        juce::String expected;
    };
    // 32 and -1 lie just outside the valid range 0 to 31. The web addresses have no server behind
    // them, yet the expected texts are about the pad, so the pad is checked ahead of any fetch
    // result.
    const std::vector<Case> cases {
        { 32, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (32, good, done); },
          "Invalid pad index: 32" },
        { -1, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (-1, good, done); },
          "Invalid pad index: -1" },
        { 32, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (32, juce::URL ("http://127.0.0.1/a.wav"), done); },
          "Invalid pad index: 32" },
        { 2, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (2, missing, done); },
          "File does not exist: missing.wav" },
        { 2, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (2, juce::URL (missing), done); },
          "File does not exist: missing.wav" },
        { 5, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (5, good, done); },
          "Pad hosts an instrument - clear it first" },
        { 5, [&] (AudioEngine& e, auto done)
          { e.assignSampleToPadAsync (5, juce::URL ("https://127.0.0.1/a.wav"), done); },
          "Pad hosts an instrument - clear it first" },
    };

    for (const auto& c : cases)
    {
        Completions done;
        c.start (f.engine, done.next());
        // Even a refusal known at once is delivered later, so a caller can finish its own
        // bookkeeping after the call without the completion cutting in.
        EXPECT_EQ (done.calls, 0) << c.expected << ": never before the call returns";
        ASSERT_TRUE (done.waitFor (1)) << c.expected;
        ASSERT_TRUE (done.slots[0].has_value());
        EXPECT_FALSE (done.slots[0]->ok);
        EXPECT_EQ (done.slots[0]->message, c.expected);
        // The out-of-range cases have no pad to look at.
        if (c.pad >= 0 && c.pad < 32)
        {
            EXPECT_TRUE (f.pad (c.pad).getSampleId().isEmpty()) << c.expected;
            EXPECT_FALSE (isLoading (f, c.pad));
        }
    }
}

TEST (AudioEngineAsyncLoad, AFileLoadsInTheBackgroundAndThePadShowsItMeanwhile)
{
    EngineFixture f;
    MediaFolder media;
    const auto file = media.file ("hit.wav");
    // Half a second of stereo at 44100; the cache check below expects the render rate in place of
    // the file's own.
    ASSERT_TRUE (writeAudioFile (file, makeSineBuffer (2, 22050, 44100.0, 300.0, 0.5f), 44100.0));
    HeardIds listener;
    f.engine.addSampleAssignmentListener (&listener);

    for (const auto viaUrl : { false, true })
    {
        SCOPED_TRACE (viaUrl ? "file: URL" : "file");
        // Each pass has its own pad, so the second does not start from what the first one loaded.
        const int pad = viaUrl ? 7 : 6;
        Completions done;
        // Cleared so that the first entry heard belongs to this pass.
        listener.heard.clear();
        if (viaUrl)
            f.engine.assignSampleToPadAsync (pad, juce::URL (file), done.next());
        else
            f.engine.assignSampleToPadAsync (pad, file, done.next());

        const auto path = file.getFullPathName();
        // A file: URL is stored as the plain path, so both ways of naming the file give the same
        // id and the same cache key.
        EXPECT_EQ (f.pad (pad).getSampleId(), path) << "mid-load the id is the source";
        EXPECT_TRUE (isLoading (f, pad));
        EXPECT_EQ (done.calls, 0);
        ASSERT_TRUE (pumpUntil ([&]
                                { return ! listener.heard.empty(); }));
        EXPECT_EQ (listener.heard.front(), std::make_pair (pad, path)) << "listeners are told at the start";

        ASSERT_TRUE (done.waitFor (1));
        ASSERT_TRUE (done.slots[0]->ok) << done.slots[0]->message;
        EXPECT_TRUE (done.slots[0]->message.isEmpty());
        EXPECT_FALSE (isLoading (f, pad));
        EXPECT_EQ (f.engine.getSampleCache().sourceRateFor (path), engineTestRate) << "processed to the render rate";
        EXPECT_GT (playedLevel (f, pad), 0.05f);
    }
    // The listener was declared after the fixture and is destroyed first, so the engine must let
    // go of it here.
    f.engine.removeSampleAssignmentListener (&listener);
}

TEST (AudioEngineAsyncLoad, AServedWavIsFetchedAndKeyedByItsUrl)
{
    EngineFixture f;
    LoopbackHttpServer server;
    server.serve ("/kits/snare%20one.wav", { 200, wavBytes (0.3), 0 });
    // The id must equal this text exactly: the %20 stays escaped on the pad and in the cache.
    const auto text = server.urlFor ("/kits/snare%20one.wav");

    Completions done;
    f.engine.assignSampleToPadAsync (4, juce::URL (text), done.next());
    EXPECT_EQ (f.pad (4).getSampleId(), text);
    EXPECT_TRUE (isLoading (f, 4));

    ASSERT_TRUE (done.waitFor (1));
    ASSERT_TRUE (done.slots[0]->ok) << done.slots[0]->message;
    EXPECT_EQ (f.pad (4).getSampleId(), text);
    EXPECT_FALSE (isLoading (f, 4));
    ASSERT_NE (f.engine.getSampleCache().find (text), nullptr);
    // Two samples of slack either way cover rounding of the length.
    EXPECT_NEAR (f.engine.getSampleCache().find (text)->getNumSamples(), 0.3 * engineTestRate, 2.0);
    EXPECT_GT (playedLevel (f, 4), 0.05f);
}

TEST (AudioEngineAsyncLoad, FailedFetchesReportTheirTextAndLeaveThePadAsItWas)
{
    EngineFixture f;
    LoopbackHttpServer server;
    server.serve ("/empty.wav", { 200, {}, 0 });
    // The transfer succeeds but five bytes of text are not audio, so this case fails at decoding;
    // its message names only the file, where the others carry the whole address.
    server.serve ("/text.wav", { 200, juce::MemoryBlock ("hello", 5), 0 });
    // The pad starts with a working sample, so the test can see that each failure brings it back.
    f.load (3, toneBuffer (440.0, 0.2));
    const auto before = f.pad (3).getSampleId();

    // Nothing listens on this port, so the connection itself fails, unlike the missing path below,
    // where the server does answer.
    const auto refused = "http://127.0.0.1:" + juce::String (LoopbackHttpServer::closedPort()) + "/a.wav";
    const auto missing = server.urlFor ("/nothing.wav");
    const auto empty = server.urlFor ("/empty.wav");
    const auto text = server.urlFor ("/text.wav");
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { refused, "Could not open URL: " + refused },
        { missing, "Could not open URL: " + missing },
        { "ftp://127.0.0.1/a.wav", "Could not open URL: ftp://127.0.0.1/a.wav" },
        { empty, "Empty URL stream: " + empty },
        { text, "Could not read audio from URL stream: text.wav (Format not recognised.)" },
    };

    // All cases use the same pad, so each one also depends on the one before having restored it.
    for (const auto& [url, expected] : cases)
    {
        Completions done;
        f.engine.assignSampleToPadAsync (3, juce::URL (url), done.next());
        // Even the ftp address appears on the pad first; its failure comes later like the rest.
        EXPECT_EQ (f.pad (3).getSampleId(), url);
        ASSERT_TRUE (done.waitFor (1, 30000)) << url;
        EXPECT_FALSE (done.slots[0]->ok);
        EXPECT_EQ (done.slots[0]->message, expected);
        EXPECT_EQ (f.pad (3).getSampleId(), before) << url;
        EXPECT_FALSE (isLoading (f, 3));
    }
}

TEST (AudioEngineAsyncLoad, AStreamOfExactly256MiBIsRefused)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a size limit, not a memory question: the 256 MiB transfer takes minutes under the sanitizers";
#endif
    EngineFixture f;
    LoopbackHttpServer server;
    // 268435456 is 256 * 1024 * 1024, so a stream of exactly the limit is already refused,
    // although the message says more than 256 MB.
    server.serve ("/huge.wav", { 200, {}, 268435456 });
    f.load (3, toneBuffer (440.0, 0.2));
    const auto before = f.pad (3).getSampleId();
    const auto huge = server.urlFor ("/huge.wav");

    Completions done;
    f.engine.assignSampleToPadAsync (3, juce::URL (huge), done.next());
    // Two minutes in place of the usual ten seconds, because of the size of the transfer.
    ASSERT_TRUE (done.waitFor (1, 120000));
    EXPECT_FALSE (done.slots[0]->ok);
    EXPECT_EQ (done.slots[0]->message, "File too large (>256 MB): " + huge);
    EXPECT_EQ (f.pad (3).getSampleId(), before);
    EXPECT_FALSE (isLoading (f, 3));
}

TEST (AudioEngineAsyncLoad, ACorruptFileLeavesANamedPadWithItsCuePoints)
{
    EngineFixture f;
    MediaFolder media;
    const auto corrupt = media.file ("corrupt.wav");
    corrupt.replaceWithText ("RIFF and nothing else");
    f.load (9, toneBuffer (440.0, 0.2));
    auto& pad = f.pad (9);
    const auto id = pad.getSampleId();
    pad.setPadName ("Kick A");
    pad.setPadKey ("F#m");
    pad.setPadBpm (93.0);
    auto padTree = pad.getTree();
    // Written straight into the pad's tree, without undo; it must come back after the failure
    // together with the name, key, tempo and cue points.
    padTree.setProperty (ids::padContentHash, "abc123", nullptr);
    const std::vector<PadCuePoint> cues { { 0, 0.25f }, { 3, 0.5f } };
    pad.setCuePoints (cues);

    Completions done;
    f.engine.assignSampleToPadAsync (9, corrupt, done.next());
    // The old name disappears as soon as the load starts, so the previous details have to be kept
    // elsewhere until the outcome is known.
    EXPECT_TRUE (pad.getPadName().isEmpty()) << "the load takes the pad over";
    ASSERT_TRUE (done.waitFor (1));
    EXPECT_FALSE (done.slots[0]->ok);
    // The decoder's wording is left open; only the presence of a message matters.
    EXPECT_FALSE (done.slots[0]->message.isEmpty());

    EXPECT_EQ (pad.getSampleId(), id);
    EXPECT_EQ (pad.getPadName(), "Kick A");
    EXPECT_EQ (pad.getPadKey(), "F#m");
    EXPECT_EQ (static_cast<double> (pad.getTree().getProperty (ids::padBpm)), 93.0);
    EXPECT_EQ (pad.getTree().getProperty (ids::padContentHash).toString(), "abc123");
    EXPECT_EQ (pad.getCuePoints(), cues);
    EXPECT_FALSE (isLoading (f, 9));
}

TEST (AudioEngineAsyncLoad, OnlyThePadsNewestRequestChangesIt)
{
    EngineFixture f;
    MediaFolder media;
    const auto first = media.file ("first.wav");
    const auto second = media.file ("second.wav");
    const auto corrupt = media.file ("corrupt.wav");
    ASSERT_TRUE (writeAudioFile (first, toneBuffer (300.0, 0.2), engineTestRate));
    ASSERT_TRUE (writeAudioFile (second, toneBuffer (600.0, 0.2), engineTestRate));
    corrupt.replaceWithText ("not a sound");

    {
        SCOPED_TRACE ("two good loads: the second wins, the first stays silent");
        Completions done;
        f.engine.assignSampleToPadAsync (1, first, done.next());
        f.engine.assignSampleToPadAsync (1, second, done.next());
        ASSERT_TRUE (done.waitFor (1));
        // The second load has reported by now; the extra 200 ms would let a late call from the
        // first one show itself.
        pumpFor (200);
        EXPECT_EQ (done.calls, 1);
        // A good load overtaken by a newer request never calls back, so a caller cannot count on
        // one completion for each request.
        EXPECT_FALSE (done.slots[0].has_value());
        ASSERT_TRUE (done.slots[1].has_value() && done.slots[1]->ok);
        EXPECT_EQ (f.pad (1).getSampleId(), second.getFullPathName());
        EXPECT_FALSE (isLoading (f, 1));
    }
    {
        SCOPED_TRACE ("an overtaken failure is reported but changes nothing");
        Completions done;
        f.engine.assignSampleToPadAsync (2, corrupt, done.next());
        f.engine.assignSampleToPadAsync (2, second, done.next());
        // Waits for two, because a failure is reported even when a newer request has taken the
        // pad.
        ASSERT_TRUE (done.waitFor (2));
        EXPECT_FALSE (done.slots[0]->ok);
        EXPECT_TRUE (done.slots[1]->ok);
        EXPECT_EQ (f.pad (2).getSampleId(), second.getFullPathName());
        EXPECT_FALSE (isLoading (f, 2));
    }
    {
        SCOPED_TRACE ("a clear mid-load: the load still ends, and says the pad went");
        Completions done;
        f.engine.assignSampleToPadAsync (3, first, done.next());
        // The clear takes effect at once; the load underway may no longer fill the pad but still
        // owes its caller an answer.
        f.engine.clearPadSample (3);
        EXPECT_TRUE (f.pad (3).getSampleId().isEmpty());
        EXPECT_FALSE (isLoading (f, 3));
        ASSERT_TRUE (done.waitFor (1));
        pumpFor (200);
        EXPECT_EQ (done.calls, 1);
        ASSERT_TRUE (done.slots[0].has_value());
        EXPECT_FALSE (done.slots[0]->ok);
        EXPECT_EQ (done.slots[0]->message, "The pad was cleared before first.wav loaded");
        EXPECT_TRUE (f.pad (3).getSampleId().isEmpty());
        EXPECT_FALSE (isLoading (f, 3));
    }
    {
        SCOPED_TRACE ("a clear, then a newer load: both loads end, the newer one wins");
        Completions done;
        f.engine.assignSampleToPadAsync (4, first, done.next());
        f.engine.clearPadSample (4);
        f.engine.assignSampleToPadAsync (4, second, done.next());
        ASSERT_TRUE (done.waitFor (2));
        // Slots follow the order of the requests, whichever finishes first. The clear makes the
        // first load report a failure, where a load that is merely overtaken stays silent.
        EXPECT_FALSE (done.slots[0]->ok);
        EXPECT_TRUE (done.slots[1]->ok);
        EXPECT_EQ (f.pad (4).getSampleId(), second.getFullPathName());
        EXPECT_FALSE (isLoading (f, 4));
    }
}

TEST (AudioEngineAsyncLoad, NothingHappensOnceTheEngineIsGone)
{
    MediaFolder media;
    const auto file = media.file ("late.wav");
    ASSERT_TRUE (writeAudioFile (file, toneBuffer (300.0, 1.0), engineTestRate));

    // The tree, the pads and the counter are declared outside the inner scope, so they outlive the
    // engine and a late callback would still have a counter to raise.
    juce::ValueTree project { ids::projectState };
    PadManager pads { project };
    int calls = 0;
    {
        AudioEngine engine { pads };
        engine.prepare (engineTestRate, 128);
        engine.assignSampleToPadAsync (0, file, [&] (LoadResult)
                                       { ++calls; });
        // Pad 40 does not exist; its refusal is delivered later too, so it is still waiting when
        // the engine goes.
        engine.assignSampleToPadAsync (40, file, [&] (LoadResult)
                                       { ++calls; });
        // Puts a sample straight into the cache so that pad 1 has something to resample without
        // waiting for a load.
        engine.getSampleCache().store ("tone", std::make_unique<juce::AudioBuffer<float>> (toneBuffer (300.0, 1.0)), engineTestRate);
        pads.getPadParametersByIndex (1)->assignSampleId ("tone");
        engine.resamplePadWithDefaults (1, [&] (int, AudioEngine::ResampleRender)
                                        { ++calls; });
        // The fourth piece of work in a row with no pumping in between; the scope ends right after
        // it and destroys the engine before any callback has been delivered.
        engine.startFileSamplingFromFileAsync (file, [&] (bool, juce::String)
                                               { ++calls; });
    }
    // Gives leftover messages half a second to run; a single callback among them would raise calls
    // above 0.
    pumpFor (500);
    EXPECT_EQ (calls, 0);
}
