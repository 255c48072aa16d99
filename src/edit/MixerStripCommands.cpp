/*
 * Carries out the undoable edits of the mixer: a command holds an old and a new state, and perform
 * and undo hand one or the other to the same private write. The target is looked up again at each
 * write rather than kept as a pointer to its parameters, so an undo acts on what the address names
 * at that time. The strip, fader and mute commands finish by running their callback; the rename
 * command has none. The managers and models are raw pointers and must outlive the commands. Where
 * a create function reads the old state, it must run before the new state is written.
 */
#include "edit/MixerStripCommands.h"

#include "state/ChannelStripSettings.h"
#include "state/Identifiers.h"
#include "state/MasterStripModel.h"
#include "state/MixesModel.h"
#include "state/PadGroupModel.h"
#include "state/PadParameters.h"
#include "state/SequencerModel.h"

#include <cmath>
#include <limits>

namespace tulo
{
namespace
{
    // Yields true even without a callback, so that a write can return its result directly.
    bool changed (const std::function<void()>& onChanged)
    {
        if (onChanged)
            onChanged();
        return true;
    }

    bool validKind (int kind) noexcept { return kind >= 0 && kind < numStripParamKinds; }

    // The value is clamped for its kind before the setter is chosen. Kind 0, the gain, has no pad
    // setter and is dropped.
    void writePadStrip (PadParameters& pad, int kind, float value)
    {
        const auto clamped = clampStripParam (kind, value);
        switch (kind)
        {
            case 1: pad.setStripEqHi (clamped); break;
            case 2: pad.setStripEqHiMid (clamped); break;
            case 3: pad.setStripEqLoMid (clamped); break;
            case 4: pad.setStripEqLow (clamped); break;
            case 5: pad.setStripComp (clamped); break;
            case 6: pad.setStripFader (clamped); break;
            default: break;
        }
    }

    // Reads the pad's live snapshot; a kind without a case, gain included, reads as 0.
    float readPadStrip (const PadParameters& pad, int kind)
    {
        const auto& live = pad.getLiveSnapshot();
        switch (kind)
        {
            case 1: return live.stripEqHi;
            case 2: return live.stripEqHiMid;
            case 3: return live.stripEqLoMid;
            case 4: return live.stripEqLow;
            case 5: return live.stripComp;
            case 6: return live.stripFader;
            default: return 0.0f;
        }
    }

    /** Nearest integer, halves away from zero; 0 for what is not finite or has no int. */
    int roundedOrZero (float value)
    {
        // Has to come before the cast, because converting NaN or an infinity to int is undefined
        // behaviour.
        if (! std::isfinite (value))
            return 0;
        // The range check needs double: as a float, the largest int 2147483647 becomes 2147483648,
        // and a value that does not fit would pass. 2.5 gives 3 and -2.5 gives -3.
        const auto rounded = std::round (static_cast<double> (value));
        if (rounded < static_cast<double> (std::numeric_limits<int>::min()) || rounded > static_cast<double> (std::numeric_limits<int>::max()))
            return 0;
        return static_cast<int> (rounded);
    }
} // namespace

//==============================================================================
StripParamCommand::StripParamCommand (IPadManager* pads, PadGroupModel* groups, MasterStripModel* masterModel,
                                      int targetKind, int targetIndex, int paramKind, float oldV, float newV)
    : padManager (pads),
      groupModel (groups),
      masterStrip (masterModel),
      target (targetKind),
      index (targetIndex),
      kind (paramKind),
      oldValue (oldV),
      newValue (newV)
{
}

// The kind is checked first, for all targets. The index plays no part for the master, and a pad
// refuses kind 0 because writePadStrip has no setter for it.
bool StripParamCommand::isValidTarget() const
{
    if (! validKind (kind))
        return false;

    switch (target)
    {
        case pad: return kind != 0 && padManager != nullptr && index >= 0 && index < numPads;
        case group: return groupModel != nullptr && PadGroupModel::isValidGroupIndex (index);
        case master: return masterStrip != nullptr;
        default: return false;
    }
}

// A refused target gives false with nothing written and no callback run.
bool StripParamCommand::write (float value)
{
    if (! isValidTarget())
        return false;

    switch (target)
    {
        case pad:
            // Valid pad indices can still come back without parameters; then nothing is written,
            // but the callback runs and the result is true.
            if (auto* parameters = padManager->getPadParametersByIndex (index))
                writePadStrip (*parameters, kind, value);
            break;
        case group: groupModel->setGroupStripParam (index, kind, value); break;
        case master: masterStrip->setStripValue (kind, value); break;
        default: break;
    }
    return changed (onChanged);
}

bool StripParamCommand::perform() { return write (newValue); }
bool StripParamCommand::undo() { return write (oldValue); }

// The two words are looked up independently, so an unknown number replaces its own word alone:
// target 1 with kind -1 gives "Group Value".
juce::String StripParamCommand::labelFor (int target, int kind)
{
    static const char* const targets[] = { "Pad", "Group", "Master" };
    static const char* const params[] = { "Gain", "EQ Hi", "EQ Hi-Mid", "EQ Lo-Mid", "EQ Low", "Comp", "Fader" };
    const juce::String targetWord = target >= 0 && target <= 2 ? targets[target] : "Strip";
    const juce::String paramWord = validKind (kind) ? params[kind] : "Value";
    return targetWord + " " + paramWord;
}

// A branch that lacks its model or a valid index falls through to the default at the end, so
// callers get a usable value and no error sign.
float StripParamCommand::currentValue (IPadManager* padManager, PadGroupModel* groups, MasterStripModel* masterStrip,
                                       int target, int index, int kind)
{
    if (target == pad)
        if (const auto* parameters = PadAddress::ofPad (index).resolve (padManager))
            return readPadStrip (*parameters, kind);
    if (target == group && groups != nullptr && PadGroupModel::isValidGroupIndex (index))
        return groups->getGroupStripParam (index, kind);
    if (target == master && masterStrip != nullptr)
        return masterStrip->getStripValue (kind);
    return defaultStripValue (kind);
}

// Follows the pad rule of isValidTarget without needing a pad manager: pad 5 with kind 6 gives 5,
// while pad 5 with kind 0 gives -1.
int StripParamCommand::historyPad (int target, int index, int kind)
{
    return target == pad && kind != 0 && validKind (kind) && index >= 0 && index < numPads ? index : -1;
}

//==============================================================================
FaderParamCommand::FaderParamCommand (IPadManager* pads, int padIndex, int paramKind, float oldV, float newV)
    : padManager (pads), address (PadAddress::ofPad (padIndex)), kind (paramKind), oldValue (oldV), newValue (newV)
{
}

// The bank and slot are stored, not the instance they name now. An undo therefore reaches the
// instance in that slot at the time, or none once the bank's multi mode is off.
FaderParamCommand::FaderParamCommand (IPadManager* pads, int bank, int slot, int paramKind, float oldV, float newV)
    : padManager (pads), address (PadAddress::ofSlot (bank, slot)), kind (paramKind), oldValue (oldV), newValue (newV)
{
}

// Call this before the command is performed: write ignores the second value until the flag is set.
// The second value goes to the same pad, after the first.
void FaderParamCommand::setSecond (int secondKind, float oldValue2, float newValue2)
{
    hasSecond = true;
    kind2 = secondKind;
    old2 = oldValue2;
    new2 = newValue2;
}

juce::String FaderParamCommand::labelFor (int kind)
{
    // The position in this table is the kind, so the order must match the cases of writeKind.
    static const char* const labels[] = { "Tune", "Mix", "Pan", "Attack", "Decay", "Sustain", "Release", "Cutoff",
                                          "Resonance", "Filter Env", "Chebyshev", "Cheby Bright", "Fine Pitch",
                                          "Multi Cutoff", "Multi Resonance", "Multi Type" };
    return kind >= 0 && kind < (int) std::size (labels) ? labels[kind] : "Fader";
}

void FaderParamCommand::writeKind (PadParameters& pad, int kind, float value)
{
    const auto finite = std::isfinite (value);
    // The plain float setters keep what they are given, so a value that is not finite is
    // not written: one NaN from a controller would otherwise silence the pad for good.
    switch (kind)
    {
        case 0:
            if (finite)
                pad.setPitch (value);
            break;
        case 1:
            if (finite)
                pad.setVolume (value);
            break;
        case 2:
            if (finite)
                pad.setPan (value);
            break;
        // The helper turns a value that is not finite into 0, so these kinds are written in any
        // case; 12.5 becomes 13.
        case 3: pad.setAttackTime (roundedOrZero (value)); break;
        case 4: pad.setDecayTime (roundedOrZero (value)); break;
        case 5: pad.setSustainLevel (roundedOrZero (value)); break;
        case 6: pad.setReleaseTime (roundedOrZero (value)); break;
        case 7:
            if (finite)
                pad.setFilterCutoff (value);
            break;
        case 8:
            if (finite)
                pad.setFilterResonance (value);
            break;
        case 9:
            if (finite)
                pad.setFilterEnvAmount (value);
            break;
        // Limited after rounding: 7.2 ends as preset 4, and NaN as preset 0.
        case 10: pad.setChebyshevPreset (juce::jlimit (0, 4, roundedOrZero (value))); break;
        // Brightness and fine pitch replace a value that is not finite with 1 and 0, where the
        // other float kinds keep what the pad has.
        case 11: pad.setChebyshevBrightness (finite ? value : 1.0f); break;
        case 12: pad.setFinePitchCents (finite ? value : 0.0f); break;
        case 13:
            if (finite)
                pad.setMultiFilterCutoff (value);
            break;
        case 14:
            if (finite)
                pad.setMultiFilterResonance (value);
            break;
        case 15: pad.setMultiFilterMode (roundedOrZero (value)); break;
        default: break;
    }
}

// When the address does not resolve, nothing is written, yet the callback runs and the result is
// true.
bool FaderParamCommand::write (float value, float value2)
{
    if (auto* target = address.resolve (padManager))
    {
        writeKind (*target, kind, value);
        if (hasSecond)
            writeKind (*target, kind2, value2);
    }
    return changed (onChanged);
}

bool FaderParamCommand::perform() { return write (newValue, new2); }
bool FaderParamCommand::undo() { return write (oldValue, old2); }

//==============================================================================
StripNameCommand::StripNameCommand (int targetKind, int targetIndex, MixesModel* mixModel, IPadManager* pads, PadGroupModel* groups,
                                    juce::String oldText, bool hadName, juce::String newText)
    : target (targetKind),
      index (targetIndex),
      mixes (mixModel),
      padManager (pads),
      groupModel (groups),
      oldName (std::move (oldText)),
      oldHadName (hadName),
      newName (std::move (newText))
{
}

std::unique_ptr<StripNameCommand> StripNameCommand::create (int target, int index, MixesModel* mixes, IPadManager* padManager,
                                                            PadGroupModel* groups, const juce::String& newName)
{
    juce::String oldName;
    // Kept apart from the text, so that undo can tell a stored name from none at all.
    bool hadName = false;

    switch (target)
    {
        case pad:
        {
            const auto* parameters = PadAddress::ofPad (index).resolve (padManager);
            if (parameters == nullptr)
                return nullptr;
            // For a pad an empty name counts as no name, which is also how write clears it.
            oldName = parameters->getTree().getProperty (ids::padName).toString();
            hadName = oldName.isNotEmpty();
            break;
        }
        case group:
            if (groups == nullptr || ! PadGroupModel::isValidGroupIndex (index))
                return nullptr;
            hadName = groups->hasGroupName (index);
            // The display name is asked for only when the group has a name of its own, so text
            // shown for an unnamed group is not stored as its old name.
            oldName = hadName ? groups->getGroupDisplayName (index) : juce::String();
            break;
        case mix:
        {
            if (mixes == nullptr)
                return nullptr;
            const auto node = mixes->findMix (index);
            // The type test also covers a mix that was not found, since an invalid tree has no
            // type.
            if (! node.hasType (ids::mix))
                return nullptr;
            hadName = node.hasProperty (ids::mixName);
            oldName = node.getProperty (ids::mixName).toString();
            break;
        }
        default: return nullptr;
    }

    // An unnamed target has an empty old name, so giving it an empty name makes no command either.
    if (newName == oldName)
        return nullptr;

    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<StripNameCommand> (new StripNameCommand (target, index, mixes, padManager, groups, oldName, hadName, newName));
}

juce::String StripNameCommand::labelFor (int target)
{
    switch (target)
    {
        case pad: return "Rename Pad";
        case group: return "Rename Group";
        case mix: return "Rename Mix";
        default: return "Rename";
    }
}

bool StripNameCommand::write (const juce::String& name, bool hasName)
{
    switch (target)
    {
        case pad:
            if (auto* parameters = PadAddress::ofPad (index).resolve (padManager))
                parameters->setPadName (hasName ? name : juce::String());
            break;
        case group:
            if (groupModel != nullptr)
                groupModel->setGroupName (index, hasName ? name : juce::String());
            break;
        case mix:
            if (mixes != nullptr)
            {
                // Looked up by id on each write; if the mix has gone by then, the rename does
                // nothing and still returns true.
                auto node = mixes->findMix (index);
                if (node.hasType (ids::mix))
                {
                    // Undoing a first rename removes the property, so the mix is unnamed again and
                    // does not hold an empty name.
                    if (hasName)
                        node.setProperty (ids::mixName, name, nullptr);
                    else
                        node.removeProperty (ids::mixName, nullptr);
                }
            }
            break;
        default: break;
    }
    return true;
}

bool StripNameCommand::perform() { return write (newName, true); }
bool StripNameCommand::undo() { return write (oldName, oldHadName); }

//==============================================================================
MixerEditCommand::MixerEditCommand (int editKind, SequencerModel* model, int padIndex, bool oldValue, bool newValue)
    : kind (editKind), sequencer (model), pad (padIndex), oldState (oldValue), newState (newValue)
{
}

std::unique_ptr<MixerEditCommand> MixerEditCommand::create (int kind, SequencerModel* sequencer, int pad, bool newState)
{
    if ((kind != mute && kind != solo) || pad < 0 || pad >= numPads)
        return nullptr;

    // Without a sequencer the old state counts as off and the command is still made; its writes
    // then just run the callback.
    auto oldState = false;
    if (sequencer != nullptr)
        oldState = kind == mute ? sequencer->isPadMuted (pad) : sequencer->isPadSoloed (pad);

    return std::unique_ptr<MixerEditCommand> (new MixerEditCommand (kind, sequencer, pad, oldState, newState));
}

juce::String MixerEditCommand::labelFor (int kind, bool newState)
{
    // Kinds other than solo get the mute wording.
    if (kind == solo)
        return newState ? "Solo Pad" : "Unsolo Pad";
    return newState ? "Mute Pad" : "Unmute Pad";
}

bool MixerEditCommand::write (bool state)
{
    if (sequencer != nullptr)
    {
        // Since create admits mute and solo alone, the else branch means solo.
        if (kind == mute)
            sequencer->setPadMuted (pad, state);
        else
            sequencer->setPadSoloed (pad, state);
    }
    return changed (onChanged);
}

// Both directions set a fixed state and do not toggle, so a repeated perform leaves the same
// result.
bool MixerEditCommand::perform() { return write (newState); }
bool MixerEditCommand::undo() { return write (oldState); }
} // namespace tulo
