/*
 * Plays a slider's movement live and stores it as a single undo step when the drag ends. begin
 * opens the history transaction, moved sends live values, and end and finish share one path that
 * stores the last value before closing it. With an instanceId of 0 nothing reaches the controller,
 * though the step still opens and closes.
 */
#include "ui/rack/RackSliderDrag.h"

#include "edit/EditHistory.h"

namespace tulo
{
RackSliderDrag::RackSliderDrag (EffectsController& effectsController, EditHistory& editHistory)
    : effects (effectsController), history (editHistory)
{
}

void RackSliderDrag::begin (juce::Slider& s, const Edit& newEdit)
{
    // Must run first, while edit and lastValue still describe the earlier drag.
    finish();
    slider = &s;
    edit = newEdit;
    lastValue = static_cast<float> (s.getValue());
    open = true;
    history.beginTransaction (edit.wetDry ? juce::String ("Set wet/dry") : "Set " + edit.paramId);
}

void RackSliderDrag::moved (juce::Slider& s)
{
    if (! isOn (s))
        return;
    lastValue = static_cast<float> (s.getValue());
    if (edit.instanceId == 0)
        return;
    if (edit.wetDry)
        effects.setWetDryLive (edit.target, edit.index, edit.instanceId, lastValue);
    else
        effects.setParamLive (edit.target, edit.index, edit.instanceId, edit.paramId, lastValue);
}

void RackSliderDrag::end (juce::Slider& s)
{
    if (! isOn (s))
        return;
    lastValue = static_cast<float> (s.getValue());
    finish();
}

void RackSliderDrag::finish()
{
    if (! open)
        return;
    // Cleared before storing, so a finish() reached again from inside the store returns at once.
    open = false;
    slider = nullptr;
    store (lastValue);
    history.endTransaction();
}

void RackSliderDrag::store (float value)
{
    if (edit.instanceId == 0)
        return;
    if (edit.wetDry)
        effects.setWetDry (edit.target, edit.index, edit.instanceId, value);
    else
        effects.setParam (edit.target, edit.index, edit.instanceId, edit.paramId, value);
}
} // namespace tulo
