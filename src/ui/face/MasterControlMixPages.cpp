// The mix pages: a mix defined from the desk and one recalled from the Select Mix page, each
// one undoable step, and the Mix Volume knob set from a gain.

#include "MasterControlComponent.h"

#include "edit/EditHistory.h"
#include "edit/MixApplyCommand.h"
#include "edit/MixDefineCommand.h"
#include "state/MixesModel.h"
#include "state/PadParameterRules.h"

#include <cmath>

namespace tulo
{
void MasterControlComponent::setMixModels (MixesModel* mixes, EffectsController* effects, PadGroupModel* groups, MasterStripModel* master) noexcept
{
    mixesModel = mixes;
    effectsController = effects;
    groupModel = groups;
    masterStripModel = master;
}

MasterControlComponent::MixInfo MasterControlComponent::mixInfoAt (int position) const
{
    MixInfo info;
    if (mixesModel != nullptr)
        info.found = mixesModel->selectMixAt (position, info.mixId, info.name);
    return info;
}

void MasterControlComponent::defineMixFromDesk()
{
    if (mixesModel == nullptr || padManager == nullptr)
        return;
    if (mixesModel->getNumMixes() >= MixDefineCommand::maxMixes)
    {
        showLcdMessage ("Mix pool full");
        return;
    }
    auto command = MixDefineCommand::create (mixesModel, padManager, &sequencer, effectsController, groupModel, masterStripModel);
    if (command == nullptr)
        return;
    command->onChanged = [safe = juce::Component::SafePointer<MasterControlComponent> (this)]
    {
        if (safe != nullptr)
            safe->refreshLcdPage();
    };
    const auto number = command->getMixNumber();
    history.perform (command.release(), -1, "Define Mix");
    showLcdMessage ("Defined Mix " + juce::String (number));
}

void MasterControlComponent::openSelectMixPage()
{
    if (mixesModel == nullptr)
        return;
    pages.selectMixPageActive = true;
    pages.selectMixIndex = 0;
    refreshLcdPage();
}

void MasterControlComponent::closeSelectMixPage()
{
    if (! pages.selectMixPageActive)
        return;
    pages.selectMixPageActive = false;
    if (menuNavigation != nullptr)
        menuNavigation->closeMenu();
    else
        refreshLcdPage();
}

void MasterControlComponent::selectMixPageKey (int key)
{
    if (mixesModel == nullptr || (key != left && key != right && key != enter))
    {
        closeSelectMixPage();
        return;
    }
    if (key == enter)
    {
        applyHighlightedMix();
        return;
    }
    const auto count = mixesModel != nullptr ? mixesModel->getNumMixes() : 0;
    if (count > 0)
    {
        const auto index = juce::jmin (pages.selectMixIndex, count);
        pages.selectMixIndex = juce::jlimit (0, count - 1, key == left ? index - 1 : index + 1);
    }
    refreshLcdPage();
}

void MasterControlComponent::applyHighlightedMix()
{
    if (mixesModel == nullptr || padManager == nullptr)
        return;
    const auto count = mixesModel->getNumMixes();
    if (count == 0)
        return;
    pages.selectMixIndex = juce::jlimit (0, count - 1, pages.selectMixIndex);
    const auto info = mixInfoAt (pages.selectMixIndex);
    if (! info.found)
        return;
    auto command = MixApplyCommand::create (mixesModel, padManager, &sequencer, info.mixId, effectsController, groupModel, masterStripModel);
    if (command == nullptr)
        return;
    // The history keeps the step after the face may be gone: the hook reaches the engine
    // through copies of the services, the LCD only while it lives.
    command->onChanged = [safe = juce::Component::SafePointer<MasterControlComponent> (this), recount = recountMuteSolo, push = onMixStripsApplied]
    {
        if (recount)
            recount();
        if (push)
            push();
        if (safe != nullptr)
            safe->refreshLcdPage();
    };
    history.perform (command.release(), -1, "Apply Mix");
}

void MasterControlComponent::showSelectMixPage()
{
    if (mixesModel == nullptr)
        return;
    const auto count = mixesModel->getNumMixes();
    if (count == 0)
    {
        writePage (juce::StringArray { "Select Mix", juce::String(), "No mixes defined" }, 1);
        return;
    }
    pages.selectMixIndex = juce::jlimit (0, count - 1, pages.selectMixIndex);
    const auto info = mixInfoAt (pages.selectMixIndex);
    writePage (juce::StringArray { "Select Mix", info.name, juce::String (pages.selectMixIndex + 1) + " / " + juce::String (count), "< Apply Enter >" }, 1);
}

void MasterControlComponent::setMixVolumeKnob (float gain)
{
    const auto position = juce::jlimit (0, 127, static_cast<int> (std::lround (faderPositionFromGain (gain))));
    knobs[0]->setValue (position, juce::dontSendNotification);
}

int MasterControlComponent::mixVolumeKnobPosition() const
{
    return static_cast<int> (std::lround (knobs[0]->getValue()));
}
} // namespace tulo
