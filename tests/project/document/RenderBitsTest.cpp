#include "project/document/ExportTestSupport.h"
#include "project/document/OfflineRender.h"

#include "effects/EffectCatalogue.h"
#include "effects/chain/EffectChain.h"
#include "processor/ProcessorTestSupport.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace tulo::test;

/* A project must give the same bits live and exported in every build type and whichever
   version of the cloned loops the processor picks. The expected hashes are written down
   here, so a Debug, a Release and a sanitizer build (which has only the baseline loops) each
   check against the same figures, as does a run on a processor without AVX2 and FMA; a build
   with -DTULO_CLONES=fma checks the AVX2 + FMA loops alone. When the sound is changed on
   purpose, the new hashes are the ones the failing test prints. */
namespace
{
constexpr double hostRate = 44100.0;
// Every note, from the host or the sequence, lands on the same sample whatever the block, an
// export starts from rest, and what once fell where the engine's blocks did (a strip coming
// to rest, a filter's state settling, a compressor's detector) falls on the stream's own
// samples, so one figure holds at every block size.
constexpr int blockSizes[] = { 1, 7, 128, 512 };
constexpr std::uint64_t expectedLiveHash = 0xb70e2651987f9454ull;
constexpr std::uint64_t expectedExportHash = 0xc3ffa57cf26800a7ull;

/** A small kit through most of the machine's sound: noise and tone samples with their own
    generator (no library's distribution), a pitched pad through the resampler, the voice
    filter, a decay, strip EQ and compressor, and a master chain of graphic EQ and compressor. */
struct HashedProject : ProcessorFixture
{
    explicit HashedProject (int blockSize)
    {
        const auto engineRate = static_cast<double> (engine().getSp1200SampleRate());
        std::uint32_t state = 12345u;
        for (int pad = 0; pad < 4; ++pad)
        {
            auto sample = std::make_unique<juce::AudioBuffer<float>> (2, static_cast<int> (engineRate * 0.3));
            for (int i = 0; i < sample->getNumSamples(); ++i)
            {
                state = state * 1664525u + 1013904223u;
                const auto noise = static_cast<float> (state >> 8) / 16777216.0f - 0.5f;
                const auto tone = std::sin (static_cast<float> (i) * 0.05f * static_cast<float> (pad + 1));
                const auto fade = 1.0f - static_cast<float> (i) / static_cast<float> (sample->getNumSamples());
                sample->setSample (0, i, (0.5f * noise + 0.4f * tone) * fade);
                sample->setSample (1, i, (0.4f * tone - 0.3f * noise) * fade);
            }
            const auto key = "bits:" + juce::String (pad);
            engine().getSampleCache().store (key, std::move (sample), engineRate);
            p().getPadManager().getPadParametersByIndex (pad)->assignSampleId (key);
        }
        auto& pads = p().getPadManager();
        pads.getPadParametersByIndex (1)->setPitch (3.0f);
        pads.getPadParametersByIndex (2)->setSsm2044Bypass (false);
        pads.getPadParametersByIndex (2)->setFilterCutoff (1200.0f);
        pads.getPadParametersByIndex (3)->setDecayTime (10);

        tulo::StripParamSnapshot::Rows rows {};
        for (int pad = 0; pad < 4; ++pad)
        {
            rows[(size_t) pad].set (tulo::StripField::eqHi, 4.0f);
            rows[(size_t) pad].set (tulo::StripField::eqLow, -3.0f);
            rows[(size_t) pad].set (tulo::StripField::comp, 0.6f);
        }
        rows[(size_t) tulo::StripParamSnapshot::masterRow].set (tulo::StripField::eqLow, 3.0f);
        engine().getStripSnapshot().publish (rows, true);

        juce::ValueTree chain (tulo::ids::effectChain);
        const tulo::EffectType types[] { tulo::EffectType::graphicEq, tulo::EffectType::qvx160Compressor };
        for (int i = 0; i < 2; ++i)
        {
            juce::ValueTree slot (tulo::ids::effectSlot);
            slot.setProperty (tulo::ids::slotIndex, i, nullptr);
            slot.setProperty (tulo::ids::effectType, tulo::effectCatalogue::keyFor (types[i]), nullptr);
            slot.setProperty (tulo::ids::effectInstanceId, 1 + i, nullptr);
            juce::ValueTree params (tulo::ids::effectParams);
            params.setProperty ("band2", 5.0, nullptr);
            params.setProperty ("band7", -4.0, nullptr);
            slot.appendChild (params, nullptr);
            chain.appendChild (slot, nullptr);
        }
        engine().getMasterChain().tree = chain;
        engine().getMasterChain().rebuildFromTree();

        // One bar at 240 BPM: every pad twice, some hits overlapping.
        auto& segment = p().getSequencerModel().getSegment (1);
        segment.setLengthBars (1);
        for (int hit = 0; hit < 8; ++hit)
        {
            tulo::SequencerEvent event;
            event.eventPad = hit % 4;
            event.tick = hit * 450 + 17 * (hit % 3);
            event.velocity = 0.6f + 0.05f * static_cast<float> (hit);
            event.eventId = p().getSequencerModel().nextEventId++;
            segment.addEvent (event);
        }
        p().setProjectBpm (240.0);
        p().prepareToPlay (hostRate, blockSize);
        p().recompilePlayback();
    }
};

std::uint64_t hashOf (const juce::AudioBuffer<float>& audio)
{
    XXH64_state_t* state = XXH64_createState();
    XXH64_reset (state, 0);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        XXH64_update (state, audio.getReadPointer (c), sizeof (float) * (size_t) audio.getNumSamples());
    const auto hash = XXH64_digest (state);
    XXH64_freeState (state);
    return hash;
}

std::uint64_t hashOf (const std::vector<std::vector<int>>& integers)
{
    XXH64_state_t* state = XXH64_createState();
    XXH64_reset (state, 0);
    for (const auto& channel : integers)
        XXH64_update (state, channel.data(), sizeof (int) * channel.size());
    const auto hash = XXH64_digest (state);
    XXH64_freeState (state);
    return hash;
}

juce::String hex (std::uint64_t value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "0x%016llx", static_cast<unsigned long long> (value));
    return text;
}

constexpr int liveNotes[][2] = { { 0, 36 }, { 5000, 37 }, { 11025, 38 }, { 17001, 39 }, { 30000, 37 }, { 30007, 36 }, { 52000, 38 } };

/** Two seconds played live: the hits arrive as host notes at fixed sample positions, so the
    same notes land on the same samples whatever the block size. */
juce::AudioBuffer<float> playNotes (HashedProject& project, int blockSize, const std::function<void (int start)>& beforeBlock)
{
    constexpr int total = static_cast<int> (hostRate * 2.0);
    juce::AudioBuffer<float> out (2, total), buffer (2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        beforeBlock (start);
        const auto length = juce::jmin (blockSize, total - start);
        buffer.setSize (2, length, false, false, true);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& note : liveNotes)
            if (note[0] >= start && note[0] < start + length)
                midi.addEvent (juce::MidiMessage::noteOn (1, note[1], 0.8f), note[0] - start);
        project.p().processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, buffer, c, 0, length);
    }
    return out;
}

juce::AudioBuffer<float> playLive (int blockSize)
{
    HashedProject project (blockSize);
    return playNotes (project, blockSize, [] (int) {});
}

DecodedWav exportSegment (int blockSize)
{
    HashedProject project (blockSize);
    ExportFolder folder;
    tulo::project::RenderRequest request;
    request.outputRate = hostRate;
    request.bitDepth = 24;
    request.file = folder.file ("bits.wav");
    request.lengthSamples = tulo::project::projectLengthSamples (project.p());
    request.blockSize = project.p().getPreparedBlockSize();
    project.p().prepareOfflineRender();
    const auto outcome = tulo::project::renderProjectOffline (project.p(), request, nullptr, {});
    EXPECT_TRUE (outcome.ok) << outcome.message;
    return decodeWav (request.file);
}
} // namespace

TEST (RenderBits, LiveOutputHasTheSameBitsInEveryBuild)
{
    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto audio = playLive (blockSize);
        ASSERT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.05f) << "the project plays";
        EXPECT_EQ (hex (hashOf (audio)), hex (expectedLiveHash));
    }
}

TEST (RenderBits, AnExportHasTheSameBitsInEveryBuild)
{
    for (const auto blockSize : blockSizes)
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto decoded = exportSegment (blockSize);
        ASSERT_TRUE (decoded.ok);
        ASSERT_GT (decoded.audio.getMagnitude (0, 0, decoded.audio.getNumSamples()), 0.05f) << "the project plays";
        EXPECT_EQ (hex (hashOf (decoded.integers)), hex (expectedExportHash));
    }
}

TEST (RenderBits, TheHostsBlockSizeChangesNoSample)
{
    // Host notes fall mid-block at awkward places; each must reach the same engine sample,
    // and every sample comes out the same at any block size, one that divides nothing too.
    const auto reference = playLive (128);
    for (const auto blockSize : { 1, 7, 333, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto audio = playLive (blockSize);
        auto differing = 0;
        auto first = -1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (std::memcmp (audio.getReadPointer (c, i), reference.getReadPointer (c, i), sizeof (float)) != 0)
                {
                    ++differing;
                    first = first < 0 ? i : std::min (first, i);
                }
        EXPECT_EQ (differing, 0) << "first at sample " << first;
    }
}

namespace
{
// Every block size here ends a block at every multiple of this, so a change made between
// blocks there reaches the engine at the same sample in all of them.
constexpr int commonBoundary = 512 * 7;

/** The hashed project with a wah on the master chain, played live while its values move: strips
    (gain, EQ, compressor, fader of a pad, a group's EQ, the master's EQ), an effect value on
    the master chain and on the wah, a pad muted and unmuted, and the turntable mixer engaged
    with its main channel's EQ, upfader and crossfader moving. */
juce::AudioBuffer<float> playLiveWhileValuesMove (int blockSize)
{
    HashedProject project (blockSize);
    auto& engine = project.engine();

    // A wah joins the master chain, which runs on every block.
    juce::ValueTree slot (tulo::ids::effectSlot);
    slot.setProperty (tulo::ids::slotIndex, 2, nullptr);
    slot.setProperty (tulo::ids::effectType, tulo::effectCatalogue::keyFor (tulo::EffectType::autoWah), nullptr);
    slot.setProperty (tulo::ids::effectInstanceId, 3, nullptr);
    engine.getMasterChain().tree.appendChild (slot, nullptr);
    engine.getMasterChain().rebuildFromTree();

    const auto effectParam = [] (tulo::EffectChain& target, juce::int64 id, const char* param, float value)
    {
        auto* effect = target.effectFor (id);
        ASSERT_NE (effect, nullptr);
        effect->setParam (param, value);
    };

    const auto moves = [&] (int boundary)
    {
        auto& turntable = engine.getTurntable();
        switch (boundary)
        {
            case 1:
            {
                tulo::StripParamSnapshot::Rows rows {};
                for (int pad = 0; pad < 4; ++pad)
                {
                    rows[(size_t) pad].set (tulo::StripField::eqHi, pad == 0 ? -6.0f : 4.0f);
                    rows[(size_t) pad].set (tulo::StripField::eqLow, -3.0f);
                    rows[(size_t) pad].set (tulo::StripField::comp, pad == 2 ? 0.1f : 0.6f);
                }
                rows[0].set (tulo::StripField::gain, -7.0f);
                rows[3].set (tulo::StripField::fader, 0.4f);
                rows[(size_t) tulo::StripParamSnapshot::groupRow (1)].set (tulo::StripField::eqHiMid, 5.0f);
                rows[(size_t) tulo::StripParamSnapshot::masterRow].set (tulo::StripField::eqLow, -2.0f);
                rows[(size_t) tulo::StripParamSnapshot::masterRow].set (tulo::StripField::eqHi, 3.0f);
                engine.getStripSnapshot().publish (rows, false);
                break;
            }
            case 2:
                effectParam (engine.getMasterChain(), 1, "band2", -6.0f);
                effectParam (engine.getMasterChain(), 3, "centre", 1500.0f);
                effectParam (engine.getMasterChain(), 3, "depth", 30.0f);
                break;
            case 3: project.p().getSequencerModel().setPadMuted (1, true); break;
            case 4:
                turntable.setEngaged (true);
                turntable.mainEqKnobs[0].store (0.2f);
                turntable.mainEqKnobs[2].store (0.8f);
                break;
            case 5: project.p().getSequencerModel().setPadMuted (1, false); break;
            case 6:
                turntable.mainEqKnobs[1].store (0.1f);
                turntable.upfaderMain.store (0.6f);
                break;
            case 7: turntable.crossfaderPosition.store (0.8f); break;
            case 8: effectParam (engine.getMasterChain(), 2, "threshold", -30.0f); break;
            case 9: turntable.setEngaged (false); break;
            default: break;
        }
    };

    return playNotes (project, blockSize, [&] (int start)
                      {
                          if (start % commonBoundary == 0)
                              moves (start / commonBoundary); });
}
} // namespace

TEST (RenderBits, ValuesThatMoveWhilePlayingGiveTheSameBitsAtEveryBlockSize)
{
    const auto reference = playLiveWhileValuesMove (512);
    ASSERT_GT (reference.getMagnitude (0, 0, reference.getNumSamples()), 0.05f) << "the project plays";

    // The moves are heard: the same project standing still sounds otherwise after the first.
    const auto still = playLive (512);
    auto moved = 0.0f;
    for (int i = commonBoundary; i < reference.getNumSamples(); ++i)
        moved = std::max (moved, std::abs (reference.getSample (0, i) - still.getSample (0, i)));
    EXPECT_GT (moved, 0.01f);

    for (const auto blockSize : { 1, 7, 128 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        const auto audio = playLiveWhileValuesMove (blockSize);
        auto first = -1;
        for (int c = 0; c < 2 && first < 0; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (std::memcmp (audio.getReadPointer (c, i), reference.getReadPointer (c, i), sizeof (float)) != 0)
                {
                    first = i;
                    break;
                }
        EXPECT_EQ (hex (hashOf (audio)), hex (hashOf (reference))) << "first difference at sample " << first;
    }
}
