/*
 * Passes the current bounds of canvas and strip to the painter at each paint; both are held by
 * reference and must outlive this component.
 */
#include "ui/waveform/WaveformCanvasChrome.h"

#include "ui/waveform/WaveformEditorPainter.h"

namespace tulo
{
WaveformCanvasChrome::WaveformCanvasChrome (const juce::Component& canvasView, const juce::Component& overviewStrip) : canvas (canvasView), strip (overviewStrip)
{
    setComponentID ("waveformCanvasChrome");
    setInterceptsMouseClicks (false, false);
}

void WaveformCanvasChrome::paint (juce::Graphics& g)
{
    WaveformEditorPainter::paintChrome (g, canvas.getBounds(), strip.getBounds());
}
} // namespace tulo
