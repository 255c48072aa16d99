#pragma once

#include "edit/effects/EffectsController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class EditHistory;

/** The rack's one open slider drag, a bay's wet/dry slider or an inspector slider: what it
    edits is fixed when it starts, so that its release, or a rebuild that takes the slider away
    or shows another effect under it first, stores the value heard and closes the drag's undo
    step. A slider deleted without either counts as no drag. Message thread only. */
class RackSliderDrag
{
public:
    struct Edit
    {
        EffectChainTarget target = EffectChainTarget::master;
        int index = 0;
        juce::int64 instanceId = 0;
        /** The slot's wet/dry, or else the effect parameter `paramId`. */
        bool wetDry = false;
        juce::String paramId;
    };

    RackSliderDrag (EffectsController& effects, EditHistory& history);

    /** Opens the step "Set wet/dry" or "Set " and the parameter; a drag still open on another
        slider ends first. */
    void begin (juce::Slider& slider, const Edit& edit);
    /** The slider's value plays, not stored, while it is the open drag. */
    void moved (juce::Slider& slider);
    /** The release: stores the value and closes the step. A slider whose drag already ended
        does nothing. */
    void end (juce::Slider& slider);
    /** Ends the open drag now as its release would, with the value last heard. */
    void finish();

    bool isOpen() const noexcept { return open && slider != nullptr; }
    bool isOn (const juce::Slider& s) const noexcept { return open && slider.getComponent() == &s; }
    const Edit& getEdit() const noexcept { return edit; }

private:
    void store (float value);

    EffectsController& effects;
    EditHistory& history;
    juce::Component::SafePointer<juce::Slider> slider;
    Edit edit;
    float lastValue = 0.0f;
    bool open = false;
};
} // namespace tulo
