#include "ui/rack/EffectsRackComponent.h"

#include "ui/face/ButtonComponent.h"

namespace tulo
{
namespace
{
    /** A chip together with the label drawn in the 18 px above it. */
    juce::Rectangle<int> withLabel (juce::Rectangle<int> chip) { return chip.withTop (chip.getY() - 18); }

    bool shownAt (const juce::Component& c, juce::Point<int> point) { return c.isVisible() && c.getBounds().contains (point); }
} // namespace

help::HelpTarget EffectsRackComponent::helpTargetAt (juce::Point<int> position)
{
    if (picker.isVisible())
        return {};

    const auto areaHit = [position] (juce::Rectangle<int> area)
    { return ! area.isEmpty() && area.contains (position); };

    if (areaHit (closeArea))
        return { "view.close", closeArea };
    if (areaHit (transportArea))
        return { "rack.transport", transportArea };
    if (areaHit (soloArea))
        return { "rack.solo", soloArea };
    if (areaHit (dspArea))
        return { "rack.dsp-meter", dspArea };

    if (! targetChip.isEmpty() && areaHit (withLabel (targetChip)))
        return { "rack.target", withLabel (targetChip) };
    if (targetKind != 2 && ! indexChip.isEmpty() && areaHit (withLabel (indexChip)))
        return { targetKind == 1 ? "rack.target-group" : "rack.target-pad", withLabel (indexChip) };
    if (! presetChip.isEmpty() && areaHit (withLabel (presetChip)))
        return { "rack.chain-preset", withLabel (presetChip) };

    if (mixOverlay.active && position.x >= 16 && position.y >= 62)
    {
        const juce::Rectangle<int> banner (16, 62, std::max (0, getWidth() - 32), std::max (0, std::min (getHeight() - 60, 26) - 4));
        if (banner.contains (position))
            return { "rack.playing-mix", banner };
    }

    if (sidechainBox.isVisible())
        if (const auto area = sidechainBox.getBounds().getUnion (sidechainLabel.getBounds()); area.contains (position))
            return { "effect.sidechain", area };

    for (size_t i = 0; i < inspectorSliders.size(); ++i)
    {
        const auto slider = inspectorSliders[i] != nullptr ? inspectorSliders[i]->getBounds() : juce::Rectangle<int>();
        const auto label = i < inspectorLabels.size() && inspectorLabels[i] != nullptr ? inspectorLabels[i]->getBounds() : juce::Rectangle<int>();
        const auto area = label.isEmpty() ? slider : slider.isEmpty() ? label
                                                                      : slider.getUnion (label);
        if (areaHit (area))
            return { "effect.param", area };
    }
    return {};
}

help::HelpTarget EffectsRackComponent::slotHelpTargetAt (juce::Point<int> position)
{
    for (const auto& s : slots)
    {
        const std::initializer_list<std::pair<const juce::Component*, const char*>> controls {
            { s->faceUp.get(), "rack.slot-up" },
            { &s->upButton, "rack.slot-up" },
            { s->faceDown.get(), "rack.slot-down" },
            { &s->downButton, "rack.slot-down" },
            { s->faceRemove.get(), "rack.slot-remove" },
            { &s->removeButton, "rack.slot-remove" },
            { &s->presetChip, "rack.slot-preset" },
            { &s->presetButton, "rack.slot-preset" },
            { &s->nameButton, "rack.slot-name" },
            { &s->bypassButton, "effect.bypass" },
        };
        for (const auto& [control, id] : controls)
            if (shownAt (*control, position))
                return { id, control->getBounds() };
        if (shownAt (s->wetDrySlider, position) || shownAt (s->wetDryLabel, position))
            return { "effect.wet-dry", s->wetDrySlider.getBounds().getUnion (s->wetDryLabel.getBounds()) };
    }

    if (mixOverlay.active)
        return {};
    for (int bay = 0; bay < numBays; ++bay)
    {
        const auto area = bayBounds[static_cast<size_t> (bay)];
        if (! area.contains (position))
            continue;
        if (emptyBayAt (position, false) != bay)
            return {};
        const auto zone = juce::Rectangle<float> (static_cast<float> (area.getX()) + 0.125f * static_cast<float> (area.getWidth()),
                                                  static_cast<float> (area.getY()) + 0.125f * static_cast<float> (area.getHeight()),
                                                  0.75f * static_cast<float> (area.getWidth()), 0.845f * static_cast<float> (area.getHeight()));
        return { "rack.add-slot", zone.toNearestInt() };
    }
    return {};
}
} // namespace tulo
