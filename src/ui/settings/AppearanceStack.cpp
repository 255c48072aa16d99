/*
 * Cuts strips off the top of one rectangle, so the order of the calls is the order on screen and
 * sections sharing a stack follow each other without knowing their own positions. Each strip is
 * limited to the height left, so a short area ends in strips of height 0. The functions at the end
 * make the labels, toggles and sliders that the sections place; the caller owns what they return.
 */
#include "ui/settings/AppearanceStack.h"

#include "ui/settings/SettingsLook.h"

#include <cmath>

namespace tulo
{
// Starts at (4, 0) whatever the position of `content`, of which only the size counts. columnWidth
// is read from the finished area, so `area` has to stay declared before it.
AppearanceStack::AppearanceStack (juce::Rectangle<int> content)
    : area (4, 0, juce::jmax (content.getWidth() - 8, 0), content.getHeight()), columnWidth (area.getWidth())
{
}

void AppearanceStack::gap (int height)
{
    area.removeFromTop (juce::jmin (height, area.getHeight()));
}

void AppearanceStack::place (juce::Component* component, int height, int width)
{
    // The strip is taken even for a null component, so what follows keeps its place.
    const auto line = area.removeFromTop (juce::jmin (height, area.getHeight()));
    if (component != nullptr)
        component->setBounds (line.withWidth (juce::jmax (0, juce::jmin (line.getWidth(), width))));
}

void AppearanceStack::toggleRow (juce::Component* toggle, juce::Component* caption)
{
    auto line = area.removeFromTop (juce::jmin (28, area.getHeight()));
    // In a full cell the toggle sits 1 in from the left, (30 - 28) / 2, and the caption starts at
    // 30 + 6 = 36. A column of 320 leaves the caption 284.
    const auto cell = juce::jmin (columnWidth, 30);
    if (toggle != nullptr)
        toggle->setBounds (line.getX() + (cell - 28) / 2, line.getY(), 28, 28);
    line.removeFromLeft (juce::jmin (cell, line.getWidth()));
    line.removeFromLeft (juce::jmin (6, line.getWidth()));
    if (caption != nullptr)
        caption->setBounds (line);
    gap (12);
}

void AppearanceStack::labelledControl (juce::Component* caption, juce::Component* control)
{
    place (caption, 20, columnWidth);
    place (control, 28, controlWidth());
    gap (10);
}

void AppearanceStack::sectionHeading (juce::Component* heading)
{
    gap (28);
    place (heading, 28, columnWidth);
    gap (8);
}

namespace appearance
{
    std::unique_ptr<juce::Label> makeRowLabel (juce::Component& content, const juce::String& text, const juce::String& helpId)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setColour (juce::Label::textColourId, juce::Colour (settingsColours::text));
        label->setFont (settingsRegularFont (15.0f));
        label->setComponentID (helpId);
        // The content becomes the parent but not the owner: the label vanishes from it when the
        // returned pointer is dropped.
        content.addAndMakeVisible (*label, -1);
        return label;
    }

    std::unique_ptr<juce::ToggleButton> makeToggle (const juce::String& title, bool state)
    {
        auto toggle = std::make_unique<juce::ToggleButton>();
        // The title serves accessibility only and draws no text; the visible caption is a separate
        // label.
        toggle->setTitle (title);
        toggle->setColour (juce::ToggleButton::tickColourId, juce::Colour (settingsColours::accent));
        toggle->setToggleState (state, juce::dontSendNotification);
        return toggle;
    }

    std::unique_ptr<juce::Slider> makeSlider (double maximum, double step)
    {
        auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider->setRange (0.0, maximum, step);
        slider->setColour (juce::Slider::thumbColourId, juce::Colour (settingsColours::accent));
        slider->setColour (juce::Slider::trackColourId, juce::Colour (settingsColours::accent));
        return slider;
    }

    // A width of 320 gives 134.9, so 135.
    int lcdPreviewHeight (int width) { return nearest (width * 242.0 / 574.0); }

    // nearbyint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
    int nearest (double v) { return static_cast<int> (std::nearbyint (v)); }
} // namespace appearance
} // namespace tulo
