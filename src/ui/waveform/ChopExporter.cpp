/*
 * Renders a pad's regions into separate samples and loads them onto the pads of a bank.
 * exportChops works in passes: it checks and reads the source, renders the chops in memory, asks
 * for the checkpoint, commits the audio, and only then writes the pads. The source's sound, name
 * and rate are read up front and carried through to the later passes. The pad manager, cache and
 * committer must be set beforehand; the checkpoint and allowance callbacks may stay empty.
 */
#include "ui/waveform/ChopExporter.h"

#include "edit/PadLookup.h"
#include "edit/SamplePoint.h"
#include "engine/SampleNames.h"
#include "engine/cache/SampleCache.h"
#include "engine/interfaces/ISampleCommitter.h"
#include "project/format/ProjectBundle.h"
#include "state/IPadManager.h"
#include "state/Identifiers.h"
#include "state/MachineCounts.h"
#include "state/PadParameters.h"
#include "ui/face/RegionAllowance.h"
#include "ui/waveform/PadPoints.h"

#include <vector>

namespace tulo
{
namespace
{
    ChopExportResult failure (const juce::String& message)
    {
        return { ChopExportResult::failed, 0, message };
    }

    juce::String bankLetter (int bank)
    {
        return juce::String::charToString (static_cast<juce::juce_wchar> ('A' + bank));
    }

    /** The sound the chops inherit from their source pad. */
    struct SourceSound
    {
        float volume, pan, pitch, finePitchCents, filterCutoff, filterResonance;
        int attackTime, decayTime, sustainLevel, releaseTime, channelAssignment;
        juce::String sampleSource;
    };

    // Reads the pad's node directly, with a default for each numeric property it lacks: volume
    // falls back to 1.0 and the channel to 1.
    SourceSound readSourceSound (const PadParameters& pad)
    {
        const auto& tree = pad.getTree();
        const auto real = [&tree] (const juce::Identifier& id, double absent)
        { return static_cast<float> (static_cast<double> (tree.getProperty (id, absent))); };
        const auto whole = [&tree] (const juce::Identifier& id, int absent)
        { return static_cast<int> (tree.getProperty (id, absent)); };
        return { real (ids::volume, 1.0),
                 real (ids::pan, 0.0),
                 real (ids::pitch, 0.0),
                 real (ids::finePitchCents, 0.0),
                 real (ids::filterCutoff, 500.0),
                 real (ids::filterResonance, 3.2),
                 whole (ids::attackTime, 0),
                 whole (ids::decayTime, 31),
                 whole (ids::sustainLevel, 0),
                 whole (ids::releaseTime, 0),
                 whole (ids::channelAssignment, 1),
                 tree[ids::sampleSource].toString() };
    }
} // namespace

juce::String chopExportName (const PadRegion& region, const juce::String& baseName, int chopNumber)
{
    if (region.label.isNotEmpty() && ! samplenames::isGeneratedChopName (region.label))
        return region.label;
    return baseName + "-" + juce::String (chopNumber);
}

ChopExportResult ChopExporter::exportChops (int sourcePad, int targetBank, bool copyChannelAssignment)
{
    if (padManager == nullptr || sampleCache == nullptr || sampleCommitter == nullptr || ! validPad (sourcePad) || targetBank < 0 || targetBank >= numBanks)
        return failure ("Export unavailable");
    const auto* source = padManager->getPadParametersByIndex (sourcePad);
    if (source == nullptr)
        return failure ("Export unavailable");

    auto regions = source->getRegions();
    if (regions.empty())
        return { ChopExportResult::nothingToExport, 0, {} };
    // Twelve regions export as the first eight, since each chop needs a pad of its own in the
    // bank.
    if (regions.size() > static_cast<size_t> (padsPerBank))
        regions.resize (static_cast<size_t> (padsPerBank));

    // The node's id, not the snapshot's: a long id with its tags must reach the chop keys whole.
    const auto sampleId = source->getTree()[ids::sampleId].toString();
    if (sampleId.isEmpty())
        return failure ("No sample to export");
    const auto* sample = sampleCache->find (sampleId);
    if (sample == nullptr)
        return failure ("Sample unavailable");
    if (sample->getNumSamples() < 2 || sample->getNumChannels() < 1)
        return failure ("Sample too short to export");

    // These are copies, not references into the pad: the source may itself sit in the target bank
    // and be overwritten by the last pass.
    const auto rate = sampleCache->sourceRateFor (sampleId);
    const auto baseName = samplenames::padDisplayName (*source);
    const auto sound = readSourceSound (*source);
    const auto count = static_cast<int> (regions.size());

    // Only the slots that will be written are checked, so with three chops an instrument on the
    // fourth pad does not block the export.
    for (int i = 0; i < count; ++i)
        if (padHasInstrument (*padManager, targetBank * padsPerBank + i))
            return failure ("Target pad " + juce::String (i + 1) + " hosts an instrument - clear it first");

    const juce::int64 frames = sample->getNumSamples();
    std::vector<ChopRender> chops;
    chops.reserve (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        const auto& region = regions[(size_t) i];
        // Both ends are inclusive. A region that collapses, say with start and end at 500, widens
        // backwards to 499..500 so that a chop has at least two samples; an end at 0 would need a
        // start of -1 and fails below.
        auto start = fractionToSample (region.start, frames);
        const auto end = fractionToSample (region.end, frames);
        if (end < start + 1)
            start = end - 1;
        if (start < 0)
            return failure ("Region too small to export");

        const auto length = static_cast<int> (end - start + 1);
        ChopRender chop;
        // Number and range are part of the key: chop 2 over samples 100 to 299 of the id kick
        // becomes kick#chop2:100-299, so a moved region gets a different key.
        chop.key = sampleId + "#chop" + juce::String (i + 1) + ":" + juce::String (start) + "-" + juce::String (end);
        chop.name = chopExportName (region, baseName, i + 1);
        chop.audio.setSize (sample->getNumChannels(), length);
        for (int c = 0; c < sample->getNumChannels(); ++c)
            chop.audio.copyFrom (c, 0, *sample, c, static_cast<int> (start), length);
        // Clearing sets the buffer's cleared flag, so a source marked as cleared gives chops that
        // report the same.
        if (sample->hasBeenCleared())
            chop.audio.clear();
        chops.push_back (std::move (chop));
    }

    // Called after the checks and the rendering, so an export rejected above asks for no
    // checkpoint; one that fails in the commits below already has.
    if (onCheckpoint)
        onCheckpoint ("Export Chops " + bankLetter (targetBank));

    for (const auto& chop : chops)
    {
        // The committer takes ownership of the buffer it is given, so it gets a copy; chop.audio
        // is still needed for the length fallback in the pad pass.
        const auto committed = sampleCommitter->commitSampleToPad (chop.key, std::make_unique<juce::AudioBuffer<float>> (chop.audio), rate);
        if (! committed.ok)
            return failure (committed.message.isNotEmpty() ? committed.message : juce::String ("Export failed"));
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& chop = chops[(size_t) i];
        const auto padIndex = targetBank * padsPerBank + i;
        auto* target = padManager->getPadParametersByIndex (padIndex);
        if (target == nullptr)
            continue;

        target->assignSampleId (chop.key);
        // The chop is the source's sound now; a stock reference left behind would name it.
        auto node = target->getTree();
        project::setSampleSource (node, sound.sampleSource);

        // The default points stand unless the allowance is positive and shorter than the chop.
        PadPoints points;
        if (regionAllowance)
        {
            // A chop keeps its source's rate: the engine's frames are counted in its own.
            const auto allowance = allowanceInStoredFrames (regionAllowance (padIndex), *sampleCache, chop.key);
            const auto* stored = sampleCache->find (chop.key);
            const juce::int64 length = stored != nullptr ? stored->getNumSamples() : chop.audio.getNumSamples();
            if (allowance > 0 && length > allowance)
            {
                // An allowance of 30000 frames in a 40000-frame chop puts the end at 0.75. The
                // coarse and fine faders come from the same two counts, so all three describe one
                // position.
                points.endPoint = static_cast<float> (static_cast<double> (allowance) / static_cast<double> (length));
                const auto [coarse, fine] = samplePoint::endToCoarseFine (static_cast<int> (allowance), static_cast<int> (length));
                points.coarseEndFader = coarse;
                points.fineEndFader = fine;
            }
        }
        applyPadPoints (*target, points);
        // The pad's old regions marked positions in its previous sample and mean nothing in the
        // chop.
        target->clearRegions();
        target->setPadName (chop.name);

        target->setVolume (sound.volume);
        target->setPan (sound.pan);
        target->setPitch (sound.pitch);
        target->setFinePitchCents (sound.finePitchCents);
        target->setAttackTime (sound.attackTime);
        target->setDecayTime (sound.decayTime);
        target->setSustainLevel (sound.sustainLevel);
        target->setReleaseTime (sound.releaseTime);
        target->setFilterCutoff (sound.filterCutoff);
        target->setFilterResonance (sound.filterResonance);
        // Without the flag the pad keeps the channel it had.
        if (copyChannelAssignment)
            target->setChannelAssignment (sound.channelAssignment);
        // Comes after the setters, so voices are cut once the pad holds its new sample, points and
        // sound.
        sampleCommitter->cutPadForCommit (padIndex);
    }
    return { ChopExportResult::exported, count, {} };
}
} // namespace tulo
