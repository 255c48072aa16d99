#pragma once

#include "ui/waveform/WaveformShownPad.h"

namespace tulo
{
/** What the waveform editor's selection reads of the editor that shows the pad. Message thread. */
class WaveformSelectionHost : public virtual WaveformShownPad
{
public:
    /** The pad's region allowance in frames of its stored sample; 0 or less: no limit. */
    virtual juce::int64 regionAllowanceInFrames (int pad) const = 0;
    virtual bool hasShownSample() const = 0;
    virtual const juce::String& shownSampleId() const = 0;
    virtual bool isQuestionOpen() const = 0;
    virtual bool isLoopDragActive() const = 0;
    virtual void updateGridLines() = 0;
    virtual void clearNotice() = 0;
};
} // namespace tulo
