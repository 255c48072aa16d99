/*
 * Checks how the host starts, replaces, fades, delays and routes voices, and how pad chains, group
 * chains, strips and overlays act on them. Where a gain is under test the sound is a constant
 * level, so that a single output sample shows the gain at that moment. Tests with several renders
 * on one fixture rely on voices, ramps and tails carrying on between them, so the order of the
 * calls is part of the test. The last three compare whole renders of the same music, one within a
 * tolerance and two bit by bit, to show that the division into spans or the company of other pads
 * does not change the sound.
 */
#include "HostTestSupport.h"

#include "../instrument/FakeHostedInstrument.h"
#include "effects/ChainTestSupport.h"
#include "engine/mix/MixOverlay.h"
#include "state/Identifiers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace tulo::test;

constexpr int chokeSamples = 40; // 1.5 ms at 26,040 Hz is 39 samples

// A routing holds the number of channels in its lower 16 bits and the first channel, counted from
// 0, above them. Stereo to outputs 2-3 is 2 + 2 * 65536 = 131074, and shifting right by 16 gives
// the 2 back.
int stereoTo (int firstChannel) { return 2 + firstChannel * 65536; }
int monoTo (int firstChannel) { return 1 + firstChannel * 65536; }
} // namespace

TEST (PadVoiceHost, ASharedChannelChokesWithinADeclickOthersOverlap)
{
    HostFixture f;
    for (int group = 1; group <= 3; ++group)
        f.host.setGroupRouting (group, stereoTo (2 * (group - 1)));
    // With the groups on the main outputs as well, the new voice of group 2 would sound on output
    // 0 and hide whether the choked one fell silent there.
    f.host.setGroupsAlsoToMain (false);

    f.start (0, 1, 1); // channel 1 → outputs 0-1
    f.start (3, 2, 3); // channel 2 → outputs 4-5
    f.render (512, 6);
    // Same channel as the first voice but another pad and group: the channel alone decides what is
    // choked, and the two voices can be told apart by their outputs.
    f.start (1, 1, 2); // channel 1 again → outputs 2-3
    const auto out = f.render (1024, 6);

    EXPECT_GT (peak (out, 0, 0, 8), 0.05f) << "the choked voice fades, it is not cut";
    EXPECT_EQ (peak (out, 0, chokeSamples), 0.0f) << "silent within 1.5 ms";
    EXPECT_LT (maxStep (out.getReadPointer (0), chokeSamples), 0.2f);
    EXPECT_GT (rms (out, 2, 256), 0.1f);
    EXPECT_GT (rms (out, 4, 256), 0.1f) << "another channel keeps playing";
    // Three starts leave two voices, since the choked one no longer counts once its fade is over.
    EXPECT_EQ (f.host.activeVoiceCount(), 2);
}

TEST (PadVoiceHost, The33rdStartTakesTheOldestVoice)
{
    HostFixture f;
    f.host.setGroupRouting (2, stereoTo (2));
    f.host.setGroupsAlsoToMain (false);

    f.start (0, 0, 2); // the oldest, alone on outputs 2-3
    // Pads 1 to 31 take channels 1 to 31, so nobody chokes anybody and, with the first voice,
    // exactly 32 are sounding.
    for (int pad = 1; pad < 32; ++pad)
        f.start (pad, pad, 1);
    auto out = f.render (256, 4);
    ASSERT_GT (rms (out, 2), 0.1f);
    ASSERT_EQ (f.host.activeVoiceCount(), 32);

    // Channel 40 is not in use, so this start cannot make room by choking. It has to take a voice
    // from the full set.
    f.start (1, 40, 1);
    out = f.render (256, 4);
    // The whole render is checked, from sample 0 on: a voice that is taken over leaves no fade
    // behind, unlike a choked one.
    EXPECT_EQ (peak (out, 2), 0.0f) << "the first voice was taken over";
    EXPECT_EQ (f.host.activeVoiceCount(), 32);
    // Pad 0 had just the one voice, so it has no play position left and reports -1.
    EXPECT_EQ (f.host.newestPlayPosition (0), -1);
    EXPECT_GE (f.host.newestPlayPosition (1), 0);
}

TEST (PadVoiceHost, MutingFadesOver25MillisecondsAndEmptySpansMoveNothing)
{
    HostFixture f;
    const auto level = constantBuffer (static_cast<int> (hostRate * 2), 0.5f);
    f.start (0, 0, 1, &level);
    const auto before = f.render (512);
    const auto full = before.getSample (0, 511);
    ASSERT_GT (full, 0.1f);

    // Spans of 217 samples: three of them are the 651-sample (25 ms) ramp exactly.
    f.host.setPadAudible (0, false);
    juce::AudioBuffer<float> none (0, 128);
    auto out = f.render (217, 2, 217);
    // Two kinds of empty span: no samples, and 128 samples on no channels. If the second kind
    // moved the ramp, ten of them would be 1280 samples and the 651-sample fade would be over
    // before the next render.
    for (int i = 0; i < 10; ++i)
    {
        f.host.renderSpan (out, 0, 0, f.transport, false, nullptr);
        f.host.renderSpan (none, 0, 128, f.transport, false, nullptr);
    }

    EXPECT_NEAR (out.getSample (0, 0), full, 1.0e-4f);
    // Sample i of the fade has the gain 1 - i / 651, so the last one of this span is at about
    // 0.67.
    EXPECT_NEAR (out.getSample (0, 216), full * (1.0f - 216.0f / 651.0f), 1.0e-3f);
    out = f.render (651, 2, 217);
    // 217 samples came before this render, so its sample 433 is number 650 counted from 0, with
    // 1/651 of the level left; the next one is zero.
    EXPECT_NEAR (out.getSample (0, 433), full / 651.0f, 1.0e-3f) << "the 651st sample of the fade";
    EXPECT_EQ (peak (out, 0, 434), 0.0f);
    // An even ramp moves by full / 651 per sample. The limit lies just above that, so a jump at a
    // span border would show.
    EXPECT_LT (maxStep (out.getReadPointer (0), 651), full / 600.0f);
}

TEST (PadVoiceHost, ATailRunsAtMostFourSecondsAndFadesItsLastFiveMilliseconds)
{
    HostFixture f;
    FakeHostedEffect::Scope fakes;
    juce::ValueTree chain (tulo::ids::effectChain);
    chain.appendChild (makeSlot (tulo::EffectType::delay, 1, 0, { { "time", 100.0f }, { "feedback", 95.0f }, { "tone", 100.0f }, { "wobble", 0.0f } }), nullptr);
    f.host.padChain (0).tree = chain;
    f.host.padChain (0).rebuildFromTree();

    // A fully wet echo every 100 ms of a 100 ms burst: the tail never falls silent.
    const auto burst = sampleBuffer (makeNoise (2604, 0.5f));
    f.start (0, 0, 1, &burst);
    const auto out = f.render (static_cast<int> (hostRate * 6));

    const auto end = endOfSound (out.getReadPointer (0), out.getNumSamples(), 0.0f);
    EXPECT_LE (end, 2816 + static_cast<int> (hostRate * 4)) << "four seconds after the last span with a voice";
    EXPECT_GT (end, static_cast<int> (hostRate * 4));
    EXPECT_GT (rms (out, 0, end - 1000, 800), 1.0e-3f) << "the delay still rang when the window closed";
    EXPECT_LT (std::abs (out.getSample (0, end - 1)), 0.02f * peak (out, 0, end - 1000, 800)) << "faded, not cut";
    // Five milliseconds are 130 samples. The first window, 260 to 140 samples before the end, lies
    // ahead of the fade; in a straight fade the last 20 samples are at no more than 20/130, about
    // 0.15, of the level.
    EXPECT_GT (peak (out, 0, end - 260, 120), 5.0f * peak (out, 0, end - 20, 20));
}

TEST (PadVoiceHost, AReverbTailEndsOnceItFallsBelowTheSilenceLevel)
{
    HostFixture f;
    juce::ValueTree chain (tulo::ids::effectChain);
    chain.appendChild (makeSlot (tulo::EffectType::reverb, 1, 0, { { "ir", 0.0f }, { "size", 0.0f } }), nullptr);
    f.host.padChain (0).tree = chain;
    f.host.padChain (0).rebuildFromTree();

    const auto burst = sampleBuffer (makeNoise (1302, 0.5f));
    f.start (0, 0, 1, &burst);
    const auto out = f.render (static_cast<int> (hostRate * 5));

    const auto end = endOfSound (out.getReadPointer (0), out.getNumSamples(), 0.0f);
    EXPECT_GT (end, 2000) << "the reverb rang on after the voice";
    EXPECT_LT (end, static_cast<int> (hostRate * 2)) << "stopped well before the window closed";
    // The last 128 samples that sound must already have an rms under 0.00005, so that stopping
    // there is not heard as a cut.
    EXPECT_LT (rms (out, 0, end - 128, 128) * 2.0f, 1.0e-4f);
}

TEST (PadVoiceHost, GroupsAreRoutedToTheirOutputs)
{
    // With four outputs, stereo from channel 3 has no place for its right side and folds to mono
    // there. A first channel of 4 silences the group even on the main outputs, though alsoToMain
    // is set. Mono to channel 0 stays on that channel, with nothing added on channel 1.
    const struct
    {
        const char* what;
        int routing;
        bool alsoToMain;
        std::array<bool, 4> sounds;
        // Set when the group comes out on a single channel; its level is then compared with the
        // folded stereo signal.
        bool monoOnFirst;
    } cases[] {
        { "stereo to 3-4, also on 1-2", stereoTo (2), true, { true, true, true, true }, false },
        { "stereo to 3-4 alone", stereoTo (2), false, { false, false, true, true }, false },
        { "stereo to the last channel becomes mono", stereoTo (3), false, { false, false, false, true }, true },
        { "beyond the last channel is dropped", stereoTo (4), true, { false, false, false, false }, false },
        { "mono to 1", monoTo (0), true, { true, false, false, false }, true },
    };

    for (const auto& c : cases)
    {
        HostFixture f;
        f.host.setGroupRouting (1, c.routing);
        f.host.setGroupsAlsoToMain (c.alsoToMain);
        // Off centre the two sides differ, so a fold to mono cannot be mistaken for a copy of one
        // side.
        f.start (0, 0, 1, nullptr, -0.5f); // left of centre
        const auto out = f.render (1024, 4);

        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ (rms (out, channel, 256) > 0.01f, c.sounds[(size_t) channel]) << c.what << ", channel " << channel;

        if (c.monoOnFirst)
        {
            const auto monoChannel = (c.routing >> 16);
            // The same voice in a fixture with no routing set gives the two sides to fold. They
            // are summed into channel 0 here and halved in the comparison.
            HostFixture stereo;
            stereo.start (0, 0, 1, nullptr, -0.5f);
            auto reference = stereo.render (1024, 2);
            reference.addFrom (0, 0, reference, 1, 0, 1024);
            EXPECT_NEAR (rms (out, monoChannel, 256), 0.5f * rms (reference, 0, 256), 1.0e-4f) << c.what << ": (L + R) / 2";
        }
    }
}

TEST (PadVoiceHost, AnOddStripGenerationJumpsAnEvenOneGlides)
{
    HostFixture f;
    tulo::StripParamSnapshot snapshot;
    tulo::StripParamSnapshot::Rows rows {};
    // The flag of publish() chooses how the host takes the rows over: true makes the new values
    // count from the next sample, false lets the strip glide to them.
    snapshot.publish (rows, false);
    f.host.setStripSnapshot (&snapshot);

    const auto level = constantBuffer (static_cast<int> (hostRate * 2), 0.5f);
    f.start (0, 0, 1, &level);
    const auto full = f.render (512).getSample (0, 511);

    rows[0].set (tulo::StripField::fader, 0.5f);
    snapshot.publish (rows, true);
    auto out = f.render (256);
    EXPECT_NEAR (out.getSample (0, 0), full * 0.5f, 1.0e-4f) << "applied at once";

    rows[0].set (tulo::StripField::fader, 0.25f);
    snapshot.publish (rows, false);
    // The glide runs from 0.5 to 0.25 of the full level: above 0.45 at its first sample, between
    // 0.3 and 0.45 at sample 300, and arrived by sample 1000, about 38 ms in.
    out = f.render (1024);
    EXPECT_GT (out.getSample (0, 0), full * 0.45f) << "glides from where it was";
    EXPECT_GT (out.getSample (0, 300), full * 0.3f) << "still on its way";
    EXPECT_LT (out.getSample (0, 300), full * 0.45f);
    EXPECT_NEAR (out.getSample (0, 1000), full * 0.25f, 1.0e-4f);
}

TEST (PadVoiceHost, ALatentChainStaysAlignedWithTheOtherGroups)
{
    HostFixture f;
    FakeHostedEffect::Scope fakes;
    f.host.setGroupRouting (1, stereoTo (0));
    f.host.setGroupRouting (2, stereoTo (2));
    f.host.setGroupsAlsoToMain (false);

    juce::ValueTree chain (tulo::ids::effectChain);
    chain.appendChild (makeSlot (tulo::EffectType::hostedPlugin, 1, 0, { { "latency", 100.0f } }), nullptr);
    f.host.padChain (0).tree = chain;
    f.host.padChain (0).rebuildFromTree();

    const auto level = constantBuffer (static_cast<int> (hostRate), 0.5f);
    // This render has to come before the starts, so that both voices begin under a plan that
    // already knows the 100 samples.
    f.render (256, 4); // the plan learns the latency
    f.start (0, 0, 1, &level);
    f.start (1, 1, 2, &level);
    const auto out = f.render (2048, 4);

    const auto latent = firstAbove (out.getReadPointer (0), 2048, 0.01f);
    const auto plain = firstAbove (out.getReadPointer (2), 2048, 0.01f);
    // Equal onsets alone would also pass if the latency were ignored on both sides, so the delay
    // itself is checked too.
    EXPECT_GE (latent, 100);
    EXPECT_EQ (latent, plain);
}

TEST (PadVoiceHost, AnOverlayTakesOverStripsAndChains)
{
    HostFixture f;
    const auto level = constantBuffer (static_cast<int> (hostRate * 2), 0.5f);
    f.start (0, 0, 1, &level);
    const auto full = f.render (512).getSample (0, 511);

    tulo::MixOverlay overlay;
    // Record 0 is the strip of pad 0. The overlay is handed over per render, and a render without
    // one goes back to the host's own strips.
    overlay.strips.records[0].set (tulo::StripField::fader, 0.5f);
    juce::AudioBuffer<float> out (2, 256);
    out.clear();
    f.host.renderSpan (out, 0, 256, f.transport, true, &overlay);
    EXPECT_NEAR (out.getSample (0, 0), full * 0.5f, 1.0e-4f) << "a new overlay applies at once";

    out = f.render (256);
    EXPECT_NEAR (out.getSample (0, 0), full, 1.0e-4f) << "and leaving it returns at once";

    // A rebuilt overlay: group 1's strip at record 33, and the mix's own chain on pad 0.
    tulo::MixOverlay rebuilt;
    rebuilt.strips.records[(size_t) tulo::MixStripTable::groupRecord (1)].set (tulo::StripField::fader, 0.5f);
    // This chain is not built by the host, so the test prepares it for the host's rate and block
    // size before the overlay takes ownership of it.
    auto chain = std::make_unique<tulo::EffectChain>();
    chain->tree = juce::ValueTree (tulo::ids::effectChain);
    chain->tree.appendChild (makeSlot (tulo::EffectType::gain, 1, 0, { { "gain", -6.0206f } }), nullptr);
    chain->prepare (hostRate, HostFixture::blockSize);
    rebuilt.padChains[0] = std::move (chain);
    // The two overlays must differ in identity for the second to count as a new one.
    ASSERT_NE (rebuilt.identity, overlay.identity);

    out.clear();
    f.host.renderSpan (out, 0, 256, f.transport, true, &rebuilt);
    // -6.0206 dB is a factor of 0.5, and the group strip gives another 0.5: a quarter of the full
    // level.
    EXPECT_NEAR (out.getSample (0, 128), full * 0.25f, 1.0e-3f) << "the mix's chain halves, its group strip halves";
}

TEST (PadVoiceHost, VoicesOfAPadWithALatentInstrumentWaitForIt)
{
    HostFixture f;
    f.host.setGroupRouting (1, stereoTo (0));
    f.host.setGroupRouting (2, stereoTo (2));
    f.host.setGroupsAlsoToMain (false);
    // The factory has to be set before the pad is rebuilt, because the rebuild is what creates the
    // instrument.
    f.host.instruments().setInstrumentFactory ([]
                                               { return std::make_unique<FakeHostedInstrument>(); });
    f.host.instruments().rebuildPad (0, makeInstrumentNode (1));
    auto* synth = dynamic_cast<FakeHostedInstrument*> (f.host.instruments().liveInstrument (0));
    ASSERT_NE (synth, nullptr);
    // The latency is set before the first render, which gives the host the chance to take it into
    // account ahead of the starts.
    synth->latency = 50;
    f.host.instruments().setPadRouting (0, 0 * 256 + 1);

    const auto level = constantBuffer (static_cast<int> (hostRate), 0.5f);
    f.render (256, 4);
    f.start (0, 0, 1, &level);
    f.start (1, 1, 2, &level);
    const auto out = f.render (1024, 4);

    const auto withInstrument = firstAbove (out.getReadPointer (0), 1024, 0.01f);
    EXPECT_GE (withInstrument, 50);
    EXPECT_EQ (withInstrument, firstAbove (out.getReadPointer (2), 1024, 0.01f)) << "the other group waits as well";
}

TEST (PadVoiceHost, VoicesRenderedBetweenEventsAndMixedOncePerBlockSoundAsMixedSpanBySpan)
{
    // Starts inside blocks of 128, on pads with echoes, on a group with a chain and on a pad
    // whose echo is still ringing when it starts again.
    const struct
    {
        int block, offset, pad, group;
    } starts[] { { 0, 0, 0, 1 }, { 0, 17, 1, 2 }, { 0, 90, 2, 1 }, { 2, 5, 0, 1 }, { 2, 64, 3, 2 }, { 9, 127, 1, 2 } };

    HostFixture spans, blocks;
    const auto hit = sampleBuffer (makeNoise (400, 0.5f));
    for (auto* f : { &spans, &blocks })
    {
        for (int pad = 0; pad < 4; ++pad)
        {
            // The echoes come after 7, 8, 9 and 10 ms, so a mix-up between pads would be audible
            // in the result.
            f->host.padChain (pad).tree = chainOf ({ makeSlot (tulo::EffectType::delay, 1, 0, { { "mode", 0.0f }, { "time", 7.0f + pad }, { "feedback", 50.0f } }) });
            f->host.padChain (pad).rebuildFromTree();
        }
        f->host.groupChain (2).tree = chainOf ({ makeSlot (tulo::EffectType::gain, 1, 0, { { "gain", -6.0f } }) });
        f->host.groupChain (2).rebuildFromTree();
    }

    constexpr int numBlocks = 16, block = HostFixture::blockSize;
    juce::AudioBuffer<float> bySpan (2, numBlocks * block), byBlock (2, numBlocks * block);
    bySpan.clear();
    byBlock.clear();
    for (int b = 0; b < numBlocks; ++b)
    {
        // These buffers refer to a block inside the long ones, so whatever the host writes lands
        // there without a copy.
        juce::AudioBuffer<float> spanOut (bySpan.getArrayOfWritePointers(), 2, b * block, block);
        juce::AudioBuffer<float> blockOut (byBlock.getArrayOfWritePointers(), 2, b * block, block);
        int done = 0;
        for (const auto& s : starts)
        {
            if (s.block != b)
                continue;
            // Both hosts advance to the offset before the voice starts. In block 2 that gives the
            // spans 0 to 5, 5 to 64 and 64 to 128; one host mixes at each of them, the other just
            // renders its voices and mixes the block once after the last.
            spans.host.renderSpan (spanOut, done, s.offset - done, spans.transport, false, nullptr);
            blocks.host.renderVoices (done, s.offset - done);
            done = s.offset;
            spans.start (s.pad, s.pad, s.group, &hit);
            blocks.start (s.pad, s.pad, s.group, &hit);
        }
        spans.host.renderSpan (spanOut, done, block - done, spans.transport, false, nullptr);
        blocks.host.renderVoices (done, block - done);
        blocks.host.mixBlock (blockOut, 0, block, blocks.transport, false, nullptr);
    }

    // Two silent buffers would agree as well, so the sound is checked first.
    ASSERT_GT (rms (bySpan, 0), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < bySpan.getNumSamples(); ++i)
            ASSERT_NEAR (byBlock.getSample (c, i), bySpan.getSample (c, i), 1.0e-5f) << "channel " << c << ", sample " << i;
}

// A pad's strip rings on after its voice ends and comes to rest on a grid of the stream's
// samples, so its tail has the same bits whatever the spans; a second hit after a rest
// starts the strip again from silence, just as the first did.
TEST (PadVoiceHost, AStripRingsOutToTheSameSampleAtEveryBlockSize)
{
    // A whole number of grid cells, so that the second hit falls where the first did in its cell.
    constexpr int length = 47 * tulo::StripLife::grid;
    const auto burst = sampleBuffer (makeNoise (1000, 0.5f, 9));
    const auto play = [&burst, length] (int span)
    {
        HostFixture f;
        tulo::StripParamSnapshot snapshot;
        tulo::StripParamSnapshot::Rows rows {};
        rows[0].set (tulo::StripField::eqLow, 12.0f);
        rows[0].set (tulo::StripField::eqHi, -12.0f);
        rows[0].set (tulo::StripField::comp, 0.8f);
        // Published as a jump, so that both hits meet the settings in full and no glide makes the
        // first differ from the second.
        snapshot.publish (rows, true);
        f.host.setStripSnapshot (&snapshot);
        f.start (0, 0, 1, &burst);
        auto first = f.render (length, 2, span);
        // Nothing is reset between the hits: the strip has to have come to rest by itself for the
        // second to repeat the first.
        f.start (0, 0, 1, &burst);
        auto second = f.render (length, 2, span);
        return std::make_pair (first, second);
    };

    const auto [first, second] = play (128);
    const auto end = endOfSound (first.getReadPointer (0), length, 0.0f);
    EXPECT_GT (end, 1000) << "the strip rings on after the voice";
    EXPECT_LT (end, 1000 + 3 * tulo::StripLife::grid) << "and comes to rest soon after";
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (first.getReadPointer (c), second.getReadPointer (c), sizeof (float) * length), 0) << "from rest again";

    // One sample, a length that straddles the borders of the grid, and one longer than the 128 of
    // the reference.
    for (const auto span : { 1, 7, 333 })
    {
        SCOPED_TRACE (testing::Message() << "spans of " << span);
        const auto [a, b] = play (span);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (std::memcmp (a.getReadPointer (c), first.getReadPointer (c), sizeof (float) * length), 0);
            EXPECT_EQ (std::memcmp (b.getReadPointer (c), second.getReadPointer (c), sizeof (float) * length), 0);
        }
    }
}

// The strips and chains of the pads, and of their groups, run side by side: each pad, in a
// group of its own on an output pair of its own, gives there the bits it gives playing alone,
// whatever the spans.
TEST (PadVoiceHost, APadSoundsBesideTheOthersAsItSoundsAlone)
{
    constexpr int pads = 12;
    constexpr int length = 3000;
    // With the voices' filters on, the host runs them two voices side by side; the sounds are
    // then longer than the SSM2044's 305 ms sweep, so that its sections come to rest.
    constexpr int filteredLength = 10000;
    const auto filtersOf = [] (int p, bool filtered)
    {
        tulo::FilterSettings filters;
        if (filtered)
        {
            // The remainders give neighbouring pads different combinations of filters; pad 5 has
            // both the bypass set and the channel filter off.
            filters.ssmBypassed = p % 4 == 1;
            filters.cutoff = 1200.0f + 150.0f * (float) p;
            filters.resonance = 4.0f;
            filters.chebyshevPreset = p % 5;
            filters.channelFilterEnabled = p % 6 != 5;
            filters.channelFilterMode = p % 3;
            filters.channelFilterCutoff = 2500.0f;
        }
        return filters;
    };
    // A negative soloPad starts all the pads. The chains, strips and routings are the same either
    // way, so the starts are the only difference between the renders compared.
    const auto render = [&filtersOf] (int soloPad, int span, bool filtered)
    {
        HostFixture f;
        tulo::StripParamSnapshot snapshot;
        tulo::StripParamSnapshot::Rows rows {};
        for (int p = 0; p < pads; ++p)
            for (auto* row : { &rows[(size_t) p], &rows[(size_t) tulo::StripParamSnapshot::groupRow (p + 1)] })
            {
                row->set (tulo::StripField::eqHi, (float) (p % 3) * 2.0f);
                row->set (tulo::StripField::eqLow, -2.0f);
                row->set (tulo::StripField::comp, p % 4 == 3 ? 0.0f : 0.2f + 0.1f * (float) (p % 5));
            }
        snapshot.publish (rows, true);
        f.host.setStripSnapshot (&snapshot);
        f.host.setGroupsAlsoToMain (false);

        std::vector<juce::AudioBuffer<float>> sounds;
        sounds.reserve (pads);
        for (int p = 0; p < pads; ++p)
        {
            f.host.setGroupRouting (p + 1, stereoTo (2 * p));
            for (auto* chain : { &f.host.padChain (p), &f.host.groupChain (p + 1) })
            {
                // Every slot gets an id of its own: pad 2 has 1020 and 1021, its group 1025 and
                // 1026.
                const auto id = 1000 + 10 * p + (chain == &f.host.padChain (p) ? 0 : 5);
                chain->tree = p % 2 == 0 ? chainOf ({ makeSlot (tulo::EffectType::graphicEq, id, 0, { { "band2", 4.0f }, { "band6", -3.0f } }),
                                                      makeSlot (tulo::EffectType::qvx160Compressor, id + 1, 1, { { "threshold", -30.0f } }) })
                                         : chainOf ({ makeSlot (tulo::EffectType::saturation, id, 0, { { "drive", 9.0f } }) });
                chain->rebuildFromTree();
            }
            sounds.push_back (sampleBuffer (makeNoise (filtered ? filteredLength : length, 0.6f, 40u + (unsigned) p)));
        }
        // The starts wait until the vector is complete, since they pass pointers to the buffers in
        // it, which must stay put until the render is done.
        for (int p = 0; p < pads; ++p)
            if (soloPad < 0 || soloPad == p)
                f.start (p, p, p + 1, &sounds[(size_t) p], -0.8f + 0.15f * (float) p, filtersOf (p, filtered));
        return f.render (filtered ? filteredLength : length, 2 * pads, span);
    };

    for (const auto filtered : { false, true })
        for (const auto span : { 7, 128, 300 })
        {
            const auto together = render (-1, span, filtered);
            for (int p = 0; p < pads; ++p)
            {
                const auto alone = render (p, span, filtered);
                for (int c = 2 * p; c < 2 * p + 2; ++c)
                {
                    // Guards the comparison below against two silent renders. Filtered sounds are
                    // quieter, hence the lower limit.
                    EXPECT_GT (rms (together, c), filtered ? 0.002f : 0.01f) << "pad " << p;
                    EXPECT_EQ (std::memcmp (together.getReadPointer (c), alone.getReadPointer (c), sizeof (float) * (size_t) together.getNumSamples()), 0)
                        << "pad " << p << ", channel " << c << ", spans of " << span << ", filtered " << filtered;
                }
            }
        }
}
