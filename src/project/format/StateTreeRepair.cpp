/*
 * Brings a loaded project into the ranges written here, changing it in place and collecting what
 * was fixed or dropped in a RepairReport. validateBundle runs validateStateTree over the state and
 * then validatePadAudioRecords over the pad records, both into one report. validateStateTree hands
 * the sections of the tree to repair functions that clamp values, remove entries or fill gaps.
 * ValueTree is a handle to shared data, so a tree passed by value still changes the caller's tree;
 * the edits here carry no undo manager.
 */
#include "project/format/StateTreeRepair.h"

#include "project/format/PadSegmentRepair.h"
#include "state/Identifiers.h"

#include <array>
#include <cmath>
#include <limits>

namespace tulo::project
{
namespace
{
    constexpr int numHostSlots = 64;
    constexpr double minBpm = 30.0, maxBpm = 400.0;

    juce::String indexed (const juce::String& prefix, int index) { return prefix + "[" + juce::String (index) + "]"; }

    /** The tempo rule of the metadata and the song steps, with its own message for a value that
        is no number; 0 is "no override" where `zeroAllowed`. */
    void repairTempo (juce::ValueTree& node, const juce::Identifier& property, const juce::String& path, bool zeroAllowed, RepairReport& report)
    {
        if (! node.hasProperty (property))
            return;

        const auto linePath = path + "/" + property.toString();
        double v = 0.0;
        if (! readFiniteNumber (node.getProperty (property), v))
        {
            node.removeProperty (property, nullptr);
            report.addFixed (linePath, "non-finite -> default");
            return;
        }

        // Zero has to leave before the clamp, which would turn "no override" into 30.
        if (zeroAllowed && v == 0.0)
            return;

        const double c = juce::jlimit (minBpm, maxBpm, v);
        // Writes only on a real change, so a value in range keeps its stored form and adds no
        // report line. 500 becomes 400, 12 becomes 30.
        if (c != v)
        {
            node.setProperty (property, c, nullptr);
            report.addFixed (linePath, realText (v) + " -> " + realText (c));
        }
    }

    struct ChildOrder
    {
        int compareElements (const juce::ValueTree& a, const juce::ValueTree& b) const { return compareChildrenByIndex (a, b); }
    };
} // namespace

RepairReport validateBundle (ProjectBundle& bundle)
{
    auto report = validateStateTree (bundle.state, bundle.embedSettings);
    validatePadAudioRecords (bundle, report);
    return report;
}

RepairReport validateStateTree (juce::ValueTree state, bool embedSettings)
{
    RepairReport report;
    if (! state.isValid())
        return report;

    clampRealProperty (state, ids::masterMixGain, 0.0, 8.0, "projectState", report);

    // A missing section arrives as an invalid tree. The functions defined below either test for
    // that or loop over its zero children.
    repairPads (state.getChildWithName (ids::pads), report);
    repairSegments (state.getChildWithName (ids::sequencer), report);
    repairSongs (state.getChildWithName (ids::songs), report);
    repairMixes (state.getChildWithName (ids::mixes), report);
    repairGroups (state.getChildWithName (ids::groups), report);
    repairChannelEffects (state.getChildWithName (ids::channelEffects), report);
    repairEffectChain (state.getChildWithName (ids::masterEffects), "masterEffects", report);
    repairTurntable (state.getChildWithName (ids::turntable), report);
    repairMetadata (state.getChildWithName (ids::metadata), report);
    repairHostParams (state.getChildWithName (ids::hostParams), report);

    auto settings = state.getChildWithName (ids::settings);
    if (! embedSettings && settings.isValid())
    {
        state.removeChild (settings, nullptr);
        report.addDropped ("settings", "present but embedSettings is false");
    }
    return report;
}

juce::int64 padAudioLengthLimit (double engineRate)
{
    // Zero, a negative rate and NaN all fail this comparison and take the fallback. The limit is
    // 600 seconds of frames: at 48000 it is 28800000.
    const double rate = engineRate > 0.0 ? engineRate : 26040.0;
    const double frames = rate * 600.0;
    // A huge stored rate must not turn into an undefined conversion.
    if (frames >= static_cast<double> (std::numeric_limits<juce::int64>::max()))
        return std::numeric_limits<juce::int64>::max();
    // The int64 maximum rounds up to 2^63 as a double, so frames is below that here and the
    // conversion fits.
    return static_cast<juce::int64> (frames);
}

bool isPadAudioRate (double rate)
{
    // Both ends count as valid, and NaN fails the test. Callers that accept 0 as "not known" test
    // for it themselves.
    return rate >= kMinPadAudioRate && rate <= kMaxPadAudioRate;
}

void validatePadAudioRecords (ProjectBundle& bundle, RepairReport& report)
{
    // A rate no engine runs at would be written into the next save's entries, which the
    // reader then refuses; 0 stays, as "not known".
    const auto bundleRate = bundle.engineRate;
    // Kept for the whole loop: once the rate is set to 0 below, a rejected rate could no longer be
    // told from one that was never known.
    const bool bundleRateUsable = bundleRate == 0.0 || isPadAudioRate (bundleRate);
    if (! bundleRateUsable)
    {
        bundle.engineRate = 0.0;
        report.addFixed ("manifest/engineRate", realText (bundleRate) + " -> 0");
    }
    auto rateUsable = [] (double rate)
    { return rate == 0.0 || isPadAudioRate (rate); };

    // Has to follow the reset above, so that a rejected rate does not stretch the limit; with 0
    // the fallback rate in padAudioLengthLimit applies.
    const auto limit = padAudioLengthLimit (bundle.engineRate);
    auto lengthValid = [limit] (juce::int64 length)
    { return length >= 1 && length <= limit; };

    for (auto& record : bundle.pads)
    {
        if (record.audioInvalid)
            continue;

        const auto p = "manifest/" + record.sourceLabel();
        // Flags the record but leaves it in bundle.pads. Each use is followed by continue, so a
        // record gets one problem at most and the later checks can rely on the earlier ones.
        auto markUnusable = [&] (const juce::String& problem)
        {
            record.audioInvalid = true;
            record.audioProblem = problem;
            report.addDropped (p, problem);
        };

        if (record.channels != 1 && record.channels != 2)
        {
            markUnusable ("channels out of range");
            continue;
        }
        if (! lengthValid (record.lengthSamples))
        {
            markUnusable ("lengthSamples out of range");
            continue;
        }
        // Runs before the range check: a negative or non-finite rate becomes "not known" and the
        // audio may still be usable, while a positive rate out of range makes it unusable below.
        if (! std::isfinite (record.sourceRate) || record.sourceRate < 0.0)
        {
            record.sourceRate = 0.0;
            report.addFixed (p + "/sourceRate", "non-finite -> 0");
        }
        if (! rateUsable (record.sourceRate))
        {
            markUnusable ("sourceRate out of range");
            continue;
        }
        // Without a source rate the audio plays at the engine rate of the record or the bundle.
        if (! rateUsable (record.engineRate) || (record.sourceRate == 0.0 && record.engineRate == 0.0 && ! bundleRateUsable))
        {
            // Two cases: the record's own engine rate is out of range, or both its rates are 0 and
            // the bundle rate it would fall back to was rejected above. If the bundle rate was 0
            // from the start, the record passes.
            markUnusable ("engineRate out of range");
            continue;
        }

        if (! record.base.has_value())
            continue;

        const auto& baseLayers = record.base->layers;
        const auto& layers = record.edits.layers;
        // The size test guards layers[i] in the loop, which stops at the first difference. Base
        // [a, b] fits edits [a, b, c] but not [a, c]; a base without layers fits any edits.
        bool prefix = baseLayers.size() <= layers.size();
        for (size_t i = 0; prefix && i < baseLayers.size(); ++i)
            prefix = RenderVariantKey::tokenText (baseLayers[i]) == RenderVariantKey::tokenText (layers[i]);

        if (! prefix)
        {
            // Only the base goes; the record's own audio stays usable. baseLayers refers into the
            // base, so it must not be read after this, and the else-if chain keeps the later tests
            // off the emptied optional.
            record.base.reset();
            report.addDropped (p + "/base", "base.layers is not a prefix of edits.layers");
        }
        else if (! lengthValid (record.base->lengthSamples))
        {
            record.base.reset();
            report.addDropped (p + "/base", "lengthSamples out of range");
        }
        else if (! rateUsable (record.base->sourceRate))
        {
            record.base.reset();
            report.addDropped (p + "/base", "sourceRate out of range");
        }
    }
}

void repairSongs (juce::ValueTree songs, RepairReport& report)
{
    for (int i = 0; i < songs.getNumChildren(); ++i)
    {
        auto song = songs.getChild (i);
        if (! song.hasType (ids::song))
            continue;

        auto steps = song.getChildWithName (ids::steps);
        for (int j = 0; j < steps.getNumChildren(); ++j)
        {
            auto step = steps.getChild (j);
            if (! step.hasType (ids::step))
                continue;

            const auto p = indexed ("songs/song", i) + indexed ("/steps/step", j);
            repairTempo (step, ids::bpmOverride, p, true, report);
            clampIntProperty (step, ids::transposeOverride, -64, 64, p, report);
        }
    }
}

void repairMixes (juce::ValueTree mixes, RepairReport& report)
{
    for (int i = 0; i < mixes.getNumChildren(); ++i)
    {
        auto mix = mixes.getChild (i);
        if (! mix.hasType (ids::mix))
            continue;

        const auto p = indexed ("mixes/mix", i);
        // Only absence is repaired; a stored value is left as it is.
        if (! mix.hasProperty (ids::mixCaptured))
        {
            mix.setProperty (ids::mixCaptured, false, nullptr);
            report.addFixed (p, "mixCaptured absent -> false");
        }

        for (int j = 0; j < mix.getNumChildren(); ++j)
            if (mix.getChild (j).hasType (ids::mixFx))
                repairEffectChain (mix.getChild (j), p + indexed ("/mixFx", j), report);
    }
}

void repairGroups (juce::ValueTree groups, RepairReport& report)
{
    // Backwards, because a removal shifts the children after it. The indices still to come, and
    // the one in the report line, stay those of the loaded tree.
    for (int i = groups.getNumChildren(); --i >= 0;)
    {
        auto group = groups.getChild (i);
        if (! group.hasType (ids::group) || ! group.hasProperty (ids::groupIndex))
            continue;

        double value = 0.0;
        if (! readFiniteNumber (group.getProperty (ids::groupIndex), value) || value < 1.0 || value > 32.0)
        {
            groups.removeChild (i, nullptr);
            report.addDropped (indexed ("groups/group", i), "groupIndex out of range");
        }
    }
}

void repairChannelEffects (juce::ValueTree channelEffects, RepairReport& report)
{
    for (int i = 0; i < channelEffects.getNumChildren(); ++i)
    {
        auto child = channelEffects.getChild (i);
        const auto p = indexed ("channelEffects", i);
        clampIntProperty (child, ids::channelIndex, 1, 32, p, report);
        repairEffectChain (child, p, report);
    }
}

void repairTurntable (juce::ValueTree turntable, RepairReport& report)
{
    if (! turntable.isValid())
        return;

    const juce::String path ("turntable");
    clampIntProperty (turntable, ids::turntableSelectedPad, 0, 31, path, report);
    for (const auto* property : { &ids::crossfaderPosition, &ids::turntableUpfaderCh1, &ids::turntableUpfaderCh2 })
        clampRealProperty (turntable, *property, 0.0, 1.0, path, report);
    // The curve gets no range here, unlike the faders and the equaliser values around it.
    requireNumber (turntable, ids::crossfaderCurve, path, report);
    for (const auto* property : { &ids::eqCh0Hi, &ids::eqCh0Mid, &ids::eqCh0Low, &ids::eqCh1Hi, &ids::eqCh1Mid, &ids::eqCh1Low })
        clampRealProperty (turntable, *property, 0.0, 1.0, path, report);
}

void repairMetadata (juce::ValueTree metadata, RepairReport& report)
{
    // Zero is not exempt here, so a stored bpm of 0 becomes 30.
    if (metadata.isValid())
        repairTempo (metadata, ids::bpm, "metadata", false, report);
}

// Leaves each slot number from 1 to 64 on exactly one slot child. The first pass judges the
// children and notes the bad ones; then those are removed, the gaps are filled, and the order is
// restored if needed.
void repairHostParams (juce::ValueTree hostParams, RepairReport& report)
{
    if (! hostParams.isValid())
        return;

    std::array<bool, numHostSlots + 1> seen {};
    bool outOfOrder = false;
    int previous = 0;
    // Removal waits until the loop is over, since it would shift the indices that the loop and the
    // report paths use.
    juce::Array<juce::ValueTree> removals;

    for (int i = 0; i < hostParams.getNumChildren(); ++i)
    {
        auto child = hostParams.getChild (i);
        if (! child.hasType (ids::hostParamSlot))
            continue;

        const auto p = indexed ("hostParams/slot", i);
        double number = 0.0;
        // The floor test rejects a fraction such as 7.5, which the cast below would otherwise turn
        // into slot 7.
        if (! readFiniteNumber (child.getProperty (ids::slot), number) || number < 1.0 || number > numHostSlots
            || number != std::floor (number))
        {
            removals.add (child);
            report.addDropped (p, "slot out of range");
            continue;
        }

        const int n = static_cast<int> (number);
        // The first child with a number wins; later ones are dropped.
        if (seen[static_cast<size_t> (n)])
        {
            removals.add (child);
            report.addDropped (p, "duplicate slot " + juce::String (n));
            continue;
        }
        seen[static_cast<size_t> (n)] = true;
        // Compares with the last kept slot: in 3, 1, 2 the 1 sets the flag. Rejected children
        // never reach this point, so they cannot cause a sort.
        if (n < previous)
            outOfOrder = true;

        if (! child.hasProperty (ids::lastValue))
        {
            // A missing value is filled in without a report line, unlike a wrong one.
            child.setProperty (ids::lastValue, 0.0, nullptr);
        }
        else
        {
            double v = 0.0;
            if (readFiniteNumber (child.getProperty (ids::lastValue), v))
            {
                const double c = juce::jlimit (0.0, 1.0, v);
                if (c != v)
                {
                    child.setProperty (ids::lastValue, c, nullptr);
                    report.addFixed (p + "/lastValue", realText (v) + " -> " + realText (c));
                }
            }
            else
            {
                child.setProperty (ids::lastValue, 0.0, nullptr);
                report.addFixed (p + "/lastValue", "non-numeric or non-finite -> 0");
            }
        }

        const bool noInstance = child.getProperty (ids::instanceId).toString().isEmpty();
        const bool noKey = child.getProperty (ids::paramKey).toString().isEmpty();
        // A mapping needs both parts, so if just one is empty both are cleared, while lastValue
        // stays. Two empty parts are an ordinary unmapped slot.
        if (noInstance != noKey)
        {
            child.setProperty (ids::instanceId, juce::String(), nullptr);
            child.setProperty (ids::paramKey, juce::String(), nullptr);
            report.addFixed (p, "half-mapped slot -> unmapped");
        }

        previous = n;
    }

    // Removes by node identity, so a rejected duplicate goes and the kept slot with the same
    // number stays.
    for (const auto& child : removals)
        hostParams.removeChild (child, nullptr);

    bool appended = false;
    for (int n = 1; n <= numHostSlots; ++n)
    {
        if (seen[static_cast<size_t> (n)])
            continue;

        juce::ValueTree slot (ids::hostParamSlot);
        slot.setProperty (ids::slot, n, nullptr);
        slot.setProperty (ids::instanceId, juce::String(), nullptr);
        slot.setProperty (ids::paramKey, juce::String(), nullptr);
        slot.setProperty (ids::lastValue, 0.0, nullptr);
        // Goes to the end whatever its number, which is why an appended slot asks for the sort
        // below.
        hostParams.appendChild (slot, nullptr);
        report.addFixed ("hostParams", "missing slot " + juce::String (n) + " -> unmapped");
        appended = true;
    }

    if (appended || outOfOrder)
    {
        ChildOrder order;
        // The last argument asks for a stable sort: children that compare equal keep their order.
        hostParams.sort (order, nullptr, true);
    }
}

juce::int32 compareChildrenByIndex (const juce::ValueTree& a, const juce::ValueTree& b)
{
    const bool aIsSlot = a.hasType (ids::hostParamSlot);
    const bool bIsSlot = b.hasType (ids::hostParamSlot);
    // Slots sort ahead of children of other types. Past this line the pair is either two slots or
    // two other children.
    if (aIsSlot != bIsSlot)
        return aIsSlot ? -1 : 1;

    // A sign rather than a difference: two saturated values must not overflow.
    const auto left = varToInt32 (a.getProperty (ids::slot));
    const auto right = varToInt32 (b.getProperty (ids::slot));
    return left < right ? -1 : (left > right ? 1 : 0);
}
} // namespace tulo::project
