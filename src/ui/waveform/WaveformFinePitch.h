#pragma once

#include "ui/waveform/FinePitchDialog.h"

namespace tulo
{
class WaveformPadDialogHost;

/** The waveform editor's fine pitch of the shown pad: the dialog, the pad it edits, its live
    preview on that pad and the one step its Apply makes. The dialog follows the editable pad
    while it shows. Message thread. */
class WaveformFinePitch
{
public:
    explicit WaveformFinePitch (WaveformPadDialogHost& host);
    /** A preview still showing is put back on its pad. */
    ~WaveformFinePitch();

    /** The dialog at the editable pad's fine pitch, clamped to -100..100 cents. */
    void open();
    /** Puts a preview back on its pad and hides the dialog. */
    void cancel() { finePitchDialog.cancel(); }
    /** A showing dialog follows the editable pad: a pending change stays on the previous pad as
        its own step; with no editable pad the dialog closes. */
    void followShownPad();
    bool isOpen() const { return finePitchDialog.isVisible(); }
    /** The dialog's keys while it shows; false for the keys it leaves to the editor. */
    bool keyPressed (const juce::KeyPress& key) { return finePitchDialog.isVisible() && finePitchDialog.keyPressed (key); }
    /** The dialog's play button shows whether the editor's playback runs. */
    void setAuditionPlaying (bool playing) { finePitchDialog.setAuditionPlaying (playing); }

    /** The pad whose fine pitch the open dialog edits; -1 when none. */
    int getFinePitchPad() const noexcept { return finePitchPad; }
    FinePitchDialog& getDialog() noexcept { return finePitchDialog; }

private:
    void preview (float cents);
    void apply (float oldCents, float newCents);
    float padCents() const;

    WaveformPadDialogHost& host;
    FinePitchDialog finePitchDialog;
    int finePitchPad = -1;

    JUCE_DECLARE_NON_COPYABLE (WaveformFinePitch)
};
} // namespace tulo
