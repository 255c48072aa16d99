#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tulo
{
class EffectsController;
class IPadManager;
class MasterStripModel;
class MixesModel;
class PadGroupModel;
class SequencerModel;

/** Stores the live mixer as a new mix at the end of the pool, named "Mix " and its number.
    The node is made on the first perform and kept, so a redo brings back the same mix with
    the same identity and name. The services are not owned and may be missing. Message
    thread only. */
class MixDefineCommand : public juce::UndoableAction
{
public:
    /** The pool holds at most this many stored mixes; a perform beyond it fails. */
    static constexpr int maxMixes = 99;

    /** Never refuses. */
    static std::unique_ptr<MixDefineCommand> create (MixesModel* mixPool, IPadManager* padManager, SequencerModel* sequencer,
                                                     EffectsController* effectsController, PadGroupModel* groupModel,
                                                     MasterStripModel* masterMix);

    /** False without a pool or when it is full. */
    bool perform() override;
    /** False without a pool or before the first perform. */
    bool undo() override;
    int getSizeInUnits() override;

    /** The pool's count + 1 when the command was made (1 without a pool), for the creator's
        message. */
    int getMixNumber() const noexcept { return mixNumber; }
    /** Invalid until the first perform. */
    const juce::ValueTree& getMix() const noexcept { return mix; }

    /** Called after every perform and undo that changed the pool; may be empty. It must not
        hold a view that can go away while the history keeps this command. */
    std::function<void()> onChanged;

private:
    MixDefineCommand (MixesModel*, IPadManager*, SequencerModel*, EffectsController*, PadGroupModel*, MasterStripModel*);

    MixesModel* mixPool;
    IPadManager* padManager;
    SequencerModel* sequencer;
    EffectsController* effectsController;
    PadGroupModel* groupModel;
    MasterStripModel* masterMix;
    juce::ValueTree mix;
    bool created = false;
    std::int32_t mixNumber = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixDefineCommand)
};
} // namespace tulo
