#include "engine/sequencer/SequencerScheduler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tulo
{
namespace
{
    // Positions beyond this many ticks (about 300,000 years at 960 per quarter note) are
    // treated as an invalid transport, so that no tick arithmetic can overflow.
    constexpr double maxWindowTicks = 9.0e15;

    constexpr double passEndTolerance = 1.0e-6; // samples

    bool isPadIndex (int pad) noexcept { return pad >= 0 && pad < SequencerScheduler::numPads; }

    std::uint32_t padBit (int pad) noexcept { return 1u << static_cast<unsigned> (pad); }

    int clampOffset (double offset, int n) noexcept
    {
        if (! (offset > 0.0)) // negative or NaN
            return 0;

        return offset >= static_cast<double> (n - 1) ? n - 1 : static_cast<int> (offset);
    }

    std::int64_t positiveModulo (std::int64_t value, std::int64_t divisor) noexcept
    {
        const auto remainder = value % divisor;
        return remainder < 0 ? remainder + divisor : remainder;
    }

    std::int64_t stepEnd (const CompiledSongStep& step) noexcept
    {
        return step.startTick + static_cast<std::int64_t> (step.repeats) * step.lengthTicks;
    }
} // namespace

//==============================================================================
int SequencerScheduler::scheduleBlock (bool playing, double ppqPosition, double tempo, int numSamples, double sampleRate)
{
    triggerCount = 0;
    songEnded = false;

    const auto* playback = current.load (std::memory_order_acquire);
    // Release: every read of an older slot in earlier blocks happens before the message
    // thread, having seen this generation, may rewrite that slot.
    observedGeneration.store (playback != nullptr ? playback->generation : 0, std::memory_order_release);

    if (playback != nullptr && playback->isSongMode())
        scheduleSongBlock (*playback, playing, ppqPosition, tempo, numSamples, sampleRate);
    else
        scheduleSegmentBlock (playback, playing, ppqPosition, tempo, numSamples, sampleRate);

    return triggerCount;
}

std::span<const SequencerTrigger> SequencerScheduler::getTriggers() const noexcept
{
    return { triggerQueue.data(), static_cast<std::size_t> (triggerCount) };
}

//==============================================================================
void SequencerScheduler::scheduleSegmentBlock (const CompiledPlayback* playback,
                                               bool playing,
                                               double ppqPosition,
                                               double tempo,
                                               int n,
                                               double rate)
{
    lastSongLength = -1;
    clearSongReadouts();

    const int ppq = playback != nullptr ? playback->ppq : defaultPpq;
    const bool valid = playing && rate > 0.0 && n >= 1 && tempo > 0.0 && std::isfinite (tempo) && std::isfinite (ppqPosition);

    const auto windowStart = ppq * ppqPosition;
    const auto windowEnd = ppq * (ppqPosition + tempo / 60.0 * n / rate);

    if (! valid || ! (std::abs (windowStart) < maxWindowTicks && std::abs (windowEnd) < maxWindowTicks))
    {
        stopSegment (ppq, ppqPosition);
        return;
    }

    const auto offsetOf = [&] (double tick)
    {
        return clampOffset (std::round ((tick / ppq - ppqPosition) * 60.0 / tempo * rate), n);
    };
    // An event belongs to the block its rounded sample falls in: the window is half a sample
    // earlier than the block, so that no event is held back to a block's last sample and the
    // same event lands on the same sample whatever the block size.
    const auto halfSample = 0.5 * ppq * tempo / 60.0 / rate;
    const auto firstTick = windowStart - halfSample;
    const auto endTick = windowEnd - halfSample;

    // The notes of an older playback, and those left behind by a jump back, end in full:
    // a sample pad's gate voice would otherwise sound on, a looping one until its next hit.
    bool regenerated = false;
    if (playback != nullptr && playback->generation != lastGeneration)
    {
        flush();
        regenerated = true;
    }

    if (lastEndTick - 1.0e-6 > windowStart) // the position went back: a loop, relocation or restart
    {
        flush();
        lastLoopIndex = -1;
        loopStartMask = 0;
    }

    lastEndTick = windowEnd;
    wasPlaying = true;

    if (playback != nullptr)
    {
        lastGeneration = playback->generation;
        const auto length = playback->loopLengthTicks;

        if (playback->eventCount >= 1 && length >= 1)
        {
            const auto lengthTicks = static_cast<double> (length);
            const auto pass = static_cast<std::int64_t> (std::floor (windowStart / lengthTicks));
            const auto passStart = pass * length;
            const bool catchUp = regenerated && playback->retriggerLoopStart && windowStart >= 0.0;

            for (int i = 0; i < playback->eventCount && triggerCount < maxTriggers; ++i)
            {
                const auto& event = playback->events[static_cast<std::size_t> (i)];

                if (catchUp && event.tick == 0 && windowStart > static_cast<double> (passStart))
                {
                    const bool playedThisPass = pass == lastLoopIndex && isPadIndex (event.pad)
                                                && (loopStartMask & padBit (event.pad)) != 0;
                    if (! playedThisPass)
                    {
                        startNote (event, offsetOf (static_cast<double> (passStart)), std::llround (windowStart), nullptr);
                        markLoopStartPad (event.pad, pass);
                    }
                }

                std::int64_t k = 0;
                if (firstTick > event.tick)
                    k = static_cast<std::int64_t> (std::ceil ((firstTick - event.tick) / lengthTicks));

                for (auto t = event.tick + k * length; static_cast<double> (t) < endTick && triggerCount < maxTriggers; t += length)
                {
                    if (static_cast<double> (t) < firstTick)
                        continue;

                    startNote (event, offsetOf (static_cast<double> (t)), t, nullptr);
                    if (event.tick == 0)
                        markLoopStartPad (event.pad, t / length);
                }
            }
        }
    }

    endReleasesBefore (firstTick, endTick, offsetOf);
    finishBlock();
}

void SequencerScheduler::stopSegment (int ppq, double ppqPosition)
{
    if (wasPlaying)
        flush();

    pendingReleaseCount = 0;
    wasPlaying = false;
    lastLoopIndex = -1;
    loopStartMask = 0;
    lastEndTick = std::isfinite (ppqPosition) ? ppq * ppqPosition : 0.0;
    finishBlock();
}

//==============================================================================
void SequencerScheduler::scheduleSongBlock (const CompiledPlayback& playback,
                                            bool playing,
                                            double ppqPosition,
                                            double tempo,
                                            int n,
                                            double rate)
{
    if (! playing || ! (rate > 0.0) || n <= 0)
    {
        if (wasPlaying)
            flush();

        pendingReleaseCount = 0;
        wasPlaying = false;
        clearSongReadouts();
        finishBlock();
        return;
    }

    if (! wasPlaying)
    {
        songPosition = 0.0;
        pendingReleaseCount = 0;
    }

    const auto songLength = playback.songLengthTicks;

    if (playback.generation != lastGeneration)
    {
        const bool keepPosition = lastSongLength > 0 && songPosition >= 0.0
                                  && songPosition < static_cast<double> (songLength);
        if (! keepPosition)
            songPosition = 0.0;

        // The old playback's notes end as they do in segment mode; dropping them unended
        // would leave gate voices and instrument notes hanging.
        flush();
    }

    lastGeneration = playback.generation;
    lastSongLength = songLength;

    if (std::isfinite (tempo) && std::isfinite (ppqPosition) && tempo > 0.0)
        lastEndTick = playback.ppq * (ppqPosition + tempo / 60.0 * n / rate);

    const auto seek = pendingSeekTick.exchange (-1, std::memory_order_relaxed);

    if (songLength <= 0)
    {
        clearSongReadouts();
        finishBlock();
        return;
    }

    if (seek >= 0)
    {
        if (wasPlaying)
            flush();

        songPosition = seek < songLength ? static_cast<double> (seek) : 0.0;
    }

    wasPlaying = true;

    const auto lengthTicks = static_cast<double> (songLength);
    auto pos = std::isfinite (songPosition) ? songPosition : 0.0;
    if (playback.songLoop && pos >= lengthTicks) // the last block ended right at the wrap
    {
        flush();
        pos = std::fmod (pos, lengthTicks);
    }

    const auto& steps = playback.songSteps;
    const auto& mixes = playback.songMixes;

    const auto mixOf = [&mixes] (const CompiledSongStep& step) -> const CompiledMix*
    {
        return juce::isPositiveAndBelow (step.mixIndex, static_cast<int> (mixes.size()))
                   ? &mixes[static_cast<std::size_t> (step.mixIndex)]
                   : nullptr;
    };

    activeMixId = -1;
    for (const auto& step : steps)
    {
        if (static_cast<double> (step.startTick) <= pos && pos < static_cast<double> (stepEnd (step)))
        {
            if (const auto* mix = mixOf (step))
                activeMixId = mix->mixId;
            break;
        }
    }
    displayMixId.store (activeMixId, std::memory_order_relaxed);

    const auto ppq = static_cast<double> (playback.ppq);
    int done = 0;
    std::size_t cursor = 0;

    for (;;)
    {
        if (pos >= lengthTicks)
        {
            if (! playback.songLoop)
            {
                flush (clampOffset (done, n));
                songEnded = true;
                break;
            }

            auto wrapped = pos - lengthTicks;
            if (wrapped < 0.0 || wrapped >= lengthTicks)
                wrapped = 0.0;

            // Pending notes end at the wrap, as they do when a segment's transport jumps
            // back: carried over, an old note's end would cut the pad restarting at the top.
            flush (clampOffset (done, n));

            pos = wrapped;
            cursor = 0;
            if (done >= n)
                break;
            continue;
        }

        while (cursor < steps.size() && static_cast<double> (stepEnd (steps[cursor])) <= pos)
            ++cursor;

        if (cursor >= steps.size())
            break;

        const auto& step = steps[cursor];
        currentSongStep.store (step.stepIndex, std::memory_order_relaxed);

        const auto ticksPerSample = step.bpm / 60.0 * ppq / rate;
        if (! std::isfinite (ticksPerSample) || ! (ticksPerSample > 0.0) || step.lengthTicks <= 0)
            break;

        const auto whole = static_cast<std::int64_t> (pos);
        const auto passStart = whole - positiveModulo (whole - step.startTick, step.lengthTicks);
        const auto passEnd = std::min (passStart + step.lengthTicks, songLength);

        // A pass end that falls on a whole sample must not be pushed one sample late by
        // rounding noise, or the song clock would drift a sample per pass.
        const auto samplesToPassEnd = (static_cast<double> (passEnd) - pos) / ticksPerSample;
        const auto toPassEnd = std::max (1.0, std::ceil (samplesToPassEnd - passEndTolerance));
        const auto remaining = n - done;
        const auto chunk = toPassEnd < remaining ? static_cast<int> (toPassEnd) : remaining;
        const auto chunkEnd = pos + chunk * ticksPerSample;
        const auto* mix = mixOf (step);

        const auto offsetOf = [&] (double tick)
        {
            return clampOffset (static_cast<double> (std::llround ((tick - pos) / ticksPerSample) + done), n);
        };

        const auto first = static_cast<std::size_t> (step.firstEvent);
        const auto last = first + static_cast<std::size_t> (step.eventCount);
        for (auto e = first; e < last && e < playback.songEvents.size(); ++e)
        {
            const auto& event = playback.songEvents[e];
            const auto t = passStart + event.tick;
            const auto tick = static_cast<double> (t);
            if (! (pos <= tick && tick < chunkEnd && t < passEnd))
                continue;

            const PadMixOverride* padMix = nullptr;
            if (mix != nullptr && isPadIndex (event.pad))
            {
                padMix = &mix->pads[static_cast<std::size_t> (event.pad)];
                if (padMix->padMuted || (mix->soloCount > 0 && ! padMix->padSoloed))
                    continue;
            }

            startNote (event, offsetOf (tick), t, padMix);
        }

        endReleasesBefore (pos, chunkEnd, offsetOf);

        done += chunk;
        pos = toPassEnd > remaining ? chunkEnd : static_cast<double> (passEnd);

        if (done >= n)
            break;
    }

    songPosition = pos;
    songTickPosition.store (juce::jlimit<std::int64_t> (0, songLength, static_cast<std::int64_t> (pos)), std::memory_order_relaxed);
    finishBlock();
}

//==============================================================================
void SequencerScheduler::startNote (const CompiledEvent& event, int offset, std::int64_t baseTick, const PadMixOverride* mix)
{
    // Every pending note keeps a place in the queue for its end, so that no block can fill up
    // with starts and lose an end: a start is queued only with room for itself, its own end
    // and the ends of all notes pending. A start that finds no room never sounds, and leaves
    // no end behind that would later cut another note of the same pad.
    const bool releaseScheduled = event.gateLength > 0 && pendingReleaseCount < maxPendingReleases;
    if (triggerCount + pendingReleaseCount + (releaseScheduled ? 2 : 1) > maxTriggers)
        return;

    if (releaseScheduled)
        pendingReleases[static_cast<std::size_t> (pendingReleaseCount++)] = { event.pad, baseTick + event.gateLength, event.pitchOffset };

    auto& record = unsortedQueue[static_cast<std::size_t> (triggerCount++)];
    record = {};
    record.sampleOffset = offset;
    record.pad = event.pad;
    record.velocity = event.velocity;
    record.isNoteOn = true;
    record.pitchOffset = event.pitchOffset;
    record.hasStartOverride = event.hasStartOverride;
    record.startOverride = event.startOverride;
    record.hasEndOverride = event.hasEndOverride;
    record.endOverride = event.endOverride;
    record.hasPadOverride = mix != nullptr;
    if (mix != nullptr)
        record.padOverride = *mix;
    record.releaseScheduled = releaseScheduled;
    record.hasBasePitch = event.hasBasePitch;
    record.basePitch = event.basePitch;
}

void SequencerScheduler::endNote (const PendingRelease& release, int offset)
{
    // Never full for an end: startNote keeps a place for every pending one.
    jassert (triggerCount < maxTriggers);
    if (triggerCount >= maxTriggers)
        return;

    auto& record = unsortedQueue[static_cast<std::size_t> (triggerCount++)];
    record = {};
    record.sampleOffset = offset;
    record.pad = release.pad;
    record.pitchOffset = release.pitchOffset;
}

void SequencerScheduler::flush (int offset)
{
    for (int i = 0; i < pendingReleaseCount; ++i)
        endNote (pendingReleases[static_cast<std::size_t> (i)], offset);

    pendingReleaseCount = 0;
}

template <typename OffsetOf>
void SequencerScheduler::endReleasesBefore (double from, double to, const OffsetOf& offsetOf)
{
    int kept = 0;
    for (int i = 0; i < pendingReleaseCount; ++i)
    {
        const auto& release = pendingReleases[static_cast<std::size_t> (i)];
        const auto tick = static_cast<double> (release.releaseTick);

        if (tick >= to)
            pendingReleases[static_cast<std::size_t> (kept++)] = release;
        else if (tick >= from)
            endNote (release, offsetOf (tick));
        else // skipped by a jump: the note still sounds and ends now
            endNote (release, 0);
    }
    pendingReleaseCount = kept;
}

void SequencerScheduler::markLoopStartPad (int pad, std::int64_t pass)
{
    if (pass != lastLoopIndex)
    {
        lastLoopIndex = pass;
        loopStartMask = 0;
    }

    if (isPadIndex (pad))
        loopStartMask |= padBit (pad);
}

void SequencerScheduler::finishBlock()
{
    const auto count = static_cast<std::size_t> (triggerCount);
    std::iota (sortOrder.begin(), sortOrder.begin() + static_cast<std::ptrdiff_t> (count), std::uint16_t { 0 });

    // Sorting indices keeps equal records in the order they were queued and moves each
    // record once.
    std::sort (sortOrder.begin(), sortOrder.begin() + static_cast<std::ptrdiff_t> (count), [this] (std::uint16_t a, std::uint16_t b)
               {
        const auto& x = unsortedQueue[a];
        const auto& y = unsortedQueue[b];
        if (x.sampleOffset != y.sampleOffset)
            return x.sampleOffset < y.sampleOffset;
        if (x.isNoteOn != y.isNoteOn)
            return ! x.isNoteOn;
        return a < b; });

    for (std::size_t i = 0; i < count; ++i)
        triggerQueue[i] = unsortedQueue[sortOrder[i]];

    std::uint32_t mask = 0;
    for (int i = 0; i < pendingReleaseCount; ++i)
        if (const auto pad = pendingReleases[static_cast<std::size_t> (i)].pad; isPadIndex (pad))
            mask |= padBit (pad);

    heldPadMask = mask;
}

void SequencerScheduler::clearSongReadouts() noexcept
{
    currentSongStep.store (-1, std::memory_order_relaxed);
    songTickPosition.store (-1, std::memory_order_relaxed);
    displayMixId.store (-1, std::memory_order_relaxed);
    activeMixId = -1;
}
} // namespace tulo
