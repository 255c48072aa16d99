/*
 * Runs reverse, normalise, input gain and time stretch on pads and checks the sound, the cache
 * key, the pad's settings and the undo history that each leaves. A derived sound is cached under
 * its source's key plus one tag per edit, so the expected key also tells which edits were applied
 * and in what order. Most tests assign a tone to a pad, call the renderer, then compare the cached
 * buffer with one built here by the same steps. The returned int tells a rendered result from a
 * return to an earlier sound, a request with nothing to do and a refusal, and its meaning differs
 * between operations.
 */
#include "edit/PadDerivedRenderer.h"
#include "PadEditFixture.h"
#include "UndoRoundTrip.h"
#include "edit/PadEditCommand.h"
#include "engine/InputStageSwitches.h"
#include "sampleproc/stretch/TimeStretchEngine.h"
#include "state/SamplePointDecode.h"

#include <cmath>
#include <functional>

using namespace tulo;
using namespace tulo::test;

namespace
{
using Buffer = juce::AudioBuffer<float>;

/** A 330 Hz tone that dies away, the right side a little quieter than the left, so that a
    reversal, a stretch and a swapped channel all show. */
Buffer decayingTone (double seconds = 0.5, float level = 0.5f)
{
    const auto length = static_cast<int> (padEditRate * seconds);
    const auto sine = makeSine (330.0, padEditRate, length, 1.0f);
    Buffer buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        // After the default half second the envelope is down to e^-2, about 0.14 of its start. The
        // last tenth of the tone then has about a sixth of the level of the first, which the swell
        // check after a reversal relies on.
        const auto envelope = level * static_cast<float> (std::exp (-4.0 * i / padEditRate));
        buffer.setSample (0, i, sine[(size_t) i] * envelope);
        buffer.setSample (1, i, 0.8f * sine[(size_t) i] * envelope);
    }
    return buffer;
}

Buffer reversed (Buffer buffer)
{
    // The buffer comes in by value, so the caller's tone stays as it was and can still serve as
    // the reference.
    buffer.reverse (0, buffer.getNumSamples());
    return buffer;
}

Buffer firstHalf (const Buffer& buffer)
{
    // Integer halving drops the last sample of an odd length.
    Buffer half (buffer.getNumChannels(), buffer.getNumSamples() / 2);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        half.copyFrom (c, 0, buffer, c, 0, half.getNumSamples());
    return half;
}

float bufferPeak (const Buffer& buffer)
{
    float result = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        result = juce::jmax (result, peak (buffer, c));
    return result;
}

void expectSameAudio (const Buffer& actual, const Buffer& expected)
{
    // The sizes have to match before the loops run, since they index both buffers by the size of
    // the first. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
    float worst = 0.0f;
    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (actual.getSample (c, i) - expected.getSample (c, i)));
    // No tolerance: the expected buffer is built by the same steps in the same order, so even a
    // rounding difference means another path was taken. Comparing the worst difference gives one
    // failure per call, not one per sample.
    EXPECT_EQ (worst, 0.0f);
}

struct PadDerivedRendererTest : ::testing::Test, PadEditFixture
{
    PadDerivedRendererTest()
    {
        // The pads, engine and history come from the fixture base, which is built before the
        // renderer member. The engine serves both as committer and as voice cutter, and without
        // the cache and committer the operations refuse to run.
        renderer.setSampleCache (&cache());
        renderer.setCommitter (&engine);
        renderer.setEditHistory (&history);
        renderer.setVoiceCutter (&engine);
        renderer.onStatus = [this] (const juce::String& text)
        { statuses.add (text); };
    }

    SampleCache& cache() { return engine.getSampleCache(); }

    // Stores a copy, so the test keeps its own buffer to compare with.
    void put (const juce::String& key, const Buffer& buffer) { cache().store (key, std::make_unique<Buffer> (buffer), padEditRate); }

    /** Stores the buffer under the key and points the pad at it. */
    void assign (int index, const juce::String& key, const Buffer& buffer)
    {
        // The sound goes into the cache before the pad names it. Neither step is recorded in the
        // undo history, so the step counts below cover the renderer's work alone.
        put (key, buffer);
        pad (index).assignSampleId (key);
    }

    const Buffer& cached (const juce::String& key)
    {
        const auto* buffer = cache().find (key);
        // A fatal assertion cannot be used in a function that returns a value, so a missing key is
        // reported here and the empty static buffer keeps the returned reference valid.
        EXPECT_NE (buffer, nullptr) << key;
        static const Buffer none;
        return buffer != nullptr ? *buffer : none;
    }

    juce::String keyOf (int index) { return pad (index).getSampleId(); }

    Buffer gained (Buffer buffer, int gainDb, bool makeupOff = false)
    {
        // Takes the switches from the cache's own import processing, so that the expected sound
        // passes through the gain stage with the settings held there.
        PadDerivedRenderer::applyInputGainStage (buffer, gainDb, makeupOff, padEditRate, cache().getImportProcessing().getSwitches());
        return buffer;
    }

    static Buffer stretched (const Buffer& buffer, float percent)
    {
        // Leaves the algorithm at its default, while stretch() below asks for the clean one by
        // name. The exact comparisons hold only as long as both mean the same.
        TimeStretchEngine::Options options;
        options.percent = percent;
        auto result = timeStretch::render (buffer, padEditRate, options);
        EXPECT_TRUE (result.has_value());
        return result ? std::move (*result) : Buffer();
    }

    int stretch (int index, float percent, int algorithm = TimeStretchEngine::clean)
    {
        TimeStretchEngine::Options options;
        options.algorithm = algorithm;
        options.percent = percent;
        return renderer.timeStretchPad (index, options);
    }

    // One description per undoable step, so the list's size is the depth of the history.
    int undoSteps() { return history.getUndoManager().getUndoDescriptions().size(); }

    PadDerivedRenderer renderer { pads };
    juce::StringArray statuses;
};
} // namespace

TEST_F (PadDerivedRendererTest, EveryOperationRefusesPadsOutsideTheMachineAndPadsWithoutASample)
{
    // Pad 0 needs a sample so that the unwired renderer further down fails for its missing cache
    // and committer and not for an empty pad.
    assign (0, "s", decayingTone());
    const auto entries = cache().numEntries();

    struct Operation
    {
        const char* name;
        std::function<int (PadDerivedRenderer&, int)> run;
        int failed;
    };
    // The refusal code is 2 for reverse and stretch but 3 for normalise and gain, where 2 already
    // means that there is nothing to change. The gain and percent ask for a real change, so a
    // no-change answer cannot hide a missing check.
    const Operation operations[] = {
        { "reverse", [] (PadDerivedRenderer& r, int p)
          { return r.reversePad (p); },
          2 },
        { "normalise", [] (PadDerivedRenderer& r, int p)
          { return r.normalizePad (p); },
          3 },
        { "gain", [] (PadDerivedRenderer& r, int p)
          { return r.setInputGain (p, 12); },
          3 },
        { "stretch", [] (PadDerivedRenderer& r, int p)
          {
              TimeStretchEngine::Options options;
              options.percent = 200.0f;
              return r.timeStretchPad (p, options);
          },
          2 },
    };

    PadDerivedRenderer unwired { pads };
    for (const auto& operation : operations)
    {
        // 32 is the first index past the last pad.
        for (const auto index : { -1, 32, -100, 5 }) // pad 5 holds no sample
            EXPECT_EQ (operation.run (renderer, index), operation.failed) << operation.name << " on pad " << index;
        EXPECT_EQ (operation.run (unwired, 0), operation.failed) << operation.name << " without cache and committer";
    }

    EXPECT_EQ (keyOf (0), "s");
    EXPECT_TRUE (keyOf (5).isEmpty());
    // A refusal leaves no trace: no cache entry, no undo step and no status text.
    EXPECT_EQ (cache().numEntries(), entries);
    EXPECT_EQ (undoSteps(), 0);
    EXPECT_TRUE (statuses.isEmpty());
}

TEST_F (PadDerivedRendererTest, ReverseTurnsTheSoundAroundAndBackMirroringTheTruncation)
{
    const auto tone = decayingTone();
    const auto n = tone.getNumSamples();
    assign (3, "kick", tone);
    auto& p = pad (3);
    p.setPadName ("Kick");
    p.setCoarseStartFader (10);
    p.setFineStartFader (20);
    p.setCoarseEndFader (100);
    p.setFineEndFader (90);

    // 0 means the pad now plays the reversed sound, 1 that it is back on the forward one.
    ASSERT_EQ (renderer.reversePad (3), 0);
    EXPECT_EQ (keyOf (3), "kick#rev");
    EXPECT_EQ (p.getPadName(), "Kick");
    const auto& back = cached ("kick#rev");
    expectSameAudio (back, reversed (tone));
    // A tone that died away now swells: quiet at the start, loud at the end.
    EXPECT_LT (rms (back, 0, 0, n / 10), 0.2f * rms (back, 0, n - n / 10, n / 10));

    // Start and end swap places and each fader is taken from 127: the old end 100/90 becomes the
    // start 27/37, and the old start 10/20 becomes the end 117/107. The same reference is read
    // again after the second reversal, so it has to follow the pad.
    const auto& live = p.getLiveSnapshot();
    EXPECT_EQ (live.coarseStartFader.get(), 27);
    EXPECT_EQ (live.fineStartFader.get(), 37);
    EXPECT_EQ (live.coarseEndFader.get(), 117);
    EXPECT_EQ (live.fineEndFader.get(), 107);
    // The points are worked out anew from the mirrored faders as a share of the length, and so
    // agree with what those faders decode to.
    EXPECT_FLOAT_EQ (live.startPoint.get(), samplePoint::startFromCoarseFine (27, 37, n) / (float) n);
    EXPECT_FLOAT_EQ (live.endPoint.get(), samplePoint::endFromCoarseFine (117, 107, n) / (float) n);

    // Back to forward: the forward sound is still cached, so nothing is computed.
    const auto stored = cache().sequenceFor ("kick");
    ASSERT_EQ (renderer.reversePad (3), 1);
    EXPECT_EQ (keyOf (3), "kick");
    EXPECT_EQ (cache().sequenceFor ("kick"), stored);
    expectSameAudio (cached ("kick"), tone);
    EXPECT_EQ (live.coarseStartFader.get(), 10);
    EXPECT_EQ (live.fineStartFader.get(), 20);
    EXPECT_EQ (live.coarseEndFader.get(), 100);
    EXPECT_EQ (live.fineEndFader.get(), 90);
    EXPECT_EQ (statuses, juce::StringArray ({ "Reverse A4", "Reverse A4" }));

    // A reversed sound whose forward one is gone gets it computed back.
    assign (9, "snare#rev", tone);
    // The return value is 1 here too, although the forward sound had to be computed: it tells the
    // direction, not whether work was done.
    ASSERT_EQ (renderer.reversePad (9), 1);
    EXPECT_EQ (keyOf (9), "snare");
    expectSameAudio (cached ("snare"), reversed (tone));
}

TEST_F (PadDerivedRendererTest, ReverseLeavesAFullRangeTruncationAlone)
{
    assign (0, "s", decayingTone());
    auto& p = pad (0);
    p.setStartPoint (0.0f);
    p.setEndPoint (1.0f);
    const auto before = PadEditCommand::captureSnapshot (p);

    ASSERT_EQ (renderer.reversePad (0), 0);
    const auto after = PadEditCommand::captureSnapshot (p);
    // Mirroring maps the full range onto itself: 127 - 127 = 0 for the start and 127 - 0 = 127 for
    // the end.
    EXPECT_EQ (after.coarseStartFader, 0);
    EXPECT_EQ (after.fineStartFader, 0);
    EXPECT_EQ (after.coarseEndFader, 127);
    EXPECT_EQ (after.fineEndFader, 127);
    EXPECT_EQ (after.startPoint, before.startPoint);
    EXPECT_EQ (after.endPoint, before.endPoint);
}

TEST_F (PadDerivedRendererTest, NormaliseBringsThePeakToNinetyFivePercentOnce)
{
    assign (0, "s", decayingTone (0.5, 0.5f));
    ASSERT_EQ (renderer.normalizePad (0), 0);
    EXPECT_EQ (keyOf (0), "s#norm");
    const auto& louder = cached ("s#norm");
    EXPECT_NEAR (bufferPeak (louder), 0.95f, 1.0e-6f);
    EXPECT_NEAR (rms (louder, 1) / rms (louder, 0), 0.8f, 1.0e-4f); // one gain for both sides
    // A second call finds nothing to raise, so it adds no second tag and no status text.
    EXPECT_EQ (renderer.normalizePad (0), 2);
    EXPECT_EQ (keyOf (0), "s#norm");
    EXPECT_EQ (statuses, juce::StringArray ({ "Normalize A1" }));

    struct Case
    {
        const char* name;
        float peakLevel;
        int expected;
    };
    // Silence has its own code, as no gain could bring it to the target. Peaks of 1.0 and 1.5 lie
    // above 0.95 already, and such sounds are left as they are and not turned down.
    for (const auto& c : { Case { "silence", 0.0f, 1 }, Case { "full scale", 1.0f, 2 }, Case { "hot", 1.5f, 2 } })
    {
        // The tone peaks at no more than half the wanted level, so the single sample set next
        // decides the peak. It sits on the right channel, which a search of the left alone would
        // miss.
        auto buffer = decayingTone (0.5, 0.5f * c.peakLevel);
        buffer.setSample (1, 100, c.peakLevel); // the exact peak, on the quieter side
        const auto key = juce::String ("t:") + c.name;
        assign (2, key, buffer);
        EXPECT_EQ (renderer.normalizePad (2), c.expected) << c.name;
        EXPECT_EQ (keyOf (2), key) << c.name;
        EXPECT_FALSE (cache().contains (key + "#norm")) << c.name;
    }
    // Only the first normalise was recorded; the refused ones and the assignments add no step.
    EXPECT_EQ (undoSteps(), 1);
}

TEST_F (PadDerivedRendererTest, InputGainRendersFromTheUngainedSoundAndSwitchesBack)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);

    ASSERT_EQ (renderer.setInputGain (0, 12), 0);
    EXPECT_EQ (keyOf (0), "s#ig12");
    EXPECT_EQ (pad (0).getInputGainDb(), 12);
    expectSameAudio (cached ("s#ig12"), gained (tone, 12));
    // The same gain again changes nothing and reports 2.
    EXPECT_EQ (renderer.setInputGain (0, 12), 2);

    const auto stored = cache().sequenceFor ("s");
    // Gain 0 takes the tag off and returns 1. The unchanged sequence shows that the cached source
    // was reused and not stored again.
    ASSERT_EQ (renderer.setInputGain (0, 0), 1);
    EXPECT_EQ (keyOf (0), "s");
    EXPECT_EQ (pad (0).getInputGainDb(), 0);
    EXPECT_EQ (cache().sequenceFor ("s"), stored);

    // Beyond the stage's range: the most it takes. Hard drive saturates, so the sound the
    // make-up brings back is far quieter than the tone.
    ASSERT_EQ (renderer.setInputGain (0, 55), 0);
    EXPECT_EQ (keyOf (0), "s#ig40");
    // The pad and the key both hold the limited value. That is why asking for 40 next counts as no
    // change.
    EXPECT_EQ (pad (0).getInputGainDb(), 40);
    EXPECT_LT (bufferPeak (cached ("s#ig40")), 0.2f * bufferPeak (tone));
    EXPECT_EQ (renderer.setInputGain (0, 40), 2);
    // The three calls that changed the pad each sent a text; the two repeated gains sent none.
    EXPECT_EQ (statuses.size(), 3);
    EXPECT_EQ (statuses[0], "Input Gain A1");
}

TEST_F (PadDerivedRendererTest, InputGainGoesUnderTheTrailingReversal)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);
    ASSERT_EQ (renderer.setInputGain (0, 12), 0);
    ASSERT_EQ (renderer.reversePad (0), 0);
    ASSERT_EQ (keyOf (0), "s#ig12#rev");

    // The old gain is replaced, not added to: the result comes from "s" at 20 and is then
    // reversed, without the earlier 12 in it.
    ASSERT_EQ (renderer.setInputGain (0, 20), 0);
    EXPECT_EQ (keyOf (0), "s#ig20#rev");
    const auto& result = cached ("s#ig20#rev");
    expectSameAudio (result, reversed (gained (tone, 20)));
    // The analog stage is not symmetric in time, so the order shows in the sound.
    EXPECT_FALSE (sameAudio (result, gained (reversed (tone), 20)));
}

TEST_F (PadDerivedRendererTest, InputGainWithoutMakeupKeepsTheDriveAndMarksTheKey)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);
    // The setting is read when a gain is rendered, so it has to be switched before the call.
    pads.setMakeupGainEnabled (false);
    ASSERT_EQ (renderer.setInputGain (0, 6), 0);
    EXPECT_EQ (keyOf (0), "s#ig6#nomk");
    expectSameAudio (cached ("s#ig6#nomk"), gained (tone, 6, true));
    EXPECT_GT (bufferPeak (cached ("s#ig6#nomk")), 3.0f * bufferPeak (tone));
    EXPECT_EQ (renderer.setInputGain (0, 6), 2);

    pads.setMakeupGainEnabled (true);
    // The same 6 dB is a real change this time, because with make-up on the key must lose its
    // "#nomk" tag.
    ASSERT_EQ (renderer.setInputGain (0, 6), 0);
    EXPECT_EQ (keyOf (0), "s#ig6");
}

TEST_F (PadDerivedRendererTest, StretchRendersFromTheUnstretchedSoundAndComesBackToIt)
{
    const auto tone = decayingTone();
    const auto n = tone.getNumSamples();
    assign (0, "s", tone);
    // An unstretched sound counts as 100 %, so there is nothing to do and no status text follows.
    EXPECT_EQ (stretch (0, 100.0f), 1);

    ASSERT_EQ (stretch (0, 200.0f), 0);
    // The tag holds the length in tenths of a percent: 200.0 % becomes 2000.
    EXPECT_EQ (keyOf (0), "s#ts:2000-c");
    const auto& longer = cached ("s#ts:2000-c");
    EXPECT_EQ (longer.getNumSamples(), 2 * n);
    // The length doubles while the pitch stays at 330 Hz, which plain resampling would halve.
    EXPECT_NEAR (dominantFrequency (longer.getReadPointer (0), longer.getNumSamples(), padEditRate), 330.0, 3.0);

    const auto stored = cache().sequenceFor ("s");
    // Going back to 100 % drops the tag and finds the source in the cache, yet returns 0, unlike
    // the way back from a gain or a reversal, which returns 1.
    ASSERT_EQ (stretch (0, 100.0f), 0);
    EXPECT_EQ (keyOf (0), "s");
    EXPECT_EQ (cache().sequenceFor ("s"), stored);
    EXPECT_EQ (statuses, juce::StringArray ({ "Stretch A1", "Stretch A1" }));

    // The edits on top of a stretch go back on top of the new one.
    ASSERT_EQ (stretch (0, 200.0f), 0);
    ASSERT_EQ (renderer.reversePad (0), 0);
    // 150 % counts from the unstretched tone, not from the 200 % version, which would give three
    // times the length. The reversal is then applied again to the new sound.
    ASSERT_EQ (stretch (0, 150.0f), 0);
    EXPECT_EQ (keyOf (0), "s#ts:1500-c#rev");
    expectSameAudio (cached ("s#ts:1500-c#rev"), reversed (stretched (tone, 150.0f)));
}

TEST_F (PadDerivedRendererTest, StretchAfterAStructuralEditStretchesTheCurrentSound)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);
    ASSERT_EQ (stretch (0, 200.0f), 0);
    const auto trimmed = firstHalf (cached ("s#ts:2000-c"));
    // The trimmed sound is stored by hand under the key that such an edit would carry, with 200 %
    // still to be read from the tag before it.
    assign (0, "s#ts:2000-c#trim:0-50", trimmed);

    // The trim prevents a return to "s", so the current sound is stretched by the ratio of wanted
    // to present length: 100 / 200 = 50 %, which gives the tag 500. The next stretch then starts
    // from 200 % × 50 % = 100 %.
    ASSERT_EQ (stretch (0, 100.0f), 0);
    EXPECT_EQ (keyOf (0), "s#ts:2000-c#trim:0-50#ts:500-c");
    const auto& halved = cached ("s#ts:2000-c#trim:0-50#ts:500-c");
    expectSameAudio (halved, stretched (trimmed, 50.0f));
    EXPECT_EQ (halved.getNumSamples(), trimmed.getNumSamples() / 2);

    // 10 % asked of a sound now at 100 % is in range; of one at 200 % it is not.
    assign (1, "s#ts:2000-c#trim:0-50", trimmed);
    // 10 / 200 is a stretch to 5 %, so the call is refused and the pad keeps its key.
    EXPECT_EQ (stretch (1, 10.0f), 2);
    EXPECT_EQ (keyOf (1), "s#ts:2000-c#trim:0-50");
}

TEST_F (PadDerivedRendererTest, StretchScalesTheRecordedTempoAndKeepsKeyAndCues)
{
    assign (0, "loop", decayingTone());
    auto& p = pad (0);
    p.setPadBpm (120.0);
    p.setPadBpmManual (true);
    p.setPadKey ("Am");
    p.setPadKeyManual (true);
    p.setCuePosition (2, 0.25f);

    ASSERT_EQ (stretch (0, 200.0f, TimeStretchEngine::s950), 0);
    EXPECT_EQ (keyOf (0), "loop#ts:2000-v-c25");
    // Twice the length is half the tempo: 120 × 100 / 200 = 60. The manual marks stay set although
    // the renderer changed the number.
    EXPECT_DOUBLE_EQ (p.getPadBpm(), 60.0);
    EXPECT_TRUE (p.getPadBpmManual());
    EXPECT_EQ (p.getPadKey(), "Am");
    EXPECT_TRUE (p.getPadKeyManual());
    // The list holds just the cue that was set, so cue 2 is its first entry. Its position keeps
    // its value while the sound doubles in length.
    ASSERT_EQ (p.getCuePoints().size(), 1u);
    EXPECT_FLOAT_EQ (p.getCuePoints()[0].position, 0.25f);

    ASSERT_EQ (stretch (0, 150.0f), 0);
    // The tempo is scaled from the present stretch to the new one: 60 × 200 / 150 = 80, the same
    // as 120 / 1.5.
    EXPECT_DOUBLE_EQ (p.getPadBpm(), 80.0);
}

TEST_F (PadDerivedRendererTest, EachOperationIsOneUndoStepThatBringsTheSoundBack)
{
    struct Operation
    {
        const char* label;
        std::function<int (PadDerivedRendererTest&)> run;
    };
    const Operation operations[] = {
        { "Reverse", [] (PadDerivedRendererTest& t)
          { return t.renderer.reversePad (0); } },
        { "Normalize", [] (PadDerivedRendererTest& t)
          { return t.renderer.normalizePad (0); } },
        { "SP Input Gain", [] (PadDerivedRendererTest& t)
          { return t.renderer.setInputGain (0, 40); } },
        { "Timestretch", [] (PadDerivedRendererTest& t)
          { return t.stretch (0, 200.0f); } },
    };

    int round = 0;
    for (const auto& operation : operations)
    {
        // A new key for each round keeps sounds derived in an earlier round from being found in
        // the cache.
        const auto key = "tone" + juce::String (++round);
        assign (0, key, decayingTone (1.0));
        pad (0).setPadName ("Tone");
        // Clears what earlier rounds recorded, so that the list of descriptions can hold this
        // operation's label alone.
        history.clear();
        const auto before = hitAndMeasure (0);

        ASSERT_EQ (operation.run (*this), 0) << operation.label;
        EXPECT_EQ (history.getUndoManager().getUndoDescriptions(), juce::StringArray (operation.label));
        // The hit must change by over a tenth here and return to within a hundredth after undo, so
        // an edit that did nothing cannot pass.
        EXPECT_GT (std::abs (hitAndMeasure (0) - before), 0.1f * before) << operation.label;

        ASSERT_TRUE (history.undo());
        EXPECT_EQ (keyOf (0), key) << operation.label;
        EXPECT_EQ (pad (0).getPadName(), "Tone");
        EXPECT_NEAR (hitAndMeasure (0), before, 0.01f * before) << operation.label;
    }
}

TEST_F (PadDerivedRendererTest, InputGainUnderAStretchIsReplacedWhereItStands)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);
    ASSERT_EQ (renderer.setInputGain (0, 6), 0);
    ASSERT_EQ (stretch (0, 200.0f), 0);
    ASSERT_EQ (keyOf (0), "s#ig6#ts:2000-c");

    // The gain tag is exchanged at its place before the stretch, and the stretch is rendered again
    // over the new gain.
    ASSERT_EQ (renderer.setInputGain (0, 12), 0);
    EXPECT_EQ (keyOf (0), "s#ig12#ts:2000-c");
    EXPECT_EQ (pad (0).getInputGainDb(), 12);
    expectSameAudio (cached ("s#ig12#ts:2000-c"), stretched (gained (tone, 12), 200.0f));

    // 1 says that the gain is gone, not that the sound was at hand: the ungained stretch was not
    // in the cache before and has to be rendered.
    ASSERT_EQ (renderer.setInputGain (0, 0), 1);
    EXPECT_EQ (keyOf (0), "s#ts:2000-c");
    EXPECT_EQ (pad (0).getInputGainDb(), 0);
    expectSameAudio (cached ("s#ts:2000-c"), stretched (tone, 200.0f));

    // Undo walks back through the gains as they were set.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (keyOf (0), "s#ig12#ts:2000-c");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (keyOf (0), "s#ig6#ts:2000-c");
}

TEST_F (PadDerivedRendererTest, InputGainUnderAStretchKeepsWhatFollowsIt)
{
    const auto tone = decayingTone();
    struct Case
    {
        const char* start;
        int gainDb;
        bool makeupOff;
        const char* expectedKey;
        std::function<Buffer (PadDerivedRendererTest&, const Buffer&)> render;
    };
    // Each row lists a starting key, the gain to set and the steps that must rebuild the sound. In
    // the second row "#nomk" goes away with the old gain because make-up is on, and the normalise
    // factor is measured anew from the new peak. The last row repeats both stretches in their
    // order.
    const Case cases[] = {
        { "s#ig6#ts:2000-c#rev", 12, false, "s#ig12#ts:2000-c#rev",
          [] (PadDerivedRendererTest& t, const Buffer& s)
          { return reversed (stretched (t.gained (s, 12), 200.0f)); } },
        { "s#ig6#nomk#ts:2000-c#norm", 3, false, "s#ig3#ts:2000-c#norm",
          [] (PadDerivedRendererTest& t, const Buffer& s)
          {
              auto b = stretched (t.gained (s, 3), 200.0f);
              b.applyGain (0.95f / bufferPeak (b));
              return b;
          } },
        { "s#ig6#ts:2000-c", 9, true, "s#ig9#nomk#ts:2000-c",
          [] (PadDerivedRendererTest& t, const Buffer& s)
          { return stretched (t.gained (s, 9, true), 200.0f); } },
        { "s#ig6#ts:2000-c#ts:1500-c", 12, false, "s#ig12#ts:2000-c#ts:1500-c",
          [] (PadDerivedRendererTest& t, const Buffer& s)
          { return stretched (stretched (t.gained (s, 12), 200.0f), 150.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        assign (0, "s", tone);
        // The starting sound only needs to exist: the gain is rebuilt from "s".
        assign (0, c.start, tone);
        // Set in every round, since the pads keep the setting of the row before.
        pads.setMakeupGainEnabled (! c.makeupOff);
        ASSERT_EQ (renderer.setInputGain (0, c.gainDb), 0);
        EXPECT_EQ (keyOf (0), c.expectedKey);
        expectSameAudio (cached (c.expectedKey), c.render (*this, tone));
    }
}

TEST_F (PadDerivedRendererTest, InputGainKeepsAStructuralEditAfterAStretch)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);
    ASSERT_EQ (stretch (0, 200.0f), 0);
    const auto trimmed = firstHalf (cached ("s#ts:2000-c"));
    assign (0, "s#ts:2000-c#trim:0-50", trimmed);

    // With a trim after the stretch the gain does not go under it: it becomes the last tag and is
    // applied to the trimmed sound as it stands.
    ASSERT_EQ (renderer.setInputGain (0, 6), 0);
    EXPECT_EQ (keyOf (0), "s#ts:2000-c#trim:0-50#ig6");
    expectSameAudio (cached ("s#ts:2000-c#trim:0-50#ig6"), gained (trimmed, 6));

    // The tag is last in the key, so taking it off leads straight back to the trimmed sound.
    ASSERT_EQ (renderer.setInputGain (0, 0), 1);
    EXPECT_EQ (keyOf (0), "s#ts:2000-c#trim:0-50");
}

TEST_F (PadDerivedRendererTest, InputGainUnderAStretchFailsWhenTheUngainedSoundIsGone)
{
    const auto tone = decayingTone();
    assign (0, "s", tone);
    ASSERT_EQ (renderer.setInputGain (0, 6), 0);
    ASSERT_EQ (stretch (0, 200.0f), 0);
    const auto steps = undoSteps();
    // The predicate names the keys to keep. This drops "s" and its gained version but leaves the
    // stretched sound that the pad is playing.
    cache().removeWithPrefix ("s", [] (const juce::String& key)
                              { return key != "s" && key != "s#ig6"; });
    ASSERT_FALSE (cache().contains ("s"));

    // Without the ungained source the gain cannot be replaced, and applying 12 over the sound with
    // 6 in it would give a different result. The call fails before the pad, cache or history
    // changes.
    EXPECT_EQ (renderer.setInputGain (0, 12), 3);
    EXPECT_EQ (keyOf (0), "s#ig6#ts:2000-c");
    EXPECT_FALSE (cache().contains ("s#ig12#ts:2000-c"));
    EXPECT_EQ (undoSteps(), steps);
}

TEST_F (PadDerivedRendererTest, UndoOfReverseRestoresThePadNodePropertyForProperty)
{
    assign (3, "kick", decayingTone());
    auto& p = pad (3);
    p.setPadContentHash (0x7777LL);
    p.setPadName ("Kick");
    p.setCoarseEndFader (100);
    // A ValueTree is a handle to shared data, so a plain copy would change along with the pad;
    // createCopy keeps the state from before the edit.
    const auto saved = p.getTree().createCopy();

    ASSERT_EQ (renderer.reversePad (3), 0);
    ASSERT_EQ (keyOf (3), "kick#rev");
    ASSERT_TRUE (history.undo());
    expectSameProperties (p.getTree(), saved);
    EXPECT_EQ (p.getPadContentHash(), std::optional<juce::int64> (0x7777LL));
}
