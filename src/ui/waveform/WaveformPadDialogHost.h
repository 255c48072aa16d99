#pragma once

#include "ui/waveform/WaveformShownPad.h"

namespace tulo
{
class IEditorPlayback;
class PadDerivedRenderer;

/** What the waveform editor's time-stretch and fine pitch dialogs ask of the editor that shows
    the pad besides what shows. Message thread. */
class WaveformPadDialogHost : public virtual WaveformShownPad
{
public:
    /** The selected pad is the shown one and its bank plays no multi mode. */
    virtual bool canEditPad() const = 0;
    /** Null while the editor has none. */
    virtual PadDerivedRenderer* renderer() const = 0;
    virtual IEditorPlayback* playback() const = 0;
    /** The pad's own sample id as its tree holds it. */
    virtual juce::String storedSampleIdOf (int pad) const = 0;
    /** The project tempo; 0 while none is known. */
    virtual double projectBpm() const = 0;
    /** Performs the step on the active history, tagged with `pad`. */
    virtual bool performEditOn (int pad, juce::UndoableAction* action, const juce::String& label) = 0;
    /** Whether the editor's playback of the shown pad runs, and a toggle of it. */
    virtual bool isPlaying() const noexcept = 0;
    virtual void togglePlay() = 0;
    virtual void showNotice (const juce::String& text) = 0;
    /** Hands the keyboard focus back to the editor while it shows. */
    virtual void takeFocusBack() = 0;
};
} // namespace tulo
