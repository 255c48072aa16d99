/*
 * Lays out and paints a three-column keypad panel around buttons that it does not own.
 * setKeyButton stores a pointer and makes the button a child, resized places it through
 * positionOfDigit and keyBounds, and paint writes the labels into the matching labelStrip cells.
 * Both rectangles are built on cellWidth, which keeps labels and keys aligned. A mouse release
 * inside closeArea runs onClose, and the same rectangle answers the help lookup.
 */
#include "ui/face/PortraitNumpadComponent.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo
{
namespace
{
    constexpr int gridLeft = 22;
    constexpr int gridRightMargin = 12;
    constexpr int rowPitch = 78;
    constexpr int labelTop = 60;
    constexpr int labelHeight = 22;
    constexpr int keyTop = 82;
    constexpr int columns = 3;

    // Indexed by grid position, row by row from the top left, so the order has to agree with
    // positionOfDigit.
    const juce::String labels[PortraitNumpadComponent::numPositions] { "1", "2", "3", "4", "5", "6", "7", "8", "9", "No", "0", "Yes" };

    int cellWidth (int width) noexcept
    {
        // The clamps turn a too narrow panel into 0 instead of a negative width. A width of 360
        // gives (360 - 22 - 12) / 3 = 108.
        return juce::jmax (0, juce::jmax (0, width - gridLeft) - gridRightMargin) / columns;
    }
} // namespace

PortraitNumpadComponent::PortraitNumpadComponent()
{
    setComponentID ("portrait-numpad");
    title.setScale (1.25f);
    addAndMakeVisible (title);
}

void PortraitNumpadComponent::setKeyButton (int digit, juce::Component* key)
{
    if (digit < 0 || digit >= numKeys || key == nullptr)
        return;

    // Only the pointer is kept and resized dereferences it, so the key must stay alive while it is
    // stored here.
    keys[(size_t) digit] = key;
    key->setVisible (true);
    addChildComponent (key);
    resized();
}

juce::Component* PortraitNumpadComponent::getKeyButton (int digit) const noexcept
{
    return digit >= 0 && digit < numKeys ? keys[(size_t) digit] : nullptr;
}

juce::Rectangle<int> PortraitNumpadComponent::labelStrip (int width, int position)
{
    const auto c = cellWidth (width);
    return { gridLeft + (position % columns) * c, labelTop + (position / columns) * rowPitch, c, labelHeight };
}

juce::Rectangle<int> PortraitNumpadComponent::keyBounds (int width, int position)
{
    const auto c = cellWidth (width);
    // Centred in the cell: at width 360, position 4 gives x = 22 + 108 + (108 - 48) / 2 = 160 and
    // y = 82 + 78 = 160.
    return { gridLeft + (position % columns) * c + (c - keySize) / 2, keyTop + (position / columns) * rowPitch, keySize, keySize };
}

int PortraitNumpadComponent::positionOfDigit (int digit) noexcept
{
    return digit == 0 ? 10 : digit - 1;
}

juce::Rectangle<int> PortraitNumpadComponent::closeArea() const noexcept
{
    return { getWidth() - 50, 8, 44, 44 };
}

void PortraitNumpadComponent::resized()
{
    const auto width = getWidth();
    // The further 44 pixels keep the title off the cross: at width 360 it ends at 304 and
    // closeArea starts at 310.
    title.setBounds (gridLeft, 12, juce::jmax (0, juce::jmax (0, juce::jmax (0, width - gridLeft) - gridRightMargin) - 44), 40);
    for (int digit = 0; digit < numKeys; ++digit)
        if (auto* key = keys[(size_t) digit])
            key->setBounds (keyBounds (width, positionOfDigit (digit)));
}

void PortraitNumpadComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    juce::Path outline;
    outline.addRoundedRectangle (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f), 8.0f);

    {
        // The clip has to end with this scope, or the border stroked afterwards would lose its
        // outer half.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outline);
        const auto& texture = MachineAssets::bgTexture();
        if (texture.isValid())
            g.setTiledImageFill (texture, 0, 0, 1.0f);
        else
            g.setColour (juce::Colour (0xff3a3a3a));
        g.fillRect (juce::Rectangle<float> (1.5f, 1.5f, w - 3.0f, h - 3.0f));
    }

    g.setColour (juce::Colour (0xff000000));
    g.strokePath (outline, juce::PathStrokeType (3.0f));

    g.setColour (juce::Colour (0xd9ffffff));
    g.drawLine (w - 20.0f, 40.0f, w - 36.0f, 24.0f, 2.5f);
    g.drawLine (w - 36.0f, 40.0f, w - 20.0f, 24.0f, 2.5f);

    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (MachineAssets::europaFont (18.4f));
    for (int position = 0; position < numPositions; ++position)
        g.drawText (labels[position], labelStrip (getWidth(), position), juce::Justification::centredBottom, false);
}

void PortraitNumpadComponent::mouseUp (const juce::MouseEvent& event)
{
    // The release point decides, so a press on the cross that is dragged off it closes nothing.
    if (closeArea().contains (event.getPosition()) && onClose)
        onClose();
}

help::HelpTarget PortraitNumpadComponent::helpTargetAt (juce::Point<int> position)
{
    if (closeArea().contains (position))
        return { "view.close", closeArea() };
    return {};
}
} // namespace tulo
