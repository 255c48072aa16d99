/*
 * Copies a pad's values into a plain record and writes such a record to a pad. Capture reads
 * partly from the live snapshot, through the shared field table, and partly from the pad's node
 * and getters. Applying goes through the target's setters and starts with the sample id, because
 * assigning it wipes values that are written afterwards.
 */
#include "state/PadParameterSnapshot.h"

#include "state/Identifiers.h"
#include "state/PadLiveFields.h"
#include "state/PadParameters.h"
#include "state/StateTree.h"

namespace tulo
{
PadParameterSnapshot PadParameterSnapshot::capture (const PadParameters& pad)
{
    const auto& node = pad.getTree();
    const auto& live = pad.getLiveSnapshot();

    PadParameterSnapshot s;
    s.sampleId = pad.getSampleId();
    s.padName = node.getProperty (ids::padName).toString();
    s.sampleSource = node.getProperty (ids::sampleSource).toString();
    s.padContentHash = pad.getPadContentHash();
    s.turntableBaseRpm = pad.getTurntableBaseRpm();
    s.turntablePitch = pad.getTurntablePitch();
    s.inputGainDb = pad.getInputGainDb();

    forEachPadLiveField ([&s, &live] (const auto& row)
                         {
        // A row without a copy member is a live field that the record does not carry.
        if (row.copy != nullptr)
            s.*row.copy = (live.*row.field).get(); });

    // Presence is recorded apart from the value, so a pad without a tempo is not confused with one
    // whose stored tempo is 0.0. The key is handled the same way.
    s.hasPadBpm = node.hasProperty (ids::padBpm);
    s.padBpm = pad.getPadBpm();
    s.padBpmManual = pad.getPadBpmManual();
    s.hasPadKey = node.hasProperty (ids::padKey);
    s.padKey = node.getProperty (ids::padKey).toString();
    s.padKeyManual = pad.getPadKeyManual();
    s.regions = pad.getRegions();
    s.cuePoints = pad.getCuePoints();
    return s;
}

void PadParameterSnapshot::applyTo (PadParameters& target, bool keepMixGroup) const
{
    // The source text has no setter of its own; it is written on the node directly.
    auto node = target.getTree();

    // Has to come first: it removes the name, tempo, key, cue points and content hash, and would
    // erase them if called after they were written.
    target.assignSampleId (sampleId);

    if (padName.isNotEmpty())
        target.setPadName (padName);
    else
        state::removeIfPresent (node, ids::padName);

    if (sampleSource.isNotEmpty())
        node.setProperty (ids::sampleSource, sampleSource, nullptr);
    else
        state::removeIfPresent (node, ids::sampleSource);

    target.setPadContentHash (padContentHash);

    target.setTurntableBaseRpm (turntableBaseRpm);
    target.setTurntablePitch (turntablePitch);
    target.setInputGainDb (inputGainDb);

    // The explicit mix group wins over whatever the channel rule did to it.
    const int targetMixGroup = target.getLiveSnapshot().mixGroup;
    // May take the mix group along. With the target on channel 3 and group 3, assigning channel 5
    // also makes the group 5; the next call sets it back to 3 with keepMixGroup, or to the
    // recorded group without it.
    target.setChannelAssignment (channelAssignment);
    target.setMixGroup (keepMixGroup ? targetMixGroup : mixGroup);

    forEachPadLiveField ([this, &target] (const auto& row)
                         {
        // Rows that have a copy member but no setter are skipped here; their values need a call of
        // their own.
        if (row.copy != nullptr && row.apply != nullptr)
            (target.*row.apply) (this->*row.copy); });

    if (hasPadBpm)
    {
        target.setPadBpm (padBpm);
        target.setPadBpmManual (padBpmManual);
    }
    else
    {
        // Clears the manual flag together with the tempo.
        target.clearPadBpm();
    }

    if (hasPadKey)
    {
        target.setPadKey (padKey);
        target.setPadKeyManual (padKeyManual);
    }
    else
    {
        target.clearPadKey();
    }

    if (regions.empty())
        target.clearRegions();
    else
        target.setRegions (regions);

    target.setCuePoints (cuePoints);
}
} // namespace tulo
