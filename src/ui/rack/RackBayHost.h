#pragma once

#include "ui/rack/RackSliderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
class Effect;

/** What a bay reads of the rack and asks of it. */
class RackBayHost
{
public:
    virtual ~RackBayHost() = default;

    virtual juce::ValueTree shownSlotTree (int slot) const = 0;
    virtual juce::int64 slotInstanceId (int slot) const = 0;
    /** The chain shown, as a slider drag's edit of it. */
    virtual RackSliderDrag::Edit chainEdit() const = 0;
    virtual void selectSlot (int slot) = 0;
    virtual void toggleBypass (int bay) = 0;
    virtual void removeSlot (int bay) = 0;
    virtual void moveSlot (int bay, int delta) = 0;
    /** False while a playing mix is shown: the face buttons then do nothing. */
    virtual bool faceButtonsLive() const = 0;
    virtual void showPresetMenuForSlot (int slot) = 0;
    virtual void showFaceplateSidechainMenu (int slot, juce::Rectangle<int> screenArea) = 0;
    virtual void showFaceplateEnumMenu (int slot, juce::Rectangle<int> screenArea) = 0;
    virtual void showHostedKnobParamMenu (int slot, int knob, juce::Rectangle<int> screenArea) = 0;
    virtual juce::String faceplateEnumText (int bay) const = 0;
    virtual juce::String sidechainText (int bay) const = 0;
    virtual int modeIndexOf (int bay) const = 0;
    virtual void modeSelected (int bay, int mode) = 0;
    virtual float gainReductionDb (int bay) = 0;
    virtual const Effect* liveEffectOf (int bay) = 0;
    virtual void openPluginEditor (int bay) = 0;
    /** A faceplate knob drag; `edit` is a `FaceplateKnobSpec` role. */
    virtual void beginGesture (int bay, bool faceplateDisabled, int edit, const juce::String& paramId, float value) = 0;
    virtual void changeGesture (bool faceplateDisabled, float value) = 0;
    virtual void endGesture (int bay, bool faceplateDisabled, float value) = 0;
    virtual void cancelGesture() = 0;
};
} // namespace tulo
