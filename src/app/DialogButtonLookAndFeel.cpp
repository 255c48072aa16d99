/*
 * Paints buttons that carry a dialog role as flat rounded rectangles, green for confirm and red
 * for cancel, and leaves the rest to the base class.
 */
#include "DialogButtonLookAndFeel.h"

namespace tulo
{
void DialogButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                    bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A button without the property reads as 0, which matches neither role.
    const auto role = static_cast<int> (button.getProperties().getWithDefault (roleProperty, 0));
    if (role != confirmRole && role != cancelRole)
    {
        KelmLookAndFeel::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // Pressed wins over hovered; being disabled then halves the opacity of whichever shade was
    // chosen.
    auto fill = juce::Colour (role == confirmRole ? 0xff10ac84 : 0xffc0392b);
    if (shouldDrawButtonAsDown)
        fill = fill.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (0.1f);
    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 5.0f);
}
} // namespace tulo
