#pragma once

#include "ui/waveform/WaveformShownPad.h"

namespace tulo
{
class PadAnalysisController;

/** What the waveform editor's chops and its tempo and key fields ask of the editor besides
    what shows: the tempo and key analysis and the notice over the canvas. Message thread. */
class WaveformAnalysisHost : public virtual WaveformShownPad
{
public:
    /** Null while the editor has none. */
    virtual PadAnalysisController* analysis() const = 0;
    /** Posts a notice for 120 ticks. */
    virtual void showNotice (const juce::String& text) = 0;
    /** Posts a notice that stays until it is cleared or replaced. */
    virtual void showLastingNotice (const juce::String& text) = 0;
    /** Takes a lasting notice down and repaints; a timed one stays. */
    virtual void clearLastingNotice() = 0;
    /** Takes any notice down without repainting. */
    virtual void clearNotice() = 0;
};
} // namespace tulo
