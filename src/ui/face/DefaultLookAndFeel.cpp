/*
 * Draws alert windows so that the icon stays inside the frame, and installs that drawing as the
 * process's default look. The look-and-feel class only forwards to the free drawing function, so
 * another look can share it. That function paints frame, background, icon and text in this order,
 * each over the one before, and takes the icon's place from alertIconBox.
 */
#include "ui/face/DefaultLookAndFeel.h"

namespace tulo::ui
{
namespace
{
    // The framework's layout starts the text this far right of the window's edge when the
    // window has an icon, and the title this far down.
    constexpr int iconColumnWidth = 80;
    constexpr int textTop = 30;
    constexpr float iconMargin = 12.0f;
    constexpr float largestIcon = 56.0f;
    constexpr float cornerSize = 4.0f;
} // namespace

juce::Rectangle<float> alertIconBox (juce::Rectangle<int> windowBounds)
{
    const auto inner = windowBounds.reduced (1).toFloat();
    // The column allows 80 - 24 = 56 pixels, so only a low window shrinks the icon: one 60 high
    // has an inner height of 58 and gets a side of 34.
    const auto side = juce::jmin (largestIcon, static_cast<float> (iconColumnWidth) - 2.0f * iconMargin, inner.getHeight() - 2.0f * iconMargin);
    if (side < 8.0f)
        return {};
    // The top lies 20 pixels below the inner edge. As the side is at most the inner height less
    // 24, the box ends at least 4 pixels above the inner bottom.
    return { inner.getX() + iconMargin, inner.getY() + static_cast<float> (textTop) - 10.0f, side, side };
}

void drawAlertBoxWithIconInside (juce::Graphics& g, juce::AlertWindow& alert, juce::TextLayout& textLayout)
{
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The stroke is centred on the window's edge, so only its inner pixel shows; the background
    // starts one pixel in and leaves that pixel standing.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto iconSpace = 0;
    const auto type = alert.getAlertType();
    if (const auto box = alertIconBox (alert.getLocalBounds()); type != juce::MessageBoxIconType::NoIcon && ! box.isEmpty())
    {
        juce::Path icon;
        juce::uint32 colour = 0;
        char character = '!';
        auto glyphArea = box;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = 0x66ff2a00;
            // The mark sits in the triangle's wide lower part.
            glyphArea = box.withTrimmedTop (box.getHeight() * 0.3f);
        }
        else
        {
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f).getARGB();
            character = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (box);
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText ({ glyphArea.getHeight() * 0.9f, juce::Font::bold }, juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<juce::uint8> (character))),
                              glyphArea.getX(), glyphArea.getY(), glyphArea.getWidth(), glyphArea.getHeight(), juce::Justification::centred, 1);
        glyphs.createPath (icon);
        // The glyph was added to the same path as the shape around it. With the even-odd rule the
        // overlap counts as outside, so the mark is cut out and the background shows through.
        icon.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (colour));
        g.fillPath (icon);
        iconSpace = iconColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpace, textTop, bounds.getWidth(), bounds.getHeight() - alert.getLookAndFeel().getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

DefaultLookAndFeel::DefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    // Another look may have become the default since; only this one may be withdrawn, or the newer
    // choice would be lost.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void DefaultLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    drawAlertBoxWithIconInside (g, alert, textLayout);
}
} // namespace tulo::ui
