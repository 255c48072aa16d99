/*
 * Paints a vertical slider from back to front: the track, the filled part below the current
 * position, a line at value 1.0, and a thumb with two grip lines that is kept inside the track.
 */
#include "LaneZoomSliderLookAndFeel.h"

namespace tulo
{
void LaneZoomSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                                  float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = static_cast<float> (juce::jmax (width - 2, 0));
    const auto h = static_cast<float> (juce::jmax (height, 0));
    const auto left = static_cast<float> (x + 1);
    const auto top = static_cast<float> (y);
    // Very narrow tracks get a smaller corner: a width of 4 gives a radius of 2.
    const auto radius = juce::jmin (w / 2.0f, 3.0f);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRoundedRectangle (left, top, w, h, radius);
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // Y grows downwards, so the fill runs from the slider position to the bottom edge.
    g.fillRoundedRectangle (left, sliderPos, w, juce::jmax (0.0f, top + h - sliderPos), radius);

    // Asking the slider for the position keeps the mark right for whatever range or skew it has.
    const auto reference = static_cast<float> (slider.getPositionOfValue (1.0));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x73)));
    g.fillRect (left, reference - 0.5f, w, 1.0f);

    const auto thumbH = juce::jlimit (10.0f, 18.0f, 1.4f * w);
    // The inner maximum keeps the upper limit from falling below the lower one; a thumb taller
    // than the track then sits at its top.
    const auto thumbY = juce::jlimit (top, juce::jmax (top, top + h - thumbH), sliderPos - thumbH / 2.0f);
    const juce::Rectangle<float> thumb (left, thumbY, w, thumbH);
    const auto outline = juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x73));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRoundedRectangle (thumb, radius);
    g.setColour (outline);
    g.drawRoundedRectangle (thumb, radius, 1.0f);
    const auto gripW = juce::jmax (w - 4.0f, 1.0f);
    g.fillRect (left + 2.0f, thumb.getCentreY() - 2.0f, gripW, 1.0f);
    g.fillRect (left + 2.0f, thumb.getCentreY() + 2.0f, gripW, 1.0f);
}
} // namespace tulo
