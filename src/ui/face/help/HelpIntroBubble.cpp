/*
 * Builds, words and lays out the content of the first-run bubble. The wording is chosen once at
 * construction, and the two controls only pass their clicks on to callbacks set by the owner.
 * textArea is the shared frame: paint draws the words in it and resized puts the button row along
 * its bottom edge, so the bubble must be tall enough for both.
 */
#include "ui/face/help/HelpIntroBubble.h"

#include "ui/face/assets/MachineAssets.h"
#include "ui/face/help/HelpBubblePainting.h"

namespace tulo::help
{
HelpBubbleOverlay::IntroBubble::GotItButton::GotItButton()
    : juce::TextButton ("Got it")
{
    setComponentID ("helpIntroGotIt");
    setColour (juce::TextButton::buttonColourId, bubble::accentColour);
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // A mouse click leaves the keyboard focus where it was; the focus ring in paintButton is for a
    // button that got the focus another way.
    setMouseClickGrabsKeyboardFocus (false);
}

void HelpBubbleOverlay::IntroBubble::GotItButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Pressed wins over hovered. The factor fades only the background: hovering gives 255 * 0.85 =
    // 216.75, rounded to alpha 217, while the label stays fully white.
    const auto factor = down ? 0.7f : (highlighted ? 0.85f : 1.0f);
    g.setColour (bubble::accentColour.withAlpha (static_cast<juce::uint8> (juce::roundToInt (255.0f * factor))));
    // The half-pixel inset keeps the antialiased edge inside the component.
    g.fillRoundedRectangle (0.5f, 0.5f, static_cast<float> (getWidth()) - 1.0f, static_cast<float> (getHeight()) - 1.0f, 5.0f);

    g.setColour (juce::Colours::white);
    g.setFont (MachineAssets::loaded() ? MachineAssets::europaBoldFont (16.0f) : juce::Font (16.0f, juce::Font::bold));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (2.0f, 2.0f, static_cast<float> (getWidth()) - 4.0f, static_cast<float> (getHeight()) - 4.0f, 4.0f, 1.5f);
    }
}

HelpBubbleOverlay::IntroBubble::IntroBubble (IntroWording wording, bool showManualLink)
    : text (textFor (wording))
{
    setComponentID ("helpIntroBubble");
    setTitle ("Help");
    setOpaque (false);

    gotIt.onClick = [this]
    {
        // Calling an empty std::function throws, so an owner that sets no callback gets a click
        // without effect.
        if (onGotIt)
            onGotIt();
    };
    addAndMakeVisible (gotIt);

    manualLink.setButtonText ("Read the full manual");
    manualLink.setComponentID ("helpIntroManualLink");
    manualLink.setColour (juce::HyperlinkButton::textColourId, bubble::accentColour);
    manualLink.setFont (bubble::bodyFont(), false, juce::Justification::centredLeft);
    manualLink.setMouseClickGrabsKeyboardFocus (false);
    // The link has no address of its own: the owner opens the manual.
    manualLink.onClick = [this]
    {
        if (onOpenManual)
            onOpenManual();
    };
    // Added hidden, then shown only on request; resized still gives the link its bounds either
    // way.
    addChildComponent (manualLink);
    manualLink.setVisible (showManualLink);
}

// The mouse wording sits after the switch, so every path returns a text, even for a value outside
// the listed cases.
juce::String HelpBubbleOverlay::IntroBubble::textFor (IntroWording wording)
{
    switch (wording)
    {
        case IntroWording::touch:
            return "Tap this button, then tap any control to read what it does on the current screen. While Help is on, a tap explains a control instead of using it. Tap the button again to turn Help off.";
        case IntroWording::views:
            return "Tap VIEWS and choose Help mode, then tap any control to read what it does on the current screen. While Help is on, a tap explains a control instead of using it. Choose Help mode again to turn it off.";
        case IntroWording::mouse:
            break;
    }
    return "Click this button, then point at any control to read what it does on the current screen. Click it again, or press Esc, to turn Help off.";
}

juce::Rectangle<int> HelpBubbleOverlay::IntroBubble::textArea() const
{
    // Margins of 14 at the sides and 11 above and below; a bubble smaller than its margins yields
    // an empty area, not a negative one.
    return { 14, 11, juce::jmax (0, getWidth() - 28), juce::jmax (0, getHeight() - 22) };
}

void HelpBubbleOverlay::IntroBubble::paint (juce::Graphics& g)
{
    bubble::drawBubbleText (g, textArea(), titleText, text);
}

void HelpBubbleOverlay::IntroBubble::resized()
{
    const auto area = textArea();
    // Example for a bubble of 340 by 150: the area is 312 by 128 at (14, 11), the row starts at y
    // = 107, the button at x = 242 with width 84, and the link gets 242 - 8 - 14 = 220. The jmin
    // calls shrink the row and the button when the area is smaller than they are.
    const auto rowHeight = juce::jmin (32, area.getHeight());
    const auto rowY = area.getBottom() - rowHeight;
    const auto gotItWidth = juce::jmin (84, area.getWidth());
    const auto gotItX = area.getRight() - gotItWidth;
    gotIt.setBounds (gotItX, rowY, gotItWidth, rowHeight);

    const auto linkGap = juce::jmin (8, juce::jmax (0, gotItX - area.getX()));
    manualLink.setBounds (area.getX(), rowY, juce::jmax (0, gotItX - linkGap - area.getX()), rowHeight);
}
} // namespace tulo::help
