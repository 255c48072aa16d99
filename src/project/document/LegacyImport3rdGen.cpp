/*
 * Turns a third-generation project's parsed JSON and zip archive into the state tree and pad
 * records of a ProjectBundle. The audio entries are decoded first into a table of slots, because a
 * pad is imported only if its slot holds samples, and its start and end points are divided by that
 * sample's length. Each such pad then gets its parameters, filter and effect chain, with one
 * instance counter running through all of them. Multi-mode banks come after the pads, since they
 * copy from the finished pad nodes, and the segments then use the collected sample lengths. Values
 * that can't be carried over exactly mostly leave a line in the report and don't stop the import.
 */
#include "project/document/LegacyImport3rdGen.h"

#include "effects/EffectCatalogue.h"
#include "project/format/StateDefaults.h"
#include "state/Identifiers.h"
#include "state/PadParameterRules.h"

#include <cmath>

namespace tulo::project
{
namespace
{
    // A decay at or above this takes the longest step, and a pad with no decay entry is read as
    // having this value.
    constexpr int kLongestDecay = 501;
    // The limit applies to both signs. The report text for a clamped pitch spells the number out,
    // so the two have to change together.
    constexpr int kPitchLimit = 16;

    /** bank-<letter>/…/pad-<number>-<sample name>.wav, letters and prefixes of either case. */
    void scanWavEntries (ContainerZip& archive, ImportSlotTable& slots, juce::StringArray& report)
    {
        // Entries that don't fit the naming pattern are passed over without a report line; only a
        // matching entry that fails to decode is reported. For example "bank-b/pad-3-Kick-2.wav"
        // gives bank 1, number 3 and the name "Kick-2".
        for (int index = 0; index < archive.getNumEntries(); ++index)
        {
            const auto* entry = archive.entry (index);
            if (entry == nullptr)
                continue;
            const auto& full = entry->filename;
            // The length test comes first because the bank letter is read from position 5 below.
            if (full.length() <= 5 || ! full.startsWithIgnoreCase ("bank-") || ! full.endsWithIgnoreCase (".wav"))
                continue;
            const auto bank = static_cast<int> (juce::CharacterFunctions::toUpperCase (full[5])) - 'A';
            if (bank < 0 || bank >= numBanks)
                continue;
            const auto name = full.fromLastOccurrenceOf ("/", false, false);
            if (! name.startsWithIgnoreCase ("pad-"))
                continue;
            const auto rest = name.substring (4);
            const auto dash = rest.indexOfChar ('-');
            // This drops names with no dash after the prefix (-1) and names with nothing before it
            // (0), so there is some text to read as a number.
            if (dash < 1)
                continue;
            const auto number = rest.substring (0, dash).getIntValue();
            if (number < 1 || number > padsPerBank)
                continue;
            // Only the first dash separates the number from the name, so later dashes stay in the
            // sample name. The four characters dropped next are the ".wav" already checked above.
            const auto afterDash = rest.substring (dash + 1);
            const auto sampleName = afterDash.dropLastCharacters (4);

            double rate = 0.0;
            juce::String problem;
            // Banks count from 0 and pad numbers from 1, hence the -1 in the slot index. If two
            // entries name the same pad, the later one in the archive replaces the earlier.
            if (auto audio = decodeLegacyWav (archive, index, rate, &problem))
                slots[(size_t) (bank * padsPerBank + number - 1)] = { std::move (audio), rate, sampleName };
            else
                report.add (undecodableLine (bank, number, problem));
        }
    }

    // Converts a frame position to a share of the sample, so 22050 in 44100 frames gives 0.5.
    // Positions outside the sample are held at 0 or 1. The length has to be above 0, which
    // import3rdGen ensures by skipping pads without samples.
    float fraction (juce::int64 samples, int length)
    {
        return static_cast<float> (juce::jlimit (0.0, 1.0, static_cast<double> (samples) / length));
    }

    // Converts a linear gain to decibels within +/-15: 1 gives 0, 2 gives about 6, and 10 gives
    // 20, which is held at 15. Zero and negative gains have no finite logarithm and take the
    // lowest value directly.
    float eqBandDecibels (double gain)
    {
        if (gain <= 0.0)
            return -15.0f;
        return juce::jlimit (-15.0f, 15.0f, 20.0f * std::log10 (static_cast<float> (gain)));
    }

    juce::String key (EffectType type) { return effectCatalogue::keyFor (type); }
} // namespace

// Writes onto an existing pad node, so a property not set here keeps the value it had. The filter
// and effects are delegated at the end, and instanceId is advanced by the effects.
void importPadParameters3rdGen (const juce::var& padObject,
                                juce::ValueTree pad,
                                int length,
                                const juce::String& sampleName,
                                juce::int64& instanceId,
                                juce::StringArray& report)
{
    if (sampleName.isNotEmpty())
        pad.setProperty (ids::padName, sampleName, nullptr);

    // An out-of-range pitch is reported with its original value before it is clamped, so 20 is
    // stored as 16 and the report still shows 20.
    const auto pitch = legacyInt (padObject, "pitch", 0);
    if (pitch < -kPitchLimit || pitch > kPitchLimit)
        report.add ("Pad pitch " + juce::String (pitch) + " clamped to +/-16");
    pad.setProperty (ids::pitch, static_cast<double> (juce::jlimit (-kPitchLimit, kPitchLimit, pitch)), nullptr);

    pad.setProperty (ids::volume, singlePrecision (legacyNumber (padObject, "gain", 0.75)), nullptr);
    pad.setProperty (ids::pan, singlePrecision (legacyNumber (padObject, "pan", 0.0)), nullptr);
    // Only the exact text "gate" selects mode 1; any other word falls back to mode 0.
    pad.setProperty (ids::triggerMode, triggerModeWord (legacyText (padObject, "playMode", "one-shot") == "gate" ? 1 : 0), nullptr);

    pad.setProperty (ids::startPoint, static_cast<double> (fraction (legacyInt (padObject, "start", 0), length)), nullptr);
    pad.setProperty (ids::endPoint, static_cast<double> (fraction (legacyInt (padObject, "end", length), length)), nullptr);

    const auto attack = legacyInt (padObject, "attack", 0);
    // Rescales the old 0 to 501 range to 0 to 2000 ms and stores the index of the nearest table
    // step, not the time. An attack of 250 is looked up as about 998 ms; 0 goes straight to step
    // 0.
    pad.setProperty (ids::attackTime, attack == 0 ? 0 : nearestStepIndex ((float) attack * 2000.0f / 501.0f, legacyAttackTableMs), nullptr);
    const auto decay = legacyInt (padObject, "decay", kLongestDecay);
    // The longest decay goes straight to step 31 without using the table. Shorter values are
    // rescaled to 2500 ms, so 250 is looked up as about 1248 ms.
    pad.setProperty (ids::decayTime,
                     decay >= kLongestDecay ? 31 : nearestStepIndex ((float) decay / 501.0f * 2500.0f, legacyDecayTableMs),
                     nullptr);

    // Old channels count from 0 and groups from 1, so channel 2 becomes group 3, capped at
    // numGroups. Negative channels go to group 1. The value is widened to 64 bits so that adding 1
    // to the largest int can't overflow.
    const auto channel = static_cast<juce::int64> (legacyInt (padObject, "audioChannel", 0));
    const auto group = channel >= 0 ? static_cast<int> (juce::jmin<juce::int64> (channel + 1, numGroups)) : 1;
    pad.setProperty (ids::channelAssignment, group, nullptr);
    pad.setProperty (ids::mixGroup, group, nullptr);

    importFilter3rdGen (padObject, pad, report);
    importEffects3rdGen (padObject, pad, instanceId, report);
}

// A pad without a "filterBypass" entry counts as bypassed, and its filter properties are then left
// untouched.
void importFilter3rdGen (const juce::var& padObject, juce::ValueTree pad, juce::StringArray& report)
{
    if (legacyFlag (padObject, "filterBypass", true))
        return;

    const auto type = legacyText (padObject, "filterType", "ssm2044");
    const auto config = legacyGet (legacyGet (padObject, "filterConfigs"), type);
    // Settings stored under the pad's own filter type win over the flat "filterFreq" and
    // "filterRes" values. Each of the two is decided separately, so one may come from the type's
    // settings and the other from the pad.
    const auto cutoff = legacyHas (config, "frequency") ? legacyNumber (config, "frequency", 0.0) : legacyNumber (padObject, "filterFreq", 500.0);
    const auto resonance = legacyHas (config, "resonance") ? legacyNumber (config, "resonance", 0.0) : legacyNumber (padObject, "filterRes", 3.2);

    // Both names map to the same native filter, and a pad with no "filterType" also lands here
    // through the default.
    if (type == "lowpass" || type == "ssm2044")
    {
        pad.setProperty (ids::filterCutoff, singlePrecision (cutoff), nullptr);
        pad.setProperty (ids::filterResonance, singlePrecision (resonance), nullptr);
        pad.setProperty (ids::ssm2044Bypass, false, nullptr);
    }
    else if (type == "s950")
    {
        // This type is switched on with preset 1 instead of a cutoff and resonance.
        pad.setProperty (ids::chebyshevBypass, false, nullptr);
        pad.setProperty (ids::chebyshevPreset, 1, nullptr);
    }
    else
    {
        report.add ("Filter '" + type + "' has no native equivalent - dropped");
    }
}

// The order of the blocks below is the order of the slots in the chain, so moving a block changes
// the signal path of imported pads.
void importEffects3rdGen (const juce::var& padObject, juce::ValueTree pad, juce::int64& instanceId, juce::StringArray& report)
{
    juce::ValueTree chain (ids::effectChain);
    // The slot index is the number of slots already in the chain, so indices have no gaps
    // whichever effects are off. The instance id is taken from the caller's counter and goes on to
    // the next pad: starting at 7, a pad with EQ and bitcrusher gets slots 0 to 2 with ids 7 to 9.
    auto add = [&chain, &instanceId] (EffectType type, float wetDry, const EffectParameterList& parameters)
    { chain.appendChild (makeEffectSlot (chain.getNumChildren(), key (type), instanceId++, wetDry, parameters), nullptr); };
    auto number = [&padObject] (const char* name, double fallback)
    { return static_cast<float> (legacyNumber (padObject, name, fallback)); };
    auto integer = [&padObject] (const char* name, int fallback)
    { return static_cast<float> (legacyInt (padObject, name, fallback)); };

    if (legacyFlag (padObject, "reverbEnabled", false))
        add (EffectType::reverb,
             1.0f,
             { { "wet", number ("reverbWet", 0.35) * 100.0f },
               { "dry", number ("reverbDry", 1.0) * 100.0f },
               { "ir", static_cast<float> (impulseIndexForName (legacyText (padObject, "reverbImpulse", {}))) } });

    if (legacyFlag (padObject, "eqEnabled", false))
    {
        EffectParameterList bands;
        // At most eight bands are read, and they are named from "band1". With a shorter list the
        // remaining bands aren't written, and with no list the slot is still added, without band
        // values.
        if (const auto* list = legacyGet (padObject, "eqBands").getArray())
            for (int k = 0; k < juce::jmin (8, list->size()); ++k)
                bands.push_back ({ "band" + juce::String (k + 1), eqBandDecibels (legacyNumberValue (list->getReference (k))) });
        add (EffectType::graphicEq, 1.0f, bands);
    }

    if (legacyFlag (padObject, "overdriveEnabled", false))
    {
        add (EffectType::saturation, 1.0f, { { "drive", number ("overdriveDrive", 0.0) }, { "output", number ("overdriveOutputGain", 0.0) } });
        report.add ("Overdrive algorithm index dropped");
    }

    if (legacyFlag (padObject, "bitcrusherEnabled", false))
    {
        // One old effect becomes two slots, bit reduction first and sample-rate reduction after
        // it.
        add (EffectType::bitCrush, 1.0f, { { "bits", integer ("bitcrusherBits", 12) } });
        // The default rounding mode takes exact halves to the even neighbour.
        const auto divisor = juce::jmax (1, legacyInt (padObject, "bitcrusherNormFreq", 1));
        // 54 gives 18.5, which becomes 18 where std::round would give 19. The limits catch both
        // ends: a divisor of 1 gives 999, held at 64, and 2000 gives 0, raised to 1.
        const auto downsample = juce::jlimit (1.0, 64.0, std::nearbyint (999.0 / divisor));
        add (EffectType::sampleRateReduce, 1.0f, { { "downsample", static_cast<float> (downsample) } });
    }

    if (legacyFlag (padObject, "haasEnabled", false))
    {
        add (EffectType::stereoWidth, number ("haasWet", 1.0), { { "width", number ("haasWidth", 1.0) } });
        report.add ("Haas approximated as stereo width");
    }

    if (legacyFlag (padObject, "stutterEnabled", false))
    {
        add (EffectType::stutter,
             number ("stutterMix", 1.0),
             { { "slice", integer ("stutterSegmentLength", 3) },
               { "repeats", integer ("stutterRepeatCount", 4) },
               { "seed", integer ("stutterSeed", 0) } });
        report.add ("Stutter probability dropped");
    }

    // A pad with no enabled effect gets no chain node at all.
    if (chain.getNumChildren() > 0)
        pad.appendChild (chain, nullptr);
}

// Builds a slot node with its parameters in a child node, one property per id. If an id occurs
// twice in the list, the later value stands. Slots start out active, as the import adds only
// enabled effects.
juce::ValueTree makeEffectSlot (int slotIndex, const juce::String& typeKey, juce::int64 instanceId, float wetDry, const EffectParameterList& parameters)
{
    juce::ValueTree slot (ids::effectSlot);
    slot.setProperty (ids::slotIndex, slotIndex, nullptr);
    slot.setProperty (ids::effectType, typeKey, nullptr);
    slot.setProperty (ids::effectInstanceId, instanceId, nullptr);
    slot.setProperty (ids::bypass, false, nullptr);
    slot.setProperty (ids::wetDry, static_cast<double> (wetDry), nullptr);

    juce::ValueTree params (ids::effectParams);
    for (const auto& [id, value] : parameters)
        params.setProperty (juce::Identifier (id), static_cast<double> (value), nullptr);
    slot.appendChild (params, nullptr);
    return slot;
}

int impulseIndexForName (juce::String name)
{
    if (name.endsWithIgnoreCase (".wav"))
        name = name.dropLastCharacters (4);

    // The exact pass covers the whole table before any partial match is tried; otherwise an
    // earlier entry that merely contains the name could win over the right one.
    for (size_t i = 0; i < legacyImpulseNames.size(); ++i)
        if (name.equalsIgnoreCase (legacyImpulseNames[i]))
            return static_cast<int> (i);

    for (size_t i = 0; i < legacyImpulseNames.size(); ++i)
    {
        const juce::String entry (legacyImpulseNames[i]);
        // Containment is tested both ways, so the stored name may be shorter or longer than the
        // table's. The first hit in table order wins.
        if (entry.containsIgnoreCase (name) || name.containsIgnoreCase (entry))
            return static_cast<int> (i);
    }
    return 2;
}

LoadResult import3rdGen (const juce::var& config, ContainerZip& archive, ProjectBundle& bundle, juce::StringArray& report)
{
    const auto uiState = legacyGet (config, "uiState");
    const auto padObjects = legacyGet (uiState, "pads");
    const auto transport = legacyGet (uiState, "transport");
    const auto core = legacyGet (uiState, "core");
    const auto sequencerObject = legacyGet (config, "sequencer");

    // Filled before any pad is read, because the pad loop needs the decoded audio.
    ImportSlotTable slots;
    scanWavEntries (archive, slots, report);

    juce::ValueTree projectState (ids::projectState);
    juce::ValueTree metadata (ids::metadata);
    metadata.setProperty (ids::name, legacyText (legacyGet (uiState, "uiInteraction"), "projectName", "Imported Project"), nullptr);
    metadata.setProperty (ids::bpm, legacyNumber (transport, "bpm", 90.0), nullptr);
    metadata.setProperty (ids::createdAt, isoTimestamp (juce::Time::getCurrentTime()), nullptr);
    projectState.appendChild (metadata, nullptr);

    auto pads = makeImportPadsTree();
    juce::int64 instanceId = 1;
    // Stays 0 for skipped pads, which later tells the event import that there is no length to
    // divide by.
    std::array<int, numPads> lengths {};
    const auto* padList = padObjects.getArray();
    for (int i = 0; i < numPads; ++i)
    {
        // A missing or short pad list yields an empty value, whose "end" reads 0, so the pad is
        // skipped below.
        const auto padObject = padList != nullptr && padList->size() > i ? padList->getReference (i) : juce::var();
        auto& slot = slots[(size_t) i];
        // A pad whose end reads 0 was empty on the old machine, whatever its entry holds.
        if (legacyInt (padObject, "end", 0) == 0 || slot.audio == nullptr || slot.audio->getNumSamples() < 1)
            continue;
        const auto bank = i / padsPerBank, index = i % padsPerBank;
        lengths[(size_t) i] = slot.audio->getNumSamples();
        importPadParameters3rdGen (padObject, importPadNode (pads, bank, index), lengths[(size_t) i], slot.name, instanceId, report);
        appendImportedPadRecord (bundle, bank, index, slot, slot.name);
    }
    // Has to follow the pad loop, because each multi-mode instance copies pitch, volume, pan and
    // range from its source pad's node.
    importMultiMode3rdGen (legacyGet (uiState, "multiMode"), pads);
    projectState.appendChild (pads, nullptr);

    juce::ValueTree sequencer (ids::sequencer);
    sequencer.setProperty (ids::ppqResolution, 960, nullptr);
    sequencer.setProperty (ids::sequencerGridPpq, 24, nullptr);
    sequencer.setProperty (ids::activeSegment, juce::jmax (0, legacyInt (core, "currSeg", 0)), nullptr);
    // Pad numbers in events come straight from the project data, so they are checked before they
    // index the array.
    const auto sampleLengthOfPad = [&lengths] (int pad)
    { return validPad (pad) ? lengths[(size_t) pad] : 0; };
    const auto multiModeHits = importSegments3rdGen (legacyGet (sequencerObject, "segments"),
                                                     sequencer,
                                                     legacyInt (transport, "swing", 50),
                                                     padObjects,
                                                     sampleLengthOfPad);
    projectState.appendChild (sequencer, nullptr);
    if (multiModeHits > 0)
        report.add (juce::String (multiModeHits) + " multi-mode hits mapped");

    juce::ValueTree songs (ids::songs);
    importSongs3rdGen (legacyGet (sequencerObject, "songs"), songs, juce::jmax (0, legacyInt (core, "currSong", 0)));
    projectState.appendChild (songs, nullptr);

    // The state is handed over only once the tree is complete, whereas the pad records were added
    // to the bundle during the loop.
    bundle.state = projectState;
    return LoadResult::success();
}
} // namespace tulo::project
