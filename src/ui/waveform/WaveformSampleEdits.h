#pragma once

#include "ui/waveform/WaveformShownPad.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace tulo
{
class IEditorPlayback;
class ISampleCommitter;
class WaveformSelection;
class WaveformViewRange;

/** The waveform editor's audio edits of the selected pad: copy, cut and paste through the
    audio clipboard, Trim to the selection and Trim Silence. Each commits a new sample for the
    pad in one step of the editor's history, after a labelled project checkpoint. Message
    thread. */
class WaveformSampleEdits
{
public:
    /** What the edits ask of the editor that shows the pad besides. */
    class Host : public virtual WaveformShownPad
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

    WaveformSampleEdits (Host& host, WaveformSelection& selection, WaveformViewRange& view) noexcept;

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

    Host& host;
    WaveformSelection& selection;
    WaveformViewRange& view;
};
} // namespace tulo
