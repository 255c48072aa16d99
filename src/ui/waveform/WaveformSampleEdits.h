#pragma once

#include "ui/waveform/WaveformSampleEditsHost.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tulo
{
class WaveformSelection;
class WaveformViewRange;

/** The waveform editor's audio edits of the selected pad: copy, cut and paste through the
    audio clipboard, Trim to the selection and Trim Silence. Each commits a new sample for the
    pad in one step of the editor's history, after a labelled project checkpoint. Message
    thread. */
class WaveformSampleEdits
{
public:
    WaveformSampleEdits (WaveformSampleEditsHost& host, WaveformSelection& selection, WaveformViewRange& view) noexcept;

    struct PadBuffer
    {
        int pad = -1;
        const juce::AudioBuffer<float>* buffer = nullptr;
    };

    /** The selected pad's shown sample as the cache holds it; nothing when it shows none. */
    std::optional<PadBuffer> findPadBuffer() const;

    bool canPaste() const;
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    void trimToSelection();
    /** Crops to the span louder than -48 dBFS. */
    void trimSilence();
    /** Commits the buffer as the pad's new sample in one step; [a, b], when inside it and not
        all of it, becomes the pad's play range. False changes nothing. */
    bool commitEditedBuffer (int pad, const juce::AudioBuffer<float>& buffer, double rate, const juce::String& label, juce::int64 a, juce::int64 b);

private:
    std::optional<juce::AudioBuffer<float>> copySelectionToBuffer (double& rate);
    void cropToRange (int pad, const juce::AudioBuffer<float>& buffer, juce::int64 a, juce::int64 b, const juce::String& label);

    WaveformSampleEditsHost& host;
    WaveformSelection& selection;
    WaveformViewRange& view;
};
} // namespace tulo
