#pragma once

#include "ui/waveform/WaveformShownPad.h"

namespace tulo
{
class IEditorPlayback;
class ISampleCommitter;

/** What the waveform editor's sample edits ask of the editor that shows the pad besides what
    shows. Message thread. */
class WaveformSampleEditsHost : public virtual WaveformShownPad
{
public:
    virtual ISampleCommitter* committer() const = 0;
    virtual IEditorPlayback* playback() const = 0;
    /** Makes the pad the shown one, so the step about to be made is tagged with it. */
    virtual void setShownPad (int pad) noexcept = 0;
    /** The pad's own sample id as its tree holds it. */
    virtual juce::String storedSampleIdOf (int pad) const = 0;
    /** A canvas gesture is open; no other edit may run meanwhile. */
    virtual bool isGestureOpen() const = 0;
    /** Stores the project checkpoint "<label> <pad>" before a destructive edit. */
    virtual void checkpointBefore (const juce::String& label, int pad) = 0;
    virtual void refreshFromPad() = 0;
    virtual void showNotice (const juce::String& text) = 0;
};
} // namespace tulo
