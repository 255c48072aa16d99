/*
 * Flattens a segment, or the steps of a song, into swung and sorted event lists and publishes them
 * as one `CompiledPlayback`. The segment, song and empty compiles share one order: beginCompile
 * picks where to write, resetToEmpty clears it, the fill follows and publish comes last, because
 * storing the address is what shows the result to the audio thread. A song runs the segment
 * compile once per step it takes and appends the events with ticks still counted from that step's
 * start. The queries at the end read the published playback back as step starts, seconds and
 * samples.
 */
#include "engine/sequencer/SequencerScheduler.h"
#include "state/MachineCounts.h"

#include "state/Identifiers.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"
#include "state/SegmentModel.h"
#include "state/SequencerModel.h"
#include "state/SongStepList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tulo
{
namespace
{
    constexpr double fallbackProjectBpm = 90.0;
    // These limits apply after the tempo has been found usable: an override of 10 BPM plays at 30,
    // while one of 0 or NaN falls back to the project tempo instead.
    constexpr double minStepBpm = 30.0;
    constexpr double maxStepBpm = 400.0;
    constexpr int maxTranspose = 24;
    // A song longer than this (thousands of years) can only come from a corrupt project; the
    // steps beyond it are left out so that song ticks stay exact in double precision.
    constexpr std::int64_t maxSongTicks = std::int64_t { 1 } << 53;

    // Tempos end up as divisors in the length and time maths, so zero, negative, infinite and NaN
    // values are all turned away here.
    bool isUsableTempo (double bpm) noexcept { return std::isfinite (bpm) && bpm > 0.0; }

    // The bar length is widened before the multiplication, so the product is formed in 64 bits.
    // Callers read 0 as a segment with nothing to play.
    std::int64_t loopLengthOf (const SegmentModel& segment, int ppq)
    {
        const auto length = static_cast<std::int64_t> (segment.ticksPerBar (ppq)) * segment.getLengthBars();
        return length > 0 ? length : 0;
    }

    // Every compile starts from an empty playback at its resolution.
    void resetToEmpty (CompiledPlayback& slot, int ppq)
    {
        slot.ppq = ppq;
        // The event array keeps its old contents; the zero count is what puts them out of reach.
        // The generation is left alone too, as publish assigns it.
        slot.eventCount = 0;
        slot.loopLengthTicks = 0;
        slot.songSteps.clear();
        slot.songEvents.clear();
        slot.songMixes.clear();
        slot.songLengthTicks = 0;
        slot.songLoop = false;
        slot.retriggerLoopStart = false;
    }

    // Each optional becomes a flag and a value. An absent one leaves 0 in the value, which is also
    // a legal setting, so readers have to test the flag.
    CompiledEvent compiledFrom (const SequencerEvent& event)
    {
        CompiledEvent compiled;
        compiled.pad = event.eventPad;
        compiled.tick = event.tick;
        compiled.velocity = event.velocity;
        compiled.gateLength = event.gateLength;
        compiled.pitchOffset = event.pitchOffset;
        compiled.hasStartOverride = event.startOverride.has_value();
        compiled.startOverride = event.startOverride.value_or (0.0f);
        compiled.hasEndOverride = event.endOverride.has_value();
        compiled.endOverride = event.endOverride.value_or (0.0f);
        compiled.hasBasePitch = event.capturedBasePitch.has_value();
        compiled.basePitch = event.capturedBasePitch.value_or (0.0f);
        return compiled;
    }

    // Every off-beat event moves by the shift unless another event of the same pad, at
    // another unswung tick, would then share its swung tick.
    void applySwing (std::span<CompiledEvent> events, int step, int half, std::int64_t shift, std::int64_t loopLength)
    {
        // The order leaves out the unswung tick on purpose: entries with the same pad and swung
        // tick compare equal, so one equal_range finds every event that would land there.
        struct Entry
        {
            int pad;
            std::int64_t swung;
            int unswung;

            bool operator<(const Entry& other) const noexcept
            {
                return pad != other.pad ? pad < other.pad : swung < other.swung;
            }
        };

        std::vector<Entry> entries;
        entries.reserve (events.size());

        for (const auto& event : events)
        {
            std::int64_t swung = event.tick;
            // With step 960, half 480 and shift 154, ticks 480 and 1440 move to 634 and 1594,
            // while 0 and 960 stay. The limit keeps an off-beat near the loop end from being
            // pushed out of the loop.
            if (event.tick % step == half)
                swung = juce::jlimit<std::int64_t> (0, loopLength - 1, event.tick + shift);

            entries.push_back ({ event.pad, swung, event.tick });
        }

        // Only the copy is sorted. `entries` stays parallel to `events`, and both hold the ticks
        // from before any move, so the outcome doesn't depend on the order in which events are
        // visited.
        auto byPadAndTick = entries;
        std::sort (byPadAndTick.begin(), byPadAndTick.end());

        for (std::size_t i = 0; i < events.size(); ++i)
        {
            auto& event = events[i];
            const auto& entry = entries[i];
            if (entry.swung == event.tick)
                continue;

            const auto [from, to] = std::equal_range (byPadAndTick.begin(), byPadAndTick.end(), entry);
            // Events stacked on one unswung tick move together and don't count as a collision.
            // With shift 154, a hit at 480 stays put if the same pad also has one at 634, since
            // the two would otherwise merge.
            const bool collides = std::any_of (from, to, [&entry] (const Entry& other)
                                               { return other.unswung != entry.unswung; });
            if (! collides)
                event.tick = static_cast<std::int32_t> (entry.swung);
        }
    }
} // namespace

// All playbacks are allocated here and keep their addresses for the scheduler's lifetime. The held
// one is never published itself; its contents are copied into a slot.
SequencerScheduler::SequencerScheduler()
{
    for (auto& slot : slots)
        slot = std::make_unique<CompiledPlayback>();

    heldCompile = std::make_unique<CompiledPlayback>();
}

SequencerScheduler::~SequencerScheduler() = default;

//==============================================================================
CompiledPlayback* SequencerScheduler::findFreeSlot()
{
    const auto* published = current.load (std::memory_order_relaxed);
    // This is the newest generation the audio thread has reported taking, and it can lag behind
    // the published one.
    const auto observed = observedGeneration.load (std::memory_order_acquire);

    // The comparison is strict because the observed playback may still be read. With generation 7
    // published and 6 observed, 6 stays blocked and 5 is free. Generation 0 marks a slot never
    // published. If nothing has been observed yet, four compiles fill the slots and the fifth is
    // held.
    for (auto& slot : slots)
        if (slot.get() != published && (slot->generation == 0 || slot->generation < observed))
            return slot.get();

    return nullptr;
}

// The result still contains an earlier compile, so the caller must empty it before filling.
// Nothing written to it reaches the audio thread before publish.
CompiledPlayback& SequencerScheduler::beginCompile()
{
    // A compile supersedes the one held back before it, whether or not it finds a slot.
    holdingCompile = false;

    if (auto* slot = findFreeSlot())
        return *slot;

    return *heldCompile;
}

void SequencerScheduler::publish (CompiledPlayback& filled)
{
    if (&filled == heldCompile.get())
    {
        holdingCompile = true; // every slot is still in use; published once one frees
        return;
    }

    // The generation is written before the release store, so a thread that acquires the address
    // sees it along with the contents. Counting up first makes 1 the first value and keeps 0 for
    // unused slots.
    filled.generation = ++generationCounter;
    current.store (&filled, std::memory_order_release);
}

bool SequencerScheduler::retryPendingCompile()
{
    if (! holdingCompile)
        return false;

    auto* slot = findFreeSlot();
    if (slot == nullptr)
        return false;

    *slot = *heldCompile;
    // The copy also brought over the held playback's generation, which publish replaces with a new
    // one. Without that, findFreeSlot could not tell when the slot is out of use.
    holdingCompile = false;
    publish (*slot);
    return true;
}

//==============================================================================
void SequencerScheduler::compileSegment (const SegmentModel& segment, int ppq, bool sixteenthSwing)
{
    // A loop-start request survives a compile that is held back, and one that supersedes it.
    auto retrigger = std::exchange (retriggerRequested, false);
    // This has to run before beginCompile, which clears the holding flag, and before the reset,
    // which may wipe the held playback's own request.
    if (holdingCompile && ! heldCompile->isSongMode())
        retrigger = retrigger || heldCompile->retriggerLoopStart;

    auto& slot = beginCompile();
    resetToEmpty (slot, ppq);
    slot.loopLengthTicks = loopLengthOf (segment, ppq);
    // The quarter note is the swing step, halved for sixteenth swing, and −1 selects the segment's
    // own swing.
    slot.eventCount = compileSegmentEvents (segment, ppq, slot.loopLengthTicks, slot.events, -1.0, sixteenthSwing);
    slot.retriggerLoopStart = retrigger;
    publish (slot);
}

void SequencerScheduler::clearPlayback (int ppq)
{
    // An empty playback has no loop start to replay, so a waiting request is dropped rather than
    // left to fire at a later segment compile.
    retriggerRequested = false;

    auto& slot = beginCompile();
    resetToEmpty (slot, ppq);
    publish (slot);
}

// Steps are laid end to end in song ticks. One whose segment is missing or has no length is
// skipped without leaving a gap, while one that would exceed a size limit ends the song there.
void SequencerScheduler::compileSong (const SongStepList& steps,
                                      const juce::ValueTree& songNode,
                                      SequencerModel& sequencer,
                                      const MixesModel& mixes,
                                      int ppq,
                                      double projectBpm)
{
    retriggerRequested = false;

    auto& slot = beginCompile();
    resetToEmpty (slot, ppq);
    slot.songLoop = static_cast<bool> (songNode.getProperty (ids::songLoop, false));

    std::map<int, int> mixCache;
    const bool sixteenth = sequencer.getSwingResolution() == 1;
    const auto numSteps = steps.stepCount();

    // A first pass adds up an upper bound for the events, so that appending them below doesn't
    // reallocate. Swing and range checks can only lower the real number.
    std::size_t eventsToReserve = 0;
    for (int j = 0; j < numSteps; ++j)
    {
        const auto segmentRef = steps.getStep (j).segmentRef;
        if (juce::isPositiveAndBelow (segmentRef, numSegments) && sequencer.hasSegment (segmentRef))
            eventsToReserve += static_cast<std::size_t> (juce::jmin (sequencer.getSegment (segmentRef).getNumEvents(), maxCompiledEvents));
    }
    slot.songSteps.reserve (static_cast<std::size_t> (numSteps));
    slot.songEvents.reserve (eventsToReserve);

    const auto bpm0 = isUsableTempo (projectBpm) ? projectBpm : fallbackProjectBpm;
    std::int64_t position = 0;
    // One buffer serves all steps; only the first `count` entries belong to the current one.
    std::array<CompiledEvent, maxCompiledEvents> scratch {};

    for (int j = 0; j < numSteps; ++j)
    {
        const auto step = steps.getStep (j);
        if (! juce::isPositiveAndBelow (step.segmentRef, numSegments) || ! sequencer.hasSegment (step.segmentRef))
            continue;

        const auto& segment = sequencer.getSegment (step.segmentRef);
        const auto length = loopLengthOf (segment, ppq);
        if (length <= 0)
            continue;

        // Zero and negative repeat counts play once. The limit is tested by division because
        // length times repeats could overflow before it was compared.
        const auto repeats = step.repeatCount < 2 ? 1 : step.repeatCount;
        if (length > (maxSongTicks - position) / repeats)
            break;
        auto tempo = step.bpmOverride.value_or (bpm0);
        if (! isUsableTempo (tempo))
            tempo = bpm0;

        // An override of 0 is valid and means no swing. A missing or non-finite one leaves −1,
        // which hands the choice to the segment.
        auto swing = -1.0;
        if (step.swingOverride.has_value() && std::isfinite (*step.swingOverride))
            swing = juce::jlimit (0.0, 100.0, *step.swingOverride);

        const auto count = compileSegmentEvents (segment, ppq, length, scratch, swing, sixteenth);

        if (step.transposeOverride.has_value())
        {
            // The limit applies to the step's transpose alone; it is added to each event's own
            // offset, so the sum may exceed it.
            const auto transpose = static_cast<float> (juce::jlimit (-maxTranspose, maxTranspose, *step.transposeOverride));
            for (int i = 0; i < count; ++i)
                scratch[static_cast<std::size_t> (i)].pitchOffset += transpose;
        }

        if (slot.songEvents.size() + static_cast<std::size_t> (count) > static_cast<std::size_t> (std::numeric_limits<std::int32_t>::max()))
            break;

        // Resolved only after the checks that can drop the step, so a step left out adds no mix to
        // the playback.
        const auto mixIndex = step.mixRef.has_value() ? resolveStepMix (*step.mixRef, mixes, mixCache, slot.songMixes) : -1;

        CompiledSongStep compiled;
        compiled.startTick = position;
        compiled.lengthTicks = length;
        compiled.repeats = repeats;
        compiled.bpm = juce::jlimit (minStepBpm, maxStepBpm, tempo);
        compiled.firstEvent = static_cast<std::int32_t> (slot.songEvents.size());
        compiled.eventCount = count;
        compiled.mixIndex = mixIndex;
        // The index in the step list is kept because skipped steps make the two lists differ: if
        // step 1 is skipped, the second compiled step carries index 2.
        compiled.stepIndex = j;
        slot.songSteps.push_back (compiled);
        // The events are stored once however often the step repeats, and `startTick` is not added
        // to them.
        slot.songEvents.insert (slot.songEvents.end(), scratch.begin(), scratch.begin() + count);

        // A step of 3840 ticks played 4 times puts the next one 15360 ticks later.
        position += length * repeats;
    }

    slot.songLengthTicks = position;
    publish (slot);
}

//==============================================================================
int SequencerScheduler::compileSegmentEvents (const SegmentModel& segment,
                                              int swingStep,
                                              std::int64_t loopLengthTicks,
                                              std::span<CompiledEvent> out,
                                              double swingPercent,
                                              bool halveSwingStep)
{
    const auto swing = swingPercent >= 0.0 ? swingPercent : segment.getSwing(); // a NaN fails the test too
    const auto step = halveSwingStep ? swingStep / 2 : swingStep;
    // At 960 ticks and 66 % swing the off-beat moves from 480 to round(633.6) = 634, a shift of
    // 154. Sixteenth swing halves the step to 480 and shifts by 317 − 240 = 77.
    const auto half = step / 2;
    // Bounded so that a wild swing value from a loaded project cannot overflow the tick maths.
    const auto rawShift = std::min (std::round (step * swing / 100.0) - half, 1.0e12);
    // Swing of 50 % or less gives no positive shift and leaves the events as they are. The finite
    // test catches a NaN swing, and the step test protects the modulo in applySwing.
    const bool swingApplies = std::isfinite (rawShift) && rawShift >= 1.0 && step >= 1 && loopLengthTicks >= 1;

    const auto capacity = std::min (out.size(), static_cast<std::size_t> (maxCompiledEvents));
    std::size_t taken = 0;

    if (loopLengthTicks > 0)
    {
        const auto numEvents = segment.getNumEvents();
        for (int position = 0; position < numEvents && taken < capacity; ++position)
        {
            const auto event = segment.getEvent (position);
            // Rejected events take no room in `out`. Once it is full, the later events in the
            // segment's order are left out, whatever their ticks.
            if (juce::isPositiveAndBelow (event.eventPad, numPads) && event.tick >= 0)
                out[taken++] = compiledFrom (event);
        }
    }

    const auto events = out.first (taken);
    if (swingApplies)
        applySwing (events, step, half, static_cast<std::int64_t> (rawShift), loopLengthTicks);

    // The range is checked on the ticks as swing left them. Events outside the loop go behind
    // `kept`, beyond the returned count, and are not sorted.
    const auto kept = std::stable_partition (events.begin(), events.end(), [loopLengthTicks] (const CompiledEvent& e)
                                             { return e.tick >= 0 && e.tick < loopLengthTicks; });
    // Sorting has to follow swing, which can change the order: a hit moved from 480 to 634 now
    // comes after another pad's at 600. Events on equal ticks keep the segment's order.
    std::stable_sort (events.begin(), kept, [] (const CompiledEvent& a, const CompiledEvent& b)
                      { return a.tick < b.tick; });

    return static_cast<int> (kept - events.begin());
}

int SequencerScheduler::resolveStepMix (int mixId,
                                        const MixesModel& mixes,
                                        std::map<int, int>& cache,
                                        std::vector<CompiledMix>& songMixes)
{
    // Misses are cached as −1 as well, so an unknown id searches the tree only once per compile.
    if (const auto cached = cache.find (mixId); cached != cache.end())
        return cached->second;

    juce::ValueTree node;
    for (const auto& child : mixes.getMixesTree())
    {
        if (child.hasType (ids::mix) && static_cast<int> (child.getProperty (ids::mixId, 0)) == mixId)
        {
            node = child;
            break;
        }
    }

    if (! node.isValid())
    {
        cache[mixId] = -1;
        return -1;
    }

    const MixModel mix (node);
    CompiledMix compiled;
    compiled.mixId = mixId;

    for (int pad = 0; pad < numPads; ++pad)
    {
        // A property the pad doesn't have takes the default of `PadMixOverride`, the same value a
        // trigger carries without a mix.
        const PadMixOverride defaults;
        const auto asFloat = [&] (const juce::Identifier& id, float fallback)
        {
            return static_cast<float> (static_cast<double> (mix.getPadMixProperty (pad, id, static_cast<double> (fallback))));
        };
        const auto asInt = [&] (const juce::Identifier& id, int fallback)
        {
            return static_cast<int> (mix.getPadMixProperty (pad, id, fallback));
        };
        const auto asBool = [&] (const juce::Identifier& id, bool fallback)
        {
            return static_cast<bool> (mix.getPadMixProperty (pad, id, fallback));
        };

        auto& values = compiled.pads[static_cast<std::size_t> (pad)];
        values.volume = asFloat (ids::volume, defaults.volume);
        values.pan = asFloat (ids::pan, defaults.pan);
        values.padMuted = asBool (ids::padMuted, defaults.padMuted);
        values.padSoloed = asBool (ids::padSoloed, defaults.padSoloed);
        values.filterCutoff = asFloat (ids::filterCutoff, defaults.filterCutoff);
        values.filterResonance = asFloat (ids::filterResonance, defaults.filterResonance);
        values.filterEnvAmount = asFloat (ids::filterEnvAmount, defaults.filterEnvAmount);
        values.ssm2044Bypass = asBool (ids::ssm2044Bypass, defaults.ssm2044Bypass);
        values.chebyshevPreset = asInt (ids::chebyshevPreset, defaults.chebyshevPreset);
        values.chebyshevBypass = asBool (ids::chebyshevBypass, defaults.chebyshevBypass);
        values.attackTime = asInt (ids::attackTime, defaults.attackTime);
        values.decayTime = asInt (ids::decayTime, defaults.decayTime);
        values.sustainLevel = asInt (ids::sustainLevel, defaults.sustainLevel);
        values.releaseTime = asInt (ids::releaseTime, defaults.releaseTime);

        if (values.padSoloed)
            ++compiled.soloCount;
    }

    songMixes.push_back (compiled);
    // An index stays right when the vector reallocates, where a pointer would not. The cache is
    // valid only together with the `songMixes` it was filled for.
    const auto index = static_cast<int> (songMixes.size()) - 1;
    cache[mixId] = index;
    return index;
}

//==============================================================================
std::int64_t SequencerScheduler::stepStartTick (int stepIndex) const
{
    const auto* playback = current.load (std::memory_order_relaxed);
    if (playback == nullptr || stepIndex < 0)
        return -1;

    // The search goes by step list index, so a step that the compile skipped yields −1.
    for (const auto& step : playback->songSteps)
        if (step.stepIndex == stepIndex)
            return step.startTick;

    return -1;
}

bool SequencerScheduler::songTiming (std::int64_t tick, double& elapsedSeconds, double& totalSeconds) const
{
    // Relaxed is enough, since the message thread stored this pointer itself. On a false return
    // both outputs keep the caller's values.
    const auto* playback = current.load (std::memory_order_relaxed);
    if (playback == nullptr || playback->songSteps.empty())
        return false;

    const auto ppq = static_cast<double> (playback->ppq < 2 ? 1 : playback->ppq);
    elapsedSeconds = 0.0;
    totalSeconds = 0.0;

    for (const auto& step : playback->songSteps)
    {
        if (step.lengthTicks <= 0 || ! isUsableTempo (step.bpm))
            continue;

        const auto secondsPerTick = 60.0 / (step.bpm * ppq);
        const auto ticks = step.lengthTicks * (step.repeats < 2 ? 1 : step.repeats);
        totalSeconds += static_cast<double> (ticks) * secondsPerTick;

        // Steps already passed count in full and the current one in part. With 3840 ticks at 120
        // BPM, then 3840 at 60, and 960 ticks per quarter, tick 5760 gives 2 + 2 of 6 seconds.
        // Beyond the end, elapsed equals total.
        if (step.startTick < tick)
            elapsedSeconds += static_cast<double> (std::min (tick - step.startTick, ticks)) * secondsPerTick;
    }

    return true;
}

std::vector<std::int64_t> SequencerScheduler::stepDurations() const
{
    std::vector<std::int64_t> durations;
    const auto* playback = current.load (std::memory_order_relaxed);
    if (playback == nullptr)
        return durations;

    // There is one entry per compiled step, repeats included, so positions follow `songSteps` and
    // not the step list.
    for (const auto& step : playback->songSteps)
        durations.push_back (step.lengthTicks > 0 ? step.lengthTicks * (step.repeats < 2 ? 1 : step.repeats) : 0);

    return durations;
}

std::int64_t SequencerScheduler::lengthInSamples (double sampleRate, double fallbackBpm) const
{
    return playbackLength (current.load (std::memory_order_relaxed), sampleRate, fallbackBpm);
}

std::int64_t SequencerScheduler::playbackLength (const CompiledPlayback* playback, double sampleRate, double fallbackBpm) noexcept
{
    // Written as a negation so that a NaN rate returns 0 as well.
    if (playback == nullptr || ! (sampleRate > 0.0))
        return 0;

    const auto ppq = static_cast<double> (std::max (1, playback->ppq));

    if (playback->isSongMode())
    {
        std::int64_t total = 0;
        // Each step is rounded to whole samples before it is added. Two passes of 3840 ticks at
        // 960 per quarter and 120 BPM last 4 seconds, or 192000 samples at 48 kHz.
        for (const auto& step : playback->songSteps)
            if (step.lengthTicks > 0 && isUsableTempo (step.bpm))
                total += std::llround (std::max (1, step.repeats) * static_cast<double> (step.lengthTicks) / ppq * 60.0 / step.bpm * sampleRate);

        return total;
    }

    if (playback->loopLengthTicks > 0 && isUsableTempo (fallbackBpm))
        return std::llround (static_cast<double> (playback->loopLengthTicks) / ppq * 60.0 / fallbackBpm * sampleRate);

    return 0;
}
} // namespace tulo
