/*
 * Draws a tint, a frame and a banner over the whole component while the controller is in assign
 * mode, and places a close button on the banner. The mode lives in the controller: its
 * notification switches the button and repaints, and paint asks for the mode again. Banner and
 * button are both placed from the component's width and bannerTop.
 */
#include "ui/midi/MidiAssignToggle.h"

#include "ui/face/assets/MachineAssets.h"

#include <algorithm>

namespace tulo
{
namespace
{
    constexpr float cornerSize = 14.0f;
    constexpr int textColumnWidth = 146; // from the dot to the close button

    juce::Path closeCross()
    {
        juce::Path cross;
        juce::Path strokes;
        strokes.startNewSubPath (32.0f, 32.0f);
        strokes.lineTo (68.0f, 68.0f);
        strokes.startNewSubPath (68.0f, 32.0f);
        strokes.lineTo (32.0f, 68.0f);
        // The button fills its path, so the two diagonals are turned into outlines 10 units thick.
        juce::PathStrokeType (10.0f).createStrokedPath (cross, strokes);
        // The frame's corners keep the cross's margins when the button scales it.
        cross.startNewSubPath (0.0f, 0.0f);
        cross.closeSubPath();
        cross.startNewSubPath (100.0f, 100.0f);
        cross.closeSubPath();
        return cross;
    }
} // namespace

MidiAssignToggle::MidiAssignToggle (MidiAssignController& controllerToShow) : controller (controllerToShow)
{
    setInterceptsMouseClicks (false, true);
    // The button is not resized to the path, because resized sets its bounds; the cross keeps its
    // proportions.
    closeButton.setShape (closeCross(), false, true, false);
    closeButton.setWantsKeyboardFocus (false); // the view beneath keeps the keyboard
    closeButton.onClick = [this]
    { closeBanner(); };
    addChildComponent (closeButton);
    controller.addListener (this);
    // Assign mode may already be on at this point, so the button starts from the current state
    // instead of waiting for a notification.
    closeButton.setVisible (controller.isAssignMode());
}

MidiAssignToggle::~MidiAssignToggle()
{
    controller.removeListener (this);
}

void MidiAssignToggle::setBannerTop (int top)
{
    // Clamped before the comparison, so -5 with the banner at 0 counts as no change.
    top = std::max (top, 0);
    if (top == bannerTop)
        return;
    bannerTop = top;
    // Called directly because the component's own size stays the same while the button has to
    // move.
    resized();
    repaint();
}

juce::Rectangle<int> MidiAssignToggle::bannerBounds() const
{
    // In a view 800 wide with top 0 the banner runs from x 280 to 520 and starts at y 10.
    return { (getWidth() - bannerWidth) / 2, bannerTop + 10, bannerWidth, bannerHeight };
}

void MidiAssignToggle::resized()
{
    // Repeats the left edge from bannerBounds, so the two must change together. The button ends 8
    // short of the banner's right edge and has 6 above and below it.
    closeButton.setBounds ((getWidth() - bannerWidth) / 2 + 192, bannerTop + 16, 40, 40);
}

void MidiAssignToggle::paint (juce::Graphics& g)
{
    if (! controller.isAssignMode())
        return;

    const juce::Colour accent (accentColour);
    g.fillAll (accent.withAlpha (static_cast<juce::uint8> (0x0F)));
    g.setColour (accent);
    g.drawRect (getLocalBounds(), 3);

    const auto banner = bannerBounds().toFloat();
    const auto x = banner.getX();
    const auto y = banner.getY();
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
    g.fillRoundedRectangle (banner.translated (0.0f, 2.0f), cornerSize);
    g.setColour (juce::Colour (0xff232323));
    g.fillRoundedRectangle (banner, cornerSize);
    // Inset by half the 1.5 line width, so the outline stays within the 240 by 52 banner.
    g.setColour (accent);
    g.drawRoundedRectangle (x + 0.75f, y + 0.75f, 238.5f, 50.5f, cornerSize, 1.5f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillEllipse (x + 12.0f, y + 17.0f, 18.0f, 18.0f);
    g.setColour (accent);
    g.fillEllipse (x + 16.0f, y + 21.0f, 10.0f, 10.0f);

    const auto assets = MachineAssets::loaded();
    // Text starts 38 in and is 146 wide, so it ends at 184, 8 before the button.
    const auto textX = juce::roundToInt (x + 38.0f);
    const auto macro = controller.getMacroSlot();
    g.setColour (juce::Colours::white);
    g.setFont (assets ? MachineAssets::europaBoldFont (16.0f) : juce::Font (16.0f, juce::Font::bold));
    g.drawText (macro < 1 ? juce::String ("MIDI LEARN") : "MACRO " + juce::String (macro),
                juce::Rectangle<int> (textX, juce::roundToInt (y + 8.0f), textColumnWidth, 20), juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (0xff9aa0a6));
    g.setFont (assets ? MachineAssets::europaFont (11.5f) : juce::Font (11.5f, juce::Font::plain));
    g.drawText ("Tap a control to map", juce::Rectangle<int> (textX, juce::roundToInt (y + 28.16f), textColumnWidth, 16),
                juce::Justification::centredLeft, false);
}

void MidiAssignToggle::midiAssignStateChanged()
{
    closeButton.setVisible (controller.isAssignMode());
    repaint();
}

void MidiAssignToggle::closeBanner()
{
    // Tested first, so a macro mapping or a closing controller takes this path even while assign
    // mode is on.
    if (controller.getMacroSlot() > 0 || controller.isClosing())
        controller.flushPending(); // back to the mode the macro mapping began in
    else if (controller.isAssignMode())
        controller.setAssignMode (false);
}
} // namespace tulo
