/*
 * Converts a 2nd-gen project, given as a parsed config and its archive, into a project bundle. The
 * archive's WAV entries are decoded first into a table with one slot per pad, and that table
 * decides which pads are imported. The pads, sequencer and songs are then built as separate trees
 * and joined under one project state. Pads and sequences are numbered from 1 in file names, hits
 * and songs but from 0 in the trees, so the helpers subtract 1. Undecodable audio and dropped
 * settings go to the report and do not stop the import.
 */
#include "project/document/LegacyImportBlocks.h"

#include "project/format/StateDefaults.h"
#include "state/Identifiers.h"

namespace tulo::project
{
namespace
{
    // The decay setting from which a pad gets step 31, and also the value assumed when a pad gives
    // none.
    constexpr int kLongestDecay = 501;

    /** Pad-<bank letter><number>.wav anywhere in the archive, letters of either case. */
    void scanWavEntries (ContainerZip& archive, ImportSlotTable& slots, juce::StringArray& report)
    {
        for (int index = 0; index < archive.getNumEntries(); ++index)
        {
            const auto* entry = archive.entry (index);
            if (entry == nullptr)
                continue;
            const auto name = entry->filename.fromLastOccurrenceOf ("/", false, false);
            if (! name.startsWithIgnoreCase ("Pad-") || ! name.endsWithIgnoreCase (".wav"))
                continue;
            const auto core = name.substring (4, name.length() - 4);
            if (core.length() < 2)
                continue;
            // With eight pads a bank, Pad-b3.wav gives bank 1 and number 3, which is slot 1 × 8 +
            // 2 = 10. A character outside the bank letters falls out of range, and the entry is
            // passed over without a report line.
            const auto bank = static_cast<int> (juce::CharacterFunctions::toUpperCase (core[0])) - 'A';
            const auto number = core.substring (1).getIntValue();
            if (bank < 0 || bank >= numBanks || number < 1 || number > padsPerBank)
                continue;

            double rate = 0.0;
            juce::String problem;
            // When two entries name the same pad, the later one that decodes wins; one that does
            // not decode adds a report line and leaves the slot as it was.
            if (auto audio = decodeLegacyWav (archive, index, rate, &problem))
                slots[(size_t) (bank * padsPerBank + number - 1)] = { std::move (audio), rate, {} };
            else
                report.add (undecodableLine (bank, number, problem));
        }
    }

    // Fills one pad node from its config object. The length is the audio's frame count and must be
    // at least 1, because the start and end points are divided by it. Settings the object lacks
    // take the fallback given in each call, so an empty object yields a pad that spans its whole
    // sample.
    void importPad (const juce::var& padObject, juce::ValueTree pad, int length)
    {
        const auto name = legacyText (padObject, "name", {});
        if (name.isNotEmpty())
            pad.setProperty (ids::padName, name, nullptr);
        pad.setProperty (ids::pitch, singlePrecision (legacyInt (padObject, "pitch", 0)), nullptr);
        pad.setProperty (ids::volume, singlePrecision (legacyNumber (padObject, "gain", 0.75)), nullptr);
        pad.setProperty (ids::pan, singlePrecision (legacyNumber (padObject, "pan", 0.0)), nullptr);

        const auto n = static_cast<double> (length);
        // Frame positions become fractions of the sample: frame 22050 of 44100 gives 0.5.
        // Positions outside the audio are held at 0 or 1.
        pad.setProperty (ids::startPoint, singlePrecision (juce::jlimit (0.0, 1.0, legacyInt (padObject, "start", 0) / n)), nullptr);
        auto end = legacyInt (padObject, "end", length);
        // An end of zero or less stands for the end of the sample, as a missing one does.
        if (end < 1)
            end = length;
        pad.setProperty (ids::endPoint, singlePrecision (juce::jlimit (0.0, 1.0, end / n)), nullptr);

        pad.setProperty (ids::attackTime, 0, nullptr);
        const auto decay = legacyInt (padObject, "decay", kLongestDecay);
        // Settings below 501 are spread over 0 to 2500 before the nearest table entry is looked
        // up: 250 becomes about 1247.5.
        pad.setProperty (ids::decayTime,
                         decay >= kLongestDecay ? 31 : nearestStepIndex ((float) decay / 501.0f * 2500.0f, legacyDecayTableMs),
                         nullptr);

        const auto channel = static_cast<juce::int64> (legacyInt (padObject, "channel", 0));
        // Channels count from 0 and groups from 1, so channel 2 gives group 3; a negative channel
        // goes to group 1 and a high one to the last group. The 64-bit type keeps the + 1 from
        // overflowing.
        const auto group = channel >= 0 ? static_cast<int> (juce::jmin<juce::int64> (channel + 1, numGroups)) : 1;
        pad.setProperty (ids::channelAssignment, group, nullptr);
        pad.setProperty (ids::mixGroup, group, nullptr);
    }

    // Builds the sequencer tree with one segment for each sequence after the first. The bar length
    // and quantize setting are fixed, and every segment gets the config's single swing value, or
    // 50 when it has none.
    juce::ValueTree importSequencer (const juce::var& config)
    {
        juce::ValueTree sequencer (ids::sequencer);
        sequencer.setProperty (ids::ppqResolution, 960, nullptr);
        sequencer.setProperty (ids::sequencerGridPpq, 24, nullptr);
        sequencer.setProperty (ids::activeSegment, 0, nullptr);

        juce::ValueTree segments (ids::segments);
        const auto swing = static_cast<double> (legacyInt (config, "swing", 50));
        const auto sequences = legacyGet (config, "sequences");
        // Runs on across all segments, so no two imported events share an id.
        int nextEventId = 1;
        if (const auto* list = sequences.getArray(); list != nullptr && list->size() >= 2)
        {
            // Sequence 0 of these files is a scratch slot that never played.
            for (int n = 1; n < list->size(); ++n)
            {
                juce::ValueTree segment (ids::segment);
                // Sequence 1 becomes segment 0. A sequence that is not a list still gets an empty
                // segment, which keeps the later indices in line with the numbers the songs use.
                segment.setProperty (ids::index, n - 1, nullptr);
                segment.setProperty (ids::lengthBars, 2, nullptr);
                segment.setProperty (ids::swing, swing, nullptr);
                segment.setProperty (ids::quantize, 0, nullptr);
                juce::ValueTree events (ids::events);

                if (const auto* steps = list->getReference (n).getArray())
                {
                    for (int k = 0; k < steps->size(); ++k)
                    {
                        const auto* hits = steps->getReference (k).getArray();
                        // A step without a list of hits is skipped, yet k still advances, so later
                        // hits keep their place in time.
                        if (hits == nullptr)
                            continue;
                        for (const auto& hit : *hits)
                        {
                            const auto number = static_cast<juce::int64> (legacyInt (legacyGet (hit, "pad"), "num", 0));
                            juce::ValueTree event (ids::event);
                            // Number 5 gives pad 4. A missing number counts as 0 and is held at
                            // pad 0, and one beyond the last pad is held there.
                            event.setProperty (ids::eventPad, static_cast<int> (juce::jlimit<juce::int64> (0, numPads - 1, number - 1)), nullptr);
                            event.setProperty (ids::tick, legacyTicks (k), nullptr);
                            event.setProperty (ids::velocity, singlePrecision (legacyNumber (hit, "gain", 1.0)), nullptr);
                            event.setProperty (ids::gateLength, 0, nullptr);
                            event.setProperty (ids::eventId, nextEventId++, nullptr);
                            events.appendChild (event, nullptr);
                        }
                    }
                }
                segment.appendChild (events, nullptr);
                segments.appendChild (segment, nullptr);
            }
        }
        sequencer.appendChild (segments, nullptr);
        return sequencer;
    }

    // Builds the song list. An entry is a sequence number, and each one kept becomes a step with a
    // repeat count of 1: the song 1, 0, 3 gives two steps, for segments 0 and 2.
    juce::ValueTree importSongs (const juce::var& config)
    {
        juce::ValueTree songs (ids::songs);
        songs.setProperty (ids::activeSong, 0, nullptr);
        int nextStepId = 1;
        if (const auto* list = legacyGet (config, "songs").getArray())
        {
            for (int j = 0; j < list->size(); ++j)
            {
                juce::ValueTree song (ids::song);
                song.setProperty (ids::index, j, nullptr);
                juce::ValueTree steps (ids::steps);
                if (const auto* entries = list->getReference (j).getArray())
                {
                    for (const auto& entry : *entries)
                    {
                        const auto sequence = legacyIntValue (entry);
                        // Sequence 0 has no segment, and subtracting 1 from it would give a
                        // negative reference.
                        if (sequence < 1)
                            continue;
                        juce::ValueTree step (ids::step);
                        step.setProperty (ids::segmentRef, sequence - 1, nullptr);
                        step.setProperty (ids::repeatCount, 1, nullptr);
                        // Step ids run on from song to song, as the event ids do across segments.
                        step.setProperty (ids::stepId, nextStepId++, nullptr);
                        steps.appendChild (step, nullptr);
                    }
                }
                song.appendChild (steps, nullptr);
                songs.appendChild (song, nullptr);
            }
        }
        return songs;
    }

    // Adds at most one line for filters and one for effects, however many pads use them. It looks
    // at every pad in the config, including those without audio.
    void reportDroppedSettings (const juce::var& padsList, juce::StringArray& report)
    {
        bool filter = false, effects = false;
        if (const auto* list = padsList.getArray())
        {
            for (const auto& pad : *list)
            {
                const auto filterObject = legacyGet (pad, "filter");
                // A filter counts only when its bypass is off, and a missing bypass is taken as
                // on. For effects, the presence of the entry is enough.
                filter = filter || (filterObject.isObject() && ! legacyFlag (filterObject, "bypass", true));
                effects = effects || legacyHas (pad, "fx");
            }
        }
        if (filter)
            report.add ("2nd-gen filter settings not imported");
        if (effects)
            report.add ("2nd-gen effects not imported");
    }
} // namespace

// Fills the bundle with a pad record for each pad that has audio, and with the finished state
// tree. Config values that are absent fall back to defaults, such as 90 for the tempo, so a sparse
// config still imports.
LoadResult import2ndGen (const juce::var& config, ContainerZip& archive, ProjectBundle& bundle, juce::StringArray& report)
{
    ImportSlotTable slots;
    scanWavEntries (archive, slots, report);

    juce::ValueTree projectState (ids::projectState);
    juce::ValueTree metadata (ids::metadata);
    metadata.setProperty (ids::name, legacyText (config, "projectName", "Imported Project"), nullptr);
    metadata.setProperty (ids::bpm, legacyNumber (config, "bpm", 90.0), nullptr);
    metadata.setProperty (ids::createdAt, isoTimestamp (juce::Time::getCurrentTime()), nullptr);
    projectState.appendChild (metadata, nullptr);

    auto pads = makeImportPadsTree();
    const auto padsList = legacyGet (config, "pads");
    for (int i = 0; i < numPads; ++i)
    {
        auto& slot = slots[(size_t) i];
        // A pad without audio keeps its node as makeImportPadsTree built it and gets no record,
        // even if the config has settings for it.
        if (slot.audio == nullptr || slot.audio->getNumSamples() < 1)
            continue;
        const auto bank = i / padsPerBank, index = i % padsPerBank;
        const auto* list = padsList.getArray();
        // The config's list may be shorter than the pad count; an empty var then makes every
        // setting fall back to its default.
        const auto padObject = list != nullptr && list->size() > i ? list->getReference (i) : juce::var();
        // The samples themselves are turned round, as importPad stores no reverse setting. This
        // has to come before the audio is added to the bundle's record.
        if (legacyFlag (padObject, "reversed", false))
            slot.audio->reverse (0, slot.audio->getNumSamples());

        importPad (padObject, importPadNode (pads, bank, index), slot.audio->getNumSamples());
        appendImportedPadRecord (bundle, bank, index, slot, legacyText (padObject, "name", {}));
    }
    projectState.appendChild (pads, nullptr);
    projectState.appendChild (importSequencer (config), nullptr);
    projectState.appendChild (importSongs (config), nullptr);
    reportDroppedSettings (padsList, report);

    // A ValueTree is a handle to shared data, so this hands over the tree built above without
    // copying its nodes.
    bundle.state = projectState;
    return LoadResult::success();
}
} // namespace tulo::project
