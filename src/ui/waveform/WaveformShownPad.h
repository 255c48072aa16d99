#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tulo
{
class IPadManager;
class SampleCache;

/** What the waveform editor's parts read of the pad it shows, and the few things they ask of
    it: a step in its history, a new view range pushed to the canvas, a repaint. Message thread. */
class WaveformShownPad
{
public:
    virtual ~WaveformShownPad() = default;
    virtual IPadManager* pads() const = 0;
    virtual SampleCache* cache() const = 0;
    virtual int getShownPad() const noexcept = 0;
    /** Frames and rate of the shown sample; 0 while none shows. */
    virtual juce::int64 shownLength() const = 0;
    virtual double shownRate() const = 0;
    /** The sample id whose data shows for the pad: its own, or its bank's multi source. */
    virtual juce::String effectiveSampleIdOf (int pad) const = 0;
    virtual bool isMultiBank (int pad) const = 0;
    /** Performs the step on the active history, tagged with the shown pad. */
    virtual bool performEdit (juce::UndoableAction* action, const juce::String& label) = 0;
    virtual void viewChanged() = 0;
    virtual void repaintEditor() = 0;
};
} // namespace tulo
