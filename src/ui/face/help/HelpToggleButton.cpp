/*
 * A round button that shows and switches the help mode of an attached model. A click only asks the
 * model to toggle; the model then calls helpModeChanged, which updates the toggle state and
 * repaints, so several buttons on one model stay in step.
 */
#include "ui/face/help/HelpToggleButton.h"

#include "ui/face/assets/MachineAssets.h"

namespace tulo::help
{
namespace
{
    const juce::Colour accent (0xff2796dd);
    const juce::Colour unlitCentre (0xff9a9a9a);
    const juce::Colour fallbackDisc (0xff3a3a3a);

    // Expects a factor from 0 to 1: 0.85 gives 217.
    juce::uint8 alphaFor (float factor)
    {
        return static_cast<juce::uint8> (juce::roundToInt (255.0f * factor));
    }
} // namespace

HelpToggleButton::HelpToggleButton()
    : juce::Button ("Help")
{
    setComponentID ("helpButton");
    setTitle ("Help");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setToggleable (true);
    // The state mirrors the model only.
    setClickingTogglesState (false);
}

// The stored model pointer is not owned, so the model must outlive the button or be detached with
// null first.
HelpToggleButton::~HelpToggleButton()
{
    if (model != nullptr)
        model->removeListener (this);
}

void HelpToggleButton::setHelpModeViewModel (HelpModeViewModel* newModel)
{
    if (newModel == model)
        return;
    if (model != nullptr)
        model->removeListener (this);
    model = newModel;
    if (model != nullptr)
        model->addListener (this);
    // addListener sends no initial callback, so the current state is copied here; with no model
    // the button shows off.
    setToggleState (model != nullptr && model->isEnabled(), juce::dontSendNotification);
    repaint();
}

void HelpToggleButton::clicked()
{
    if (model != nullptr)
        model->toggle();
}

void HelpToggleButton::helpModeChanged (bool enabled)
{
    // No notification, since this follows the model and is not a click.
    setToggleState (enabled, juce::dontSendNotification);
    repaint();
}

void HelpToggleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto on = model != nullptr && model->isEnabled();
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // Everything is drawn in the largest centred square. At 60 by 40, s is 40, sx is 10 and sy is
    // 0, and the inner disc is 30.4 wide at (14.8, 4.8).
    const auto s = juce::jmin (width, height);
    const auto sx = width / 2.0f - s / 2.0f;
    const auto sy = height / 2.0f - s / 2.0f;
    const auto d = 0.76f * s;
    const juce::Rectangle<float> inner (sx + 0.12f * s, sy + 0.12f * s, d, d);
    const auto centre = inner.reduced (0.2f * d);

    // Hovering dims only the unlit button; pressing dims both states.
    const auto f = on ? (down ? 0.85f : 1.0f) : (down ? 0.6f : (highlighted ? 0.8f : 1.0f));
    if (on)
    {
        // This disc is wider than the inner one, 0.96 against 0.76 of the square, so a lit ring
        // stays visible around it.
        g.setColour (accent.withAlpha (alphaFor (f)));
        g.fillEllipse (sx + 0.02f * s, sy + 0.02f * s, 0.96f * s, 0.96f * s);
        g.setColour (juce::Colours::white.withAlpha (alphaFor (f)));
        g.fillEllipse (centre);
    }
    else
    {
        g.setColour (unlitCentre.withAlpha (alphaFor (f)));
        g.fillEllipse (centre);
    }

    // Drawn over the centre disc, which shows through where the image is transparent; the plain
    // disc stands in when there is no valid image.
    if (MachineAssets::loaded() && MachineAssets::helpButton().isValid())
    {
        g.setOpacity (f);
        g.drawImage (MachineAssets::helpButton(), inner, juce::RectanglePlacement::centred);
    }
    else
    {
        g.setColour (fallbackDisc.withAlpha (alphaFor (f)));
        g.fillEllipse (inner);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (accent);
        g.drawRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, 4.0f, 2.0f);
    }
}
} // namespace tulo::help
