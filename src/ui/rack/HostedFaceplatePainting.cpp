/*
 * Draws the hosted plug-in's faceplate, mostly from what the last poll stored. paint works back to
 * front: background, names, knobs, needle, latency, status panel, then MIDI assign overlays. The
 * order matters because a failure panel darkens what is already drawn, while the overlays must
 * stay bright on top of it. Positions and sizes are fractions of the component's width and height,
 * with font sizes clamped at both ends.
 */
#include "ui/rack/EffectFaceplateComponent.h"
#include "ui/rack/HostedFaceplateComponent.h"

#include "ui/face/MidiAssignOverlay.h"
#include "ui/face/assets/MachineAssets.h"

#include <cmath>

namespace tulo
{
namespace
{
    const juce::Colour greyText (0xff8a8a8a);
    const juce::Colour alarm (0xffe67e22);
} // namespace

void HostedFaceplateComponent::paintKnob (juce::Graphics& g, int position) const
{
    const auto area = knobArea (position);
    const auto radius = area.getWidth() * 0.5f;
    const auto [minimum, maximum] = rangeAt (position);
    // An empty range puts the pointer at the minimum stop instead of dividing by zero, and a value
    // outside the range is held at the nearer end.
    const auto t = maximum > minimum ? juce::jlimit (0.0f, 1.0f, (valueAt (position) - minimum) / (maximum - minimum)) : 0.0f;
    const auto angle = 4.712389f * t - 2.3561945f;
    const auto centre = area.getCentre();
    // The cosine is subtracted because screen y grows downwards, so a growing angle turns
    // clockwise.
    auto along = [&] (float r)
    { return juce::Point<float> (centre.x + r * std::sin (angle), centre.y - r * std::cos (angle)); };
    g.setColour (juce::Colour (0xfff2f2f2));
    g.drawLine ({ along (0.22f * radius), along (0.92f * radius) }, juce::jmax (0.08f * radius, 1.5f));

    if (position < numMacroKnobs)
    {
        FaceplateLcdStyle style;
        const auto lcd = knobLcdArea (position);
        style.fontHeight = 0.4f * lcd.getHeight();
        style.textInset = 0.16f;
        style.arrowSpace = 0.34f;
        style.arrowHalfWidth = 0.13f;
        style.arrowTop = 0.0728f;
        style.arrowApex = 0.0884f;
        style.minimumHorizontalScale = 0.6f;
        paintFaceplateLcd (g, lcd, labelAt (position), style, disabled);
    }
    else
    {
        const auto h = static_cast<float> (getHeight());
        const juce::Rectangle<float> label (centre.x - 1.2f * radius, 0.3472f * h - 0.07f * h, 2.4f * radius, 0.07f * h);
        g.setColour (juce::Colour (0xffddccbc));
        g.setFont (MachineAssets::tekoFont (juce::jlimit (7.0f, 20.0f, 0.85f * 0.07f * h)));
        g.drawText ("WET/DRY", label, juce::Justification::centredBottom, false);
    }
}

void HostedFaceplateComponent::paintStatusPanel (juce::Graphics& g) const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto t = 0.34f * h, d = 0.32f * h, x = 0.28f * w, pw = 0.46f * w;
    if (state.status == HostedFaceplateState::loading)
    {
        const auto rho = 0.26f * juce::jmin (d, pw);
        juce::Path arc;
        // The arc covers 261 degrees, and the gap that is left makes the rotation visible as
        // spinnerPhase changes.
        arc.addCentredArc (x + 0.5f * pw, t + rho + 2.0f, rho, rho, 0.0f, spinnerPhase, spinnerPhase + 4.55531f, true);
        g.setColour (juce::Colour (0xfff2f2f2));
        g.strokePath (arc, juce::PathStrokeType (juce::jmax (0.16f * rho, 2.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (greyText);
        g.setFont (MachineAssets::tekoFont (juce::jlimit (12.0f, 26.0f, 0.34f * d)));
        const auto top = t + 2.0f * rho + 4.0f;
        // The text gets what the ring leaves of the panel. With a height of 200 and ample width,
        // top is 105.28 and 26.72 pixels remain; in a very low component the rest would be
        // negative, hence the floor of 0.
        g.drawText ("Loading...", juce::Rectangle<float> (x, top, pw, juce::jmax (0.0f, d + t - top)), juce::Justification::centred, false);
        return;
    }
    if (state.status != HostedFaceplateState::failed && state.status != HostedFaceplateState::noAudioOutput)
        return;

    // The cast selects the 0 to 255 alpha overload; 0x52 is about 32 percent black.
    g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x52)));
    g.setColour (alarm);
    g.setFont (MachineAssets::tekoFont (juce::jlimit (12.0f, 30.0f, 0.5f * d)));
    g.drawText (statusTitle(), juce::Rectangle<float> (x, t, pw, 0.6f * d), juce::Justification::centred, false);
    if (const auto detail = statusDetail(); detail.isNotEmpty())
    {
        g.setColour (greyText);
        g.setFont (MachineAssets::tekoFont (juce::jlimit (9.0f, 18.0f, 0.28f * d)));
        g.drawText (detail, juce::Rectangle<float> (x, t + 0.6f * d, pw, 0.4f * d), juce::Justification::centred, false);
    }
}

void HostedFaceplateComponent::paint (juce::Graphics& g)
{
    if (! MachineAssets::loaded())
        return;

    const auto bypassed = isBypassed && isBypassed();
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    backgroundCache.draw (g, bypassed ? MachineAssets::fpGenericBypassed() : MachineAssets::fpGenericActive(), getLocalBounds().toFloat(),
                          ui::effectiveScaleFor (*this));

    const auto dim = state.status == HostedFaceplateState::failed || state.status == HostedFaceplateState::noAudioOutput;
    const auto name = nameArea(), maker = manufacturerArea();
    g.setColour (dim ? greyText : juce::Colour (0xffe3d0b5));
    g.setFont (MachineAssets::tekoFont (juce::jlimit (12.0f, 52.0f, 0.82f * name.getHeight())));
    g.drawFittedText (state.pluginName.isNotEmpty() ? state.pluginName : juce::String ("Plugin"), name.toNearestInt(), juce::Justification::centredLeft, 2);
    g.setColour (dim ? greyText : juce::Colour (0xffcead85));
    g.setFont (MachineAssets::europaFont (juce::jlimit (9.0f, 60.0f, 1.35f * maker.getHeight())));
    g.drawFittedText (state.manufacturer, maker.toNearestInt(), juce::Justification::centredLeft, 1);

    // Macro knobs need a ready plug-in and an entry in the knob list, so four entries leave two
    // places bare. The wet/dry knob is drawn in every status.
    for (int position = 0; position < numMacroKnobs; ++position)
        if (knobLcdShown (position))
            paintKnob (g, position);
    paintKnob (g, wetDryPosition);

    // Levels from -20 to +3 span the scale, and the initial -120 rests at the left stop. A level
    // of 0 gives 20/23, about 0.87, which puts the needle about 39 degrees right of vertical.
    const auto level = juce::jlimit (0.0f, 1.0f, (meterLevel + 20.0f) / 23.0f);
    const auto angle = 1.9024088f * level - 0.9773844f;
    const juce::Point<float> pivot (0.168f * w, 0.7708f * h);
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xbf)));
    g.drawLine ({ pivot, pivot + juce::Point<float> (0.18f * h * std::sin (angle), -0.18f * h * std::cos (angle)) }, juce::jmax (0.012f * h, 1.0f));

    if (const auto text = latencyText(); text.isNotEmpty())
    {
        const auto area = latencyArea();
        g.setColour ((latencyIsHigh() ? alarm : greyText).withAlpha (static_cast<juce::uint8> (0xd9)));
        g.setFont (MachineAssets::tekoFont (juce::jlimit (9.0f, 20.0f, 0.62f * area.getHeight())));
        g.drawText (text, area, juce::Justification::centredLeft, false);
    }

    paintStatusPanel (g);

    // Follows the same visibility rule as the knobs above, so no overlay appears where no knob was
    // painted.
    if (assignController != nullptr && assignController->isAssignMode())
        for (int position = 0; position < numPositions; ++position)
            if (position == wetDryPosition || knobLcdShown (position))
                drawMidiAssignOverlay (g, knobArea (position), assignLabels[static_cast<size_t> (position)], assignStates[static_cast<size_t> (position)], 1);
}
} // namespace tulo
