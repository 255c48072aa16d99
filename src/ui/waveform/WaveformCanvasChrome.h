#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tulo
{
/** The frame around the waveform editor's canvas and overview strip, painted over everything
    but the dialogs; it takes no clicks. Message thread. */
class WaveformCanvasChrome final : public juce::Component
{
public:
    WaveformCanvasChrome (const juce::Component& canvas, const juce::Component& strip);
    void paint (juce::Graphics& g) override;

private:
    const juce::Component& canvas;
    const juce::Component& strip;
};
} // namespace tulo
