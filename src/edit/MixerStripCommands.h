#pragma once

#include "edit/PadAddress.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/* The plain old/new swaps of the mixer desk: strip values, fader-set pad values, strip
   names, and pad mute and solo. Message thread only. */
namespace tulo
{
class MasterStripModel;
class MixesModel;
class PadGroupModel;
class SequencerModel;

/** One strip value of a pad, group or master strip (kinds 0 gain … 6 fader). An invalid
    target is refused: a pad needs a kind other than gain, the pad manager and a pad 0..31;
    a group the group model and 1..32; the master its model. */
class StripParamCommand : public juce::UndoableAction
{
public:
    enum Target
    {
        pad = 0,
        group = 1,
        master = 2
    };

    StripParamCommand (IPadManager* padManager, PadGroupModel* groups, MasterStripModel* masterStrip,
                       int target, int index, int kind, float oldValue, float newValue);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 128; }

    std::function<void()> onChanged;

    /** "Pad EQ Hi", "Group EQ Low", "Master Fader" … */
    static juce::String labelFor (int target, int kind);

    /** The value the strip holds now; without a model, 1 for the fader and 0 otherwise. */
    static float currentValue (IPadManager* padManager, PadGroupModel* groups, MasterStripModel* masterStrip,
                               int target, int index, int kind);

    /** The pad a step is tagged with: the pad of a valid pad target, else −1. */
    static int historyPad (int target, int index, int kind);
    static bool isMasterFader (int target, int kind) { return target == master && kind == 6; }

private:
    bool isValidTarget() const;
    bool write (float value);

    IPadManager* padManager;
    PadGroupModel* groupModel;
    MasterStripModel* masterStrip;
    int target;
    int index;
    int kind;
    float oldValue;
    float newValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripParamCommand)
};

/** A pad value set from a fader, by kind (0 "Tune" … 15 "Multi Type"), optionally with a
    second one in the same step. Kinds 3..6 and 15 are rounded, 10 is the Chebyshev preset
    0..4; a value that is not finite writes the kind's fallback. */
class FaderParamCommand : public juce::UndoableAction
{
public:
    FaderParamCommand (IPadManager* padManager, int pad, int kind, float oldValue, float newValue);
    FaderParamCommand (IPadManager* padManager, int bank, int slot, int kind, float oldValue, float newValue);

    void setSecond (int kind2, float oldValue2, float newValue2);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 128; }

    std::function<void()> onChanged;

    static juce::String labelFor (int kind);

    /** Writes one value through the kind's conversion. */
    static void writeKind (PadParameters& pad, int kind, float value);

private:
    bool write (float value, float value2);

    IPadManager* padManager;
    PadAddress address;
    int kind;
    bool hasSecond = false;
    int kind2 = 1;
    float old2 = 0.0f;
    float new2 = 0.0f;
    float oldValue;
    float newValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderParamCommand)
};

/** "Rename Pad", "Rename Group", "Rename Mix". */
class StripNameCommand : public juce::UndoableAction
{
public:
    enum Target
    {
        pad = 0,
        group = 1,
        mix = 2
    };

    /** Null (no edit) for an invalid target or a name equal to the old one. */
    static std::unique_ptr<StripNameCommand> create (int target, int index, MixesModel* mixes, IPadManager* padManager,
                                                     PadGroupModel* groups, const juce::String& newName);

    static juce::String labelFor (int target);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 64; }

private:
    StripNameCommand (int target, int index, MixesModel*, IPadManager*, PadGroupModel*, juce::String oldName, bool oldHadName,
                      juce::String newName);
    bool write (const juce::String& name, bool hasName);

    int target;
    int index;
    MixesModel* mixes;
    IPadManager* padManager;
    PadGroupModel* groupModel;
    juce::String oldName;
    bool oldHadName;
    juce::String newName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripNameCommand)
};

/** A pad's mute (kind 0) or solo (kind 1) switch. */
class MixerEditCommand : public juce::UndoableAction
{
public:
    enum Kind
    {
        mute = 0,
        solo = 1
    };

    /** Reads the old state itself; null for a pad outside 0..31 or another kind. */
    static std::unique_ptr<MixerEditCommand> create (int kind, SequencerModel* sequencer, int pad, bool newState);

    /** "Mute Pad" / "Unmute Pad", "Solo Pad" / "Unsolo Pad". */
    static juce::String labelFor (int kind, bool newState);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 96; }

    std::function<void()> onChanged;

private:
    MixerEditCommand (int kind, SequencerModel*, int pad, bool oldState, bool newState);
    bool write (bool state);

    int kind;
    SequencerModel* sequencer;
    int pad;
    bool oldState;
    bool newState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerEditCommand)
};
} // namespace tulo
