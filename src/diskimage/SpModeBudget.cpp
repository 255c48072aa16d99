/*
 * Works out how much of the SP-1200's sample and sequence memory a project would take, and turns
 * that into a status and a short readout. Each pad's trimmed region is scaled by its pitch to
 * samples at the disk rate, and collectPadFilesInto gathers the results into a kit list.
 * Separately, sequenceRegionData converts segments, songs and mixes, and sequenceBudget measures
 * the space between them. memoryStatus joins both results, so the kit list and the budget must be
 * made from the same tree before it is called.
 */
#include "diskimage/SpModeBudget.h"

#include "diskimage/DiskConversion.h"
#include "state/Identifiers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace tulo
{
namespace
{
    // A NaN rate fails both tests, so it reaches the caller's division and saturated turns the
    // result into the largest int.
    bool isSpRate (double rate) { return rate <= 0.0 || std::abs (rate - project::SpModeBudget::spRate) <= 0.5; }

    int saturated (double count)
    {
        // Casting a double outside the int range is undefined, so the limit is tested first. The
        // negated comparison also catches NaN, which gives the largest int rather than a small,
        // harmless-looking count. Negative counts give 0.
        constexpr auto most = static_cast<double> (std::numeric_limits<int>::max());
        return ! (count < most) ? std::numeric_limits<int>::max() : static_cast<int> (std::max (count, 0.0));
    }
} // namespace

double pitchRatioFromSemitones (double semitones)
{
    if (! std::isfinite (semitones) || semitones == 0.0)
        return 1.0;
    // The clamp keeps the ratio finite and above zero, between 1/1024 and 1024, so later divisions
    // by a pitched rate stay defined. 12 semitones give 2.
    return std::pow (2.0, std::clamp (semitones, -120.0, 120.0) / 12.0);
}

int engineSamplesToRate (int count, double rate)
{
    if (count <= 0)
        return 0;
    if (isSpRate (rate))
        return count;
    // 100 SP samples at 44,100 Hz come to 169.35 and give 169, which engineToSpSamples takes back
    // to 100.
    return saturated (std::floor (static_cast<double> (count) * rate / project::SpModeBudget::spRate));
}
} // namespace tulo

namespace tulo::project::SpModeBudget
{
namespace
{
    // Words counted per segment, so the kit's total is 262,120 words with four segments and
    // 524,240 with eight.
    constexpr int segmentCapacity = 65530;
    // With fewer free bytes than this between segments and songs, memoryStatus reports low.
    constexpr int lowSequenceBytes = 3712;

    /** Segments with at least one event, songs with at least one step: what an export writes. */
    bool hasChildren (const juce::ValueTree& node, const juce::Identifier& list)
    {
        return node.getChildWithName (list).getNumChildren() > 0;
    }

    /** Allocated words of the kit in 64 bits: one pad pitched far down can take more words
        than an int holds, and a wrapped sum must never read as room to spare. */
    juce::int64 usedWords (const std::vector<sp1200::KitSound>& sounds)
    {
        std::set<const void*> counted;
        juce::int64 total = 0;
        for (const auto& sound : sounds)
        {
            // Sounds with the same non-null groupKey share one allocation, so only the first one
            // met adds its size. A null key means the sound stands alone and is counted each time.
            if (sound.groupKey != nullptr && ! counted.insert (sound.groupKey).second)
                continue;
            // Nine words on top of the samples, rounded up to an even count: 100 and 101 samples
            // both take 110. longestFittingSound inverts this sum, so the two must change
            // together.
            total += (static_cast<juce::int64> (sound.spSamples) + 10) & ~juce::int64 { 1 };
        }
        return total;
    }

    juce::String tenths (double value)
    {
        // Rounding down means the readout does not promise more time than there is: 2.39 shows as
        // 2.3. Negative or non-finite values show as 0.0.
        const auto held = std::isfinite (value) ? std::max (value, 0.0) : 0.0;
        return juce::String (std::floor (held * 10.0) / 10.0, 1);
    }
} // namespace

int engineToSpSamples (juce::int64 count, double rate)
{
    if (count <= 0)
        return 0;
    if (isSpRate (rate))
        return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int> (count);
    // Rounding up keeps a fraction of a sample from being left out of the budget: 100 samples at
    // 44,100 Hz come to 59.05 and count as 60.
    return saturated (std::ceil (static_cast<double> (count) * spRate / rate));
}

double effectiveRate (double rate, double ratio)
{
    // Pitching up is treated as a faster source rate, so the sound takes fewer words. One second
    // at 44,100 Hz with ratio 2 becomes 88,200 Hz and 13,020 SP samples instead of 26,040.
    return (rate > 0.0 ? rate : spRate) * (ratio > 0.0 ? ratio : 1.0);
}

double padPitchRatio (const juce::ValueTree& padTree)
{
    return pitchRatioFromSemitones (static_cast<double> (padTree.getProperty (ids::turntableCleanPitch, 0.0)));
}

juce::ValueTree findPadTree (const juce::ValueTree& padsTree, int bank, int padInBank)
{
    // Nodes are matched by their stored index, not by their position, so the tree's order doesn't
    // matter. A node without an index reads as -1 and can't match a pad from 0 to 31.
    for (const auto& bankTree : padsTree)
        if (bankTree.hasType (ids::bank) && static_cast<int> (bankTree.getProperty (ids::bankIndex, -1)) == bank)
        {
            for (const auto& pad : bankTree)
                if (pad.hasType (ids::pad) && static_cast<int> (pad.getProperty (ids::index, -1)) == padInBank)
                    return pad;
            return {};
        }
    return {};
}

PadMemoryUse padMemoryUse (const juce::ValueTree& padTree, const LengthFunction& lengthFunction, int padNumber)
{
    // Pads holding an instrument, and pads without a sample, take no sample memory here.
    if (! padTree.isValid() || padTree.getChildWithName (ids::padInstrument).isValid()
        || padTree.getProperty (ids::sampleId).toString().isEmpty())
        return {};
    // Without a length source the pad still counts as loaded. That is enough for
    // sequenceRegionData, which only asks whether the state is none.
    if (! lengthFunction)
        return { PadMemoryUse::takesWords, 0 };

    const auto info = lengthFunction (padNumber);
    if (info.lengthSamples < 1)
        return { PadMemoryUse::unknownLength, 0 };

    const auto length = static_cast<double> (info.lengthSamples);
    const auto pointAt = [&padTree, length] (const juce::Identifier& id, float fallback)
    {
        const auto point = static_cast<float> (static_cast<double> (padTree.getProperty (id, fallback)));
        // A point is a fraction of the sample, rounded to a whole sample and held inside it. A
        // non-finite point becomes 0.
        const auto position = std::isfinite (point) ? std::round (static_cast<double> (point) * length) : 0.0;
        return static_cast<juce::int64> (std::clamp (position, 0.0, length));
    };
    // The absolute difference lets the start lie after the end. Points 0.25 and 0.75 of 1,000
    // samples give 500 in either order.
    const auto region = std::abs (pointAt (ids::endPoint, 1.0f) - pointAt (ids::startPoint, 0.0f));
    if (region <= 3)
        return {};
    const auto sp = engineToSpSamples (region, effectiveRate (info.sampleRate, padPitchRatio (padTree)));
    // The length is tested again after conversion, since a region of four or more samples can
    // shrink to three or fewer when pitched up.
    if (sp <= 3)
        return {};
    return { PadMemoryUse::takesWords, sp };
}

sp1200::SequenceData sequenceRegionData (const juce::ValueTree& projectTree, double tempo, const LengthFunction& lengthFunction)
{
    const auto sequencer = projectTree.getChildWithName (ids::sequencer);
    const auto pads = projectTree.getChildWithName (ids::pads);

    sp1200::KitTuningTable table;
    for (int n = 0; n < 32; ++n)
    {
        const auto pad = findPadTree (pads, n / 8, n % 8);
        // A pad of unknown length still enters the table; only pads that take nothing are left
        // out.
        if (padMemoryUse (pad, lengthFunction, n).state == PadMemoryUse::none)
            continue;
        // The table is indexed by disk slot, while n counts project pads.
        const auto slot = static_cast<size_t> (sp1200::diskSlotForPad (n));
        const auto tuning = sp1200::readPadTuning (pad);
        table.loaded[slot] = true;
        table.baseTuning[slot] = tuning.semitones;
        table.decayMode[slot] = tuning.useDecay;
    }

    juce::StringArray scratch;
    // The scratch list collects the converters' report lines, which are dropped here because only
    // the data is wanted.
    sp1200::reportDecayLocks (sequencer, table, scratch);

    // The conversions give one record per segment and song child, in order; keep those an
    // export would write.
    sp1200::SequenceData data;
    {
        auto converted = sp1200::reportEvents (sequencer, scratch, &table, nullptr);
        size_t k = 0;
        for (const auto& segment : sequencer.getChildWithName (ids::segments))
            if (segment.hasType (ids::segment) && k < converted.size())
            {
                if (hasChildren (segment, ids::events))
                    data.segments.push_back (std::move (converted[k]));
                // k advances for empty segments too, since they have a record of their own.
                // Advancing only on kept ones would pair later segments with the wrong data.
                ++k;
            }
    }
    {
        const auto songs = projectTree.getChildWithName (ids::songs);
        auto converted = sp1200::reportSongSteps (songs, tempo > 0.0 ? tempo : 90.0, scratch);
        size_t k = 0;
        for (const auto& song : songs)
            if (song.hasType (ids::song) && k < converted.size())
            {
                if (hasChildren (song, ids::steps))
                    data.songs.push_back (std::move (converted[k]));
                ++k;
            }
    }
    data.storedMixes = sp1200::reportMixes (projectTree.getChildWithName (ids::mixes), scratch);

    return data;
}

SequenceBudget sequenceBudget (const juce::ValueTree& projectTree, double tempo, const LengthFunction& lengthFunction)
{
    // Only the two bounds words are read, so the region is measured rather than laid out.
    SequenceBudget budget;
    // A default SequenceBudget stays invalid, and memoryStatus then judges the sounds alone.
    budget.valid = true;
    std::uint16_t segmentsHighWater = 0, songsLowWater = 0;
    if (sp1200::measureSequenceRegion (sequenceRegionData (projectTree, tempo, lengthFunction), segmentsHighWater, songsLowWater).ok)
    {
        budget.segmentsEnd = segmentsHighWater - sp1200::sequence::baseAddress;
        // The low-water address is itself free, hence the added 1. With marks at base + 100 and
        // base + 599, the offsets are 100 and 600, leaving 500 bytes.
        budget.songsStart = songsLowWater - sp1200::sequence::baseAddress + 1;
        budget.fits = true;
    }
    else
    {
        // Both offsets at the region's end leave no free bytes, and fits stays false, so
        // memoryStatus gives status 2.
        budget.segmentsEnd = sp1200::sequence::regionBytes;
        budget.songsStart = sp1200::sequence::regionBytes;
    }
    return budget;
}

MemoryStatus memoryStatus (bool eightSegments, const sp1200::KitSoundList& kitSounds, const SequenceBudget& sequenceBudget)
{
    const auto fit = sp1200::fitSoundsToSegments (kitSounds.sounds, eightSegments);
    const auto segments = eightSegments ? 8 : 4;
    const auto remaining = static_cast<juce::int64> (segments) * segmentCapacity - usedWords (kitSounds.sounds);
    // The longest block is only asked for once the kit has been placed; otherwise it reads as 0.
    const auto longest = fit.ok ? sp1200::longestFreeBlock (kitSounds.sounds, eightSegments) : 0;

    MemoryStatus result;
    result.remainingSeconds = static_cast<double> (std::max (remaining, juce::int64 { 0 })) / spRate;
    result.longestSeconds = static_cast<double> (std::max (longest, 0)) / spRate;
    result.anyUnknown = kitSounds.anyUnknown;

    const auto freeBytes = sequenceBudget.songsStart - sequenceBudget.segmentsEnd;
    const auto sequenceFails = sequenceBudget.valid && ! (sequenceBudget.fits && freeBytes >= 0);
    const auto sequenceLow = sequenceBudget.valid && freeBytes < lowSequenceBytes;
    // Not fitting outranks running low. Low begins under a tenth of the sample words, such as
    // 52,424 of 524,240 with eight segments.
    if (! fit.ok || sequenceFails)
        result.status = 2;
    else if (remaining < static_cast<juce::int64> (segments) * (segmentCapacity / 10) || sequenceLow)
        result.status = 1;
    return result;
}

juce::String memoryReadoutText (double remainingSeconds, double longestSeconds)
{
    const auto first = tenths (remainingSeconds);
    const auto second = tenths (longestSeconds);
    // The second figure appears only if it differs after rounding, as in "Memory 10.0s/2.5s".
    return "Memory " + first + "s" + (second != first ? "/" + second + "s" : juce::String());
}

int longestFittingSound (bool eightSegments, const std::vector<sp1200::KitSound>& kitSounds)
{
    // A free block of 110 words holds 101 samples, because usedWords counts exactly 110 for them.
    return std::max (0, (sp1200::longestFreeBlock (kitSounds, eightSegments) & ~1) - 9);
}
} // namespace tulo::project::SpModeBudget

namespace tulo::sp1200
{
KitSoundList collectPadFiles (const juce::ValueTree& projectTree, const project::SpModeBudget::LengthFunction& lengthFunction,
                              int excludedPad)
{
    KitSoundList list;
    collectPadFilesInto (list, projectTree, lengthFunction, excludedPad);
    return list;
}

void collectPadFilesInto (KitSoundList& list, const juce::ValueTree& projectTree,
                          const project::SpModeBudget::LengthFunction& lengthFunction, int excludedPad)
{
    using project::SpModeBudget::PadMemoryUse;
    // The labels are made once and shared, so a kept list takes them without allocating.
    static const auto labels = []
    {
        std::array<juce::String, 32> made;
        for (int n = 0; n < 32; ++n)
            made[static_cast<size_t> (n)] = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + n / 8)) + juce::String (n % 8 + 1);
        return made;
    }();

    // Clearing keeps the vector's capacity, which is what lets a reused list avoid allocating.
    list.sounds.clear();
    list.anyUnknown = false;
    if (! lengthFunction)
        return;
    const auto pads = projectTree.getChildWithName (ids::pads);
    for (int n = 0; n < 32; ++n)
    {
        if (n == excludedPad)
            continue;
        const auto use = project::SpModeBudget::padMemoryUse (project::SpModeBudget::findPadTree (pads, n / 8, n % 8), lengthFunction, n);
        // An unmeasured pad adds no sound, so the flag is the only sign that the list understates
        // the kit.
        if (use.state == PadMemoryUse::unknownLength)
            list.anyUnknown = true;
        else if (use.state == PadMemoryUse::takesWords)
            list.sounds.push_back ({ use.spSamples, nullptr, labels[static_cast<size_t> (n)] });
    }
}
} // namespace tulo::sp1200
