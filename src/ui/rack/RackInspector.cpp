/*
 * Builds the controls for one effect slot from its stored tree and stacks them in rows. show()
 * drops the earlier sliders through clear(), decides from the catalogue and the faceplate layout
 * which rows the effect needs, and makes a label and a slider per parameter; layOut() then places
 * them, and helpTargetAt() reads the bounds it left. Slider gestures go to the shared
 * RackSliderDrag with an edit that names the instance and parameter, so nothing here writes to the
 * tree. The label and slider vectors grow and empty together, and one index names the same row in
 * both.
 */
#include "ui/rack/RackInspector.h"

#include "effects/Effect.h"
#include "effects/EffectCatalogue.h"
#include "effects/SidechainSource.h"
#include "state/Identifiers.h"
#include "ui/rack/FaceplateSpec.h"
#include "ui/rack/PadLabels.h"
#include "ui/rack/RackColours.h"

#include <algorithm>
#include <cmath>

namespace tulo
{
namespace
{
    using rack::clamped;
    using rack::dimGrey;
    using rack::textGrey;

    /** The value an effect loaded from the slot would hold: the stored one within the range, or
        the default when none is stored. */
    float storedValue (const juce::ValueTree& slot, const EffectParamDescriptor& descriptor)
    {
        // A slot without an effectParams child also reads as void here, so it takes the default.
        const auto stored = slot.getChildWithName (ids::effectParams).getProperty (juce::Identifier (descriptor.id));
        const auto value = stored.isVoid() ? descriptor.defaultValue : static_cast<float> (static_cast<double> (stored));
        // NaN has to be caught before the limit: comparisons with it are false, so jlimit would
        // hand it through. In a range of 0 to 1, a stored 1.7 becomes 1.
        return std::isnan (value) ? descriptor.defaultValue : juce::jlimit (descriptor.minValue, descriptor.maxValue, value);
    }
} // namespace

RackInspector::RackInspector (juce::Component& parentToUse, RackSliderDrag& dragToUse, std::function<void (int)> sidechainChosen)
    : parent (parentToUse), drag (dragToUse)
{
    sidechainLabel.setColour (juce::Label::textColourId, juce::Colour (dimGrey));
    // Added hidden; show() decides whether the row is seen.
    parent.addChildComponent (sidechainLabel);
    sidechainBox.addItem ("None", 1);
    // Id 0 means "nothing selected" to a ComboBox, so ids start at 1. Pads 0 to 31 take ids 2 to
    // 33.
    for (int pad = 0; pad < 32; ++pad)
        sidechainBox.addItem ("Pad " + padLabels::padCode (pad), pad + 2);
    // Groups count from 1: group 1 gets id 34, right after the last pad, and group 32 gets 65.
    for (int group = 1; group <= 32; ++group)
        sidechainBox.addItem ("Group " + juce::String (group), group + 33);
    sidechainBox.onChange = [this, chosen = std::move (sidechainChosen)]
    {
        if (chosen != nullptr)
            chosen (sidechainBox.getSelectedId());
    };
    parent.addChildComponent (sidechainBox);
}

// A drag still running is finished here, while its slider and the drag's target exist.
RackInspector::~RackInspector() { clear(); }

void RackInspector::clear()
{
    for (const auto& slider : sliders)
    {
        // The drag must end before its slider goes, and while the slider's callbacks are still in
        // place.
        if (drag.isOn (*slider))
            drag.finish();
        // With the callbacks gone, nothing the slider does on its way out can reach the drag.
        slider->onDragStart = nullptr;
        slider->onValueChange = nullptr;
        slider->onDragEnd = nullptr;
    }
    // A JUCE component leaves its parent in its destructor, so the parent needs no separate call.
    sliders.clear();
    labels.clear();
}

void RackInspector::show (const juce::ValueTree& slot, const RackSliderDrag::Edit& chain, bool readOnly, const std::function<juce::String (int)>& sourceLabel)
{
    // Runs for an invalid slot too, so the previous effect's sliders never outlast a change of
    // selection.
    clear();
    auto showSidechain = false;

    if (slot.isValid())
    {
        const auto type = effectCatalogue::typeForKey (slot.getProperty (ids::effectType).toString());
        const auto id = static_cast<juce::int64> (slot.getProperty (ids::effectInstanceId, 0));
        if (effectCatalogue::isAvailable (type))
        {
            const auto* spec = faceplateLayouts::specFor (static_cast<int> (type));
            // An effect with a faceplate that has no sidechain area still gets the source row
            // here, though no sliders.
            if (effectCatalogue::usesSidechain (type) && (spec == nullptr || spec->sidechainArea.isEmpty()))
            {
                showSidechain = true;
                // The ids stay as the constructor gave them; the texts are asked for anew on each
                // show, so changed names appear.
                for (int item = 1; item <= 65; ++item)
                    sidechainBox.changeItemText (item, sourceLabel (item));
                const auto source = parseSidechainSource (slot.getProperty (ids::sidechainSource).toString());
                // A negative source selects "None"; source 0 selects item 2, the first pad.
                // Without dontSendNotification, merely showing a slot would count as the user's
                // choice and call sidechainChosen.
                sidechainBox.setSelectedId (source < 0 ? 1 : source + 2, juce::dontSendNotification);
            }
            if (spec == nullptr)
            {
                const auto& descriptors = effectCatalogue::paramDescriptors (type);
                for (size_t i = 0; i < descriptors.size(); ++i)
                {
                    const auto& descriptor = descriptors[i];
                    auto label = std::make_unique<juce::Label> (juce::String(), descriptor.name);
                    label->setColour (juce::Label::textColourId, juce::Colour (textGrey));
                    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
                    // An interval of 0 makes the slider continuous.
                    slider->setRange (descriptor.minValue, descriptor.maxValue, 0.0);
                    if (descriptor.unit.isNotEmpty())
                        slider->setTextValueSuffix (" " + descriptor.unit);
                    // Parameters from index kMaxEffectParams on are not read from the tree and
                    // start from 0.
                    const auto value = i < static_cast<size_t> (kMaxEffectParams) ? storedValue (slot, descriptor) : 0.0f;
                    // Set silently and before the callbacks are attached, so filling in the value
                    // is not taken for a drag.
                    slider->setValue (value, juce::dontSendNotification);
                    slider->setEnabled (! readOnly);
                    // The pointer stays good inside the callbacks: they belong to the slider it
                    // points to, and moving the unique_ptr into the vector does not move the
                    // slider.
                    auto* raw = slider.get();
                    // Each slider captures its own copy, so its drags keep to this instance and
                    // parameter whatever the caller does with `chain` later.
                    auto edit = chain;
                    edit.instanceId = id;
                    edit.wetDry = false;
                    edit.paramId = descriptor.id;
                    raw->onDragStart = [this, edit, raw]
                    { drag.begin (*raw, edit); };
                    raw->onValueChange = [this, raw]
                    { drag.moved (*raw); };
                    raw->onDragEnd = [this, raw]
                    { drag.end (*raw); };
                    parent.addAndMakeVisible (*label);
                    parent.addAndMakeVisible (*raw);
                    labels.push_back (std::move (label));
                    sliders.push_back (std::move (slider));
                }
            }
        }
    }
    // Kept for heightWanted() and layOut(), which must agree on whether the row takes space.
    sidechainShown = showSidechain;
    sidechainLabel.setVisible (showSidechain);
    sidechainBox.setVisible (showSidechain);
    sidechainBox.setEnabled (! readOnly);
}

int RackInspector::heightWanted (bool sidechainShown, int sliders)
{
    // The 40 is a gap of 12 and a row of 28. The source row with three sliders wants 40 + 84 + 12
    // = 136.
    return (sidechainShown ? 40 : 0) + 28 * sliders + (sliders > 0 ? 12 : 0);
}

// Leaves 120 pixels to the rest of the rack before taking any: with 136 wanted, a rest of 200
// gives 80, and a rest of 100 gives 0.
int RackInspector::heightGiven (int wanted, int rest) { return clamped (std::min (wanted, rest - 120)); }

void RackInspector::layOut (juce::Rectangle<int> area, int labelWidth)
{
    const auto x = area.getX();
    const auto cw = area.getWidth();
    auto y = area.getY();
    auto rest = area.getHeight();
    // Moves down by no more than is left, so rows that do not fit shrink to zero height instead of
    // running past the area.
    const auto take = [&rest, &y] (int amount)
    {
        const auto got = std::min (rest, amount);
        rest -= got;
        y += got;
    };

    if (sidechainShown)
    {
        take (12);
        const auto rowHeight = std::min (rest, 28);
        sidechainLabel.setBounds (x, y, labelWidth, rowHeight);
        // Half the width beside the label, but at least 160 and no more than there is: 400 pixels
        // give 200, 200 give 160, and 120 give 120.
        const auto boxWidth = std::min (cw - labelWidth, std::max (160, (cw - labelWidth) / 2));
        sidechainBox.setBounds (labelWidth + x, y, boxWidth, rowHeight);
        take (rowHeight);
    }
    take (12);
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto rowHeight = std::min (rest, 28);
        labels[i]->setBounds (x, y, labelWidth, rowHeight);
        sliders[i]->setBounds (labelWidth + x, y, clamped (cw - labelWidth), rowHeight);
        take (rowHeight);
    }
}

help::HelpTarget RackInspector::helpTargetAt (juce::Point<int> position) const
{
    // layOut() skips a hidden row, so its old bounds remain; the visibility test keeps them from
    // answering.
    if (sidechainBox.isVisible())
        if (const auto area = sidechainBox.getBounds().getUnion (sidechainLabel.getBounds()); area.contains (position))
            return { "effect.sidechain", area };

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto slider = sliders[i] != nullptr ? sliders[i]->getBounds() : juce::Rectangle<int>();
        const auto label = i < labels.size() && labels[i] != nullptr ? labels[i]->getBounds() : juce::Rectangle<int>();
        const auto area = label.isEmpty() ? slider : slider.isEmpty() ? label
                                                                      : slider.getUnion (label);
        // A row that layOut() squeezed to zero height has empty bounds and offers no target.
        if (! area.isEmpty() && area.contains (position))
            return { "effect.param", area };
    }
    return {};
}
} // namespace tulo
