#include "ui/machine/MachineView.h"

#include "processor/PluginProcessor.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

//==============================================================================
// The effects rack: its callbacks and the verbs that open it.

void MachineView::makeEffectsRack()
{
    effectsRack = std::make_unique<tulo::EffectsRackComponent> (processor);
    auto& rack = *effectsRack;
    // Undo and redo go through the waveform editor, as the header's buttons do.
    tulo::EffectsRackComponent::Services services;
    services.undo = [this]
    {
        if (waveformEditor != nullptr)
            waveformEditor->performUndo();
    };
    services.redo = [this]
    {
        if (waveformEditor != nullptr)
            waveformEditor->performRedo();
    };
    services.toggleSolo = [this] (int kind, int index)
    {
        if (kind == static_cast<int> (tulo::EffectChainTarget::pad))
            toggleMixerMuteSolo ({ tulo::MixerStripRef::pad, index }, false);
        else if (kind == static_cast<int> (tulo::EffectChainTarget::group))
            toggleMixerMuteSolo ({ tulo::MixerStripRef::group, index }, false);
    };
    services.openPluginEditor = [this] (int kind, int index, juce::int64 instanceId)
    {
        if (hostedEditorWindows != nullptr)
            hostedEditorWindows->openEffectEditor (static_cast<tulo::EffectChainTarget> (kind), index, instanceId);
    };
    rack.setServices (std::move (services));
    rack.setMidiAssignController (&processor.getMidiAssign());
    rack.getHelpButton().setHelpModeViewModel (&helpMode);
}

void MachineView::openEffectsRackFor (int pad, juce::int64 instanceId)
{
    if (effectsRack == nullptr || effectsRack->isVisible())
        return;
    showOnly (effectsRack.get());
    fitEditorToView (effectsRack.get());
    effectsRack->openForTarget (static_cast<int> (tulo::EffectChainTarget::pad), pad);
    if (instanceId != 0)
        effectsRack->revealEffect (instanceId);
    updateSidePanels();
}

void MachineView::openRack (tulo::EffectChainTarget target, int index)
{
    showOnly (effectsRack.get());
    if (effectsRack == nullptr)
        return;
    effectsRack->openForTarget (static_cast<int> (target), index);
    fitEditorToView (effectsRack.get());
    updateSidePanels();
}

void MachineView::openEffectsRack (tulo::EffectChainTarget target, int index)
{
    // The desk's menu is still closing; open once it has.
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<MachineView> (this), target, index]
                                     {
                                         if (view != nullptr)
                                             view->openRack (target, index); });
}

void MachineView::openEffectFaceplate (tulo::EffectChainTarget target, int index, int slot)
{
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<MachineView> (this), target, index, slot]
                                     {
                                         if (view == nullptr)
                                             return;
                                         view->openRack (target, index);
                                         if (auto* rack = view->getEffectsRack())
                                             rack->selectSlot (slot); });
}
