#pragma once

#include "ui/face/ScreenReaderAnnouncements.h"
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
        editor.setVisible (true);
        helpButton.setComponentID ("helpButton");
        helpButton.setBounds (740, 10, 32, 32);
        editor.addAndMakeVisible (helpButton);
        editor.addAndMakeVisible (overlay);
        overlay.setBounds (editor.getLocalBounds());
    }

    /** A control carrying a help id as its component ID, below the overlay. */
    template <typename ControlType = juce::Component>
    ControlType& addControl (const juce::String& id, juce::Rectangle<int> bounds)
    {
        auto owned = std::make_unique<ControlType>();
        auto& c = *owned;
        controls.push_back (std::move (owned));
        c.setComponentID (id);
        c.setBounds (bounds);
        editor.addAndMakeVisible (c, 0);
        return c;
    }

    /** A pointer event at a point of a component, as the desktop delivers it to listeners. */
    static juce::MouseEvent eventAt (juce::Component& c, juce::Point<int> position, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, position.toFloat(), now, 1, false);
    }

    /** Moves the pointer onto a component's centre and lets the 300 ms delay run out. */
    void restOn (juce::Component& c)
    {
        overlay.mouseMove (eventAt (c, c.getLocalBounds().getCentre()));
        overlay.timerCallback();
    }

    juce::Image snapshot() { return overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f); }

    ScopedMachineAssets assets;
    help::HelpModeViewModel model;
    juce::Component editor;
    juce::Component helpButton;
    std::vector<std::unique_ptr<juce::Component>> controls;
    help::HelpBubbleOverlay overlay { model };
};

/** Records what the overlay posts to screen readers for the test's lifetime. */
struct AnnouncementRecorder
{
    AnnouncementRecorder()
    {
        ui::ScreenReaderAnnouncements::setSink ([this] (const juce::String& text)
                                                { texts.add (text); });
    }
    ~AnnouncementRecorder() { ui::ScreenReaderAnnouncements::setSink ({}); }

    juce::StringArray texts;
};

inline bool isAccentish (juce::Colour c)
{
    return c.getBlue() > 120 && c.getBlue() > c.getRed() + 60;
}
} // namespace tulo::test
