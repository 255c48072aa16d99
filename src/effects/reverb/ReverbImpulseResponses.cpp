/*
 * Pairs each response name with its embedded WAV and derives the choice labels from that same
 * table, so one index means the same response in both.
 */
#include "effects/reverb/ReverbImpulseResponses.h"

#include "ResourceTable.h"

#include <string>

namespace tulo
{
const std::array<ReverbImpulseResponse, numReverbImpulseResponses>& reverbImpulseResponses()
{
    static const auto table = []
    {
        // Position is the "IR" choice index, which also goes into the loader's response key. Each
        // name doubles as the resource's file name without ".wav", so relabelling an entry changes
        // what is looked up.
        static constexpr const char* names[numReverbImpulseResponses] = {
            "Small Room",
            "Small Drum Room",
            "Nice Drum Room",
            "Cement Blocks 1",
            "Cement Blocks 2",
            "French Salon",
            "Chateau de Logne",
            "Milan Opera",
            "Wide Echo Hall",
            "Parking Garage",
            "Prehistoric Cave",
            "Rays",
            "On a Star",
            "Uni Spring",
            "Broken Spring",
            "Vintage Speaker 1",
            "Vintage Speaker 2",
            "Radio",
        };

        std::array<ReverbImpulseResponse, numReverbImpulseResponses> entries {};
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto resource = resources::find (std::string (names[i]) + ".wav");
            // Only pointers are stored, no audio is copied. The loader skips loading an entry
            // whose data is null.
            entries[i] = { names[i], resource.data, resource.size };
        }
        return entries;
    }();

    return table;
}

const juce::StringArray& reverbImpulseNames()
{
    static const auto names = []
    {
        juce::StringArray list;
        for (const auto& entry : reverbImpulseResponses())
            list.add (entry.name);
        return list;
    }();

    return names;
}
} // namespace tulo
