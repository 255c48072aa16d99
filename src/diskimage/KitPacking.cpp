/*
 * Places a kit's sounds in the machine's sample segments and reports how much room a kit takes and
 * leaves. fitSoundsToSegments does the placing: it gathers sounds by shared buffer, sorts the
 * groups by size and puts each in the first segment with room. fitKitToSegments feeds it disk
 * sounds, and longestFreeBlock reruns it to find the largest free tail. The word totals come from
 * sizes alone, so room left in total does not promise that a kit fits. No state is kept between
 * calls.
 */
#include "diskimage/KitPacking.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace tulo::sp1200
{
namespace
{
    struct Group
    {
        int allocated = 0;
        int samples = 0;
        juce::String label;
        std::vector<size_t> members;
    };

    juce::String who (const KitSound& sound, size_t index)
    {
        return sound.label.isNotEmpty() ? sound.label : "sound " + juce::String (static_cast<int> (index));
    }
} // namespace

std::vector<int> availableSegments (bool eightSegments)
{
    return eightSegments ? std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7 } : std::vector<int> { 0, 1, 6, 7 };
}

FitResult fitSoundsToSegments (const std::vector<KitSound>& kitSounds, bool eightSegments)
{
    std::vector<Group> groups;
    std::map<const void*, size_t> groupOfKey;
    for (size_t j = 0; j < kitSounds.size(); ++j)
    {
        const auto& sound = kitSounds[j];
        const auto n = sound.spSamples;
        if (n < 0 || n > packing::maxSamples)
            return { false, "Per-sound limit: " + who (sound, j) + " has " + juce::String (n) + " samples (max 65534)", {} };
        const auto a = allocatedLengthFor (n);
        if (a > packing::maxSamples)
            return { false, "Per-sound limit: " + who (sound, j) + " has " + juce::String (n) + " samples (padded " + juce::String (a) + ", max 65534)", {} };
        if (sound.groupKey != nullptr)
        {
            // A known key joins its group and takes no further room; the counts must agree because
            // one placement serves the whole group.
            if (const auto known = groupOfKey.find (sound.groupKey); known != groupOfKey.end())
            {
                auto& group = groups[known->second];
                if (group.samples != n)
                    return { false, "Shared groupKey with mismatched sample counts: " + who (sound, j) + " has " + juce::String (n) + ", its group has " + juce::String (group.samples), {} };
                group.members.push_back (j);
                continue;
            }
            // groups.size() is the index the group gets from the push_back below, so it must be
            // read first.
            groupOfKey[sound.groupKey] = groups.size();
        }
        groups.push_back ({ a, n, sound.label, { j } });
    }

    std::vector<size_t> order (groups.size());
    std::iota (order.begin(), order.end(), size_t { 0 });
    std::stable_sort (order.begin(), order.end(), [&groups] (size_t a, size_t b)
                      { return groups[a].allocated > groups[b].allocated; });

    const auto segments = availableSegments (eightSegments);
    std::vector<int> usedEnd (segments.size(), packing::firstAddress);
    std::vector<SoundPlacement> placements (kitSounds.size());
    for (const auto g : order)
    {
        const auto& group = groups[g];
        size_t k = 0;
        // k indexes both segments and usedEnd. With groups of 40000, 30000 and 20000 words, the
        // first ends at 40004 in the first segment, the second would end at 70004, past 65534, and
        // opens the next segment, and the third fits behind the first, ending at 60004.
        while (k < segments.size() && usedEnd[k] + group.allocated > packing::usedEndLimit)
            ++k;
        if (k == segments.size())
            return { false, (group.label.isNotEmpty() ? group.label : juce::String ("A sound")) + " (" + juce::String (group.samples) + " samples, padded " + juce::String (group.allocated) + ") will not fit in the " + juce::String (static_cast<int> (segments.size())) + " available segments", {} };
        // k is a position, not a segment number: in four-segment mode k = 2 means segment 6.
        for (const auto member : group.members)
            placements[member] = { segments[k], usedEnd[k] };
        usedEnd[k] += group.allocated;
    }
    return { true, {}, std::move (placements) };
}

FitResult fitKitToSegments (const std::vector<Sp12Sound>& sounds, bool eightSegments)
{
    std::vector<KitSound> kit;
    kit.reserve (sounds.size());
    for (const auto& sound : sounds)
        kit.push_back ({ sound.sampleCount(), sound.samples.get(), padSlotLabel (sound.slot) });
    return fitSoundsToSegments (kit, eightSegments);
}

// Groups are laid end to end from the first address, so the free room of a segment is one block
// above its highest end: an empty kit gives 65530. A kit that does not fit gives 0.
int longestFreeBlock (const std::vector<KitSound>& kitSounds, bool eightSegments)
{
    const auto fit = fitSoundsToSegments (kitSounds, eightSegments);
    if (! fit.ok)
        return 0;
    const auto segments = availableSegments (eightSegments);
    int longest = 0;
    for (const auto segment : segments)
    {
        int usedEnd = packing::firstAddress;
        for (size_t j = 0; j < kitSounds.size(); ++j)
            if (fit.placements[j].segment == segment)
                usedEnd = std::max (usedEnd, fit.placements[j].startAddr + allocatedLengthFor (kitSounds[j].spSamples));
        longest = std::max (longest, packing::usedEndLimit - usedEnd);
    }
    return longest;
}

// Counts a shared buffer once, by its first sound, and checks no limits.
int totalAllocatedWords (const std::vector<KitSound>& kitSounds)
{
    std::vector<const void*> counted;
    int total = 0;
    for (const auto& sound : kitSounds)
    {
        if (sound.groupKey != nullptr)
        {
            if (std::find (counted.begin(), counted.end(), sound.groupKey) != counted.end())
                continue;
            counted.push_back (sound.groupKey);
        }
        total += allocatedLengthFor (sound.spSamples);
    }
    return total;
}

int capacityWords (bool eightSegments)
{
    return packing::wordsPerSegment * static_cast<int> (availableSegments (eightSegments).size());
}

// May be negative, and a positive result can still go with a failed fit, since a sound cannot span
// segments.
int freeWordsAfterKit (const std::vector<KitSound>& kitSounds, bool eightSegments)
{
    return capacityWords (eightSegments) - totalAllocatedWords (kitSounds);
}
} // namespace tulo::sp1200
