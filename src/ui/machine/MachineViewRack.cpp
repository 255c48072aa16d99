/*
 * Brings up the effects rack for a pad or another chain target, if wanted at one effect. openRack
 * does the work for openEffectsRack and openEffectFaceplate, which both post it to the message
 * loop, while openEffectsRackFor runs at once and takes pads only. Each path fits the rack to the
 * view and gives it its target before the side panels are updated.
 */
#include "ui/machine/MachineView.h"

#include "processor/PluginProcessor.h"
#include "ui/face/help/HelpToggleButton.h"
#include "ui/plugins/HostedEditorWindowManager.h"
#include "ui/rack/EffectsRackComponent.h"
#include "ui/waveform/WaveformEditorComponent.h"

// The verbs that open the effects rack.

void MachineView::openEffectsRackFor (int pad, juce::int64 instanceId)
{
    // A rack already on screen keeps its current target, and the call does nothing.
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
    // The view may be deleted before the posted call runs; the SafePointer then reads null.
    juce::MessageManager::callAsync ([view = juce::Component::SafePointer<MachineView> (this), target, index, slot]
                                     {
                                         if (view == nullptr)
                                             return;
                                         view->openRack (target, index);
                                         // The slot is picked last, because it belongs to the
                                         // chain that openRack has just set.
                                         if (auto* rack = view->getEffectsRack())
                                             rack->selectSlot (slot); });
}
