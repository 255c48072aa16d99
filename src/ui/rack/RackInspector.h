#pragma once

#include "ui/face/help/HelpTargetProvider.h"
#include "ui/rack/RackSliderDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tulo
{
/** The rack's inspector below the bays, for the selected effect: its sidechain source when no
    faceplate shows one, and a slider per parameter when it has no faceplate at all. Its
    controls are children of the component given; drags go through the rack's slider drag.
    Message thread only. */
class RackInspector
{
public:
    /** `sidechainChosen` gets the source box's item id when the user picks one. */
    RackInspector (juce::Component& parent, RackSliderDrag& drag, std::function<void (int itemId)> sidechainChosen);
    ~RackInspector();

    /** Shows the slot's controls, or none for an invalid tree; `chain` names the chain the
        sliders edit. `sourceLabel` names the source box's items. */
    void show (const juce::ValueTree& slot, const RackSliderDrag::Edit& chain, bool readOnly, const std::function<juce::String (int itemId)>& sourceLabel);
    /** Deletes the sliders, ending a drag on one of them first as its release would: a deleted
        slider never reports its own end. */
    void clear();

    /** What it asks for, and what it gets of `rest` pixels below the chips. */
    static int heightWanted (bool sidechainShown, int sliders);
    static int heightGiven (int wanted, int rest);
    int heightWanted() const { return heightWanted (sidechainShown, static_cast<int> (sliders.size())); }
    /** Lays the rows out in the area, labels `labelWidth` wide. */
    void layOut (juce::Rectangle<int> area, int labelWidth);

    /** The sidechain row's or a parameter row's help target at a point of the parent. */
    help::HelpTarget helpTargetAt (juce::Point<int> position) const;

    const std::vector<std::unique_ptr<juce::Slider>>& getSliders() const noexcept { return sliders; }
    juce::ComboBox& getSidechainBox() noexcept { return sidechainBox; }

private:
    juce::Component& parent;
    RackSliderDrag& drag;
    juce::Label sidechainLabel { "scLabel", "Sidechain" };
    juce::ComboBox sidechainBox { "sidechainBox" };
    bool sidechainShown = false;
    std::vector<std::unique_ptr<juce::Label>> labels;
    std::vector<std::unique_ptr<juce::Slider>> sliders;

    JUCE_DECLARE_NON_COPYABLE (RackInspector)
};
} // namespace tulo
