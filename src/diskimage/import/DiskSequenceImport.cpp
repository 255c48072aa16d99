/*
 * Turns decoded disk sequence data into project trees: segments with their events, songs with
 * their steps, and stored mixes. The three import functions share no state. Each walks its part of
 * the data, appends nodes to the tree it is given and adds report lines for what is dropped or
 * only approximated. Sounds are looked up by slot, because event velocities depend on the sound's
 * level and mixes hold only pads that have a sound. Songs refer to segments by index, so the song
 * import applies the same index range as the segment import to decide which steps have a target.
 */
#include "diskimage/DiskLevels.h"
#include "diskimage/import/DiskImport.h"
#include "state/Identifiers.h"

#include <set>

namespace tulo::sp1200
{
namespace
{
    // The disk counts 24 clicks to a beat and the project 960 ticks, so one click is 40 ticks and
    // an event at click 23 lands on tick 920.
    constexpr int clicksPerBeat = 24;
    constexpr int ticksPerClick = 960 / clicksPerBeat;
    constexpr int maxSongSteps = 99;
    constexpr int maxMixes = 99;

    float gain (int step) { return sp1200LevelCodeToGain (step); }

    // Codes 0 to 5 pick a percentage from the table; any other code falls back to 50.0, the same
    // value as code 0.
    double swingPercent (int code)
    {
        constexpr double settings[] = { 50.0, 54.0, 58.0, 63.0, 67.0, 71.0 };
        return code >= 0 && code <= 5 ? settings[code] : 50.0;
    }

    // The result points into the vector, so it holds only while the vector is unchanged. Null
    // means that no sound has this slot, and callers rely on that to spot unloaded pads.
    const Sp12Sound* soundInSlot (const std::vector<Sp12Sound>& sounds, int slot)
    {
        for (const auto& sound : sounds)
            if (sound.slot == slot)
                return &sound;
        return nullptr;
    }

    bool isSongEnd (int token) { return token == 201 || token == 202 || token == 221; }

    /** The disk's level scale for one event: the sound's level, an accent flag one odd step
        below it, and a parameter byte that lowers it by whole steps. */
    juce::ValueTree convertEvent (const SequenceEvent& e, const Sp12Sound* sound, int eventId,
                                  std::set<int>& decayMovesReported, juce::StringArray& report)
    {
        // The 0..15 level code is doubled onto the 0..31 gain scale, so a sound's own level is an
        // even step and v + 1 stays within range even at code 15 (v = 30). An event without a
        // sound is treated as level 0.
        const int level = sound != nullptr ? juce::jlimit (0, 15, sound->levelCode) : 0;
        const int v = 2 * level;
        const bool decay = sound != nullptr && sound->decayMode;

        double velocity = 1.0;
        // Velocity is relative to the sound's own gain: the accent is the ratio of the
        // neighbouring odd step to that gain, capped at 1.
        if (e.flag)
            velocity = std::min (1.0, static_cast<double> (gain (v + 1)) / static_cast<double> (gain (v)));
        double pitchOffset = 0.0;
        if (e.hasParam && ! decay)
        {
            // The high four bits are a level, where 15 means no reduction and each step below it
            // moves two places along the gain scale. With level code 3 (v = 6) and parameter 0xC5,
            // h is 12 and the ratio is gain (12) / gain (6), multiplied onto any accent. Below 32
            // the velocity is left alone and only the low bits count.
            if (e.param >= 32)
            {
                const int h = e.param >> 4;
                const auto ratio = juce::jlimit (0.0, 1.0, static_cast<double> (gain (juce::jlimit (0, 31, v + 2 * (15 - h)))) / static_cast<double> (gain (v)));
                velocity = juce::jlimit (0.0, 1.0, velocity * ratio);
            }
            // The low four bits are a signed pitch offset in two's complement: 5 stays +5, 8
            // becomes -8 and 15 becomes -1.
            const int low = e.param & 0x0F;
            pitchOffset = static_cast<double> (low >= 8 ? low - 16 : low);
        }
        // The insert succeeds only the first time a slot is seen, so a pad with many such events
        // gets one report line for the whole import.
        if (e.hasParam && decay && decayMovesReported.insert (e.slot).second)
            report.add ("Pad " + padSlotLabel (e.slot) + ": per-event decay moves dropped (no Tulo home)");

        juce::ValueTree event (ids::event);
        event.setProperty (ids::eventPad, diskSlotForPad (e.slot), nullptr);
        event.setProperty (ids::tick, e.click * ticksPerClick, nullptr);
        event.setProperty (ids::gateLength, 0, nullptr);
        event.setProperty (ids::velocity, velocity, nullptr);
        event.setProperty (ids::pitchOffset, pitchOffset, nullptr);
        // The code is a tuning centred on 16 (16 gives 0.0, 20 gives 4.0) only when the sound is
        // not in decay mode. Otherwise the property is left out rather than filled with a decay
        // value.
        if (sound != nullptr && ! decay)
            event.setProperty (ids::capturedBasePitch, static_cast<double> (sound->tuneDecayCode - 16), nullptr);
        event.setProperty (ids::eventId, eventId, nullptr);
        return event;
    }

    void addCounter (juce::StringArray& report, const char* label, int count)
    {
        if (count > 0)
            report.add (juce::String (label) + juce::String (count));
    }
} // namespace

void importSegments (const SequenceData& data, const std::vector<Sp12Sound>& sounds, juce::ValueTree& sequencer, juce::StringArray& report)
{
    juce::ValueTree segments (ids::segments);
    int lengthsRounded = 0, swingUnpinned = 0, quantizeDropped = 0;
    int eventId = 1;
    std::set<int> decayMovesReported;
    for (const auto& s : data.segments)
    {
        // A dropped segment is also absent from the set that importSongs builds, so song steps
        // pointing at it are skipped there.
        if (s.index < 0 || s.index > sequence::maxIndex)
        {
            report.add ("Dropped segment " + juce::String (s.index) + ": out of range");
            continue;
        }
        // Zero beats stands for 4, which also keeps the divisor below from being zero. The bar
        // length is in disk clicks: 4 beats give 96.
        const int beats = s.beatsPerMeasure == 0 ? 4 : s.beatsPerMeasure;
        const int ticksPerBar = clicksPerBeat * beats;
        if (s.totalClicks % ticksPerBar != 0)
            ++lengthsRounded;

        juce::ValueTree segment (ids::segment);
        segment.setProperty (ids::index, s.index, nullptr);
        // Rounds up, so no click falls beyond the last bar: 100 clicks at 96 per bar give (100 +
        // 95) / 96 = 2 bars. A segment of 0 clicks still gets one bar.
        segment.setProperty (ids::lengthBars, std::max (1, (s.totalClicks + ticksPerBar - 1) / ticksPerBar), nullptr);
        segment.setProperty (ids::timeSignature, juce::String (beats) + "/4", nullptr);
        segment.setProperty (ids::quantize, 0, nullptr);
        segment.setProperty (ids::swing, swingPercent (s.swingCode), nullptr);
        if (s.swingCode != 0)
            ++swingUnpinned;
        if (s.quantizeCode != 0)
            ++quantizeDropped;

        juce::ValueTree events (ids::events);
        // Event ids run on across all segments, starting at 1, so no two events of one import
        // share an id.
        for (const auto& e : s.events)
            events.appendChild (convertEvent (e, soundInSlot (sounds, e.slot), eventId++, decayMovesReported, report), nullptr);
        segment.appendChild (events, nullptr);
        segments.appendChild (segment, nullptr);
    }
    addCounter (report, "Lengths rounded: ", lengthsRounded);
    addCounter (report, "Swing unpinned: ", swingUnpinned);
    addCounter (report, "Quantize dropped: ", quantizeDropped);
    // The tree is a shared handle, so the caller sees the new node. It is appended even when it is
    // empty, and a second call would add a second one.
    sequencer.appendChild (segments, nullptr);
}

std::optional<int> importSongs (const SequenceData& data, juce::ValueTree& songs, juce::StringArray& report)
{
    // Collects the indices importSegments keeps; a step may refer only to one of these.
    std::set<int> available;
    for (const auto& s : data.segments)
        if (s.index >= 0 && s.index <= sequence::maxIndex)
            available.insert (s.index);

    std::optional<int> firstTempo;
    int stepId = 1;
    for (const auto& s : data.songs)
    {
        const auto i = juce::String (s.index);
        if (s.index < 0 || s.index > sequence::maxIndex)
        {
            report.add ("Dropped song " + i + ": out of range");
            continue;
        }
        const int tempo = juce::jlimit (30, 400, static_cast<int> (s.header[0]));
        juce::ValueTree song (ids::song);
        song.setProperty (ids::index, s.index, nullptr);
        juce::ValueTree steps (ids::steps);

        bool terminated = false;
        // There is no increment in the loop header: each branch that goes on must advance the
        // position itself, or the loop would not end.
        for (size_t pos = 0; pos < s.tokens.size();)
        {
            const int token = s.tokens[pos];
            if (token <= sequence::maxIndex)
            {
                ++pos;
                if (available.count (token) == 0)
                {
                    report.add ("Song " + i + ": step -> empty segment " + juce::String (token) + " skipped");
                    continue;
                }
                // The cap counts steps actually added, so skipped references to empty segments do
                // not use it up.
                if (steps.getNumChildren() >= maxSongSteps)
                {
                    report.add ("Song " + i + ": steps capped at 99");
                    break;
                }
                juce::ValueTree step (ids::step);
                step.setProperty (ids::segmentRef, token, nullptr);
                // Each token becomes a step of its own; a segment listed three times in a row
                // gives three steps with a repeat count of 1.
                step.setProperty (ids::repeatCount, 1, nullptr);
                // The tempo is stored on each step because only the first song's tempo is returned
                // to the caller; later songs keep theirs this way.
                step.setProperty (ids::bpmOverride, static_cast<double> (tempo), nullptr);
                step.setProperty (ids::stepId, stepId++, nullptr);
                steps.appendChild (step, nullptr);
            }
            else if (isSongEnd (token))
            {
                report.add ("Song " + i + ": terminator " + juce::String (token) + " loop/stop unpinned - imported as play-once");
                terminated = true;
                break;
            }
            else
            {
                report.add ("Skipped song token " + juce::String (token) + ": unpinned opcode");
                // Tokens from 222 up are skipped together with the value after them, so in 230, 5
                // the 5 is not taken for a segment. Stepping past the end is harmless, as the loop
                // condition then fails.
                pos += token >= 222 ? 2 : 1;
            }
        }
        if (! terminated)
            report.add ("Song " + i + ": no terminator - truncated");

        song.appendChild (steps, nullptr);
        songs.appendChild (song, nullptr);
        // The first song within range sets the tempo, even if none of its steps could be imported.
        if (! firstTempo.has_value())
            firstTempo = tempo;
    }
    return firstTempo;
}

void importMixes (const SequenceData& data, const std::vector<Sp12Sound>& sounds, juce::ValueTree& mixes, juce::StringArray& report)
{
    int imported = 0, blank = 0;
    for (int m = 0; m < 8; ++m)
    {
        // The stored mixes lie back to back, 32 bytes each with one byte per slot, so mix 2 starts
        // at byte 64.
        const auto* bytes = data.storedMixes.data() + 32 * m;
        const auto allEqual = std::all_of (bytes, bytes + 32, [first = bytes[0]] (auto b)
                                           { return b == first; });
        // A block of zeros is passed over without a report line, unlike the blank mixes counted
        // below.
        if (allEqual && bytes[0] == 0)
            continue;
        // One byte repeated 32 times with all four level bits set, such as 0x78 or 0xFF, counts as
        // a blank mix. The group and select bits do not matter here.
        if (allEqual && (bytes[0] & 0x78) == 0x78)
        {
            ++blank;
            continue;
        }
        if (imported >= maxMixes)
        {
            report.add ("Dropped extra SP mix: over Tulo max");
            break;
        }

        juce::ValueTree mix (ids::mix);
        bool select = false;
        for (int s = 0; s < 32; ++s)
        {
            if (soundInSlot (sounds, s) == nullptr)
                continue;
            const auto byte = bytes[s];
            juce::ValueTree padMix (ids::padMix);
            padMix.setProperty (ids::index, diskSlotForPad (s), nullptr);
            // Bits 3 to 6 hold the level, bits 0 to 2 the group counted from 0, and bit 7 the
            // select flag. Byte 0x95 gives level 2, hence gain step 4, group 6 and a set flag. The
            // flag is only mentioned in the report.
            padMix.setProperty (ids::volume, static_cast<double> (sp1200LevelCodeToGain (2 * ((byte >> 3) & 0x0F))), nullptr);
            padMix.setProperty (ids::mixGroup, (byte & 0x07) + 1, nullptr);
            mix.appendChild (padMix, nullptr);
            select = select || (byte & 0x80) != 0;
        }
        if (mix.getNumChildren() == 0)
        {
            report.add ("Mix " + juce::String (imported + 1) + ": no loaded pads - skipped");
            continue;
        }
        // Kept mixes are numbered without gaps: if only the first and fourth hold data, they
        // become index 0 and 1 with ids 1 and 2. The counter moves only after a mix is accepted.
        mix.setProperty (ids::index, imported, nullptr);
        mix.setProperty (ids::mixId, imported + 1, nullptr);
        mix.setProperty (ids::mixName, "SP MIX " + juce::String (imported + 1), nullptr);
        ++imported;
        report.add ("Mix " + juce::String (imported) + ": levels hardware-unverified" + (select ? " (pitch/decay select present)" : ""));
        mixes.appendChild (mix, nullptr);
    }
    addCounter (report, "Blank SP mixes skipped: ", blank);
}
} // namespace tulo::sp1200
