/*
 * Turns the project's value trees for pads, events, songs and mixes into the numbers and bytes a
 * disk image holds, and adds a report line for each kind of loss that occurred. Event pitches take
 * two steps that share one KitTuningTable: reportDecayLocks chooses a base semitone per slot and
 * stores it in the table, then reportEvents writes events as moves from that base. The table's
 * loaded flags, decay modes and tunings must therefore be filled before the first step, and the
 * first step must come before the second. Songs and mixes are converted independently of this. The
 * trees are read, not changed.
 */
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

    // The fallback covers a missing property; a property that is present but holds no number
    // converts to 0 instead.
    double numberOf (const juce::ValueTree& node, const juce::Identifier& id, double fallback)
    {
        const auto* value = node.getPropertyPointer (id);
        if (value == nullptr)
            return fallback;
        return static_cast<double> (*value);
    }

    double numberOf (const juce::var* value, double fallback) { return value != nullptr ? static_cast<double> (*value) : fallback; }
    int intOf (const juce::var* value, int fallback) { return value != nullptr ? static_cast<int> (*value) : fallback; }

    int roundHalfAway (double x) { return static_cast<int> (std::round (x)); }

    /** The properties the event conversions read, each looked up once by name: a busy sequence
        holds thousands of events, and each was asked for the same few names again and again.
        The pointers are the tree's own, valid while it stays still. */
    struct EventFields
    {
        bool isEvent = false;
        const juce::var* pad = nullptr;
        const juce::var* tick = nullptr;
        const juce::var* velocity = nullptr;
        const juce::var* pitchOffset = nullptr;
        const juce::var* capturedBasePitch = nullptr;
    };

    EventFields fieldsOf (const juce::ValueTree& eventNode)
    {
        // The values follow the member order of EventFields. Most are pointers of one type, so
        // changing the order on one side would still compile and swap their meanings.
        return { eventNode.hasType (ids::event), eventNode.getPropertyPointer (ids::eventPad), eventNode.getPropertyPointer (ids::tick),
                 eventNode.getPropertyPointer (ids::velocity), eventNode.getPropertyPointer (ids::pitchOffset),
                 eventNode.getPropertyPointer (ids::capturedBasePitch) };
    }

    // A captured pitch that is infinite or not a number counts as none, so the event falls back to
    // the pad's own tuning.
    std::optional<float> capturedBasePitchOf (const EventFields& event)
    {
        if (event.capturedBasePitch == nullptr)
            return std::nullopt;
        const auto pitch = static_cast<float> (static_cast<double> (*event.capturedBasePitch));
        if (! std::isfinite (pitch))
            return std::nullopt;
        return pitch;
    }

    // An event without a velocity counts as full level, not as silent.
    bool isSilent (const EventFields& event) { return numberOf (event.velocity, 1.0) <= velocityTolerance; }

    // Gives a slot only for an audible event on pads 0 to 31 whose slot holds a sound; an empty
    // result means that the event has no say in the choice of a base pitch.
    std::optional<int> eventSlotOf (const EventFields& event, const KitTuningTable& table)
    {
        if (! event.isEvent || isSilent (event))
            return std::nullopt;
        const auto pad = intOf (event.pad, -1);
        if (pad < 0 || pad > 31)
            return std::nullopt;
        const auto slot = diskSlotForPad (pad);
        if (! table.loaded[static_cast<size_t> (slot)])
            return std::nullopt;
        return slot;
    }

    // A value that is not finite becomes 0 rather than a limit, because std::clamp would let a NaN
    // through.
    float clampedPitch (float x) { return std::isfinite (x) ? std::clamp (x, -64.0f, 64.0f) : 0.0f; }

    // The semitone an event sounds at, counted from the untuned sound. A captured base replaces
    // the pad's present tuning, except on a decay slot: captured 3 with offset 0.5 gives 3.5,
    // stored as 4 with a fraction noted. Without one, tuning 3 and offset 0.4 give 3 and the
    // fraction is not noted here; reportEvents finds it in the offset itself.
    EventPitch absolutePitchOf (const EventFields& event, const KitTuningTable& table, int slot)
    {
        const auto s = static_cast<size_t> (std::clamp (slot, 0, 31));
        const auto offset = clampedPitch (static_cast<float> (numberOf (event.pitchOffset, 0.0)));
        const auto captured = table.decayMode[s] ? std::nullopt : capturedBasePitchOf (event);
        EventPitch result;
        if (captured.has_value())
        {
            const auto absolute = clampedPitch (clampedPitch (*captured) + offset);
            result.semitones = roundHalfAway (absolute);
            result.hasFraction = std::abs (static_cast<double> (absolute) - result.semitones) > fractionTolerance;
            result.hadCapturedBase = true;
            return result;
        }
        result.semitones = std::clamp (std::clamp (table.baseTuning[s], -64, 64) + roundHalfAway (offset), -64, 64);
        return result;
    }

    double gain (int step) { return static_cast<double> (sp1200LevelCodeToGain (step)); }

    void addCounter (juce::StringArray& report, const char* label, int count)
    {
        // A loss that did not occur leaves no line in the report.
        if (count > 0)
            report.add (juce::String (label) + juce::String (count));
    }

    // The percentage behind a swing code. reportEvents compares it with the segment's own value,
    // so a swing of 60, which is not in the table, is reported as snapped.
    double swingSetting (int code)
    {
        constexpr double settings[] = { 50.0, 54.0, 58.0, 63.0, 67.0, 71.0 };
        return settings[std::clamp (code, 0, 5)];
    }

    // Takes the number before the slash: "6/8" gives 6. An empty, non-numeric or out-of-range one,
    // such as "0/4" or "300/4", gives 4. The limit of four digits keeps the conversion to int from
    // overflowing.
    int beatsFrom (const juce::String& timeSignature)
    {
        const auto numerator = timeSignature.upToFirstOccurrenceOf ("/", false, false).trim();
        if (numerator.isEmpty() || ! numerator.containsOnly ("0123456789") || numerator.length() > 4)
            return 4;
        const auto beats = numerator.getIntValue();
        return beats >= 1 && beats <= 255 ? beats : 4;
    }

    // Passes on the children of segments whose index lies in 0 to sequence::maxIndex. The
    // children's own type is not checked here; the visitor has to do that, as eventSlotOf does.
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
    return clampedPitch (x);
}

PadDiskTuning readPadTuning (const juce::ValueTree& padNode)
{
    PadDiskTuning tuning;
    const auto pitch = clampPitch64 (static_cast<float> (numberOf (padNode, ids::pitch, 0.0)));
    tuning.semitones = roundHalfAway (pitch);
    tuning.decayTime = static_cast<int> (padNode.getProperty (ids::decayTime, 31));
    const auto cents = numberOf (padNode, ids::finePitchCents, 0.0);
    // The negated comparison makes a NaN in the cents count as a fraction; a plain "greater than"
    // would miss it.
    tuning.hasFraction = std::abs (static_cast<double> (pitch) - tuning.semitones) > fractionTolerance
                         || ! (std::abs (cents) <= fractionTolerance);
    // Tuning and decay exclude each other, and tuning wins. Pitch 0 with decay 20 uses the decay;
    // pitch 3 with decay 20 is a conflict. The rounded pitch decides, so 0.4 with decay 20 still
    // uses the decay and has its fraction noted.
    tuning.useDecay = tuning.semitones == 0 && tuning.decayTime != 31;
    tuning.decayConflict = tuning.semitones != 0 && tuning.decayTime != 31;
    return tuning;
}

std::optional<float> readCapturedBasePitch (const juce::ValueTree& eventNode)
{
    return capturedBasePitchOf (fieldsOf (eventNode));
}

// This and its neighbours serve callers holding a single event. The loops below look the fields up
// once per event and call the internal forms directly.
bool isSilentEvent (const juce::ValueTree& eventNode)
{
    return isSilent (fieldsOf (eventNode));
}

std::optional<int> resolveEventSlot (const juce::ValueTree& eventNode, const KitTuningTable& table)
{
    return eventSlotOf (fieldsOf (eventNode), table);
}

EventPitch eventAbsolutePitch (const juce::ValueTree& eventNode, const KitTuningTable& table, int slot)
{
    return absolutePitchOf (fieldsOf (eventNode), table, slot);
}

// Chooses the base semitone per slot from which reportEvents measures its moves. Where an event
// carries a captured pitch, the base is the one that brings the most events within reach of a move
// of -8 to 7; other slots keep their tuning, limited to what a base can hold.
void reportDecayLocks (const juce::ValueTree& sequencerNode, KitTuningTable& table, juce::StringArray& report)
{
    // Each slot's event pitches as counts per semitone (-64..64), so a candidate base's score is
    // one difference of running sums rather than a pass over every event.
    constexpr int pitchSpan = 129;
    // An event at semitone p is counted at index p + 65. Once the running sums are made, entry k
    // tells how many events lie below semitone k - 64, and entry 0 stays 0, which is why there is
    // one entry more than there are pitches.
    std::array<std::array<int, pitchSpan + 1>, 32> below {};
    std::array<int, 32> lowest, highest;
    // The extremes start reversed so that the first event replaces both.
    lowest.fill (64);
    highest.fill (-64);
    std::array<bool, 32> marked {};
    int locksLost = 0;
    forEachIndexedEvent (sequencerNode, [&] (const juce::ValueTree& eventNode)
                         {
                             const auto event = fieldsOf (eventNode);
                             const auto slot = eventSlotOf (event, table);
                             if (! slot.has_value())
                                 return;
                             const auto s = static_cast<size_t> (*slot);
                             if (table.decayMode[s])
                             {
                                 // A decay slot ignores captured pitches, so the event loses its
                                 // lock and takes no part in the scoring.
                                 if (capturedBasePitchOf (event).has_value())
                                     ++locksLost;
                                 return;
                             }
                             const auto pitch = absolutePitchOf (event, table, *slot);
                             ++below[s][static_cast<size_t> (pitch.semitones + 64 + 1)];
                             lowest[s] = std::min (lowest[s], pitch.semitones);
                             highest[s] = std::max (highest[s], pitch.semitones);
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
            // A tuning of 20 is stored as 15. The events still count from 20, so reportEvents
            // makes up the difference with a move of 5.
            table.exportBase[s] = std::clamp (base, -16, 15);
            continue;
        }
        auto& counts = below[s];
        // These sums must be finished before `within` is used, as it subtracts two of them.
        for (size_t k = 1; k < counts.size(); ++k)
            counts[k] += counts[k - 1];
        // Events within g - 8 .. g + 7, the moves a base g can write.
        const auto within = [&counts] (int from, int to)
        { return counts[static_cast<size_t> (std::min (to, 64) + 64 + 1)] - counts[static_cast<size_t> (std::max (from, -64) + 64)]; };
        const auto lo = lowest[s], hi = highest[s];
        int best = lo - 7, bestScore = -1;
        // The range runs from the base whose highest move just reaches the lowest event to the one
        // whose lowest move just reaches the highest. With pitches 0, 12 and 14 and a tuning of 0,
        // bases 7 and 8 both reach all three events; 7 is nearer to the tuning and wins, giving
        // moves of -7, 5 and 7.
        for (int g = lo - 7; g <= hi + 8; ++g)
        {
            const auto score = within (g - 8, g + 7);
            if (score > bestScore || (score == bestScore && std::abs (g - base) < std::abs (best - base)))
            {
                best = g;
                bestScore = score;
            }
        }
        // The limit is applied after the search, so a best base outside -16 to 15 can leave events
        // out of reach; reportEvents then clamps and counts them.
        table.exportBase[s] = std::clamp (best, -16, 15);
    }
    addCounter (report, "DK locks lost: ", locksLost);
}

// Converts the segments' events to clicks, slots and parameter bytes. Both pointers may be null:
// without a table the move is the event's own offset, and without levels each sound is taken to be
// at level 0. A given table must already hold the export bases from reportDecayLocks.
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
        // 4/4 over two bars gives 4 * 2 * 24 = 192 clicks; a length below one bar counts as one.
        segment.totalClicks = segment.beatsPerMeasure * std::max (1, static_cast<int> (segmentNode.getProperty (ids::lengthBars, 1))) * 24;

        for (const auto& eventNode : segmentNode.getChildWithName (ids::events))
        {
            if (! eventNode.hasType (ids::event))
                continue;
            const auto fields = fieldsOf (eventNode);
            SequenceEvent event;
            event.slot = diskSlotForPad (intOf (fields.pad, 0));
            const auto tick = std::max (0, intOf (fields.tick, 0));
            // Rounds to the nearest click, halves upwards: tick 59 gives (59 + 20) / 40 = 1 and
            // tick 60 gives 2. Both are counted as snapped, and so is a silent event that is left
            // out just below.
            event.click = (tick + ticksPerClick / 2) / ticksPerClick;
            if (tick % ticksPerClick != 0)
                ++snapped;
            if (isSilent (fields))
            {
                ++velocityLost;
                continue;
            }

            const auto offset = clampPitch64 (static_cast<float> (numberOf (fields.pitchOffset, 0.0)));
            auto move = roundHalfAway (offset);
            auto fraction = std::abs (static_cast<double> (offset) - move) > fractionTolerance;
            // An event whose slot holds no sound keeps the move from its plain offset, as there is
            // no base to measure from.
            if (table != nullptr)
                if (const auto slot = eventSlotOf (fields, *table); slot.has_value())
                {
                    const auto pitch = absolutePitchOf (fields, *table, *slot);
                    // An absolute pitch of 12 over an export base of 7 becomes a move of 5.
                    move = pitch.semitones - table->exportBase[static_cast<size_t> (*slot)];
                    fraction = fraction || pitch.hasFraction;
                }
            if (fraction)
                ++centsLost;
            const auto t = std::clamp (move, -8, 7);
            if (t != move)
                ++pitchClamped;

            const auto level = levels != nullptr ? std::clamp ((*levels)[static_cast<size_t> (event.slot)], 0, 15) : 0;
            // Level codes come in half steps, so a sound's own level is the even code and the odd
            // one after it is the half step tested below.
            const auto c = 2 * level;
            const auto v = numberOf (fields.velocity, 1.0);
            const auto fullLevel = std::abs (v - 1.0) < velocityTolerance;
            if (! fullLevel && std::abs (v - gain (c + 1) / gain (c)) < velocityTolerance)
            {
                // The half step below the sound's level: the import reads it back from the flag.
                event.flag = true;
            }
            else if (! fullLevel)
            {
                // The gain relative to the sound's own level when the event holds h: 15 is that
                // level, and each step down adds 2 to the code. With c = 6, h = 12 compares code
                // 12 with code 6.
                const auto ratio = [c] (int h)
                { return std::clamp (gain (std::clamp (c + 2 * (15 - h), 0, 31)) / gain (c), 0.0, 1.0); };
                int best = 15;
                // The strict comparison keeps the higher h on a tie. Ties occur once the code
                // reaches its limit of 31: with c = 24, h = 11 and everything below give the same
                // gain, and 11 stays. The search ends at 2 because upper halves 0 and 1 belong to
                // the move-only form further down.
                for (int h = 14; h >= 2; --h)
                    if (std::abs (ratio (h) - v) < std::abs (ratio (best) - v))
                        best = h;
                // Even the lowest step is louder than the event asked for.
                if (best == 2 && ratio (2) - v > 0.0001)
                    ++levelClamped;
                // The low four bits hold the move in two's complement and the high four the level:
                // a move of -3 with level 12 gives 0xCD.
                event.param = static_cast<std::uint8_t> ((t & 0x0F) | (best << 4));
                event.hasParam = true;
            }
            if (! event.hasParam && t != 0)
            {
                // An event without a level of its own stores its move plus 16: -3 gives 13 and 5
                // gives 21. The results span 8 to 23, below the 32 at which the bytes with a level
                // start, so the two forms cannot be confused. A move of 0 needs no byte.
                event.param = static_cast<std::uint8_t> ((t + 16) & 0xFF);
                event.hasParam = true;
            }
            segment.events.push_back (event);
        }
        // Events recorded in order need no sort; a stable sort would leave them as they are.
        const auto byClick = [] (const auto& a, const auto& b)
        { return a.click < b.click; };
        if (! std::is_sorted (segment.events.begin(), segment.events.end(), byClick))
            std::stable_sort (segment.events.begin(), segment.events.end(), byClick);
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

// Writes each song as one tempo byte and a list of segment numbers closed by the end token. A song
// has a single tempo here, taken from its first step's override or else from the default, so
// differing tempos on later steps are counted as lost.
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
        // Written as a negation so that a NaN tempo is counted as well; the line below then
        // replaces it with 90.
        if (! (tempo >= 40.0 && tempo <= 240.0))
            ++tempoClamped;
        const auto heldTempo = std::isfinite (tempo) ? std::clamp (tempo, 40.0, 240.0) : 90.0;
        // In the default rounding mode halves go to the even number: 90.5 gives 90 and 91.5 gives
        // 92. The clamp above keeps the result within a byte.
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
            // A count of 0 or less still plays the step once. A step on segment 5 with 3 repeats
            // is written out as 5, 5, 5, and 255 is the most it can add.
            const auto n = repeats > 0 ? std::min (repeats, 255) : 1;
            if (n > 1)
                ++repeatsExpanded;
            song.tokens.insert (song.tokens.end(), static_cast<size_t> (n), static_cast<std::uint8_t> (ref));
            // Compared with the tempo before clamping; a difference of up to half a beat per
            // minute is not counted.
            if (! firstWritten && step.hasProperty (ids::bpmOverride)
                && ! (std::abs (numberOf (step, ids::bpmOverride, tempo) - tempo) <= 0.5))
                ++stepTempoLost;
            firstWritten = false;
        }
        // The token is added even when no step was kept, so a song's list is not empty.
        song.tokens.push_back (songEndToken);
        result.push_back (std::move (song));
    }
    addCounter (report, "Repeats exp: ", repeatsExpanded);
    addCounter (report, "Tempo clamped: ", tempoClamped);
    addCounter (report, "Step tempo lost: ", stepTempoLost);
    addCounter (report, "Steps dropped: ", stepsDropped);
    return result;
}

// Packs a mix into one byte per disk slot. Slots that no pad entry names keep the bytes a new
// EncodedMix starts with and are counted, and when two entries name the same slot the later one
// stands.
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
        // The channel takes bits 0 to 2 and the level bits 3 to 6: level 15 on channel 2 gives
        // 0x7A.
        mix.bytes[slot] = static_cast<std::uint8_t> (((level & 15) << 3) | channel);
        written[slot] = true;
    }
    mix.defaultedSlots = static_cast<int> (std::count (written.begin(), written.end(), false));
    return mix;
}

// Lays up to eight mixes end to end, 32 bytes each, in the order the tree holds them; their own
// index is not consulted. Places without a mix stay zero.
std::array<std::uint8_t, 256> reportMixes (const juce::ValueTree& mixesNode, juce::StringArray& report)
{
    std::array<std::uint8_t, 256> stored {};
    int dropped = 0, defaulted = 0, emptyLost = 0, count = 0;
    for (const auto& mixNode : mixesNode)
    {
        if (! mixNode.hasType (ids::mix))
            continue;
        // The array has room for exactly eight, so this check also keeps the copy below inside it.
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
        // Counts a mix whose 32 bytes are all equal and either zero or at level 15 on one channel.
        // Its bytes are stored all the same.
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
