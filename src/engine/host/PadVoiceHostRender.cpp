/*
 * Renders pads and groups in two stages that share the pad buses and a set of per-pad tables.
 * `renderVoices` runs once per span of a block and leaves sound in the buses, with `padSounded`,
 * `padFilledTo`, `voiceGroupOfPad` and the runs in `padLives`. `mixBlock` then runs once, turns
 * these into output, moves `streamPosition` on and empties the tables. In the mix, strip settings
 * and the latency plan come first, then the pads, then the groups, since a group's input is known
 * only once its pads are finished. Strips and chains are gathered in `sideBySide`; meters, faders,
 * delays and sums run one by one in index order.
 */
#include "engine/IStemSink.h"
#include "engine/SidechainBus.h"
#include "engine/host/PadVoiceHost.h"
#include "engine/mix/MixOverlay.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    int clampGroup (int group) noexcept { return juce::jlimit (1, tulo::numGroups, group); }

    // A channel the buffer lacks counts as silence, so a caller can add up two channels without
    // asking how many there are.
    float spanRms (const juce::AudioBuffer<float>& buffer, int channel, int m) noexcept
    {
        if (channel >= buffer.getNumChannels())
            return 0.0f;
        return buffer.getRMSLevel (channel, 0, m);
    }
} // namespace

void PadVoiceHost::renderSpan (Buffer& out, int start, int count, const ChainTransport& transport,
                               bool overlayActive, const MixOverlay* overlay) noexcept
{
    // Clamped before the test, so a start beyond the end of `out` gives a negative count and
    // returns.
    count = juce::jmin (count, out.getNumSamples() - start);
    if (out.getNumChannels() == 0 || count < 1 || start < 0)
        return;

    // The pad buses have no samples until they are sized; a capacity of 0 would also keep the loop
    // below from ever advancing.
    const auto capacity = blockCapacity();
    if (capacity < 1)
        return;

    // Each piece is a complete block of its own, voices at sample 0 of the pad buses and then the
    // mix. With a capacity of 512, a count of 1,200 runs as 512, 512 and 176 samples, landing at
    // `start`, `start + 512` and `start + 1024`.
    for (int done = 0; done < count; done += capacity)
    {
        const auto m = juce::jmin (capacity, count - done);
        renderVoices (0, m);
        mixBlock (out, start + done, m, transport, overlayActive, overlay);
    }
}

// The returned buffer owns no samples: it refers to the pad's two channels in `padBuses`, so
// writing to it writes the bus. Pad 5 gets channels 10 and 11.
PadVoiceHost::Buffer PadVoiceHost::padView (int pad, int start, int count) noexcept
{
    return Buffer (padBuses.getArrayOfWritePointers() + 2 * pad, 2, start, count);
}

void PadVoiceHost::fillPadBusTo (int pad, int end) noexcept
{
    // Clears lazily, only from where the last fill ended, because samples below that mark may
    // already hold sound. If a pad sounded up to 100 and next sounds in a span ending at 400, 100
    // to 400 is zeroed here and the first 100 samples stay.
    auto& filled = padFilledTo[(size_t) pad];
    if (filled >= end)
        return;

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::clear (padBuses.getWritePointer (2 * pad + c) + filled, end - filled);
    filled = end;
}

void PadVoiceHost::renderVoices (int start, int count) noexcept
{
    // A span that would run past the buses is cut, not refused; an empty or negative one returns
    // before the instruments' countdown moves.
    count = juce::jmin (count, blockCapacity() - start);
    if (count < 1 || start < 0)
        return;

    instrumentHost.applyChangedPads();
    instrumentHost.countDownScheduledOffs (count);

    // Read once per span, so that all its voices use the same values even if the message thread
    // changes an option meanwhile.
    const auto dacInl = isDacInlActive();
    const auto vcaZipper = isVcaZipperActive();
    const auto end = start + count;

    // One pass over the voices, in index order: a pad's group in this span is the mix group
    // of its first sounding voice.
    std::array<bool, numPads> voiced {};
    // The longest stretch any voice of the pad rendered in this span, in samples from `start`; 0
    // where no voice sounded.
    std::array<int, numPads> played {};
    for (auto& voice : voices)
    {
        if (! voice->isSounding())
            continue;

        // The source pad indexes every table below, so a voice without a valid one is left out.
        const auto pad = voice->getSourcePad();
        if (pad < 0 || pad >= numPads)
            continue;

        // Done at the pad's first voice only. The bus must hold zeros before anything is added to
        // it, and a later span with sounding voices replaces the group of an earlier one.
        if (! voiced[(size_t) pad])
        {
            voiced[(size_t) pad] = true;
            fillPadBusTo (pad, end);
            voiceGroupOfPad[(size_t) pad] = clampGroup (voice->getMixGroup());
            padSounded[(size_t) pad] = true;
        }

        voice->setDacModelActive (dacInl);
        voice->setVcaZipperActive (vcaZipper);
        voice->setCleanPitchAllowed (true);
        // The view begins at the block's start, not the span's, so `start` inside it is the
        // position in the block.
        auto bus = padView (pad, 0, end);
        const auto done = voice->renderHeld (bus, start, count);
        played[(size_t) pad] = juce::jmax (played[(size_t) pad], done);
    }

    // The voices' filters four or two voices side by side, then each voice adds its sound, in
    // the order they rendered.
    std::array<PadVoice*, 4> waiting {};
    // Seven waiting voices run as one group of four, one pair and one single; three run as a pair
    // and a single. Only the first `numWaiting` entries count, so the pointers left from a full
    // group do no harm.
    int numWaiting = 0;
    for (auto& voice : voices)
    {
        if (! voice->needsHeldFilters())
            continue;
        waiting[(size_t) numWaiting++] = voice.get();
        if (numWaiting == 4)
        {
            PadVoice::filterHeldFourSideBySide (waiting.data());
            numWaiting = 0;
        }
    }
    if (numWaiting >= 2)
        PadVoice::filterHeldSideBySide (*waiting[0], *waiting[1]);
    if (numWaiting % 2 == 1)
        waiting[(size_t) numWaiting - 1]->filterHeld();
    // Floating-point sums depend on their order, so adding by voice index keeps the result
    // independent of how the filters were grouped above.
    for (auto& voice : voices)
        voice->addHeld();

    // Tells each pad's life where its strip has input, in samples of the block. A voice that gives
    // 40 samples of a span starting at 128 makes the range 128 to 168; a pad without voices passes
    // an empty range.
    for (int pad = 0; pad < numPads; ++pad)
        padLives[(size_t) pad].sound (streamPosition, start, start + played[(size_t) pad]);

    for (int pad = 0; pad < numPads; ++pad)
    {
        auto* instrument = instrumentHost.liveInstrument (pad);
        if (instrument == nullptr || ! instrument->isReady())
            continue;

        // The voices wait for the instrument's latency, on a delay line of their own.
        fillPadBusTo (pad, end);
        // The voices are delayed before the instrument is added to the same bus; the other way
        // round the instrument would be delayed too. The zeros filled in above also keep the delay
        // line fed when no voice sounds, so what it still holds comes out.
        auto span = padView (pad, start, count);
        latency.delayPadBy (pad, instrument->latencySamples(), span, count);
        instrument->render (instrumentBuffer, count);
        for (int c = 0; c < 2; ++c)
            span.addFrom (c, 0, instrumentBuffer, c, 0, count);
        // `voiceGroupOfPad` stays 0 for a pad that only its instrument sounds; `mixPads` then
        // takes the group from the instrument host.
        padSounded[(size_t) pad] = true;
        padLives[(size_t) pad].sound (streamPosition, start, end);
    }
}

void PadVoiceHost::mixBlock (Buffer& out, int outStart, int count, const ChainTransport& transport,
                             bool overlayActive, const MixOverlay* overlay) noexcept
{
    // The count can fall to 0 or below here. The lives are still closed, with a length of 0, so
    // their bookkeeping stays in step with the stream when nothing is mixed.
    count = juce::jmin (count, blockCapacity(), out.getNumSamples() - outStart);
    for (auto& life : padLives)
        life.finishBlock (streamPosition, juce::jmax (count, 0));
    if (out.getNumChannels() > 0 && count >= 1 && outStart >= 0)
        mixPads (out, outStart, count, EffectTransport::from (transport), overlayActive ? overlay : nullptr);
    else
        for (auto& life : groupLives)
            life.finishBlock (streamPosition, 0);
    // Moves only after the mix, since the lives and the fades take `streamPosition` as the start
    // of the current block.
    streamPosition += juce::jmax (count, 0);

    // The next block starts with empty pad buses.
    padSounded.fill (false);
    padFilledTo.fill (0);
    voiceGroupOfPad.fill (0);
}

void PadVoiceHost::mixPads (Buffer& out, int start, int m, const EffectTransport& transport, const MixOverlay* overlay) noexcept
{
    // Has to come before any strip runs, so that the whole block uses one set of settings.
    applyStripSources (overlay);

    // Where the block starts within a glide cell. If a cell were 64 samples, a stream position of
    // 1,000 would give 40.
    const auto offsetInCell = static_cast<int> (streamPosition % GlideGrid::cell);
    for (int pad = 0; pad < numPads; ++pad)
    {
        // Every pad's gain moves on by the block here, with no buffer, whether or not the pad is
        // mixed. `finishPad` needs the copy to apply the same stretch of the fade to the sound.
        audibilityAtBlock[(size_t) pad] = audibility[(size_t) pad];
        audibility[(size_t) pad].process (nullptr, offsetInCell, m);
    }
    padFaderRan.fill (false);
    groupFaderRan.fill (false);

    // Runs before `padGroup` is updated below, so a silent pad is planned into the group it fed
    // last.
    planLatency (overlay);
    stripRan.fill (false);
    feedsWhole.fill (false);
    groupUsed.fill (false);

    // The pads' strips, then their chains, run side by side; what follows them runs pad by pad
    // in order, since the pads add into their groups in that order.
    const auto compressorFirst = getCompressorBeforeEq();
    std::array<bool, numPads> mixing {};
    sideBySide.clear();
    for (int pad = 0; pad < numPads; ++pad)
    {
        // A pad whose sound stopped still mixes while its strip rings out.
        const auto ringing = padLives[(size_t) pad].finishedRuns() > 0;
        if (! padSounded[(size_t) pad] && ! ringing)
            continue;

        mixing[(size_t) pad] = true;
        // Zeroes what no span reached, up to the end of the block. A pad that only rings out gets
        // a bus of pure zeros for its strip to ring into.
        fillPadBusTo (pad, m);
        auto& bus = padBlockViews[(size_t) pad];
        bus = padView (pad, 0, m);
        // Taken before the strip touches the bus, so the sidechain gets the pad's sound without
        // its strip and chain.
        if (sidechain != nullptr)
            sidechain->addSource (pad, bus, start, m);

        stripRan[(size_t) pad] = true;
        if (padLives[(size_t) pad].finishedRuns() > 0)
            runStrip (padStrips[(size_t) pad], padLives[(size_t) pad], padBuses.getArrayOfWritePointers() + 2 * pad, padStripViews[(size_t) pad], m,
                      compressorFirst);
    }
    ChannelStrip::processSideBySide (sideBySide.strips.data(), sideBySide.stripBuffers.data(), sideBySide.numStrips, m, compressorFirst);

    // Chains take the whole block, not just the strip's runs, because an effect can sound between
    // and after them.
    for (int pad = 0; pad < numPads; ++pad)
        if (auto* chain = mixing[(size_t) pad] ? chainForPad (pad, overlay) : nullptr)
            sideBySide.addChain (*chain, padBlockViews[(size_t) pad]);
    EffectChain::processSideBySide (sideBySide.chains.data(), sideBySide.chainBuffers.data(), sideBySide.numChains, m, start, &transport);

    for (int pad = 0; pad < numPads; ++pad)
    {
        if (! mixing[(size_t) pad])
            continue;

        auto& bus = padBlockViews[(size_t) pad];
        // A voice's group wins; without voices, a sounding instrument's pad setting decides; a pad
        // that only rings out stays in the group it last fed, so its end does not jump elsewhere.
        const auto voiceGroup = voiceGroupOfPad[(size_t) pad];
        const auto group = voiceGroup != 0            ? voiceGroup
                           : padSounded[(size_t) pad] ? clampGroup (instrumentHost.getPadMixGroup (pad))
                                                      : clampGroup (padGroup[(size_t) pad]);
        auto* chain = chainForPad (pad, overlay);
        // A chain with at least one effect may shift or prolong the sound, so the strip's runs no
        // longer tell where the group has input.
        feedsWhole[(size_t) pad] = chain != nullptr && chain->publishedCount() > 0;

        padGroup[(size_t) pad] = group;
        auto& tail = padTails[(size_t) pad];
        // Any sound in the block restarts the tail's count from 0.
        if (padSounded[(size_t) pad])
        {
            armTail (tail, chain);
        }
        else if (tail.armed)
        {
            // The strip's last ring counts into the chain's tail, as a span without it would.
            ChainTail stated;
            const auto window = tailWindow (tail, chain, stated);
            if (tail.elapsed < window)
                closeTailSpan (tail, bus, m, window, stated.longestDelay);
            else
                tail.armed = false;
        }
        finishPad (pad, bus, group, start, m);
    }

    // Pads with nothing left but a chain tail come after the others. They must still come before
    // the groups start, since they add into the group buses and set `feedsWhole`.
    for (int pad = 0; pad < numPads; ++pad)
        if (! stripRan[(size_t) pad] && padTails[(size_t) pad].armed)
            runTail (pad, start, m, transport, overlay);

    // Needs the final `groupUsed`, `padGroup` and `feedsWhole` of all pads, and must precede the
    // closing of the group lives.
    feedGroupLives (m);
    for (auto& life : groupLives)
        life.finishBlock (streamPosition, m);

    // The groups as the pads: strips, then chains, side by side, and the rest in order.
    groupRan.fill (false);
    sideBySide.clear();
    for (int group = 1; group <= numGroups; ++group)
        if (groupUsed[(size_t) group - 1] || groupTails[(size_t) group - 1].armed || groupLives[(size_t) group - 1].finishedRuns() > 0)
            startGroup (group, start, m, overlay, compressorFirst);
    ChannelStrip::processSideBySide (sideBySide.strips.data(), sideBySide.stripBuffers.data(), sideBySide.numStrips, m, compressorFirst);

    for (int group = 1; group <= numGroups; ++group)
        if (auto* chain = groupRan[(size_t) group - 1] ? chainForGroup (group, overlay) : nullptr)
            sideBySide.addChain (*chain, groupViews[(size_t) group - 1]);
    EffectChain::processSideBySide (sideBySide.chains.data(), sideBySide.chainBuffers.data(), sideBySide.numChains, m, start, &transport);

    for (int group = 1; group <= numGroups; ++group)
        if (groupRan[(size_t) group - 1])
            finishGroup (out, group, start, m);

    // A fader glides on through silence, so its steps fall where they would with sound.
    for (int pad = 0; pad < numPads; ++pad)
        if (! padFaderRan[(size_t) pad])
            padStrips[(size_t) pad].skipFader (m);
    for (int group = 1; group <= numGroups; ++group)
        if (! groupFaderRan[(size_t) group - 1])
            groupStrips[(size_t) group - 1].skipFader (m);
}

void PadVoiceHost::feedGroupLives (int m) noexcept
{
    // A group sounds where the strips of the pads that fed it ran, in time order; all through
    // the block where a pad's chain or the latency alignment moves or prolongs its sound.
    constexpr int most = 128;
    const auto delayed = latency.isActive();
    std::array<StripLife::Run, most> spans;
    for (int group = 1; group <= numGroups; ++group)
    {
        if (! groupUsed[(size_t) group - 1])
            continue;
        int count = 0;
        for (int pad = 0; pad < numPads; ++pad)
        {
            if ((! stripRan[(size_t) pad] && ! feedsWhole[(size_t) pad]) || padGroup[(size_t) pad] != group)
                continue;
            // One such pad settles it: a single span over the whole block replaces those gathered
            // so far, and the other pads need not be looked at.
            if (delayed || feedsWhole[(size_t) pad])
            {
                spans[0] = { 0, m, false };
                count = 1;
                break;
            }
            const auto& life = padLives[(size_t) pad];
            for (int r = 0; r < life.finishedRuns(); ++r)
            {
                const auto& run = life.run (r);
                // The table has a fixed size because nothing may allocate here. Once it is full, a
                // further run can only push out the end of the last entry.
                if (count < most)
                    spans[(size_t) count++] = run;
                else
                    spans[(size_t) most - 1].end = juce::jmax (spans[(size_t) most - 1].end, run.end);
            }
        }
        // The pads are walked by index, so their runs arrive out of time order, while the life
        // takes them by rising start.
        std::sort (spans.begin(), spans.begin() + count, [] (const auto& a, const auto& b)
                   { return a.begin < b.begin; });
        auto& life = groupLives[(size_t) group - 1];
        for (int i = 0; i < count; ++i)
            life.sound (streamPosition, spans[(size_t) i].begin, spans[(size_t) i].end);
    }
}

void PadVoiceHost::applyStripSources (const MixOverlay* overlay) noexcept
{
    const auto overlayActive = overlay != nullptr;
    const auto overlayIdentity = overlayActive ? overlay->identity : 0;
    // Going from one overlay straight to another counts as a switch too, through its identity.
    const auto switched = overlayActive != overlayWasActive || overlayIdentity != seenOverlay;

    auto generation = seenGeneration;
    auto haveRows = false;
    if (stripSnapshot != nullptr && (switched || stripSnapshot->getGeneration() != seenGeneration))
        haveRows = stripSnapshot->read (snapshotRows, generation);

    // When a read gives no rows, `seenGeneration` is left alone, so the next block finds the
    // generations still different and tries again.
    if (! switched && (! haveRows || generation == seenGeneration))
        return;

    // Settings go through `setSettingsNow` after a switch, for the first snapshot, and for an odd
    // generation. Generation 6 following 5 goes through `setSettings`, generation 7 through
    // `setSettingsNow`.
    const auto now = switched || seenGeneration == 0 || (generation & 1u) != 0;
    static const ChannelStripSettings neutral;

    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto& row = overlayActive ? overlay->strips.records[(size_t) MixStripTable::padRecord (pad)]
                                        : (haveRows ? snapshotRows[(size_t) pad] : neutral);
        now ? padStrips[(size_t) pad].setSettingsNow (row) : padStrips[(size_t) pad].setSettings (row);
    }

    for (int group = 1; group <= numGroups; ++group)
    {
        const auto& row = overlayActive ? overlay->strips.records[(size_t) MixStripTable::groupRecord (group)]
                                        : (haveRows ? snapshotRows[(size_t) StripParamSnapshot::groupRow (group)] : neutral);
        now ? groupStrips[(size_t) group - 1].setSettingsNow (row) : groupStrips[(size_t) group - 1].setSettings (row);
    }

    // A new snapshot is noted even while an overlay supplies the settings. Leaving the overlay
    // reads the rows again regardless, because `switched` is then set.
    if (haveRows)
        seenGeneration = generation;
    overlayWasActive = overlayActive;
    seenOverlay = overlayIdentity;
}

void PadVoiceHost::planLatency (const MixOverlay* overlay) noexcept
{
    auto anyLatency = false;
    for (int pad = 0; pad < numPads; ++pad)
    {
        const auto* chain = chainForPad (pad, overlay);
        // A pad's latency is its chain's plus its instrument's: 64 and 256 samples make 320.
        auto total = chain != nullptr ? chain->publishedLatencySamples() : 0;
        const auto* instrument = instrumentHost.liveInstrument (pad);
        const auto instrumentReady = instrument != nullptr && instrument->isReady();
        if (instrumentReady)
            total += instrument->latencySamples();
        padLatency[(size_t) pad] = total;
        anyLatency = anyLatency || total > 0;

        // Group 0 marks a pad that has neither sound nor latency. One with latency keeps its last
        // group, since delayed sound or a tail may still be on its way there.
        auto group = voiceGroupOfPad[(size_t) pad];
        if (group == 0 && instrumentReady)
            group = clampGroup (instrumentHost.getPadMixGroup (pad));
        if (group == 0 && total > 0)
            group = clampGroup (padGroup[(size_t) pad]);
        planGroup[(size_t) pad] = group;
    }

    for (int group = 1; group <= numGroups; ++group)
    {
        const auto* chain = chainForGroup (group, overlay);
        groupLatency[(size_t) group - 1] = chain != nullptr ? chain->publishedLatencySamples() : 0;
        anyLatency = anyLatency || groupLatency[(size_t) group - 1] > 0;
    }

    // The plan is also made when no latency is left but the compensator is still active, so that
    // it learns the figures have gone to zero.
    if (anyLatency || latency.isActive())
        latency.plan (padLatency, groupLatency, planGroup);
}

EffectChain* PadVoiceHost::chainForPad (int pad, const MixOverlay* overlay) noexcept
{
    // The project's own chain is never null, but an overlay's result can be, so callers test the
    // pointer.
    return overlay != nullptr ? overlay->padChain (pad) : &padChains[(size_t) pad];
}

EffectChain* PadVoiceHost::chainForGroup (int group, const MixOverlay* overlay) noexcept
{
    return overlay != nullptr ? overlay->groupChain (group) : &groupChains[(size_t) group - 1];
}

void PadVoiceHost::runStrip (ChannelStrip& strip, const StripLife& life, float* const* channels, Buffer& wholeBlock, int m,
                             bool compressorFirst) noexcept
{
    // Outside its runs the strip rests and the bus is silent. A strip that runs through the
    // whole block waits to run beside the others.
    if (life.finishedRuns() == 1 && life.run (0).begin == 0 && life.run (0).end == m && m > 0)
    {
        // A fresh run starts from a reset strip, so nothing left from earlier sound leaks into it.
        if (life.run (0).fresh)
            strip.reset();
        // `sideBySide` keeps the address of this view until the strips are processed, so the
        // caller must pass one that outlives the call, hence the member arrays.
        wholeBlock = Buffer (channels, 2, 0, m);
        sideBySide.addStrip (strip, wholeBlock);
        return;
    }

    for (int r = 0; r < life.finishedRuns(); ++r)
    {
        const auto& run = life.run (r);
        if (run.fresh)
            strip.reset();
        // A run from 100 to 180 is processed as 80 samples starting at sample 100 of the bus.
        Buffer part (channels, 2, run.begin, run.end - run.begin);
        strip.process (part, run.end - run.begin, compressorFirst);
    }
}

void PadVoiceHost::finishPad (int pad, Buffer& bus, int group, int start, int m) noexcept
{
    updateMeter (meterTaps::padPreFader (pad), bus, m);
    padStrips[(size_t) pad].applyFader (bus, m);
    // Keeps `mixPads` from moving the same fader a second time with `skipFader`.
    padFaderRan[(size_t) pad] = true;

    // Replays the block's fade from the copy taken at its start.
    auto fade = audibilityAtBlock[(size_t) pad];
    if (! fade.isUnity())
        fade.process (&bus, static_cast<int> (streamPosition % GlideGrid::cell), m);

    updateMeter (meterTaps::padPostFader (pad), bus, m);
    // The meters have been read by now, so they show the pad undelayed, while the stems and the
    // group get the aligned sound.
    latency.delayPad (pad, bus, m);
    if (stemSink != nullptr)
        stemSink->capturePad (pad, bus, start, m);

    // The first pad of a group in this mix overwrites what the last one left there.
    auto& used = groupUsed[(size_t) group - 1];
    // Group 1 uses channels 0 and 1 of the group bus, group 32 uses 62 and 63. `used` is set only
    // after the loop, so both channels take the same branch.
    for (int c = 0; c < 2; ++c)
        used ? groupBus.addFrom (2 * group - 2 + c, 0, bus, c, 0, m)
             : groupBus.copyFrom (2 * group - 2 + c, 0, bus, c, 0, m);
    used = true;
}

PadVoiceHost::ChainIdentity PadVoiceHost::identityOf (const EffectChain* chain) noexcept
{
    // The version is part of the identity, so a chain that stays at its address but is published
    // anew counts as another chain.
    return chain != nullptr ? ChainIdentity { chain, chain->publishedVersion() } : ChainIdentity {};
}

void PadVoiceHost::armTail (TailState& tail, const EffectChain* chain) noexcept
{
    // Without a chain there is nothing to ring on, so the tail stays unarmed.
    tail.armed = chain != nullptr;
    tail.elapsed = 0;
    tail.quiet = 0;
    tail.identity = identityOf (chain);
}

int PadVoiceHost::tailWindow (const TailState& tail, const EffectChain* chain, ChainTail& stated) const noexcept
{
    // A chain that changed, vanished or lost its effects has no tail; nor has one whose
    // effects fall silent with their input, which therefore costs nothing once that ends.
    if (chain == nullptr || ! (tail.identity == identityOf (chain)) || chain->publishedCount() < 1)
        return 0;

    // `stated` is filled only on this path; the returns of 0 leave it as the caller made it.
    stated = chain->publishedTail();
    return juce::jmin (tailHold, stated.samples);
}

void PadVoiceHost::closeTailSpan (TailState& tail, Buffer& bus, int m, int window, int longestDelay) noexcept
{
    const auto level = spanRms (bus, 0, m) + spanRms (bus, 1, m);
    // The sound runs on to the end of the span that passes the window. With a window of 1,000, 900
    // elapsed and a span of 256, the fade ends at 1,156. A span already below the silence level
    // needs no fade.
    if (tail.elapsed + m >= window && level >= tailSilence)
    {
        // The window ends inside this span: fade its last samples so the cut does not click.
        const auto length = juce::jmin (tailFade, m);
        bus.applyGainRamp (m - length, length, 1.0f, 0.0f);
    }

    tail.elapsed += m;
    // Silence is counted in whole spans and any louder span sets it back to 0. With a longest
    // delay of 24,000 and spans of 512, the tail ends after 47 silent spans, 24,064 samples.
    tail.quiet = level < tailSilence ? tail.quiet + m : 0;

    // A silence no longer than the longest delay may be the gap before the next echo.
    if (tail.elapsed >= window || tail.quiet > longestDelay)
        tail.armed = false;
}

void PadVoiceHost::runTail (int pad, int start, int m, const EffectTransport& transport, const MixOverlay* overlay) noexcept
{
    auto& tail = padTails[(size_t) pad];
    auto* chain = chainForPad (pad, overlay);
    ChainTail stated;
    const auto window = tailWindow (tail, chain, stated);
    // A null chain has a window of 0 and always leaves here, which is why `chain` is used below
    // without a test.
    if (tail.elapsed >= window)
    {
        tail.armed = false;
        return;
    }

    // The strip rests by now, so the chain's tail starts from silence.
    auto bus = padView (pad, 0, m);
    bus.clear();
    chain->process (bus, m, start, &transport);
    closeTailSpan (tail, bus, m, window, stated.longestDelay);
    // Makes `feedGroupLives` treat the group as sounding all through the block, since this pad has
    // no strip run to show for it.
    feedsWhole[(size_t) pad] = true;
    finishPad (pad, bus, clampGroup (padGroup[(size_t) pad]), start, m);
}

void PadVoiceHost::startGroup (int group, int start, int m, const MixOverlay* overlay, bool compressorFirst) noexcept
{
    const auto fed = groupUsed[(size_t) group - 1];
    auto& tail = groupTails[(size_t) group - 1];
    auto* chain = chainForGroup (group, overlay);
    auto& view = groupViews[(size_t) group - 1];
    view = Buffer (groupBus.getArrayOfWritePointers() + 2 * group - 2, 2, m);

    // Without a pad feeding it, a group runs only while its chain's tail lasts.
    // Nor without one while its strip rings out. Pads whose strips only ring out feed it
    // without holding its chain's tail open.
    auto voiced = false;
    // `padGroup` also remembers pads that are silent now, so a match counts only if the pad
    // sounded or its chain fed the group in this block.
    for (int pad = 0; pad < numPads && ! voiced; ++pad)
        voiced = padGroup[(size_t) pad] == group && (padSounded[(size_t) pad] || feedsWhole[(size_t) pad]);

    auto& plan = groupPlans[(size_t) group - 1];
    // A cleared plan tells `finishGroup` that there is no tail to count.
    plan = {};
    if (fed && voiced)
    {
        armTail (tail, chain);
    }
    else
    {
        plan.window = tailWindow (tail, chain, plan.stated);
        plan.tailRuns = tail.elapsed < plan.window;
        // Leaving here keeps `groupRan` false, so the chain and finish passes skip the group. It
        // goes on without a tail if pads still feed it or its own strip rings.
        if (! plan.tailRuns)
        {
            tail.armed = false;
            if (! fed && groupLives[(size_t) group - 1].finishedRuns() == 0)
                return;
        }
        // The group bus is not emptied between blocks, so an unfed group would otherwise replay
        // what an earlier mix left there.
        if (! fed)
            view.clear();
    }
    // Pads hold source numbers 0 to 31, so group 1 becomes 32 and group 32 becomes 63.
    if (fed && sidechain != nullptr)
        sidechain->addSource (31 + group, view, start, m);

    groupRan[(size_t) group - 1] = true;
    const auto& life = groupLives[(size_t) group - 1];
    if (life.finishedRuns() > 0)
        runStrip (groupStrips[(size_t) group - 1], life, view.getArrayOfWritePointers(), groupStripViews[(size_t) group - 1], m, compressorFirst);
}

void PadVoiceHost::finishGroup (Buffer& out, int group, int start, int m) noexcept
{
    auto& view = groupViews[(size_t) group - 1];
    const auto& plan = groupPlans[(size_t) group - 1];
    // Counts the tail after the chain has run but before the fader, so a group turned down does
    // not look silent and lose its tail early.
    if (plan.tailRuns)
        closeTailSpan (groupTails[(size_t) group - 1], view, m, plan.window, plan.stated.longestDelay);

    auto& strip = groupStrips[(size_t) group - 1];
    updateMeter (meterTaps::groupPreFader (group), view, m);
    strip.applyFader (view, m);
    groupFaderRan[(size_t) group - 1] = true;
    updateMeter (meterTaps::groupPostFader (group), view, m);
    latency.delayGroup (group, view, m);
    if (stemSink != nullptr)
        stemSink->captureGroup (group, view, start, m);

    routeGroup (out, view, group, start, m);
}

void PadVoiceHost::routeGroup (Buffer& out, const Buffer& view, int group, int start, int m) noexcept
{
    // The word 131,074 is 2 × 65,536 + 2: a stereo group starting at output channel 2.
    const auto word = getGroupRouting (group);
    const auto first = word >> 16;
    const auto width = word & 0xffff;
    const auto channels = out.getNumChannels();
    // A group routed to a channel the output lacks is heard nowhere, not on the main pair either.
    if (first < 0 || first >= channels)
        return;

    const auto mark = [this] (int channel)
    {
        // The mask has 64 bits and a shift by 64 or more is undefined; channels beyond still
        // receive sound but are not marked.
        if (channel < 64)
            usedOutputChannels |= std::uint64_t { 1 } << channel;
    };

    // A stereo group whose second channel would fall off the end becomes mono: first channel 3 of
    // 4 has no channel 4 to go with it.
    const auto stereo = width >= 2 && first + 1 < channels;
    if (stereo)
    {
        out.addFrom (first, start, view, 0, 0, m);
        out.addFrom (first + 1, start, view, 1, 0, m);
        mark (first);
        mark (first + 1);
    }
    else
    {
        // Half of each side keeps the level of sound that is equal on both: 0.5x + 0.5x = x.
        out.addFrom (first, start, view, 0, 0, m, 0.5f);
        out.addFrom (first, start, view, 1, 0, m, 0.5f);
        mark (first);
    }

    const auto mainPair = juce::jmin (channels, 2);
    // A group that already starts on the main pair is not added to it a second time.
    if (! getGroupsAlsoToMain() || first < mainPair)
        return;

    if (stereo && channels >= 2)
    {
        out.addFrom (0, start, view, 0, 0, m);
        out.addFrom (1, start, view, 1, 0, m);
    }
    else
    {
        for (int c = 0; c < mainPair; ++c)
        {
            out.addFrom (c, start, view, 0, 0, m, 0.5f);
            out.addFrom (c, start, view, 1, 0, m, 0.5f);
        }
    }
    for (int c = 0; c < mainPair; ++c)
        mark (c);
}

void PadVoiceHost::updateMeter (int tap, const Buffer& buffer, int m) noexcept
{
    if (meterTaps != nullptr && metersEnabled)
        (*meterTaps)[(size_t) tap].update (buffer, m);
}
} // namespace tulo
