/*
 * Turns a pad's sample-related state into a record and writes such a record back, which is how a
 * pad edit is done, undone and redone. The command holds two records and sends either through the
 * same apply: the setters write the modelled fields first, then the remaining properties are put
 * straight onto the pad's node, and a changed instrument goes to the controller last. The pad is
 * looked up afresh on each perform or undo, and its sounding voice is cut once the new state is in
 * place.
 */
#include "edit/PadEditCommand.h"

#include "edit/IPadInstrumentApplier.h"
#include "edit/PadAddress.h"
#include "engine/interfaces/IEditorPlayback.h"
#include "sampleproc/RenderVariantKey.h"
#include "state/Identifiers.h"
#include "state/PadParameters.h"

#include <algorithm>
#include <iterator>

namespace tulo
{
namespace
{
    // The framework's default XML text: "\r\n" line breaks, wrapped at 60.
    int xmlSize (const juce::ValueTree& tree)
    {
        return tree.isValid() ? (int) tree.toXmlString().getNumBytesAsUTF8() : 0;
    }
} // namespace

void writePadRegionsAndCues (PadParameters& pad, const std::vector<PadRegion>& regions, const std::vector<PadCuePoint>& cuePoints)
{
    // An empty list still has to be written when the pad holds regions, or the old ones would
    // survive an undo to a state without them.
    if (! regions.empty() || pad.getNumRegions() > 0)
        pad.setRegions (regions);
    if (! cuePoints.empty() || ! pad.getCuePoints().empty())
        pad.setCuePoints (cuePoints);
}

void writePadTempoAndKey (PadParameters& pad, double bpm, bool bpmManual, const juce::String& key, bool keyManual)
{
    // Without a tempo the manual mark passed in is ignored; the key below follows the same
    // pattern.
    if (bpm > 0.0)
    {
        pad.setPadBpm (bpm);
        pad.setPadBpmManual (bpmManual);
    }
    else
    {
        pad.clearPadBpm();
    }

    if (key.isNotEmpty())
    {
        pad.setPadKey (key);
        pad.setPadKeyManual (keyManual);
    }
    else
    {
        pad.clearPadKey();
    }
}

namespace
{
    // The properties the record's own fields write.
    bool isModelled (const juce::Identifier& name)
    {
        // restoreOtherProperties skips the names listed here, so apply must write each of them
        // itself. A new record field needs its property added, or the captured copy would
        // overwrite what the field wrote.
        static const juce::Identifier modelled[] { ids::sampleId, ids::padName, ids::padBpm, ids::padBpmManual,
                                                   ids::padKey, ids::padKeyManual, ids::startPoint, ids::endPoint,
                                                   ids::coarseStartFader, ids::fineStartFader, ids::coarseEndFader, ids::fineEndFader,
                                                   ids::loopPoint, ids::loopFader, ids::fineLoopFader, ids::inputGainDb };
        return std::find (std::begin (modelled), std::end (modelled), name) != std::end (modelled);
    }

    /** Every other property back as captured, so the node reads exactly as it did. A content
        hash is kept only with the sample it was taken from: a record edited to name another
        sample carries its old hash along. */
    void restoreOtherProperties (juce::ValueTree node, const PadEditSnapshot& snapshot)
    {
        const auto& saved = snapshot.properties;
        // Both ids come from the same property at capture, so they differ only in a record edited
        // afterwards. With "A" in the properties and "B" in the field, the hash already on the
        // node is neither removed nor overwritten.
        const auto sameSample = saved.getProperty (ids::sampleId).toString() == snapshot.sampleId;
        const auto carried = [sameSample] (const juce::Identifier& name)
        { return ! isModelled (name) && (sameSample || name != ids::padContentHash); };

        // Counts down because removing a property shifts the ones after it. The null undo manager
        // keeps these writes from being recorded a second time, as they already run inside an
        // undoable action.
        for (auto i = node.getNumProperties(); --i >= 0;)
            if (const auto name = node.getPropertyName (i); carried (name) && ! saved.hasProperty (name))
                node.removeProperty (name, nullptr);
        for (int i = 0; i < saved.getNumProperties(); ++i)
            if (const auto name = saved.getPropertyName (i); carried (name))
                node.setProperty (name, saved.getProperty (name), nullptr);
    }
} // namespace

PadEditCommand::PadEditCommand (IPadManager* pads, IEditorPlayback* cutter, int padIndex, PadEditSnapshot beforeState, PadEditSnapshot afterState)
    : padManager (pads), voiceCutter (cutter), pad (padIndex), before (std::move (beforeState)), after (std::move (afterState))
{
}

PadEditSnapshot PadEditCommand::captureSnapshot (const PadParameters& pad)
{
    const auto& live = pad.getLiveSnapshot();
    PadEditSnapshot snapshot;
    // The tree's id: the live snapshot keeps only a bounded copy of a long render key.
    snapshot.sampleId = pad.getTree().getProperty (ids::sampleId).toString();
    snapshot.padName = pad.getTree().getProperty (ids::padName).toString();
    snapshot.padBpm = pad.getPadBpm();
    snapshot.padBpmManual = pad.getPadBpmManual();
    snapshot.padKey = pad.getTree().getProperty (ids::padKey).toString();
    snapshot.padKeyManual = pad.getPadKeyManual();
    snapshot.startPoint = live.startPoint;
    snapshot.endPoint = live.endPoint;
    snapshot.coarseStartFader = live.coarseStartFader;
    snapshot.fineStartFader = live.fineStartFader;
    snapshot.coarseEndFader = live.coarseEndFader;
    snapshot.fineEndFader = live.fineEndFader;
    snapshot.loopPoint = live.loopPoint;
    snapshot.loopFader = live.loopFader;
    snapshot.fineLoopFader = live.fineLoopFader;
    // Read from the id captured above, so sampleId has to be filled in first.
    snapshot.inputGainDb = renderKey::inputGainOf (snapshot.sampleId);
    snapshot.regions = pad.getRegions();
    snapshot.cuePoints = pad.getCuePoints();
    const auto instrument = pad.getTree().getChildWithName (ids::padInstrument);
    // ValueTree handles share their data, so without a deep copy later changes to the pad's
    // instrument would show up in the snapshot.
    snapshot.instrument = instrument.isValid() ? instrument.createCopy() : juce::ValueTree();
    // A bare node of the same type receives the properties only; child trees are not copied along,
    // which is why the instrument has its own field.
    snapshot.properties = juce::ValueTree (pad.getTree().getType());
    snapshot.properties.copyPropertiesFrom (pad.getTree(), nullptr);
    return snapshot;
}

PadParameters* PadEditCommand::resolve() const
{
    return PadAddress::ofPad (pad).resolve (padManager);
}

void PadEditCommand::apply (PadParameters& target, const PadEditSnapshot& snapshot)
{
    target.assignSampleId (snapshot.sampleId);
    if (snapshot.padName.isNotEmpty())
        target.setPadName (snapshot.padName);

    if (snapshot.inputGainDb != target.getInputGainDb())
        target.setInputGainDb (snapshot.inputGainDb);
    target.setStartPoint (snapshot.startPoint);
    target.setEndPoint (snapshot.endPoint);
    target.setCoarseStartFader (snapshot.coarseStartFader);
    target.setFineStartFader (snapshot.fineStartFader);
    target.setCoarseEndFader (snapshot.coarseEndFader);
    target.setFineEndFader (snapshot.fineEndFader);

    writePadRegionsAndCues (target, snapshot.regions, snapshot.cuePoints);

    target.setLoopPoint (snapshot.loopPoint);
    target.setLoopFader (snapshot.loopFader);
    target.setFineLoopFader (snapshot.fineLoopFader);

    writePadTempoAndKey (target, snapshot.padBpm, snapshot.padBpmManual, snapshot.padKey, snapshot.padKeyManual);

    // Runs after the setters, so an unmodelled property they changed on the way returns to its
    // captured value. A record without a property copy skips this and keeps what the setters left.
    if (snapshot.properties.isValid())
        restoreOtherProperties (target.getTree(), snapshot);

    if (instrumentController == nullptr)
        return;

    // An instrument the edit did not touch is left alone, so its plug-in is not reloaded.
    const auto current = target.getTree().getChildWithName (ids::padInstrument);
    const auto wanted = snapshot.instrument;
    // Two missing instruments count as the same, as do two whose whole trees match in content; one
    // present and one missing always differ.
    const auto same = current.isValid() == wanted.isValid() && (! current.isValid() || current.isEquivalentTo (wanted));
    // Hands over a fresh copy, so the snapshot's tree is not shared with the pad and can be
    // applied again. An invalid tree asks for no instrument.
    if (! same)
        instrumentController->applyInstrumentState (pad, wanted.isValid() ? wanted.createCopy() : juce::ValueTree());
}

// The UndoManager calls this for the first run and for each redo, so it must also work on a pad
// that already holds the after state. When it returns false on the first run, the action is not
// added to the history.
bool PadEditCommand::perform()
{
    auto* target = resolve();
    if (target == nullptr)
        return false;

    apply (*target, after);
    if (voiceCutter != nullptr)
        voiceCutter->cutPadFromEditor (pad);
    return true;
}

bool PadEditCommand::undo()
{
    auto* target = resolve();
    if (target == nullptr)
        return false;

    // Has to come before apply, which overwrites the state being captured. If the edit went from
    // sample A to B and the pad now holds C, the undo stores C, writes A, and a redo brings back
    // C.
    if (refreshRedoOnUndo)
        after = captureSnapshot (*target);

    apply (*target, before);
    if (voiceCutter != nullptr)
        voiceCutter->cutPadFromEditor (pad);
    return true;
}

int PadEditCommand::getSizeInUnits()
{
    // Regions, cue points and properties are covered by the fixed base alone. A 1000-byte
    // instrument before and none after gives 384 + 1000 + 0 = 1384 units.
    return baseSizeInUnits + xmlSize (before.instrument) + xmlSize (after.instrument);
}
} // namespace tulo
