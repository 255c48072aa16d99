/*
 * Converts the time-based half of a third-generation project: multi-mode banks, segments with
 * their events, and songs. The old format stores a note and its release as two events, so each
 * note is paired with its release first and then written as one event with a gate length.
 * Multi-mode banks are expanded into eight instances derived from a source pad, which requires the
 * pad nodes to be filled in beforehand. Songs refer to segments by number, so segments keep their
 * list positions as indices. Event ids run across all segments and step ids across all songs.
 */
#include "project/document/LegacyImport3rdGen.h"

#include "state/Identifiers.h"
#include "state/PadParameterRules.h"

#include <algorithm>
#include <map>

namespace tulo::project
{
namespace
{
    // The formulas in makeInstance assume this count: they divide by 7, the last index, and slice
    // the sample in eighths. They have to change along with it.
    constexpr int kInstances = 8;

    // Anything other than "level" and "chop", including "pitch" and unknown words, is mode 1.
    int multiModeNumber (const juce::String& type)
    {
        if (type == "level")
            return 2;
        if (type == "chop")
            return 3;
        return 1;
    }

    // Starts from the source pad's values and replaces only what the mode varies: pitch in mode 1,
    // volume in mode 2, the sample range otherwise. The fallbacks passed to getProperty apply when
    // the source lacks a property or isn't a valid node.
    juce::ValueTree makeInstance (int mode, int e, const juce::ValueTree& source, int sourceSlot)
    {
        juce::ValueTree instance (ids::multiInstance);
        instance.setProperty (ids::index, e, nullptr);
        auto pitch = static_cast<double> (source.getProperty (ids::pitch, 0.0));
        auto volume = static_cast<double> (source.getProperty (ids::volume, 1.0));
        auto start = static_cast<double> (source.getProperty (ids::startPoint, 0.0));
        auto end = static_cast<double> (source.getProperty (ids::endPoint, 1.0));
        if (mode == 1)
            pitch = juce::jlimit (-16, 16, juce::roundToInt (e * 32.0 / 7.0 - 16.0));
        else if (mode == 2)
            volume = static_cast<double> ((float) e * 0.9f / 7.0f + 0.1f);
        else
        {
            // The slices divide the whole sample and ignore the source pad's own start and end.
            // Instance 2 covers 0.25 to 0.375.
            start = e * 0.125;
            end = (e + 1) * 0.125;
        }
        instance.setProperty (ids::pitch, pitch, nullptr);
        instance.setProperty (ids::volume, volume, nullptr);
        instance.setProperty (ids::pan, static_cast<double> (source.getProperty (ids::pan, 0.0)), nullptr);
        instance.setProperty (ids::startPoint, start, nullptr);
        instance.setProperty (ids::endPoint, end, nullptr);
        instance.setProperty (ids::loopPoint, 0.0, nullptr);
        // Without an assignment on the source pad, the instance uses the pad's position in the
        // bank counted from 1.
        instance.setProperty (ids::channelAssignment, static_cast<int> (source.getProperty (ids::channelAssignment, sourceSlot + 1)), nullptr);
        // Audio and trigger mode are fixed to mode 0 here and not taken from the source pad.
        instance.setProperty (ids::audioMode, audioModeWord (0), nullptr);
        instance.setProperty (ids::triggerMode, triggerModeWord (0), nullptr);
        return instance;
    }

    /** For each note, the index of the first later release of its pad; -1 when none. One pass
        from the end, so a long event list costs no more than its length. */
    std::vector<int> matchingReleases (const juce::Array<juce::var>& events)
    {
        std::vector<int> release ((size_t) events.size(), -1);
        // Holds, for each pad, the nearest release after the current position. Walking backwards,
        // an earlier release overwrites a later one. For note, release, note on one pad, the first
        // note gets index 1 and the last gets -1.
        std::map<int, int> nextRelease;
        for (int k = events.size() - 1; k >= 0; --k)
        {
            const auto& event = events.getReference (k);
            if (legacyFlag (event, "isRelease", false))
            {
                // The fallback differs from the one for notes below: a release without a pad is
                // filed under -1, while a note without one counts as pad 0, so the two don't pair
                // up.
                nextRelease[legacyInt (event, "padIndex", -1)] = k;
                continue;
            }
            // The entry isn't removed once used, so two notes in a row before one release both end
            // at that release.
            if (const auto found = nextRelease.find (legacyInt (event, "padIndex", 0)); found != nextRelease.end())
                release[(size_t) k] = found->second;
        }
        return release;
    }

    // Both counters belong to the caller and advance here. A null releaseEvent means that the note
    // has no release, and its gate is 0.
    juce::ValueTree makeEvent (const juce::var& event,
                               const juce::var* releaseEvent,
                               int& nextEventId,
                               int& multiModeHits,
                               const juce::var& padObjects,
                               const std::function<int (int)>& sampleLengthOfPad)
    {
        const auto pad = legacyInt (event, "padIndex", 0);
        const auto time = static_cast<juce::int64> (legacyInt (event, "time", 0));
        // 64 bits: times near the int range would wrap in ticks.
        juce::int64 gate = 0;
        // A release without a time falls back to the note's time, and one earlier than its note is
        // raised to 0. A note at 100 released at 148 gives 48, which is then converted to ticks.
        if (releaseEvent != nullptr)
            gate = juce::jmax<juce::int64> (0, legacyInt (*releaseEvent, "time", static_cast<int> (time)) - time);
        auto velocity = static_cast<float> (legacyNumber (event, "velocity", 1.0));

        juce::ValueTree node (ids::event);
        node.setProperty (ids::eventPad, pad, nullptr);
        node.setProperty (ids::tick, legacyTicks (time), nullptr);
        node.setProperty (ids::gateLength, legacyTicks (gate), nullptr);
        node.setProperty (ids::eventId, nextEventId++, nullptr);

        if (legacyHas (event, "multiMode"))
        {
            ++multiModeHits;
            const auto hit = legacyGet (event, "multiMode");
            const auto* list = padObjects.getArray();
            // An out-of-range pad number yields an empty value, so the pad's pitch and gain below
            // take their defaults.
            const auto padObject = list != nullptr && pad >= 0 && pad < list->size() ? list->getReference (pad) : juce::var();
            if (legacyHas (hit, "pitch"))
                node.setProperty (ids::pitchOffset,
                                  static_cast<double> (static_cast<juce::int64> (legacyInt (hit, "pitch", 0)) - legacyInt (padObject, "pitch", 0)),
                                  nullptr);
            if (legacyHas (hit, "gain"))
            {
                // The floor of 0.01 keeps the division below from dividing by zero on a silent
                // pad.
                const auto padGain = juce::jmax (0.01, legacyNumber (padObject, "gain", 0.75));
                // The hit's gain replaces the event's velocity, expressed relative to the pad's
                // gain: 0.375 on a pad at 0.75 gives 0.5. A hit louder than its pad is held at 1.
                velocity = static_cast<float> (juce::jlimit (0.0, 1.0, legacyNumber (hit, "gain", padGain) / padGain));
            }
            // The overrides are shares of the sample, so a pad without imported audio has no
            // length to divide by and gets none.
            if (const auto length = sampleLengthOfPad (pad); length > 0)
            {
                if (legacyHas (hit, "startPoint"))
                    node.setProperty (ids::startOverride, juce::jlimit (0.0, 1.0, (double) legacyInt (hit, "startPoint", 0) / length), nullptr);
                if (legacyHas (hit, "endPoint"))
                    node.setProperty (ids::endOverride, juce::jlimit (0.0, 1.0, (double) legacyInt (hit, "endPoint", length) / length), nullptr);
            }
        }
        // Written last because a multi-mode hit may have replaced the velocity.
        node.setProperty (ids::velocity, static_cast<double> (velocity), nullptr);
        return node;
    }
} // namespace

// Expects pads to hold the bank nodes in order, each with its pads as first children, since both
// are found by position.
void importMultiMode3rdGen (const juce::var& multiMode, juce::ValueTree pads)
{
    const auto* banks = legacyGet (multiMode, "banks").getArray();
    if (banks == nullptr)
        return;

    for (const auto& setup : *banks)
    {
        // An entry without a bank reads as -1 and is skipped, whereas a source pad out of range is
        // moved to the nearest valid one.
        const auto bank = legacyInt (setup, "bank", -1);
        if (bank < 0 || bank >= numBanks)
            continue;
        const auto sourceSlot = juce::jlimit (0, padsPerBank - 1, legacyInt (setup, "pad", 0));
        const auto mode = multiModeNumber (legacyText (setup, "type", "pitch"));
        auto bankNode = pads.getChild (bank);
        if (! bankNode.hasType (ids::bank))
            continue;

        juce::ValueTree node (ids::multiMode);
        node.setProperty (ids::multiActiveMode, mode, nullptr);
        node.setProperty (ids::multiSourcePad, sourceSlot, nullptr);
        const auto source = bankNode.getChild (sourceSlot);
        for (int e = 0; e < kInstances; ++e)
            node.appendChild (makeInstance (mode, e, source, sourceSlot), nullptr);
        // Appending at the end keeps the positions of the pads unchanged for any later lookup in
        // the same bank.
        bankNode.appendChild (node, nullptr);
    }
}

// Returns the multi-mode hits counted over all segments. The segments node is added even when the
// list is missing, so the sequencer node has one in either case.
int importSegments3rdGen (const juce::var& segments,
                          juce::ValueTree sequencer,
                          int swing,
                          const juce::var& padObjects,
                          const std::function<int (int)>& sampleLengthOfPad)
{
    juce::ValueTree segmentsNode (ids::segments);
    int nextEventId = 1;
    int multiModeHits = 0;

    if (const auto* list = segments.getArray())
    {
        for (int i = 0; i < list->size(); ++i)
        {
            const auto& segmentObject = list->getReference (i);
            juce::ValueTree segment (ids::segment);
            // Each list entry yields a segment, including those without events, so the numbers
            // used by song steps still point at the right one.
            segment.setProperty (ids::index, i, nullptr);
            segment.setProperty (ids::lengthBars, legacyInt (segmentObject, "lengthBars", 2), nullptr);
            // The old project has a single swing value, which is repeated on every segment.
            segment.setProperty (ids::swing, static_cast<double> (swing), nullptr);
            segment.setProperty (ids::quantize, 0, nullptr);

            juce::ValueTree events (ids::events);
            if (const auto* eventList = legacyGet (segmentObject, "events").getArray())
            {
                const auto releases = matchingReleases (*eventList);
                for (int k = 0; k < eventList->size(); ++k)
                {
                    const auto& event = eventList->getReference (k);
                    // Releases survive only as the gate length of their notes, so they take no
                    // event id.
                    if (legacyFlag (event, "isRelease", false))
                        continue;
                    const auto release = releases[(size_t) k];
                    events.appendChild (makeEvent (event,
                                                   release >= 0 ? &eventList->getReference (release) : nullptr,
                                                   nextEventId,
                                                   multiModeHits,
                                                   padObjects,
                                                   sampleLengthOfPad),
                                        nullptr);
                }
            }
            segment.appendChild (events, nullptr);
            segmentsNode.appendChild (segment, nullptr);
        }
    }
    sequencer.appendChild (segmentsNode, nullptr);
    return multiModeHits;
}

void importSongs3rdGen (const juce::var& songs, juce::ValueTree songsNode, int activeSong)
{
    // Set before the early return, so the active song is recorded even when there are no songs to
    // read.
    songsNode.setProperty (ids::activeSong, activeSong, nullptr);
    auto* songObject = songs.getDynamicObject();
    if (songObject == nullptr)
        return;

    // Declared outside the loop so that step ids stay unique across songs. Skipped steps use no
    // id.
    int nextStepId = 1;
    for (const auto& entry : songObject->getProperties())
    {
        juce::ValueTree song (ids::song);
        song.setProperty (ids::index, entry.name.toString().getIntValue(), nullptr);
        juce::ValueTree steps (ids::steps);

        const auto songSteps = legacyGet (entry.value, "songSteps");
        const auto stepRepeats = legacyGet (entry.value, "stepRepeats");
        std::vector<int> numbers;
        // Steps are keyed by number in an object, so the play order comes from sorting those
        // numbers, not from the order of the properties. As numbers, 10 sorts after 9, which it
        // wouldn't as text.
        if (auto* stepObject = songSteps.getDynamicObject())
            for (const auto& step : stepObject->getProperties())
                numbers.push_back (step.name.toString().getIntValue());
        // Looked up by the plain decimal text, so "02" and "2" name one step, taken once.
        std::sort (numbers.begin(), numbers.end());
        // std::unique removes only neighbouring duplicates and therefore depends on the sort
        // above.
        numbers.erase (std::unique (numbers.begin(), numbers.end()), numbers.end());

        for (const auto number : numbers)
        {
            const auto text = juce::String (number);
            // A key that isn't plain decimal text, such as a lone "02", leads to a lookup of "2"
            // and is passed over when that is absent.
            if (! legacyHas (songSteps, text))
                continue;
            // Null, 0, empty text and false all read as no segment.
            const auto segment = legacyIntValue (legacyGet (songSteps, text));
            if (segment < 1)
                continue;
            juce::ValueTree step (ids::step);
            // Steps count segments from 1 and the new index starts at 0, so a stored 4 refers to
            // segment 3.
            step.setProperty (ids::segmentRef, segment - 1, nullptr);
            // Repeats are looked up under the same key as the step; a missing, zero or negative
            // count plays the step once.
            step.setProperty (ids::repeatCount, juce::jmax (1, legacyInt (stepRepeats, text, 1)), nullptr);
            step.setProperty (ids::stepId, nextStepId++, nullptr);
            steps.appendChild (step, nullptr);
        }
        song.appendChild (steps, nullptr);
        songsNode.appendChild (song, nullptr);
    }
}
} // namespace tulo::project
