/*
 * Draws a one-line notice strip with a message on the left and two buttons on the right, and
 * passes clicks on to the two callbacks given at construction. The bar takes no decision itself:
 * the owner supplies the texts, enables the action button and reacts to a dismissal. A change of
 * button text ends in a call to resized(), because the button widths follow their texts and the
 * message gets what is left. The focus ring is off until it is asked for, and is then drawn over
 * the children from the current keyboard focus.
 */
#include "UpdateNoticeBar.h"

#include <cmath>

namespace vyr::ui
{
namespace
{
    const juce::Colour barBackground (0xff262626);
    const juce::Colour separator (0x599c9c9c);
    const juce::Colour textColour (0xffcccccc);
    const juce::Colour accent (0xff2796dd);

    void colourButton (juce::TextButton& button, juce::Colour text)
    {
        button.setColour (juce::TextButton::buttonColourId, barBackground);
        button.setColour (juce::TextButton::textColourOffId, text);
        button.setColour (juce::TextButton::textColourOnId, text);
    }
} // namespace

UpdateNoticeBar::UpdateNoticeBar (std::function<void()> actionCallback, std::function<void()> dismissCallback) : onAction (std::move (actionCallback)), onDismiss (std::move (dismissCallback))
{
    setLookAndFeel (&lookAndFeel);

    messageLabel.setFont (regularCondensedFont (14.0f));
    messageLabel.setColour (juce::Label::textColourId, textColour);
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (messageLabel);

    colourButton (actionButton, accent);
    actionButton.setTitle (actionButton.getButtonText());
    actionButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    actionButton.setWantsKeyboardFocus (true);
    actionButton.setExplicitFocusOrder (1);
    actionButton.setEnabled (false); // until the owner has an address to open
    actionButton.onClick = [this]
    {
        // An empty std::function throws when called, so a bar built without a callback ignores the
        // click.
        if (onAction)
            onAction();
    };
    addAndMakeVisible (actionButton);

    colourButton (closeButton, textColour);
    closeButton.setTitle ("Close");
    closeButton.setTooltip ("Hide this notice");
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setExplicitFocusOrder (2);
    closeButton.onClick = [this]
    {
        if (onDismiss)
            onDismiss();
    };
    addAndMakeVisible (closeButton);

    setTitle ("Update notice");
}

UpdateNoticeBar::~UpdateNoticeBar()
{
    // The look is a member and is destroyed before the Component base, so the base must let go of
    // it first.
    setLookAndFeel (nullptr);
}

void UpdateNoticeBar::setNotice (const juce::String& message, const juce::String& actionText)
{
    if (messageLabel.getText() != message)
        messageLabel.setText (message, juce::dontSendNotification);

    const auto actionChanged = actionButton.getButtonText() != actionText;
    if (actionChanged)
    {
        actionButton.setButtonText (actionText);
        actionButton.setTitle (actionText);
    }

    // With the same text on a button already showing, no width changes, so a new message alone
    // needs no layout.
    if (! actionChanged && actionButton.isVisible())
        return;

    actionButton.setVisible (true);
    resized();
}

void UpdateNoticeBar::setCloseButtonText (const juce::String& text)
{
    const auto shown = text.isEmpty() ? juce::String ("x") : text;
    closeButton.setButtonText (shown);
    // A lone "x" says little to a screen reader, so it is announced as "Close"; other texts are
    // their own title.
    closeButton.setTitle (shown == "x" ? juce::String ("Close") : shown);
    resized();
}

int UpdateNoticeBar::buttonWidthForText (const juce::Button& button, int minimumWidth)
{
    // A text 70.2 pixels wide gives 71 + 16 = 87; one of 60 gives 76, which a minimum of 84 raises
    // to 84.
    const auto textWidth = static_cast<int> (std::ceil (regularCondensedFont (14.0f).getStringWidthFloat (button.getButtonText())));
    return std::max (textWidth + 16, minimumWidth);
}

void UpdateNoticeBar::enableFocusRing()
{
    showFocusRing = true;
    repaint();
}

void UpdateNoticeBar::paint (juce::Graphics& g)
{
    g.fillAll (barBackground);
    g.setColour (separator);
    g.drawLine (0.0f, 0.0f, static_cast<float> (getWidth()), 0.0f, 1.0f);
}

void UpdateNoticeBar::paintOverChildren (juce::Graphics& g)
{
    if (! showFocusRing)
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The bounds used below are relative to the parent, so the ring is right for direct children
    // and is skipped for anything else.
    if (focused == nullptr || focused->getParentComponent() != this || ! focused->isVisible())
        return;

    g.reduceClipRegion (getLocalBounds());
    g.setColour (accent);
    g.drawRect (focused->getBounds().expanded (1), 2);
}

void UpdateNoticeBar::resized()
{
    auto area = juce::Rectangle<int> (8, 2, getWidth() - 16, getHeight() - 4);
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    // The close button takes its width first, then the action button; in a narrow bar the message
    // is the first to lose its room.
    closeButton.setBounds (area.removeFromRight (std::min (buttonWidthForText (closeButton, 20), area.getWidth())));
    area.removeFromRight (std::min (4, area.getWidth()));

    if (actionButton.isVisible())
    {
        actionButton.setBounds (area.removeFromRight (std::min (buttonWidthForText (actionButton, 84), area.getWidth())));
        area.removeFromRight (std::min (8, area.getWidth()));
    }

    messageLabel.setBounds (area);
}

void UpdateNoticeBar::focusOfChildComponentChanged (FocusChangeType)
{
    // Focus moving between the buttons repaints neither ring area by itself, so the whole bar is
    // redrawn to remove the old ring.
    if (showFocusRing)
        repaint();
}
} // namespace vyr::ui
