#include "diskimage/DiskConversion.h"

#include "diskimage/DiskLevels.h"
#include "state/Identifiers.h"
#include "state/SegmentModel.h"

#include <algorithm>
#include <cmath>

namespace tulo::sp1200
{
namespace
{
    constexpr double fractionTolerance = 0.000001;
    constexpr double velocityTolerance = 0.00001;
    constexpr int ticksPerClick = 40;
    constexpr int songEndToken = 202;

    double numberOf (const juce::ValueTree& node, const juce::Identifier& id, double fallback)
    {
        const auto* value = node.getPropertyPointer (id);
        if (value == nullptr)
            return fallback;
        return static_cast<double> (*value);
    }

    int roundHalfAway (double x) { return static_cast<int> (std::round (x)); }

    double gain (int step) { return static_cast<double> (sp1200LevelCodeToGain (step)); }

    void addCounter (juce::StringArray& report, const char* label, int count)
    {
        if (count > 0)
            report.add (juce::String (label) + juce::String (count));
    }

    double swingSetting (int code)
    {
        constexpr double settings[] = { 50.0, 54.0, 58.0, 63.0, 67.0, 71.0 };
        return settings[std::clamp (code, 0, 5)];
    }

    int beatsFrom (const juce::String& timeSignature)
    {
        const auto numerator = timeSignature.upToFirstOccurrenceOf ("/", false, false).trim();
        if (numerator.isEmpty() || ! numerator.containsOnly ("0123456789") || numerator.length() > 4)
            return 4;
        const auto beats = numerator.getIntValue();
        return beats >= 1 && beats <= 255 ? beats : 4;
    }

    template <typename Visit>
    void forEachIndexedEvent (const juce::ValueTree& sequencerNode, Visit&& visit)
    {
        for (const auto& segment : sequencerNode.getChildWithName (ids::segments))
        {
            if (! segment.hasType (ids::segment))
                continue;
            const auto index = static_cast<int> (segment.getProperty (ids::index, 0));
            if (index < 0 || index > sequence::maxIndex)
                continue;
            for (const auto& event : segment.getChildWithName (ids::events))
                visit (event);
        }
    }
} // namespace

float clampPitch64 (float x)
{
    return std::isfinite (x) ? std::clamp (x, -64.0f, 64.0f) : 0.0f;
}

PadDiskTuning readPadTuning (const juce::ValueTree& padNode)
{
    PadDiskTuning tuning;
    const auto pitch = clampPitch64 (static_cast<float> (numberOf (padNode, ids::pitch, 0.0)));
    tuning.semitones = roundHalfAway (pitch);
    tuning.decayTime = static_cast<int> (padNode.getProperty (ids::decayTime, 31));
    const auto cents = numberOf (padNode, ids::finePitchCents, 0.0);
    tuning.hasFraction = std::abs (static_cast<double> (pitch) - tuning.semitones) > fractionTolerance
                         || ! (std::abs (cents) <= fractionTolerance);
    tuning.useDecay = tuning.semitones == 0 && tuning.decayTime != 31;
    tuning.decayConflict = tuning.semitones != 0 && tuning.decayTime != 31;
    return tuning;
}

std::optional<float> readCapturedBasePitch (const juce::ValueTree& eventNode)
{
    const auto* value = eventNode.getPropertyPointer (ids::capturedBasePitch);
    if (value == nullptr)
        return std::nullopt;
    const auto pitch = static_cast<float> (static_cast<double> (*value));
    if (! std::isfinite (pitch))
        return std::nullopt;
    return pitch;
}

bool isSilentEvent (const juce::ValueTree& eventNode)
{
    return numberOf (eventNode, ids::velocity, 1.0) <= velocityTolerance;
}

std::optional<int> resolveEventSlot (const juce::ValueTree& eventNode, const KitTuningTable& table)
{
    if (! eventNode.hasType (ids::event) || isSilentEvent (eventNode))
        return std::nullopt;
    const auto pad = static_cast<int> (eventNode.getProperty (ids::eventPad, -1));
    if (pad < 0 || pad > 31)
        return std::nullopt;
    const auto slot = diskSlotForPad (pad);
    if (! table.loaded[static_cast<size_t> (slot)])
        return std::nullopt;
    return slot;
}

EventPitch eventAbsolutePitch (const juce::ValueTree& eventNode, const KitTuningTable& table, int slot)
{
    const auto s = static_cast<size_t> (std::clamp (slot, 0, 31));
    const auto offset = clampPitch64 (static_cast<float> (numberOf (eventNode, ids::pitchOffset, 0.0)));
    const auto captured = table.decayMode[s] ? std::nullopt : readCapturedBasePitch (eventNode);
    EventPitch result;
    if (captured.has_value())
    {
        const auto absolute = clampPitch64 (clampPitch64 (*captured) + offset);
        result.semitones = roundHalfAway (absolute);
        result.hasFraction = std::abs (static_cast<double> (absolute) - result.semitones) > fractionTolerance;
        result.hadCapturedBase = true;
        return result;
    }
    result.semitones = std::clamp (std::clamp (table.baseTuning[s], -64, 64) + roundHalfAway (offset), -64, 64);
    return result;
}

void reportDecayLocks (const juce::ValueTree& sequencerNode, KitTuningTable& table, juce::StringArray& report)
{
    std::array<std::vector<int>, 32> pitches;
    std::array<bool, 32> marked {};
    int locksLost = 0;
    forEachIndexedEvent (sequencerNode, [&] (const juce::ValueTree& event)
                         {
                             const auto slot = resolveEventSlot (event, table);
                             if (! slot.has_value())
                                 return;
                             const auto s = static_cast<size_t> (*slot);
                             if (table.decayMode[s])
                             {
                                 if (readCapturedBasePitch (event).has_value())
                                     ++locksLost;
                                 return;
                             }
                             const auto pitch = eventAbsolutePitch (event, table, *slot);
                             pitches[s].push_back (pitch.semitones);
                             marked[s] = marked[s] || pitch.hadCapturedBase; });

    for (size_t s = 0; s < 32; ++s)
    {
        const auto base = table.baseTuning[s];
        if (table.decayMode[s])
        {
            table.exportBase[s] = base;
            continue;
        }
        if (! marked[s])
        {
            table.exportBase[s] = std::clamp (base, -16, 15);
            continue;
        }
        const auto [lo, hi] = std::minmax_element (pitches[s].begin(), pitches[s].end());
        int best = *lo - 7, bestScore = -1;
        for (int g = *lo - 7; g <= *hi + 8; ++g)
        {
            const auto score = static_cast<int> (std::count_if (pitches[s].begin(), pitches[s].end(), [g] (int p)
                                                                { return p >= g - 8 && p <= g + 7; }));
            if (score > bestScore || (score == bestScore && std::abs (g - base) < std::abs (best - base)))
            {
                best = g;
                bestScore = score;
            }
        }
        table.exportBase[s] = std::clamp (best, -16, 15);
    }
    addCounter (report, "DK locks lost: ", locksLost);
}

std::vector<SequenceSegment> reportEvents (const juce::ValueTree& sequencerNode, juce::StringArray& report,
                                           const KitTuningTable* table, const SlotLevels* levels)
{
    int snapped = 0, centsLost = 0, pitchClamped = 0, velocityLost = 0, levelClamped = 0;
    int swingSnapped = 0, swingUnpinned = 0, quantizeDropped = 0;
    std::vector<SequenceSegment> result;

    for (const auto& segmentNode : sequencerNode.getChildWithName (ids::segments))
    {
        if (! segmentNode.hasType (ids::segment))
            continue;
        SequenceSegment segment;
        segment.index = static_cast<int> (segmentNode.getProperty (ids::index, 0));

        const auto swing = numberOf (segmentNode, ids::swing, 50.0);
        segment.swingCode = swingIndexFromPercent (swing);
        if (swingSetting (segment.swingCode) != swing)
            ++swingSnapped;
        if (segment.swingCode != 0)
            ++swingUnpinned;
        if (static_cast<int> (segmentNode.getProperty (ids::quantize, 0)) != 0)
            ++quantizeDropped;
        segment.quantizeCode = 0;
        segment.beatsPerMeasure = beatsFrom (segmentNode.getProperty (ids::timeSignature).toString());
        segment.totalClicks = segment.beatsPerMeasure * std::max (1, static_cast<int> (segmentNode.getProperty (ids::lengthBars, 1))) * 24;

        for (const auto& eventNode : segmentNode.getChildWithName (ids::events))
        {
            if (! eventNode.hasType (ids::event))
                continue;
            SequenceEvent event;
            event.slot = diskSlotForPad (static_cast<int> (eventNode.getProperty (ids::eventPad, 0)));
            const auto tick = std::max (0, static_cast<int> (eventNode.getProperty (ids::tick, 0)));
            event.click = (tick + ticksPerClick / 2) / ticksPerClick;
            if (tick % ticksPerClick != 0)
                ++snapped;
            if (isSilentEvent (eventNode))
            {
                ++velocityLost;
                continue;
            }

            const auto offset = clampPitch64 (static_cast<float> (numberOf (eventNode, ids::pitchOffset, 0.0)));
            auto move = roundHalfAway (offset);
            auto fraction = std::abs (static_cast<double> (offset) - move) > fractionTolerance;
            if (table != nullptr)
                if (const auto slot = resolveEventSlot (eventNode, *table); slot.has_value())
                {
                    const auto pitch = eventAbsolutePitch (eventNode, *table, *slot);
                    move = pitch.semitones - table->exportBase[static_cast<size_t> (*slot)];
                    fraction = fraction || pitch.hasFraction;
                }
            if (fraction)
                ++centsLost;
            const auto t = std::clamp (move, -8, 7);
            if (t != move)
                ++pitchClamped;

            const auto level = levels != nullptr ? std::clamp ((*levels)[static_cast<size_t> (event.slot)], 0, 15) : 0;
            const auto c = 2 * level;
            const auto v = numberOf (eventNode, ids::velocity, 1.0);
            const auto fullLevel = std::abs (v - 1.0) < velocityTolerance;
            if (! fullLevel && std::abs (v - gain (c + 1) / gain (c)) < velocityTolerance)
            {
                // The half step below the sound's level: the import reads it back from the flag.
                event.flag = true;
            }
            else if (! fullLevel)
            {
                const auto ratio = [c] (int h)
                { return std::clamp (gain (std::clamp (c + 2 * (15 - h), 0, 31)) / gain (c), 0.0, 1.0); };
                int best = 15;
                for (int h = 14; h >= 2; --h)
                    if (std::abs (ratio (h) - v) < std::abs (ratio (best) - v))
                        best = h;
                if (best == 2 && ratio (2) - v > 0.0001)
                    ++levelClamped;
                event.param = static_cast<std::uint8_t> ((t & 0x0F) | (best << 4));
                event.hasParam = true;
            }
            if (! event.hasParam && t != 0)
            {
                event.param = static_cast<std::uint8_t> ((t + 16) & 0xFF);
                event.hasParam = true;
            }
            segment.events.push_back (event);
        }
        std::stable_sort (segment.events.begin(), segment.events.end(), [] (const auto& a, const auto& b)
                          { return a.click < b.click; });
        result.push_back (std::move (segment));
    }

    addCounter (report, "Events snapped: ", snapped);
    addCounter (report, "Evt cents lost: ", centsLost);
    addCounter (report, "Pitch clamped: ", pitchClamped);
    addCounter (report, "Velocity lost: ", velocityLost);
    addCounter (report, "Level clamped: ", levelClamped);
    addCounter (report, "Swing snapped: ", swingSnapped);
    addCounter (report, "Swing unpinned: ", swingUnpinned);
    addCounter (report, "Quantize dropped: ", quantizeDropped);
    return result;
}

std::vector<SequenceSong> reportSongSteps (const juce::ValueTree& songsNode, double defaultTempo, juce::StringArray& report)
{
    int repeatsExpanded = 0, tempoClamped = 0, stepTempoLost = 0, stepsDropped = 0;
    std::vector<SequenceSong> result;
    for (const auto& songNode : songsNode)
    {
        if (! songNode.hasType (ids::song))
            continue;
        SequenceSong song;
        song.index = static_cast<int> (songNode.getProperty (ids::index, 0));
        const auto steps = songNode.getChildWithName (ids::steps);

        auto tempo = defaultTempo;
        if (steps.getNumChildren() > 0 && steps.getChild (0).hasProperty (ids::bpmOverride))
            tempo = numberOf (steps.getChild (0), ids::bpmOverride, defaultTempo);
        if (! (tempo >= 40.0 && tempo <= 240.0))
            ++tempoClamped;
        const auto heldTempo = std::isfinite (tempo) ? std::clamp (tempo, 40.0, 240.0) : 90.0;
        song.header[0] = static_cast<std::uint8_t> (std::nearbyint (heldTempo));

        bool firstWritten = true;
        for (const auto& step : steps)
        {
            if (! step.hasType (ids::step))
                continue;
            const auto ref = static_cast<int> (step.getProperty (ids::segmentRef, -1));
            if (ref < 0 || ref > sequence::maxIndex)
            {
                ++stepsDropped;
                continue;
            }
            const auto repeats = static_cast<int> (step.getProperty (ids::repeatCount, 0));
            const auto n = repeats > 0 ? std::min (repeats, 255) : 1;
            if (n > 1)
                ++repeatsExpanded;
            song.tokens.insert (song.tokens.end(), static_cast<size_t> (n), static_cast<std::uint8_t> (ref));
            if (! firstWritten && step.hasProperty (ids::bpmOverride)
                && ! (std::abs (numberOf (step, ids::bpmOverride, tempo) - tempo) <= 0.5))
                ++stepTempoLost;
            firstWritten = false;
        }
        song.tokens.push_back (songEndToken);
        result.push_back (std::move (song));
    }
    addCounter (report, "Repeats exp: ", repeatsExpanded);
    addCounter (report, "Tempo clamped: ", tempoClamped);
    addCounter (report, "Step tempo lost: ", stepTempoLost);
    addCounter (report, "Steps dropped: ", stepsDropped);
    return result;
}

EncodedMix encodeMix (const juce::ValueTree& mixNode)
{
    EncodedMix mix;
    std::array<bool, 32> written {};
    for (const auto& padMix : mixNode)
    {
        if (! padMix.hasType (ids::padMix))
            continue;
        const auto slot = static_cast<size_t> (diskSlotForPad (static_cast<int> (padMix.getProperty (ids::index, 0))));
        const auto level = sp12::gainToLevelCode (static_cast<float> (numberOf (padMix, ids::volume, 1.0)));
        const auto channel = std::clamp (static_cast<int> (padMix.getProperty (ids::mixGroup, 1)) - 1, 0, 7);
        mix.bytes[slot] = static_cast<std::uint8_t> (((level & 15) << 3) | channel);
        written[slot] = true;
    }
    mix.defaultedSlots = static_cast<int> (std::count (written.begin(), written.end(), false));
    return mix;
}

std::array<std::uint8_t, 256> reportMixes (const juce::ValueTree& mixesNode, juce::StringArray& report)
{
    std::array<std::uint8_t, 256> stored {};
    int dropped = 0, defaulted = 0, emptyLost = 0, count = 0;
    for (const auto& mixNode : mixesNode)
    {
        if (! mixNode.hasType (ids::mix))
            continue;
        if (count >= 8)
        {
            ++dropped;
            continue;
        }
        const auto mix = encodeMix (mixNode);
        defaulted += mix.defaultedSlots;
        const auto first = mix.bytes[0];
        const auto allEqual = std::all_of (mix.bytes.begin(), mix.bytes.end(), [first] (auto b)
                                           { return b == first; });
        if (allEqual && (first == 0 || (first & 0x78) == 0x78))
            ++emptyLost;
        std::copy (mix.bytes.begin(), mix.bytes.end(), stored.begin() + 32 * count);
        ++count;
    }
    addCounter (report, "Mixes dropped: ", dropped);
    addCounter (report, "Mix pad dflt: ", defaulted);
    addCounter (report, "Empty mix lost: ", emptyLost);
    return stored;
}
} // namespace tulo::sp1200
