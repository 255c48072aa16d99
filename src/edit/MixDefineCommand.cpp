/*
 * Adds the live mixer to the pool as a new mix and takes it out again on undo. The first perform()
 * builds the node through MixModel; later ones append that same node, which the command holds on
 * to while it is out of the pool. Each change to the pool is followed by a rebuild and then by
 * onChanged.
 */
#include "edit/MixDefineCommand.h"

#include "edit/effects/EffectsController.h"
#include "state/Identifiers.h"
#include "state/MixModel.h"
#include "state/MixesModel.h"

namespace tulo
{
MixDefineCommand::MixDefineCommand (MixesModel* pool, IPadManager* pads, SequencerModel* sequencerModel, EffectsController* effects,
                                    PadGroupModel* groups, MasterStripModel* master)
    : mixPool (pool),
      padManager (pads),
      sequencer (sequencerModel),
      effectsController (effects),
      groupModel (groups),
      masterMix (master),
      mixNumber (pool != nullptr ? pool->getNumMixes() + 1 : 1)
{
}

std::unique_ptr<MixDefineCommand> MixDefineCommand::create (MixesModel* pool, IPadManager* pads, SequencerModel* sequencerModel,
                                                            EffectsController* effects, PadGroupModel* groups, MasterStripModel* master)
{
    return std::unique_ptr<MixDefineCommand> (new MixDefineCommand (pool, pads, sequencerModel, effects, groups, master));
}

bool MixDefineCommand::perform()
{
    if (mixPool == nullptr || mixPool->getNumMixes() >= maxMixes)
        return false;

    if (! created)
    {
        const auto count = mixPool->getNumMixes();
        mix = juce::ValueTree (ids::mix);
        // Taken from the counter once per command; undo does not give it back. No undo manager is
        // passed, as this command is itself the undo step.
        mix.setProperty (ids::mixId, mixPool->nextMixId++, nullptr);
        mix.setProperty (ids::mixName, "Mix " + juce::String (count + 1), nullptr);
        // Without both, MixApplyCommand later reads the mix as defaults.
        if (padManager != nullptr && sequencer != nullptr)
        {
            const juce::ValueTree none;
            MixModel (mix).defineMix (*padManager, *sequencer,
                                      effectsController != nullptr ? effectsController->getChannelEffects() : none,
                                      effectsController != nullptr ? effectsController->getMasterEffects() : none,
                                      groupModel, masterMix);
        }
        created = true;
    }

    // Set on every perform, since the pool may have changed size: with 4 mixes present the index
    // is 4.
    mix.setProperty (ids::index, mixPool->getNumMixes(), nullptr);
    mixPool->appendMix (mix);
    mixPool->rebuild();
    if (onChanged)
        onChanged();
    return true;
}

bool MixDefineCommand::undo()
{
    if (mixPool == nullptr || ! created)
        return false;

    mixPool->removeMix (mix);
    mixPool->rebuild();
    if (onChanged)
        onChanged();
    return true;
}

int MixDefineCommand::getSizeInUnits()
{
    if (! created)
        return 512;
    // A mix of 300 characters counts as 512, one of 2000 as 2000.
    return juce::jmax (512, mix.toXmlString().length());
}
} // namespace tulo
