#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The thumb and track of the grid's lane height slider, with a mark at the normal height. */
class LaneZoomSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};
} // namespace tulo
