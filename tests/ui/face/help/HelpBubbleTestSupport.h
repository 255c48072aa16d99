#pragma once

#include "ui/face/assets/AssetsTestSupport.h"
#include "ui/face/help/HelpBubbleOverlay.h"
#include "ui/face/help/HelpIntroBubble.h"
#include "ui/face/help/HelpModeViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tulo::test
{
/** An editor-sized parent with face controls named by help ids and the help overlay on top of
    them, as the editor window lays it. */
struct HelpOverlayFixture : ::testing::Test
{
    HelpOverlayFixture()
    {
        editor.setSize (800, 400);
        helpButton.setComponentID ("helpButton");
        helpButton.setBounds (740, 10, 32, 32);
        editor.addAndMakeVisible (helpButton);
        editor.addAndMakeVisible (overlay);
        overlay.setBounds (editor.getLocalBounds());
    }

    /** A plain control carrying a help id as its component ID. */
    juce::Component& addControl (const juce::String& id, juce::Rectangle<int> bounds)
    {
        auto& c = *controls.emplace_back (std::make_unique<juce::Component>());
        c.setComponentID (id);
        c.setBounds (bounds);
        editor.addAndMakeVisible (c, 0); // below the overlay
        return c;
    }

    juce::Image snapshot() { return overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f); }

    ScopedMachineAssets assets;
    help::HelpModeViewModel model;
    juce::Component editor;
    juce::Component helpButton;
    std::vector<std::unique_ptr<juce::Component>> controls;
    help::HelpBubbleOverlay overlay { model };
};

inline bool isAccentish (juce::Colour c)
{
    return c.getBlue() > 120 && c.getBlue() > c.getRed() + 60;
}
} // namespace tulo::test
