/*
 * Follows project states through chains of processors. An Instance is prepared, played and
 * captured, its bytes are restored into a new one, often at another rate, and the decoded captures
 * are compared. Kit sounds travel as ids, user samples as WAV entries, and an edited kit sound
 * travels by its key when the edit can be replayed from it, otherwise with its audio. The helpers
 * split the work: decode opens a capture, expectSameProject compares two of them, and listen
 * reduces a rendered note to an onset and a level.
 */
#include "edit/PadDerivedRenderer.h"
#include "engine/cache/SampleCache.h"
#include "processor/ProcessorTestSupport.h"
#include "project/format/ContainerReader.h"
#include "project/format/ProjectBundle.h"
#include "sampleproc/stretch/TimeStretchEngine.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "support/MessagePump.h"
#include "support/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

// A host that saves, restores and saves again gets the same project back: the same state and
// the same stored audio, whatever rate each instance renders at, and the same sound.
namespace
{
using namespace tulo::test;
namespace ids = tulo::ids;
using Buffer = juce::AudioBuffer<float>;

constexpr int blockSize = 512;

// One processor together with the host rate it runs at. Call prepare before play: until then the
// rate is 0 and play returns no samples.
struct Instance : ProcessorFixture
{
    /** Prepared at the host rate, the first tick run (it fills empty pads with the kit) and the
        cache's conversion to the render rate landed. */
    void prepare (double hostRate)
    {
        rate = hostRate;
        p().prepareToPlay (hostRate, blockSize);
        p().runHousekeeping();
        settle();
    }

    // Pumps messages until no pad plays a buffer more than 0.5 Hz off the engine's rate. It
    // compares with the engine's rate and not with the host's, which is what the rate member
    // holds. Pads without a buffer are passed over, so they cannot hold it up.
    void settle()
    {
        auto& cache = engine().getSampleCache();
        const auto renderRate = engine().getSampleRate();
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    for (int pad = 0; pad < 32; ++pad)
                                    {
                                        const auto key = p().getPadManager().getPadParametersByIndex (pad)->getSampleId();
                                        const auto playing = cache.findForAudio (key.toStdString());
                                        if (playing.buffer != nullptr && std::abs (playing.rate - renderRate) > 0.5)
                                            return false;
                                    }
                                    return true; },
                                5000))
            << "every pad plays at the render rate";
    }

    /** The left output of one note, `seconds` long, at the host rate. */
    std::vector<float> play (int note, double seconds = 1.0)
    {
        std::vector<float> out;
        const auto total = static_cast<int> (rate * seconds);
        Buffer block (2, blockSize);
        for (int done = 0; done < total; done += blockSize)
        {
            block.clear();
            juce::MidiBuffer midi;
            // The note goes out once, on the first sample, so an onset found in the output is the
            // delay after the note.
            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            p().processBlock (block, midi);
            // The last block is rendered whole but only partly kept. One second at 48000 takes 93
            // full blocks, or 47616 samples, and 384 samples of the 94th.
            const auto count = juce::jmin (blockSize, total - done);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + count);
        }
        return out;
    }

    void restore (const juce::MemoryBlock& chunk) { p().setStateInformation (chunk.getData(), (int) chunk.getSize()); }

    double rate = 0.0;
};

// Reports a failed decode with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller goes on with whatever the bundle holds.
tulo::project::ProjectBundle decode (const juce::MemoryBlock& chunk)
{
    tulo::project::ProjectBundle bundle;
    const auto result = tulo::project::decodeBundleBytes (bundle, chunk.getData(), chunk.getSize(), nullptr);
    EXPECT_TRUE (result.ok) << result.message;
    return bundle;
}

/** The state as text without the dates a save may renew. */
juce::String stateWithoutDates (const tulo::project::ProjectBundle& bundle)
{
    // A ValueTree is a handle to shared data, so without the copy the dates would vanish from the
    // caller's bundle too.
    auto state = bundle.state.createCopy();
    auto metadata = state.getChildWithName (ids::metadata);
    metadata.removeProperty (ids::createdAt, nullptr);
    metadata.removeProperty (ids::modifiedAt, nullptr);
    return state.toXmlString();
}

/** Two saves hold the same project: the state apart from dates, and every pad entry with
    its rate, length and samples, bit for bit. */
void expectSameProject (const juce::MemoryBlock& first, const juce::MemoryBlock& second, const char* what)
{
    SCOPED_TRACE (what);
    const auto a = decode (first);
    const auto b = decode (second);
    EXPECT_EQ (stateWithoutDates (a), stateWithoutDates (b));
    EXPECT_DOUBLE_EQ (a.engineRate, b.engineRate);
    // The loop indexes both lists by the first one's size. A mismatch leaves this helper only; the
    // calling test carries on.
    ASSERT_EQ (a.pads.size(), b.pads.size());
    for (size_t i = 0; i < a.pads.size(); ++i)
    {
        const auto& x = a.pads[i];
        const auto& y = b.pads[i];
        EXPECT_EQ (x.renderKey(), y.renderKey());
        EXPECT_DOUBLE_EQ (x.sourceRate, y.sourceRate);
        EXPECT_EQ (x.lengthSamples, y.lengthSamples);
        EXPECT_EQ (x.crc32, y.crc32) << "the same WAV bytes";
        ASSERT_NE (x.audio, nullptr);
        ASSERT_NE (y.audio, nullptr);
        EXPECT_TRUE (sameAudio (*x.audio, *y.audio)) << "pad entry " << i;
    }
}

// What a note is judged by: the index of its first audible sample, negative if there is none, and
// its RMS level. The level is taken over the whole output, so two of them compare fairly only for
// outputs of equal length.
struct Heard
{
    int onset = -1;
    float level = 0.0f;
};

Heard listen (const std::vector<float>& out)
{
    return { firstAbove (out.data(), (int) out.size(), 0.01f), rms (out.data(), (int) out.size()) };
}

void expectSounds (const Heard& heard, const char* what)
{
    EXPECT_GE (heard.onset, 0) << what << ": the note sounds";
    // The limit is in samples and does not scale with the rate: 2048 is about 43 ms at 48000 and
    // 21 ms at 96000.
    EXPECT_LT (heard.onset, 2048) << what << ": at once";
    EXPECT_GT (heard.level, 0.003f) << what;
}

/** Restores the state into a new instance at each rate in turn, hears the notes there and
    takes the state again: every state of the chain holds the same project. */
void expectRoundTrips (const juce::MemoryBlock& first, std::initializer_list<double> rates, std::initializer_list<int> notes)
{
    auto previous = first;
    // One name per rate, so a chain can have three rates at most.
    const char* names[] = { "B", "C", "D" };
    int index = 0;
    for (const auto rate : rates)
    {
        Instance next;
        // Restores before preparing, so the project's pads are in place when the first tick fills
        // empty ones with the kit.
        next.restore (previous);
        next.prepare (rate);
        for (const auto note : notes)
            expectSounds (listen (next.play (note)), names[index]);
        // Taken after the notes have played, so playing must leave the project unchanged as well.
        auto state = capture (next.p());
        expectSameProject (previous, state, names[index]);
        // The next instance starts from this capture and not from the first one, so a small loss
        // in each step could not go unnoticed.
        previous = std::move (state);
        ++index;
    }
}

/** A sine at the rate, two channels, the right a little quieter. */
Buffer tone (double rate, double frequency, double seconds)
{
    Buffer buffer (2, static_cast<int> (rate * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate);
        buffer.setSample (0, i, value);
        // The channels differ, so a swap or a mix of the two would show in the samples.
        buffer.setSample (1, i, 0.8f * value);
    }
    return buffer;
}
} // namespace

TEST (HostStateFidelity, TheStockKitGoesByIdAndAStateSetAndTakenAgainIsTheSameAtEveryRate)
{
    Instance a;
    a.prepare (48000.0);
    // The first tick has filled the pad from the kit. Without that the checks on stock ids would
    // have nothing to look at.
    ASSERT_TRUE (a.p().getPadManager().getPadParametersByIndex (0)->getSampleId().startsWith ("stock:"));
    expectSounds (listen (a.play (36)), "A");
    const auto stateA = capture (a.p());
    EXPECT_LT (stateA.getSize(), 100u * 1024u) << "the kit is not copied into the state";
    const auto bundleA = decode (stateA);
    EXPECT_TRUE (bundleA.pads.empty()) << "no pad audio: the kit's sounds are named by their ids";
    const auto padA1 = tulo::project::padTreeAt (bundleA.state.getChildWithName (ids::pads), 0, 0);
    EXPECT_TRUE (padA1[ids::sampleId].toString().startsWith ("stock:"));
    EXPECT_FALSE (padA1.hasProperty (ids::sampleSource)) << "the kit's pads carry no source";

    expectRoundTrips (stateA, { 44100.0, 96000.0 }, { 36 });

    // At the same host rate a restored instance sounds as the one it came from.
    Instance again;
    again.restore (stateA);
    again.prepare (48000.0);
    // The reference is a new instance, since the first one has already played a note; both sides
    // start from the same condition.
    Instance fresh;
    fresh.prepare (48000.0);
    const auto original = listen (fresh.play (36));
    const auto restored = listen (again.play (36));
    // The onset has to agree to the sample, while the level may differ by 0.1 dB.
    EXPECT_EQ (restored.onset, original.onset);
    EXPECT_NEAR (toDecibels (restored.level), toDecibels (original.level), 0.1f);
}

TEST (HostStateFidelity, UserSamplesKeepTheirStoredAudioBitForBitThroughRestoresAtOtherRates)
{
    Instance a;
    auto& cache = a.engine().getSampleCache();
    // Two source rates in one project, so the rate has to be kept for each pad. The first differs
    // from the host's 48000.
    const struct
    {
        int pad;
        const char* key;
        double rate;
    } samples[] = { { 0, "/samples/kick44.wav", 44100.0 }, { 1, "/samples/snare48.wav", 48000.0 } };
    for (const auto& sample : samples)
    {
        ASSERT_TRUE (cache.store (sample.key, std::make_unique<Buffer> (tone (sample.rate, 220.0, 0.5)), sample.rate).ok);
        // Assigned before prepare, so the tick finds these pads taken and puts no kit sound on
        // them.
        a.p().getPadManager().getPadParametersByIndex (sample.pad)->assignSampleId (sample.key);
    }
    a.prepare (48000.0);
    // The test depends on this: the buffer that plays is not the stored one, so saving the wrong
    // one would show below.
    ASSERT_NE (cache.findPlaying (samples[0].key), cache.find (samples[0].key)) << "a converted copy plays";
    expectSounds (listen (a.play (36)), "A");
    const auto stateA = capture (a.p());

    const auto bundleA = decode (stateA);
    // Records 0 and 1 are read below by pad number, which works because the two sampled pads come
    // first in the list.
    ASSERT_GE (bundleA.pads.size(), 2u);
    for (const auto& sample : samples)
    {
        const auto& record = bundleA.pads[(size_t) sample.pad];
        SCOPED_TRACE (sample.key);
        EXPECT_DOUBLE_EQ (record.sourceRate, sample.rate) << "the stored audio, not the engine's copy";
        // The tone depends on its arguments alone, so the expected samples can be computed again.
        const auto expected = tone (sample.rate, 220.0, 0.5);
        ASSERT_EQ (record.lengthSamples, expected.getNumSamples());
        ASSERT_NE (record.audio, nullptr);
        // One step of 24-bit audio is 2^-23, about 1.2e-7, so the tolerance covers rounding to
        // that depth but not to 16 bits, where a step is about 3e-5.
        EXPECT_LT (std::abs (record.audio->getSample (1, 1000) - expected.getSample (1, 1000)), 1.0e-6f) << "24-bit, nothing lost";

        // The WAV entry says the rate its samples are at.
        juce::MemoryInputStream in (stateA, false);
        // The state is a ZIP archive. The stream reads the captured bytes in place, so the capture
        // has to outlive it.
        juce::ZipFile zip (in);
        std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (zip.getIndexOfFileName (record.audioEntryPath())));
        ASSERT_NE (entry, nullptr);
        juce::WavAudioFormat wav;
        // The format takes over the released stream, and the true makes it delete the stream even
        // when no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (entry.release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_DOUBLE_EQ (reader->sampleRate, sample.rate);
        EXPECT_EQ (reader->bitsPerSample, 24u);
    }

    expectRoundTrips (stateA, { 44100.0, 48000.0 }, { 36, 37 });
}

TEST (HostStateFidelity, AReversedAndStretchedStockPadIsSavedByItsKeyAndRebuiltExactly)
{
    Instance a;
    a.prepare (48000.0);
    // Declared after the instance, so it is destroyed first and its pointers to the engine and
    // cache never dangle.
    tulo::PadDerivedRenderer renderer (a.p().getPadManager());
    renderer.setSampleCache (&a.engine().getSampleCache());
    renderer.setCommitter (&a.engine());
    ASSERT_EQ (renderer.reversePad (1), 0);
    tulo::TimeStretchEngine::Options options;
    options.percent = 150.0f;
    // Stretches the result of the reversal, so the key lists the steps in the order they were
    // made, #rev before #ts.
    ASSERT_EQ (renderer.timeStretchPad (1, options), 0);
    // Waits for the new sound's conversion, so the note below is heard from the copy at the render
    // rate.
    a.settle();

    const auto key = a.p().getPadManager().getPadParametersByIndex (1)->getSampleId();
    ASSERT_TRUE (key.startsWith ("stock:Kick1.wav#rev#ts:")) << key;
    const auto before = listen (a.play (37));
    // expectSounds would ask for an onset within 2048 samples, which a sound that swells in need
    // not meet, so the limits are checked separately here.
    EXPECT_GE (before.onset, 0) << "a reversed sound swells in, but it sounds";
    EXPECT_GT (before.level, 0.003f);
    const auto state = capture (a.p());
    const auto bundle = decode (state);
    EXPECT_TRUE (bundle.pads.empty()) << "stored by its key, without audio";
    EXPECT_EQ (tulo::project::padTreeAt (bundle.state.getChildWithName (ids::pads), 0, 1)[ids::sampleId].toString(), key);

    Instance b;
    b.restore (state);
    b.prepare (48000.0);
    EXPECT_EQ (b.p().getPadManager().getPadParametersByIndex (1)->getSampleId(), key);
    // The state brought no audio for this key, so finding a buffer here means the sound was
    // rendered again from the kit by the steps in the key.
    const auto* rebuilt = b.engine().getSampleCache().find (key);
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_TRUE (sameAudio (*rebuilt, *a.engine().getSampleCache().find (key))) << "the replay is the render";
    EXPECT_DOUBLE_EQ (b.engine().getSampleCache().sourceRateFor (key), 48000.0);
    EXPECT_NE (b.engine().getSampleCache().find ("stock:Kick1.wav#rev"), nullptr) << "the render's steps are there for further edits";

    const auto after = listen (b.play (37));
    EXPECT_EQ (after.onset, before.onset);
    EXPECT_NEAR (toDecibels (after.level), toDecibels (before.level), 0.1f);
    expectSameProject (state, capture (b.p()), "saved again");
}

TEST (HostStateFidelity, StockPadsWhoseRendersCannotBeRebuiltKeepTheirAudio)
{
    Instance a;
    a.prepare (48000.0);
    tulo::PadDerivedRenderer renderer (a.p().getPadManager());
    renderer.setSampleCache (&a.engine().getSampleCache());
    renderer.setCommitter (&a.engine());
    // Unlike the reversal and the stretch, this edit cannot be replayed from the key alone, so the
    // state has to carry the audio.
    ASSERT_EQ (renderer.setInputGain (2, 12), 0) << "a gain depends on the input stage's switches";
    a.settle();

    const auto bundle = decode (capture (a.p()));
    // Just the edited pad brings audio; the untouched kit pads still go by their ids.
    ASSERT_EQ (bundle.pads.size(), 1u);
    EXPECT_EQ (bundle.pads[0].pad, 2);
    EXPECT_EQ (bundle.pads[0].source, "stock:Hat1.wav");
    const auto padNode = tulo::project::padTreeAt (bundle.state.getChildWithName (ids::pads), 0, 2);
    // The id no longer names the kit sound, so the origin is kept apart from it in the source
    // property.
    EXPECT_TRUE (padNode[ids::sampleId].toString().startsWith ("tulo:A:3#ig")) << padNode[ids::sampleId].toString();
    EXPECT_EQ (padNode[ids::sampleSource].toString(), "stock:Hat1.wav") << "as a read of it will leave it";
}
