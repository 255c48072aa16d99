#pragma once

#include "sampleproc/stretch/TimeStretchEngine.h"
#include "ui/waveform/TimestretchDialog.h"

namespace tulo
{
class WaveformPadDialogHost;

/** The waveform editor's time-stretch of the shown pad: the dialog that picks the options, opened
    with those the pad's render records, and the render its Apply asks for. Message thread. */
class WaveformTimestretch
{
public:
    explicit WaveformTimestretch (WaveformPadDialogHost& host);

    /** The dialog with the pad's recorded options and its tempo at them; only for an editable pad. */
    void open();
    /** Renders the editable pad stretched; "Timestretch failed" or "No change" when it did not. */
    void apply (TimeStretchEngine::Options options);
    /** Hides a showing dialog and hands the focus back. */
    void close();
    bool isOpen() const { return timestretchDialog.isVisible(); }
    /** While the dialog shows, every key goes to it. */
    bool keyPressed (const juce::KeyPress& key);

    TimestretchDialog& getDialog() noexcept { return timestretchDialog; }

private:
    WaveformPadDialogHost& host;
    TimestretchDialog timestretchDialog;

    JUCE_DECLARE_NON_COPYABLE (WaveformTimestretch)
};
} // namespace tulo
