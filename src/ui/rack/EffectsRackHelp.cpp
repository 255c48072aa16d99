/*
 * Maps a point under the mouse to a help topic and the rectangle to mark for it. The rack's own
 * lookup relies on header areas stored by the last layout and paint, then falls through to the
 * inspector. Points inside the scrolling strip take a second path, asking each bay first and the
 * add zones last.
 */
#include "ui/rack/EffectsRackComponent.h"

#include "ui/face/ButtonComponent.h"
#include "ui/rack/RackBay.h"
#include "ui/rack/RackInspector.h"

namespace tulo
{
namespace
{
    /** A chip together with the label drawn in the 18 px above it. */
    juce::Rectangle<int> withLabel (juce::Rectangle<int> chip) { return chip.withTop (chip.getY() - 18); }
} // namespace

help::HelpTarget EffectsRackComponent::helpTargetAt (juce::Point<int> position)
{
    if (picker.isVisible())
        return {};

    const auto areaHit = [position] (juce::Rectangle<int> area)
    { return ! area.isEmpty() && area.contains (position); };

    if (areaHit (headerAreas.close))
        return { "view.close", headerAreas.close };
    if (areaHit (headerAreas.transport))
        return { "rack.transport", headerAreas.transport };
    if (areaHit (headerAreas.solo))
        return { "rack.solo", headerAreas.solo };
    if (areaHit (headerAreas.dspMeter))
        return { "rack.dsp-meter", headerAreas.dspMeter };

    // The bare chip is tested for emptiness first, because adding the 18 px label would turn a
    // chip squeezed to zero height into a hittable area.
    if (! headerAreas.targetChip.isEmpty() && areaHit (withLabel (headerAreas.targetChip)))
        return { "rack.target", withLabel (headerAreas.targetChip) };
    if (targetKind != 2 && ! headerAreas.indexChip.isEmpty() && areaHit (withLabel (headerAreas.indexChip)))
        return { targetKind == 1 ? "rack.target-group" : "rack.target-pad", withLabel (headerAreas.indexChip) };
    if (! headerAreas.presetChip.isEmpty() && areaHit (withLabel (headerAreas.presetChip)))
        return { "rack.chain-preset", withLabel (headerAreas.presetChip) };

    // The chips must be tested before this: the banner spans y 62 to 84 and their labels start at
    // 74, so the chips win the overlap. The rectangle has to match the banner drawn in paint.
    if (mixOverlay.isActive() && position.x >= 16 && position.y >= 62)
    {
        const juce::Rectangle<int> banner (16, 62, std::max (0, getWidth() - 32), std::max (0, std::min (getHeight() - 60, 26) - 4));
        if (banner.contains (position))
            return { "rack.playing-mix", banner };
    }

    return inspector->helpTargetAt (position);
}

help::HelpTarget EffectsRackComponent::slotHelpTargetAt (juce::Point<int> position)
{
    for (const auto& bay : slots)
        if (auto found = bay->helpTargetAt (position); ! found.isEmpty())
            return found;

    if (mixOverlay.isActive())
        return {};
    for (int bay = 0; bay < numBays; ++bay)
    {
        const auto area = bayBounds[static_cast<size_t> (bay)];
        if (! area.contains (position))
            continue;
        if (emptyBayAt (position, false) != bay)
            return {};
        // Same fractions as the click zone in emptyBayAt: a 400 x 100 bay at the origin gives x 50
        // to 350, y 12.5 to 97.
        const auto zone = juce::Rectangle<float> (static_cast<float> (area.getX()) + 0.125f * static_cast<float> (area.getWidth()),
                                                  static_cast<float> (area.getY()) + 0.125f * static_cast<float> (area.getHeight()),
                                                  0.75f * static_cast<float> (area.getWidth()), 0.845f * static_cast<float> (area.getHeight()));
        return { "rack.add-slot", zone.toNearestInt() };
    }
    return {};
}
} // namespace tulo
